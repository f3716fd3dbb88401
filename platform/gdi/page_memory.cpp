/*
 * Hands out a byte block from the heap below 512 KB, or from an anonymous mapping whose pages are
 * populated in one call, and records which, so Release frees it the same way. For example, 2.5 MB
 * is mapped and 100 KB comes from the heap. Failure in either path leaves data null and size zero.
 * Moves pass ownership and leave the source empty.
 */
#include "platform/gdi/page_memory.h"

#include <sys/mman.h>

#include <new>
#include <utility>

namespace platform::gdi {
namespace {

// Below this the heap serves (and checking builds watch its bounds).
constexpr std::size_t kMapFrom = 512 * 1024;

}  // namespace

PageMemory::PageMemory(std::size_t bytes, bool zeroed) : size_(bytes) {
  if (bytes == 0) return;
  if (bytes < kMapFrom) {
    data_ =
        zeroed ? new (std::nothrow) std::uint8_t[bytes]() : new (std::nothrow) std::uint8_t[bytes];
  } else {
    // A fresh mapping is zero anyway.
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p != MAP_FAILED) {
      data_ = static_cast<std::uint8_t*>(p);
      mapped_ = true;
    }
  }
  // Failure keeps size from reporting bytes that are not held.
  if (!data_) size_ = 0;
}

PageMemory::~PageMemory() { Release(); }

PageMemory::PageMemory(PageMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

PageMemory& PageMemory::operator=(PageMemory&& other) noexcept {
  // Guards self-move, which would otherwise release the block being kept.
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void PageMemory::Release() {
  if (mapped_)
    munmap(data_, size_);
  else
    delete[] data_;
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

}  // namespace platform::gdi
