// The coupling drivers SOLCPL, SOLCP2 and their result step SOLRES (see the
// header). Both drivers run one implementation, solve_from_file, after
// their own prescribed records.
#include "solid/coupling/coupling_drivers.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/control_cards.hpp"
#include "base/platform/cards.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"
#include "base/work_array.hpp"
#include "solid/coupling/plane_solid_loop.hpp"
#include "solid/model/solid_solve.hpp"
#include "solvers/skyline_profile.hpp"
#include "tools/mesh/written_fields.hpp"

namespace golt {

namespace {

constexpr const char* DAT = "SOLID.DAT";
constexpr const char* OUT = "SOLID.OUT";

[[noreturn]] void refuse(const char* routine, const std::string& what) {
  fatal(std::string(" ") + routine + ": " + what, EXIT_INPUT);
}

// The next record of "SOLID.DAT" as a card image; false at the end of the file.
bool next_record(fio::CardImage& card, long& line) {
  std::string text;
  const fio::RecordRead got = fio::read_record_bounded(SOLID_DAT_UNIT, text, fio::CARD_LINE_MAX);
  if (got == fio::RecordRead::End) return false;
  ++line;
  if (got == fio::RecordRead::TooLong)
    fio::deck_error(line, DAT, "the line is longer than " + std::to_string(fio::CARD_LINE_MAX) + " characters");
  text.resize(fio::CARD_COLUMNS, ' ');
  card.text = text;
  card.line = line;
  return true;
}

// Opens and reads "SOLID.DAT": NPS and the equation numbers IDSOL(3, NPS).
void read_solid_dat(const char* routine, std::int32_t* IDSOL, std::int32_t NPMAX, std::int32_t& NPS,
                    std::int32_t& NEQ) {
  using fio::In;
  fio::close_unit(SOLID_DAT_UNIT);
  std::string error;
  if (!fio::open_unit(SOLID_DAT_UNIT, {DAT, fio::Status::Old}, &error))
    refuse(routine, std::string("cannot open \"") + DAT + "\" in the working directory (" + error + ")");
  fio::rewind_unit(SOLID_DAT_UNIT);

  fio::CardImage card;
  long line = 0;
  if (!next_record(card, line))
    fio::deck_error(1, DAT, "the file is empty; its first record (2I5) holds the number of node records NPS");
  if (card.text.compare(0, 5, "     ") == 0)
    fio::deck_error(card, DAT, "NPS", "columns 1-5 of the first record are blank; they hold the number of node records");
  std::int32_t nps = 0;
  fio::read_fixed(card, DAT, "(I5)", {In(nps, "NPS")});
  if (nps < 0) fio::deck_error(card, DAT, "NPS", "the number of node records is negative");
  if (NPMAX > 0 && nps > NPMAX)
    fio::deck_error(card, DAT, "NPS",
                    std::to_string(nps) + " node records, but the solid arrays hold " + std::to_string(NPMAX) +
                        " nodes");
  for (std::int64_t i = 0; i < 3 * static_cast<std::int64_t>(nps); ++i) IDSOL[i] = 0;

  std::vector<long> line_of(static_cast<std::size_t>(nps) + 1, 0);
  std::int32_t neq = 0;
  for (std::int32_t c = 1; c <= nps; ++c) {
    if (!next_record(card, line))
      fio::deck_error(line + 1, DAT,
                      "the file ends after " + std::to_string(c - 1) + " of its NPS = " + std::to_string(nps) +
                          " node records");
    std::int32_t N = 0, code[3] = {};
    fio::read_fixed(card, DAT, "(I5,1X,3I2)",
                    {In(N, "N"), In(code[0], "CODE 1"), In(code[1], "CODE 2"), In(code[2], "CODE 3")});
    if (N < 1 || N > nps)
      fio::deck_error(card, DAT, "N",
                      "node " + std::to_string(N) + " lies outside 1.." + std::to_string(nps) + " (NPS)");
    long& first = line_of[static_cast<std::size_t>(N)];
    if (first != 0)
      fio::deck_error(card, DAT, "N",
                      "node " + std::to_string(N) + " is listed again (first at line " + std::to_string(first) + ")");
    first = card.line;
    for (int k = 0; k < 3; ++k) IDSOL[3 * static_cast<std::int64_t>(N - 1) + k] = code[k] == 0 ? ++neq : 0;
  }
  NPS = nps;
  NEQ = neq;
}

// Unit 32 on "SOLID.OUT" of the working directory: kept when it is open on
// that file already (a later call of the run appends), replaced otherwise.
void open_solid_out(const char* routine) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(OUT, ec);
  const std::string name = ec ? std::string(OUT) : path.string();
  if (fio::is_open(SOLID_OUT_UNIT) && fio::unit_path(SOLID_OUT_UNIT) == name) return;
  fio::close_unit(SOLID_OUT_UNIT);
  std::string error;
  if (!fio::open_unit(SOLID_OUT_UNIT, {name, fio::Status::Replace}, &error))
    refuse(routine, std::string("cannot open \"") + OUT + "\" for writing (" + error + ")");
}

// Steps 2 to 9 of the drivers. NZSOL/ZVSOL hold NREC records; pairs (SOLCPL)
// are checked against NPS through check_pairs before the records are made.
struct FileSolve {
  const char* routine = "";
  std::int32_t* A = nullptr;
  double* XSOL = nullptr;
  const std::int32_t* NELSOL = nullptr;
  std::int32_t* IDSOL = nullptr;
  std::int32_t NNOD = 0, NETS = 0, NPMAX = 0;
  std::int32_t* LMAX = nullptr;
  std::int32_t* NPS = nullptr;
  std::int64_t NTOT = 0;
  double E = 0.0, PNU = 0.0;
};

template <class MakeRecords>
void solve_from_file(const FileSolve& f, MakeRecords make_records) {
  INPFOR.INDFOR = 2;
  DEBUGF.IDEBUG = 0;
  std::int32_t neq = 0;
  read_solid_dat(f.routine, f.IDSOL, f.NPMAX, *f.NPS, neq);
  const std::int32_t nps = *f.NPS;
  if (nps == 0 && f.NETS > 0)
    fio::deck_error(1, DAT, "NPS = 0 node records, but the solid has " + std::to_string(f.NETS) +
                                " elements whose nodes must be listed");
  // The records of the caller (SOLCP2) or of the pairs (SOLCPL).
  const auto [NZSOL, ZVSOL, NREC] = make_records(nps);
  check_plane_solid(f.routine, f.NELSOL, f.NETS, f.NNOD, nps, NZSOL, ZVSOL, NREC, f.E, f.PNU);
  open_solid_out(f.routine);

  std::int32_t* A = solid_work_array(f.A);
  std::int32_t& LMAX = *f.LMAX;
  std::int32_t lmht = 0, lmaxa = 0;
  MEMORY(lmht, LMAX, static_cast<std::int64_t>(neq) + 1, 1, f.NTOT, SOLID_OUT_UNIT);
  MEMORY(lmaxa, LMAX, static_cast<std::int64_t>(neq) + 1, 1, f.NTOT, SOLID_OUT_UNIT);
  std::int32_t* MHT = A + (lmht - 1);
  std::int32_t* MAXA = A + (lmaxa - 1);
  std::int32_t nwk = 0;
  {
    // The solid has no sparse path: its way out is the order of its nodes.
    const ProfileAdvice advice(std::string(" ") + f.routine +
                               ": THE PLANE SOLID'S SKYLINE PROFILE IS TOO LONG: ITS EQUATIONS FOLLOW THE ORDER OF "
                               "THE NODE RECORDS IN \"SOLID.DAT\", SO LIST THE NODES ACROSS THE SOLID'S SHORTER "
                               "SIDE FIRST AND ALONG IT NEXT (NODES OF ONE ELEMENT CLOSE IN THE FILE), OR MESH "
                               "IT WITH FEWER NODES");
    MAXATS(MAXA, MHT, f.IDSOL, f.NELSOL, f.NETS, f.NNOD, neq, nwk, 3);
  }

  const std::int32_t nd = 2 * f.NNOD;
  std::int32_t lsp = 0, ls = 0, lau = 0, lr = 0, lu = 0;
  MEMORY(lsp, LMAX, static_cast<std::int64_t>(nd) * (nd + 1) / 2, 2, f.NTOT, SOLID_OUT_UNIT);
  MEMORY(ls, LMAX, static_cast<std::int64_t>(nd) * nd, 2, f.NTOT, SOLID_OUT_UNIT);
  MEMORY(lau, LMAX, nwk, 2, f.NTOT, SOLID_OUT_UNIT);
  MEMORY(lr, LMAX, neq, 2, f.NTOT, SOLID_OUT_UNIT);
  MEMORY(lu, LMAX, neq, 2, f.NTOT, SOLID_OUT_UNIT);
  CLEARW(A + (lsp - 1), static_cast<std::int64_t>(LMAX) - lsp);
  auto real_at = [A](std::int32_t L) { return reinterpret_cast<double*>(A + (L - 1)); };
  double* U = real_at(lu);

  SOLP2DArgs p;
  p.IDSOL = f.IDSOL;
  p.XSOL = f.XSOL;
  p.NELSOL = f.NELSOL;
  p.MAXA = MAXA;
  p.U = U;
  p.AU = real_at(lau);
  p.R = real_at(lr);
  p.NZSOL = NZSOL;
  p.ZVSOL = ZVSOL;
  p.S = real_at(ls);
  p.SP = real_at(lsp);
  p.NPS = nps;
  p.NETS = f.NETS;
  p.NNOD = f.NNOD;
  p.ND = nd;
  p.NEQ = neq;
  p.NREC = NREC;
  p.E = f.E;
  p.PNU = f.PNU;
  p.NWK = nwk;
  SOLP2D(p);

  SOLRES(f.XSOL, U, f.IDSOL, nps, SOLID_OUT_UNIT);
  fio::flush_unit(SOLID_OUT_UNIT);
}

struct Records {
  const std::int32_t* NZSOL;
  const double* ZVSOL;
  std::int32_t NREC;
};

}  // namespace

