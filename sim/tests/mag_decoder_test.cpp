// Stripe bits written out by hand from the encoding rules (leading zeros,
// characters lowest bit first with their parity bit, LRC, JIS II reversed
// most significant bit first), then read back by the model.
#include "sim/mag_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sim {
namespace {

// "0"/"1" text in stripe order into bytes, first bit in the lowest bit of
// the first byte; the last byte is filled with zeros.
std::vector<std::uint8_t> Pack(const std::string& bits) {
  std::vector<std::uint8_t> out((bits.size() + 7) / 8, 0);
  for (std::size_t i = 0; i < bits.size(); ++i) {
    if (bits[i] == '1') out[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
  }
  return out;
}

std::string Z(std::size_t n) { return std::string(n, '0'); }

TEST(MagDecoder, ReadsTracksBuiltByHand) {
  struct Case {
    const char* what;
    int track, density;
    std::string bits;
    std::size_t padding_bytes;
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      // Track 2, 75 bpi, 5-bit odd parity from "0": 1, 2, 3 and LRC 0.
      {"track 2 ISO", 2, 75, Z(22) + "10000" + "01000" + "11001" + "00001", 0, "ISO", "123"},
      {"track 2 ISO after padding", 2, 75, Z(22) + "10000" + "01000" + "11001" + "00001", 3, "ISO",
       "123"},
      // Track 1, 210 bpi, 7-bit odd parity from the space: "A" 33, "1" 17, LRC 48.
      {"track 1 ISO", 1, 210, Z(62) + "1000011" + "1000101" + "0000111", 0, "ISO", "A1"},
      // Track 3, 210 bpi, 5-bit: "9" and LRC 9.
      {"track 3 ISO", 3, 210, Z(62) + "10011" + "10011", 0, "ISO", "9"},
      // 128 bpi: 40 leading and 32 trailing zero bits.
      {"track 2 ISO 128 bpi", 2, 128, Z(40) + "10101" + "10101" + Z(32), 0, "ISO", "5"},
      // JIS II: 0x7F "A" "B" 0x7F LRC 0x7C, even parity in bit 7, then zero
      // characters to 72; sent last character first, highest bit first.
      {"JIS II", 2, 210,
       Z(64) + Z(67 * 8) + "11111100" + "11111111" + "01000010" + "01000001" + "11111111", 0,
       "JIS II", "AB"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> data(c.padding_bytes, 0);
    const auto packed = Pack(c.bits);
    data.insert(data.end(), packed.begin(), packed.end());
    const DecodedTrack t = DecodeTrack(c.track, c.density, data);
    EXPECT_TRUE(t.valid) << c.what;
    EXPECT_EQ(t.format, c.format) << c.what;
    EXPECT_EQ(t.text, c.text) << c.what;
  }
}

TEST(MagDecoder, DamagedBitsAreNotValid) {
  const std::string good = Z(22) + "10000" + "01000" + "11001" + "00001";
  for (std::size_t flip : {22u, 27u, 33u, 38u}) {
    std::string bad = good;
    bad[flip] = bad[flip] == '1' ? '0' : '1';
    EXPECT_FALSE(DecodeTrack(2, 75, Pack(bad)).valid) << "bit " << flip;
  }
  EXPECT_FALSE(DecodeTrack(2, 75, std::vector<std::uint8_t>(8, 0)).valid);
  EXPECT_FALSE(DecodeTrack(2, 99, Pack(good)).valid);
}

}  // namespace
}  // namespace sim
