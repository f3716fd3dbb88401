// Storing a settings record as the printer's default (level 2) and global
// default (level 8). The spooler counts every stored change per printer;
// that counter is how other processes learn of the change.
#include <algorithm>
#include <new>
#include <type_traits>
#include <vector>

#include "common/printer/devmode_form.h"
#include "common/printer/printer_devmode.h"
#include "common/printer/record_fit.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/version.h"

template <typename DM>
BOOL CPrinterDevmode::Store(std::span<const BYTE> record, bool global) {
  using Form = orvane::DevmodeForm<DM>;
  if (!orvane::RecordFits(std::is_same_v<DM, DEVMODEW>, record))
    return platform::Fail(ERROR_INVALID_DATA);
  try {
    const typename Form::Name name = Form::MakeName(PrinterName());
    orvane::ScopedPrinter printer;
    if (!Form::Open(printer, name, PRINTER_ALL_ACCESS)) return FALSE;

    DWORD needed = 0;
    Form::Get(printer.get(), 2, nullptr, 0, &needed);
    if (needed < sizeof(typename Form::Info2)) return FALSE;
    std::vector<BYTE> info_bytes(needed);
    if (!Form::Get(printer.get(), 2, info_bytes.data(), needed, &needed)) return FALSE;
    auto* info = reinterpret_cast<typename Form::Info2*>(info_bytes.data());

    // The driver writes its whole record over the one it merges, so the copy
    // is at least that long whatever the incoming record claims.
    LONG driver_size = Form::Properties(printer.get(), name, nullptr, nullptr, 0);
    if (driver_size <= 0) return platform::Fail(ERROR_INVALID_DATA);
    std::vector<BYTE> work(std::max(record.size(), static_cast<std::size_t>(driver_size)), 0);
    std::copy(record.begin(), record.end(), work.begin());
    auto* merged = reinterpret_cast<DM*>(work.data());

    if (!ValidateDevmode(merged)) return platform::Fail(ERROR_INVALID_DATA);
    if (!MergeDevmode(printer.get(), merged)) return FALSE;
    if (platform::DevmodeSize(merged) > work.size()) return platform::Fail(ERROR_INVALID_DATA);

    auto* previous = info->pDevMode;
    info->pDevMode = merged;
    if (!Form::Set(printer.get(), 2, info_bytes.data())) return FALSE;

    if (global && platform::CurrentVersion().major >= 5) {
      typename Form::Info8 global_info{merged};
      if (!Form::Set(printer.get(), 8, reinterpret_cast<BYTE*>(&global_info))) {
        // Put the old default back so the printer never keeps half a change.
        DWORD error = GetLastError();
        info->pDevMode = previous;
        Form::Set(printer.get(), 2, info_bytes.data());
        return platform::Fail(error);
      }
    }
    return TRUE;
  } catch (const std::bad_alloc&) {
    return platform::Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

BOOL CPrinterDevmode::SetDefaultDevmodeA(std::span<const BYTE> record, bool global) {
  return Store<DEVMODEA>(record, global);
}

BOOL CPrinterDevmode::SetDefaultDevmodeW(std::span<const BYTE> record, bool global) {
  return Store<DEVMODEW>(record, global);
}
