#include "printerapp/web_pages.h"

#include <string>

#include "common/errortext/error_texts.h"
#include "common/errortext/remedies.h"
#include "common/spooler_access/spooler_access.h"
#include "printerapp/maintenance_pages.h"
#include "printerapp/printer_status.h"
#include "toolbox/low_ribbon.h"

namespace printerapp {
namespace {

std::string PrinterPath(pappl_printer_t* printer, const char* page) {
  char path[1024];
  papplPrinterGetPath(printer, page, path, sizeof path);
  return path;
}

void Escaped(pappl_client_t* client, const std::string& text) {
  papplClientHTMLEscape(client, text.c_str(), 0);
}

// The supplies ordering link, built as the low-ribbon notice's E-Order
// builds it: only with an ordering address set up and the ribbon's part
// number known, and only to an http or https address.
void OrderLink(pappl_client_t* client, const std::string& ribbon_info) {
  const auto start = toolbox::ConfiguredOrderAddress();
  std::string part_number;
  if (!start || !toolbox::OemPartNumberIn(ribbon_info, &part_number)) return;
  const auto address = toolbox::EOrderAddress(*start, part_number);
  if (!address) return;
  papplClientHTMLPuts(client, "<p><a id=\"orvane-order\" rel=\"noopener\" href=\"");
  Escaped(client, *address);
  papplClientHTMLPuts(client, "\">Order a new ribbon</a></p>\n");
}

// The card printer's own status: the printer's error with its title,
// description and remedy, the ribbon and its level, the card count.
bool StatusPage(pappl_client_t* client, void* data) {
  auto* printer = static_cast<pappl_printer_t*>(data);
  papplClientHTMLPrinterHeader(client, printer, "Card printer", 10, nullptr, nullptr);
  std::string error, ribbon, cards;
  {
    const auto handle = spooler_access::OpenedPrinter::Open(papplPrinterGetName(printer),
                                                            spooler_access::Access::kLook);
    if (!handle) {
      papplClientHTMLPuts(client, "<p class=\"orvane-error\">The printer is not installed.</p>\n");
      papplClientHTMLPrinterFooter(client);
      return true;
    }
    error = StoredText(*handle, "PrinterError");
    ribbon = StoredText(*handle, "RibbonInfo");
    cards = StoredText(*handle, "CardCount");
  }

  papplClientHTMLPuts(
      client, "<div class=\"row\"><div class=\"col-12\">\n<h2 class=\"title\">Status</h2>\n");
  const int code = error.empty() ? 1 : std::atoi(error.c_str());
  if (code == 1) {
    papplClientHTMLPuts(client,
                        "<p id=\"orvane-state\">Ready: the printer reports no error.</p>\n");
  } else {
    const auto text = common::errortext::Lookup(code);
    papplClientHTMLPuts(client, "<div id=\"orvane-state\" class=\"orvane-error\"><h3>");
    Escaped(client, text.title.empty() ? "Printer error" : std::string(text.title));
    papplClientHTMLPuts(client, "</h3>\n<p>");
    Escaped(client, std::string(text.description));
    papplClientHTMLPuts(client, "</p>\n");
    if (const auto remedy = common::errortext::Remedy(text.group)) {
      papplClientHTMLPuts(client, "<p id=\"orvane-remedy\">");
      Escaped(client, *remedy);
      papplClientHTMLPuts(client, "</p>\n");
    }
    papplClientHTMLPrintf(client, "<p>Printer error %d.</p></div>\n", code);
  }
  papplClientHTMLPuts(client, "<h2 class=\"title\">Ribbon</h2>\n<p id=\"orvane-ribbon\">");
  const std::string percent = Field(ribbon, "PercentRemaining");
  if (percent.empty()) {
    papplClientHTMLPuts(client, "The ribbon level is not known yet.");
  } else {
    papplClientHTMLPuts(client, "Remaining: ");
    Escaped(client, percent);
    papplClientHTMLPuts(client, "%");
  }
  papplClientHTMLPuts(client, "</p>\n");
  OrderLink(client, ribbon);
  papplClientHTMLPuts(client, "<h2 class=\"title\">Cards printed</h2>\n<p id=\"orvane-cards\">");
  Escaped(client, cards.empty() ? "not known yet" : cards);
  papplClientHTMLPuts(client, "</p>\n</div></div>\n");
  papplClientHTMLPrinterFooter(client);
  return true;
}

}  // namespace

void AddPrinterPages(pappl_printer_t* printer) {
  pappl_system_t* system = papplPrinterGetSystem(printer);
  const std::string status = PrinterPath(printer, "card");
  // Printers made from the saved state or by the scan come here once more
  // for every way they are made; the pages are put in afresh.
  papplSystemRemoveResource(system, status.c_str());
  papplPrinterRemoveLink(printer, "Card printer");
  papplSystemAddResourceCallback(system, status.c_str(), "text/html", StatusPage, printer);
  AddMaintenancePages(printer);
  papplPrinterAddLink(printer, "Card printer", status.c_str(),
                      PAPPL_LOPTIONS_NAVIGATION | PAPPL_LOPTIONS_STATUS);
}

}  // namespace printerapp
