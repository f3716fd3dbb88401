// The rows of a batch file: comma-separated values as spreadsheets write
// them. Fields are split at commas and records at line ends (LF or CR LF). A
// field that starts with a double quote runs to the next lone double quote
// and may hold commas, line ends and doubled quotes ("" is one quote); after
// its closing quote only a comma or the line end may follow. A quote inside
// an unquoted field is an error, as is an unclosed quote. A UTF-8 byte-order
// mark at the start is skipped and blank lines are not records. Every size
// is bounded, so a file that is not what it claims is refused, not followed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct CsvLimits {
  std::size_t max_bytes = 16u << 20;  // the whole file
  std::size_t max_records = 100000;
  std::size_t max_fields = 16;  // in one record
  std::size_t max_field_bytes = 4096;
};

struct CsvRecord {
  int line = 0;  // the line the record starts on, from 1
  std::vector<std::string> fields;
};

// The records of `text`, or false with "line N: what is wrong" in `error`
// and nothing in `records`.
bool ParseCsv(std::string_view text, const CsvLimits& limits, std::vector<CsvRecord>* records,
              std::string* error);

}  // namespace cli
