// The batch file reader: the quoting rules, the bounds, and a round trip of
// random records through the quoting a spreadsheet applies.
#include "cli/batch_csv.h"

#include <gtest/gtest.h>

#include <random>

namespace cli {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Drops the line numbers so the fields can be compared on their own.
Rows Fields(const std::vector<CsvRecord>& records) {
  Rows rows;
  for (const auto& r : records) rows.push_back(r.fields);
  return rows;
}

// A text that must parse, with the fields expected and the line each record starts on.
struct Good {
  const char* name;
  std::string text;
  Rows rows;
  std::vector<int> lines;
};

TEST(BatchCsvTest, ReadsFieldsByTheQuotingRules) {
  // Blank lines still count toward line numbers ("blank lines skipped" gives 3 and 6), and a
  // record with a quoted line end puts the next one two lines on.
  const Good cases[] = {
      {"plain", "a,b,c\nd,e,f\n", {{"a", "b", "c"}, {"d", "e", "f"}}, {1, 2}},
      {"no final line end", "a,b", {{"a", "b"}}, {1}},
      {"CR LF", "a,b\r\nc\r\n", {{"a", "b"}, {"c"}}, {1, 2}},
      {"empty fields", ",x,,\n", {{"", "x", "", ""}}, {1}},
      {"blank lines skipped", "\n\na\n\r\n\nb\n", {{"a"}, {"b"}}, {3, 6}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "front,back\n",
       {{"front", "back"}},
       {1}},
      {"quoted comma", "\"a,b\",c\n", {{"a,b", "c"}}, {1}},
      {"doubled quote", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}, {1}},
      {"line end inside quotes",
       "\"1,2,8,Ann\n3,4,8,Lee\",z\nnext\n",
       {{"1,2,8,Ann\n3,4,8,Lee", "z"}, {"next"}},
       {1, 3}},
      {"empty quoted", "\"\",\"\"\n", {{"", ""}}, {1}},
      {"spaces kept", " a , b \n", {{" a ", " b "}}, {1}},
      {"quoted at the end of text", "a,\"b\"", {{"a", "b"}}, {1}},
  };
  for (const Good& c : cases) {
    std::vector<CsvRecord> records;
    std::string error;
    // {} is the default limits.
    ASSERT_TRUE(ParseCsv(c.text, {}, &records, &error)) << c.name << ": " << error;
    EXPECT_EQ(Fields(records), c.rows) << c.name;
    std::vector<int> lines;
    for (const auto& r : records) lines.push_back(r.line);
    EXPECT_EQ(lines, c.lines) << c.name;
  }
}

TEST(BatchCsvTest, RefusesMalformedOrOversizedFilesWithTheLine) {
  // Small limits let a few bytes of text hit each bound.
  CsvLimits small;
  small.max_bytes = 64;
  small.max_records = 2;
  small.max_fields = 3;
  small.max_field_bytes = 5;
  const struct {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"quote inside a plain field", "ok\nab\"c\n", "line 2: a double quote inside a field"},
      {"unclosed quote", "a\n\"o,\nm\n", "line 2: a quoted field that is never closed"},
      {"text after closing quote", "\"a\"b\n", "line 1: text after the closing double quote"},
      {"lone carriage return", "a\rb\n", "line 1: a carriage return without a line feed"},
      {"too many rows", "a\nb\nc\n", "line 3: more than 2 rows"},
      {"too many fields", "a,b,c,d\n", "line 1: more than 3 fields"},
      {"field too long", "abcdef\n", "line 1: a field longer than 5 bytes"},
      {"quoted field too long", "\"abc\"\"de\"\n", "line 1: a field longer than 5 bytes"},
      {"file too large", std::string(65, 'a'), "line 1: the file is larger than 64 bytes"},
  };
  for (const auto& c : cases) {
    // A stale record goes in first, so the test checks that a refusal leaves the output empty.
    std::vector<CsvRecord> records{{7, {"stale"}}};
    std::string error;
    EXPECT_FALSE(ParseCsv(c.text, small, &records, &error)) << c.name;
    // rfind with position 0 checks that the message starts with the expected text and lets more
    // detail follow.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    EXPECT_TRUE(records.empty()) << c.name;
  }
}

// What a spreadsheet writes: quotes around a field that needs them.
std::string Quote(const std::string& field) {
  // Quotes a field only when it holds a comma, quote, CR or LF, and doubles each quote inside it,
  // so "abc\"de" in the cases above is the 6-byte field abc"de.
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string out = "\"";
  for (char c : field) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

TEST(BatchCsvTest, RandomRecordsSurviveTheRoundTrip) {
  // A fixed seed makes each run draw the same records, so a failure repeats.
  std::mt19937 random(2024);
  // The alphabet holds the separator, the quote and both line-end bytes, so most fields need
  // quoting.
  const std::string alphabet = "ab ,\"\n\r\xC3\xA9x1";
  for (int trial = 0; trial < 500; ++trial) {
    // Each trial has 1 to 5 rows of 1 to 6 fields, each field 0 to 7 characters.
    Rows rows(1 + random() % 5);
    std::string text;
    for (auto& row : rows) {
      row.resize(1 + random() % 6);
      for (std::size_t i = 0; i < row.size(); ++i) {
        for (unsigned n = random() % 8; n > 0; --n) row[i] += alphabet[random() % alphabet.size()];
        // A lone empty field is a blank line, which is no record.
        if (row.size() == 1 && row[0].empty()) row[0] = "x";
        text += (i ? "," : "") + Quote(row[i]);
      }
      // Rows end in CR LF or LF at random, so the parser has to take both in one file.
      text += random() % 2 ? "\r\n" : "\n";
    }
    std::vector<CsvRecord> records;
    std::string error;
    ASSERT_TRUE(ParseCsv(text, {}, &records, &error)) << error << " in " << text;
    EXPECT_EQ(Fields(records), rows) << text;
  }
}

}  // namespace
}  // namespace cli
