#include "profile/launcher/document_properties.h"

#include <algorithm>
#include <new>
#include <vector>

#include "common/devmode/settings_merge.h"
#include "common/devmode/settings_record.h"
#include "platform/base/devmode.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/spooler/spooler.h"

namespace launcher {
namespace {

template <typename Info2>
std::span<const std::uint8_t> StoredRecord(const std::vector<std::uint8_t>& info) {
  const auto* record = reinterpret_cast<const Info2*>(info.data())->pDevMode;
  if (!record) return {};
  return {reinterpret_cast<const std::uint8_t*>(record), platform::DevmodeSize(record)};
}

// Reads the printer's level-2 information into `info` and returns its
// settings record, or nothing.
std::span<const std::uint8_t> ReadStoredRecord(HANDLE printer, devmode::Form form,
                                               std::vector<std::uint8_t>& info) {
  auto get = form == devmode::Form::Wide ? &GetPrinterW : &GetPrinterA;
  DWORD needed = 0;
  get(printer, 2, nullptr, 0, &needed);
  if (needed < std::max(sizeof(PRINTER_INFO_2W), sizeof(PRINTER_INFO_2A))) return {};
  info.resize(needed);
  if (!get(printer, 2, info.data(), needed, &needed)) return {};
  return form == devmode::Form::Wide ? StoredRecord<PRINTER_INFO_2W>(info)
                                     : StoredRecord<PRINTER_INFO_2A>(info);
}

}  // namespace

LONG DocumentProperties(devmode::Form form, HANDLE printer, std::u16string_view device_name,
                        std::uint8_t* out, std::span<const std::uint8_t> in, DWORD mode) {
  if (mode == 0) return static_cast<LONG>(devmode::RecordSize(form));
  // The settings dialog belongs to the user-interface work still to come;
  // until then a prompt is answered as if the user cancelled it.
  if (mode & DM_IN_PROMPT) return IDCANCEL;
  if (!(mode & DM_OUT_BUFFER)) return IDOK;
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  try {
    // No card list here: the rendering driver resolves the form when it
    // builds its device, so the form fields stay as merged.
    const devmode::FormResolver no_forms;
    devmode::SettingsRecord record(form);
    if (!devmode::BuildDefaultSettings(no_forms, record, device_name)) return -1;

    std::vector<std::uint8_t> info;
    std::span<const std::uint8_t> stored = ReadStoredRecord(printer, form, info);
    if (!stored.empty()) devmode::MergeSettings(no_forms, record, stored);
    if ((mode & DM_IN_BUFFER) && !in.empty() && !devmode::MergeSettings(no_forms, record, in)) {
      return -1;
    }
    // `in` may be `out` itself: it is only written once the merge is done.
    std::copy(record.bytes().begin(), record.bytes().end(), out);
    return IDOK;
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
}

}  // namespace launcher
