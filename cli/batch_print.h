// Many cards in one `orvane print`: several --front images (with one --back
// for all or one per front, and the track options given once for all or once
// per front), or --batch FILE, a CSV file with a row per card. Each card is
// its own job; the next card is rendered while the one before is being sent;
// a card that fails is reported and the others go on.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "cli/print_card.h"

namespace cli {

struct BatchOptions {
  std::string file;
  std::vector<std::string> fronts, backs;
  const CLI::Option* tracks[3] = {};  // the print command's --track1..3
  bool requested() const;
};

// Adds --batch, --front and --back to the print command, and lets its track
// options repeat (one value per --front).
void AddBatchOptions(CLI::App& print, BatchOptions& batch);

// Prints every card of the run; the exit status (0 when every card printed,
// 1 when one failed).
int PrintBatch(const PrintOptions& run, const BatchOptions& batch);

}  // namespace cli
