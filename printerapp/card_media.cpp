/*
 * Keeps the two card sizes as a fixed table and turns them into PAPPL media. Callers walk the
 * table through CardMedia, look up a PWG name with FindCardMedium, and build a media collection
 * for a chosen entry with MediaCol.
 */
#include "printerapp/card_media.h"

#include <array>
#include <cstring>

namespace printerapp {
namespace {

// CR-80 is 54.018 × 85.937 mm and CR-79 52.409 × 84.413 mm, each printable
// to 0.17 mm of its edges.
constexpr std::array<CardMedium, 2> kCards = {{
    {"om_cr80_54.02x85.94mm", 0, 5402, 8594, 17},
    {"om_cr79_52.41x84.41mm", 1, 5241, 8441, 17},
}};

}  // namespace

std::span<const CardMedium> CardMedia() { return kCards; }

// The returned pointer points into the static table, so it stays valid for the whole run.
const CardMedium* FindCardMedium(std::string_view pwg_name) {
  for (const CardMedium& card : kCards) {
    if (pwg_name == card.pwg_name) return &card;
  }
  return nullptr;
}

pappl_media_col_t MediaCol(const CardMedium& medium) {
  pappl_media_col_t col{};
  col.bottom_margin = col.top_margin = col.left_margin = col.right_margin = medium.margin;
  col.size_width = medium.width;
  col.size_length = medium.length;
  // col starts zeroed and each copy stops at size − 1, so a name as long as the field is cut but
  // still ends in a null.
  std::strncpy(col.size_name, medium.pwg_name, sizeof col.size_name - 1);
  std::strncpy(col.source, "main", sizeof col.source - 1);
  std::strncpy(col.type, "stationery", sizeof col.type - 1);
  return col;
}

}  // namespace printerapp
