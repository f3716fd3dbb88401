/*
 * Serves the printer's Ribbon web page. A posted form either asks the profile utility's worker to
 * detect the installed ribbon or stores a chosen list position through it, and the outcome becomes
 * the page's status line. The page then shows the ribbon read back from the spooler's stored
 * settings, with two forms posting to the same path that are told apart by their hidden "action"
 * field. Any action other than "detect" is handled as a choice.
 */
#include "printerapp/ribbon_page.h"

#include <string>

#include "platform/base/log.h"
#include "printerapp/maintenance_pages.h"
#include "printerapp/stored_ribbon.h"
#include "profile/printer_profile_prop.h"
#include "profile/ribbon/ribbon_dialog.h"
#include "profile/ribbon/ribbon_types.h"
#include "toolbox/decimal_text.h"

namespace printerapp {
namespace {

// An empty position, meaning the stored ribbon is unreadable or unknown, is shown as "not known"
// rather than as a list entry.
std::string RibbonName(std::optional<int> position) {
  return position ? ribbon::ListText(*position) : std::string("not known");
}

// The posted list position when it is one of the six ribbons.
std::optional<int> ChosenPosition(const char* text) {
  if (!text) return std::nullopt;
  // The whole text must be the number: "3" gives 3, while "3x" is refused because fewer characters
  // were used than the text holds, and "" is refused because none were. Values outside 0 to
  // kCodeCount-1 are refused too.
  const toolbox::DecimalPrefix number = toolbox::ReadDecimal(text);
  if (number.used == 0 || number.used != std::string(text).size() || number.value < 0 ||
      number.value >= ribbon::kCodeCount)
    return std::nullopt;
  return static_cast<int>(number.value);
}

// Detects or stores the chosen ribbon through the profile utility's worker,
// which keeps it as the printer's default and global default. The outcome.
std::string DetectOrChoose(const std::string& name, int count, cups_option_t* form) {
  const char* action = cupsGetOption("action", count, form);
  // Detection's result is not taken from the worker. The ribbon it reports is read back from the
  // stored settings, so it can still be "not known".
  if (action && std::string(action) == "detect") {
    CPrinterProfileProp worker(name, nullptr);
    if (!worker.AutoRibbonSelect())
      return "The printer did not tell which ribbon is installed; the ribbon is unchanged.";
    platform::log::Info(name, 0, "ribbon detected from the web page");
    return "Ribbon detected: " + RibbonName(StoredRibbon(name)) + ".";
  }
  const auto position = ChosenPosition(cupsGetOption("ribbon", count, form));
  if (!position) return "Nothing changed: choose one of the six ribbons.";
  // The chosen position goes in through the choice dialog. PrinterSetup's own result is not looked
  // at: success means the stored ribbon reads back equal to the position, and an unreadable one
  // counts as failure.
  CPrinterProfileProp worker(name, nullptr, ribbon::ChoiceDialog(*position));
  worker.PrinterSetup();
  if (StoredRibbon(name) != position) return "The ribbon could not be stored.";
  platform::log::Info(name, 0, "ribbon chosen from the web page");
  return "Ribbon set to " + ribbon::ListText(*position) + ".";
}

void RibbonForms(pappl_client_t* client, const char* path, std::optional<int> stored) {
  papplClientHTMLPuts(client, "<p id=\"orvane-stored-ribbon\">Ribbon: ");
  papplClientHTMLEscape(client, RibbonName(stored).c_str(), 0);
  papplClientHTMLPuts(client, "</p>\n");
  papplClientHTMLStartForm(client, path, false);
  papplClientHTMLPuts(client,
                      "<input type=\"hidden\" name=\"action\" value=\"detect\">\n"
                      "<p>Ask the printer which ribbon is installed.</p>\n"
                      "<input type=\"submit\" id=\"orvane-detect\" value=\"Detect\"></form>\n");
  papplClientHTMLStartForm(client, path, false);
  papplClientHTMLPuts(client,
                      "<input type=\"hidden\" name=\"action\" value=\"choose\">\n"
                      "<select name=\"ribbon\" id=\"orvane-ribbons\">\n");
  // One option per list position. Comparing the optional with the position is false when nothing
  // is stored, so no option is preselected then.
  for (int position = 0; position < ribbon::kCodeCount; ++position) {
    papplClientHTMLPrintf(client, "<option value=\"%d\"%s>", position,
                          stored == position ? " selected" : "");
    papplClientHTMLEscape(client, ribbon::ListText(position).c_str(), 0);
    papplClientHTMLPuts(client, "</option>\n");
  }
  papplClientHTMLPuts(client,
                      "</select>\n<input type=\"submit\" id=\"orvane-choose\" "
                      "value=\"Use this ribbon\"></form>\n");
}

}  // namespace

bool RibbonPage(pappl_client_t* client, void* data) {
  auto* printer = static_cast<pappl_printer_t*>(data);
  // When authorization fails, nothing more is written here, and true still tells PAPPL the request
  // was handled.
  if (!papplClientHTMLAuthorize(client)) return true;
  const std::string name = papplPrinterGetName(printer);
  const std::string status = PostedForm(
      client, [&](int count, cups_option_t* form) { return DetectOrChoose(name, count, form); });
  char path[1024];
  papplPrinterGetPath(printer, "ribbon", path, sizeof path);
  PageStart(client, printer, "Ribbon", status);
  // The stored ribbon is read after the post is handled, so the page shows the ribbon just
  // detected or chosen.
  RibbonForms(client, path, StoredRibbon(name));
  PageEnd(client);
  return true;
}

}  // namespace printerapp
