// The context a settings page runs with: the open printer, its name and a
// copy of the settings record. Both ends of the block point at the block
// itself; a page finds the block through the page description and works on
// it only while both marks hold, so a stale or foreign pointer is refused.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "platform/base/types.h"

namespace ribbon {

inline constexpr std::size_t kRecordAreaBytes = 1472;
// The page reads the first this many bytes of the narrow record.
inline constexpr std::size_t kPageRecordMinimum = 736;

struct PageContext {
  PageContext* first_mark = nullptr;
  HANDLE printer = nullptr;
  const char* printer_name = nullptr;
  char help_file[261] = {};  // empty: help requests do nothing
  std::array<BYTE, kRecordAreaBytes> record{};
  std::size_t record_size = 0;
  PageContext* second_mark = nullptr;

  void Mark() { first_mark = second_mark = this; }
  bool Valid() const { return first_mark == this && second_mark == this; }
  std::span<BYTE> Record() { return {record.data(), record_size}; }
};

// The page description a page is created with; only its application data
// is set, and it points to the context.
struct PageDescription {
  void* app_data = nullptr;
};

// The context behind a description, or null when it is missing or its marks
// do not hold.
inline PageContext* ContextOf(const PageDescription* page) {
  if (!page || !page->app_data) return nullptr;
  auto* context = static_cast<PageContext*>(page->app_data);
  return context->Valid() ? context : nullptr;
}

}  // namespace ribbon
