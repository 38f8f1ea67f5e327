// The Krylov route of golt-mpi (krylov_bridge.hpp). Built into each solver
// bridge: without GOLT_PETSC (golt, and golt-mpi built without PETSc) the
// route is not available.
//
// One solve, on every process at once (the host after send_krylov_order,
// each worker in krylov_serve):
//   - the host broadcasts the order N and whether the system has pressure
//     equations; process r owns the rows first(r) .. first(r + 1) - 1, N / P
//     rows each and one more for the first N % P processes;
//   - the host scatters each process's row lengths, columns, values (the
//     store's entries, by row and in each row by column: its CSR form),
//     right-hand side and pressure marks; or, where every process holds
//     its own elements' store (krylov_take_shared), each process sends its
//     store's entries to the owners of their rows, which sum them into
//     their CSR rows (rows_from_every_store), and the host scatters the
//     right-hand side and the marks alone;
//   - every process builds its rows of an MPIAIJ matrix, preallocated
//     exactly from them (a further entry would be an error, never a
//     reallocation), and of the right-hand side; the field split takes the
//     pressure rows as field 1 and the others as field 0;
//   - the solution is gathered back into the host's R.
// Every decision is the same on every process (PETSc's converged reason is
// collective); the host alone judges the result and stops the run. A PETSc
// error, which leaves the processes out of step, ends them all at once
// (MPI_Abort, status 1) after its message.
#include "solvers/krylov_bridge.hpp"

namespace golt {

namespace {
SolverChoice chosen = SolverChoice::Direct;
}  // namespace

void set_sparse_solver(SolverChoice choice) { chosen = choice; }
SolverChoice sparse_solver() { return chosen; }

}  // namespace golt

#ifndef GOLT_PETSC
#include "base/platform/stop.hpp"

namespace golt {

bool krylov_available() { return false; }

[[noreturn]] static void no_krylov() { fatal("THIS BUILD HAS NO KRYLOV SOLVER (--solver=krylov NEEDS golt-mpi BUILT WITH PETSC)"); }
void krylov_take_store(std::int32_t, std::int32_t, const std::uint8_t*) { no_krylov(); }
void krylov_pressure_operators_from(PressureOperatorSource, void*) {}
void krylov_take_shared(std::int32_t, const std::uint8_t*) { no_krylov(); }
KrylovSolve krylov_solve(double*) { no_krylov(); }
void krylov_release() {}
void krylov_pressure_level_free(bool) {}
void krylov_serve() {}
void krylov_processes_end() {}

}  // namespace golt
#else
#include <mpi.h>
#include <petscksp.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "base/platform/units.hpp"
#include "solvers/mpi_exchange.hpp"
#include "solvers/mumps_bridge.hpp"
#include "solvers/process_group.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace golt {

bool krylov_available() { return true; }

