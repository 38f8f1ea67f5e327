// Gather of one element's values (gather.hpp).
#include "elements/loop/gather.hpp"

#include "elements/loop/time_term.hpp"

namespace golt::loop {

void gather(const StepContext& s, const Layout& L, const std::int32_t* nodes,
            const std::int32_t* pressure_nodes, const GatherTarget& g) {
  const int N = L.nodes;
  const double* G = s.GNODE;
  // Under BDF2 the previous values of the velocities and the temperature
  // are u* of the time term (time_term.hpp), formed from GNODE(1) and the
  // state two steps back; the pressures keep GNODE(1).
  const double beta = g.UO ? history_factor(s) : 0.0;
  const double* H = s.UPREV2;
  auto previous = [&](int k, std::int64_t n) {
    return previous_of_scheme(gnode(G, 1, k, n), beta, beta == 0.0 ? 0.0 : H[6 * (n - 1) + (k - 1)]);
  };
  for (int i = 0; i < N; ++i) {
    const std::int64_t n = nodes[i];
    if (g.node) g.node[i] = static_cast<std::int32_t>(n);
    for (int c = 0; c < L.dims; ++c) {
      if (g.coord[c]) g.coord[c][i] = s.CCORD[3 * (n - 1) + c];
      const int r = L.vel(c, i);
      if (g.UC) g.UC[r] = gnode(G, 2, c + 1, n);
      if (g.UO) g.UO[r] = previous(c + 1, n);
      if (g.LM) g.LM[r] = id_of(s.ID, c + 1, n);
      if (g.VM) g.VM[r] = s.VMESH[3 * (n - 1) + c];
    }
    const int r = L.t(i);
    if (g.UC) g.UC[r] = gnode(G, 2, 5, n);
    if (g.UO) g.UO[r] = previous(5, n);
    if (g.LM) g.LM[r] = id_of(s.ID, 5, n);
  }
  for (int k = 0; k < L.pressures; ++k) {
    const std::int64_t n = pressure_nodes[k];
    const int r = L.p(k);
    if (g.UC) g.UC[r] = gnode(G, 2, 4, n);
    if (g.UO) g.UO[r] = gnode(G, 1, 4, n);
    if (g.LM) g.LM[r] = id_of(s.ID, 4, n);
  }
}

}  // namespace golt::loop
