/*
 * Registers three printer pages in PAPPL's web interface and serves them. Each handler authorizes
 * the client and reads a posted form through PostedForm. It then opens the page with PageStart,
 * showing the outcome as a banner, writes its own body and closes with PageEnd. The calibration
 * page loads the printer's settings into a SettingsTable, checks every posted value before
 * applying, and reloads the table after a post so the page shows what the printer now holds.
 * AddMaintenancePages first removes any earlier registration of the same paths and links.
 */
#include "printerapp/maintenance_pages.h"

#include <memory>
#include <string>

#include "common/printer/printer.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/log.h"
#include "printerapp/ribbon_page.h"
#include "toolbox/cleaning.h"
#include "toolbox/decimal_text.h"
#include "toolbox/printer_settings.h"

namespace printerapp {
namespace {

// Queues the cleaning command; the cleaning counts start again and the
// reminder stays as it was. The outcome for the page.
std::string Clean(const std::string& name) {
  toolbox::ToolboxProfile profile;
  CPrinter printer(name);
  toolbox::CCleaning cleaning(printer, profile);
  // The cleaning state is reset before the command is sent, so it is reset even when queueing
  // fails. The last argument tells whether the reminder is set to anything but never.
  toolbox::ResetCleaningState(profile, name, cleaning.CleanRemind() != toolbox::kRemindNever);
  if (!cleaning.SendCleanCommand())
    return std::string("The cleaning command could not be queued: ") +
           platform::ErrorText(GetLastError());
  platform::log::Info(name, 0, "cleaning queued from the web page");
  return "Cleaning queued: it runs after the jobs already queued. Put the cleaning card into the "
         "single feed slot.";
}

bool CleanPage(pappl_client_t* client, void* data) {
  auto* printer = static_cast<pappl_printer_t*>(data);
  // Returning true tells PAPPL the request has been handled, so the handler stops here without
  // writing a page.
  if (!papplClientHTMLAuthorize(client)) return true;
  const std::string status =
      PostedForm(client, [&](int, cups_option_t*) { return Clean(papplPrinterGetName(printer)); });
  PageStart(client, printer, "Clean printer", status);
  papplClientHTMLPuts(client,
                      "<p>Cleaning runs a cleaning card through the printer. The printer runs it "
                      "after the jobs already queued.</p>\n");
  char path[1024];
  // The form posts back to this page's own path.
  papplPrinterGetPath(printer, "clean", path, sizeof path);
  papplClientHTMLStartForm(client, path, false);
  papplClientHTMLPuts(
      client, "<input type=\"submit\" id=\"orvane-clean\" value=\"Clean printer\"></form>\n");
  PageEnd(client);
  return true;
}

// The form's value for a setting as a whole number within its range, or
// why it is not.
std::string CheckedValue(const CPrinterSetting& setting, const std::string& text,
                         std::string* value) {
  // ReadDecimal gives a value and how many characters it used. A text passes only when every
  // character was used and the value lies between the setting's minimum and maximum, so an empty
  // text (0 used) is refused.
  const toolbox::DecimalPrefix number = toolbox::ReadDecimal(text);
  if (number.used == 0 || number.used != text.size() || number.value < setting.minimum ||
      number.value > setting.maximum) {
    return setting.name + ": \"" + text + "\" is not a whole number from " +
           std::to_string(setting.minimum) + " to " + std::to_string(setting.maximum);
  }
  *value = std::to_string(number.value);
  return {};
}

// Takes the posted form into the table: every value checked first, nothing
// written unless all pass. The outcome for the page.
std::string SaveCalibration(CPrinterSettings& settings, SettingsTable& table, int count,
                            cups_option_t* form) {
  const char* action = cupsGetOption("action", count, form);
  // Restoring needs the confirm box ticked; without it, the table is not touched and Apply is not
  // reached.
  if (action && std::string(action) == "restore") {
    const char* confirm = cupsGetOption("confirm", count, form);
    if (!confirm || std::string(confirm) != "yes")
      return "Nothing changed: tick the box to confirm the factory defaults.";
    // Restore copies each row's default into its current text, then falls through to the same
    // Apply as a save.
    for (int row = 0; row < table.RowCount(); ++row)
      table.SetCurrentText(row, table.DefaultText(row));
  } else {
    for (int row = 0; row < table.RowCount(); ++row) {
      // Fields are named s0, s1 and so on after their rows, matching CalibrationForm. A missing
      // field leaves its row as loaded.
      const char* text = cupsGetOption(("s" + std::to_string(row)).c_str(), count, form);
      if (!text) continue;
      std::string value;
      // A failing value returns before Apply, so nothing reaches the printer even though earlier
      // rows were already set in the table. After a post, the page reloads the table from the
      // printer anyway.
      if (std::string why = CheckedValue(*table.rows()[row].setting, text, &value); !why.empty())
        return "Nothing changed: " + why + ".";
      table.SetCurrentText(row, value);
    }
  }
  if (!settings.Apply(table)) return "The printer did not take the settings.";
  return "The settings are saved in the printer.";
}

void CalibrationForm(pappl_client_t* client, const char* path, const SettingsTable& table) {
  papplClientHTMLStartForm(client, path, false);
  papplClientHTMLPuts(client,
                      "<input type=\"hidden\" name=\"action\" value=\"save\">\n"
                      "<table class=\"list\" id=\"orvane-settings\"><tr><th>Setting</th>"
                      "<th>Default</th><th>Current</th></tr>\n");
  for (int row = 0; row < table.RowCount(); ++row) {
    const auto& r = table.rows()[row];
    papplClientHTMLPuts(client, "<tr><td>");
    // Names, defaults and current values are escaped before going into the HTML; the current value
    // is escaped because it sits inside an attribute.
    papplClientHTMLEscape(client, r.name.c_str(), 0);
    papplClientHTMLPuts(client, "</td><td>");
    papplClientHTMLEscape(client, r.default_text.c_str(), 0);
    papplClientHTMLPrintf(
        client, "</td><td><input type=\"number\" name=\"s%d\" min=\"%d\" max=\"%d\" value=\"", row,
        r.setting->minimum, r.setting->maximum);
    papplClientHTMLEscape(client, r.current_text.c_str(), 0);
    papplClientHTMLPuts(client, "\"></td></tr>\n");
  }
  papplClientHTMLPuts(
      client, "</table>\n<input type=\"submit\" id=\"orvane-save\" value=\"Save\"></form>\n");
  // Restore is a second form on the same path, told apart from a save by its hidden action field.
  papplClientHTMLStartForm(client, path, false);
  papplClientHTMLPuts(
      client,
      "<input type=\"hidden\" name=\"action\" value=\"restore\">\n"
      "<p>ATTENTION! Restoring resets the printer's internal settings to the factory defaults. "
      "Making this change could result in poor print quality, ribbon breakage, or other print "
      "errors.</p>\n<label><input type=\"checkbox\" name=\"confirm\" value=\"yes\"> Continue"
      "</label>\n<input type=\"submit\" id=\"orvane-restore\" value=\"Restore "
      "Defaults\"></form>\n");
}

bool CalibrationPage(pappl_client_t* client, void* data) {
  auto* printer = static_cast<pappl_printer_t*>(data);
  if (!papplClientHTMLAuthorize(client)) return true;
  const std::string name = papplPrinterGetName(printer);
  char path[1024];
  papplPrinterGetPath(printer, "calibration", path, sizeof path);
  CPrinterSettings settings(name);
  SettingsTable table;
  // Holds the reloaded settings after a post. It is declared here so it outlives the page writing
  // below, because the table's rows point into it.
  std::unique_ptr<CPrinterSettings> reread;
  // A failed load still lets the posted form be read below, but the form is not used.
  const bool loaded = settings.Load(table);
  constexpr char kUnreadable[] = "The printer's settings cannot be read now.";
  // A posted form is read even when it cannot be used: a body left unread
  // makes the connection close with a reset that loses the page.
  std::string status = PostedForm(client, [&](int count, cups_option_t* form) {
    return loaded ? SaveCalibration(settings, table, count, form) : kUnreadable;
  });
  if (!loaded) {
    // This is also set for a GET, where PostedForm returns an empty status.
    status = kUnreadable;
  } else if (papplClientGetMethod(client) == HTTP_STATE_POST) {
    // What the printer holds now, as the page shows it (the rows point
    // into the settings object that loaded them).
    table = SettingsTable();
    reread = std::make_unique<CPrinterSettings>(name);
    reread->Load(table);
  }
  PageStart(client, printer, "Calibration", status);
  // No form is shown when no rows could be loaded.
  if (table.RowCount() > 0) CalibrationForm(client, path, table);
  PageEnd(client);
  return true;
}

// One maintenance page: its path under the printer, its navigation link label and its handler.
struct Page {
  const char* subpath;
  const char* label;
  pappl_resource_cb_t callback;
};
constexpr Page kPages[] = {{"clean", "Clean printer", CleanPage},
                           {"ribbon", "Ribbon", RibbonPage},
                           {"calibration", "Calibration", CalibrationPage}};

}  // namespace

std::string PostedForm(pappl_client_t* client,
                       const std::function<std::string(int count, cups_option_t* form)>& act) {
  // The body is read only for a POST; any other method gets an empty status, so no banner is
  // shown.
  if (papplClientGetMethod(client) != HTTP_STATE_POST) return {};
  cups_option_t* form = nullptr;
  const int count = papplClientGetForm(client, &form);
  std::string status =
      papplClientIsValidForm(client, count, form) ? act(count, form) : "Invalid form data.";
  // The form is freed whether or not act ran.
  cupsFreeOptions(count, form);
  return status;
}

void PageStart(pappl_client_t* client, pappl_printer_t* printer, const char* title,
               const std::string& status) {
  papplClientHTMLPrinterHeader(client, printer, title, 0, nullptr, nullptr);
  papplClientHTMLPuts(client, "<div class=\"row\"><div class=\"col-12\">\n");
  // With an empty status, no banner is written, but the row and column divs are still open;
  // PageEnd closes them.
  if (status.empty()) return;
  papplClientHTMLPuts(client, "<div class=\"banner\" id=\"orvane-status\">");
  papplClientHTMLEscape(client, status.c_str(), 0);
  papplClientHTMLPuts(client, "</div>\n");
}

void PageEnd(pappl_client_t* client) {
  papplClientHTMLPuts(client, "</div></div>\n");
  papplClientHTMLPrinterFooter(client);
}

void AddMaintenancePages(pappl_printer_t* printer) {
  pappl_system_t* system = papplPrinterGetSystem(printer);
  for (const Page& page : kPages) {
    char path[1024];
    papplPrinterGetPath(printer, page.subpath, path, sizeof path);
    // Removing the old resource and link first makes a repeat call replace the page and its link
    // rather than add them twice.
    papplSystemRemoveResource(system, path);
    papplPrinterRemoveLink(printer, page.label);
    // The printer is passed as the handler's data, so each page serves only its own printer.
    papplSystemAddResourceCallback(system, path, "text/html", page.callback, printer);
    papplPrinterAddLink(printer, page.label, path, PAPPL_LOPTIONS_NAVIGATION);
  }
}

}  // namespace printerapp
