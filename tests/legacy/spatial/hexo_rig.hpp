// A caller of the earlier hexahedral loops outside the program: the arrays
// of one step (node records, numbering, skyline, prescribed values, face
// records) built in memory for a box of HexaDeck, the loop called as a step
// would call it, and the system solved on the unsymmetric skyline. Pass
// loops number only the degrees of freedom of their pass (`number`).
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "driver/common_records.hpp"
#include "driver/control_blocks.hpp"
#include "driver/iteration_driver.hpp"
#include "solvers/skyline_profile.hpp"
#include "solvers/skyline_unsymmetric.hpp"
#include "tests/support/hexa_deck.hpp"

namespace golt::test {

struct HexoRig {
  HexaDeck d;
  int NP = 0, NET = 0, NDIM = 0, NEQ = 0;
  std::vector<double> CORD, GNODE, SHEAR, VMESH, PRIT, ZADVR, TABF, AU, AL, R, SKE, DTV;
  std::vector<std::int32_t> ID, IDKOD, NEL, NZAD, ITFMAX, NGPSIL, INDEL, MAXA, MHT;
  ICONTR ic{};
  RCONTR rc{};
  StepContext s;
  IterationState it;

  // extra_word: the word after the nodes of every row (-1: the element's
  // first node); ninth: add a pressure node at every brick's centre as
  // word 9 (9-node rows); profile: build the skyline of the numbering (a
  // caller that assembles right-hand sides only leaves it out).
  explicit HexoRig(const HexaDeck& deck, int extra_word = -1, bool ninth = false, bool profile = true)
      : d(deck) {
    reset_common_records();
    LANGUG.ISRPS = 1;
    const auto num = d.numbering();
    NP = static_cast<int>(num.size());
    auto rows = d.rows();
    NET = static_cast<int>(rows.size());
    CORD.assign(3 * NP, 0.0);
    for (const auto& [g, n] : num) {
      CORD[3 * (n - 1)] = d.x(std::get<0>(g));
      CORD[3 * (n - 1) + 1] = d.y(std::get<1>(g));
      CORD[3 * (n - 1) + 2] = d.z(std::get<2>(g));
    }
    NDIM = d.nodes + (ninth ? 1 : 0);
    for (int e = 0; e < NET; ++e) {
      auto& r = rows[e];
      const int mat = r.back();
      r.pop_back();
      if (ninth) {
        double c[3] = {0, 0, 0};
        for (int k = 0; k < 8; ++k)
          for (int q = 0; q < 3; ++q) c[q] += CORD[3 * (r[k] - 1) + q] / 8.0;
        CORD.insert(CORD.end(), c, c + 3);
        r.push_back(++NP);
      }
      r.push_back(extra_word == -1 ? r[0] : extra_word == 0 ? mat : extra_word);
      NEL.insert(NEL.end(), r.begin(), r.end());
    }
    GNODE.assign(12 * NP, 0.0);
    SHEAR.assign(3 * NP, 0.0);
    VMESH.assign(3 * NP, 0.0);
    PRIT.assign(2 * NET, 0.0);
    INDEL.assign(NP, 0);
    ID.assign(6 * NP, 0);
    IDKOD.assign(6 * NP, 0);
    // Function 1: 1 at every time (the prescribed values); function 2 the
    // constant `face_value` (face pressures).
    TABF = {0.0, 1.0, 0.0, 0.0, 1.0e6, 1.0, 1.0e6, 0.0};
    ITFMAX = {2, 2};
    DTV = {1.0};
    ic.NPT = NP;
    ic.NET = NET;
    ic.NDIM = NDIM;
    ic.NDES = 92;
    ic.NTABFT = 2;
    ic.NSTAC = 1;
    ic.IDPRIT = 2;
    ic.IIZLAZ = 6;
    rc.GUSM = d.dens;
    rc.AMI = d.visc;
    rc.AKT = d.cond;
    rc.CC = d.spech;
    rc.PENALT = d.penalt;
    rc.VVREME = 1.0;
    MATPRP.NMATT = 1;
    MATPRP.DENS[0] = d.dens;
    MATPRP.AMIMAT[0] = d.visc;
    MATPRP.CONDUC[0] = d.cond;
    MATPRP.SPECH[0] = d.spech;
    INDFLB.INDFL = d.indfl;
    SKE.assign(92 * 92, 0.0);
    it.NGAUSS = d.nodes == 21 ? 3 : 2;
    // Codes and prescribed values from the deck's functions (pressures
    // fixed unless free_pressure says otherwise); the 9-node pressure nodes
    // carry pressure only.
    for (int n = 1; n <= NP; ++n) {
      const double X = CORD[3 * (n - 1)], Y = CORD[3 * (n - 1) + 1], Z = CORD[3 * (n - 1) + 2];
      const bool extra = n > static_cast<int>(num.size());
      for (int q = 1; q <= 5; ++q) {
        bool fixed = q == 4 ? !d.free_pressure(X, Y, Z) : (extra || d.fixed(X, Y, Z, q));
        IDKOD[6 * (n - 1) + q - 1] = fixed ? 1 : 0;
        if (fixed && q != 4 && !extra) {
          NZAD.insert(NZAD.end(), {n, q, 1});
          ZADVR.push_back(d.value(X, Y, Z, q));
          g(1, q, n) = g(2, q, n) = ZADVR.back();  // as the step starts
        }
      }
    }
    ic.NUMZAD = static_cast<int>(ZADVR.size());
    number([this](int n, int q) { return IDKOD[6 * (n - 1) + q - 1] == 0; }, profile);
  }

