// One way to end a run.
//
// Every stop of the program, normal or fatal, goes through stop_run: it throws
// RunStop, which unwinds to run_program() in main. There the message has
// already been written by the caller; run_program flushes and closes every
// open unit (so nothing written to the listing is lost) and returns the exit
// status: 0 for a normal end and a check-only run, non-zero for every fatal
// stop. Unit tests can catch RunStop directly instead of forking.
#pragma once
#include <string_view>

namespace golt {

// Exit statuses of the program.
enum ExitStatus : int {
  EXIT_NORMAL = 0,      // normal end, check-only run, segregated steady state
  EXIT_FATAL = 1,       // a fatal stop of the computation (memory, convergence, solver, kernel)
  EXIT_INPUT = 2,       // a malformed or inconsistent input deck or console answer
};

struct RunStop {
  int status;
};

// Ends the run with the given status (throws RunStop).
[[noreturn]] void stop_run(int status);

// Writes `message` as one record to the console and, when the listing
// (unit 56) is open, to the listing too, then stops with `status`.
[[noreturn]] void fatal(std::string_view message, int status = EXIT_FATAL);

// Runs `body`; a RunStop thrown from it ends the run with its status. Any
// open unit is flushed and closed before returning the status.
int run_program(void (*body)());

// Sets flush-to-zero and denormals-are-zero in the processor's floating-point
// control, for the whole process (called once at start-up).
void set_flush_to_zero();

}  // namespace golt
