// Reads a card stream back into its blocks and describes each in words, so
// tests can check the order of a card and golden files can be reviewed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace render::testing {

struct Block {
  std::vector<std::uint8_t> content;
};

// The whole content of a file; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// Splits at the block headers; a stream that does not parse yields the
// blocks before the fault and a last block with the text "BAD" in describe.
std::vector<Block> ReadBlocks(std::span<const std::uint8_t> stream, bool* ok = nullptr);

// One line per block: "zero 512", "XZ", "R XZ", "W", "J 2 127", "O0020 o0020",
// "F", "C3,10,200,0; records 2 (50,1) c", "protective", "m2 75 n=..." ...
std::vector<std::string> Describe(std::span<const std::uint8_t> stream);

}  // namespace render::testing
