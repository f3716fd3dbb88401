/*
 * Reads the printer's and flipper's settings, and writes stored settings back. On the reading
 * side, CDataSettingsOrv chains, once, a module query and then a flipper query that keeps a
 * pointer to the module query. FormatText appends each table entry's range after its value. On the
 * writing side, a CDataSettingsInit loads a printer's stored "CurrentSettings" text in Prepare,
 * and BuildCommand turns each value found there into a setting-write frame. The printer object
 * chains a flipper object that reads the same printer's text with its own table and index offset.
 */
#include "langmon/commands/data_settings.h"

#include <cstdio>
#include <cstring>

#include "langmon/commands/data_queries.h"
#include "langmon/commands/exchange.h"

namespace langmon {
namespace {

constexpr char kEepromSettings[] = "EEprom Settings:";
constexpr char kEepromDefaults[] = "EEprom Defaults:";
constexpr char kFlipperSettings[] = "Flipper EE Settings:";
constexpr char kFlipperDefaults[] = "Flipper EE Defaults:";

}  // namespace

// ---- reading ------------------------------------------------------------------

std::span<const std::uint8_t> CDataSettings::BuildCommand() { LANGMON_STATIC_FRAME("NE"); }

const char* CDataSettings::GetFieldName(int n) {
  // The table bounds the field indexes, so an empty table gives nullptr even for 0.
  if (n < 0 || static_cast<std::size_t>(n) >= table_.size()) return nullptr;
  return table_[static_cast<std::size_t>(n)].name;
}

bool CDataSettings::FormatText() {
  if (!CData::FormatText()) return false;
  std::string& text = mutable_text();
  for (const SettingEntry& entry : table_) {
    // An entry whose name is absent from the text is skipped. One found without a ';' after it
    // fails the whole format, and entries before it stay changed.
    const std::size_t at = text.find(entry.name);
    if (at == std::string::npos) continue;
    const std::size_t semicolon = text.find(';', at);
    if (semicolon == std::string::npos) return false;
    // Three ints of at most 11 characters each, plus the commas and the NUL, need 37 bytes, so 48
    // always holds them. With minimum 1, maximum 10 and shown 5, "Speed=3;" would become
    // "Speed=3,1,10,5;".
    char range[48];
    const int n =
        std::snprintf(range, sizeof range, ",%d,%d,%d", entry.minimum, entry.maximum, entry.shown);
    text.insert(semicolon, range, static_cast<std::size_t>(n));
  }
  return true;
}

CDataSettingsOrv::CDataSettingsOrv() { set_table(PrinterSettingsTable()); }

std::span<const std::uint8_t> CDataSettingsOrv::BuildCommand() { LANGMON_STATIC_FRAME("NE"); }

bool CDataSettingsOrv::Prepare(platform::WStringView full_value_name) {
  CDataSettings::Prepare(full_value_name);
  // A chain already present is kept, so a repeated Prepare neither rebuilds nor duplicates the
  // module and flipper queries.
  if (next()) return true;
  auto modules = std::make_unique<CDataDeviceInfo>();
  // The flipper query keeps a raw pointer to the module query, which the chain owns. The pointer
  // stays valid as long as this object holds the chain.
  modules->set_next(MakeFlipperQuery(modules.get()));
  set_next(std::move(modules));
  return true;
}

// This hook lets the defaults variant chain a defaults flipper query instead.
std::unique_ptr<CData> CDataSettingsOrv::MakeFlipperQuery(CDataDeviceInfo* modules) {
  return std::make_unique<CDataSettingsFlip>(modules);
}

// Either the settings marker or the defaults marker is accepted.
bool CDataSettingsOrv::ParseText() { return StripThroughEither(kEepromSettings, kEepromDefaults); }

std::optional<std::int32_t> CDataSettingsOrv::GetLineShiftSetting() const {
  return GetIntValue(PrinterSettingsTable()[kLineShiftEntry].name);
}

std::span<const std::uint8_t> CDataSettingsOrvDefault::BuildCommand() {
  LANGMON_STATIC_FRAME("Ne");
}

std::unique_ptr<CData> CDataSettingsOrvDefault::MakeFlipperQuery(CDataDeviceInfo* modules) {
  return std::make_unique<CDataSettingsFlipDefault>(modules);
}

std::span<const std::uint8_t> CDataSettingsFlip::BuildCommand() { LANGMON_STATIC_FRAME("NF"); }

bool CDataSettingsFlip::ParseText() {
  // An unreadable module answer counts as a flipper being present.
  bool flipper = true;
  if (modules_) {
    flipper = modules_->HasFlipperModule().value_or(true);
    // The module answer is only asked to decide this; it is no part of the
    // settings text.
    modules_->ClearText();
  }
  // Without a flipper, the empty table makes GetFieldName give nullptr and FormatText add nothing.
  // Returning true keeps a missing flipper from failing the read.
  if (!flipper) {
    set_table({});
    ClearText();
    return true;
  }
  // The table is set on every parse, so it comes back after an earlier parse emptied it.
  set_table(FlipperSettingsTable());
  return StripThroughEither(kFlipperSettings, kFlipperDefaults);
}

std::span<const std::uint8_t> CDataSettingsFlipDefault::BuildCommand() {
  LANGMON_STATIC_FRAME("Nf");
}

// ---- writing ------------------------------------------------------------------

bool CDataSettingsInit::Prepare(platform::WStringView full_value_name) {
  CDataSettings::Prepare(full_value_name);
  const std::size_t slash = full_value_name.find(u'/');
  // The source printer is named by the text after the first "/". Prepare fails without a slash,
  // with an empty name, or with no transport.
  if (slash == platform::WStringView::npos) return false;
  printer_name_ = platform::WString(full_value_name.substr(slash + 1));
  std::optional<platform::WString> printer = GetSourcePrinterName();
  if (!printer || !transport_) return false;
  // The stored value becomes this object's text, from which GetIntValue later reads the values to
  // write.
  std::optional<std::string> source = transport_->ReadPrinterValue(*printer, u"CurrentSettings");
  if (!source) return false;
  mutable_text() = std::move(*source);
  return true;
}

std::optional<platform::WString> CDataSettingsInit::GetSourcePrinterName() const {
  if (printer_name_.empty()) return std::nullopt;
  return printer_name_;
}

int CDataSettingsInit::GetReadMethod() { return kReadNone; }

bool CDataSettingsInit::ParseText() {
  ClearText();
  return true;
}

const char* CDataSettingsInit::GetFieldName(int) { return nullptr; }

std::size_t CDataSettingsInit::AppendSettingFrames(protocol::SettingGroup group, int index_offset,
                                                   std::uint8_t* buffer,
                                                   std::size_t capacity) const {
  // A null buffer only counts, which BuildInto uses to size command_ before filling it. Entries
  // without a value are skipped but still use up their index, so frame indexes follow table
  // positions, not the number of frames written.
  std::size_t total = 0;
  protocol::Bytes frame;
  for (std::size_t i = 0; i < table().size(); ++i) {
    std::optional<std::int32_t> value = GetIntValue(table()[i].name);
    if (!value) continue;
    frame.clear();
    protocol::AppendSettingWrite(frame, group, static_cast<int>(i) + index_offset, *value);
    // Only whole frames are copied, and total keeps counting past capacity. The return value is
    // therefore always the size needed for all frames.
    if (buffer && total + frame.size() <= capacity) {
      std::memcpy(buffer + total, frame.data(), frame.size());
    }
    total += frame.size();
  }
  return total;
}

CDataSettingsInitOrv::CDataSettingsInitOrv(CPrinterData* transport)
    : CDataSettingsInit(transport), transport_(transport) {
  set_table(PrinterSettingsTable());
}

bool CDataSettingsInitOrv::Prepare(platform::WStringView full_value_name) {
  if (!CDataSettingsInit::Prepare(full_value_name)) return false;
  // The flipper writes are created once and prepared with the same value name, so both read the
  // same printer's stored text. A failure there fails this Prepare too.
  if (!next()) set_next(std::make_unique<CDataSettingsInitFlip>(transport_));
  return next()->Prepare(full_value_name);
}

std::span<const std::uint8_t> CDataSettingsInitOrv::BuildCommand() {
  return BuildInto([this](std::uint8_t* b, std::size_t c) { return BuildSettingCommands(b, c); });
}

std::size_t CDataSettingsInitOrv::BuildSettingCommands(std::uint8_t* buffer, std::size_t capacity) {
  return AppendSettingFrames(protocol::SettingGroup::kPrinter, 0, buffer, capacity);
}

CDataSettingsInitFlip::CDataSettingsInitFlip(CPrinterData* transport)
    : CDataSettingsInit(transport) {
  set_table(FlipperSettingsTable());
}

std::span<const std::uint8_t> CDataSettingsInitFlip::BuildCommand() {
  return BuildInto([this](std::uint8_t* b, std::size_t c) { return BuildSettingCommands(b, c); });
}

std::size_t CDataSettingsInitFlip::BuildSettingCommands(std::uint8_t* buffer,
                                                        std::size_t capacity) {
  // Flipper frames use the flipper group, with indexes shifted by kFlipperIndexOffset.
  return AppendSettingFrames(protocol::SettingGroup::kFlipper, kFlipperIndexOffset, buffer,
                             capacity);
}

}  // namespace langmon
