// The unit table: unit numbers mapped to open C streams.
//
// Each open unit holds one FILE* and the kind of file it was opened as. All
// files are buffered by stdio; only the console (unit 6) is flushed after
// every record, so that its lines appear at once and in order. Sequential
// files follow the old record rules: a write after a read or a rewind ends
// the file at the current position, so that nothing stale is left behind it.
//
// A unit written without having been opened gets the default file "fort.N"
// (N the unit number) in the working directory, created anew.
//
// A file that is to replace an existing one (open_unit_replacing) is written
// under a temporary name beside it and renamed over it on commit_unit; a run
// that stops before the commit leaves the old file as it was.
//
// Every failure of the layer is reported through fatal(): a write that fails
// (disk full, read-only file), a record of the wrong kind for the unit, a
// corrupted record frame. A unit on which a write has failed is marked, so
// that the report of the failure cannot fail again on the same unit.
#include "base/platform/units.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/platform/stop.hpp"

namespace golt::fio {

namespace {

enum class LastOp : std::uint8_t { None, Read, Write };

struct Unit {
  std::FILE* fp = nullptr;
  std::string path;
  Form form = Form::Formatted;
  Access access = Access::Sequential;
  std::size_t recl = 0;
  bool console = false;   // stdin/stdout: never closed
  bool writable = true;
  bool failed = false;    // a write failed; further writes are dropped
  LastOp last = LastOp::None;
  long records_read = 0;
  char* line = nullptr;   // getline buffer of formatted reads
  std::size_t line_cap = 0;
  std::string temp_path;  // open_unit_replacing: the file written until the commit
  int guard = -1;         // its guard against a second signal
};

struct Table {
  std::unordered_map<int, std::unique_ptr<Unit>> units;
  Unit* cached = nullptr;   // the unit of the last lookup (most writes go to one unit)
  int cached_number = 0;
  bool output_failed = false;
};

Table& table() {
  static Table t;
  return t;
}

std::string describe(int unit, const Unit& u) {
  std::string s = "UNIT " + std::to_string(unit);
  if (!u.path.empty()) s += " (" + u.path + ")";
  return s;
}

Unit* find(int unit) {
  Table& t = table();
  if (t.cached && t.cached_number == unit) return t.cached;
  auto it = t.units.find(unit);
  if (it == t.units.end()) return nullptr;
  t.cached = it->second.get();
  t.cached_number = unit;
  return t.cached;
}

// The console units exist from start-up without an open.
Unit* console_unit(int unit) {
  if (unit != CONSOLE_IN && unit != CONSOLE_OUT) return nullptr;
  auto u = std::make_unique<Unit>();
  u->console = true;
  if (unit == CONSOLE_IN) {
    u->fp = stdin;
    u->writable = false;
  } else {
    u->fp = stdout;
  }
  Unit* p = u.get();
  table().units[unit] = std::move(u);
  table().cached = nullptr;
  return p;
}

Unit* lookup(int unit) {
  if (Unit* u = find(unit)) return u;
  return console_unit(unit);
}

void release(Unit& u) {
  std::free(u.line);
  u.line = nullptr;
  u.line_cap = 0;
}

// Marks the unit as failed and stops the run with the system's reason. The
// stop message goes to the console and the listing: when the console itself
// has failed (standard output on a full device), it goes to standard error.
[[noreturn]] void write_failure(int unit, Unit& u, int err) {
  u.failed = true;
  table().output_failed = true;
  if (u.console) {
    const std::string line = std::string(" *** WRITE ERROR ON THE CONSOLE (STANDARD OUTPUT, UNIT ") +
                             std::to_string(unit) + "): " + std::strerror(err) + "\n";
    std::fputs(line.c_str(), stderr);
  }
  fatal("*** WRITE ERROR ON " + describe(unit, u) + ": " + std::strerror(err), EXIT_FATAL);
}

[[noreturn]] void misuse(int unit, const Unit& u, const char* what) {
  fatal("*** " + describe(unit, u) + " IS NOT OPEN FOR " + what, EXIT_FATAL);
}

void check_kind(int unit, const Unit& u, Form form, Access access, const char* what) {
  if (u.form != form || u.access != access) misuse(unit, u, what);
}

// Switching a stdio stream between reading and writing needs a seek.
void switch_to(Unit& u, LastOp op) {
  if (u.last != op && u.last != LastOp::None && !u.console) std::fseek(u.fp, 0, SEEK_CUR);
  u.last = op;
}

// Before a sequential write: the stream is switched to writing and, when the
// previous operation was not a write, the file ends at the current position.
bool prepare_sequential_write(Unit& u) {
  if (u.last == LastOp::Write || u.console) {
    u.last = LastOp::Write;
    return true;
  }
  std::fseek(u.fp, 0, SEEK_CUR);
  u.last = LastOp::Write;
  off_t pos = ftello(u.fp);
  if (pos < 0) return true;   // not seekable (a pipe): nothing to cut
  struct stat st;
  if (fstat(fileno(u.fp), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > pos) {
    std::fflush(u.fp);
    if (ftruncate(fileno(u.fp), pos) != 0) return false;
  }
  return true;
}

// The unit to write on: opened as "fort.N" when it was never opened.
Unit* unit_for_write(int unit, Form form, Access access, const char* what) {
  Unit* u = lookup(unit);
  if (!u) {
    OpenSpec how;
    how.path = "fort." + std::to_string(unit);
    how.status = Status::Replace;
    how.form = form;
    how.access = access;
    std::string error;
    if (!open_unit(unit, how, &error)) fatal("*** " + error, EXIT_FATAL);
    u = find(unit);
  }
  if (u->failed) return nullptr;
  if (!u->writable) misuse(unit, *u, "WRITING");
  check_kind(unit, *u, form, access, what);
  return u;
}

// The unit to read from: a unit that was never opened reads its default
// file when that exists.
Unit* unit_for_read(int unit, Form form = Form::Formatted, Access access = Access::Sequential) {
  Unit* u = lookup(unit);
  if (u) return u;
  std::string path = "fort." + std::to_string(unit);
  if (!file_exists(path)) return nullptr;
  OpenSpec how;
  how.path = path;
  how.status = Status::Old;
  how.form = form;
  how.access = access;
  if (!open_unit(unit, how, nullptr)) return nullptr;
  return find(unit);
}

void put_le32(unsigned char* b, std::uint32_t v) {
  b[0] = static_cast<unsigned char>(v);
  b[1] = static_cast<unsigned char>(v >> 8);
  b[2] = static_cast<unsigned char>(v >> 16);
  b[3] = static_cast<unsigned char>(v >> 24);
}

std::uint32_t get_le32(const unsigned char* b) {
  return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
         std::uint32_t(b[3]) << 24;
}

// Flushes and closes one unit's stream; false when buffered data was lost.
// The temporary file of a replacement never committed is removed: the file
// it was to replace stays as it was.
bool close_stream(Unit& u) {
  bool ok = true;
  if (u.console) {
    if (u.fp == stdout && std::fflush(stdout) != 0 && !u.failed) ok = false;
  } else if (u.fp) {
    bool had_error = std::ferror(u.fp) && u.last == LastOp::Write;
    if (std::fclose(u.fp) != 0 || had_error) ok = u.failed;   // a reported failure counts once
  }
  u.fp = nullptr;
  if (!u.temp_path.empty()) {
    std::remove(u.temp_path.c_str());
    release_file_guard(u.guard);
    u.temp_path.clear();
    u.guard = -1;
    ok = true;   // nothing the user keeps was lost
  }
  release(u);
  return ok;
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool file_exists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

namespace {

const char* kind_of(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "A DIRECTORY";
  if (S_ISFIFO(mode)) return "A NAMED PIPE (FIFO)";
  if (S_ISSOCK(mode)) return "A SOCKET";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "A DEVICE";
  return "NOT A REGULAR FILE";
}

bool standard_input_closed = false;

}  // namespace

std::string not_regular_kind(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return {};
  return kind_of(st.st_mode);
}

bool read_regular_file(const std::string& path, std::string& bytes, std::string& why) {
  bytes.clear();
  why.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::string("IT CANNOT BE OPENED (") + std::strerror(errno) + ")";
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) why = std::string("IT CANNOT BE OPENED (") + std::strerror(errno) + ")";
  else if (!S_ISREG(st.st_mode)) why = std::string("IT IS ") + kind_of(st.st_mode) + ", NOT A REGULAR FILE";
  char buffer[1 << 16];
  while (why.empty()) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) bytes.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0) break;
    else if (errno != EINTR) why = std::string("IT CANNOT BE READ (") + std::strerror(errno) + ")";
  }
  ::close(fd);
  return why.empty();
}

