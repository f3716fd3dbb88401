#include "printerapp/printer_status.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/errortext/error_texts.h"
#include "common/protocol/ribbons.h"
#include "printerapp/stored_ribbon.h"

namespace printerapp {
namespace {

using spooler_access::OpenedPrinter;

constexpr int kNoError = 1;

// The code of the stored "PrinterError", kNoError when none is stored.
int StoredError(const OpenedPrinter& printer) {
  const std::string text = StoredText(printer, "PrinterError");
  char* end = nullptr;
  const long code = std::strtol(text.c_str(), &end, 10);
  return text.empty() || end == text.c_str() ? kNoError : static_cast<int>(code);
}

std::string RibbonName(const std::string& type_text) {
  const int code = std::atoi(type_text.c_str());
  for (const auto& ribbon : common::ribbons::kRibbons) {
    if (ribbon.printerCode == code && !type_text.empty()) return std::string(ribbon.name);
  }
  return "Ribbon";
}

void SetSupplies(pappl_printer_t* printer, const OpenedPrinter& handle) {
  const std::string info = StoredText(handle, "RibbonInfo");
  pappl_supply_t supply{};
  supply.color = PAPPL_SUPPLY_COLOR_BLACK;
  supply.is_consumed = true;
  supply.type = PAPPL_SUPPLY_TYPE_RIBBON_WAX;
  const std::string percent = Field(info, "PercentRemaining");
  char* end = nullptr;
  const long level = std::strtol(percent.c_str(), &end, 10);
  supply.level = percent.empty() || *end != '\0' || level < 0 || level > 100 ? -1 : int(level);
  std::strncpy(supply.description, RibbonName(Field(info, "Type")).c_str(),
               sizeof supply.description - 1);
  papplPrinterSetSupplies(printer, 1, &supply);
}

// The spooler's card count beside PAPPL's own impressions counter: PAPPL
// only adds, so the difference is added.
void SetCardCount(pappl_printer_t* printer, const OpenedPrinter& handle) {
  const std::string text = StoredText(handle, "CardCount");
  char* end = nullptr;
  const long count = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || count < 0) return;
  const int known = papplPrinterGetImpressionsCompleted(printer);
  if (count > known) papplPrinterSetImpressionsCompleted(printer, static_cast<int>(count - known));
}

}  // namespace

std::string StoredText(const OpenedPrinter& printer, const char* name) {
  return spooler_access::ReadText(printer, name, 512).value_or("");
}

std::string Field(const std::string& fields, const std::string& name) {
  std::size_t at = 0;
  while (at < fields.size()) {
    std::size_t end = fields.find(';', at);
    if (end == std::string::npos) end = fields.size();
    const std::string part = fields.substr(at, end - at);
    if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 &&
        part[name.size()] == '=')
      return part.substr(name.size() + 1);
    at = end + 1;
  }
  return {};
}

pappl_preason_t ReasonsForError(int code) {
  if (code == kNoError) return PAPPL_PREASON_NONE;
  switch (common::errortext::GroupForCode(code)) {
    case 1: return PAPPL_PREASON_COVER_OPEN;
    case 10: return PAPPL_PREASON_MEDIA_EMPTY;
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 30: return PAPPL_PREASON_MEDIA_JAM;
    case 42: return PAPPL_PREASON_MARKER_SUPPLY_EMPTY;
    default: return PAPPL_PREASON_OTHER;
  }
}

namespace {

// PAPPL frees a job's old message when a new one is set, while a client
// thread may be copying it into an answer (its Get-Job-Attributes reads the
// message without the job's lock): set it only when it changes, so the poll
// that follows a job does not replace it every time. This thread is the
// only one that sets the message, so reading it here is safe.
void SetJobMessage(pappl_job_t* job, const std::string& text) {
  const char* current = papplJobGetMessage(job);
  if (current && text == current) return;
  papplJobSetMessage(job, "%s", text.c_str());
}

}  // namespace

void ShowPrinterError(pappl_printer_t* printer, const OpenedPrinter& handle, pappl_job_t* job) {
  const int code = StoredError(handle);
  const pappl_preason_t reasons = ReasonsForError(code);
  constexpr pappl_preason_t kOurs = PAPPL_PREASON_OTHER | PAPPL_PREASON_COVER_OPEN |
                                    PAPPL_PREASON_MEDIA_EMPTY | PAPPL_PREASON_MEDIA_JAM |
                                    PAPPL_PREASON_MARKER_SUPPLY_EMPTY;
  papplPrinterSetReasons(printer, reasons, kOurs & ~reasons);
  if (job == nullptr) return;
  if (code == kNoError) {
    // Without a message PAPPL says "Job printing."; one is set only over an
    // error's, so a job that met no error has its message set once, at its
    // end, with no old text to free.
    if (papplJobGetMessage(job)) SetJobMessage(job, "Printing.");
  } else {
    const auto text = common::errortext::Lookup(code);
    const std::string title = text.title.empty() ? "Printer error" : std::string(text.title);
    SetJobMessage(job, title + " (printer error " + std::to_string(code) + "); the card waits.");
  }
}

bool UpdatePrinterStatus(pappl_printer_t* printer) {
  {
    const auto handle =
        OpenedPrinter::Open(papplPrinterGetName(printer), spooler_access::Access::kLook);
    if (!handle) {
      papplPrinterSetReasons(printer, PAPPL_PREASON_OFFLINE, PAPPL_PREASON_NONE);
      return false;
    }
    papplPrinterSetReasons(printer, PAPPL_PREASON_NONE, PAPPL_PREASON_OFFLINE);
    ShowPrinterError(printer, *handle, nullptr);
    SetSupplies(printer, *handle);
    SetCardCount(printer, *handle);
  }
  FollowStoredRibbon(printer);
  return true;
}

}  // namespace printerapp
