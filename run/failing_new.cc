#include "run/failing_new.h"

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define QUORIX_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define QUORIX_LEAK_CHECKER 1
#endif
#endif

std::atomic<bool> FailingNew::armed{false};
std::atomic<int64_t> FailingNew::calls{0};
std::atomic<int64_t> FailingNew::failAt{0};

// The program's operator new and delete for the test binary, over malloc.
void* operator new(size_t size) {
  if (FailingNew::armed.load() && ++FailingNew::calls == FailingNew::failAt.load()) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
// The forms that return null instead of throwing (std::stable_sort's buffer
// takes one), over the same malloc, so that their blocks meet the delete
// above; else a sanitizer's own form would hand out what free gives back.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }

void FailingNew::BeginIgnoringLeaks() {
#ifdef QUORIX_LEAK_CHECKER
  __lsan_disable();
#endif
}

void FailingNew::EndIgnoringLeaks() {
#ifdef QUORIX_LEAK_CHECKER
  __lsan_enable();
#endif
}
