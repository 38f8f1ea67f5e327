// One way to end a run.
//
// Every stop of the program, normal or fatal, goes through stop_run: it throws
// RunStop, which unwinds to run_program() in main. There the message has
// already been written by the caller; run_program flushes and closes every
// open unit (so nothing written to the listing is lost) and returns the exit
// status: 0 for a normal end and a check-only run, non-zero for every fatal
// stop. Unit tests can catch RunStop directly instead of forking.
//
// Interruption: while run_program runs, SIGINT and SIGTERM are caught. The
// handler only records the signal. The run looks at it between iterations
// and between steps (and while it waits for a console answer) and then ends
// through the same stop path, with a message saying where, and the status
// 128 + the signal number (130, 143). A second signal ends the process at
// once: the handler removes a result file that is being written (or cuts it
// back to its last complete part), then the signal takes its default action.
// A signal that is ignored when the run starts (a background job) stays
// ignored.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace golt {

// Exit statuses of the program.
enum ExitStatus : int {
  EXIT_NORMAL = 0,      // normal end, check-only run, segregated steady state
  EXIT_FATAL = 1,       // a fatal stop of the computation (memory, convergence, solver, kernel)
  EXIT_INPUT = 2,       // a malformed or inconsistent input deck or console answer
  EXIT_SIGINT = 130,    // interrupted by SIGINT (Ctrl-C)
  EXIT_SIGTERM = 143,   // interrupted by SIGTERM (kill)
};

struct RunStop {
  int status;
};

// Ends the run with the given status (throws RunStop).
[[noreturn]] void stop_run(int status);

// Writes `message` as one record to the console and, when the listing
// (unit 56) is open, to the listing too, then stops with `status`. Control
// characters in it (a file name typed with an escape sequence, a line end)
// are shown escaped (printable), never sent to the terminal as they are.
[[noreturn]] void fatal(std::string_view message, int status = EXIT_FATAL);

// The message of the last fatal() of this process (empty before any): a
// worker of golt-mpi, which writes nothing, hands it to the host.
const std::string& last_fatal_message();

// TEXT with its control characters written out: \t, \n, \r, else \xHH.
std::string printable(std::string_view text);

// A text the listing takes just before the run's last words: set, the
// routine is run once, when the first stop message is written to the
// listing, or by run_listing_epilogue() (the end of the run writes its own
// closing lines after it); setting nullptr withdraws it.
void set_listing_epilogue(void (*epilogue)());
void run_listing_epilogue();

// Runs `body`; a RunStop thrown from it ends the run with its status. Any
// open unit is flushed and closed before returning the status. SIGINT and
// SIGTERM are caught while it runs (their former actions are restored after).
int run_program(void (*body)());

// Sets flush-to-zero and denormals-are-zero in the processor's floating-point
// control, for the whole process (called once at start-up).
void set_flush_to_zero();

// --- interruption -------------------------------------------------------------

// The signal caught since run_program began (SIGINT or SIGTERM), 0 if none.
int interrupt_pending();

// Checks within step K, after iteration ITER (and pass IPASS of the
// segregated method, 0 for the others): an interrupted run stops here, the
// step unfinished. Also notes the point for check_interrupt_between_steps.
void check_interrupt_in_step(std::int32_t K, std::int32_t ITER, std::int32_t IPASS);

// Checks between steps, when `done` steps are complete.
void check_interrupt_between_steps(std::int32_t done);

// Stops an interrupted run: " *** RUN INTERRUPTED BY SIGINT " + where, on the
// console and the listing, status 128 + signal.
[[noreturn]] void interrupted_stop(std::string_view where);

// While an object of this kind lives, SIGINT and SIGTERM interrupt a blocking
// read (the console prompt) instead of letting it wait on: the read returns
// with no record and the caller checks interrupt_pending().
class InterruptibleWait {
 public:
  InterruptibleWait();
  ~InterruptibleWait();
  InterruptibleWait(const InterruptibleWait&) = delete;
  InterruptibleWait& operator=(const InterruptibleWait&) = delete;
};

// A file that must not survive half-written when a second signal ends the
// process at once: the handler then removes it (`remove`) or cuts it back to
// its first `keep` bytes through the descriptor `fd`. Returns a handle for
// release_file_guard, or -1 when all slots are taken (a handful are).
int guard_file(const std::string& path, int fd, long long keep, bool remove);
void release_file_guard(int handle);

}  // namespace golt
