// A text-mode output stream over an OutputFile, as a DOS C library writes a
// file opened with "w": every "\n" reaches the file as CR LF, every other
// byte (the form feed included) as it is. A stream for reading on today's
// systems keeps "\n" as it is. The bytes are the same on every
// system. The file completes the report only on Close: a stream dropped
// without it leaves the old report as it was (see OutputFile).
#ifndef PLATFORM_TEXT_STREAM_H_
#define PLATFORM_TEXT_STREAM_H_

#include <cstddef>
#include <memory>
#include <vector>

#include "platform.h"  // relative: found as well where it is installed

class TextStream {
 public:
  explicit TextStream(std::unique_ptr<OutputFile> file, bool dosLineEnds = true);
  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  void Write(const char* text, size_t size);
  void Write(const char* text);
  void Print(const char* format, ...) QUORIX_PRINTF(2, 3);
  // The stream's line end as it reaches the file ("\r\n" or "\n"), and
  // bytes whose lines already end so, written as they are: for text made
  // in bulk, which need not be scanned again.
  const char* LineEnd() const { return dosLineEnds_ ? "\r\n" : "\n"; }
  void WriteAsIs(const char* bytes, size_t size);
  // Completes the report (OutputFile::Commit) and closes it. Returns false
  // when any write failed or the report could not be put in place. Later
  // writes are dropped.
  bool Close();

 private:
  std::unique_ptr<OutputFile> file_;
  bool dosLineEnds_;
  std::vector<char> pending_;  // scratch for the translated bytes of one write
};

#endif  // PLATFORM_TEXT_STREAM_H_
