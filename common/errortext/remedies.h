// What the user should do about each printer error: the remedy the status
// monitor's pop-up shows under the title and description, by text group
// (the group of error_texts.h).
#pragma once

#include <optional>
#include <string>

namespace common::errortext {

// The remedy of a text group; none for a group without texts.
std::optional<std::string> Remedy(int group);

}  // namespace common::errortext
