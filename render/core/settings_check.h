// Merges an incoming record onto fresh defaults with the shipped card list
// and checks the invariants of the result: the fuzz target and the
// randomised test share it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/devmode/settings_layout.h"

namespace render {

// Empty when the merged record is sound (or the merge refused the input and
// left the defaults untouched), else what is wrong.
std::string MergeAndCheck(devmode::Form form, std::span<const std::uint8_t> incoming);

}  // namespace render
