// Where the cards of a spooled job begin, read from its blocks.
#include "cli/job_cards.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Wraps content as "\x1B_00", then its length in four big-endian bytes, then the content. For
// example, 3 bytes of content give the length bytes 00 00 00 03.
std::string Block(const std::string& content) {
  const auto n = static_cast<std::uint32_t>(content.size());
  std::string header = "\x1B_00";
  for (int shift : {24, 16, 8, 0}) header += static_cast<char>((n >> shift) & 0xFF);
  return header + content;
}

// The length is given explicitly because the middle byte is NUL, which would end a C string after
// a single byte.
const std::string kPfx("\x1B\x00\x02", 3);

std::vector<std::uint64_t> BoundsOf(const std::string& stream) {
  // fflush is needed because CardBounds reads through the descriptor, which would not see bytes
  // still in the stdio buffer.
  std::FILE* file = std::tmpfile();
  std::fwrite(stream.data(), 1, stream.size(), file);
  std::fflush(file);
  auto bounds = cli::CardBounds(::fileno(file));
  std::fclose(file);
  return bounds;
}

TEST(CardBounds, EachCardStartsAtItsCardStartBlock) {
  const std::string zeros = Block(std::string(512, '\0'));
  const std::string card = Block(kPfx + "XZ") + Block(kPfx + "J\x02\x7F") + Block(kPfx + "j");
  const std::string small = Block(kPfx + "R" + kPfx + "XZ") + Block(kPfx + "j");
  struct Case {
    const char* what;
    std::string stream;
    std::vector<std::uint64_t> bounds;
  };
  // A bounds list starts at 0, has one entry where each card starts, and ends with the stream
  // size. For two copies that is {0, z + c, z + 2c}, where the first card includes the zero block
  // before it.
  const std::uint64_t z = zeros.size(), c = card.size(), s = small.size();
  const Case cases[] = {
      {"one card after the zero block", zeros + card, {0, z + c}},
      {"two copies", zeros + card + card, {0, z + c, z + 2 * c}},
      {"the second card size", card + small, {0, c, c + s}},
      {"no blocks: one card", "plain text", {0, 10}},
      {"a block running past the end: one card",
       card + std::string("\x1B_00\x00\x00\x01\x00xx", 10),
       {0, c + 10}},
      {"empty", "", {0, 0}},
  };
  for (const Case& k : cases) EXPECT_EQ(BoundsOf(k.stream), k.bounds) << k.what;
}

}  // namespace