  void face_value(double P) { TABF[3] = TABF[7] = P; }

  double& g(int slot, int k, int n) { return GNODE[(slot - 1) + 2 * ((k - 1) + 6 * (n - 1))]; }
  double x(int n, int c) const { return CORD[3 * (n - 1) + c]; }

  // Equations for the degrees of freedom `has(n, k)`: velocities and
  // temperatures node by node, then the pressures; the skyline profile
  // unless `profile` is false (a caller that assembles right-hand sides only).
  void number(const std::function<bool(int, int)>& has, bool profile = true) {
    std::fill(ID.begin(), ID.end(), 0);
    NEQ = 0;
    for (int n = 1; n <= NP; ++n)
      for (int q : {1, 2, 3, 5})
        if (has(n, q)) ID[6 * (n - 1) + q - 1] = ++NEQ;
    for (int n = 1; n <= NP; ++n)
      if (has(n, 4)) ID[6 * (n - 1) + 3] = ++NEQ;
    MAXA.assign(NEQ + 2, 0);
    MHT.assign(NEQ + 2, 0);
    std::int32_t NWK = 0;
    if (profile) MAXATE(MAXA.data(), MHT.data(), ID.data(), NEL.data(), NET, NDIM, NEQ, NWK, 6, NDIM + 1, 6);
    AU.assign(std::max(NWK, 1), 0.0);
    AL.assign(std::max(NWK, 1), 0.0);
    R.assign(std::max(NEQ, 1), 0.0);
    it.NEQ = NEQ;
    it.NWK = NWK;
    ic.NEQF = NEQ;
    ic.NWKF = NWK;
    wire();
  }

  void faces(const std::vector<std::array<int, 8>>& records) {
    NGPSIL.clear();
    for (const auto& r : records) NGPSIL.insert(NGPSIL.end(), r.begin(), r.end());
    ic.MAXSIL = static_cast<int>(records.size());
    wire();
  }

  void wire() {
    s.ic = &ic;
    s.rc = &rc;
    s.IPER = 1;
    s.DT = DTV.data();
    s.ID = ID.data();
    s.CORD = CORD.data();
    s.CCORD = CORD.data();
    s.NEL = NEL.data();
    s.NZAD = NZAD.data();
    s.ZADVR = ZADVR.data();
    s.TABF = TABF.data();
    s.ITFMAX = ITFMAX.data();
    s.NGPSIL = NGPSIL.empty() ? nullptr : NGPSIL.data();
    s.MAXA = MAXA.data();
    s.INDEL = INDEL.data();
    s.GNODE = GNODE.data();
    s.IDKOD = IDKOD.data();
    s.VMESH = VMESH.data();
    s.PRIT = PRIT.data();
    s.SKE = SKE.data();
    s.SHEAR = SHEAR.data();
    s.AU = AU.data();
    s.AL = AL.data();
    s.R = R.data();
  }

  // One call of the loop into cleared arrays.
  template <class Loop>
  void assemble(Loop&& loop) {
    std::fill(AU.begin(), AU.end(), 0.0);
    std::fill(AL.begin(), AL.end(), 0.0);
    std::fill(R.begin(), R.end(), 0.0);
    std::fill(SHEAR.begin(), SHEAR.end(), 0.0);
    loop(s, it);
  }
  // Solves the assembled system in place (R becomes the solution).
  void solve() {
    if (NEQ < 1) return;
    UACTCL(AU.data(), AL.data(), R.data(), MAXA.data(), NEQ, 1);
    UACTCL(AU.data(), AL.data(), R.data(), MAXA.data(), NEQ, 2);
  }
  // GNODE(2, ., .) += the solution, as the driver's increment update; the
  // largest increment.
  double add_increment() {
    double big = 0.0;
    for (int n = 1; n <= NP; ++n)
      for (int q = 1; q <= 5; ++q) {
        const int eq = ID[6 * (n - 1) + q - 1];
        if (eq == 0) continue;
        g(2, q, n) += R[eq - 1];
        big = std::max(big, std::fabs(R[eq - 1]));
      }
    return big;
  }
  // Newton iterations of an increment loop until the increments fall below
  // tol: their number, or -1 without convergence.
  template <class Loop>
  int iterate(Loop&& loop, double tol = 1e-10, int most = 20) {
    for (int k = 0; k < most; ++k) {
      it.ITER = k;
      assemble(loop);
      solve();
      if (add_increment() < tol) return k + 1;
    }
    return -1;
  }
  // A new time step: the current values become the previous ones.
  void next_step(double DT) {
    for (int n = 1; n <= NP; ++n)
      for (int q = 1; q <= 6; ++q) g(1, q, n) = g(2, q, n);
    DTV[0] = DT;
    rc.VVREME += DT;
    ic.NSTAC = 0;
  }
};

}  // namespace golt::test
