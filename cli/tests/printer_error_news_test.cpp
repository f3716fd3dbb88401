// The printer errors a waiting `orvane print` announces, poll by poll.
#include "cli/printer_error_news.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Poll {
  std::optional<long> code;          // stored "PrinterError"
  std::optional<long> device_error;  // stored "DeviceError"
  bool job_waits;                    // the despooler waits for the printer
  const char* line;                  // what is written, or nullptr
};

constexpr char kWait[] = " — waiting; fix the printer or press Ctrl-C to cancel the job";

std::string Line(const char* head) { return std::string(head) + kWait; }

struct Case {
  const char* name;
  std::vector<Poll> polls;
};

TEST(PrinterErrorNews, EachErrorOnceWithTheNumbersKnown) {
  const std::vector<Case> cases = {
      {"an error, then fixed: one line",
       {{1, 0, false, nullptr},
        {21, 13, false, "Printer error 21: Card Jam (device error 13)"},
        {21, 13, false, nullptr},
        {1, 0, false, nullptr}}},
      // The despooler forgets the device error before it asks again: the
      // number is unknown then, not 0.
      {"device error not stored", {{21, std::nullopt, true, "Printer error 21: Card Jam"}}},
      // Each new try stores "no error" for a moment while the job still
      // waits on the same error: no news.
      {"a try between two polls of the same error",
       {{21, 13, true, "Printer error 21: Card Jam (device error 13)"},
        {1, 13, true, nullptr},
        {21, 13, true, nullptr},
        {std::nullopt, std::nullopt, true, nullptr},
        {21, 13, true, nullptr}}},
      {"another error while waiting",
       {{21, 13, true, "Printer error 21: Card Jam (device error 13)"},
        {43, 24, true, "Printer error 43: Ribbon Out (device error 24)"}}},
      // Fixed and the job went on: the same error later is news again.
      {"the same error after the job went on",
       {{21, 13, true, "Printer error 21: Card Jam (device error 13)"},
        {1, 0, false, nullptr},
        {21, 13, false, "Printer error 21: Card Jam (device error 13)"}}},
      {"nothing stored yet", {{std::nullopt, std::nullopt, false, nullptr}}},
  };
  for (const Case& c : cases) {
    cli::PrinterErrorNews news;
    for (std::size_t i = 0; i < c.polls.size(); ++i) {
      const Poll& p = c.polls[i];
      const auto line = news.Next(p.code, p.device_error, p.job_waits);
      if (p.line) {
        EXPECT_EQ(line, Line(p.line)) << c.name << ", poll " << i;
      } else {
        EXPECT_EQ(line, std::nullopt) << c.name << ", poll " << i;
      }
    }
  }
}

}  // namespace
