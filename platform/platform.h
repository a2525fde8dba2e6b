// The only door to the operating system. Everything the program needs from
// the machine (files shared with a running BBS, the console, the clock,
// today's date, the heap, the PC text screen, the BIOS video and keyboard
// services) goes through one Platform object, so that tests can put an
// in-memory FakePlatform in its place.
#ifndef PLATFORM_PLATFORM_H_
#define PLATFORM_PLATFORM_H_

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Where a file lies: device and inode on POSIX, volume serial number and
// file index on Windows. Two names lead to the same file exactly when both
// identities are known and equal, whatever the spelling, links included.
struct FileIdentity {
  bool known = false;
  uint64_t volume = 0;
  uint64_t file = 0;
};

inline bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return a.known && b.known && a.volume == b.volume && a.file == b.file;
}

// One open file of the message base. Other programs may read and write the
// same file while it is open here.
class SharedFile {
 public:
  virtual ~SharedFile() = default;
  // Moves the position to `offset` bytes from the start of the file.
  // Returns false when the system refuses the position.
  virtual bool Seek(uint64_t offset) = 0;
  // Reads up to `size` bytes at the position and moves past them. Returns the
  // number of bytes read: fewer than `size` at the end of the file or on an
  // error; LastError() tells the two apart.
  virtual size_t Read(void* buffer, size_t size) = 0;
  // Reads up to `size` bytes from `offset` on, whatever the position, which
  // it leaves unknown: Seek before the next Read or Write. Several threads
  // may read one file so at once, each into memory of its own, while no
  // thread calls any other member of the file. Returns the number of bytes
  // read: fewer than `size` at the end of the file or on an error, which
  // sets `*failed` and leaves LastError alone (one text for every thread
  // would not be safe): to learn the system's reason, read again with Read.
  virtual size_t ReadAt(uint64_t offset, void* buffer, size_t size, bool* failed) = 0;
  // Writes `size` bytes at the position and moves past them. Returns the
  // number of bytes written: fewer than `size` on an error. A file opened
  // for reading only writes nothing.
  virtual size_t Write(const void* buffer, size_t size) = 0;
  // The size of the file at this moment; false when the system cannot tell.
  virtual bool GetSize(uint64_t* size) = 0;
  virtual FileIdentity Identity() = 0;
  // The system's text for the failure of the latest Seek, Read, Write or
  // GetSize ("Input/output error"); empty when it succeeded. Reaching the
  // end of the file is no failure.
  virtual const std::string& LastError() const = 0;
};

// A report being written. Bytes reach it exactly as given; line-end
// translation is TextStream's job.
//
// A report that is a regular file, or new, is written to a file of its own
// beside the old one and takes the old one's place only when Commit has
// completed it: until then, and for ever when the run stops first, the old
// report stays as it was. A report that is no regular file (a device, a
// FIFO, a terminal) is written in place.
class OutputFile {
 public:
  // Without a successful Commit, a report written beside the old one is
  // removed; one written in place keeps what reached it.
  virtual ~OutputFile() = default;
  virtual void Write(const char* bytes, size_t size) = 0;
  // Pushes every byte to the file, to the disk where the system allows it,
  // and puts the report in its place. Returns false when any write since the
  // file was created failed (a full disk, an I/O error) or the report could
  // not be put in place; the old report then stays as it was. Later writes
  // are ignored.
  virtual bool Commit() = 0;
};

// What a new report may never write or replace: the files of `files`.
struct ProtectedFiles {
  std::vector<FileIdentity> files;
};

// Where a report would be created: the directory that would hold it and the
// name it would have there, once every link on the way is followed. The
// directory is not known when the system cannot tell.
struct OutputPlace {
  FileIdentity directory;
  std::string leaf;
};

struct CreatedOutput {
  enum Outcome { kCreated, kProtected, kFailed };
  Outcome outcome = kFailed;
  std::unique_ptr<OutputFile> file;  // kCreated only
  std::string reason;                // kFailed: the system's text
  // kCreated: the partial files of runs that stopped before they completed
  // this report, removed from beside it as it was created.
  int staleRemoved = 0;
};

// BIOS video segments of the text screen memory.
constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonochromeSegment = 0xB000;
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;
constexpr size_t kScreenBytes = kScreenRows * kScreenColumns * 2;  // 4,000

class Platform {
 public:
  virtual ~Platform() = default;

