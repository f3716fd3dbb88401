/*
 * Writes the files of one card: a front PNG, a back PNG only when some panel is on side 1, and
 * then a JSON summary. Encode-only cards skip both images. CardJson builds the summary from the
 * panels, tracks, protective sides and ribbon. File names come from BaseName, with the card number
 * zero-padded to four digits.
 */
#include "sim/card_output.h"

#include <cstdio>

#include "sim/card_image.h"
#include "sim/private_file.h"

namespace sim {
namespace {

// Dir "out" and number 7 give "out/card-0007"; numbers above 9999 just get wider.
std::string BaseName(const std::string& dir, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "/card-%04d", number);
  return dir + name;
}

// The lowest head dot with ink on any line of the panel, or -1: where the
// printed image starts across the card, so a line shift shows. Dot x is the
// low nibble of byte x below 384, the high nibble of byte x - 384 above.
int FirstInkedDot(const Panel& panel) {
  int first = -1;
  for (const LineRecord& r : panel.records) {
    for (std::size_t i = 0; i < r.dots.size(); ++i) {
      // The high half's dot number is i plus the record size. For a 384-byte record this matches
      // DotLevel's mapping, e.g. the high nibble of byte 16 is dot 400.
      const int low = static_cast<int>(i), high = static_cast<int>(i + r.dots.size());
      if ((r.dots[i] & 0x0F) && (first < 0 || low < first)) first = low;
      if ((r.dots[i] & 0xF0) && (first < 0 || high < first)) first = high;
    }
  }
  return first;
}

}  // namespace

nlohmann::json CardJson(const Card& card, int number, int copy) {
  nlohmann::json panels = nlohmann::json::array();
  for (const Panel& p : card.panels) {
    panels.push_back({{"side", p.side == 0 ? "front" : "back"},
                      {"panel", std::string(1, p.kind)},
                      {"heat", p.heat},
                      {"offset", p.offset},
                      {"lines", p.Lines()},
                      {"first_dot", FirstInkedDot(p)}});
  }
  nlohmann::json tracks = nlohmann::json::array();
  for (const DecodedTrack& t : card.tracks) {
    tracks.push_back({{"track", t.track},
                      {"density", t.density},
                      {"format", t.format},
                      {"text", t.text},
                      {"valid", t.valid}});
  }
  nlohmann::json protective = nlohmann::json::array();
  for (int side : card.protective_sides) protective.push_back(side == 0 ? "front" : "back");
  nlohmann::json ribbon = nullptr;
  // CardBuilder sets ribbon_code and ribbon_kind together on "J", so kind is present whenever code
  // is.
  if (card.ribbon_code) ribbon = {{"code", *card.ribbon_code}, {"kind", *card.ribbon_kind}};
  return {
      {"card", number},
      {"copy", copy},
      {"job", card.job},
      {"size", card.small_size ? "CR-79" : "CR-80"},
      {"ribbon", ribbon},
      {"coding", card.coding},
      {"positions", card.positions},
      {"flips", card.flips},
      {"panels", panels},
      {"protective", protective},
      {"magnetic", tracks},
      {"encode_only", card.encode_only},
  };
}

bool WriteCardFiles(const Card& card, int number, int copy, const std::string& dir,
                    std::string& error) {
  const std::string base = BaseName(dir, number);
  if (!card.encode_only) {
    // The front is written even when no panel is on it, and then shows as a blank white card.
    if (!WritePng(RenderSide(card, 0), base + "-front.png", error)) return false;
    if (card.PrintsSide(1) && !WritePng(RenderSide(card, 1), base + "-back.png", error)) {
      return false;
    }
  }
  // Indented by two spaces, with a final newline.
  const std::string text = CardJson(card, number, copy).dump(2) + '\n';
  File out = CreatePrivateFile(base + ".json");
  // A failure to create, a short write or a failed close all give the same error; fclose runs only
  // after a full write.
  if (!out || std::fwrite(text.data(), 1, text.size(), out.get()) != text.size() ||
      std::fclose(out.release()) != 0) {
    error = "cannot write " + base + ".json";
    return false;
  }
  return true;
}

}  // namespace sim