void guard_standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      // A lower number was free too: it is filled on its own turn.
      dup2(opened, fd);
      ::close(opened);
    }
    if (fd == 0) standard_input_closed = true;
  }
}

bool standard_input_was_closed() { return standard_input_closed; }

bool open_unit(int unit, const OpenSpec& how, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "CANNOT OPEN '" + how.path + "' ON UNIT " + std::to_string(unit) + ": " + why;
    return false;
  };
  if (how.access == Access::Direct && how.recl == 0) return fail("direct access needs a record length");

  std::FILE* fp = nullptr;
  bool writable = true;
  if (how.status == Status::Scratch) {
    fp = std::tmpfile();
    if (!fp) return fail(std::strerror(errno));
  } else {
    if (how.path.empty()) return fail("no file name");
    struct stat st;
    bool exists = ::stat(how.path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return fail("it is a directory");
    // A named pipe or a socket would wait for a partner (and cannot be
    // rewound), a block device is no file of the run: none is opened.
    if (exists && !S_ISREG(st.st_mode) && !S_ISCHR(st.st_mode)) {
      std::string kind = kind_of(st.st_mode);
      for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return fail("it is " + kind + ", not a regular file");
    }
    if (exists) {
      // One file on one unit only: two streams on one file would corrupt it.
      for (auto& [n, other] : table().units) {
        struct stat ost;
        if (n != unit && other->fp && !other->console && fstat(fileno(other->fp), &ost) == 0 &&
            same_file(st, ost))
          return fail("the file is already open on unit " + std::to_string(n));
      }
    }
    const char* mode = nullptr;
    switch (how.status) {
      case Status::Old:
        if (!exists) return fail("the file does not exist");
        mode = "r+b";
        break;
      case Status::New:
        if (exists) return fail("the file already exists");
        mode = "w+xb";
        break;
      case Status::Replace: mode = "w+b"; break;
      case Status::Unknown: mode = exists ? "r+b" : "w+b"; break;
      case Status::Scratch: break;
    }
    fp = std::fopen(how.path.c_str(), mode);
    if (!fp && exists && (errno == EACCES || errno == EROFS) && mode[0] == 'r') {
      // A read-only file can still be read.
      fp = std::fopen(how.path.c_str(), "rb");
      writable = false;
    }
    if (!fp) return fail(std::strerror(errno));
  }

  close_unit(unit);
  auto u = std::make_unique<Unit>();
  u->fp = fp;
  u->path = how.status == Status::Scratch ? std::string() : how.path;
  u->form = how.form;
  u->access = how.access;
  u->recl = how.recl;
  u->writable = writable;
  if (how.append && how.access != Access::Direct) {
    std::fseek(fp, 0, SEEK_END);
    u->last = LastOp::Write;   // appending never cuts the file
  }
  table().units[unit] = std::move(u);
  table().cached = nullptr;
  return true;
}

