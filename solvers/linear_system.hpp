// The linear system of a step: the one place that chooses where element
// matrices go and how the assembled system is solved.
//
// Three implementations stand behind it:
//   SkylinePair        the unsymmetric skyline pair AU (upper, by columns)
//                      and AL (lower, by rows), ADDSTF and UACTCL;
//   SymmetricSkyline   one skyline AU, PACKUT + ADDSTS and SACTCL;
//   Sparse             the Sparse Assembler, handed to MUMPS through its
//                      file "sparse.bin" (the flow systems) or straight into
//                      the MUMPS arrays (the solid systems), with the
//                      factors MUMPS may keep between solves; in golt-mpi
//                      with --solver=krylov the flow systems go to the
//                      Krylov bridge instead (krylov_bridge.hpp).
// The route is read from the solver flags here alone: SPRSOL.INDSPA and
// SOLFLG.INDSYM for the flow systems (flow_route), SPRSOL.INDSPA for the
// solid ones, which are symmetric (solid_route). A further route (say a
// distributed iterative solve) is one more SystemRoute, chosen in those two
// functions, with its own branch in begin, add, first_non_finite, factorise
// and back_substitute; no caller changes.
//
// A LinearSystem is a small value: the route, the arrays it adds into and
// the switches of the calling loop. The element loops build one per call
// (loop::AssemblyRoute is this class), which costs a few reads of the flags
// and no allocation; `add` runs once per element and allocates nothing.
#pragma once
#include <cstdint>

#include "base/step_context.hpp"

namespace golt {

enum class SystemRoute : std::uint8_t { SkylinePair, SymmetricSkyline, Sparse };

// The route of the flow systems: INDSPA = 1 the sparse one, else INDSYM = 1
// the symmetric skyline, else the unsymmetric pair.
SystemRoute flow_route();
// The route of the solid systems: INDSPA = 1 the sparse one, else the
// symmetric skyline.
SystemRoute solid_route();

// INDFAC of a step: the skylines reuse the factors of iteration 0 when
// INDFAC = 1; the sparse route factorises in every iteration (its MUMPS
// instance lives within one solve).
std::int32_t step_factor_reuse();
// The skyline words the step carves for its flow system: NWKF words of AU
// (one word on the sparse route, which keeps its matrix in the Sparse
// Assembler), and as many of AL where the flags leave INDSYM at 0.
bool flow_route_uses_skyline();
bool flow_route_carves_lower();

// How a loop's elements enter the system of the step.
struct SystemOptions {
  bool sparse = true;            // the loop may go to the Sparse Assembler
  bool rhs_only = true;          // INDFAC = 1 reuses the factors after iteration 0
  bool mean_on_sparse = false;   // INDSYM = 1 also takes the mean on the sparse path
  bool matrix_kept = false;      // the factors of the matrix are in hand: the right-hand side alone
};

// A location in the assembled system whose value is not finite: `row` 0
// for none; `column` 0 for the right-hand side (then `row` is the equation).
struct NonFiniteEntry {
  std::int64_t row = 0, column = 0;
  double value = 0.0;
  bool found() const { return row != 0; }
};

// golt-mpi's Krylov route where an element loop's call was shared between
// the processes (driver/distributed_assembly.hpp): every process's Sparse
// Assembler holds the sum of its own elements, and the next factorisation
// of the flow system hands the Krylov bridge the order and the pressure
// marks alone (krylov_take_shared), the solve taking the entries from every
// store. The host's record of them: `entries`, the stores' entries summed
// over the processes (a position held on several counts on each);
// `non_finite`, the first entry of a store whose value is not finite (the
// least row, then column, among each process's first).
struct SharedStores {
  bool pending = false;
  std::int64_t entries = 0;
  NonFiniteEntry non_finite;
};
SharedStores& shared_stores();

// What a factorisation met.
enum class SolveStatus : std::uint8_t {
  Solved,
  Singular,          // a zero pivot of a skyline, or MUMPS's report of a singular matrix
  NoMatrixEntries,   // the sparse store holds no entry for equations that exist
  NotConverged,      // the Krylov route's solve did not converge, or its solution is not finite
};

class LinearSystem {
 public:
  using Options = SystemOptions;

  // The flow system of the step: AU, AL, R, MAXA of `s`, NEQ and NWK of
  // `it`, on flow_route() as narrowed by the loop's options (INDFAC of `it`,
  // after iteration 0; the kept factors).
  LinearSystem(const StepContext& s, const IterationState& it) : LinearSystem(s, it, Options{}) {}
  LinearSystem(const StepContext& s, const IterationState& it, Options o);
  // Any other system on a given route: every element adds its matrix.
  LinearSystem(SystemRoute route, double* AU, double* AL, double* R, const std::int32_t* MAXA, std::int32_t NEQ,
               std::int32_t NWK, bool mean = false);

  // Clears the skyline words: AU(1..NWK), and AL where the step carved it
  // off the symmetric skyline (on the sparse route NWK is 1).
  void clear_matrix() const;
  // Opens the Sparse Assembler's store for this call on the sparse route.
  void begin() const;

