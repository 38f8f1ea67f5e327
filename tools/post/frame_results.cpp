// STAGPU and ROTVEC: result datasets in a given frame (see frame_results.hpp).
#include "tools/post/frame_results.hpp"

#include <vector>

#include "base/common_records.hpp"

namespace golt {

// Expresses stored nodal velocities in a caller's frame and writes them, with the pressures, as
// three consecutive datasets. STAGPU finishes its range checks before the first write, then calls
// ROTVEC anew for each node in both velocity datasets, so no rotated values are kept between them.
void ROTVEC(std::int32_t I, const post::Vec3& N, const post::Vec3& D, post::Vec3& OUT, RView3 GNODE) {
  post::require_range("ROTVEC", "NODES", I, I, GNODE.n3, "NP");
  const double u = GNODE(2, 1, I), v = GNODE(2, 2, I), w = GNODE(2, 3, I);
  OUT = {D[0] * u + D[1] * v + D[2] * w, w, N[0] * u + N[1] * v + N[2] * w};
}

void STAGPU(const post::StepResults& s, std::int32_t IAN, std::int32_t IUNIT, std::int32_t IND,
            std::int32_t N1, std::int32_t N2, std::int32_t IE1, std::int32_t IE2, const post::Vec3& N,
            const post::Vec3& D) {
  post::require_range("STAGPU", "NODES", N1, N2, s.GNODE.n3, "NP");
  post::require_pressures("STAGPU", s, IE1, IE2);
  debug_name("STAGP1");
  std::vector<fio::Item> v;
  v.reserve(6);
  post::Vec3 f;
  post::nodal_header(IUNIT, s, IAN, IND, 2, post::result_code(IND), 3, s.TIME);
  for (std::int64_t I = N1; I <= N2; ++I) {
    ROTVEC(static_cast<std::int32_t>(I), N, D, f, s.GNODE);
    // With N = (1, 0, 0), D = (0, 1, 0) and velocity (3, 4, 5) this record is 4, 5, 3.
    v.assign({fio::Item(f[0]), fio::Item(f[1]), fio::Item(f[2])});
    post::node_values(IUNIT, I, v);
  }
  post::delimiter(IUNIT);

  post::pressure_dataset(IUNIT, s, IE1, IE2, [](std::int64_t) { return true; });

  post::nodal_header(IUNIT, s, IAN, IND, 3, 8, 6, IAN > 1 ? s.TIME : 0.0);
  for (std::int64_t I = N1; I <= N2; ++I) {
    ROTVEC(static_cast<std::int32_t>(I), N, D, f, s.GNODE);
    // Only the normal component is used, in the third of six places: the same example gives 0, 0,
    // 3, 0, 0, 0.
    v.assign({fio::Item(0.0), fio::Item(0.0), fio::Item(f[2]), fio::Item(0.0), fio::Item(0.0),
              fio::Item(0.0)});
    post::node_values(IUNIT, I, v);
  }
  post::delimiter(IUNIT);
}

}  // namespace golt
