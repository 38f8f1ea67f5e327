// The command line of golt (and of every executable built on goltcore):
//
//   golt                              the console dialogue asks for the files
//   golt [OPTIONS] DECK [LISTING [GRAPHICS]]
//                                     no dialogue: names not given take the
//                                     dialogue's defaults, existing output
//                                     files are replaced
//   golt --help | --version
//
// Options (also with no names, before the dialogue):
//   --wall-forces[=FILE]   the per-step history of the wall force on each
//                          body (output/wall_force_history.hpp), by default
//                          in the deck's base + ".forces.csv"
//   --wall-forces-moment=X,Y[,Z]
//                          adds to the history the moment of each body's
//                          wall force about the point (X, Y, Z): in the
//                          plane its z component about (X, Y), in 3-D its
//                          three components; implies --wall-forces
//   --tables=printed       the listing's step tables at printed steps only
//   --tables=every         at every step (the default)
//   --print-last           the last step of the run is a printed step too
//                          (its result files, view files and tables), when
//                          its number is not a multiple of NPRINT
//   --solver=direct        the sparse route's systems solved by MUMPS (the
//                          default)
//   --solver=krylov        by the Krylov route of golt-mpi built with PETSc;
//                          refused by a build without it (krylov_available)
//
// The names given are opened as the dialogue opens its answers (the same
// refusals, the same messages), but a refusal stops the run with status 2
// instead of asking again, and a name may be as long as the system allows.
// An unknown option, a missing value or a fourth name is refused with the
// usage on standard error and status 2.
#pragma once
#include <cstdint>
#include <string>

#include "output/wall_shear_indices.hpp"
#include "solvers/krylov_bridge.hpp"

namespace golt {

inline constexpr const char* GOLT_VERSION = "1.0";

// What the command line asks of the run. Set by command_line_main before the
// program starts; reset_common_records leaves it alone (it is the process's
// invocation, not a record of the run): tests that set it restore it.
struct RunOptions {
  bool names_given = false;    // DECK [LISTING [GRAPHICS]]: no dialogue
  std::string deck, listing, graphics;   // listing, graphics: "" takes the default
  bool wall_force_history = false;
  std::string wall_force_file;           // "" takes the deck's base + ".forces.csv"
  // --wall-forces-moment: the point the moments are taken about (2 or 3
  // coordinates given; the third 0 when 2 are).
  bool wall_force_moment = false;
  int moment_coordinates = 0;
  double moment_about[3] = {0.0, 0.0, 0.0};
  bool tables_at_printed_steps = false;  // the step tables at printed steps only
  bool vtu_results = false;              // --results=vtu: binary VTU step files for IBOUND = 1
  WallShearSpan wall_shear_span;         // --wall-shear-indices=T0:T1
  bool print_last_step = false;          // the run's last step printed too
  bool outlet_history = false;           // --outlets: deck.outlets.csv
  // --solver: the solver of the sparse route's flow systems. The program
  // sets it for the run (set_sparse_solver) once the input has accepted the
  // deck for it (check_solver_choice).
  SolverChoice solver = SolverChoice::Direct;
};
inline RunOptions RUN_OPTIONS;

struct CommandLine {
  enum class Action { Run, Help, Version, Refused } action = Action::Run;
  RunOptions options;
  std::string error;   // why the command line is refused
};
CommandLine parse_command_line(int argc, const char* const* argv);

// The usage text (the forms, the options, the exit statuses, where the deck
// reference is), PROGRAM the name it was run under.
std::string usage_text(const std::string& program);

// The entry of an executable: parses ARGV, answers --help and --version
// (status 0), refuses a bad command line (usage on standard error, status
// 2), else sets RUN_OPTIONS and returns run_program(PROGRAM).
int command_line_main(int argc, char** argv, void (*program)());

// The file set-up without a dialogue (RUN_OPTIONS.names_given), called by
// OTVORI, OTVIZL and OTVGRA in place of their questions: the deck on IULAZ,
// the listing on IIZLAZ, the graphics file on IGRAF (the last of the three:
// the listing and graphics file then replace the files they replace).
void open_deck_named(std::int32_t IULAZ, std::string& FILNAM, std::string& NAMLST, std::string& NAMUNV,
                     std::int32_t& LNAM);
void open_listing_named(std::int32_t IIZLAZ, std::string& FILNAM, const std::string& NAMLST);
void open_graphics_named(std::string& FILNAM, const std::string& NAMUNV, std::int32_t IGRAF);

// The file of the wall-force history that --wall-forces asks for (its
// default from the deck's name), and its check as an output name, made once
// the listing and graphics file are open: the refusals of those names, and
// it may be neither of them nor the deck (status 2).
std::string wall_force_history_path();
void check_wall_force_history_name();

}  // namespace golt
