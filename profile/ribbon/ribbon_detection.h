// Asking the printer which ribbon is installed: a fresh "RibbonInfo" read,
// answered by the language monitor, and its "Type" item.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ribbon {

// The "RibbonInfo" text of the printer, read fresh: any stored value is
// discarded first so the language monitor asks the printer. Nothing when the
// printer cannot be opened or the read fails.
std::optional<std::string> ReadRibbonInfo(const std::string& printer);

// What detection reads: ReadRibbonInfo, or the reader a test put in place.
std::optional<std::string> RequestRibbonInfo(const std::string& printer);
// Test hook for the printer boundary: replaces the "RibbonInfo" read; an
// empty reader restores the spooler's.
using RibbonInfoReader = std::function<std::optional<std::string>(const std::string& printer)>;
void SetRibbonInfoReaderForTesting(RibbonInfoReader reader);

// The number of the "Type" item: the first "Type", the first "=" after it,
// the value up to the next "," or ";" (shorter than 32 characters), read as a
// decimal integer. Nothing when there is no such item.
std::optional<int> ParseRibbonType(const std::string& ribbon_info);

}  // namespace ribbon
