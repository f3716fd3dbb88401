// Memory for a page of pixels. A page-sized block is mapped with its pages
// faulted in by one call: first touching 2.5 MB a 4 KB page at a time costs
// more than the pass that fills it. Smaller blocks come from the heap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::gdi {

class PageMemory {
 public:
  PageMemory() = default;
  // Zeroed bytes, or with zeroed false whatever the memory held; empty when
  // out of memory.
  explicit PageMemory(std::size_t bytes, bool zeroed = false);
  ~PageMemory();
  PageMemory(PageMemory&& other) noexcept;
  PageMemory& operator=(PageMemory&& other) noexcept;
  PageMemory(const PageMemory&) = delete;
  PageMemory& operator=(const PageMemory&) = delete;

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void Release();

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

}  // namespace platform::gdi
