// The two forms of the settings record as the spooler's A and W calls see
// them, so each operation on a default record is written once.
#pragma once

#include <cstddef>
#include <string>

#include "common/printer/printer_handle.h"
#include "common/printer/record_fit.h"
#include "platform/base/devmode.h"
#include "platform/base/text.h"
#include "platform/spooler/spooler.h"

namespace orvane {

template <typename DM>
struct DevmodeForm;

template <>
struct DevmodeForm<DEVMODEA> {
  static constexpr std::size_t kPublicSize = kNarrowPublicBytes;
  static constexpr std::size_t kSizeOffset = platform::kDevmodeASizeOffset;
  using Name = std::string;
  using Info2 = PRINTER_INFO_2A;
  using Info8 = PRINTER_INFO_8A;

  static Name MakeName(const std::string& ansi) { return ansi; }
  static bool Open(ScopedPrinter& printer, const Name& name, DWORD access) {
    return printer.OpenA(name.c_str(), access);
  }
  static LONG Properties(HANDLE printer, const Name& name, DEVMODEA* out, const DEVMODEA* in,
                         DWORD mode) {
    return DocumentPropertiesA(nullptr, printer, name.c_str(), out, in, mode);
  }
  static BOOL Get(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
    return GetPrinterA(printer, level, buffer, size, needed);
  }
  static BOOL Set(HANDLE printer, DWORD level, BYTE* info) {
    return SetPrinterA(printer, level, info, 0);
  }
};

template <>
struct DevmodeForm<DEVMODEW> {
  static constexpr std::size_t kPublicSize = kWidePublicBytes;
  static constexpr std::size_t kSizeOffset = platform::kDevmodeWSizeOffset;
  using Name = platform::WString;
  using Info2 = PRINTER_INFO_2W;
  using Info8 = PRINTER_INFO_8W;

  // The wide calls get the name in a buffer of 256 characters.
  static Name MakeName(const std::string& ansi) {
    Name wide = platform::AnsiToWide(ansi);
    if (wide.size() > 255) wide.resize(255);
    return wide;
  }
  static bool Open(ScopedPrinter& printer, const Name& name, DWORD access) {
    return printer.OpenW(name.c_str(), access);
  }
  static LONG Properties(HANDLE printer, const Name& name, DEVMODEW* out, const DEVMODEW* in,
                         DWORD mode) {
    return DocumentPropertiesW(nullptr, printer, name.c_str(), out, in, mode);
  }
  static BOOL Get(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed) {
    return GetPrinterW(printer, level, buffer, size, needed);
  }
  static BOOL Set(HANDLE printer, DWORD level, BYTE* info) {
    return SetPrinterW(printer, level, info, 0);
  }
};

// dmDriverExtra of a record whose length fields are known to be readable.
template <typename DM>
inline std::size_t DriverExtra(const DM* record) {
  return platform::LoadLE16(reinterpret_cast<const BYTE*>(record) + DevmodeForm<DM>::kSizeOffset +
                            2);
}

}  // namespace orvane
