// What the section and plane writers of tools/post/ share: the results of one
// output step as a caller hands them over, and the universal result datasets
// 55 (nodal values) and 57 (element pressures) in the layout of the result
// files.
//
// Every dataset is complete and describes what follows it: five ID records
// (missing header lines are written blank), record 6 with data type 2 (the
// values are written single precision, 1PE13.5) and the data characteristic
// of the count written, record 7 with as many integers as it announces.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform/format.hpp"
#include "base/work_array.hpp"
#include "tools/post/post_arguments.hpp"

namespace golt::post {

using Vec3 = std::array<double, 3>;

// The results of one output step.
struct StepResults {
  RView3 GNODE;             // (2, 6, NP): (2, k, N) the current value of dof k of node N
  RView2 PRIT;              // (IDPRIT, NET): element pressures, PRIT(1, IE) is written
  std::string_view TITLE;   // the problem title (130 characters, the first 80 written)
  double TIME = 0.0;
  std::int32_t KKORAK = 0;  // step number
  double PENALT = 0.0;      // above 1.0 the element pressures are written
};

// "-1" in (I6).
void delimiter(int unit);

// The row places of an 8-node face in dataset 71: corner and mid-side nodes
// alternating.
inline constexpr int EIGHT_NODE_ORDER[8] = {1, 5, 2, 6, 3, 7, 4, 8};
// One element of dataset 71: (8I10) IE, 27, 44, 1, 1, 8, 4 with 4 nodes or
// IE, 28, 45, 1, 1, 8, 8 with 8, then the nodes in (8I10).
void face_element(int unit, std::int64_t IE, int count, const std::int32_t* nodes);

// Start of a nodal dataset 55 of a printed step: "-1", "55", the title, the
// header lines of IND (0 translations, 1 velocities, 2 accelerations, any
// other value a blank line) and of the language LANGUG.ISRPS (0 or 1; blank
// lines otherwise), record 6 = 1, analysis type, CHARACTERISTIC, SPECIFIC,
// 2, NVALUES, record 7 and record 8 = RECORD8. Analysis kind above 1: type
// 4 and record 7 = 2, 1, step, step; otherwise type 1 and 1, 1, step.
void nodal_header(int unit, const StepResults& s, std::int32_t kind, std::int32_t IND,
                  int characteristic, int specific, int nvalues, double record8);
// The result code of IND: 0 gives 8, 1 gives 11, 2 gives 12, others 0.
int result_code(std::int32_t IND);
// One node of a nodal dataset: (6I10) N, then the values in (6(1PE13.5)).
void node_values(int unit, std::int64_t N, std::vector<fio::Item>& values);

// When PENALT > 1.0 the pressures PRIT(1, IE1..IE2) are read: refuses a
// range outside PRIT or a PRIT without rows.
void require_pressures(std::string_view routine, const StepResults& s, std::int64_t IE1,
                       std::int64_t IE2);

// The pressure dataset 57: header (always the second language), record 6 =
// 1, 1, 4, 20, 2, 6, record 7 = 1, 1, step, record 8 = TIME (1PE13.2); when
// PENALT > 1.0 each element IE1..IE2 that `listed(IE)` accepts as
// (6I10) IE, 1, 4, 6 and four records PRIT(1, IE), 0, 0, 0, 0, 0.
template <class Listed>
void pressure_dataset(int unit, const StepResults& s, std::int64_t IE1, std::int64_t IE2,
                      Listed&& listed);
void pressure_header(int unit, const StepResults& s);
void element_pressure(int unit, const StepResults& s, std::int64_t IE);

template <class Listed>
void pressure_dataset(int unit, const StepResults& s, std::int64_t IE1, std::int64_t IE2,
                      Listed&& listed) {
  pressure_header(unit, s);
  if (s.PENALT > 1.0)
    for (std::int64_t IE = IE1; IE <= IE2; ++IE)
      if (listed(IE)) element_pressure(unit, s, IE);
  delimiter(unit);
}

}  // namespace golt::post
