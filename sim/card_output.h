// The files of one printed card: card-NNNN-front.png, card-NNNN-back.png
// (when the back was printed) and card-NNNN.json.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "sim/card.h"

namespace sim {

nlohmann::json CardJson(const Card& card, int number, int copy);
bool WriteCardFiles(const Card& card, int number, int copy, const std::string& dir,
                    std::string& error);

}  // namespace sim