bool open_unit_replacing(int unit, const std::string& path, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = "CANNOT OPEN '" + path + "' ON UNIT " + std::to_string(unit) + ": " + why;
    return false;
  };
  if (path.empty()) return fail("no file name");
  const auto slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = dir + "." + name + ".new-XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return fail(std::strerror(errno));
  // mkstemp makes the file private; give it the mode a new file gets.
  const mode_t mask = umask(0);
  umask(mask);
  (void)fchmod(fd, 0666 & ~mask);
  std::FILE* fp = fdopen(fd, "w+b");
  if (!fp) {
    const int err = errno;
    ::close(fd);
    std::remove(temp.c_str());
    return fail(std::strerror(err));
  }
  close_unit(unit);
  auto u = std::make_unique<Unit>();
  u->fp = fp;
  u->path = path;
  u->temp_path = temp;
  u->guard = guard_file(temp, fd, 0, true);
  table().units[unit] = std::move(u);
  table().cached = nullptr;
  return true;
}

void commit_unit(int unit) {
  Unit* u = find(unit);
  if (!u || u->temp_path.empty()) return;
  if (std::rename(u->temp_path.c_str(), u->path.c_str()) != 0)
    fatal("*** CANNOT REPLACE " + u->path + " BY THE NEW FILE " + u->temp_path + ": " +
              std::strerror(errno),
          EXIT_FATAL);
  release_file_guard(u->guard);
  u->guard = -1;
  u->temp_path.clear();
}

