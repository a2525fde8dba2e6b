/*
 * Passes text to an output file, widening line feeds to CR LF when DOS line ends are on. Formatted
 * and C-string writes go through the sized Write, while WriteAsIs skips the translation. The file
 * pointer doubles as the open flag: Close commits the file and drops it.
 */
#include "platform/text_stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

TextStream::TextStream(std::unique_ptr<OutputFile> file, bool dosLineEnds)
    : file_(std::move(file)), dosLineEnds_(dosLineEnds) {}

TextStream::~TextStream() = default;  // dropping the file abandons an uncommitted report

void TextStream::Write(const char* text, size_t size) {
  if (!file_) return;
  if (!dosLineEnds_) {
    file_->Write(text, size);
    return;
  }
  // The buffer only grows and is reused by later calls; "a\nb" needs room for 6 bytes and fills 4.
  if (pending_.size() < 2 * size) pending_.resize(2 * size);  // each byte becomes at most two
  char* out = pending_.data();
  const char* end = text + size;
  while (text < end) {
    const char* lineEnd = static_cast<const char*>(std::memchr(text, '\n', static_cast<size_t>(end - text)));
    const char* stop = lineEnd ? lineEnd : end;
    std::memcpy(out, text, static_cast<size_t>(stop - text));
    out += stop - text;
    if (lineEnd == nullptr) break;
    *out++ = '\r';
    *out++ = '\n';
    text = lineEnd + 1;
  }
  // An empty text leaves `out` at the start, and the file gets no write.
  if (out != pending_.data()) file_->Write(pending_.data(), static_cast<size_t>(out - pending_.data()));
}

void TextStream::WriteAsIs(const char* bytes, size_t size) {
  if (file_) file_->Write(bytes, size);
}

void TextStream::Write(const char* text) { Write(text, std::strlen(text)); }

void TextStream::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatArgs(format, args);
  va_end(args);
  Write(text.data(), text.size());
}

bool TextStream::Close() {
  // A second Close finds no file and returns true, even if the first returned false.
  if (!file_) return true;
  bool ok = file_->Commit();
  file_.reset();
  return ok;
}
