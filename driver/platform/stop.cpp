// One way to end a run: stop_run throws RunStop, run_program catches it,
// flushes and closes every unit and hands back the exit status.
//
// The stop messages are written as free-layout records (one leading blank)
// straight through the unit layer, so that a stop never depends on the
// format interpreter.
#include "driver/platform/stop.hpp"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include "driver/platform/units.hpp"

namespace golt {

namespace {

constexpr int LISTING = 56;

// Writes one message record to the console and, when it is open, the
// listing. A failing unit reports its own failure (the unit layer marks it,
// so this cannot loop).
void report(std::string_view message) {
  std::string record;
  record.reserve(message.size() + 1);
  record += ' ';
  record += message;
  fio::write_record(fio::CONSOLE_OUT, record);
  if (fio::is_open(LISTING)) fio::write_record(LISTING, record);
}

}  // namespace

void stop_run(int status) { throw RunStop{status}; }

void fatal(std::string_view message, int status) {
  report(message);
  stop_run(status);
}

int run_program(void (*body)()) {
  int status = EXIT_NORMAL;
  // A message written while handling a foreign exception may itself stop
  // (a failing unit): its status then stands.
  auto report_error = [&status](const std::string& text) {
    status = EXIT_FATAL;
    try {
      report(text);
    } catch (const RunStop& stop) {
      status = stop.status != EXIT_NORMAL ? stop.status : EXIT_FATAL;
    } catch (...) {
    }
  };
  try {
    body();
  } catch (const RunStop& stop) {
    status = stop.status;
  } catch (const std::bad_alloc&) {
    report_error("*** FATAL ERROR: OUT OF MEMORY");
  } catch (const std::exception& e) {
    report_error(std::string("*** FATAL ERROR: ") + e.what());
  } catch (...) {
    report_error("*** FATAL ERROR: UNEXPECTED EXCEPTION");
  }
  try {
    fio::close_all();
  } catch (const RunStop& stop) {
    if (status == EXIT_NORMAL) status = stop.status != EXIT_NORMAL ? stop.status : EXIT_FATAL;
    try {
      fio::close_all();
    } catch (...) {
    }
  } catch (...) {
    if (status == EXIT_NORMAL) status = EXIT_FATAL;
  }
  if (status == EXIT_NORMAL && fio::output_failed()) status = EXIT_FATAL;
  std::fflush(stdout);
  return status;
}

void set_flush_to_zero() {
#if defined(__x86_64__) || defined(__i386__)
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
}

}  // namespace golt
