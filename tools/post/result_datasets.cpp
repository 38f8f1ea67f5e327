// Range checks and the universal result datasets shared by the section and
// plane writers (see result_datasets.hpp).
#include "tools/post/result_datasets.hpp"

#include <string>

#include "base/common_records.hpp"
#include "base/platform/units.hpp"
#include "output/result_files.hpp"
#include "output/result_numbers.hpp"

namespace golt::post {

void require_pressures(std::string_view routine, const StepResults& s, std::int64_t IE1,
                       std::int64_t IE2) {
  // The same threshold as in pressure_dataset: at 1.0 or below no pressure is read, so PRIT may
  // then be empty. An empty element range asks nothing of it either.
  if (s.PENALT <= 1.0 || IE2 < IE1) return;
  // element_pressure reads row 1 of PRIT, so at least one row must exist before the element range
  // is worth checking.
  if (s.PRIT.n1 < 1) refuse(routine, "NO ELEMENT PRESSURES (IDPRIT = 0)");
  require_range(routine, "ELEMENTS", IE1, IE2, s.PRIT.n2, "NET");
}

void delimiter(int unit) { fio::write_fmt(unit, "(I6)", {-1}); }

// The caller passes the nodes already in the order in which they are to be written. A count other
// than 8 gets the descriptors of the 4-node face, so count should be 4 or 8 and nodes must hold
// that many entries.
void face_element(int unit, std::int64_t IE, int count, const std::int32_t* nodes) {
  const bool eight = count == 8;
  fio::write_fmt(unit, "(8I10)", {static_cast<long long>(IE), eight ? 28 : 27, eight ? 45 : 44, 1,
                                  1, 8, count});
  std::vector<fio::Item> v(nodes, nodes + count);
  fio::write_fmt(unit, "(8I10)", v);
}

int result_code(std::int32_t IND) {
  switch (IND) {
    case 0: return 8;
    case 1: return 11;
    case 2: return 12;
    default: return 0;
  }
}

namespace {

// The quantity line of IND in language `lang`; blank for any other IND.
std::string quantity_line(std::int32_t IND, int lang) {
  // Rows follow IND and columns the language. Only IND is tested below, so lang must be 0 or 1;
  // nodal_header makes sure of that before it calls.
  static const char* const lines[3][2] = {
      {"CVORNE TRANSLACIJE I ROTACIJE", "NODAL TRANSLATIONS AND ROTATIONS"},
      {"CVORNE BRZINE I UGAONE BRZINE", "NODAL VELOSITIES AND ANGLE VELOSITIES"},
      {"CVORNA UBRZANJA I UGAONA UBRZANJA", "NODAL ACCELERATIONS AND ANGLE ACCELERATIONS"}};
  if (IND < 0 || IND > 2) return {};
  return lines[IND][lang];
}

// Wraps a single number in the list that resnum::write_line takes, together with a second format
// whose exponent has three digits.
void write_reals(int unit, std::string_view fmt, std::string_view wide, double x) {
  std::vector<fio::Item> one{fio::Item(x)};
  resnum::write_line(unit, fmt, wide, one);
}

}  // namespace

void nodal_header(int unit, const StepResults& s, std::int32_t kind, std::int32_t IND,
                  int characteristic, int specific, int nvalues, double record8) {
  const std::int32_t lang = LANGUG.ISRPS;
  std::vector<std::string> ids;
  // For any other language ids stays empty, which also keeps quantity_line from being indexed
  // outside its two columns.
  if (lang == 0 || lang == 1) {
    ids.push_back(quantity_line(IND, lang));
    for (auto& l : unv::date_block(lang, s.KKORAK)) ids.push_back(l);
  }
  delimiter(unit);
  fio::write_fmt(unit, "(I6)", {55});
  unv::id_records(unit, s.TITLE, ids);
  const bool transient = kind > 1;
  // nvalues announces how many values follow for each node, so it must agree with the size of the
  // list later given to node_values.
  fio::write_fmt(unit, "(6I10)", {1, transient ? 4 : 1, characteristic, specific, 2, nvalues});
  // Record 7 starts with its count of integers and the count of reals in record 8, and has to
  // match the analysis type just written. At step 7 a transient analysis gives 2, 1, 7, 7 and any
  // other gives 1, 1, 7.
  if (transient) fio::write_fmt(unit, "(6I10)", {2, 1, s.KKORAK, s.KKORAK});
  else fio::write_fmt(unit, "(6I10)", {1, 1, s.KKORAK});
  write_reals(unit, "(1PE13.5)", "(1PE13.5E3)", record8);
}

// The format repeats after six values, so a longer list runs on into further records.
void node_values(int unit, std::int64_t N, std::vector<fio::Item>& values) {
  fio::write_fmt(unit, "(6I10)", {static_cast<long long>(N)});
  resnum::write_line(unit, "(6(1PE13.5))", "(6(1PE13.5E3))", values);
}

// Opens the dataset only; pressure_dataset writes the elements and the closing "-1". The texts use
// language 0 whatever LANGUG.ISRPS holds, and the time appears in record 8 alone, as the analysis
// type stays 1.
void pressure_header(int unit, const StepResults& s) {
  delimiter(unit);
  fio::write_fmt(unit, "(I6)", {57});
  std::vector<std::string> ids{"PRITISCI U FLUIDU"};
  for (auto& l : unv::date_block(0, s.KKORAK)) ids.push_back(l);
  unv::id_records(unit, s.TITLE, ids);
  // The final 6 is the number of values per position, which element_pressure must keep to.
  fio::write_fmt(unit, "(6I10)", {1, 1, 4, 20, 2, 6});
  fio::write_fmt(unit, "(6I10)", {1, 1, s.KKORAK});
  write_reals(unit, "(1PE13.2)", "(1PE13.2E3)", s.TIME);
}

// The 4 and 6 promise four records of six values, which the loop below delivers. IE is not tested
// here; require_pressures has to have accepted the range.
void element_pressure(int unit, const StepResults& s, std::int64_t IE) {
  fio::write_fmt(unit, "(6I10)", {static_cast<long long>(IE), 1, 4, 6});
  std::vector<fio::Item> v;
  for (int r = 0; r < 4; ++r) {
    // The element has one pressure, so all four positions repeat it in the first place and fill
    // the other five with zeros: 2.5 gives 2.5, 0, 0, 0, 0, 0 four times.
    v.assign({fio::Item(s.PRIT(1, IE)), fio::Item(0.0), fio::Item(0.0), fio::Item(0.0),
              fio::Item(0.0), fio::Item(0.0)});
    resnum::write_line(unit, "(6(1PE13.5))", "(6(1PE13.5E3))", v);
  }
}

}  // namespace golt::post
