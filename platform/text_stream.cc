#include "platform/text_stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

TextStream::TextStream(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {
  pending_.reserve(256);
}

TextStream::~TextStream() { Close(); }

void TextStream::Write(const char* text, size_t size) {
  if (!file_) return;
  const char* end = text + size;
  while (text < end) {
    const char* lineEnd = static_cast<const char*>(std::memchr(text, '\n', end - text));
    if (lineEnd == nullptr) {
      pending_.append(text, end);
      break;
    }
    pending_.append(text, lineEnd);
    pending_.append("\r\n", 2);
    text = lineEnd + 1;
  }
  Drain();
}

void TextStream::Write(const char* text) { Write(text, std::strlen(text)); }

void TextStream::Print(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(length) < sizeof small) {
    va_end(again);
    Write(small, static_cast<size_t>(length));
    return;
  }
  std::vector<char> large(static_cast<size_t>(length) + 1);
  std::vsnprintf(large.data(), large.size(), format, again);
  va_end(again);
  Write(large.data(), static_cast<size_t>(length));
}

void TextStream::Drain() {
  if (!pending_.empty()) file_->Write(pending_.data(), pending_.size());
  pending_.clear();
}

bool TextStream::Close() {
  if (!file_) return true;
  Drain();
  bool ok = file_->Close();
  file_.reset();
  return ok;
}
