// Per-step result files of printed steps (STAGP1): the step's results as
// I-DEAS universal datasets (IBOUND = 0) or as a VTK legacy unstructured
// grid with point data (IBOUND not 0).
//
// With NPRINT > 0 every printed step gets a file of its own,
// "GOLT" + DIGIT4(step) + ".UNV" or ".vtk", that begins with the mesh. With
// NPRINT = 0 the universal result datasets are appended at every step to the
// graphics file (unit 59); a VTK file holds one grid only, so VTK output is
// then written to a file per step as well.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace golt {

// The result files this run wrote (per-step result and view files, the
// flow index and its trace), each once, in the order of their first write:
// the listing ends with them, so that files of earlier runs in the same
// directory are not taken for this run's. Cleared by reset_common_records().
void note_result_file(const std::string& name);
const std::vector<std::string>& result_files_of_run();
void reset_result_files_of_run();
// Writes that list (and the graphics file of unit 59, when open) to IUNIT.
void write_result_file_list(std::int32_t IUNIT);

// Four-digit text of a step number with leading zeros ("0007", "1234");
// larger numbers keep all their digits ("12345"), so that file names hold
// nothing but digits.
std::string DIGIT4(std::int32_t n);

// The units the program keeps for files of its own: the pass history 99, the
// flow index file 142, the default file 777, the sparse-matrix units 987 and
// 988. A numbered series of files leaves them alone.
bool is_fixed_unit(std::int64_t unit);

// The unit of the K-th file of a series that starts after unit BASE: BASE + K,
// or 1,000,000,000 + K when that is a fixed unit.
std::int32_t series_unit(std::int32_t BASE, std::int32_t K);

// The unit of the per-step result file of step K: series_unit(100, K).
std::int32_t step_file_unit(std::int32_t K);

// The nodal pressure of every result format, NP values: the node records'
// pressure, except in the mixed form (PENALT <= 1) at the nodes that carry
// no pressure of their own (mid-side, edge and centre nodes), which take the
// mean of their element's corners. GNODE(2,6,NP), NEL(NDIM+1,NET).
std::vector<double> result_pressures(const double* GNODE, std::int32_t NP, std::int32_t NET,
                                     const std::int32_t* NEL, std::int32_t NDIM, std::int32_t NETIP,
                                     double PENALT);

// Pieces of the universal result datasets, for the writers beside the result
// output (tools/post/).
namespace unv {
// The date lines of a dataset's ID records for step K: language 1 "DATE AND
// TIME" ..., 0 "DATUM I VREME" ..., 2 the short English lines " DATE" ...;
// none for any other value.
std::vector<std::string> date_block(int lang, std::int32_t K);
// The five ID records: the title's first 80 columns, then `lines`, padded
// with empty records so that record 6 always stands in its place.
void id_records(int unit, std::string_view TITLE, const std::vector<std::string>& lines);
}  // namespace unv

// The wall shear of the plane loops at the mid-side nodes of 8- and 9-node
// elements: the loops put it at the two corners of a wall side (both
// velocity components without an equation, and no prescribed flow through
// the side: plane_side_flows with the rule GNODE holds); the side's mid-side node, when
// it holds none of its own, takes their mean. SHEAR(3,NP) is changed in
// place, once a printed step before any of its files is written, so that
// every format (universal datasets, VTK, the chosen-step block) carries the
// same values. Other kinds and nodes are left as they are.
void plane_midside_wall_shear(double* SHEAR, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
                              std::int32_t NDIM, const std::int32_t* ID, const double* GNODE);

// Result file of a printed step. IUNIT is 59 on entry and becomes the unit
// of the step file when one is opened. IAN (analysis kind) and IQ (quantity
// kind of the first dataset) are 1 on every call of the iteration driver.
// The universal "PRESSURES AT NODES" and dataset 57 of the mixed form, and
// the VTK "Pressures", carry the same nodal pressure: the node records' own,
// the mid-side, edge and centre nodes of the mixed form given the mean of
// their element's corners. The wall shear is SHEAR as it stands.
void STAGP1(const double* GNODE, const std::string& TITLE, double TIME, std::int32_t KKORAK,
            std::int32_t IAN, std::int32_t NP, std::int32_t& IUNIT, std::int32_t IQ,
            std::int32_t NET, const std::int32_t* NEL, const double* PRIT, const double* CCORD,
            const double* CORD, std::int32_t NDIM, std::int32_t NETIP, double PENALT,
            std::int32_t IDPRIT, std::int32_t ISRPS, const double* SILE, const double* SHEAR,
            const std::int32_t* ID, std::int32_t IBOUND);

// The VTK cell of element row EL (NNODE words of NEL): its VTK cell type and
// the 1-based words of the row in VTK's node order; false for a kind without
// one. With EL null, whether the kind has a cell at all. Prisms are turned by
// the coordinates X(3,NP) where given. Every cell the input accepts has a
// positive VTK volume.
struct VtkCell {
  int type = 0;
  int n = 0;
  int slot[20] = {};  // 1-based words of the element row
};
bool vtk_cell(std::int32_t NETIP, std::int32_t NNODE, const std::int32_t* el, VtkCell& c,
              const double* X = nullptr);

// VTK mesh: the header and the points (current coordinates CCORD(3,NP)).
void TGRAFC_VTK(const double* CCORD, std::int32_t NP, std::int32_t IUNIT);

// VTK cells of the element table NEL(NDIM+1,NET) with NNODE nodes per
// element, each element as the VTK cell of its kind:
//   plane      4-7 nodes quadrilateral (9) through the corners,
//              8 quadratic (23), 9 biquadratic (28) quadrilateral;
//   spatial    4, 5 tetrahedron (10) through the corners, 6 wedge (13),
//              8 by the row: tetrahedron (word 5 = 0), wedge (word 4 =
//              word 3, words 1 2 3 5 6 7) or hexahedron (12);
//              10, 11 quadratic tetrahedron (24); 20, 21 quadratic
//              hexahedron (25, the centre node of 21 not written).
// Hexahedra are written with words 5-8 first, 10- and 11-node tetrahedra
// with corners 2 and 3 (and their edges) exchanged, prisms turned by the
// coordinates X(3, NP) of the points written (the current ones), so that the
// cells the input accepts have VTK's positive orientation.
// A kind without a VTK cell stops the run with a message (see below).
// ONE is not read.
void TGRELE_VTK(const std::int32_t* NEL, std::int32_t NNODE, std::int32_t NET, std::int32_t ONE,
                std::int32_t IUNIT, std::int32_t NETIP, std::int32_t NDIM, const double* X);

// The message that refuses a problem whose elements have no VTK cell when
// VTK output is chosen (IBOUND not 0); empty when the problem is fine. For
// the input check.
std::string result_files_input_error(std::int32_t IBOUND, std::int32_t NETIP, std::int32_t NDIM);

}  // namespace golt
