// The time series of a run's per-step result files: "<deck>.vtk.series" in
// the working directory, the JSON file-series index that ParaView opens as one
// data set with each file's TIME, so that its time axis shows the run's times
// rather than file indices. It is named after the deck, so two runs in one
// directory keep their own series, and it is rewritten (to a temporary file,
// then renamed into place) after each printed step: a run stopped half way
// leaves a series of its complete steps. A continued run keeps the entries of
// the steps before its first one that the file already lists, so the series
// of a restarted run covers the whole history. The listing and the result
// files themselves are unchanged by it.
#pragma once
#include <cstdint>
#include <string>

namespace golt {

// The series path for a deck path: its file name without the last extension,
// + ".vtk.series" (EXTENSION is "vtk" for legacy files), in the working
// directory; "golt" when the deck's name has no stem.
std::string result_series_path(const std::string& deck_path, const std::string& extension = "vtk");

// Adds FILE (a step file just completed) at time TIME and step K to the run's
// series at PATH and rewrites it. FIRST_STEP is the first step of this run:
// entries of steps before it that PATH lists already are kept (a continued
// run), later ones are dropped. A series that cannot be written is a warning
// on the console once, never a stop: the step files are the results.
bool note_series_step(const std::string& path, const std::string& file, double time, std::int32_t K,
                      std::int32_t first_step);

// The program-start state (no series in hand).
void reset_result_series();

}  // namespace golt
