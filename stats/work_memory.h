// Working memory of a whole board's count, taken from the platform's
// workspace so that tests can make it run out: a growable array of plain
// values, and storage for texts that never moves what it holds. The lists of
// a board take their texts on worker threads (stats/workers.h), so the
// platform is asked for one piece at a time, whatever thread asks.
#ifndef STATS_WORK_MEMORY_H_
#define STATS_WORK_MEMORY_H_

#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

#include "platform/platform.h"

// The lock of the workspace calls. They are short and, with many boards'
// tables growing on workers at once, frequent: a waiting thread spins a
// while before it gives its processor up, rather than sleeping in the
// system at every call.
class WorkspaceLock {
 public:
  void lock() {
    for (int spins = 0; taken_.exchange(true, std::memory_order_acquire); ++spins) {
      while (taken_.load(std::memory_order_relaxed)) {
        if (++spins >= kSpins) {
          std::this_thread::yield();
          spins = 0;
        }
      }
    }
  }
  void unlock() { taken_.store(false, std::memory_order_release); }

 private:
  static constexpr int kSpins = 1000;
  std::atomic<bool> taken_{false};
};

inline WorkspaceLock& WorkspaceMutex() {
  static WorkspaceLock lock;
  return lock;
}

// The platform's AllocateWorkspace and ReleaseWorkspace, one call at a time
// unless the platform takes them from any thread.
inline void* TakeWorkspace(size_t size) {
  Platform& platform = GetPlatform();
  if (platform.WorkspaceFromAnyThread()) return platform.AllocateWorkspace(size);
  std::lock_guard<WorkspaceLock> lock(WorkspaceMutex());
  return platform.AllocateWorkspace(size);
}

inline void GiveBackWorkspace(void* piece) {
  Platform& platform = GetPlatform();
  if (platform.WorkspaceFromAnyThread()) return platform.ReleaseWorkspace(piece);
  std::lock_guard<WorkspaceLock> lock(WorkspaceMutex());
  platform.ReleaseWorkspace(piece);
}

template <typename T>
class WorkArray {
  static_assert(std::is_trivially_copyable_v<T>, "WorkArray holds plain values");
  static_assert(alignof(T) <= 64, "workspace pieces start on a 64-byte boundary");

 public:
  WorkArray() = default;
  WorkArray(const WorkArray&) = delete;
  WorkArray& operator=(const WorkArray&) = delete;
  WorkArray(WorkArray&& other) noexcept { Swap(other); }
  WorkArray& operator=(WorkArray&& other) noexcept {
    if (this != &other) {
      Release();
      Swap(other);
    }
    return *this;
  }
  ~WorkArray() { Release(); }

  // Room for at least `wanted` values; those held stay. False when no
  // memory is left (nothing changes then).
  bool Reserve(size_t wanted) {
    if (wanted <= capacity_) return true;
    // Exactly what is wanted the first time; twice as much when growing.
    size_t capacity = capacity_ == 0 ? (wanted < 16 ? 16 : wanted) : capacity_;
    while (capacity < wanted) capacity *= 2;
    if (capacity > static_cast<size_t>(-1) / sizeof(T)) return false;
    T* data = static_cast<T*>(TakeWorkspace(capacity * sizeof(T)));
    if (data == nullptr) return false;
    if (size_ > 0) std::memcpy(data, data_, size_ * sizeof(T));
    if (data_ != nullptr) GiveBackWorkspace(data_);
    data_ = data;
    capacity_ = capacity;
    return true;
  }

  // `size` values; those beyond the old size are not set. False when no
  // memory is left.
  bool Resize(size_t size) {
    if (!Reserve(size)) return false;
    size_ = size;
    return true;
  }

  bool Push(const T& value) {
    if (size_ == capacity_ && !Reserve(size_ + 1)) return false;
    data_[size_++] = value;
    return true;
  }

  void Release() {
    if (data_ != nullptr) GiveBackWorkspace(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

  // `size` values in the memory `other` holds when it holds enough bytes,
  // which spares the first touches of fresh memory; `other` is left empty,
  // and the values are not set. Else as Resize, and `other` stays.
  template <typename U>
  bool ResizeInto(WorkArray<U>& other, size_t size) {
    if (capacity_ >= size || other.capacity_ * sizeof(U) / sizeof(T) < size) return Resize(size);
    Release();
    data_ = reinterpret_cast<T*>(other.data_);
    capacity_ = other.capacity_ * sizeof(U) / sizeof(T);
    size_ = size;
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
    return true;
  }

  void Swap(WorkArray& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  size_t size() const { return size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  template <typename U>
  friend class WorkArray;
  T* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Bytes handed out from large pieces, one after another; what was handed
// out stays where it is until Release.
class ByteArena {
 public:
  ByteArena() = default;
  ByteArena(const ByteArena&) = delete;
  ByteArena& operator=(const ByteArena&) = delete;
  ~ByteArena() { Release(); }

  // Starts with small pieces, each next one twice as large up to the usual
  // size: for one of many small tables at once. Before the first Take only.
  void StartSmall() {
    if (pieces_.size() == 0) nextPiece_ = kFirstSmallPiece;
  }

  // `size` bytes (at most kSmallPieceSize), or null when no memory is left.
  unsigned char* Take(size_t size) {
    if (size > kSmallPieceSize) return nullptr;
    if (pieces_.size() == 0 || used_ + size > pieceSize_) {
      if (!pieces_.Reserve(pieces_.size() + 1)) return nullptr;
      const size_t pieceSize = nextPiece_ < size ? size : nextPiece_;
      void* piece = TakeWorkspace(pieceSize);
      if (piece == nullptr) return nullptr;
      pieces_.Push(static_cast<unsigned char*>(piece));
      pieceSize_ = pieceSize;
      nextPiece_ = pieceSize * 2 < kPieceSize ? pieceSize * 2 : kPieceSize;
      used_ = 0;
    }
    unsigned char* bytes = pieces_[pieces_.size() - 1] + used_;
    used_ += size;
    return bytes;
  }

  void Release() {
    for (size_t i = 0; i < pieces_.size(); ++i) GiveBackWorkspace(pieces_[i]);
    pieces_.Release();
    used_ = 0;
  }

  // The bytes handed out by each arena, and where it hands out the next
  // ones, are the other's.
  void Swap(ByteArena& other) {
    pieces_.Swap(other.pieces_);
    std::swap(used_, other.used_);
    std::swap(pieceSize_, other.pieceSize_);
    std::swap(nextPiece_, other.nextPiece_);
  }

 private:
  static constexpr size_t kPieceSize = size_t{2} << 20;  // a huge page where the system has them
  static constexpr size_t kSmallPieceSize = size_t{16} << 10;
  static constexpr size_t kFirstSmallPiece = size_t{4} << 10;  // after StartSmall
  WorkArray<unsigned char*> pieces_;
  size_t used_ = 0;
  size_t pieceSize_ = kPieceSize;  // of the last piece
  size_t nextPiece_ = kPieceSize;
};

#endif  // STATS_WORK_MEMORY_H_
