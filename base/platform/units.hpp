// Unit numbers mapped to open files.
//
// The program addresses every file by a fixed unit number. This table maps a
// unit to an open file of one of four kinds: formatted sequential (text
// records, one per line), unformatted sequential (binary records framed by a
// 4-byte little-endian length before and after), direct access (fixed-length
// binary records numbered from 1) and byte stream. Unit 5 is standard input
// and unit 6 standard output. A write to a unit that was never opened opens
// the default file "fort.N" (N the unit number) in the working directory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace golt::fio {

inline constexpr int CONSOLE_IN = 5;
inline constexpr int CONSOLE_OUT = 6;

enum class Form { Formatted, Unformatted };
enum class Access { Sequential, Direct, Stream };
// Old: must exist. New: must not exist. Replace: created or truncated.
// Unknown: opened if it exists (positioned at its start), created otherwise.
// Scratch: a temporary file deleted on close.
enum class Status { Unknown, Old, New, Replace, Scratch };

struct OpenSpec {
  std::string path;
  Status status = Status::Unknown;
  Access access = Access::Sequential;
  Form form = Form::Formatted;
  std::size_t recl = 0;   // record length in bytes, direct access only
  bool append = false;    // position at the end (sequential)
};

// Opens `path` on `unit` (closing what the unit had). Returns false and sets
// *error (when given) if the file cannot be opened as asked.
bool open_unit(int unit, const OpenSpec& how, std::string* error = nullptr);
// Opens a new formatted sequential file on `unit` that is to replace the
// existing file `path`: until commit_unit(unit) everything written goes to a
// temporary file beside `path` (a hidden name in the same directory), and
// `path` itself stays as it was. Closing the unit before the commit (a stop)
// removes the temporary file. unit_path gives `path`.
bool open_unit_replacing(int unit, const std::string& path, std::string* error = nullptr);
// Puts the file of a unit opened by open_unit_replacing in the place of the
// file it replaces (one rename). Does nothing for any other unit.
void commit_unit(int unit);
// Closes the unit; with delete_file the file is removed. Closing a unit that
// is not open does nothing.
void close_unit(int unit, bool delete_file = false);
bool is_open(int unit);
// Path of the file on an open unit ("" when not open).
std::string unit_path(int unit);
// The file descriptor of an open unit's file, -1 when none (console units
// included); for the signal-time guards of result files.
int unit_descriptor(int unit);
void rewind_unit(int unit);
void flush_unit(int unit);
void flush_all();
// Flushes and closes every unit (the console units stay usable).
void close_all();

bool file_exists(const std::string& path);

// What PATH is when it exists and is not a regular file ("A DIRECTORY", "A
// NAMED PIPE (FIFO)", "A DEVICE", "A SOCKET"; a symbolic link is followed),
// "" for a regular file or none. open_unit refuses the kinds a read or write
// would wait on or that cannot be repositioned (all but a directory, which it
// names itself, and a character device such as /dev/null); inputs that must
// be files of their own (a deck, a restart file) refuse every one.
std::string not_regular_kind(const std::string& path);

// Reads the whole regular file PATH into BYTES without ever waiting: the file
// is opened without blocking and checked by its descriptor. False when it
// cannot be read, WHY then saying so ("IT CANNOT BE OPENED (reason)", "IT IS
// A NAMED PIPE (FIFO), NOT A REGULAR FILE", "IT CANNOT BE READ (reason)").
bool read_regular_file(const std::string& path, std::string& bytes, std::string& why);

// Makes sure standard input, output and error are open, on /dev/null where
// they were closed, so that no file the run opens takes their numbers (a
// closed standard output would otherwise send the console's lines into the
// first file opened, the deck). Called once at start-up, before anything is
// opened; standard_input_was_closed tells the console dialogue why its
// answers end.
void guard_standard_descriptors();
bool standard_input_was_closed();

// Records read from a formatted sequential unit since it was opened or
// rewound: the line number of the last record read (0 when not open).
long records_read(int unit);
// True once a write, flush or close of an output file has failed, so that
// the run can end with a non-zero status although the file is incomplete.
bool output_failed();
// Clears that flag for the next run in the same process.
void reset_output_failed();

// Formatted sequential: one record is one line (the newline is added).
void write_record(int unit, std::string_view text);
// A process that must write nothing of its own (a worker of golt-mpi while
// it runs its share of an element loop: the host writes every file and the
// console): every formatted record goes nowhere, and no unit is opened by
// a write.
void mute_records(bool muted);
// Reads one record without its line end. Returns false at end of file.
bool read_record(int unit, std::string& line);
// The same with the record held to at most `max` characters: a longer line
// is not read to its end (an endless line costs no memory) and gives
// TooLong, counted as a record so that records_read names its line.
enum class RecordRead { Record, End, TooLong };
RecordRead read_record_bounded(int unit, std::string& line, std::size_t max);

// Unformatted sequential.
void write_unformatted(int unit, const void* data, std::size_t bytes);
// Reads the next record; copies at most `bytes` of it. Returns false at end of file.
bool read_unformatted(int unit, void* data, std::size_t bytes);

// Direct access, records numbered from 1, each `recl` bytes long.
void write_direct(int unit, std::int64_t record, const void* data, std::size_t bytes);
bool read_direct(int unit, std::int64_t record, void* data, std::size_t bytes);

// Byte stream.
void write_stream(int unit, const void* data, std::size_t bytes);
std::size_t read_stream(int unit, void* data, std::size_t bytes);

}  // namespace golt::fio
