// Heart-muscle material decks for the material tests: a description of the
// material (control values, stretch levels with their curves, shear levels,
// compressibility points) written as the fixed-column cards HOLZIN reads,
// and a test base that reads such a deck on its own unit with a listing in a
// temporary directory.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/units.hpp"
#include "base/work_array.hpp"
#include "solid/material/material_input.hpp"
#include "solid/material/material_records.hpp"
#include "tests/solid/model/solid_test_support.hpp"
#include "tests/support/test_support.hpp"

namespace golt::test::material {

using Points = std::vector<std::pair<double, double>>;

struct Curve {
  double ratio = 0.0;  // stretch curves only
  Points points;
  int number = 0;      // 0: its running position
  int count = -1;      // -1: the number of points
};

struct StretchLevel {
  int number = 1;
  double max = 2.0;
  std::vector<Curve> fibre, fibre_reverse, sheet, sheet_reverse;
  int count = -1;  // -1: the number of fibre curves
};

struct ShearLevel {
  int number = 0;  // 0: its running position
  double max = 0.5;
  std::vector<Curve> curves;  // NCOMPONSH loading curves
};

// A value in a 10-column F field (with a point, or in exponent form).
inline std::string f10(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%10.5f", v);
  if (std::string(b).size() > 10) std::snprintf(b, sizeof b, "%10.3E", v);
  return b;
}

struct MaterialDeck {
  int ISTRTYPE = 2, NCURVESTR = -1, NPTMAXSTR = -1, ISHRTYPE = 2, NPTMAXSH = -1, NCOMPONSH = 3;
  int IPENALTYH = 0, ICOMPRESH = 0, MIXHOLZ = 0, IPOISSON = 1, NPTMAXC = 0;
  int NLEVELSTR = -1, NLEVELSH = -1;  // -1: the number of levels given
  double density = 1.0, penalty = 0.0, poisson = 0.0;
  std::vector<StretchLevel> stretch;
  std::vector<ShearLevel> shear, shear_reverse;
  Points compressibility;

  std::string text() const {
    auto count_or = [](int v, std::size_t n) { return v >= 0 ? v : static_cast<int>(n); };
    int ncur = 1, nptstr = 1, nptsh = 1;
    for (const auto& l : stretch)
      for (const auto* set : {&l.fibre, &l.fibre_reverse, &l.sheet, &l.sheet_reverse}) {
        ncur = std::max(ncur, static_cast<int>(set->size()));
        for (const auto& c : *set) nptstr = std::max(nptstr, static_cast<int>(c.points.size()));
      }
    for (const auto* set : {&shear, &shear_reverse})
      for (const auto& l : *set)
        for (const auto& c : l.curves) nptsh = std::max(nptsh, static_cast<int>(c.points.size()));
    char b[256];
    std::string d;
    std::snprintf(b, sizeof b, "%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d%5d\n", ISTRTYPE,
                  count_or(NLEVELSTR, stretch.size()), NCURVESTR >= 0 ? NCURVESTR : ncur,
                  NPTMAXSTR >= 0 ? NPTMAXSTR : nptstr, ISHRTYPE, count_or(NLEVELSH, shear.size()),
                  NPTMAXSH >= 0 ? NPTMAXSH : nptsh, NCOMPONSH, IPENALTYH, ICOMPRESH, MIXHOLZ, IPOISSON, NPTMAXC);
    d += b;
    d += f10(density) + f10(penalty) + f10(poisson) + "\n";
    auto points = [&](const Points& p) {
      for (auto [x, y] : p) d += f10(x) + f10(y) + "\n";
    };
    auto stretch_curves = [&](const std::vector<Curve>& set) {
      for (std::size_t i = 0; i < set.size(); ++i) {
        const Curve& c = set[i];
        std::snprintf(b, sizeof b, "%5d%5d", c.number ? c.number : static_cast<int>(i + 1),
                      count_or(c.count, c.points.size()));
        d += b + f10(c.ratio) + "\n";
        points(c.points);
      }
    };
    for (const auto& l : stretch) {
      std::snprintf(b, sizeof b, "%5d%5d", l.number, count_or(l.count, l.fibre.size()));
      d += b + f10(l.max) + "\n";
      stretch_curves(l.fibre);
      if (ISTRTYPE == 1) stretch_curves(l.fibre_reverse);
      stretch_curves(l.sheet);
      if (ISTRTYPE == 1) stretch_curves(l.sheet_reverse);
    }
    if (IPENALTYH == -1) points(compressibility);
    auto shear_levels = [&](const std::vector<ShearLevel>& set) {
      for (std::size_t i = 0; i < set.size(); ++i) {
        const ShearLevel& l = set[i];
        std::snprintf(b, sizeof b, "%5d", l.number ? l.number : static_cast<int>(i + 1));
        d += b + f10(l.max) + "\n";
        for (std::size_t j = 0; j < l.curves.size(); ++j) {
          const Curve& c = l.curves[j];
          std::snprintf(b, sizeof b, "%5d%5d\n", c.number ? c.number : static_cast<int>(j + 1),
                        count_or(c.count, c.points.size()));
          d += b;
          points(c.points);
        }
      }
    };
    shear_levels(shear);
    if (ISHRTYPE == 1) shear_levels(shear_reverse);
    return d;
  }
};

// Curve of the points (x0, 0) and (x1, slope (x1 - x0)).
inline Points line(double x0, double x1, double slope) { return {{x0, 0.0}, {x1, slope * (x1 - x0)}}; }

// Each test in its own temporary directory with the program-start records,
// an untouched work array and a listing on unit 56; decks are read on DECK.
class MaterialTest : public solid::ListingTest {
 public:
  static constexpr int DECK = 21;
  static constexpr std::int32_t FIRST_FREE = 1001;

 protected:
  std::int32_t LMAX = FIRST_FREE;
  std::int32_t LDENS = 0;

  void TearDown() override {
    fio::close_unit(DECK);
    solid::ListingTest::TearDown();
  }
  // Opens `text` as the deck on unit DECK.
  void open_deck(const std::string& text, const std::string& name = "material.dat") {
    fio::close_unit(DECK);
    write_file(dir_ / name, text);
    ASSERT_TRUE(fio::open_unit(DECK, {(dir_ / name).string(), fio::Status::Old}));
  }
  // Reads the deck through HOLZIN (NETIP 3 unless given) from FIRST_FREE.
  void read(const std::string& text, std::int32_t NETIP = 3) {
    open_deck(text);
    LMAX = FIRST_FREE;
    HOLZIN(nullptr, LMAX, LDENS, DECK, LISTING, NTOT, NETIP);
  }
  HolzArrays arrays() const { return holz_arrays(nullptr, LDENS); }
};

}  // namespace golt::test::material
