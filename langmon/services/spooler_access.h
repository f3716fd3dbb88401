// What the monitor asks of the spooler, in the project's own types, over the
// spooler calls in force: a printer's stored values and its queue.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/text.h"
#include "platform/base/types.h"

namespace langmon {

// Stores bytes as a binary value of an open printer; false when refused.
bool StorePrinterValue(HANDLE printer, std::string_view name, std::span<const std::uint8_t> bytes);
// The status words of the first count jobs of an open printer's queue;
// empty when the queue is empty or cannot be read.
std::vector<std::uint32_t> QueueJobStates(HANDLE printer, std::uint32_t count);
// A value of the named printer as text up to its first NUL; none when the
// printer or the value cannot be read.
std::optional<std::string> ReadPrinterValue(platform::WStringView printer,
                                            platform::WStringView value_name);

}  // namespace langmon
