/*
 * Shows and changes the printer's settings, kept in printer data as ";"-ended entries
 * "name=value,minimum,maximum,shown". Load parses "CurrentSettings" into settings_ and lists each
 * shown setting with its values at the same entry position in "DefaultSettings" and
 * "CurrentSettings". Apply needs a prior Load: it finds rows by pointers into settings_ and writes
 * back only the entries whose text differs from the loaded value.
 */
#include "toolbox/printer_settings.h"

#include <span>

#include "platform/base/log.h"
#include "toolbox/decimal_text.h"
#include "toolbox/strings.h"

namespace {
constexpr int kColumns = 3;
}  // namespace

CPrinterSettings::~CPrinterSettings() = default;

// In "A=1,0,5,1;B=2,0,9,0;", entry 1 is "B=2,0,9,0"; a last entry without its ";" is not found.
bool CPrinterSettings::GetEntry(const std::string& text, int n, std::string* entry) {
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    std::size_t semicolon = text.find(';', start);
    if (semicolon == std::string::npos) return false;
    start = semicolon + 1;
  }
  std::size_t end = text.find(';', start);
  if (end == std::string::npos) return false;
  *entry = text.substr(start, end - start);
  return true;
}

bool CPrinterSettings::GetName(const std::string& entry, std::string* name) {
  std::size_t equals = entry.find('=');
  if (equals == std::string::npos) return false;
  *name = entry.substr(0, equals);
  return true;
}

// Field k counts commas after "=", and field 0 is the value; for "B=2,0,9,0", field 2 is 9. The
// last field runs to the end, and text that is no number reads as 0.
bool CPrinterSettings::GetField(const std::string& entry, int k, int* value) {
  std::size_t at = entry.find('=');
  if (at == std::string::npos) return false;
  ++at;
  for (int i = 0; i < k; ++i) {
    std::size_t comma = entry.find(',', at);
    if (comma == std::string::npos) return false;
    at = comma + 1;
  }
  std::size_t end = entry.find(',', at);
  *value = toolbox::AtoiValue(
      std::string_view(entry).substr(at, end == std::string::npos ? std::string::npos : end - at));
  return true;
}

bool CPrinterSettings::GetField1(const std::string& entry, int* value) {
  return GetField(entry, 1, value);
}
bool CPrinterSettings::GetField2(const std::string& entry, int* value) {
  return GetField(entry, 2, value);
}
bool CPrinterSettings::GetField3(const std::string& entry, int* value) {
  return GetField(entry, 3, value);
}

// Passing through int normalizes the text: " 07" becomes "7".
bool CPrinterSettings::GetValueText(const std::string& entry, std::string* text) {
  int value = 0;
  if (!GetField(entry, 0, &value)) return false;
  *text = std::to_string(value);
  return true;
}

bool CPrinterSettings::Parse(const std::string& text) {
  settings_.clear();
  std::string entry;
  for (int n = 0; GetEntry(text, n, &entry); ++n) {
    auto setting = std::make_unique<CPrinterSetting>();
    // index keeps the entry's position even when earlier entries were dropped, so Load reads the
    // same position in both texts.
    setting->index = n;
    if (GetName(entry, &setting->name) && GetField1(entry, &setting->minimum) &&
        GetField2(entry, &setting->maximum) && GetField3(entry, &setting->shown)) {
      settings_.push_back(std::move(setting));
    }
  }
  return true;
}

bool CPrinterSettings::Load(SettingsListControl& list) {
  const char* value = PrinterDataGet("CurrentSettings", true);
  if (!value) return false;
  const std::string current = value;
  value = PrinterDataGet("DefaultSettings", true);
  if (!value) return false;
  const std::string defaults = value;
  if (!Parse(current)) return false;
  const unsigned headings[kColumns] = {toolbox::IDS_SETTING_COLUMN, toolbox::IDS_DEFAULT_COLUMN,
                                       toolbox::IDS_CURRENT_COLUMN};
  for (int column = 0; column < kColumns; ++column) {
    if (!list.InsertColumn(column, toolbox::LoadString(headings[column]))) return false;
  }
  bool result = true;
  for (const auto& setting : settings_) {
    // Settings with shown below 1 get no row, so Apply never changes them.
    if (setting->shown < 1) continue;
    std::string current_entry, default_entry, current_text, default_text;
    // A row that cannot be read makes the result false, but later rows are still added; a failed
    // append stops the loop.
    if (!GetEntry(current, setting->index, &current_entry) ||
        !GetEntry(defaults, setting->index, &default_entry) ||
        !GetValueText(current_entry, &current_text) ||
        !GetValueText(default_entry, &default_text)) {
      result = false;
      continue;
    }
    setting->loaded_value = current_text;
    if (!list.AppendRow(setting->name, default_text, current_text, setting.get())) {
      result = false;
      break;
    }
  }
  list.SizeColumns();
  return result;
}

bool CPrinterSettings::Apply(SettingsListControl& list) {
  std::string changes;
  // Walking backwards puts later settings first, e.g. "C=4,0,9,1;B=3,0,9,1;". The minimum, maximum
  // and shown values are written as loaded.
  for (auto it = settings_.rbegin(); it != settings_.rend(); ++it) {
    const CPrinterSetting& setting = **it;
    int row = list.FindRow(&setting);
    if (row < 0) continue;
    const std::string current = list.CurrentText(row);
    if (current == setting.loaded_value) continue;
    changes += setting.name + "=" + current + "," + std::to_string(setting.minimum) + "," +
               std::to_string(setting.maximum) + "," + std::to_string(setting.shown) + ";";
  }
  // Nothing changed: success without writing.
  if (changes.empty()) return true;
  const auto* bytes = reinterpret_cast<const BYTE*>(changes.data());
  if (!PrinterDataSet("CurrentSettings", std::span<const BYTE>(bytes, changes.size()))) {
    platform::log::Warning(PrinterName(), 0, "toolbox: cannot store the changed settings");
    return false;
  }
  last_written_ = changes;
  platform::log::Info(PrinterName(), 0, "toolbox: settings changed: " + changes);
  // The read makes the language monitor send the stored settings.
  PrinterDataGet(("InitializeSettings/" + PrinterName()).c_str(), true);
  return true;
}

bool SettingsTable::InsertColumn(int column, const std::string& heading) {
  // Columns must come in order: inserting column 2 into a one-column table fails.
  if (column != static_cast<int>(headings_.size())) return false;
  headings_.push_back(heading);
  return true;
}

bool SettingsTable::AppendRow(const std::string& name, const std::string& default_text,
                              const std::string& current_text, const CPrinterSetting* setting) {
  // The row keeps the setting's address, which is valid until the next Parse clears settings_.
  rows_.push_back({name, default_text, current_text, setting});
  return true;
}

int SettingsTable::FindRow(const CPrinterSetting* setting) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].setting == setting) return static_cast<int>(i);
  }
  return -1;
}
