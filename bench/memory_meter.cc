/*
 * Replaces the global operator new and delete forms below with wrappers around malloc,
 * aligned_alloc and free that count live heap bytes and their high-water mark. Each allocation
 * passes through counted(), which adds the block's usable size (at least the request) to live and
 * raises peak. release() subtracts the same usable size before freeing, so the two figures
 * balance. The counters are relaxed atomics, read through live_bytes() and peak_bytes();
 * reset_peak() restarts the high-water mark from the current live count.
 */
#include "memory_meter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace maradune::bench {
namespace {

std::atomic<std::size_t> live{0};
std::atomic<std::size_t> peak{0};

void* counted(void* block) {
  if (block == nullptr) return nullptr;
  // fetch_add returns the old total, so adding the size again gives the total including this
  // block. The usable size is counted instead of the request so that release() can subtract the
  // same figure without knowing the request.
  const std::size_t now = live.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
                          malloc_usable_size(block);
  std::size_t high = peak.load(std::memory_order_relaxed);
  // On failure compare_exchange_weak reloads high with the current peak, so the loop ends once
  // peak holds now or a larger value stored by another thread.
  while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
  }
  return block;
}

void* allocate(std::size_t size) {
  // A zero-byte request still takes one byte, so operator new returns a distinct non-null pointer.
  void* block = counted(std::malloc(size == 0 ? 1 : size));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* allocate_aligned(std::size_t size, std::align_val_t align) {
  const auto alignment = static_cast<std::size_t>(align);
  void* block =
      counted(std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment));
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void release(void* block) noexcept {
  if (block == nullptr) return;
  live.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

std::size_t live_bytes() { return live.load(std::memory_order_relaxed); }
std::size_t peak_bytes() { return peak.load(std::memory_order_relaxed); }
void reset_peak() { peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace maradune::bench

using maradune::bench::allocate;
using maradune::bench::allocate_aligned;
using maradune::bench::release;

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// The nothrow forms turn the bad_alloc of a failed allocation into a null return.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align) {
  return allocate_aligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return allocate_aligned(size, align);
}
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
