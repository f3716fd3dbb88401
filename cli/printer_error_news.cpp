/*
 * Announces each distinct printer error code once, keeping the last announced code in shown_ and
 * comparing every poll against it.
 */
#include "cli/printer_error_news.h"

#include "common/errortext/error_texts.h"

namespace cli {
namespace {

constexpr long kNoError = 1;

}  // namespace

std::optional<std::string> PrinterErrorNews::Next(std::optional<long> code,
                                                  std::optional<long> device_error,
                                                  bool job_waits) {
  if (!code) return std::nullopt;  // nothing new known
  if (*code == kNoError) {
    // While the job waits, a passing no-error value leaves shown_ as it is, so the same error
    // coming back on the next try is not announced again.
    if (!job_waits) shown_ = kNoError;
    return std::nullopt;
  }
  if (*code == shown_) return std::nullopt;
  shown_ = *code;
  const auto text = common::errortext::Lookup(static_cast<int>(*code));
  std::string line = "Printer error " + std::to_string(*code) + ": ";
  // A code the lookup has no title for still gets a line.
  line += text.title.empty() ? std::string_view("Unknown error") : text.title;
  // Without a stored number the printer's own number is unknown, not 0.
  if (device_error) line += " (device error " + std::to_string(*device_error) + ")";
  return line + " — waiting; fix the printer or press Ctrl-C to cancel the job";
}

}  // namespace cli
