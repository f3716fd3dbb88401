/*
 * Turns the batch input into BatchRow values, one per card and numbered from 1. RowsFromCsv parses
 * the CSV with default limits, skips a header row and resolves image paths against the file's
 * folder. It also gives each row the key the progress record uses. Rows with too many fields or no
 * front keep a problem text instead of being dropped, so each is reported by its row.
 * RowsFromFronts builds rows from repeated command options, spreading a single --back or track
 * value over every front.
 */
#include "cli/batch_rows.h"

#include <filesystem>
#include <map>

#include "cli/batch_csv.h"
#include "cli/batch_progress.h"

namespace cli {
namespace {

constexpr const char* kColumns[] = {"front", "back", "track1", "track2", "track3", "text"};
constexpr std::size_t kColumnCount = std::size(kColumns);

// Only the first record can be a header, and only its first field is checked, ignoring case:
// "Front,Back,..." is skipped.
bool IsHeader(const CsvRecord& record) {
  if (record.fields.empty()) return false;
  std::string first = record.fields[0];
  for (char& c : first) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return first == kColumns[0];
}

std::string FromFolder(const std::string& folder, const std::string& path) {
  // Empty paths stay empty, so a missing back is still missing.
  if (path.empty() || std::filesystem::path(path).is_absolute()) return path;
  return (std::filesystem::path(folder) / path).string();
}

// The text column's lines; a line end inside the field separates them.
std::vector<std::string> TextLines(const std::string& field) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Example: the field "A\r\n\nB" gives the lines A and B; empty lines are dropped and a CR before
  // each LF is removed.
  while (start <= field.size()) {
    std::size_t end = field.find('\n', start);
    if (end == std::string::npos) end = field.size();
    std::string line = field.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// Nothing, one value for all, or one per card.
bool Spread(const std::vector<std::string>& values, std::size_t cards, const std::string& what,
            std::vector<std::string>* out, std::string* error) {
  // Example: three fronts accept zero, one or three values; two values fail.
  if (values.size() > 1 && values.size() != cards) {
    *error = what + " is given " + std::to_string(values.size()) + " times for " +
             std::to_string(cards) + " fronts: give it once for all or once per front";
    return false;
  }
  out->assign(cards, values.empty() ? std::string() : values.front());
  // With one value per card each card gets its own; otherwise every card gets the single value or
  // an empty string.
  if (values.size() == cards) *out = values;
  return true;
}

}  // namespace

bool RowsFromCsv(std::string_view text, const std::string& folder, std::vector<BatchRow>* rows,
                 std::string* error) {
  std::vector<CsvRecord> records;
  if (!ParseCsv(text, {}, &records, error)) return false;
  rows->clear();
  // Counts identical rows seen so far, so each repeat of the same fields gets its own key: #0, #1
  // and so on.
  std::map<std::vector<std::string>, int> twins;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const CsvRecord& record = records[i];
    if (i == 0 && IsHeader(record)) continue;
    BatchRow row;
    // Numbered after the header is skipped, so row 1 is the first card.
    row.number = static_cast<int>(rows->size()) + 1;
    row.line = record.line;
    // The key hashes the raw fields before the paths are resolved, so moving the file together
    // with its images keeps the keys.
    row.key = RowKey(record.fields, twins[record.fields]++);
    const auto& f = record.fields;
    auto field = [&](std::size_t column) { return column < f.size() ? f[column] : std::string(); };
    row.front = FromFolder(folder, field(0));
    row.back = FromFolder(folder, field(1));
    for (int t = 0; t < 3; ++t) row.tracks[t] = field(2 + t);
    row.texts = TextLines(field(5));
    // More than six fields is reported in preference to a missing front.
    if (f.size() > kColumnCount)
      row.problem = "it has " + std::to_string(f.size()) +
                    " fields; a row holds at most 6: front, back, track1, track2, track3, text";
    else if (row.front.empty())
      row.problem = "it has no front image";
    rows->push_back(std::move(row));
  }
  // A file with only a header or only blank lines fails here.
  if (rows->empty()) {
    *error = "there is no row to print";
    return false;
  }
  return true;
}

bool RowsFromFronts(const std::vector<std::string>& fronts, const std::vector<std::string>& backs,
                    const std::vector<std::string> (&tracks)[3], std::vector<BatchRow>* rows,
                    std::string* error) {
  // Each output list gets exactly one entry per front, so the loop below can index them by card.
  std::vector<std::string> back, track[3];
  if (!Spread(backs, fronts.size(), "--back", &back, error)) return false;
  for (int t = 0; t < 3; ++t) {
    if (!Spread(tracks[t], fronts.size(), "--track" + std::to_string(t + 1), &track[t], error))
      return false;
  }
  rows->clear();
  for (std::size_t i = 0; i < fronts.size(); ++i) {
    BatchRow row;
    row.number = static_cast<int>(i) + 1;
    row.front = fronts[i];
    row.back = back[i];
    for (int t = 0; t < 3; ++t) row.tracks[t] = track[t][i];
    rows->push_back(std::move(row));
  }
  return true;
}

}  // namespace cli
