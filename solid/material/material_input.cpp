// HOLZIN and its pieces: the heart-muscle material cards, their echo, the
// curve segments and the checks that keep every count, number and curve
// inside the room the lookups and laws rely on (material_input.hpp).
#include "solid/material/material_input.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver/control_cards.hpp"
#include "base/platform/cards.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/work_array.hpp"
#include "solid/material/curve_lookups.hpp"
#include "solid/material/material_records.hpp"

namespace golt {

namespace {

// These names go to RDCARD, to the field reader and to the checks alike, so a refusal names its
// card by the same text the reader was given.
constexpr const char* CONTROL_CARD = "MATERIAL-CONTROL-CARD";
constexpr const char* CONSTANTS_CARD = "MATERIAL-CONSTANTS-CARD";
constexpr const char* STRETCH_LEVEL_CARD = "STRETCH-LEVEL-CARD";
constexpr const char* STRETCH_CURVE_CARD = "STRETCH-CURVE-CARD";
constexpr const char* STRETCH_POINT_CARD = "STRETCH-POINT-CARD";
constexpr const char* COMPRESSIBILITY_POINT_CARD = "COMPRESSIBILITY-POINT-CARD";
constexpr const char* SHEAR_LEVEL_CARD = "SHEAR-LEVEL-CARD";
constexpr const char* SHEAR_CURVE_CARD = "SHEAR-CURVE-CARD";
constexpr const char* SHEAR_POINT_CARD = "SHEAR-POINT-CARD";

// Returns at the first match, so the list text is built just for a refused value: 3 against {1, 2}
// reports "value 3 is not one of 1, 2". Callers go on to branch on the value as if it were one of
// the set.
void check_set(const fio::CardImage& card, const char* card_name, const char* field, std::int32_t value,
               std::initializer_list<std::int32_t> allowed) {
  for (std::int32_t v : allowed)
    if (v == value) return;
  std::string set;
  for (std::int32_t v : allowed) set += (set.empty() ? "" : ", ") + std::to_string(v);
  fio::deck_error(card, card_name, field, "value " + std::to_string(value) + " is not one of " + set);
}

// A card whose number must be its running position.
void check_position(const fio::CardImage& card, const char* card_name, const char* field,
                    std::int32_t number, std::int32_t position, const char* what) {
  if (number != position)
    fio::deck_error(card, card_name, field,
                    "number " + std::to_string(number) + " is not its running position " +
                        std::to_string(position) + " (" + what + ")");
}

// Reads NPT point cards (2F10.2) of one curve: x(k) to FIRST[(k-1) KSTEP],
// y(k) to FIRST[(k-1) KSTEP + JSTEP], each echoed as (2E12.3). The abscissae
// must ascend strictly; with SECANT a one-point curve must not sit at 0.
// CARD is left holding the curve's last point card.
void read_points(std::int32_t IUNIT, std::int32_t IIZLAZ, const char* card_name, const char* x_name,
                 std::int32_t NPT, double* FIRST, std::int64_t KSTEP, std::int64_t JSTEP, bool SECANT,
                 fio::CardImage& card) {
  double previous = 0.0;
  for (std::int32_t k = 0; k < NPT; ++k) {
    RDCARD(card, IUNIT, card_name);
    double x = 0.0, y = 0.0;
    fio::read_fixed(card, card_name, "(2F10.2)", {fio::In(x, x_name), fio::In(y, "STRESS")});
    // FIRST points at x(1), so the offsets count from zero. With KSTEP = 2 and JSTEP = 1, as
    // HOLZC2 passes them, point 3 (k = 2) goes to FIRST[4] and FIRST[5].
    FIRST[k * KSTEP] = x;
    FIRST[k * KSTEP + JSTEP] = y;
    fio::write_fmt(IIZLAZ, "(2E12.3)", {x, y});
    // Negated so that an equal abscissa, and one that is not a number, is refused along with a
    // smaller one; two equal abscissae would give an interval of zero length, whose slope has no
    // value. The first point is exempt, so a curve may start below zero.
    if (k > 0 && !(x > previous))
      fio::deck_error(card, card_name, x_name,
                      "point " + std::to_string(k + 1) + " at " + real_text(x) +
                          " does not lie right of the previous point at " + real_text(previous) +
                          " (the abscissae of a curve must ascend)");
    // Rule 1 of the lookup divides y(1) by x(1) for a one-point curve. With two or more points the
    // slope comes from a segment, so an abscissa of 0 is then accepted.
    if (SECANT && NPT == 1 && x == 0.0)
      fio::deck_error(card, card_name, x_name,
                      "a curve of one point needs an abscissa other than 0 (its slope is "
                      "stress / abscissa)");
    previous = x;
  }
}

// One level's shear-level card with its echo; the level number must be the
// running index I. The loading card sets SHEARMAX(L); the reverse card's
// SHEARMAX columns are not read.
void shear_level(const HolzArrays& arr, std::int32_t IUNIT, std::int32_t IIZLAZ, std::int32_t I,
                 bool reverse) {
  fio::CardImage card;
  RDCARD(card, IUNIT, SHEAR_LEVEL_CARD);
  std::int32_t L = 0;
  double smax = 0.0;
  // The reverse card is read by a shorter format, so smax stays 0 there and must not be stored;
  // the test before the store below keeps the loading value from being overwritten.
  if (reverse) fio::read_fixed(card, SHEAR_LEVEL_CARD, "(I5)", {fio::In(L, "L")});
  else fio::read_fixed(card, SHEAR_LEVEL_CARD, "(I5,F10.2)", {fio::In(L, "L"), fio::In(smax, "SHEARMAX")});
  check_position(card, SHEAR_LEVEL_CARD, "L", L, I,
                 "the shear curves of a level are placed by its running position");
  if (!reverse) arr.SHEARMAX[L - 1] = smax;
  // The echo takes SHEARMAX from the array, not from smax, so a reverse level prints the maximum
  // its loading card set. The loading cards must therefore have been read first.
  fio::write_fmt(IIZLAZ,
                 "(' SHEAR LEVEL NO =',I3,5X,'NUMBER OF CURVES=',I3,5X,'MAX SHEAR SHEARMAX=',D13.4/"
                 "' CURVE NUMBER  NUMBER OF POINTS/SHEAR AMOUNT  STRESS')",
                 {L, HOLZMT.NCOMPONSH, arr.SHEARMAX[L - 1]});
}

}  // namespace

// Turns the 1-based positions kept in HOLZMT into pointers, counted in 32-bit words from A, or
// from the common work array when A is null. LDENS is passed in because the density's position is
// not taken from HOLZMT. Call it after HOLZIN has carved the segments; the pointers view the
// storage and own nothing.
HolzArrays holz_arrays(std::int32_t* A, std::int32_t LDENS) {
  if (A == nullptr) A = workar().base;
  const HOLZMT_t& m = HOLZMT;
  // Positions count 32-bit words for reals too: a real at position 11 starts at A + 10 and covers
  // words 11 and 12. Casting before adding the offset would count in doubles and land elsewhere.
  auto r = [A](std::int32_t L) { return reinterpret_cast<double*>(A + (L - 1)); };
  auto i = [A](std::int32_t L) { return A + (L - 1); };
  HolzArrays a;
  a.DENS = r(LDENS);
  a.NCURV = i(m.LNCURV);
  a.STRL = r(m.LSTRL);
  a.NPSTL = i(m.LNPSTL);
  if (m.ISTRTYPE == 1) {
    a.STRR = r(m.LSTRR);
    a.NPSTR = i(m.LNPSTR);
  }
  a.STRETCHMAX = r(m.LSTRMX);
  a.RATIO = r(m.LRATIO);
  // This repeats the condition under which HOLZIN carves the segment. The two must change
  // together, or the pointer would lead to room that was not set aside for the curve.
  if (m.IPOISSON == 0 || m.IPENALTYH < 0) a.COMPC = r(m.LCOMPC);
  a.SHL = r(m.LSHRL);
  a.NPSHL = i(m.LNPSHL);
  if (m.ISHRTYPE == 1) {
    a.SHR = r(m.LSHRR);
    a.NPSHR = i(m.LNPSHR);
  }
  a.SHEARMAX = r(m.LSHRMX);
  return a;
}

// Reads and echoes the control card, checks it, carves one segment per array from the work array
// and passes the pointers to HOLZCV, which reads the remaining cards. The checks must come before
// the carving, since the segment sizes are formed from the counts on this card. LMAX and LDENS are
// changed for the caller.
void HOLZIN(std::int32_t* A, std::int32_t& LMAX, std::int32_t& LDENS, std::int32_t IUNIT,
            std::int32_t IIZLAZ, std::int64_t NTOT, std::int32_t NETIP) {
  HOLZMT_t& m = HOLZMT;
  fio::CardImage card;
  RDCARD(card, IUNIT, CONTROL_CARD);
  fio::read_fixed(card, CONTROL_CARD, "(13I5)",
                  {fio::In(m.ISTRTYPE, "ISTRTYPE"), fio::In(m.NLEVELSTR, "NLEVELSTR"),
                   fio::In(m.NCURVESTR, "NCURVESTR"), fio::In(m.NPTMAXSTR, "NPTMAXSTR"),
                   fio::In(m.ISHRTYPE, "ISHRTYPE"), fio::In(m.NLEVELSH, "NLEVELSH"),
                   fio::In(m.NPTMAXSH, "NPTMAXSH"), fio::In(m.NCOMPONSH, "NCOMPONSH"),
                   fio::In(m.IPENALTYH, "IPENALTYH"), fio::In(m.ICOMPRESH, "ICOMPRESH"),
                   fio::In(m.MIXHOLZ, "MIXHOLZ"), fio::In(m.IPOISSON, "IPOISSON"),
                   fio::In(m.NPTMAXC, "NPTMAXC")});
  // The echo precedes the checks, so the listing shows the values of a card that is then refused.
  // It also shows NPTMAXC as it was read, before the change of 0 to 1 further down.
  fio::write_fmt(
      IIZLAZ,
      "(/' MATERIAL DATA FOR H E A R T  HOLZAPFEL MODEL'/"
      "' MODEL TYPE FOR STRETCH................ ........   ISTRTYPE=',I5/"
      "'    1-HYSTERETIC CURVES, 2-NO HYSTERESIS'/"
      "' NUMBER OF STRETCH LEVELS........................ NLEVELSTR=',I5/"
      "' MAX NO OF CURVES  PER STRETCH LEVEL............. NCURVESTR=',I5/"
      "' MAX NUMBER OF POINTS AT ONE CURVE FOR STRETCH....NPTMAXSTR=',I5/"
      "'  FOR EITHER LOADING AND REVERSE CURVES'/"
      "' MODEL TYPE FOR SHEAR (1-HYSTERESIS, 2-NO).....    ISHRTYPE=',I5/"
      "' NUMBER OF SHEAR LEVELS........................    NLEVELSH=',I5/"
      "' MAX NUMBER OF POINTS AT ONE CURVE FOR SHEAR  .... NPTMAXSH=',I5/"
      "' FOR EITHER LOADING AND REVERSE CURVES'/"
      "' NUMBER OF SHEAR STRESS/STRAIN COMPONENTS.........NCOMPONSH=',I5/"
      "' 1    2D: 1- SYMMETRIC, 2- UNSYMMETRIC: 12 AND 21'/"
      "' 3    3D: 3- SYMMETRIC: CURVE 1 12 AND 13; 2 21 AND 31; 3 23',' AND 32'/"
      "' 6    3D: 6- UNSYMMETRIC: CURVES 1-6: 12,21,23,32,13,31'/"
      "' PENALTY FLAG FOR INCOMPRESSIBILITY(0-NO, 1-YES)'/"
      "'    EQ.-1, USE DEVIATORIC VERSION 1 - VERIFIED!'/"
      "'    EQ.-2, USE DEVIATORIC VERSION 2(NOT VERIF)  IPENALTYH=',I5/"
      "' INDICATOR FOR COMPRESSIBLE MATERIAL(0-NO, 1-YES) ICOMPRESH=',I5/"
      "' INDICATOR FOR MIXED FORMULATION..............      MIXHOLZ=',I5/"
      "'   (0-NO, 1-YES-ALL COMPONENTS, 2-USE OF STRAIN EZZ)'/"
      "' FLAG FOR USING POISSON RATIO..................... IPOISSON=',I5/"
      "'    0 - COMPRESSIBLITY CURVES USED, 1 - POISSON RATIO'/"
      "' NUMBER OF POINTS ON COMPRESSIBILITY CURVES....     NPTMAXC=',I5/"
      "'    ISED FOR IPENALTYH=-1,INPUT 0-CHANGED TO 1,  ALL LEVELS')",
      {m.ISTRTYPE, m.NLEVELSTR, m.NCURVESTR, m.NPTMAXSTR, m.ISHRTYPE, m.NLEVELSH, m.NPTMAXSH, m.NCOMPONSH,
       m.IPENALTYH, m.ICOMPRESH, m.MIXHOLZ, m.IPOISSON, m.NPTMAXC});

  // Narrower than the range check on NCOMPONSH below: with NETIP = 3 just 3 or 6 passes, so 2
  // stops here although it lies within the range for other values of NETIP.
  if (NETIP == 3 && m.NCOMPONSH != 3 && m.NCOMPONSH != 6) {
    fio::write_fmt(IIZLAZ,
                   "(/' INCORECT DATA FOR NCOMPONSH FOR 3D MODEL'/"
                   "' OR INCORECT INPUT DATA, NCOMPONSH=',I5/' STOP')",
                   {m.NCOMPONSH});
    stop_run(EXIT_INPUT);
  }
  check_set(card, CONTROL_CARD, "ISTRTYPE", m.ISTRTYPE, {1, 2});
  check_min(card, CONTROL_CARD, "NLEVELSTR", m.NLEVELSTR, 1);
  check_min(card, CONTROL_CARD, "NCURVESTR", m.NCURVESTR, 1);
  // The limit comes from the reduction factors of the hysteretic model, so it is tied to ISTRTYPE
  // = 1: seven curves are refused there but pass with ISTRTYPE = 2.
  if (m.ISTRTYPE == 1 && m.NCURVESTR > HOLZ_FACTOR_CURVES)
    fio::deck_error(card, CONTROL_CARD, "NCURVESTR",
                    "value " + std::to_string(m.NCURVESTR) +
                        " is above 6: the hysteretic model (ISTRTYPE = 1) has six reduction factors "
                        "per direction");
  // The upper limit is the size of the work arrays into which the lookups copy one curve. The
  // limit on NPTMAXSH below protects the static array in shear_curves in the same way.
  check_range(card, CONTROL_CARD, "NPTMAXSTR", m.NPTMAXSTR, 1, HOLZ_CURVE_POINTS);
  check_set(card, CONTROL_CARD, "ISHRTYPE", m.ISHRTYPE, {1, 2});
  check_range(card, CONTROL_CARD, "NLEVELSH", m.NLEVELSH, 1, HOLZ_SHEAR_LEVELS);
  check_range(card, CONTROL_CARD, "NPTMAXSH", m.NPTMAXSH, 1, HOLZ_CURVE_POINTS);
  check_range(card, CONTROL_CARD, "NCOMPONSH", m.NCOMPONSH, 1, HOLZ_SHEAR_CURVES);
  check_range(card, CONTROL_CARD, "IPENALTYH", m.IPENALTYH, -2, 1);
  check_set(card, CONTROL_CARD, "ICOMPRESH", m.ICOMPRESH, {0, 1});
  check_range(card, CONTROL_CARD, "MIXHOLZ", m.MIXHOLZ, 0, 2);
  check_set(card, CONTROL_CARD, "IPOISSON", m.IPOISSON, {0, 1});
  check_range(card, CONTROL_CARD, "NPTMAXC", m.NPTMAXC, 0, HOLZ_CURVE_POINTS);

  // With IPENALTYH = -1 HOLZCV reads NPTMAXC compressibility cards, and 0 would read none and
  // leave the law without a curve. The change must stand before the carving, so that the segment
  // has room for the one pair.
  if (m.IPENALTYH == -1 && m.NPTMAXC == 0) m.NPTMAXC = 1;

  // The segments, in the order of the table in the header.
  const StretchShape st = stretch_shape();
  const ShearShape sh = shear_shape();
  // The fourth argument is the size of one item in 32-bit words, 2 for a real and 1 for an
  // integer. It must agree with the types through which holz_arrays views the same positions.
  auto carve_reals = [&](std::int32_t& L, std::int64_t n) { MEMORY(L, LMAX, n, 2, NTOT, IIZLAZ); };
  auto carve_ints = [&](std::int32_t& L, std::int64_t n) { MEMORY(L, LMAX, n, 1, NTOT, IIZLAZ); };
  carve_reals(LDENS, 1);
  carve_ints(m.LNCURV, st.NL);
  carve_reals(m.LSTRL, st.curve_size());
  carve_ints(m.LNPSTL, st.count_size());
  if (m.ISTRTYPE == 1) {
    carve_reals(m.LSTRR, st.curve_size());
    carve_ints(m.LNPSTR, st.count_size());
  } else {
    // Nothing is carved for the reverse curves of a model without hysteresis. Their positions are
    // set to the current LMAX so that they hold no leftover value, and holz_arrays takes no
    // pointers from them in this case.
    m.LSTRR = m.LNPSTR = LMAX;
  }
  carve_reals(m.LSTRMX, st.NL);
  carve_reals(m.LRATIO, st.ratio_size());
  if (m.IPOISSON == 0 || m.IPENALTYH < 0) carve_reals(m.LCOMPC, 2 * static_cast<std::int64_t>(m.NPTMAXC));
  else m.LCOMPC = LMAX;
  carve_reals(m.LSHRL, sh.curve_size());
  carve_ints(m.LNPSHL, sh.count_size());
  if (m.ISHRTYPE == 1) {
    carve_reals(m.LSHRR, sh.curve_size());
    carve_ints(m.LNPSHR, sh.count_size());
  } else {
    m.LSHRR = m.LNPSHR = LMAX;
  }
  carve_reals(m.LSHRMX, sh.NL);

  HOLZCVArgs cv;
  // The pointers can be taken only here, after the last segment is carved, because holz_arrays
  // reads the positions that the calls above have just set.
  cv.ARR = holz_arrays(A, LDENS);
  cv.IUNIT = IUNIT;
  cv.IIZLAZ = IIZLAZ;
  HOLZCV(cv);
}

// Reads the NCUR curves of one level, one direction (IFIB) and one kind (IREG, 1 loading and 2
// reverse). CURV and NPTS are the arrays of that kind, chosen by the caller, while RAT is shared
// by both kinds and told apart by IREG. NCUR = 0 passes the checks and reads no card, but IRATIO
// is still set to 1.
void HOLZCR(double* CURV, std::int32_t* NPTS, double* RAT, std::int32_t NLEVELSTR, std::int32_t NCURVESTR,
            std::int32_t NPTMAXSTR, std::int32_t NCUR, std::int32_t IUNIT, std::int32_t IIZLAZ,
            std::int32_t L, std::int32_t IFIB, std::int32_t IREG, std::int32_t& IRATIO) {
  IRATIO = 1;
  material_range_check("HOLZCR", "L", L, 1, NLEVELSTR);
  material_range_check("HOLZCR", "IFIB", IFIB, 1, 2);
  material_range_check("HOLZCR", "IREG", IREG, 1, 2);
  material_range_check("HOLZCR", "NCUR", NCUR, 0, NCURVESTR);
  const StretchShape st{NLEVELSTR, NCURVESTR, NPTMAXSTR};
  fio::CardImage card;
  for (std::int32_t I = 1; I <= NCUR; ++I) {
    RDCARD(card, IUNIT, STRETCH_CURVE_CARD);
    std::int32_t ICUR = 0, NPT = 0;
    double ratio = 0.0;
    fio::read_fixed(card, STRETCH_CURVE_CARD, "(2I5,F10.2)",
                    {fio::In(ICUR, "ICUR"), fio::In(NPT, "NPT"), fio::In(ratio, "RATIO")});
    fio::write_fmt(IIZLAZ, "(2I5,2X,D12.3)", {ICUR, NPT, ratio});
    check_position(card, STRETCH_CURVE_CARD, "ICUR", ICUR, I,
                   "the point count and the ratio of a curve go by its running position");
    check_range(card, STRETCH_CURVE_CARD, "NPT", NPT, 1, NPTMAXSTR);
    if (I > 1) {
      // The comparison is with the curve just stored for the same direction, level and kind, so
      // the first curve may have any ratio. The order is strict: 0.5, 1.0, 2.0 passes for the
      // fibre direction and 2.0, 1.0, 0.5 for the sheet direction, while a repeated ratio is
      // refused in both.
      const double before = RAT[st.ratio(IFIB, L, I - 1, IREG)];
      const bool ordered = IFIB == 1 ? ratio > before : ratio < before;
      if (!ordered)
        fio::deck_error(card, STRETCH_CURVE_CARD, "RATIO",
                        "ratio " + real_text(ratio) + " after " + real_text(before) +
                            (IFIB == 1 ? ": the fibre curves of a level go in increasing order of ratio"
                                       : ": the sheet curves of a level go in decreasing order of ratio"));
    }
    NPTS[st.count(IFIB, L, I)] = NPT;
    RAT[st.ratio(IFIB, L, I, IREG)] = ratio;
    // The two steps are differences of offsets within this curve, from point 1 to point 2 and from
    // abscissa to stress. The storage order thus stays the business of StretchShape, and
    // read_points needs no knowledge of it.
    read_points(IUNIT, IIZLAZ, STRETCH_POINT_CARD, "STRETCH", NPT, CURV + st.curve(IFIB, L, ICUR, 1, 1),
                st.curve(IFIB, L, ICUR, 2, 1) - st.curve(IFIB, L, ICUR, 1, 1),
                st.curve(IFIB, L, ICUR, 1, 2) - st.curve(IFIB, L, ICUR, 1, 1), true, card);
  }
}

namespace {

// The shear curves of level L (HOLZC1). With FIRST_LOADING (the loading
// curves of a hysteretic shear model) a curve that ends at its stress at
// zero shear is refused on its last point card: a first loading rescales
// it to zero stress at zero shear keeping that last stress, which no factor
// does (first_loading_curve, curve_lookups.hpp).
void shear_curves(double* SH, std::int32_t* NPSH, std::int32_t NLEVELSH, std::int32_t NCOMPONSH,
                  std::int32_t NPTMAXSH, std::int32_t IUNIT, std::int32_t IIZLAZ, std::int32_t L,
                  bool FIRST_LOADING) {
  // Holds one curve at a time and is overwritten by the next, so calls must not overlap.
  // load_curve does not test its room: the copy fits because NPT is at most NPTMAXSH, which HOLZIN
  // limits to HOLZ_CURVE_POINTS.
  static double work[2 * HOLZ_CURVE_POINTS];
  material_range_check("HOLZC1", "L", L, 1, NLEVELSH);
  const ShearShape sh{NLEVELSH, NCOMPONSH, NPTMAXSH};
  fio::CardImage card;
  for (std::int32_t J = 1; J <= NCOMPONSH; ++J) {
    RDCARD(card, IUNIT, SHEAR_CURVE_CARD);
    std::int32_t ICUR = 0, NPT = 0;
    fio::read_fixed(card, SHEAR_CURVE_CARD, "(2I5)", {fio::In(ICUR, "ICUR"), fio::In(NPT, "NPT")});
    fio::write_fmt(IIZLAZ, "(2I5)", {ICUR, NPT});
    check_position(card, SHEAR_CURVE_CARD, "ICUR", ICUR, J,
                   "the point count of a shear curve goes by its running position");
    check_range(card, SHEAR_CURVE_CARD, "NPT", NPT, 1, NPTMAXSH);
    NPSH[sh.count(L, J)] = NPT;
    const std::int64_t kstep = sh.curve(L, ICUR, 2, 1) - sh.curve(L, ICUR, 1, 1);
    const std::int64_t jstep = sh.curve(L, ICUR, 1, 2) - sh.curve(L, ICUR, 1, 1);
    read_points(IUNIT, IIZLAZ, SHEAR_POINT_CARD, "SHEAR AMOUNT", NPT, SH + sh.curve(L, ICUR, 1, 1), kstep, jstep,
                true, card);
    // The points and the count are stored by now; what follows is a check that changes neither.
    // Reverse curves, and loading curves without hysteresis, are not rescaled and skip it.
    if (!FIRST_LOADING) continue;
    load_curve(SH + sh.curve(L, ICUR, 1, 1), kstep, jstep, NPT, work);
    // The last stress y(N) sits at 2 N - 1, index 5 for three points. For the points (1, 3), (2,
    // 5) the line through them gives 1 at zero shear, so the rescale factor is 5 / (5 - 1) = 1.25
    // and y'(1) = 5 - 2 * 1.25 = 2.5. A third point (4, 1) would make the last stress 1 as well,
    // and the factor would be 1 / 0.
    const double zero = zero_shear_stress(work, NPT), last = work[2 * NPT - 1];
    // A one-point curve has its own stress as its zero-shear stress, so the two agree by
    // construction. It meets the general test below too, and is taken first because changing its
    // end stress would not help; it needs a second point.
    if (std::fabs(zero) > SHZERO_TOL && !first_loading_rescalable(last, zero) && NPT == 1)
      fio::deck_error(card, SHEAR_POINT_CARD, "STRESS",
                      "loading shear curve " + std::to_string(J) + " of level " + std::to_string(L) +
                          " has one point, stress " + real_text(last) +
                          " at every shear: the hysteretic shear model (ISHRTYPE = 1) rescales a loading "
                          "curve at a first loading to zero stress at zero shear keeping its last stress, "
                          "which a curve of one stress cannot do; give the curve two or more points");
    // The threshold is the one below which no rescale takes place. A curve (0, 0), (1, 2), (2, 0)
    // also ends at its zero-shear stress, but that stress is 0, no factor is needed and the curve
    // is accepted.
    if (std::fabs(zero) > SHZERO_TOL && !first_loading_rescalable(last, zero))
      fio::deck_error(card, SHEAR_POINT_CARD, "STRESS",
                      "loading shear curve " + std::to_string(J) + " of level " + std::to_string(L) +
                          " ends at stress " + real_text(last) + ", its stress at zero shear " + real_text(zero) +
                          ": the hysteretic shear model (ISHRTYPE = 1) rescales a loading curve at a first "
                          "loading to zero stress at zero shear keeping its last stress, by the factor y(N) / "
                          "(y(N) - " + real_text(zero) +
                          "), which has no value here; end the curve at another stress");
  }
}

}  // namespace

// Reads shear curves without the rescale check, which suits the reverse curves HOLZCV reads
// through it. Loading curves go to shear_curves directly, where the check can be switched on.
void HOLZC1(double* SH, std::int32_t* NPSH, std::int32_t NLEVELSH, std::int32_t NCOMPONSH,
            std::int32_t NPTMAXSH, std::int32_t IUNIT, std::int32_t IIZLAZ, std::int32_t L) {
  shear_curves(SH, NPSH, NLEVELSH, NCOMPONSH, NPTMAXSH, IUNIT, IIZLAZ, L, false);
}

void HOLZC2(double* COMPC, std::int32_t NPTMAXC, std::int32_t IUNIT, std::int32_t IIZLAZ) {
  fio::CardImage card;
  // Steps 2 and 1 store the points as adjacent pairs, the (2, N) form that SHRLKP takes. A single
  // point at strain 0 is allowed, since the one-point lookup there does not divide by the
  // abscissa. There is no count card: exactly NPTMAXC cards are read.
  read_points(IUNIT, IIZLAZ, COMPRESSIBILITY_POINT_CARD, "VOLUMETRIC STRAIN", NPTMAXC, COMPC, 2, 1, false, card);
}

// Reads the cards after the control card in a fixed order: constants, stretch levels, the
// compressibility curve if called for, all loading shear levels, then all reverse ones. The counts
// in HOLZMT must already be checked and the arrays sized by them.
void HOLZCV(const HOLZCVArgs& a) {
  HOLZMT_t& m = HOLZMT;
  const HolzArrays& arr = a.ARR;
  // The reverse arrays and COMPC are demanded under the same conditions under which they are
  // filled below, so a caller may leave them null when the model does not use them.
  const bool missing = !arr.DENS || !arr.NCURV || !arr.STRL || !arr.NPSTL || !arr.STRETCHMAX || !arr.RATIO ||
                       !arr.SHL || !arr.NPSHL || !arr.SHEARMAX ||
                       (m.ISTRTYPE == 1 && (!arr.STRR || !arr.NPSTR)) ||
                       (m.ISHRTYPE == 1 && (!arr.SHR || !arr.NPSHR)) || (m.IPENALTYH == -1 && !arr.COMPC);
  if (missing) fatal(" HOLZCV: AN ARRAY THE MATERIAL NEEDS IS NOT GIVEN", EXIT_INPUT);
  fio::CardImage card;

  RDCARD(card, a.IUNIT, CONSTANTS_CARD);
  fio::read_fixed(card, CONSTANTS_CARD, "(3F10.2)",
                  {fio::In(arr.DENS[0], "DENSITY"), fio::In(m.PENALTYFAH, "PENALTYFAH"),
                   fio::In(m.POISSONH, "POISSONH")});
  // For IPENALTYH = 1 a factor of 1 or less, a zero included, is replaced by 100000; 0.5 becomes
  // 100000 while 2.0 stays. The echo follows, so it prints the value in use.
  if (m.IPENALTYH == 1 && m.PENALTYFAH <= 1.0) m.PENALTYFAH = 100000.0;
  fio::write_fmt(a.IIZLAZ,
                 "(' DENSITY =',D12.3/' PENALTY FACTOR FOR INCOMPRESSIBILITY,PENALTYFAH=',D13.2/"
                 "' POISSON RATIO FOR COMPRESSIBILITY,   POISSONH=',D13.2)",
                 {arr.DENS[0], m.PENALTYFAH, m.POISSONH});

  // Stretch levels, in any order of their numbers.
  fio::write_fmt(a.IIZLAZ,
                 "(/' S T R E T C H   CURVES'/"
                 "' FOR ONE LEVEL ORDER OF CURVES SHOULD BE:',"
                 "'  FOR FIBER DIRECTION -IN ICREASING ORDER OF RATIO',' LAMDASHEET/LAMDAFIBER'/"
                 "'  FOR SHEET DIRECTION - IN DECREASENG ORDER OF RATIO',' LAMDASHEET/LAMDAFIBER')");
  // The lower bound of 0 keeps a negative count from turning into a huge unsigned size.
  std::vector<char> seen(static_cast<std::size_t>(std::max(m.NLEVELSTR, 0)), 0);
  for (std::int32_t n = 1; n <= m.NLEVELSTR; ++n) {
    RDCARD(card, a.IUNIT, STRETCH_LEVEL_CARD);
    std::int32_t L = 0, NC = 0;
    double smax = 0.0;
    fio::read_fixed(card, STRETCH_LEVEL_CARD, "(2I5,F10.2)",
                    {fio::In(L, "L"), fio::In(NC, "NCURV"), fio::In(smax, "STRETCHMAX")});
    fio::write_fmt(a.IIZLAZ,
                   "(' STRETCH LEVEL NO =',I3,5X,'NUMBER OF CURVES=',I3,5X,'MAX STRETCH STRETCHMAX=',D13.4)",
                   {L, NC, smax});
    check_range(card, STRETCH_LEVEL_CARD, "L", L, 1, m.NLEVELSTR);
    // With NLEVELSTR cards, numbers within 1..NLEVELSTR and no repeats, every level is given
    // exactly once: 3, 1, 2 is accepted for three levels, 1, 1, 2 is not. The range check must
    // come first because L - 1 indexes the array here.
    if (seen[L - 1])
      fio::deck_error(card, STRETCH_LEVEL_CARD, "L", "level " + std::to_string(L) + " is given twice");
    seen[L - 1] = 1;
    check_range(card, STRETCH_LEVEL_CARD, "NCURV", NC, 1, m.NCURVESTR);
    arr.NCURV[L - 1] = NC;
    arr.STRETCHMAX[L - 1] = smax;

    // IREG selects the curve and count arrays, and the same NC serves all the calls of a level.
    // The reverse calls must stay behind ISTRTYPE = 1, as their arrays may be null otherwise.
    auto curves = [&](int IFIB, int IREG) {
      HOLZCR(IREG == 1 ? arr.STRL : arr.STRR, IREG == 1 ? arr.NPSTL : arr.NPSTR, arr.RATIO, m.NLEVELSTR,
             m.NCURVESTR, m.NPTMAXSTR, NC, a.IUNIT, a.IIZLAZ, L, IFIB, IREG, m.IRATIO);
    };
    fio::write_fmt(a.IIZLAZ,
                   "(' CURVE NUMBER  NUMBER OF POINTS/STRETCH-STRESS',' RATIO LAMDAF/LAMDASHEET'/"
                   "' --- LOADING CURVE - FIBER DIRECTION')");
    curves(1, 1);
    if (m.ISTRTYPE == 1) {
      fio::write_fmt(a.IIZLAZ,
                     "(' --- REVERSE CURVES -STRETCH RATIO FOR MUST BE',"
                     "' THE SAME FOR THE CORRESPONDING LOADING CURVE')");
      curves(1, 2);
    }
    fio::write_fmt(a.IIZLAZ, "(' ---- SHEET DIRECTION -----')");
    curves(2, 1);
    if (m.ISTRTYPE == 1) {
      fio::write_fmt(a.IIZLAZ, "(' ---- SHEET DIRECTION -----')");
      curves(2, 2);
    }
  }

  if (m.IPENALTYH == -1) {
    fio::write_fmt(a.IIZLAZ,
                   "(' C O M P R E S S I B I L I T Y  CURVE FOR',"
                   "' IPENALTYH.EQ.-1, AT LEAST ONE LINE; ONE CURVE FOR ALL LOAD',' LEVELS '/"
                   "' INCOMPRESSIBE  MATERIAL............(ICOMPRESSH=0):'/"
                   "'    INPUT ONE LINE ONLY'/"
                   "'    INPUT VALUE IS COFF MULTIPLYING MEAN TANGENT MODULUS'/"
                   "'       DEFAULT VALUE IS  COEFF=10.'/"
                   "' COMPRESSIBLE MATERIAL...            (ICOMPRESSH=1):'/"
                   "' IN CASE OF NO OF POINTS.EQ.1 THE INPUT VALUE IS',' COMPRESSIBILITY  MODULUS'/"
                   "'  VOL STRAIN   MEAN STRESS (MODULUS OR COEFF, FOR NPTMAXC=1)')");
    HOLZC2(arr.COMPC, m.NPTMAXC, a.IUNIT, a.IIZLAZ);
  }

  // Loading shear curves, level by level, with their zero-shear stresses.
  fio::write_fmt(a.IIZLAZ, "(/' S H E A R  STRETCH CURVES')");
  for (std::int32_t I = 1; I <= m.NLEVELSH; ++I) {
    shear_level(arr, a.IUNIT, a.IIZLAZ, I, false);
    shear_curves(arr.SHL, arr.NPSHL, m.NLEVELSH, m.NCOMPONSH, m.NPTMAXSH, a.IUNIT, a.IIZLAZ, I, m.ISHRTYPE == 1);
    // CURZER needs the points and counts of this level in place, so it follows the reading. It
    // runs for the loading curves alone, because the rescale at a first loading uses their
    // zero-shear stresses.
    CURZER(arr.SHL, arr.NPSHL, m.NLEVELSH, m.NCOMPONSH, m.NPTMAXSH, I);
  }
  if (m.ISHRTYPE == 1) {
    fio::write_fmt(a.IIZLAZ, "(' R E V E R S E  SHEAR CURVES')");
    for (std::int32_t I = 1; I <= m.NLEVELSH; ++I) {
      shear_level(arr, a.IUNIT, a.IIZLAZ, I, true);
      HOLZC1(arr.SHR, arr.NPSHR, m.NLEVELSH, m.NCOMPONSH, m.NPTMAXSH, a.IUNIT, a.IIZLAZ, I);
    }
  }
}

}  // namespace golt
