// Byte patterns, scripted streams and slot handling shared by the record
// access tests.
#ifndef TESTS_RECORD_ACCESS_TEST_UTIL_H_
#define TESTS_RECORD_ACCESS_TEST_UTIL_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "msgbase/message_base.h"
#include "msgbase/record_access.h"
#include "platform/platform.h"

// `size` bytes that repeat only every 251 bytes, so that a record moved from
// or to the wrong position shows; `salt` tells files apart.
inline std::string Pattern(size_t size, int salt) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + salt * 101 + 11) % 251);
  return bytes;
}

// `bytes` with the bytes from `at` on replaced by `with`.
inline std::string Replaced(std::string bytes, size_t at, const std::string& with) {
  bytes.replace(at, with.size(), with);
  return bytes;
}

inline std::string BytesOf(const void* p, size_t size) { return std::string(static_cast<const char*>(p), size); }

inline void OpenSlot(BaseFile& slot, std::unique_ptr<SharedFile> stream) {
  slot.stream = std::move(stream);
  slot.open = slot.stream ? 1 : 0;
  slot.failed = slot.stream ? 0 : 1;
}

inline void CloseSlot(BaseFile& slot) {
  slot.stream.reset();
  slot.open = 0;
  slot.failed = 0;
}

// Puts every slot of the program back to closed.
inline void CloseAllSlots() {
  CloseMessageBase();
  for (BaseFile& slot : AuxFiles) CloseSlot(slot);
  CloseSlot(Record9711File);
  CloseSlot(Record400File);
}

// A stream over bytes the test holds, which records every seek and can be
// told to refuse positions or to write only part of a record.
class ScriptedFile : public SharedFile {
 public:
  explicit ScriptedFile(std::string* bytes) : bytes_(bytes) {}
  bool refuseSeeks = false;
  size_t writeLimit = SIZE_MAX;  // bytes a Write takes at most
  std::vector<uint64_t> seeks;

  bool Seek(uint64_t offset) override {
    seeks.push_back(offset);
    if (refuseSeeks) return false;
    position_ = offset;
    return true;
  }
  size_t Read(void* buffer, size_t size) override {
    if (position_ >= bytes_->size()) return 0;
    size_t n = std::min<uint64_t>(size, bytes_->size() - position_);
    std::memcpy(buffer, bytes_->data() + position_, n);
    position_ += n;
    return n;
  }
  size_t ReadAt(uint64_t offset, void* buffer, size_t size, bool*) override {
    if (offset >= bytes_->size()) return 0;
    size_t n = std::min<uint64_t>(size, bytes_->size() - offset);
    std::memcpy(buffer, bytes_->data() + offset, n);
    return n;
  }
  size_t Write(const void* buffer, size_t size) override {
    size_t n = std::min(size, writeLimit);
    if (position_ + n > bytes_->size()) bytes_->resize(position_ + n, '\0');
    std::memcpy(bytes_->data() + position_, buffer, n);
    position_ += n;
    return n;
  }
  bool GetSize(uint64_t* size) override {
    *size = bytes_->size();
    return true;
  }
  FileIdentity Identity() override { return {}; }
  const std::string& LastError() const override { return noError_; }

 private:
  std::string* bytes_;
  uint64_t position_ = 0;
  std::string noError_;
};

#endif  // TESTS_RECORD_ACCESS_TEST_UTIL_H_