  // Adds one element: S(ND, ND) column-major, F(ND), LM(ND) (0 = no
  // equation). Where the route takes the mean of S and its transpose (the
  // symmetric skyline of the flow systems, and the sparse route when the
  // loop says so) it does so over the leading `own` rows and columns (the
  // entries an element can fill; the rest are zero): on the skyline the
  // upper triangle alone, all that PACKUT reads.
  void add(double* S, const double* F, const std::int32_t* LM, int ND, int own) const;
  void add(double* S, const double* F, const std::int32_t* LM, int ND) const { add(S, F, LM, ND, ND); }
  // Adds one element whose matrix is symmetric and already packed (the
  // upper triangle row by row, as PACKUT writes it): ADDSTS on the
  // skyline; on the sparse route S(ND, ND) is filled from SP and added.
  void add_packed(const double* SP, double* S, const double* F, const std::int32_t* LM, int ND) const;
  // Sets the diagonal of equation e (1-based) to v.
  void set_diagonal(std::int32_t e, double v) const;
  // The assembled diagonal of equation e (1-based).
  double diagonal(std::int32_t e) const;
  // Lets the Sparse Assembler's store go unsolved (before a stop).
  void release() const;

  // The first entry of the right-hand side, then (with `with_matrix`) of
  // the matrix, whose value is not finite.
  NonFiniteEntry first_non_finite(bool with_matrix) const;

  // Factorises the assembled matrix. The symmetric skyline expects
  // `negative_pivots` negative pivots (a saddle point has one per
  // constraint). On the sparse route the store goes to MUMPS and is
  // released; `nonzeros` receives its count.
  SolveStatus factorise(std::int64_t negative_pivots = 0);
  // R becomes the solution with the factors in hand; `keep` keeps MUMPS's
  // factors for later solves with `reuse` (the skylines keep theirs in AU
  // and AL anyway).
  void back_substitute(bool keep);
  // Both, or with `reuse` the back substitution alone with the factors in
  // hand (on the Krylov route a solve with the matrix it took last). Does
  // nothing for NEQ < 1. NotConverged: the Krylov route's solve fell short.
  SolveStatus solve(bool reuse, bool keep);

  SystemRoute route = SystemRoute::SkylinePair;
  bool sparse = false;       // Sparse Assembler + right-hand side
  bool rhs_only = false;     // right-hand side alone
  bool symmetric = false;    // symmetric skyline
  bool mean_sparse = false;  // the mean of S and its transpose on the sparse route
  bool mean = false;         // the mean of S and its transpose on the symmetric skyline
  bool through_file = true;  // the sparse store reaches MUMPS through "sparse.bin"
  // The flow system goes to the Krylov solver (sparse_solver(), the sparse
  // route of the flow systems; decided at factorise).
  bool krylov = false;
  // ID(6, NPT) of the step, for the Krylov route's pressure equations
  // (solve_step_system sets them; null: no pressure equations).
  const std::int32_t* ID = nullptr;
  std::int64_t NPT = 0;

  // The route solves the mean of S and its transpose.
  bool solves_mean() const { return mean || mean_sparse; }

  double* AU = nullptr;
  double* AL = nullptr;  // the pair alone
  double* R = nullptr;
  const std::int32_t* MAXA = nullptr;
  std::int32_t NEQ = 0;
  std::int32_t NWK = 0;
  std::int32_t nonzeros = 0;  // of the sparse store at the last factorisation
  // PACKUT scratch of at least ND (ND + 1) / 2 values; null takes the one of
  // this module (grown once to the largest order met, then reused).
  double* packed = nullptr;
};

// The solve of the flow system of the step with the program's reports: a
// value that is not finite in the assembled system, a singular matrix (when
// `stop_if_singular`; the sparse route always stops) and the memory of the
// first sparse factorisation of a run go to the reports the program sets
// (set_step_solve_reports); `reuse` solves with the factors in hand (and
// assembles nothing but R), `keep` keeps MUMPS's factors. R becomes the
// solution.
void solve_step_system(StepContext& s, IterationState& it, bool reuse, bool stop_if_singular = true,
                       bool keep = false);

// What the program reports around a step's solve. Each stop must not
// return; a report left null stops with a short message.
struct StepSolveReports {
  void (*not_finite)(const StepContext&, const IterationState&, const LinearSystem&, const NonFiniteEntry&) = nullptr;
  void (*failed)(const StepContext&, const IterationState&, const LinearSystem&, SolveStatus) = nullptr;
  // After a sparse factorisation, before its back substitution (the direct
  // solver's).
  void (*factorised)(const StepContext&, const IterationState&, const LinearSystem&) = nullptr;
  // After a solve of the Krylov route (krylov_last_solve()).
  void (*krylov_solved)(const StepContext&, const IterationState&, const LinearSystem&) = nullptr;
};
void set_step_solve_reports(const StepSolveReports& r);

struct KrylovSolve;
// What the last solve of the Krylov route reached.
const KrylovSolve& krylov_last_solve();

// Makes S(ND, ND) the mean of itself and its transpose over the leading n
// rows and columns: both triangles (`both`), or the upper one alone (all
// that PACKUT reads).
void mean_with_transpose(double* S, int ND, int n, bool both);

}  // namespace golt