void SOLRES(double* XSOL, const double* U, const std::int32_t* IDSOL, std::int32_t NPS, std::int32_t IUNIT) {
  fio::write_free(IUNIT, {"RESULTS "});
  double motion = 0.0;  // the largest motion of a node in this call
  for (std::int32_t N = 1; N <= NPS; ++N) {
    double* x = XSOL + 3 * static_cast<std::int64_t>(N - 1);
    const std::int32_t* id = IDSOL + 3 * static_cast<std::int64_t>(N - 1);
    double u2 = 0.0;
    for (int k = 0; k < 3; ++k)
      if (id[k] > 0) {
        x[k] += U[id[k] - 1];
        u2 += U[id[k] - 1] * U[id[k] - 1];
      }
    motion = std::max(motion, std::sqrt(u2));
    fio::write_fmt(IUNIT, "(I5,3(D13.5))", {N, x[0], x[1], x[2]});
  }
  // Other programs read the table in its layout: it stays, and the console
  // says when D13.5 moves a node by more than 1e-3 of its distance to the
  // nearest node or writes two nodes of distinct places at one place, and
  // when it moves a node by more than 1e-3 of the largest motion of the
  // call, the motion the file exists to carry (a solid at 100 < x < 101
  // pulled by 1e-4 is written where it was: all of it is lost).
  const WrittenNodes moved(RView2(XSOL, 3, NPS), nullptr, 0, NPS, 0);
  report_fixed_field("SOLRES", "SOLID.OUT", moved.W, moved.nodes, moved.size, "D13.5");
  if (motion > 0.0) {
    const std::vector<double> carried(moved.size.size(), motion);
    const WrittenMoves lost = written_moves(moved.W, moved.nodes, carried, "D13.5", false);
    if (!lost.unreadable && lost.share > WRITTEN_SHARE)
      fio::write_free(fio::CONSOLE_OUT,
                      {" SOLRES: \"SOLID.OUT\" KEEPS ITS LAYOUT D13.5, WHICH WRITES A NODE UP TO " +
                       real_text(lost.share) + " OF THE LARGEST MOTION OF THIS CALL (" + real_text(motion) +
                       ") AWAY FROM ITS PLACE: THE FILE LOSES THAT SHARE OF THE MOTION" +
                       (lost.share >= 1.0 ? " (ALL OF IT WHERE THE NODE IS WRITTEN WHERE IT WAS)" : "")});
  }
}

