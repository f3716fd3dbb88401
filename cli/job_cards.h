// Where each card of a spooled card job begins, so the despooler can send
// a job again from the first card the printer did not print.
#pragma once

#include <cstdint>
#include <vector>

namespace cli {

// The offsets of the cards' first bytes (the first card from 0, with what
// comes before its card start), then the file's size. A file that is not a
// stream of blocks, or whose blocks run past its end, is one card.
std::vector<std::uint64_t> CardBounds(int file);

}  // namespace cli