  // Files. Every file of the base must be a regular file: a directory, a
  // device or a FIFO fails the open as a missing file does. A name that is
  // absent as written is looked for case-insensitively in its directory, as
  // DOS would find it.
  //
  // OpenShared opens an existing file for reading and writing ("r+b")
  // without keeping other programs from opening it (deny-none); null on
  // failure, also when the file may not be written.
  virtual std::unique_ptr<SharedFile> OpenShared(const char* name) = 0;
  // The same for reading only, still deny-none: nothing can reach the file
  // through it, and files that may be read but not written open too.
  virtual std::unique_ptr<SharedFile> OpenSharedForReading(const char* name) = 0;
  // The identity of the file or directory at `path` (links followed); not
  // known when there is none.
  virtual FileIdentity IdentifyPath(const char* path) = 0;
  // Creates the report `name`, or replaces an existing one (see OutputFile).
  // A report that would write, replace or hide one of `keep` is refused
  // (kProtected) before anything is created or changed; an empty name fails
  // as a missing folder does.
  virtual CreatedOutput CreateOutput(const char* name, const ProtectedFiles& keep) = 0;
  // Where CreatesReportsAside, many reports may be created one after
  // another with CreateReportAside on one thread of the run's own while
  // another writes and commits those created before; the console is left
  // to that one (ConsoleStaleRemoved). Else CreateOutput only.
  virtual bool CreatesReportsAside() const { return false; }
  virtual CreatedOutput CreateReportAside(const char* name, const ProtectedFiles& keep) {
    return CreateOutput(name, keep);
  }
  // Many reports made durable together. After HoldReports, a report's
  // Commit writes it whole and checks every write, but leaves it beside the
  // old report (removed should the run stop) until CommitHeldReports, which
  // pushes all of them to the disk in one sync, puts each in its place and
  // then syncs each folder once: a sync for every report would cost more
  // than the reports. Returns the held reports that could not be put in
  // place, by their number (below), with the system's reason; every other
  // one is in place. Commits after it are single again.
  struct HeldFailure {
    size_t held;
    std::string reason;
  };
  // `whenSynced`, when given, is called once the reports are on the disk and
  // before the first is put in place: the old reports that the commit
  // before replaced may be let go until then (LetGoReplacedReports).
  virtual void HoldReports() {}
  virtual std::vector<HeldFailure> CommitHeldReports(const std::function<void()>& whenSynced) {
    if (whenSynced) whenSynced();
    return {};
  }
  // Where the platform can (CommitsHeldReportsAside), a run that holds many
  // reports may put them in place in batches as it goes, on a thread of its
  // own: CommitHeldSoFar does for the reports held so far what
  // CommitHeldReports does, and the hold goes on. It may run while another
  // thread commits new reports and creates others. A held report's number
  // in the failures of either is that of its Commit: every Commit after
  // HoldReports takes the next, from 0, whether its report was held,
  // written in place or not written. Else CommitHeldSoFar puts nothing in
  // place.
  virtual bool CommitsHeldReportsAside() const { return false; }
  virtual std::vector<HeldFailure> CommitHeldSoFar(const std::function<void()>& whenSynced) {
    if (whenSynced) whenSynced();
    return {};
  }
  // Starts each report held since the last call on its way to the disk,
  // without waiting for it: for the thread that puts them in place in
  // batches, between two, so that the next batch's sync finds them written.
  virtual void WriteHeldReports() {}
  // The old reports that CommitHeldReports (or CommitHeldSoFar) replaced
  // are still held open, so that the system frees their space only as they
  // are let go, which on some disks waits for the device file by file. Lets
  // go of part `part` (from 0) of `parts`: it may run on a worker, each part
  // on one thread, all of them before the next CommitHeldReports or
  // CommitHeldSoFar puts a report in place (its whenSynced may wait for
  // them); touches nothing else. What is not let go is at the end
  // of the run.
  virtual void LetGoReplacedReports(size_t part, size_t parts) {
    (void)part;
    (void)parts;
  }
  // Where CreateOutput(name) would put the report. This form splits the
  // name at its last "/" and follows no link.
  virtual OutputPlace LocateOutput(const char* name);
  // The system's reason ("No space left on device") why the latest report
  // could not be written or put in place; empty when none failed or the
  // system gave none.
  virtual std::string LastReportError() { return ""; }
  // The system's reason ("Too many open files") why the latest OpenShared
  // or OpenSharedForReading failed on a file that is there; empty after a
  // success, for a missing file and for one that is no regular file.
  virtual std::string LastOpenError() { return ""; }
  // True when the path exists, as a file or as a directory.
  virtual bool PathExists(const char* path) = 0;
  // Makes the directory `path` unless it is one already (its parent must
  // exist). False with the system's text in `*reason` when it is no
  // directory and could not be made.
  virtual bool MakeDirectory(const char* path, std::string* reason);

  // Opens the standard input, output and error streams that are closed on
  // the null device, so that no file the program opens later takes their
  // place. Called before any file is opened.
  virtual void ClaimStandardStreams() = 0;
  // Where the system keeps the command line as Unicode (Windows): sets
  // `*text` to argument `index` (0 is the program) as it was typed and
  // returns true. Returns false where arguments are plain bytes (POSIX).
  virtual bool UnicodeArgument(int index, std::u32string* text) = 0;