void close_unit(int unit, bool delete_file) {
  Unit* u = find(unit);
  if (!u) return;
  std::string path = u->path;
  bool console = u->console;
  if (!u->temp_path.empty()) delete_file = false;   // `path` is not this unit's file yet
  bool ok = close_stream(*u);
  table().units.erase(unit);
  table().cached = nullptr;
  if (delete_file && !console && !path.empty()) std::remove(path.c_str());
  if (!ok) {
    table().output_failed = true;
    fatal("*** WRITE ERROR ON UNIT " + std::to_string(unit) + " (" + path + "): the file is incomplete",
          EXIT_FATAL);
  }
}

bool is_open(int unit) { return find(unit) != nullptr || unit == CONSOLE_IN || unit == CONSOLE_OUT; }

std::string unit_path(int unit) {
  Unit* u = find(unit);
  return u ? u->path : std::string();
}

int unit_descriptor(int unit) {
  Unit* u = find(unit);
  return u && u->fp && !u->console ? fileno(u->fp) : -1;
}

void rewind_unit(int unit) {
  Unit* u = find(unit);
  if (!u || u->console) return;
  if (u->last == LastOp::Write && std::fflush(u->fp) != 0) write_failure(unit, *u, errno);
  std::rewind(u->fp);
  u->last = LastOp::None;
  u->records_read = 0;
}

void flush_unit(int unit) {
  Unit* u = find(unit);
  if (!u) {
    if (unit == CONSOLE_OUT) std::fflush(stdout);
    return;
  }
  if (u->fp && !u->failed && u->writable && std::fflush(u->fp) != 0) write_failure(unit, *u, errno);
}

void flush_all() {
  std::fflush(stdout);
  for (auto& [n, u] : table().units)
    if (u->fp && !u->failed && u->writable && std::fflush(u->fp) != 0) write_failure(n, *u, errno);
}

void close_all() {
  Table& t = table();
  // Close in a copy of the numbers: a failure report writes to the console
  // unit, which may be created in the table meanwhile.
  std::vector<int> numbers;
  for (auto& [n, u] : t.units) numbers.push_back(n);
  std::vector<std::string> lost;
  for (int n : numbers) {
    auto it = t.units.find(n);
    if (it == t.units.end()) continue;
    Unit& u = *it->second;
    if (!close_stream(u)) lost.push_back(describe(n, u));
    t.units.erase(it);
  }
  t.cached = nullptr;
  std::fflush(stdout);
  for (const std::string& what : lost) {
    t.output_failed = true;
    std::string msg = " *** WRITE ERROR ON " + what + ": the file is incomplete\n";
    std::fputs(msg.c_str(), stdout);
    std::fputs(msg.c_str(), stderr);
  }
  std::fflush(stdout);
}

bool output_failed() { return table().output_failed; }
void reset_output_failed() { table().output_failed = false; }

long records_read(int unit) {
  Unit* u = find(unit);
  return u ? u->records_read : 0;
}

namespace {
bool records_muted = false;
}  // namespace

void mute_records(bool muted) { records_muted = muted; }

