#include "platform/text_stream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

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
  va_list args;
  va_start(args, format);
  std::string text = FormatArgs(format, args);
  va_end(args);
  Write(text.data(), text.size());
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