namespace {

// The relative tolerance of the default solvers. See the figures below.
constexpr const char* DEFAULT_RTOL = "1e-8";
// The mass matrix's share under -golt_schur_pre selfp_mass (MASS_DEFAULTS'
// figures).
constexpr double SELFP_MASS_WEIGHT = 0.15;

// The defaults of each kind of system: option, value (null: a flag).
struct Default {
  const char* name;
  const char* value;
};
// A system with pressure equations (a saddle point): FGMRES (it takes a
// preconditioner that changes from one iteration to the next, as an inner
// AMG cycle does), the lower Schur complement factorisation, BoomerAMG on
// the velocity block and on the Schur complement's approximation
// A11 - A10 diag(A00)^-1 A01 (selfp). BoomerAMG coarsens as hypre advises
// for 3-D problems (strong threshold 0.5, HMIS, ext+i interpolation of at
// most 4 entries a row, one level of aggressive coarsening): its own
// defaults (Falgout, classical interpolation, 0.25) make coarse levels so
// dense on the 10-node tetrahedra that one V-cycle cost some 40 times as
// much for the same Krylov iterations.
//
// FGMRES restarts after 200 iterations, not 100: a restart throws the
// subspace away, and the solves of the finer meshes pass 100 (the 24^3
// cavity below 84 110 107 107 109 at 100, 84 106 104 104 105 at 200; the
// 32^3 one, with the symmetric smoother, 94-139 at 100, 94 126 128 126 127
// at 200, peak 4.4 GB on rank 0). PETSc allocates the directions as the
// iterations reach them, so a solve that ends early does not pay for them.
// Velocity block: l1-scaled Gauss-Seidel as BoomerAMG's smoother (one
// forward sweep down and up, processor-local, l1 scaled across the
// processes) in place of hypre's symmetric hybrid SOR/Jacobi (a forward and
// a backward sweep): some 5 % more Krylov iterations at some 35-45 % less
// cost per solve.
//
// Measured on the 3-D cavity of 10-node tetrahedra at Re 100
// (bench/lid_cavity_deck.hpp, 4 processes unless said, 5 Newton iterations
// as on the direct route), Krylov iterations of the 5 solves. The machine
// was shared (load 10-20 on 8 cores, swinging within a run), so wall times
// compare only back to back; the iteration counts do not depend on the
// load.
//   n    setting (restart 100 unless said)        Krylov iterations
//   8    selfp, symmetric SOR/Jacobi (before)     38 46 45 45 45
//        selfp, l1 Gauss-Seidel                   41 49 48 48 48
//   12   before                                   50 60 59 58 59
//        l1 Gauss-Seidel                          56 63 62 62 63
//   16   before                                   61 73 72 71 73
//        l1 Gauss-Seidel                          67 76 76 76 77
//   24   before                                   78 103 99 99 100
//        l1 Gauss-Seidel                          84 110 107 107 109
//        l1 Gauss-Seidel, restart 200 (this table)  84 106 104 104 105
//   32   before, restart 200                      94 126 128 126 127
//        this table                               101 130 134 133 134
// Wall time (4 processes unbound, back to back, load 4-7): 24^3 before
// 76.1 s (KSPSolve 48.1 s, PCSetUp 5.1 s), this table 66.8 s (36.4 s,
// 5.9 s); 32^3 this table 204.7 s (KSPSolve 133.5 s, PCSetUp 21.5 s, load
// 5-6). The iterations still grow by 1.7 from 16^3 to 32^3 (selfp's
// approximation of the Schur complement: see MASS_DEFAULTS).
// Back to back at 16^3 (load 10-14), wall and KSPSolve: before 17.6 and
// 10.5 s, 20.2 and 10.8 s; l1 Gauss-Seidel 14.1 and 5.6 s, 18.3 and 7.0 s.
// On one process (CPU time, which the load does not inflate there), the
// whole run and KSPSolve: 12^3 14.1 s against 10.5 s; 16^3 42.2 and 34.1 s
// against 29.9 and 18.5 s.
// The iterations grow with the mesh through the Schur complement's
// approximation, not through the velocity block's AMG: with the velocity
// block solved to 1e-10 (GMRES on BoomerAMG) selfp took 37 46 46 47 45 at
// 8^3 and 47 61 60 60 59 at 12^3, as with one V-cycle. The other settings
// of the velocity block's BoomerAMG at 16^3 (one change each from the
// table before the smoother's change):
//   strong threshold 0.25      60 78 77 78 78, set-up 3-4 times longer
//   strong threshold 0.7       57 75 73 73 74
//   agg_nl 0                   56 73 70 71 71, set-up some 5 times longer
//   classical interpolation    61 73 72 72 73, set-up longer
//   P_max 2                    61 73 72 71 73
//   l1-scaled SOR/Jacobi       61 73 72 72 73
//   l1-scaled Jacobi           103 122 129 131 132
//   2 sweeps                   56 72 70 70 71 at twice the smoothing
//   l1 GS down, backward l1 GS up   68 77 77 77 78
//   l1 GS on both blocks       66 73 73 73 74
// Hypre's nodal coarsening needs the velocity block's rows in whole nodes
// on every process; the rows are cut into equal blocks regardless of the
// nodes, so it is not offered.
// Earlier figures (8^3, load 14-16): selfp upper 37-45 (16.9 s against
// lower's 11.8 s), full 42-55 (two velocity cycles each, 36.2 s); LSC
// (PCLSC, self) 68-92; a11 (BoomerAMG on the zero pressure block) ends the
// process. PCLSC with BoomerAMG on its A10 A01 took 66 91 90 90 89 at 8^3,
// with -pc_lsc_scale_diag 345-451. MUMPS (--solver=direct): 8.0 s at 8^3,
// 33.7 s at 12^3, 47.5 s at 16^3 (load 5-6, against selfp's 18-21 s).
// Each Krylov iteration waits on reductions over every process: on a
// machine loaded past its cores a rank descheduled there holds all the
// others, and the route suffers far more than MUMPS's few large messages
// (the 16^3 cavity beside a test suite, load 14-20: Krylov 377 s, MUMPS
// 138 s).
// The relative tolerance 1e-8 leaves Newton's iterations as they are on
// every deck tried (the examples, the table's rows, the cavities): Newton
// corrects what a solve leaves, and the fields end within 1e-14 of the
// direct route's. Looser tolerances kept the count too where tried (the
// 16^3 cavity 5 Newton iterations at 1e-6, Krylov 52-61 a solve against
// 67-77; the 12^3 cavity at 1e-6, 40-47 a solve, and at 1e-4, 28-34;
// examples/heated.dat 7 at both, 48-60 and 34-45 a solve, against 58-73 at
// 1e-8): 1e-8 is kept as the margin for harder decks, whose Newton
// iterations an inexact solve may slow, at some 25 % more Krylov
// iterations.
constexpr Default SADDLE_DEFAULTS[] = {
    {"-ksp_type", "fgmres"},
    {"-ksp_rtol", DEFAULT_RTOL},
    {"-ksp_gmres_restart", "200"},
    {"-ksp_max_it", "1000"},
    {"-pc_type", "fieldsplit"},
    {"-pc_fieldsplit_type", "schur"},
    {"-pc_fieldsplit_schur_fact_type", "lower"},
    {"-pc_fieldsplit_schur_precondition", "selfp"},
    {"-fieldsplit_0_ksp_type", "preonly"},
    {"-fieldsplit_0_pc_type", "hypre"},
    {"-fieldsplit_0_pc_hypre_type", "boomeramg"},
    {"-fieldsplit_0_pc_hypre_boomeramg_strong_threshold", "0.5"},
    {"-fieldsplit_0_pc_hypre_boomeramg_coarsen_type", "HMIS"},
    {"-fieldsplit_0_pc_hypre_boomeramg_interp_type", "ext+i"},
    {"-fieldsplit_0_pc_hypre_boomeramg_P_max", "4"},
    {"-fieldsplit_0_pc_hypre_boomeramg_agg_nl", "1"},
    {"-fieldsplit_0_pc_hypre_boomeramg_relax_type_all", "l1-Gauss-Seidel"},
    {"-fieldsplit_1_ksp_type", "preonly"},
    {"-fieldsplit_1_pc_type", "hypre"},
    {"-fieldsplit_1_pc_hypre_type", "boomeramg"},
    {"-fieldsplit_1_pc_hypre_boomeramg_strong_threshold", "0.5"},
    {"-fieldsplit_1_pc_hypre_boomeramg_coarsen_type", "HMIS"},
    {"-fieldsplit_1_pc_hypre_boomeramg_interp_type", "ext+i"},
    {"-fieldsplit_1_pc_hypre_boomeramg_P_max", "4"},
    {"-fieldsplit_1_pc_hypre_boomeramg_agg_nl", "1"},
};
// Under -golt_schur_pre mass, a saddle-point system that comes with its
// pressure mass matrix over 1/mu (the coupled tetrahedra:
// krylov_pressure_operators_from) takes these in place of the same options
// above: the Schur complement preconditioned from the mass matrix, Jacobi
// on it; under -golt_schur_pre pcd the same, the Schur complement's PC
// then being PressureConvectionDiffusion's shell (PCD_DEFAULTS below).
// Neither is the default. The mass matrix is right in scale and sign: on
// the cavity (one process, the last Newton matrix, S with the velocity
// block solved exactly) the eigenvalues of (Mp/mu)^-1 S lie in 0.045-0.95
// at 4^3, 0.047-1.04 at 6^3 and 0.048-1.07 at 8^3 (1 is the Stokes limit;
// no growth with the mesh), besides one of 2e-4, 6e-5, 2.6e-5 (falling as
// h^3: the constant pressure, nearly in the kernel with one pressure
// prescribed). Those of selfp lie in 0.60-5.0, 0.87-11.1 and 0.89-19.1:
// its upper end grows as 1/h, the growth of its iterations. But at Re 100
// the convection, which Mp leaves out, spreads Mp's over a factor 20,
// against selfp's 6-21 on these meshes, and its iterations are the more:
// 4 processes, Krylov iterations of the 5 Newton solves:
//   8^3   mass, Jacobi                          96 110 109 108 108
//         mass, -ksp_gmres_restart 300          96 106 106 104 105
//         mass, velocity block solved to 1e-10  80  98  96  96  95
//         mass, BoomerAMG on Mp                 88 163 168 169 168
//         pcd                                  160 146 179 181 180
//         pcd, -ksp_gmres_restart 300          119 123 122 122 122
//   12^3  mass, velocity block solved to 1e-10  91 171 127 126 124
//   16^3  mass, Jacobi                         168 186 183 180 181
//         mass, -ksp_gmres_restart 300         120 129 127 126 125
// (selfp 38-46 at 8^3, 61-73 at 16^3). Beyond 100 iterations FGMRES
// restarts and loses its subspace: the counts past 100 are as much the
// restart's as the preconditioner's. The peer's P2/P1 cavity in DOLFINx
// (bench/dolfinx_cavity.py: Mp/nu, Jacobi, upper factorisation, restart
// 100) took 186-190 a step at 16^3, as golt's mass route does. At 43^3
// (2,060,693 unknowns, load 2.8) mass took 459 s and 159-176 iterations a
// solve against selfp's 407 s and 122-180: selfp stays the default.
// In a transient step the mass matrix alone leaves out the time term
// rho A0/DT M of the velocity block, which rules the Schur complement at
// small steps: the mass choice is then the Cahouet-Chabard sum
// mu Mp^-1 + rho A0/DT Ap^-1 (pcd's shell with Fp = Ap + rho A0/DT Mp over
// 1/mu). The 8^3 cavity over 3 BDF2 steps from rest, 2 processes, Krylov
// iterations a solve:
//   DT      selfp    mass alone              Cahouet-Chabard
//   1.0     28-32                            60-67
//   0.1     14-17    82-97                   47-52
//   0.01    30-35                            61-68
//   0.001   35-45    past 1000 (stopped)     57-73   (2 steps)
// and the duct of the tests at DT 0.0005: mass alone 53-451, the sum 26-32.
// Under -golt_schur_pre selfp_mass, in a steady step, selfp's matrix takes
// w Mp/mu besides (w = SELFP_MASS_WEIGHT, -golt_schur_mass_weight): selfp
// is too small on the smooth pressure modes (its upper eigenvalue above,
// growing as 1/h), where Mp/mu bounds the Schur complement; the share
// bounds that error while selfp keeps the convection it holds through
// diag(A00). Not the growth of the V-cycles: the Schur complement solved by
// GMRES to 1e-10 took 26-36 at 8^3 and 31-39 at 12^3, and selfp's V-cycle as
// an iteration on it diverges (some 9 times a cycle at 8^3). Krylov
// iterations, 4 processes (more in docs/DECKS.md 9.4):
//   w        8^3     12^3    16^3    24^3    32^3
//   0        41-49   56-63   67-77   84-106  101-134   (selfp)
//   0.1      45-54   57-62   69-72   81-93   94-111
//   0.15     49-59           68-74   81-91   93-108
//   0.2                      71-78           92-108
//   1        93-128
// Back to back (cores 0-3, load 6-10) the two were equal within the
// machine's noise at 16^3, 24^3 and 32^3 (32^3: 122.4, 134.1, 148.0 s
// against 109.7, 128.8, 150.9 s): selfp_mass's Krylov solves took 5-16 %
// less at 32^3, the mass matrix's pass on the host (0.5-1.3 s a solve
// there) gave it back. At 40^3 (one pair) 249.3 s against 294.2 s, 97-116
// against 113-154 iterations: selfp_mass is for the larger meshes, and on
// the sizes measured it does not beat selfp at every one. selfp stays the
// default. The mass matrix lumped onto the diagonal took more (74-85 at
// 16^3). In a transient step selfp alone: its diagonal holds rho A0/DT M,
// which a mass share would swamp at small steps.
constexpr Default MASS_DEFAULTS[] = {
    {"-pc_fieldsplit_schur_precondition", "user"},
    {"-fieldsplit_1_pc_type", "jacobi"},
};
// Under -golt_schur_pre pcd, besides MASS_DEFAULTS: the solves inside the
// pressure convection-diffusion preconditioner (PressureConvectionDiffusion
// below), one BoomerAMG V-cycle on the pressure Laplacian, Jacobi on the
// mass matrix.
constexpr Default PCD_DEFAULTS[] = {
    {"-fieldsplit_1_pcd_ap_ksp_type", "preonly"},
    {"-fieldsplit_1_pcd_ap_pc_type", "hypre"},
    {"-fieldsplit_1_pcd_ap_pc_hypre_type", "boomeramg"},
    {"-fieldsplit_1_pcd_ap_pc_hypre_boomeramg_strong_threshold", "0.5"},
    {"-fieldsplit_1_pcd_ap_pc_hypre_boomeramg_coarsen_type", "HMIS"},
    {"-fieldsplit_1_pcd_ap_pc_hypre_boomeramg_interp_type", "ext+i"},
    {"-fieldsplit_1_pcd_ap_pc_hypre_boomeramg_P_max", "4"},
    {"-fieldsplit_1_pcd_ap_pc_hypre_boomeramg_agg_nl", "1"},
    {"-fieldsplit_1_pcd_mp_ksp_type", "preonly"},
    {"-fieldsplit_1_pcd_mp_pc_type", "jacobi"},
};
// Any other system (heat alone, ...): GMRES right preconditioned by
// BoomerAMG, so that the residual it measures is the true one.
constexpr Default PLAIN_DEFAULTS[] = {
    {"-ksp_type", "gmres"},
    {"-ksp_pc_side", "right"},
    {"-ksp_rtol", DEFAULT_RTOL},
    {"-ksp_gmres_restart", "100"},
    {"-ksp_max_it", "1000"},
    {"-pc_type", "hypre"},
    {"-pc_hypre_type", "boomeramg"},
    {"-pc_hypre_boomeramg_strong_threshold", "0.5"},
    {"-pc_hypre_boomeramg_coarsen_type", "HMIS"},
    {"-pc_hypre_boomeramg_interp_type", "ext+i"},
    {"-pc_hypre_boomeramg_P_max", "4"},
    {"-pc_hypre_boomeramg_agg_nl", "1"},
};

bool petsc_started = false;
bool reported = false;
// The options of either table that the user set before the first solve
// (PETSC_OPTIONS, ~/.petscrc, ...): those are never overwritten.
std::vector<std::string> user_set;

// The host's arrays, kept between iterations: the store's entries by row
// (rows 1-based, in ascending order; columns 1-based), the pressure marks.
struct HostSystem {
  std::int32_t n = 0;
  std::int32_t nz = 0;
  std::vector<std::int32_t> rows, cols;
  std::vector<double> vals;
  std::vector<int> lengths;
  std::vector<unsigned char> pressure;
  bool saddle = false;
  // The entries stay in every process's own store (krylov_take_shared):
  // the solve takes them from there.
  bool shared = false;
  // The pressure operators, where the host formed them for this system.
  PressureOperators ops;
};
HostSystem host;
// The deck fixes no pressure level (krylov_pressure_level_free).
bool level_free = false;
// Where the host's solve forms the pressure operators when its choice uses
// them (krylov_pressure_operators_from).
PressureOperatorSource operator_source = nullptr;
void* operator_context = nullptr;

// PETSc's first message of its latest error, kept by its error handler
// (keep_petsc_message): the run's stop quotes it where an option is refused.
std::string petsc_message;
bool options_error(PetscErrorCode code) {
  // A type no package registers, a value that does not parse or lies out
  // of its range, an options file that does not open: what an option the
  // user set can cause, on every process alike.
  // (A choice out of a list, as -pc_hypre_type, that names none of it is
  // PETSC_ERR_USER.)
  return code == PETSC_ERR_ARG_UNKNOWN_TYPE || code == PETSC_ERR_ARG_OUTOFRANGE || code == PETSC_ERR_ARG_WRONG ||
         code == PETSC_ERR_FILE_OPEN || code == PETSC_ERR_FILE_READ || code == PETSC_ERR_FILE_UNEXPECTED ||
         code == PETSC_ERR_USER_INPUT || code == PETSC_ERR_USER;
}
PetscErrorCode keep_petsc_message(MPI_Comm comm, int line, const char* function, const char* file,
                                  PetscErrorCode code, PetscErrorType kind, const char* message, void* context) {
  if (kind == PETSC_ERROR_INITIAL) petsc_message = message != nullptr ? message : "";
  // Any other error keeps PETSc's own report on the standard error.
  if (!options_error(code)) return PetscTraceBackErrorHandler(comm, line, function, file, code, kind, message, context);
  return code;
}

[[noreturn]] void petsc_failed(const char* call, PetscErrorCode code) {
  // The error handler kept an option's error to itself.
  if (options_error(code) && !petsc_message.empty()) std::fprintf(stderr, "PETSC: %s\n", petsc_message.c_str());
  std::fprintf(stderr, "*** THE KRYLOV SOLVER (PETSC) FAILED IN %s (ERROR %d) - STOPPING EVERY PROCESS\n", call,
               static_cast<int>(code));
  std::fflush(nullptr);
  MPI_Abort(MPI_COMM_WORLD, 1);
  std::abort();
}
#define KRYLOV_CHECK(call)                             \
  do {                                                 \
    const PetscErrorCode code_ = (call);               \
    if (code_ != 0) petsc_failed(#call, code_);        \
  } while (0)

// An option PETSc cannot take is refused by every process at the same call
// (they read the same options): the run then stops through the driver, as
// on a solve that did not converge, with PETSc's message. Every process
// makes the call and then learns whether any refused; a process that
// refused waits a while for the others and, where one does not come (its
// own error was of another kind and ended it, or it waits in PETSc), ends
// every process as any other error does. PETSc's start fails only on its
// options (an options file that does not open, a value it cannot read),
// alike on every process: EVERY_ERROR takes any error of the call as a
// refusal.
struct OptionsRefused {};
void agree_on_options(PetscErrorCode code, const char* call, bool every_error = false) {
  const bool refused = code != 0;
  if (refused && !every_error && !options_error(code)) petsc_failed(call, code);
  int any = refused ? 1 : 0;
  MPI_Request request;
  MPI_Iallreduce(MPI_IN_PLACE, &any, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD, &request);
  if (!refused) {
    MPI_Wait(&request, MPI_STATUS_IGNORE);
  } else {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int done = 0;
    while (MPI_Test(&request, &done, MPI_STATUS_IGNORE), done == 0) {
      if (std::chrono::steady_clock::now() > until) petsc_failed(call, code);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  if (any != 0) throw OptionsRefused{};
}
#define KRYLOV_OPTIONS_CHECK(call) agree_on_options((call), #call)

// PETSc is started on every process at once, on the first Krylov solve:
// without its signal handler (the program has its own handling of
// interrupts; under mpirun, mpirun's), and with every signal's disposition
// as it was before, whatever the options say.
void start_petsc() {
  if (petsc_started) return;
  constexpr int SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGPIPE, SIGUSR1, SIGUSR2};
  struct sigaction before[std::size(SIGNALS)];
  for (std::size_t i = 0; i < std::size(SIGNALS); ++i) sigaction(SIGNALS[i], nullptr, &before[i]);
  KRYLOV_CHECK(PetscOptionsSetValue(nullptr, "-no_signal_handler", nullptr));
  const PetscErrorCode started = PetscInitializeNoArguments();
  for (std::size_t i = 0; i < std::size(SIGNALS); ++i) sigaction(SIGNALS[i], &before[i], nullptr);
  // PETSc's own report of a failed start is on the standard error.
  if (started != 0) petsc_message = "PETSC COULD NOT START: ITS REPORT IS ON THE STANDARD ERROR";
  agree_on_options(started, "PetscInitializeNoArguments()", true);
  KRYLOV_CHECK(PetscPushErrorHandler(keep_petsc_message, nullptr));
  petsc_started = true;
  for (const auto* table : {SADDLE_DEFAULTS, PLAIN_DEFAULTS, PCD_DEFAULTS}) {
    const std::size_t count = table == SADDLE_DEFAULTS  ? std::size(SADDLE_DEFAULTS)
                              : table == PLAIN_DEFAULTS ? std::size(PLAIN_DEFAULTS)
                                                        : std::size(PCD_DEFAULTS);
    for (std::size_t i = 0; i < count; ++i) {
      PetscBool set = PETSC_FALSE;
      KRYLOV_CHECK(PetscOptionsHasName(nullptr, nullptr, table[i].name, &set));
      if (set && std::find(user_set.begin(), user_set.end(), table[i].name) == user_set.end())
        user_set.push_back(table[i].name);
    }
  }
}

// The defaults of the system's kind go into the options database where the
// user did not set the option; those of the other kind that differ are
// overwritten, so that each kind runs with its own.
void put_defaults(bool saddle, bool mass, bool pcd) {
  const Default* table = saddle ? SADDLE_DEFAULTS : PLAIN_DEFAULTS;
  const std::size_t count = saddle ? std::size(SADDLE_DEFAULTS) : std::size(PLAIN_DEFAULTS);
  for (std::size_t i = 0; i < count; ++i)
    if (std::find(user_set.begin(), user_set.end(), table[i].name) == user_set.end()) {
      const Default* d = &table[i];
      // A system that came with its pressure mass matrix takes the
      // mass-matrix defaults in place of selfp's.
      if (saddle && mass)
        for (const Default& md : MASS_DEFAULTS)
          if (std::string(md.name) == d->name) d = &md;
      KRYLOV_CHECK(PetscOptionsSetValue(nullptr, d->name, d->value));
    }
  if (saddle && pcd)
    for (const Default& d : PCD_DEFAULTS)
      if (std::find(user_set.begin(), user_set.end(), d.name) == user_set.end())
        KRYLOV_CHECK(PetscOptionsSetValue(nullptr, d.name, d.value));
  // The saddle table's -ksp_pc_side is PETSc's own for FGMRES (right); a
  // plain system's "right" must not carry over to it.
  if (saddle && std::find(user_set.begin(), user_set.end(), "-ksp_pc_side") == user_set.end())
    KRYLOV_CHECK(PetscOptionsClearValue(nullptr, "-ksp_pc_side"));
}

// The Schur preconditioning the user chose: -golt_schur_pre selfp (the
// default), selfp_mass, mass or pcd; Refused for any other value (kept in
// refused_schur_pre), which stops the run at its first solve, and for
// selfp_mass with a -golt_schur_mass_weight below 0 or not finite (WEIGHT
// the weight of selfp_mass). Read on the host, which tells the others.
enum class SchurPre { Selfp = 0, Mass = 1, Pcd = 2, Refused = 3, SelfpMass = 4 };
std::string refused_schur_pre;
SchurPre schur_pre(double& weight) {
  char value[32] = "";
  PetscBool set = PETSC_FALSE;
  KRYLOV_CHECK(PetscOptionsGetString(nullptr, nullptr, "-golt_schur_pre", value, sizeof value, &set));
  if (!set) return SchurPre::Selfp;
  const std::string v = value;
  if (v == "mass") return SchurPre::Mass;
  if (v == "pcd") return SchurPre::Pcd;
  if (v == "selfp") return SchurPre::Selfp;
  if (v == "selfp_mass") {
    // Its weight: -golt_schur_mass_weight, 0 or more (0: selfp's).
    PetscReal w = SELFP_MASS_WEIGHT;
    PetscBool given = PETSC_FALSE;
    KRYLOV_CHECK(PetscOptionsGetReal(nullptr, nullptr, "-golt_schur_mass_weight", &w, &given));
    weight = w;
    if (std::isfinite(w) && w >= 0.0) return SchurPre::SelfpMass;
    char text[96];
    std::snprintf(text, sizeof text, "IS \"selfp_mass\" WITH -golt_schur_mass_weight \"%g\"", static_cast<double>(w));
    refused_schur_pre = text;
    return SchurPre::Refused;
  }
  // The option's words in the stop: its value quoted, or that it has none
  // (PETSc reads "-golt_schur_pre" alone as set to the empty value).
  refused_schur_pre = v.empty() ? std::string("GIVEN NO VALUE") : "IS \"" + v + "\"";
  return SchurPre::Refused;
}

// The host's pressure mass matrix by row in the numbering of field 1 (the
// pressure equations in ascending order, 0-based), repeated entries summed.
// Usable only when every pressure row has a positive diagonal.
struct PressureMass {
  bool usable = false;
  std::vector<int> lengths;
  std::vector<std::int32_t> cols;
  std::vector<double> vals;
  // The convection-diffusion operator and the Laplacian on the same
  // entries, where they came.
  std::vector<double> convdiff, laplacian;
};
PressureMass pressure_mass_csr(bool cahouet_chabard) {
  PressureMass out;
  const std::size_t n = static_cast<std::size_t>(host.n);
  std::vector<std::int32_t> index(n, -1);
  std::int32_t count = 0;
  for (std::size_t e = 0; e < n; ++e)
    if (host.pressure[e]) index[e] = count++;
  const PressureOperators& ops = host.ops;
  const bool pcd = ops.convdiff.size() == ops.mass.size() && ops.laplacian.size() == ops.mass.size();
  struct Entry {
    std::int32_t r, c;
    double v, f, a;
  };
  std::vector<Entry> entries;
  entries.reserve(ops.rows.size());
  // The open boundaries' pressures: Dirichlet rows (and columns) of the
  // Laplacian and of the convection-diffusion operator, their diagonals
  // kept.
  std::vector<bool> open(n, false);
  for (const std::int32_t e : ops.open)
    if (e >= 1 && e <= host.n) open[static_cast<std::size_t>(e - 1)] = true;
  for (std::size_t k = 0; k < ops.rows.size(); ++k) {
    const std::int64_t i = ops.rows[k] - 1, j = ops.cols[k] - 1;
    if (i < 0 || j < 0 || i >= host.n || j >= host.n || index[i] < 0 || index[j] < 0) return out;
    const bool kept = i == j || !(open[i] || open[j]);
    const double a = pcd && kept ? ops.laplacian[k] : 0.0;
    // The Cahouet-Chabard operator in Fp's place: Ap + rho A0/DT Mp over
    // 1/mu, so that Mp^-1 Fp Ap^-1 is mu Mp^-1 + rho A0/DT Ap^-1.
    const double f = !pcd            ? 0.0
                     : cahouet_chabard ? a + ops.unsteady * ops.mass[k]
                     : kept            ? ops.convdiff[k]
                                       : 0.0;
    entries.push_back({index[i], index[j], ops.mass[k], f, a});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.r != b.r ? a.r < b.r : a.c < b.c; });
  out.lengths.assign(static_cast<std::size_t>(count), 0);
  std::vector<bool> diagonal(static_cast<std::size_t>(count), false);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (k > 0 && entries[k].r == entries[k - 1].r && entries[k].c == entries[k - 1].c) {
      out.vals.back() += entries[k].v;
      out.convdiff.back() += entries[k].f;
      out.laplacian.back() += entries[k].a;
    } else {
      out.cols.push_back(entries[k].c);
      out.vals.push_back(entries[k].v);
      out.convdiff.push_back(entries[k].f);
      out.laplacian.push_back(entries[k].a);
      ++out.lengths[static_cast<std::size_t>(entries[k].r)];
    }
  }
  std::size_t at = 0;
  for (std::int32_t r = 0; r < count; ++r)
    for (int k = 0; k < out.lengths[r]; ++k, ++at)
      if (out.cols[at] == r && out.vals[at] > 0.0) diagonal[r] = true;
  out.usable = count > 0 && std::all_of(diagonal.begin(), diagonal.end(), [](bool d) { return d; });
  return out;
}

// The pressure convection-diffusion preconditioner of the Schur complement
// (-golt_schur_pre pcd): S^-1 ~ Mp^-1 Fp Ap^-1, Ap the pressure Laplacian,
// Fp = mu Ap + rho w.grad (+ rho A0/DT Mp in a transient step) the
// momentum operator on the pressure space, Mp the mass matrix (its sign the
// Schur complement's). It takes the place of the Schur complement's own PC
// (a shell); Ap and Mp are solved by KSPs of their own, prefixes
// fieldsplit_1_pcd_ap_ and fieldsplit_1_pcd_mp_ (defaults in PCD_DEFAULTS).
// In a Stokes flow Fp Ap^-1 is mu, and the whole is the mass matrix over
// 1/mu; in a transient step its rho/DT share makes the Cahouet-Chabard
// combination mu Mp^-1 + rho/DT Ap^-1.
// The Schur complement's KSP of the field split SPLIT of OUTER, OUTER set up
// (PCFieldSplit forms the Schur complement and selfp's matrix there; the
// Schur complement's own PC is set up at the first solve).
KSP schur_ksp(KSP outer, PC split) {
  KRYLOV_OPTIONS_CHECK(KSPSetUp(outer));
  PetscInt count = 0;
  KSP* sub = nullptr;
  KRYLOV_CHECK(PCFieldSplitGetSubKSP(split, &count, &sub));
  KSP schur = sub[count - 1];
  KRYLOV_CHECK(PetscFree(sub));
  return schur;
}
struct PressureConvectionDiffusion {
  KSP ap = nullptr, mp = nullptr;
  Mat Fp = nullptr;
  Vec t1 = nullptr, t2 = nullptr;

