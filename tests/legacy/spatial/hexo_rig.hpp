// The caller of the earlier spatial loops (loop_rig.hpp) on a box of
// HexaDeck: its nodes, rows, codes and prescribed values.
#pragma once
#include <tuple>

#include "loop_rig.hpp"
#include "tests/support/hexa_deck.hpp"

namespace golt::test {

struct HexoRig : LoopRig {
  HexaDeck d;

  // extra_word: the word after the nodes of every row (-1: the element's
  // first node); ninth: add a pressure node at every brick's centre as
  // word 9 (9-node rows); profile: build the skyline of the numbering (a
  // caller that assembles right-hand sides only leaves it out).
  explicit HexoRig(const HexaDeck& deck, int extra_word = -1, bool ninth = false, bool profile = true)
      : d(deck) {
    const auto num = d.numbering();
    const int grid = static_cast<int>(num.size());
    auto rows = d.rows();
    CORD.assign(3 * grid, 0.0);
    for (const auto& [g, n] : num) {
      CORD[3 * (n - 1)] = d.x(std::get<0>(g));
      CORD[3 * (n - 1) + 1] = d.y(std::get<1>(g));
      CORD[3 * (n - 1) + 2] = d.z(std::get<2>(g));
    }
    int np = grid;
    for (auto& r : rows) {
      const int mat = r.back();
      r.pop_back();
      if (ninth) {
        double c[3] = {0, 0, 0};
        for (int k = 0; k < 8; ++k)
          for (int q = 0; q < 3; ++q) c[q] += CORD[3 * (r[k] - 1) + q] / 8.0;
        CORD.insert(CORD.end(), c, c + 3);
        r.push_back(++np);
      }
      r.push_back(extra_word == -1 ? r[0] : extra_word == 0 ? mat : extra_word);
      NEL.insert(NEL.end(), r.begin(), r.end());
    }
    start(d.nodes + (ninth ? 1 : 0), {d.dens, d.visc, d.cond, d.spech, d.penalt, d.indfl});
    it.NGAUSS = d.nodes == 21 ? 3 : 2;
    // Codes and prescribed values from the deck's functions (pressures
    // fixed unless free_pressure says otherwise); the 9-node pressure nodes
    // carry pressure only.
    for (int n = 1; n <= NP; ++n) {
      const double X = x(n, 0), Y = x(n, 1), Z = x(n, 2);
      const bool extra = n > grid;
      for (int q = 1; q <= 5; ++q) {
        const bool fixed = q == 4 ? !d.free_pressure(X, Y, Z) : (extra || d.fixed(X, Y, Z, q));
        if (fixed) fix(n, q, q != 4 && !extra, q != 4 && !extra ? d.value(X, Y, Z, q) : 0.0);
      }
    }
    number([this](int n, int q) { return free(n, q); }, profile);
  }
};

}  // namespace golt::test
