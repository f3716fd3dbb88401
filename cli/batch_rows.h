// The cards of a batch run: from a CSV file (columns front, back, track1,
// track2, track3, text; an optional header row starting with "front"), or
// from the command's several --front images. Paths in a file are taken from
// the file's own folder. The text column holds --text lines (X,Y,SIZE,TEXT),
// one per line of the field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct BatchRow {
  int number = 0;   // from 1, the header not counted
  int line = 0;     // where the row starts in the file; 0 for command-line cards
  std::string key;  // what the progress file knows the row by (see RowKey)
  std::string front, back, tracks[3];
  std::vector<std::string> texts;
  std::string problem;  // why the row cannot be printed as it stands
};

// The rows of a CSV file's text, or false with "line N: ..." in `error`. A
// row with a missing front or too many fields carries its problem and does
// not stop the others.
bool RowsFromCsv(std::string_view text, const std::string& folder, std::vector<BatchRow>* rows,
                 std::string* error);

// One card per front; `backs` and each of `tracks` hold nothing, one value
// for every card, or one per front. False with the reason otherwise.
bool RowsFromFronts(const std::vector<std::string>& fronts, const std::vector<std::string>& backs,
                    const std::vector<std::string> (&tracks)[3], std::vector<BatchRow>* rows,
                    std::string* error);

}  // namespace cli