void write_record(int unit, std::string_view text) {
  if (records_muted) return;
  Unit* u = unit_for_write(unit, Form::Formatted, Access::Sequential, "FORMATTED SEQUENTIAL OUTPUT");
  if (!u) return;
  if (!prepare_sequential_write(*u)) write_failure(unit, *u, errno);
  std::FILE* fp = u->fp;
  if ((!text.empty() && fwrite_unlocked(text.data(), 1, text.size(), fp) != text.size()) ||
      putc_unlocked('\n', fp) == EOF)
    write_failure(unit, *u, errno);
  if (u->console && std::fflush(fp) != 0) write_failure(unit, *u, errno);
}

bool read_record(int unit, std::string& line) {
  Unit* u = unit_for_read(unit);
  if (!u || !u->fp || (u->console && u->fp == stdout)) return false;
  if (u->form != Form::Formatted || u->access != Access::Sequential)
    misuse(unit, *u, "FORMATTED SEQUENTIAL INPUT");
  if (unit == CONSOLE_IN) std::fflush(stdout);   // the prompt first
  switch_to(*u, LastOp::Read);
  errno = 0;
  ssize_t n = getline(&u->line, &u->line_cap, u->fp);
  if (n < 0) {
    if (std::ferror(u->fp) && errno == EINTR) {
      // A signal ended the wait (see InterruptibleWait): no record.
      clearerr(u->fp);
      return false;
    }
    if (std::ferror(u->fp) && errno != 0)
      fatal("*** READ ERROR ON " + describe(unit, *u) + ": " + std::strerror(errno), EXIT_FATAL);
    return false;
  }
  std::size_t len = static_cast<std::size_t>(n);
  if (len > 0 && u->line[len - 1] == '\n') --len;
  if (len > 0 && u->line[len - 1] == '\r') --len;   // a deck written with CR LF line ends
  line.assign(u->line, len);
  ++u->records_read;
  return true;
}

