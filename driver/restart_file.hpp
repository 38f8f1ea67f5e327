// The restart file: a run that continues where another ended.
//
// IREST on the RESTART-CARD: 2 solves as 1 does and keeps the file
// "RESTART.BIN" in the working directory, written at every printed step and
// at the end; 3 takes the state of that file before its first step,
// continues its step count and time, solves the deck as given (the same
// mesh; materials, drives and periods may change) and keeps the file again.
//
// Layout (native byte order, every real a full 64-bit value):
//   header   "GOLTRSTF", version, byte-order tag, the mesh and the kind of
//            run (NP, NET, NDIM, NETIP, INDAX, INDFL, IDPRIT), checksums of
//            the element table and of the coordinates as input, the number
//            of records, and a checksum of the header itself;
//   records  a 16-character name, the byte count, a checksum, the bytes.
// What the records hold is the one table `restart_records` in
// restart_file.cpp: a later carried state is one more row there (an array
// of the work array, or a piece of a module's state with its own pair of
// save and load routines), optional when files without it should still be
// read. Layout 2 adds the record ORIGIN (the deck's name and heading, the
// digests of its material and control values, the time of writing, the
// writer's listing); files of layout 1 are read without it. Every record's
// values are checked when read (finite, not so large that their products
// overflow, a step number and time a run can have), as the deck's are: the
// checksums say a file is whole, not that its values are a run's.
//
// The file is written under a temporary name beside it and renamed into
// place, so that a stop while it is written leaves the last complete file.
// A continuing run reads and checks the whole file before its first step;
// a missing, short or corrupt file, another mesh or another kind of run is
// refused there (status 2), naming the file, what differs and what to do.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "base/run_clock.hpp"
#include "base/step_context.hpp"

namespace golt {

inline constexpr const char* RESTART_FILE = "RESTART.BIN";
inline constexpr const char* RESTART_FILE_PART = ".RESTART.BIN.part";

// Where a run starts (RSTFIL, steps_before_run, time_before_run, the start
// time offset) and the run clock itself are the ground's: base/run_clock.hpp.
// True at the last step of the run: the run clock's last step (the step K
// that ends the last period with steps, on from a restart file's).
inline bool last_step_of_run(const StepContext& s) {
  RunStep last;
  return run_clock(s.NKORP, s.DT, s.ic->NPER).last(last) && s.IPER == last.period && s.ic->KKORAK == last.number;
}
//
// The clock of the run's steps as the deck's checks see it, before the
// restart file or "INITIAL.UNV" is read in earnest: the step time runs
// from BEFORE by the additions of the periods' DT, and OFFSET is added to
// it (a continued run: the step time and start time of its restart file;
// INITUN = 1: the start time of "INITIAL.UNV"). A file that cannot be read,
// or whose step the periods NKORP(NPER) would number past the largest step
// number, gives 0, 0 here; its reader refuses it (or warns) before the
// first step. Its periods are the caller's (RunClock::with_periods).
RunClock run_clock_at_input(const std::int32_t* NKORP, std::int32_t NPER);

// FLMAIN, first: notes the listings of the working directory (their names,
// times and files) before this run's listing replaces one, so that a
// continued run can tell a later run's listing from the one of the run that
// wrote its file (read_restart_file).
void note_listings_at_start();

// Program-start state (reset_common_records).
void reset_restart_state();

// Bytes of a record: values appended in order, and read back with bounds
// checked (a short record makes `ok` false, never a read past its end).
struct RestartOut {
  std::string bytes;
  template <class T>
  void put(const T& v) {
    bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
  }
  template <class T>
  void put_array(const T* p, std::size_t n) {
    put<std::uint64_t>(n);
    if (n) bytes.append(reinterpret_cast<const char*>(p), n * sizeof(T));
  }
  template <class T>
  void put_vector(const std::vector<T>& v) {
    put_array(v.data(), v.size());
  }
};
struct RestartIn {
  std::string_view bytes;
  std::size_t at = 0;
  bool ok = true;
  template <class T>
  T get() {
    T v{};
    if (!ok || bytes.size() - at < sizeof v) {
      ok = false;
      return v;
    }
    std::memcpy(&v, bytes.data() + at, sizeof v);
    at += sizeof v;
    return v;
  }
  template <class T>
  std::vector<T> get_vector() {
    const std::uint64_t n = get<std::uint64_t>();
    std::vector<T> v;
    if (!ok || n > (bytes.size() - at) / sizeof(T)) {
      ok = false;
      return v;
    }
    v.resize(n);
    if (n) std::memcpy(v.data(), bytes.data() + at, n * sizeof(T));
    at += n * sizeof(T);
    return v;
  }
  bool complete() const { return ok && at == bytes.size(); }
};

// Carried state that other modules keep, written and read by their own
// pair (defined beside the state): the segregated stop's history of the
// pass test (iteration_driver.cpp) and the explicit step's blow-up watch
// (explicit_step.cpp). A load returns false when the bytes do not fit.
void save_segregated_history(RestartOut& out);
bool load_segregated_history(RestartIn& in, std::int32_t K);
void save_explicit_watch(RestartOut& out);
bool load_explicit_watch(RestartIn& in, std::int64_t NP);

// FLMAIN, after input: notes what this run's file will say wrote it (IREST
// = 2, 3); then (IREST = 3) reads and checks the whole file and takes the
// state of the input segments; the state of the step segments waits for the
// first step to carve them. Every record's values are checked as the deck's
// are (finite, of a size whose products do not overflow, a step number that
// leaves room for this run's steps): a file that fails is refused naming the
// record. It says where the run goes on from and what wrote the file, and
// warns when another deck wrote it or a later run's listing is newer.
void read_restart_file(ICONTR& ic, const RCONTR& rc);

// STEPDR, after carving: notes where the step's segments are and, at the
// first step of a continued run, fills the carried ones from the file.
void take_step_segments(StepContext& s, std::int32_t K, double TIME);

// After a finished step: writes the file at a printed step (IREST = 2, 3).
void keep_restart_at_printed_step(std::int32_t K);
// ENDANA: writes the file of the last finished step unless written already.
void keep_restart_at_end();

}  // namespace golt
