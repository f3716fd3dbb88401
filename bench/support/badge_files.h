// The example badge in the forms the benchmarks print: the PNG as built,
// the same picture as a one-page PDF of the card's size (the picture at the
// printer's 300 dpi), and the picture at two thirds of its size (drawn, it
// is scaled up to the card). Each file is made once per program.
#pragma once

#include <string>

namespace bench {

const std::string& BadgePng();
const std::string& BadgePdf();
const std::string& SmallBadgePng();

}  // namespace bench
