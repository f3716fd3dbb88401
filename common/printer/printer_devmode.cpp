#include "common/printer/printer_devmode.h"

#include <cstdio>

#include "common/printer/devmode_form.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace {

// Fails with code unless the failing call already said why.
BOOL FailKeeping(DWORD code) {
  if (GetLastError() == ERROR_SUCCESS) SetLastError(code);
  return FALSE;
}

// The driver merges the record onto its defaults and writes it back over
// itself; only IDOK counts.
template <typename DM>
BOOL MergeInPlace(HANDLE printer, const std::string& printer_name, DM* record) {
  using Form = orvane::DevmodeForm<DM>;
  if (!record) return platform::Fail(ERROR_INVALID_PARAMETER);
  SetLastError(ERROR_SUCCESS);
  if (Form::Properties(printer, Form::MakeName(printer_name), record, record,
                       DM_IN_BUFFER | DM_OUT_BUFFER) != IDOK) {
    return FailKeeping(ERROR_INVALID_DATA);
  }
  return TRUE;
}

}  // namespace

template <typename DM>
DM* CPrinterDevmode::GetDefault(DWORD mode, const DM* input) {
  using Form = orvane::DevmodeForm<DM>;
  const typename Form::Name name = Form::MakeName(PrinterName());
  orvane::ScopedPrinter printer;
  if (!Form::Open(printer, name, PRINTER_ACCESS_USE)) return nullptr;

  SetLastError(ERROR_SUCCESS);
  LONG size = Form::Properties(printer.get(), name, nullptr, nullptr, 0);
  if (size <= 0) {
    FailKeeping(ERROR_INVALID_DATA);
    return nullptr;
  }
  BYTE* buffer = Scratch(static_cast<std::size_t>(size));
  if (!buffer) return nullptr;
  auto* record = reinterpret_cast<DM*>(buffer);
  LONG answer = Form::Properties(printer.get(), name, record, input, mode);
  if (answer != IDOK) {
    FailKeeping(answer == IDCANCEL ? ERROR_CANCELLED : ERROR_INVALID_DATA);
    return nullptr;
  }
  // Everything after this reads the record by its own length fields, so they
  // must describe a record that fits what the driver said it would write.
  std::size_t length = platform::DevmodeSize(record);
  if (length < Form::kPublicSize || length > static_cast<std::size_t>(size)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  return record;
}

DEVMODEA* CPrinterDevmode::GetDefaultDevmodeA(bool prompt) {
  return GetDefault<DEVMODEA>(DM_OUT_BUFFER | (prompt ? DM_IN_PROMPT : 0), nullptr);
}

DEVMODEW* CPrinterDevmode::GetDefaultDevmodeW(bool prompt) {
  return GetDefault<DEVMODEW>(DM_OUT_BUFFER | (prompt ? DM_IN_PROMPT : 0), nullptr);
}

DEVMODEW* CPrinterDevmode::GetDefaultDevmodeW(const DEVMODEW* input) {
  DWORD mode = DM_IN_PROMPT | DM_OUT_BUFFER | (input ? DM_IN_BUFFER : 0);
  return GetDefault<DEVMODEW>(mode, input);
}

template <typename DM>
BOOL CPrinterDevmode::Validate(const DM* record) {
  if (!record) return platform::Fail(ERROR_INVALID_PARAMETER);
  const DM* current = GetDefault<DM>(DM_OUT_BUFFER, nullptr);
  if (!current) return FALSE;
  if (orvane::DriverExtra(current) != orvane::DriverExtra(record))
    return platform::Fail(ERROR_INVALID_DATA);
  return TRUE;
}

BOOL CPrinterDevmode::ValidateDevmode(const DEVMODEA* record) { return Validate(record); }
BOOL CPrinterDevmode::ValidateDevmode(const DEVMODEW* record) { return Validate(record); }

BOOL CPrinterDevmode::MergeDevmode(HANDLE printer, DEVMODEA* record) {
  return MergeInPlace(printer, PrinterName(), record);
}
BOOL CPrinterDevmode::MergeDevmode(HANDLE printer, DEVMODEW* record) {
  return MergeInPlace(printer, PrinterName(), record);
}

void CPrinterDevmode::DisplayWindowsError() {
  // Programs built with this class may run without a display; the dialog
  // programs put the same text in a message box.
  DWORD code = GetLastError();
  if (code == ERROR_SUCCESS) return;
  std::fprintf(stderr, "%s\n", platform::ErrorText(code));
}
