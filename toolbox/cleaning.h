// The cleaning state of one printer: how many cards it printed since the
// last cleaning and since the reminder was last answered, and whether the
// cleaning reminder is due. The bases live in the toolbox profile
// ("CleanCount", "RemindCount"), the reminder mode in "CleanRemind"; the
// cards come from the printer's "CardCount".
//
// Use: CCleaning cleaning(printer, profile);
//      if (cleaning.IsCleaningDue() && cleaning.IsReminderDue()) ShowPrompt();
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/printer/printer.h"
#include "toolbox/toolbox_profile.h"

namespace toolbox {

inline constexpr char kCleanRemind[] = "CleanRemind";
inline constexpr char kCleanCount[] = "CleanCount";
inline constexpr char kRemindCount[] = "RemindCount";

// "CleanRemind" values: 0 never, 1 to 3 in 10, 50 or 100 prints, 4 as soon
// as cleaning is due.
inline constexpr int kRemindNever = 0;
inline constexpr int kRemindWhenDue = 4;
inline constexpr std::uint32_t kNeverDue = 0xFFFFFFFFu;

// After a cleaning: the reminder mode from the Enable Reminder choice (4 or
// 0), and both bases "0" so the next check takes them again. Under the
// profile's lock.
void ResetCleaningState(ToolboxProfile& profile, const std::string& printer_name,
                        bool enable_reminder);

// The cards since a base for a card count already read, without changing
// the profile (for `orvane status`); none while the base is not taken yet.
std::optional<std::uint32_t> CardsSinceTakenBase(const ToolboxProfile& profile,
                                                 const std::string& printer_name,
                                                 const std::string& entry,
                                                 const std::string& card_count);

// Cards printed since the reminder base before the reminder is due.
std::uint32_t ReminderDelay(int clean_remind);
// Cards between cleanings: string 36, or 1000 when it cannot be loaded.
std::uint32_t CleaningInterval();

class CCleaning {
 public:
  CCleaning(CPrinter& printer, ToolboxProfile& profile) : printer_(printer), profile_(profile) {}

  // Cards since the base in the profile entry; a base of "0" is taken from
  // the card count now and counts 0. An unreadable card count counts 0.
  std::uint32_t CardsSince(const std::string& entry);
  bool IsCleaningDue();
  bool IsReminderDue();
  int CleanRemind() const;
  // Queues the cleaning command as one raw job; true when it was queued.
  bool SendCleanCommand();

  CPrinter& printer() { return printer_; }
  ToolboxProfile& profile() { return profile_; }

 private:
  bool ReadCardCount(std::string& text);

  CPrinter& printer_;
  ToolboxProfile& profile_;
};

}  // namespace toolbox
