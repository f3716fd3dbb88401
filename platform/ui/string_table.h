// A program's string table as data: texts by number, loaded as the host's
// LoadString does (a missing number is a failed load, not an empty text).
//
// Use: const StringTable kStrings{{101, "Card Jam"}, {301, "A Card has..."}};
//      std::string title; if (!kStrings.Load(101, title)) { ... }
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/types.h"

namespace platform::ui {

class StringTable {
 public:
  StringTable() = default;
  StringTable(std::initializer_list<std::pair<const UINT, std::string>> entries)
      : entries_(entries) {}

  void Add(UINT id, std::string text) { entries_[id] = std::move(text); }
  // True and the text when the table has the number; out is untouched otherwise.
  bool Load(UINT id, std::string& out) const {
    auto it = entries_.find(id);
    if (it == entries_.end()) return false;
    out = it->second;
    return true;
  }
  bool Has(UINT id) const { return entries_.count(id) != 0; }
  std::size_t size() const { return entries_.size(); }

 private:
  std::map<UINT, std::string> entries_;
};

}  // namespace platform::ui
