/*
 * A single-pass parser walks the text with one position and a line counter, building records until
 * the end of the text or the first error. Run skips a leading byte-order mark and blank lines, and
 * ReadRecord reads comma-separated fields. Each field goes to ReadPlain or ReadQuoted by its first
 * byte, and Append enforces the per-field size. Every failure goes through Fail, which prefixes
 * the current line number, and ParseCsv empties the output on failure so callers never see partial
 * records.
 */
#include "cli/batch_csv.h"

namespace cli {
namespace {

class Parser {
 public:
  Parser(std::string_view text, const CsvLimits& limits) : text_(text), limits_(limits) {}

  bool Run(std::vector<CsvRecord>* records, std::string* error) {
    if (text_.size() > limits_.max_bytes)
      return Fail(error, "the file is larger than " + std::to_string(limits_.max_bytes) + " bytes");
    // The three bytes are the UTF-8 byte-order mark, skipped only at the very start.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
    while (pos_ < text_.size()) {
      if (AtLineEnd()) {  // a blank line
        SkipLineEnd();
        continue;
      }
      // Checked before reading, so a file with exactly max_records rows is accepted and one more
      // row fails.
      if (records->size() == limits_.max_records)
        return Fail(error, "more than " + std::to_string(limits_.max_records) + " rows");
      CsvRecord record;
      record.line = line_;
      if (!ReadRecord(&record.fields, error)) return false;
      records->push_back(std::move(record));
    }
    return true;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  bool AtLineEnd() const {
    // A lone CR is not a line end here; ReadPlain rejects it and ReadQuoted keeps it as field
    // text.
    return text_[pos_] == '\n' ||
           (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n');
  }
  void SkipLineEnd() {
    // Called only where AtLineEnd is true, so a CR here is always followed by LF and both bytes
    // are skipped.
    pos_ += text_[pos_] == '\r' ? 2 : 1;
    ++line_;
  }

  bool Fail(std::string* error, const std::string& what) {
    *error = "line " + std::to_string(line_) + ": " + what;
    return false;
  }

  // Fields up to and including the record's line end (or the end of the text).
  bool ReadRecord(std::vector<std::string>* fields, std::string* error) {
    for (;;) {
      if (fields->size() == limits_.max_fields)
        return Fail(error, "more than " + std::to_string(limits_.max_fields) + " fields");
      std::string field;
      // At the end of the text, for example after a trailing comma, ReadPlain yields an empty last
      // field.
      if (!(AtEnd() || text_[pos_] != '"' ? ReadPlain(&field, error) : ReadQuoted(&field, error)))
        return false;
      fields->push_back(std::move(field));
      if (AtEnd()) return true;
      if (text_[pos_] == ',') {
        ++pos_;
        continue;
      }
      SkipLineEnd();  // ReadPlain and ReadQuoted stop only at a comma or a line end
      return true;
    }
  }

  bool Append(std::string* field, char c, std::string* error) {
    if (field->size() == limits_.max_field_bytes)
      return Fail(error,
                  "a field longer than " + std::to_string(limits_.max_field_bytes) + " bytes");
    field->push_back(c);
    return true;
  }

  bool ReadPlain(std::string* field, std::string* error) {
    while (!AtEnd() && text_[pos_] != ',' && !AtLineEnd()) {
      const char c = text_[pos_];
      if (c == '"')
        return Fail(error, "a double quote inside a field that does not start with one");
      if (c == '\r') return Fail(error, "a carriage return without a line feed");
      if (!Append(field, c, error)) return false;
      ++pos_;
    }
    return true;
  }

  bool ReadQuoted(std::string* field, std::string* error) {
    // Remembered so an unclosed field is reported at the line where its quote opened, not at the
    // last line it swallowed.
    const int opened = line_;
    ++pos_;  // the opening quote
    for (;;) {
      if (AtEnd()) {
        line_ = opened;
        return Fail(error, "a quoted field that is never closed");
      }
      const char c = text_[pos_++];
      if (c == '"') {
        // A doubled quote inside the field is one literal quote: "a""b" reads as a"b.
        if (!AtEnd() && text_[pos_] == '"') {
          ++pos_;
          if (!Append(field, '"', error)) return false;
          continue;
        }
        if (AtEnd() || text_[pos_] == ',' || AtLineEnd()) return true;
        return Fail(error, "text after the closing double quote of a field");
      }
      // LF inside the field still counts, so later records keep their real line numbers.
      if (c == '\n') ++line_;
      if (!Append(field, c, error)) return false;
    }
  }

  std::string_view text_;
  // Held by reference, so the limits passed in must outlive the parser.
  const CsvLimits& limits_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

bool ParseCsv(std::string_view text, const CsvLimits& limits, std::vector<CsvRecord>* records,
              std::string* error) {
  records->clear();
  if (Parser(text, limits).Run(records, error)) return true;
  records->clear();
  return false;
}

}  // namespace cli
