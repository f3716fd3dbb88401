// The two cards of the card list as IPP media: PWG self-describing names
// and sizes in hundredths of millimetres, with the printable area's margin.
#pragma once

#include <pappl/pappl.h>

#include <span>
#include <string_view>

namespace printerapp {

struct CardMedium {
  const char* pwg_name;
  int card_index;  // the card-list entry
  int width, length, margin;
};

std::span<const CardMedium> CardMedia();
// The medium of a PWG name, null when it is not one of ours.
const CardMedium* FindCardMedium(std::string_view pwg_name);
pappl_media_col_t MediaCol(const CardMedium& medium);

}  // namespace printerapp