void SOLCPL(SOLCPLArgs& a) {
  static constexpr const char* R = "SOLCPL";
  if (a.NPAIR < 0) refuse(R, "NPAIR = " + std::to_string(a.NPAIR) + " is negative");
  if (a.NPAIR > 0) {
    if (a.NCPAIR < 1 || a.NCPAIR > 3)
      refuse(R, "NCPAIR = " + std::to_string(a.NCPAIR) + ": a pair imposes 1 to 3 components");
    if (50 + static_cast<std::int64_t>(a.NPAIR) > a.LDFLU)
      refuse(R, "pair " + std::to_string(a.NPAIR) + " reads its flow equations from row " +
                    std::to_string(50 + static_cast<std::int64_t>(a.NPAIR)) + " of IDFLU, beyond its LDFLU = " +
                    std::to_string(a.LDFLU) + " rows");
  }
  FileSolve f{R, a.A, a.XSOL, a.NELSOL, a.IDSOL, a.NNOD, a.NETS, a.NPMAX, &a.LMAX, &a.NPS, a.NTOT, 2.0e6, 0.3};
  solve_from_file(f, [&a](std::int32_t nps) {
    std::int32_t nrec = 0;
    for (std::int32_t p = 1; p <= a.NPAIR; ++p) {
      const std::int32_t n1 = a.IPAIRS[2 * (p - 1)], n2 = a.IPAIRS[2 * (p - 1) + 1];
      if (n1 < 1 || n1 > nps || n2 < 1 || n2 > nps)
        refuse(R, "pair " + std::to_string(p) + " joins nodes " + std::to_string(n1) + " and " +
                      std::to_string(n2) + "; the solid of \"SOLID.DAT\" has nodes 1.." + std::to_string(nps));
      for (std::int32_t k = 1; k <= a.NCPAIR; ++k) {
        const std::int32_t e = a.IDFLU[(50 + p - 1) + static_cast<std::int64_t>(a.LDFLU) * (k - 1)];
        const double d = e > 0 ? a.UFLU[e - 1] : 0.0;
        if (!std::isfinite(d))
          refuse(R, "pair " + std::to_string(p) + ", component " + std::to_string(k) + ": the flow solution UFLU(" +
                        std::to_string(e) + ") = " + real_text(d) + " is not finite");
        std::int32_t* rec = a.NZSOL + 3 * static_cast<std::int64_t>(nrec);
        rec[0] = n1;
        rec[1] = k;
        rec[2] = 1;
        const std::int64_t at = (k - 1) + 3 * static_cast<std::int64_t>(n2 - 1);
        a.ZVSOL[nrec] = d - a.XSOL[at] + a.XSOL0[at];
        ++nrec;
      }
    }
    return Records{a.NZSOL, a.ZVSOL, nrec};
  });
}

void SOLCP2(SOLCP2Args& a) {
  FileSolve f{"SOLCP2", a.A, a.XSOL, a.NELSOL, a.IDSOL, a.NNOD, a.NETS, a.NPMAX, &a.LMAX, &a.NPS, a.NTOT, a.E,
              a.PNU};
  solve_from_file(f, [&a](std::int32_t) { return Records{a.NZSOL, a.ZVSOL, a.NREC}; });
}

}  // namespace golt
