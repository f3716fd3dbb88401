/*
 * Derives one printer's cleaning state from its CardCount printer data and the bases and mode kept
 * in the toolbox profile. CardsSince takes a missing base from the current count and counts 0,
 * while CardsSinceTakenBase only reads. IsCleaningDue compares the cards since the cleaning base
 * with the interval from the strings. IsReminderDue compares those since the reminder base with
 * the delay for the stored mode.
 */
#include "toolbox/cleaning.h"

#include "platform/base/log.h"
#include "toolbox/decimal_text.h"
#include "toolbox/strings.h"

namespace toolbox {
namespace {

std::uint32_t Difference(const std::string& a, const std::string& b) {
  // Counted both ways and capped at 0xFFFFFFFF, so a count below its base, 1200 against 1500,
  // still gives 300.
  long long d = ReadDecimal(a).value - ReadDecimal(b).value;
  if (d < 0) d = -d;
  return d > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<std::uint32_t>(d);
}

}  // namespace

void ResetCleaningState(ToolboxProfile& profile, const std::string& printer_name,
                        bool enable_reminder) {
  auto lock = profile.Lock();
  profile.WriteInt(printer_name, kCleanRemind, enable_reminder ? kRemindWhenDue : kRemindNever);
  profile.WriteString(printer_name, kCleanCount, "0");
  profile.WriteString(printer_name, kRemindCount, "0");
}

std::optional<std::uint32_t> CardsSinceTakenBase(const ToolboxProfile& profile,
                                                 const std::string& printer_name,
                                                 const std::string& entry,
                                                 const std::string& card_count) {
  const std::string base = profile.GetString(printer_name, entry, "0");
  if (base == "0") return std::nullopt;
  return Difference(card_count, base);
}

std::uint32_t ReminderDelay(int clean_remind) {
  switch (clean_remind) {
    // IsReminderDue compares with >=, so mode 1 is due once the count is 9 past the reminder base,
    // and mode 4 at once.
    case 1: return 9;
    case 2: return 49;
    case 3: return 99;
    case kRemindWhenDue: return 0;
    default: return kNeverDue;  // 0 ("Never") and anything not recognised
  }
}

std::uint32_t CleaningInterval() {
  std::string text;
  if (!Strings().Load(IDS_CLEANING_INTERVAL, text)) return 1000;
  return static_cast<std::uint32_t>(ReadDecimal(text).value);
}

bool CCleaning::ReadCardCount(std::string& text) {
  const char* value = printer_.PrinterDataGet("CardCount", false);
  if (!value) return false;
  text = value;
  return true;
}

std::uint32_t CCleaning::CardsSince(const std::string& entry) {
  std::string count;
  if (!ReadCardCount(count)) return 0;
  const std::string& section = printer_.PrinterName();
  // Reading and, when unset, writing the base happen under one hold of the profile's lock.
  auto lock = profile_.Lock();
  std::string base = profile_.GetString(section, entry, "0");
  if (base == "0") {
    profile_.WriteString(section, entry, count);
    return 0;
  }
  return Difference(count, base);
}

int CCleaning::CleanRemind() const {
  return profile_.GetInt(printer_.PrinterName(), kCleanRemind, kRemindWhenDue);
}

// With the default interval 1000 and a cleaning base taken at 5000, cleaning is due from a count
// of 6000.
bool CCleaning::IsCleaningDue() { return CardsSince(kCleanCount) >= CleaningInterval(); }

bool CCleaning::IsReminderDue() { return CardsSince(kRemindCount) >= ReminderDelay(CleanRemind()); }

bool CCleaning::SendCleanCommand() {
  const auto& command = CleanCommand();
  bool sent = printer_.SendBufferToPrinter(std::span<const BYTE>(command.data(), command.size()));
  if (sent) {
    platform::log::Info(printer_.PrinterName(), 0, "toolbox: cleaning command queued");
  } else {
    platform::log::Warning(printer_.PrinterName(), 0, "toolbox: cannot queue the cleaning command");
  }
  return sent;
}

}  // namespace toolbox