  // Standard output and the exit status.
  virtual void WriteConsole(const char* bytes, size_t size) = 0;
  // Standard error: the lines a quiet run still writes.
  virtual void WriteErrorStream(const char* bytes, size_t size) = 0;
  // Ends the program with `status`: flushes standard output, puts the
  // terminal back as it was found, removes the file of a report that was not
  // committed and closes every open file.
  [[noreturn]] virtual void ExitProgram(int status) = 0;

  // Calendar clock in whole seconds since 1 January 1970.
  virtual int64_t ReadClockSeconds() = 0;
  // Today's date: four-digit year, month 1 to 12, day 1 to 31.
  virtual void GetToday(int* year, int* month, int* day) = 0;
  // The local date and time of day in one reading: the date as GetToday
  // gives it, the hour 0 to 23 and the minute 0 to 59.
  virtual void GetLocalTime(int* year, int* month, int* day, int* hour, int* minute) = 0;

  // Heap blocks. Allocate returns null when no memory is left.
  virtual void* Allocate(size_t size) = 0;
  virtual void Release(void* block) = 0;
  // Every block Allocate gave is released or never used again: their memory
  // may serve the next blocks. For a run that counts one board after another,
  // so that each board's nodes take the pages the last one's had.
  virtual void ForgetBlocks() {}

  // Working memory in large pieces, apart from the heap blocks above: the
  // search indexes of the tally lists. Pieces start on a 64-byte boundary;
  // real platforms back pieces of 2 MB and more with huge pages where the
  // system offers them, since a search reaches all over them. Null when no
  // memory is left.
  virtual void* AllocateWorkspace(size_t size) = 0;
  virtual void ReleaseWorkspace(void* piece) = 0;
  // True when AllocateWorkspace and ReleaseWorkspace may be called from
  // several threads at once, as Allocate, Release and ForgetBlocks on one
  // of them; else the callers take them one at a time.
  virtual bool WorkspaceFromAnyThread() const { return false; }

  // BIOS video services (INT 10h) and text screen memory.
  virtual int GetVideoMode() = 0;  // function 0Fh: 0 to 255
  // The 4,000 bytes of screen memory at kColourSegment or kMonochromeSegment;
  // null for any other segment.
  virtual uint8_t* VideoMemory(uint16_t segment) = 0;
  virtual void SetCursorPosition(int row, int column) = 0;     // function 02h, page 0
  virtual void SetCursorType(int startLine, int endLine) = 0;  // function 01h
  // Functions 06h (up) and 07h (down) on the memory of the current mode:
  // moves the window's rows by `lines` and blanks the rows that come in with
  // `attribute`; 0 lines, or more lines than the window has, blanks it all.
  virtual void ScrollWindow(bool up, int lines, int attribute, int top, int left, int bottom, int right) = 0;
  // Brings the real display up to date with screen memory and the cursor.
  // Called after every operation that changed cells, the cursor or its shape.
  virtual void PresentScreen() = 0;

  // BIOS keyboard services (INT 16h): function 01h and function 00h.
  // Key codes carry the character in the low byte and the scan code in the
  // high byte.
  virtual bool KeyReady() = 0;
  virtual uint16_t ReadKey() = 0;
};

// The platform in use: DefaultPlatform() until SetPlatform() names another.
Platform& GetPlatform();
// Puts `platform` in use; null goes back to DefaultPlatform().
void SetPlatform(Platform* platform);
// The real platform of this system.
Platform& DefaultPlatform();

// Ends the program with `status` through the platform. The one place where
// the program stops.
[[noreturn]] void StopProgram(int status);

// What StopProgram runs once before it ends the program (null: nothing):
// the run's own completion of work that is whole, such as reports held.
void SetBeforeStop(void (*hook)());

// The console's line for the partial files of stopped runs that creating
// the report `name` removed, if any.
void ConsoleStaleRemoved(const CreatedOutput& created, const char* name);

// A quiet console: ConsoleWrite and ConsolePrint write nothing on standard
// output; of what they are given, only the lines that tell of a failure or a
// warning (those that begin "Error", "Warning", "Invalid Board Number!",
// "Please supply" or "quorix:") go to standard error, one line each, a line
// left unended by a stop ended there. Off: everything goes to standard
// output, as ever.
void SetQuietConsole(bool quiet);

// printf-style text to standard output.
#if defined(__GNUC__)
#define QUORIX_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define QUORIX_PRINTF(f, a)
#endif
void ConsolePrint(const char* format, ...) QUORIX_PRINTF(1, 2);
// vsnprintf into a string of any length; empty on a format error.
std::string FormatArgs(const char* format, va_list args);
void ConsoleWrite(const char* text);

// The BIOS scroll on 80x25 cell memory, shared by the real and the fake
// platform. The corners are taken as given; the caller has checked them.
void ScrollCells(uint8_t* cells, bool up, int lines, int attribute, int top, int left, int bottom, int right);

#endif  // PLATFORM_PLATFORM_H_
