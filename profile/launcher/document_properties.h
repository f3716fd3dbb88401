// The settings records the driver's user-interface module hands out: the
// printer's default (its stored record merged onto the model defaults) with
// an incoming record merged on top under DM_IN_BUFFER.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "common/devmode/settings_layout.h"
#include "platform/base/types.h"

namespace launcher {

// Answers a document-properties request for one form. `in` is the incoming
// record's bytes (empty for none); `out` receives the whole record. Returns
// IDOK, IDCANCEL, the record size for mode 0, or -1 with the last error set.
LONG DocumentProperties(devmode::Form form, HANDLE printer, std::u16string_view device_name,
                        std::uint8_t* out, std::span<const std::uint8_t> in, DWORD mode);

}  // namespace launcher
