// When the low-ribbon notice is due (toolbox/low_ribbon.h): the rule alone,
// without Qt, so the toolbox can decide before it loads its dialogs.
#include "platform/base/log.h"
#include "toolbox/decimal_text.h"
#include "toolbox/low_ribbon.h"
#include "toolbox/strings.h"

namespace toolbox {
namespace {

// The percentage to announce, or none; `last` is the one announced before.
std::optional<int> PercentToAnnounce(int percent, int last) {
  const int first = AtoiValue(LoadString(IDS_FIRST_LOW_PERCENT));
  const int step = AtoiValue(LoadString(IDS_LOW_PERCENT_STEP));
  if (percent == last || percent > first) return std::nullopt;
  if (percent == first || (step > 0 && percent % step == 0)) return percent;
  return std::nullopt;
}

}  // namespace

bool IsLowRibbonDue(CRibbonInfo& ribbon, ToolboxProfile& profile) {
  int percent = 0;
  if (!ribbon.GetPercentRemaining(&percent)) return false;
  auto lock = profile.Lock();
  const auto due = PercentToAnnounce(percent, profile.GetInt(ribbon.PrinterName(), kLowRibbon, 0));
  if (!due) return false;
  profile.WriteInt(ribbon.PrinterName(), kLowRibbon, *due);
  platform::log::Info(ribbon.PrinterName(), 0,
                      "toolbox: low-ribbon notice at " + std::to_string(*due) + " %");
  return true;
}

bool LowRibbonWouldBeDue(CRibbonInfo& ribbon, const ToolboxProfile& profile) {
  int percent = 0;
  if (!ribbon.GetPercentRemaining(&percent)) return false;
  return PercentToAnnounce(percent, profile.GetInt(ribbon.PrinterName(), kLowRibbon, 0))
      .has_value();
}

}  // namespace toolbox
