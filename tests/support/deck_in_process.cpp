// In-process deck runs (plane_deck.hpp), for the test executables and the
// MPI probe.
#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "driver/main_program.hpp"
#include "base/platform/stop.hpp"
#include "base/work_array.hpp"
#include "support/plane_deck.hpp"

namespace golt::test {

namespace fs = std::filesystem;

int run_deck_in_process(const std::string& deck) {
  const std::string answers = ".answers";
  // The temporary stream closes as this statement ends, so the file is complete before open()
  // below.
  std::ofstream(answers, std::ios::binary) << deck + "\n\n\n";
  // Output left by an earlier run must not pass for this one's; ec absorbs the error if removal
  // fails.
  for (const char* ext : {".lst", ".unv"}) {
    std::error_code ec;
    fs::remove(deck.substr(0, deck.find('.')) + ext, ec);
  }
  std::fflush(stdout);
  const int saved = dup(0);
  const int fd = open(answers.c_str(), O_RDONLY);
  dup2(fd, 0);
  close(fd);
  // dup2 swaps only the descriptor: read-ahead and the end-of-file flag stay in stdin and would
  // spoil the next reads.
  __fpurge(stdin);
  clearerr(stdin);
  // Runs share one process, so state must not carry over.
  reset_common_records();
  reset_work_array();
  const int status = run_program(FLMAIN);
  std::fflush(stdout);
  dup2(saved, 0);
  close(saved);
  __fpurge(stdin);
  clearerr(stdin);
  return status;
}

}  // namespace golt::test