  static PetscErrorCode apply(PC pc, Vec x, Vec y) {
    void* ctx = nullptr;
    PetscCall(PCShellGetContext(pc, &ctx));
    auto* self = static_cast<PressureConvectionDiffusion*>(ctx);
    PetscCall(KSPSolve(self->ap, x, self->t1));
    PetscCall(MatMult(self->Fp, self->t1, self->t2));
    PetscCall(KSPSolve(self->mp, self->t2, y));
    return 0;
  }
  void attach(KSP outer, PC split, Mat Mp, Mat fp, Mat Ap, const char* name) {
    Fp = fp;
    KSP schur = schur_ksp(outer, split);
    PC shell;
    KRYLOV_CHECK(KSPGetPC(schur, &shell));
    KRYLOV_CHECK(PCSetType(shell, PCSHELL));
    KRYLOV_CHECK(PCShellSetContext(shell, this));
    KRYLOV_CHECK(PCShellSetApply(shell, &PressureConvectionDiffusion::apply));
    KRYLOV_CHECK(PCShellSetName(shell, name));
    for (auto [k, m, prefix] : {std::tuple{&ap, Ap, "fieldsplit_1_pcd_ap_"}, std::tuple{&mp, Mp, "fieldsplit_1_pcd_mp_"}}) {
      KRYLOV_CHECK(KSPCreate(PETSC_COMM_WORLD, k));
      KRYLOV_CHECK(KSPSetOperators(*k, m, m));
      KRYLOV_CHECK(KSPSetOptionsPrefix(*k, prefix));
      KRYLOV_OPTIONS_CHECK(KSPSetFromOptions(*k));
      KRYLOV_OPTIONS_CHECK(KSPSetUp(*k));
    }
    KRYLOV_CHECK(MatCreateVecs(Fp, &t1, &t2));
  }
  void release() {
    for (KSP* k : {&ap, &mp})
      if (*k != nullptr) KRYLOV_CHECK(KSPDestroy(k));
    for (Vec* v : {&t1, &t2})
      if (*v != nullptr) KRYLOV_CHECK(VecDestroy(v));
  }
};

// First row of process r among p for n rows.
std::int64_t first_row(std::int64_t n, int p, int r) { return r * (n / p) + std::min<std::int64_t>(r, n % p); }
// The process that owns row i (0-based) of n among p.
int owner_of_row(std::int64_t i, std::int64_t n, int p) {
  const std::int64_t q = n / p, rem = n % p;
  if (i < rem * (q + 1)) return static_cast<int>(i / (q + 1));
  return static_cast<int>(rem + (i - rem * (q + 1)) / q);
}

// This process's rows r0 .. r0 + m - 1 of the matrix, by row (IA, m + 1
// offsets), the columns (JA, 0-based, ascending in each row) and values.
struct LocalRows {
  std::vector<PetscInt> ia, ja;
  std::vector<PetscScalar> va;
};

// The rows of the system from every process's own Sparse Assembler store
// (its elements' sum): each process's entries go to the owners of their
// rows, with the number in each row, and each owner sums the entries of a
// position (in the order of the processes) into its rows. A sum that is
// exactly 0.0 is no entry, as in one store. The store is emptied first.
LocalRows rows_from_every_store(std::int64_t n, int p, std::int64_t m) {
  std::int32_t nz = 0;
  sparse_count(nz);
  std::vector<std::int32_t> lengths(static_cast<std::size_t>(std::max<std::int64_t>(n, 1)));
  std::vector<std::int32_t> cols(static_cast<std::size_t>(std::max(nz, 1)));
  std::vector<double> vals(static_cast<std::size_t>(std::max(nz, 1)));
  const std::int64_t taken = sparse_take_rows(static_cast<std::int32_t>(n), lengths.data(), cols.data(), vals.data());
  // An entry outside the system's rows (no element loop makes one) leaves
  // no sound matrix: every process ends.
  int outside = taken < 0 ? 1 : 0, any = 0;
  MPI_Allreduce(&outside, &any, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  if (any != 0) {
    std::fprintf(stderr, "*** AN ELEMENT LOOP'S STORE HOLDS AN ENTRY OUTSIDE THE %lld EQUATIONS - STOPPING EVERY PROCESS\n",
                 static_cast<long long>(n));
    std::fflush(nullptr);
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  // Each owner's rows are one run of the lengths, their entries one run of
  // the entries.
  std::vector<int> row_counts(p), counts(p, 0);
  for (int r = 0; r < p; ++r) {
    const std::int64_t b = first_row(n, p, r), e = first_row(n, p, r + 1);
    row_counts[r] = static_cast<int>(e - b);
    std::int64_t c = 0;
    for (std::int64_t i = b; i < e; ++i) c += lengths[i];
    counts[r] = static_cast<int>(c);
  }
  const Exchange by_row(row_counts);
  const std::vector<std::int32_t> in_lengths = by_row.move(lengths, MPI_INT32_T);
  std::vector<std::int32_t>().swap(lengths);
  const Exchange x(counts);
  const std::vector<std::int32_t> in_cols = x.move(cols, MPI_INT32_T);
  std::vector<std::int32_t>().swap(cols);
  const std::vector<double> in_vals = x.move(vals, MPI_DOUBLE);
  std::vector<double>().swap(vals);
  // Each process's entries arrive by row and, in each row, by column: a
  // row that one process alone sends is taken as it comes; the others are
  // merged by column, the processes' values of a position summed in their
  // order.
  std::vector<std::int64_t> at(p), from(p);
  for (int r = 0; r < p; ++r) at[r] = x.receive_at[r];
  LocalRows out;
  out.ia.assign(m + 1, 0);
  out.ja.reserve(in_cols.size());
  out.va.reserve(in_cols.size());
  struct Entry {
    std::int32_t col;
    double val;
  };
  std::vector<Entry> merged;
  for (std::int64_t i = 0; i < m; ++i) {
    int senders = 0, only = 0;
    for (int r = 0; r < p; ++r) {
      from[r] = at[r];
      at[r] += in_lengths[static_cast<std::size_t>(by_row.receive_at[r] + i)];
      if (at[r] > from[r]) ++senders, only = r;
    }
    if (senders == 1) {
      for (std::int64_t k = from[only]; k < at[only]; ++k) {
        out.ja.push_back(in_cols[k] - 1);
        out.va.push_back(in_vals[k]);
      }
    } else if (senders > 1) {
      merged.clear();
      for (int r = 0; r < p; ++r)
        for (std::int64_t k = from[r]; k < at[r]; ++k) merged.push_back({in_cols[k], in_vals[k]});
      std::stable_sort(merged.begin(), merged.end(), [](const Entry& u, const Entry& v) { return u.col < v.col; });
      for (std::size_t k = 0; k < merged.size();) {
        const std::int32_t c = merged[k].col;
        double sum = 0.0;
        for (; k < merged.size() && merged[k].col == c; ++k) sum += merged[k].val;
        if (sum == 0.0) continue;
        out.ja.push_back(c - 1);
        out.va.push_back(sum);
      }
    }
    out.ia[i + 1] = static_cast<PetscInt>(out.ja.size());
  }
  return out;
}

// The trace of A11 - A10 diag(A00)^-1 A01 (1 the pressure equations of
// PRESSURE, all n marks; 0 the others) over the processes' rows: each
// velocity row k sends A_kj / A_kk of its pressure columns j to the owner
// of row j, which takes A_jk times it off its diagonal A_jj.
double schur_trace(const LocalRows& a, const std::vector<unsigned char>& pressure, std::int64_t n, int p,
                   std::int64_t r0, std::int64_t m) {
  auto entry = [&](std::int64_t i, PetscInt col) {
    const auto b = a.ja.begin() + a.ia[i], e = a.ja.begin() + a.ia[i + 1];
    const auto at = std::lower_bound(b, e, col);
    return at != e && *at == col ? a.va[static_cast<std::size_t>(at - a.ja.begin())] : 0.0;
  };
  double trace = 0.0;
  std::vector<std::vector<std::int32_t>> to_row(p), from_row(p);
  std::vector<std::vector<double>> share(p);
  for (std::int64_t i = 0; i < m; ++i) {
    const std::int64_t g = r0 + i;
    if (pressure[g]) {
      trace += entry(i, static_cast<PetscInt>(g));
      continue;
    }
    const double d = entry(i, static_cast<PetscInt>(g));
    if (d == 0.0) continue;
    for (PetscInt k = a.ia[i]; k < a.ia[i + 1]; ++k) {
      const PetscInt j = a.ja[k];
      if (!pressure[j]) continue;
      const int owner = owner_of_row(j, n, p);
      to_row[owner].push_back(j);
      from_row[owner].push_back(static_cast<std::int32_t>(g));
      share[owner].push_back(a.va[k] / d);
    }
  }
  std::vector<int> counts(p);
  std::vector<std::int32_t> js, gs;
  std::vector<double> ts;
  for (int r = 0; r < p; ++r) {
    counts[r] = static_cast<int>(to_row[r].size());
    js.insert(js.end(), to_row[r].begin(), to_row[r].end());
    gs.insert(gs.end(), from_row[r].begin(), from_row[r].end());
    ts.insert(ts.end(), share[r].begin(), share[r].end());
  }
  const Exchange x(counts);
  const std::vector<std::int32_t> in_j = x.move(js, MPI_INT32_T), in_g = x.move(gs, MPI_INT32_T);
  const std::vector<double> in_t = x.move(ts, MPI_DOUBLE);
  for (std::size_t k = 0; k < in_j.size(); ++k) trace -= entry(in_j[k] - r0, in_g[k]) * in_t[k];
  double all = 0.0;
  MPI_Allreduce(&trace, &all, 1, MPI_DOUBLE, MPI_SUM, MPI_COMM_WORLD);
  return all;
}

// The solve on every process; R (the host's, N values) is the right-hand
// side and becomes the solution. The result is the host's.
KrylovSolve solve_on_every_process(double* R) {
  const int me = group_rank(), p = group_size();
  const bool on_host = me == 0;
  std::int64_t order[2] = {host.n, host.shared ? 1 : 0};
  MPI_Bcast(order, 2, MPI_INT64_T, 0, MPI_COMM_WORLD);
  const std::int64_t n = order[0];
  const bool shared = order[1] != 0;
  const std::int64_t r0 = first_row(n, p, me), m = first_row(n, p, me + 1) - r0;
  static_assert(sizeof(PetscInt) == sizeof(std::int32_t), "the columns travel as 32-bit integers");
  LocalRows a;
  if (shared) {
    // Every process's store, summed into the owners' rows; the host's
    // console takes the lines of the store's end as on one process (before
    // PETSc starts, as there).
    a = rows_from_every_store(n, p, m);
    const long long merged = static_cast<long long>(a.ja.size());
    long long all = 0;
    MPI_Reduce(&merged, &all, 1, MPI_LONG_LONG, MPI_SUM, 0, MPI_COMM_WORLD);
    if (on_host) {
      fio::write_record(fio::CONSOLE_OUT, "Nonzero count: " + std::to_string(all));
      fio::write_record(fio::CONSOLE_OUT, "Killing Sparse Assembler...");
    }
  }
  start_petsc();
  // The host's pressure mass matrix in the pressure field's numbering, by
  // row, where the choice is the mass matrix and every pressure row has its
  // diagonal (else selfp).
  PressureMass mass;
  double weight = 0.0;  // selfp_mass's
  const SchurPre choice = on_host ? schur_pre(weight) : SchurPre::Selfp;
  // The operators are formed only for a choice that uses them (after the
  // entries' way to the owners: the default selfp never forms them).
  if (on_host && host.saddle && host.ops.rows.empty() && operator_source != nullptr &&
      (choice == SchurPre::Mass || choice == SchurPre::Pcd || choice == SchurPre::SelfpMass) && !operator_source(operator_context, host.ops))
    host.ops = PressureOperators{};
  // In a transient step the mass matrix's choice is the Cahouet-Chabard
  // sum, through the same shell as pcd's.
  const bool cahouet = choice == SchurPre::Mass && host.ops.unsteady > 0.0;
  // selfp_mass in a steady step alone (in a transient one, selfp's).
  const bool blend = choice == SchurPre::SelfpMass && host.ops.unsteady == 0.0;
  if (on_host && host.saddle && !host.ops.rows.empty() && (choice == SchurPre::Mass || choice == SchurPre::Pcd || blend))
    mass = pressure_mass_csr(cahouet);
  const bool shell_ready =
      mass.usable && (choice == SchurPre::Pcd || cahouet) && mass.convdiff.size() == mass.vals.size();
  std::int64_t header[4] = {host.saddle ? 1 : 0, !mass.usable ? 0 : blend ? 4 : !shell_ready ? 1 : cahouet ? 3 : 2,
                            choice == SchurPre::Refused ? 1 : 0, level_free ? 1 : 0};
  MPI_Bcast(header, 4, MPI_INT64_T, 0, MPI_COMM_WORLD);
  if (header[2] != 0) {
    // No solve: the host's driver stops the run with the value refused.
    KrylovSolve refused;
    refused.refused = on_host ? refused_schur_pre : std::string();
    refused.processes = p;
    return refused;
  }
  const bool saddle = header[0] != 0;
  const bool use_blend = header[1] == 4;  // selfp_mass: selfp + weight Mp
  if (use_blend) MPI_Bcast(&weight, 1, MPI_DOUBLE, 0, MPI_COMM_WORLD);
  const bool use_mass = header[1] != 0;
  const bool use_pcd = header[1] == 2 || header[1] == 3;  // the shell Mp^-1 Fp Ap^-1
  const bool use_cahouet = header[1] == 3;
  const bool pressure_null = saddle && header[3] != 0;

  // Each process's rows and their displacements (the host's).
  std::vector<int> row_counts, row_displs;
  if (on_host) {
    row_counts.resize(p), row_displs.resize(p);
    for (int r = 0; r < p; ++r) {
      row_displs[r] = static_cast<int>(first_row(n, p, r));
      row_counts[r] = static_cast<int>(first_row(n, p, r + 1) - first_row(n, p, r));
    }
  }
  if (!shared) {
    // The host's rows scattered: each process's entries and their
    // displacements.
    std::vector<int> nz_counts, nz_displs;
    if (on_host) {
      nz_counts.resize(p), nz_displs.resize(p);
      std::int64_t at = 0;
      for (int r = 0; r < p; ++r) {
        std::int64_t entries = 0;
        for (std::int64_t i = first_row(n, p, r); i < first_row(n, p, r + 1); ++i) entries += host.lengths[i];
        nz_displs[r] = static_cast<int>(at);
        nz_counts[r] = static_cast<int>(entries);
        at += entries;
      }
    }
    std::vector<int> lengths(m);
    MPI_Scatterv(on_host ? host.lengths.data() : nullptr, row_counts.data(), row_displs.data(), MPI_INT,
                 lengths.data(), static_cast<int>(m), MPI_INT, 0, MPI_COMM_WORLD);
    a.ia.assign(m + 1, 0);
    for (std::int64_t i = 0; i < m; ++i) a.ia[i + 1] = a.ia[i] + lengths[i];
    const int local_nz = static_cast<int>(a.ia[m]);
    a.ja.resize(std::max(local_nz, 1));
    a.va.resize(std::max(local_nz, 1));
    MPI_Scatterv(on_host ? host.cols.data() : nullptr, nz_counts.data(), nz_displs.data(), MPI_INT32_T,
                 a.ja.data(), local_nz, MPI_INT32_T, 0, MPI_COMM_WORLD);
    MPI_Scatterv(on_host ? host.vals.data() : nullptr, nz_counts.data(), nz_displs.data(), MPI_DOUBLE,
                 a.va.data(), local_nz, MPI_DOUBLE, 0, MPI_COMM_WORLD);
    for (int k = 0; k < local_nz; ++k) --a.ja[k];  // 0-based
  }
  if (a.ja.empty()) a.ja.push_back(0), a.va.push_back(0.0);
  std::vector<double> rhs(std::max<std::int64_t>(m, 1));
  MPI_Scatterv(R, row_counts.data(), row_displs.data(), MPI_DOUBLE, rhs.data(), static_cast<int>(m), MPI_DOUBLE, 0,
               MPI_COMM_WORLD);
  std::vector<unsigned char> pressure(std::max<std::int64_t>(m, 1), 0);
  if (saddle)
    MPI_Scatterv(on_host ? host.pressure.data() : nullptr, row_counts.data(), row_displs.data(), MPI_UNSIGNED_CHAR,
                 pressure.data(), static_cast<int>(m), MPI_UNSIGNED_CHAR, 0, MPI_COMM_WORLD);

  Mat A;
  KRYLOV_CHECK(MatCreate(PETSC_COMM_WORLD, &A));
  KRYLOV_CHECK(MatSetSizes(A, static_cast<PetscInt>(m), static_cast<PetscInt>(m), static_cast<PetscInt>(n),
                           static_cast<PetscInt>(n)));
  KRYLOV_CHECK(MatSetType(A, MATMPIAIJ));
  // Exact preallocation from the rows themselves, values inserted and the
  // matrix assembled in the same call.
  KRYLOV_CHECK(MatMPIAIJSetPreallocationCSR(A, a.ia.data(), a.ja.data(), a.va.data()));
  KRYLOV_CHECK(MatSetOption(A, MAT_NEW_NONZERO_ALLOCATION_ERR, PETSC_TRUE));
  Vec x, b;
  KRYLOV_CHECK(MatCreateVecs(A, &x, &b));
  {
    PetscScalar* bv = nullptr;
    KRYLOV_CHECK(VecGetArray(b, &bv));
    std::copy(rhs.begin(), rhs.begin() + m, bv);
    KRYLOV_CHECK(VecRestoreArray(b, &bv));
  }
  PetscReal bnorm = 0.0;
  KRYLOV_CHECK(VecNorm(b, NORM_2, &bnorm));

  // The pressure mass matrix: each process's pressure rows, in the order
  // of field 1 (the pressure rows of process 0, then of process 1, ...).
  Mat Mp = nullptr, Fp = nullptr, Ap = nullptr;
  if (use_mass) {
    std::int64_t pm = 0;
    for (std::int64_t i = 0; i < m; ++i) pm += pressure[i] ? 1 : 0;
    std::vector<int> prow_counts, prow_displs, pnz_counts, pnz_displs;
    if (on_host) {
      prow_counts.resize(p), prow_displs.resize(p), pnz_counts.resize(p), pnz_displs.resize(p);
      std::int64_t at = 0, row = 0;
      for (int r = 0; r < p; ++r) {
        std::int64_t rows = 0;
        for (std::int64_t i = first_row(n, p, r); i < first_row(n, p, r + 1); ++i) rows += host.pressure[i];
        prow_displs[r] = static_cast<int>(row);
        prow_counts[r] = static_cast<int>(rows);
        std::int64_t entries = 0;
        for (std::int64_t i = row; i < row + rows; ++i) entries += mass.lengths[i];
        pnz_displs[r] = static_cast<int>(at);
        pnz_counts[r] = static_cast<int>(entries);
        at += entries;
        row += rows;
      }
    }
    std::vector<int> plen(std::max<std::int64_t>(pm, 1));
    MPI_Scatterv(on_host ? mass.lengths.data() : nullptr, prow_counts.data(), prow_displs.data(), MPI_INT,
                 plen.data(), static_cast<int>(pm), MPI_INT, 0, MPI_COMM_WORLD);
    std::vector<PetscInt> pia(pm + 1, 0);
    for (std::int64_t i = 0; i < pm; ++i) pia[i + 1] = pia[i] + plen[i];
    const int pnz = static_cast<int>(pia[pm]);
    std::vector<PetscInt> pja(std::max(pnz, 1));
    std::vector<PetscScalar> pva(std::max(pnz, 1));
    MPI_Scatterv(on_host ? mass.cols.data() : nullptr, pnz_counts.data(), pnz_displs.data(), MPI_INT32_T,
                 pja.data(), pnz, MPI_INT32_T, 0, MPI_COMM_WORLD);
    MPI_Scatterv(on_host ? mass.vals.data() : nullptr, pnz_counts.data(), pnz_displs.data(), MPI_DOUBLE,
                 pva.data(), pnz, MPI_DOUBLE, 0, MPI_COMM_WORLD);
    // The Schur complement A11 - A10 A00^-1 A01 is negative where the
    // continuity rows are the transposed gradient columns, positive where
    // they are its negative: the mass matrix takes the sign of the trace of
    // A11 - A10 diag(A00)^-1 A01, so that the factorisation is not turned
    // indefinite by it.
    std::vector<unsigned char> marks(static_cast<std::size_t>(n));
    if (on_host) std::copy(host.pressure.begin(), host.pressure.end(), marks.begin());
    MPI_Bcast(marks.data(), static_cast<int>(n), MPI_UNSIGNED_CHAR, 0, MPI_COMM_WORLD);
    if (schur_trace(a, marks, n, p, r0, m) < 0.0)
      for (int k = 0; k < pnz; ++k) pva[k] = -pva[k];
    KRYLOV_CHECK(MatCreate(PETSC_COMM_WORLD, &Mp));
    KRYLOV_CHECK(MatSetSizes(Mp, static_cast<PetscInt>(pm), static_cast<PetscInt>(pm), PETSC_DETERMINE,
                             PETSC_DETERMINE));
    KRYLOV_CHECK(MatSetType(Mp, MATMPIAIJ));
    KRYLOV_CHECK(MatMPIAIJSetPreallocationCSR(Mp, pia.data(), pja.data(), pva.data()));
    // Under pcd the convection-diffusion operator and the Laplacian, on the
    // same rows and columns.
    if (use_pcd)
      for (auto [values, into] : {std::pair{&mass.convdiff, &Fp}, std::pair{&mass.laplacian, &Ap}}) {
        MPI_Scatterv(on_host ? values->data() : nullptr, pnz_counts.data(), pnz_displs.data(), MPI_DOUBLE,
                     pva.data(), pnz, MPI_DOUBLE, 0, MPI_COMM_WORLD);
        KRYLOV_CHECK(MatCreate(PETSC_COMM_WORLD, into));
        KRYLOV_CHECK(MatSetSizes(*into, static_cast<PetscInt>(pm), static_cast<PetscInt>(pm), PETSC_DETERMINE,
                                 PETSC_DETERMINE));
        KRYLOV_CHECK(MatSetType(*into, MATMPIAIJ));
        KRYLOV_CHECK(MatMPIAIJSetPreallocationCSR(*into, pia.data(), pja.data(), pva.data()));
      }
  }

  // PETSc holds its own copy of the rows now: this one goes before the
  // preconditioner is set up.
  a = LocalRows{};
  put_defaults(saddle, use_mass && !use_blend, use_pcd);
  // A pressure level that no equation fixes: the constant pressure spans
  // the null space of the system and of its transpose (every boundary
  // velocity prescribed, B^T 1 = 0 and 1^T B = 0), and the solve keeps to
  // its complement. Left alone, FGMRES built up that component: a closed
  // cavity on 2 processes ended at a pressure level of 7E+9, its
  // velocities 3E-6 off, and on 3 processes stalled.
  MatNullSpace null_space = nullptr;
  if (pressure_null) {
    Vec level;
    KRYLOV_CHECK(MatCreateVecs(A, &level, nullptr));
    PetscScalar* lv = nullptr;
    KRYLOV_CHECK(VecGetArray(level, &lv));
    for (std::int64_t i = 0; i < m; ++i) lv[i] = pressure[i] ? 1.0 : 0.0;
    KRYLOV_CHECK(VecRestoreArray(level, &lv));
    KRYLOV_CHECK(VecNormalize(level, nullptr));
    KRYLOV_CHECK(MatNullSpaceCreate(PETSC_COMM_WORLD, PETSC_FALSE, 1, &level, &null_space));
    KRYLOV_CHECK(MatSetNullSpace(A, null_space));
    KRYLOV_CHECK(MatSetTransposeNullSpace(A, null_space));
    KRYLOV_CHECK(VecDestroy(&level));
  }
  KSP ksp;
  KRYLOV_CHECK(KSPCreate(PETSC_COMM_WORLD, &ksp));
  KRYLOV_CHECK(KSPSetOperators(ksp, A, A));
  KRYLOV_OPTIONS_CHECK(KSPSetFromOptions(ksp));
  PC pc;
  KRYLOV_CHECK(KSPGetPC(ksp, &pc));
  PetscBool split = PETSC_FALSE;
  KRYLOV_CHECK(PetscObjectTypeCompare(reinterpret_cast<PetscObject>(pc), PCFIELDSPLIT, &split));
  IS fields[2] = {nullptr, nullptr};
  if (split && saddle) {
    std::vector<PetscInt> own[2];
    for (std::int64_t i = 0; i < m; ++i) own[pressure[i] ? 1 : 0].push_back(static_cast<PetscInt>(r0 + i));
    for (int f = 0; f < 2; ++f) {
      KRYLOV_CHECK(ISCreateGeneral(PETSC_COMM_WORLD, static_cast<PetscInt>(own[f].size()), own[f].data(),
                                   PETSC_COPY_VALUES, &fields[f]));
      KRYLOV_CHECK(PCFieldSplitSetIS(pc, f == 0 ? "0" : "1", fields[f]));
    }
    // The mass matrix goes in where the Schur preconditioning in force is
    // "user" (the default with it, or the user's own choice).
    if (Mp != nullptr) {
      char pre[32] = "";
      PetscBool set = PETSC_FALSE;
      KRYLOV_CHECK(PetscOptionsGetString(nullptr, nullptr, "-pc_fieldsplit_schur_precondition", pre, sizeof pre, &set));
      if (set && std::string(pre) == "user")
        KRYLOV_CHECK(PCFieldSplitSetSchurPre(pc, PC_FIELDSPLIT_SCHUR_PRE_USER, Mp));
    }
  }
  // Under selfp_mass the mass matrix's share is added to selfp's matrix
  // between the split's set-up and the Schur complement PC's.
  if (split && saddle && use_blend && Mp != nullptr) {
    KSP schur = schur_ksp(ksp, pc);
    Mat S = nullptr, Sp = nullptr;
    KRYLOV_CHECK(KSPGetOperators(schur, &S, &Sp));
    KRYLOV_CHECK(MatAXPY(Sp, weight, Mp, DIFFERENT_NONZERO_PATTERN));
    KRYLOV_CHECK(KSPSetOperators(schur, S, Sp));
  }
  PressureConvectionDiffusion pcd;
  if (split && saddle && Fp != nullptr)
    pcd.attach(ksp, pc, Mp, Fp, Ap,
               use_cahouet ? "Cahouet-Chabard mu Mp^-1 + rho A0/DT Ap^-1"
                           : "pressure convection-diffusion Mp^-1 Fp Ap^-1");
  // The sub-solvers read their options as the preconditioner is set up.
  KRYLOV_OPTIONS_CHECK(KSPSolve(ksp, b, x));

  KrylovSolve result;
  KSPConvergedReason reason;
  KRYLOV_CHECK(KSPGetConvergedReason(ksp, &reason));
  PetscInt its = 0, max_it = 0;
  PetscReal rnorm = 0.0, rtol = 0.0, abstol = 0.0, dtol = 0.0;
  KRYLOV_CHECK(KSPGetIterationNumber(ksp, &its));
  KRYLOV_CHECK(KSPGetResidualNorm(ksp, &rnorm));
  KRYLOV_CHECK(KSPGetTolerances(ksp, &rtol, &abstol, &dtol, &max_it));
  result.reason = static_cast<int>(reason);
  result.reason_name = KSPConvergedReasons[reason];
  result.iterations = static_cast<int>(its);
  result.residual = bnorm > 0.0 ? rnorm / bnorm : rnorm;
  result.tolerance = rtol;
  result.max_iterations = static_cast<int>(max_it);
  result.processes = p;
  if (on_host && !reported) {
    reported = true;
    result.first = true;
    KSPType kt = nullptr;
    PCType pt = nullptr;
    KRYLOV_CHECK(KSPGetType(ksp, &kt));
    KRYLOV_CHECK(PCGetType(pc, &pt));
    result.method = std::string(kt != nullptr ? kt : "?") + ", PRECONDITIONER " + (pt != nullptr ? pt : "?");
    char* all = nullptr;
    KRYLOV_CHECK(PetscOptionsGetAll(nullptr, &all));
    result.options = all != nullptr ? all : "";
    KRYLOV_CHECK(PetscFree(all));
  }

  // The solution back to the host.
  {
    const PetscScalar* xv = nullptr;
    KRYLOV_CHECK(VecGetArrayRead(x, &xv));
    MPI_Gatherv(xv, static_cast<int>(m), MPI_DOUBLE, R, row_counts.data(), row_displs.data(), MPI_DOUBLE, 0,
                MPI_COMM_WORLD);
    KRYLOV_CHECK(VecRestoreArrayRead(x, &xv));
  }
  for (IS& f : fields)
    if (f != nullptr) KRYLOV_CHECK(ISDestroy(&f));
  KRYLOV_CHECK(KSPDestroy(&ksp));
  KRYLOV_CHECK(VecDestroy(&x));
  KRYLOV_CHECK(VecDestroy(&b));
  KRYLOV_CHECK(MatDestroy(&A));
  if (null_space != nullptr) KRYLOV_CHECK(MatNullSpaceDestroy(&null_space));
  pcd.release();
  for (Mat* m : {&Mp, &Fp, &Ap})
    if (*m != nullptr) KRYLOV_CHECK(MatDestroy(m));
  if (on_host)
    for (std::int64_t i = 0; i < n && result.finite; ++i) result.finite = std::isfinite(R[i]);
  return result;
}

// The solve, or where PETSc refused an option, no solve and PETSc's
// message for the host's driver to stop the run with. PETSc's objects of
// the solve are left as they were: the run ends.
KrylovSolve distributed_solve(double* R) {
  try {
    return solve_on_every_process(R);
  } catch (const OptionsRefused&) {
    KrylovSolve refused;
    refused.options_error = petsc_message.empty() ? "REFUSED BY ANOTHER PROCESS" : petsc_message;
    refused.processes = group_size();
    return refused;
  }
}

}  // namespace

namespace {
// The system's pressure marks (NEQ of them, or none) on the host, and
// whether it is a saddle point.
void take_pressure_marks(std::int32_t NEQ, const std::uint8_t* pressure) {
  host.saddle = false;
  host.pressure.assign(static_cast<std::size_t>(std::max(NEQ, 0)), 0);
  if (pressure != nullptr)
    for (std::int32_t e = 0; e < NEQ; ++e) {
      host.pressure[e] = pressure[e] != 0;
      host.saddle = host.saddle || pressure[e] != 0;
    }
}
}  // namespace

void krylov_take_store(std::int32_t NEQ, std::int32_t NZ, const std::uint8_t* pressure) {
  host.shared = false;
  host.n = NEQ;
  host.nz = NZ;
  const std::size_t nz = static_cast<std::size_t>(std::max(NZ, 1));
  if (host.rows.size() < nz) {
    host.rows.resize(nz);
    host.cols.resize(nz);
    host.vals.resize(nz);
  }
  std::int32_t written = NZ;
  sparse_extract(written, host.rows.data(), host.cols.data(), host.vals.data());
  host.nz = written;
  // The entries come by row: the row lengths give the CSR form.
  host.lengths.assign(static_cast<std::size_t>(std::max(NEQ, 0)), 0);
  for (std::int32_t k = 0; k < written; ++k) ++host.lengths[static_cast<std::size_t>(host.rows[k] - 1)];
  host.ops = PressureOperators{};
  take_pressure_marks(NEQ, pressure);
}

void krylov_take_shared(std::int32_t NEQ, const std::uint8_t* pressure) {
  // No copy of the matrix on the host: what an earlier system left goes.
  host = HostSystem{};
  host.n = NEQ;
  host.shared = true;
  take_pressure_marks(NEQ, pressure);
}

void krylov_pressure_operators_from(PressureOperatorSource source, void* context) {
  operator_source = source;
  operator_context = context;
}

KrylovSolve krylov_solve(double* R) {
  send_krylov_order();
  return distributed_solve(R);
}

void krylov_serve() { distributed_solve(nullptr); }

void krylov_release() { host = HostSystem{}; }

void krylov_pressure_level_free(bool free) { level_free = free; }

void krylov_processes_end() {
  if (!petsc_started) return;
  petsc_started = false;
  PetscPopErrorHandler();
  PetscFinalize();
}

}  // namespace golt
#endif
