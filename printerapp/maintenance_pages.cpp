#include "printerapp/maintenance_pages.h"

#include <string>

#include "common/printer/printer.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/log.h"
#include "toolbox/cleaning.h"

namespace printerapp {
namespace {

// Queues the cleaning command; the cleaning counts start again and the
// reminder stays as it was. The outcome for the page.
std::string Clean(const std::string& name) {
  toolbox::ToolboxProfile profile;
  CPrinter printer(name);
  toolbox::CCleaning cleaning(printer, profile);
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
  if (!papplClientHTMLAuthorize(client)) return true;
  std::string status;
  if (papplClientGetMethod(client) == HTTP_STATE_POST) {
    cups_option_t* form = nullptr;
    const int count = papplClientGetForm(client, &form);
    if (!papplClientIsValidForm(client, count, form))
      status = "Invalid form data.";
    else
      status = Clean(papplPrinterGetName(printer));
    cupsFreeOptions(count, form);
  }
  papplClientHTMLPrinterHeader(client, printer, "Clean printer", 0, nullptr, nullptr);
  papplClientHTMLPuts(client, "<div class=\"row\"><div class=\"col-12\">\n");
  if (!status.empty()) {
    papplClientHTMLPuts(client, "<div class=\"banner\" id=\"orvane-status\">");
    papplClientHTMLEscape(client, status.c_str(), 0);
    papplClientHTMLPuts(client, "</div>\n");
  }
  papplClientHTMLPuts(client,
                      "<p>Cleaning runs a cleaning card through the printer. The printer runs it "
                      "after the jobs already queued.</p>\n");
  char path[1024];
  papplPrinterGetPath(printer, "clean", path, sizeof path);
  papplClientHTMLStartForm(client, path, false);
  papplClientHTMLPuts(client,
                      "<input type=\"submit\" id=\"orvane-clean\" value=\"Clean printer\"></form>\n"
                      "</div></div>\n");
  papplClientHTMLPrinterFooter(client);
  return true;
}

}  // namespace

void AddMaintenancePages(pappl_printer_t* printer) {
  pappl_system_t* system = papplPrinterGetSystem(printer);
  char path[1024];
  papplPrinterGetPath(printer, "clean", path, sizeof path);
  papplSystemRemoveResource(system, path);
  papplPrinterRemoveLink(printer, "Clean printer");
  papplSystemAddResourceCallback(system, path, "text/html", CleanPage, printer);
  papplPrinterAddLink(printer, "Clean printer", path, PAPPL_LOPTIONS_NAVIGATION);
}

}  // namespace printerapp
