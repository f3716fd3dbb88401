// What each printer-error code means to a person: the title, description and
// help topic the status monitor shows, and that the `orvane` command prints.
// Codes are the "PrinterError" values the language monitor stores.
#pragma once

#include <span>
#include <string_view>

namespace common::errortext {

struct ErrorText {
  int group;               // the text group the code shows
  std::string_view title;  // empty for a group without texts
  std::string_view description;
  std::string_view help_topic;  // a page inside the driver's help
};

// The texts for a printer code: codes listed in the code-to-group table show
// their group; any other code shows the general error. Codes 42 and 43 cross
// over, code 6 shows the cover group, and code 4 lands on a group with no
// texts.
ErrorText Lookup(int printer_code);

// Every text group, group 0 first; the status monitor's string table is
// made from them.
std::span<const ErrorText> Groups();

// The group base of a printer code (0 when the code is not listed).
int GroupForCode(int printer_code);

}  // namespace common::errortext