RecordRead read_record_bounded(int unit, std::string& line, std::size_t max) {
  line.clear();
  Unit* u = unit_for_read(unit);
  if (!u || !u->fp || (u->console && u->fp == stdout)) return RecordRead::End;
  if (u->form != Form::Formatted || u->access != Access::Sequential)
    misuse(unit, *u, "FORMATTED SEQUENTIAL INPUT");
  if (unit == CONSOLE_IN) std::fflush(stdout);
  switch_to(*u, LastOp::Read);
  std::FILE* fp = u->fp;
  errno = 0;
  // At most max + 1 characters are kept: one more than a record may hold
  // tells a line that is too long, and a CR before the line end is dropped.
  bool any = false;
  int c = 0;
  while ((c = getc_unlocked(fp)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() > max) {
      ++u->records_read;
      return RecordRead::TooLong;
    }
    line.push_back(static_cast<char>(c));
  }
  if (c == EOF) {
    if (std::ferror(fp) && errno != 0)
      fatal("*** READ ERROR ON " + describe(unit, *u) + ": " + std::strerror(errno), EXIT_FATAL);
    if (!any) return RecordRead::End;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++u->records_read;
  return line.size() > max ? RecordRead::TooLong : RecordRead::Record;
}

void write_unformatted(int unit, const void* data, std::size_t bytes) {
  Unit* u = unit_for_write(unit, Form::Unformatted, Access::Sequential, "UNFORMATTED SEQUENTIAL OUTPUT");
  if (!u) return;
  if (bytes > 0x7fffffffu) fatal("*** RECORD TOO LONG FOR " + describe(unit, *u), EXIT_FATAL);
  if (!prepare_sequential_write(*u)) write_failure(unit, *u, errno);
  unsigned char marker[4];
  put_le32(marker, static_cast<std::uint32_t>(bytes));
  if (fwrite_unlocked(marker, 1, 4, u->fp) != 4 ||
      (bytes > 0 && fwrite_unlocked(data, 1, bytes, u->fp) != bytes) ||
      fwrite_unlocked(marker, 1, 4, u->fp) != 4)
    write_failure(unit, *u, errno);
}

bool read_unformatted(int unit, void* data, std::size_t bytes) {
  Unit* u = unit_for_read(unit, Form::Unformatted, Access::Sequential);
  if (!u || !u->fp || u->console) return false;
  check_kind(unit, *u, Form::Unformatted, Access::Sequential, "UNFORMATTED SEQUENTIAL INPUT");
  switch_to(*u, LastOp::Read);
  unsigned char head[4];
  std::size_t got = fread_unlocked(head, 1, 4, u->fp);
  if (got == 0) return false;
  auto corrupt = [&](const char* what) {
    fatal("*** " + describe(unit, *u) + ": " + what, EXIT_FATAL);
  };
  if (got != 4) corrupt("truncated record");
  std::uint32_t len = get_le32(head);
  if (len < bytes) corrupt("the record is shorter than the data asked for");
  if (bytes > 0 && fread_unlocked(data, 1, bytes, u->fp) != bytes) corrupt("truncated record");
  if (len > bytes && std::fseek(u->fp, static_cast<long>(len - bytes), SEEK_CUR) != 0)
    corrupt("truncated record");
  unsigned char tail[4];
  if (fread_unlocked(tail, 1, 4, u->fp) != 4 || get_le32(tail) != len) corrupt("corrupted record frame");
  return true;
}

void write_direct(int unit, std::int64_t record, const void* data, std::size_t bytes) {
  Unit* u = lookup(unit);
  if (!u) fatal("*** UNIT " + std::to_string(unit) + " IS NOT OPEN FOR DIRECT ACCESS", EXIT_FATAL);
  if (u->failed) return;
  if (!u->writable) misuse(unit, *u, "WRITING");
  check_kind(unit, *u, Form::Unformatted, Access::Direct, "DIRECT ACCESS");
  if (record < 1) fatal("*** " + describe(unit, *u) + ": record number " + std::to_string(record), EXIT_FATAL);
  if (bytes > u->recl)
    fatal("*** " + describe(unit, *u) + ": " + std::to_string(bytes) + " bytes exceed the record length " +
              std::to_string(u->recl),
          EXIT_FATAL);
  u->last = LastOp::Write;
  if (fseeko(u->fp, static_cast<off_t>(record - 1) * static_cast<off_t>(u->recl), SEEK_SET) != 0)
    write_failure(unit, *u, errno);
  if (bytes > 0 && fwrite_unlocked(data, 1, bytes, u->fp) != bytes) write_failure(unit, *u, errno);
  static const char zeros[4096] = {};
  for (std::size_t rest = u->recl - bytes; rest > 0;) {
    std::size_t n = rest < sizeof zeros ? rest : sizeof zeros;
    if (fwrite_unlocked(zeros, 1, n, u->fp) != n) write_failure(unit, *u, errno);
    rest -= n;
  }
}

bool read_direct(int unit, std::int64_t record, void* data, std::size_t bytes) {
  Unit* u = lookup(unit);
  if (!u || !u->fp || u->console) return false;
  check_kind(unit, *u, Form::Unformatted, Access::Direct, "DIRECT ACCESS");
  if (record < 1 || bytes > u->recl)
    fatal("*** " + describe(unit, *u) + ": cannot read " + std::to_string(bytes) + " bytes of record " +
              std::to_string(record),
          EXIT_FATAL);
  u->last = LastOp::Read;
  if (fseeko(u->fp, static_cast<off_t>(record - 1) * static_cast<off_t>(u->recl), SEEK_SET) != 0)
    return false;
  return bytes == 0 ? true : fread_unlocked(data, 1, bytes, u->fp) == bytes;
}

void write_stream(int unit, const void* data, std::size_t bytes) {
  Unit* u = unit_for_write(unit, Form::Unformatted, Access::Stream, "STREAM OUTPUT");
  if (!u) return;
  switch_to(*u, LastOp::Write);
  if (bytes > 0 && fwrite_unlocked(data, 1, bytes, u->fp) != bytes) write_failure(unit, *u, errno);
}

std::size_t read_stream(int unit, void* data, std::size_t bytes) {
  Unit* u = unit_for_read(unit, Form::Unformatted, Access::Stream);
  if (!u || !u->fp || u->console) return 0;
  check_kind(unit, *u, Form::Unformatted, Access::Stream, "STREAM INPUT");
  switch_to(*u, LastOp::Read);
  return fread_unlocked(data, 1, bytes, u->fp);
}

}  // namespace golt::fio
