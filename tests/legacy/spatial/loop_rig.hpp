// A caller of the earlier spatial loops outside the program: the arrays of
// one step (node records, numbering, skyline, prescribed values, face
// records) built in memory for a mesh of the test's own, the loop called as a
// step would call it, and the system solved on the unsymmetric skyline. Pass
// loops number only the degrees of freedom of their pass (`number`).
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/control_blocks.hpp"
#include "base/step_context.hpp"
#include "solvers/skyline_profile.hpp"
#include "solvers/skyline_unsymmetric.hpp"

namespace golt::test {

struct LoopRig {
  int NP = 0, NET = 0, NDIM = 0, NEQ = 0;
  std::vector<double> CORD, GNODE, SHEAR, VMESH, PRIT, ZADVR, TABF, AU, AL, R, SKE, DTV;
  std::vector<std::int32_t> ID, IDKOD, NEL, NZAD, ITFMAX, NGPSIL, INDEL, MAXA, MHT;
  ICONTR ic{};
  RCONTR rc{};
  StepContext s;
  IterationState it;

  struct Material {
    double dens = 1.0, visc = 1.0, cond = 1.0, spech = 1.0, penalt = 0.0;
    int indfl = 1;
  };

  // The common records reset and the arrays of a mesh of NP nodes (CORD
  // filled) and the rows NEL (NDIM nodes and one word each) sized, with
  // steady control words and one material.
  void start(int ndim, const Material& m) {
    NDIM = ndim;
    NET = static_cast<int>(NEL.size()) / (NDIM + 1);
    NP = static_cast<int>(CORD.size()) / 3;
    reset_common_records();
    LANGUG.ISRPS = 1;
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
    rc.GUSM = m.dens;
    rc.AMI = m.visc;
    rc.AKT = m.cond;
    rc.CC = m.spech;
    rc.PENALT = m.penalt;
    rc.VVREME = 1.0;
    MATPRP.NMATT = 1;
    MATPRP.DENS[0] = m.dens;
    MATPRP.AMIMAT[0] = m.visc;
    MATPRP.CONDUC[0] = m.cond;
    MATPRP.SPECH[0] = m.spech;
    INDFLB.INDFL = m.indfl;
    SKE.assign(92 * 92, 0.0);
  }

  // Value q of node n fixed; with a record, at `value` (function 1), which
  // the node's records hold as the step starts.
  void fix(int n, int q, bool record = false, double value = 0.0) {
    IDKOD[6 * (n - 1) + q - 1] = 1;
    if (!record) return;
    NZAD.insert(NZAD.end(), {n, q, 1});
    ZADVR.push_back(value);
    g(1, q, n) = g(2, q, n) = value;
    ic.NUMZAD = static_cast<int>(ZADVR.size());
  }

  void face_value(double P) { TABF[3] = TABF[7] = P; }

  double& g(int slot, int k, int n) { return GNODE[(slot - 1) + 2 * ((k - 1) + 6 * (n - 1))]; }
  double x(int n, int c) const { return CORD[3 * (n - 1) + c]; }
  bool free(int n, int q) const { return IDKOD[6 * (n - 1) + q - 1] == 0; }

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
    s.step.period = 1, s.step.DT = DTV[0];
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
    DTV[0] = s.step.DT = DT;
    rc.VVREME += DT;
    ic.NSTAC = 0;
  }
};

}  // namespace golt::test
