/*
 * Reads and writes INI text the way QSettings does, keeping every value as UTF-16 text. Parse
 * splits the bytes into logical lines with ReadLine and unescapes names and keys with UnescapeKey
 * and values with UnescapeValue. It first files each entry under its full "section/key" path, then
 * regroups everything at the first "/". Get, Contains and Set split a group and key with
 * SectionAndKey at that same first "/", so they find entries where Parse put them. Serialize walks
 * the sorted maps, writing names through EscapeKey and values through AppendEscapedText.
 */
#include "toolbox/ini_format.h"

#include <utility>

#include "platform/base/text.h"

namespace toolbox::ini {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The bytes at which ReadLine's inner scan stops; every other byte is passed over in bulk.
bool IsSpecial(char c) {
  return c == '\n' || c == '\r' || c == '"' || c == ';' || c == '=' || c == '\\';
}
bool IsAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int HexValue(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}
int OctValue(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Only A to Z are folded (c + 32), so "GENERAL" equals "general" while other bytes must match
// exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool StartsWith(std::u16string_view s, std::u16string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// One logical line from `pos`: leading blanks skipped, comment lines (";")
// passed over, a line ending inside quotes or after a backslash going on.
// equals is the first "=" outside quotes, or npos.
bool ReadLine(std::string_view data, std::size_t& pos, std::size_t& start, std::size_t& length,
              std::size_t& equals) {
  bool in_quotes = false;
  // equals, like start, is an offset into data, not into the line; Parse subtracts start from it.
  equals = std::string_view::npos;
  start = pos;
  while (start < data.size() && IsSpace(data[start])) ++start;
  std::size_t i = start;
  while (i < data.size()) {
    char ch = data[i];
    // Running off the end here ends the line with i equal to the size.
    while (!IsSpecial(ch)) {
      if (++i == data.size()) goto done;
      ch = data[i];
    }
    ++i;
    if (ch == '=') {
      // Only the first "=" outside quotes counts, so "a=b=c" gives key "a" and value "b=c".
      if (!in_quotes && equals == std::string_view::npos) equals = i - 1;
    } else if (ch == '\n' || ch == '\r') {
      if (i == start + 1) {
        ++start;
      } else if (!in_quotes) {
        // Outside quotes a break ends the line. Stepping i back leaves the break out of length,
        // and the next call's blank skipping consumes it. Inside quotes the line goes on.
        --i;
        goto done;
      }
    } else if (ch == '\\') {
      // The backslash takes the next byte whatever it is. When that byte is a line break, a
      // following break of the other kind is taken too, so a backslash before "\r\n" continues the
      // line past both.
      if (i < data.size()) {
        const char escaped = data[i++];
        if (i < data.size()) {
          const char next = data[i];
          if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n')) ++i;
        }
      }
    } else if (ch == '"') {
      in_quotes = !in_quotes;
    } else {  // ';'
      // A ";" as the first character makes a comment line: it is skipped to its end with the
      // blanks after it, and the line starts again behind them.
      if (i == start + 1) {
        while (i < data.size() && data[i] != '\n' && data[i] != '\r') ++i;
        while (i < data.size() && IsSpace(data[i])) ++i;
        start = i;
      } else if (!in_quotes) {
        // Elsewhere outside quotes, ";" ends the line before itself. pos is left on the ";", so
        // the next call meets it first and skips the rest as a comment.
        --i;
        goto done;
      }
    }
  }
done:
  pos = i;
  length = i - start;
  // With blanks and comment lines skipped, zero length happens only when nothing is left, which
  // ends Parse's loop.
  return length > 0;
}

// Blanks below limit stay, so a tab written as "\t" survives while trailing literal blanks go.
void ChopTrailingBlanks(std::u16string& s, std::size_t limit) {
  while (s.size() > limit && (s.back() == u' ' || s.back() == u'\t')) s.pop_back();
}

// A value's text: escapes undone, quotes removed, blanks around it and
// around the items of a list dropped. True when it is a list (in *items).
bool UnescapeValue(std::string_view str, std::u16string& text, std::vector<std::u16string>& items) {
  static constexpr char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                         {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                         {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
  bool is_list = false, in_quotes = false, quoted = false;
  char16_t escape_value = 0;
  int base = 16;  // of the \x or octal escape being read
  std::size_t i = 0, chop_limit = 0;
  char ch = 0;

// Reached at the start, after each list comma and after a closing quote, so blanks there are
// dropped.
skip_blanks:
  while (i < str.size() && ((ch = str[i]) == ' ' || ch == '\t')) ++i;
normal:
  chop_limit = text.size();
  while (i < str.size()) {
    switch (str[i]) {
      case '\\':
        ++i;
        if (i >= str.size()) goto end;
        ch = str[i++];
        for (const auto& escape : kEscapes) {
          if (ch == escape[0]) {
            text += static_cast<char16_t>(escape[1]);
            // Restarting at normal moves chop_limit past the escaped character, so "a\t" keeps its
            // tab.
            goto normal;
          }
        }
        if (ch == 'x') {
          escape_value = 0;
          if (i >= str.size()) goto end;
          base = 16;
          // "\x" with a hex digit after it starts a number. Otherwise the "\x" is dropped and the
          // next character is read normally.
          if (HexValue(static_cast<unsigned char>(str[i])) >= 0) goto number_escape;
        } else if (const int o = OctValue(ch); o != -1) {
          // The first octal digit is already consumed and seeds the value: "\101" goes 1, 8, 65.
          escape_value = static_cast<char16_t>(o);
          base = 8;
          goto number_escape;
        } else if (ch == '\n' || ch == '\r') {
          // A backslash before a line break continues the value; the break, and one of the other
          // kind right after it, are dropped.
          if (i < str.size()) {
            const char next = str[i];
            if ((next == '\n' || next == '\r') && next != ch) ++i;
          }
        }
        // any other escaped character is dropped
        chop_limit = text.size();
        break;
      case '"':
        ++i;
        quoted = true;
        in_quotes = !in_quotes;
        // Inside quotes commas and blanks are text; after the closing quote, blanks up to the next
        // item are dropped.
        if (!in_quotes) goto skip_blanks;
        break;
      case ',':
        // An unquoted comma ends an item: "a , b" gives "a " chopped to "a", then "b" as the last
        // item.
        if (!in_quotes) {
          if (!quoted) ChopTrailingBlanks(text, chop_limit);
          if (!is_list) {
            is_list = true;
            // The first comma empties items, so the result holds only this value's items.
            items.clear();
          }
          items.push_back(std::move(text));
          text.clear();
          quoted = false;
          ++i;
          goto skip_blanks;
        }
        [[fallthrough]];
      default: {
        // j starts one past i, so the character at i, possibly a quoted comma, is always taken;
        // the run up to the next backslash, quote or comma is converted in one piece.
        std::size_t j = i + 1;
        while (j < str.size() && str[j] != '\\' && str[j] != '"' && str[j] != ',') ++j;
        text += platform::ToWide(str.substr(i, j - i));
        i = j;
      }
    }
  }
  if (!quoted) ChopTrailingBlanks(text, chop_limit);
  goto end;

number_escape:
  // Digits are read until a non-digit or the end, with no limit on their count; the char16_t cast
  // keeps 16 bits. "\x41" goes 4, then 4 × 16 + 1 = 65.
  if (i >= str.size()) {
    text += escape_value;
    goto end;
  }
  if (const int d = base == 16 ? HexValue(static_cast<unsigned char>(str[i])) : OctValue(str[i]);
      d != -1) {
    escape_value = static_cast<char16_t>(escape_value * base + d);
    ++i;
    goto number_escape;
  }
  text += escape_value;
  goto normal;

end:
  // A list's last item is pushed here; a plain value stays in text for the caller.
  if (is_list) items.push_back(std::move(text));
  return is_list;
}

void AppendHex(std::string& out, unsigned value, int digits) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Fixed width, upper case: (0x2F, 2) gives "2F", (0x263A, 4) gives "263A".
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

void AppendLowerHex(std::string& out, unsigned value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digits;
  // As few digits as needed, lower case: 0x1B gives "1b", and the do-while still writes "0" for
  // zero.
  do {
    digits.insert(digits.begin(), kHex[value & 0xF]);
    value >>= 4;
  } while (value);
  out += digits;
}

// A text as QSettings writes a value; the "@" doubling is the caller's.
void AppendEscapedText(std::u16string_view str, std::string& out) {
  // In texts carrying @ByteArray( or @Variant( data, characters from 0x7F become \x escapes
  // instead of UTF-8.
  const bool as_utf8 = !(StartsWith(str, u"@ByteArray(") || StartsWith(str, u"@Variant("));
  const std::size_t start = out.size();
  bool needs_quotes = false, escape_next_if_digit = false;
  for (std::size_t k = 0; k < str.size(); ++k) {
    const char16_t ch = str[k];
    if (ch == u';' || ch == u',' || ch == u'=') needs_quotes = true;
    // The reader takes every hex digit after \x or \0 into the number, so a digit right after such
    // an escape is escaped too: NUL then "1" becomes "\0\x31". The flag stays set, so a whole run
    // of digits is escaped.
    if (escape_next_if_digit && ch < 0x80 && HexValue(ch) >= 0) {
      out += "\\x";
      AppendLowerHex(out, ch);
      continue;
    }
    escape_next_if_digit = false;
    switch (ch) {
      case u'\0':
        out += "\\0";
        escape_next_if_digit = true;
        break;
      case u'\a': out += "\\a"; break;
      case u'\b': out += "\\b"; break;
      case u'\f': out += "\\f"; break;
      case u'\n': out += "\\n"; break;
      case u'\r': out += "\\r"; break;
      case u'\t': out += "\\t"; break;
      case u'\v': out += "\\v"; break;
      case u'"':
      case u'\\':
        out += '\\';
        out += static_cast<char>(ch);
        break;
      default:
        if (ch <= 0x1F || (ch >= 0x7F && !as_utf8)) {
          out += "\\x";
          AppendLowerHex(out, ch);
          escape_next_if_digit = true;
        } else if (as_utf8 && ch >= 0x7F) {
          // A surrogate pair is one character.
          std::size_t units = 1;
          if (ch >= 0xD800 && ch < 0xDC00 && k + 1 < str.size() && str[k + 1] >= 0xDC00 &&
              str[k + 1] < 0xE000)
            units = 2;
          out += platform::ToUtf8(str.substr(k, units));
          k += units - 1;
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
  // A leading tab is written as "\t" and needs no quotes; a blank at either end of the written
  // form does.
  if (needs_quotes || (out.size() > start && (out[start] == ' ' || out.back() == ' '))) {
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(start), '"');
    out += '"';
  }
}

// QSettings' key normalisation: no "/" at either end, none doubled.
std::u16string NormalizedKey(std::u16string_view key) {
  std::u16string out;
  for (char16_t c : key) {
    // "//a//b/" becomes "a/b".
    if (c == u'/' && (out.empty() || out.back() == u'/')) continue;
    out += c;
  }
  if (!out.empty() && out.back() == u'/') out.pop_back();
  return out;
}

// The section and the key in it that QSettings files a group's key under:
// the full key split at its first "/".
std::pair<std::u16string, std::u16string> SectionAndKey(std::string_view group,
                                                        std::string_view key) {
  // An empty group gives "/" + key, which normalizes to key in the root section "". ("A/B", "k")
  // gives section "A" and key "B/k".
  const std::u16string full =
      NormalizedKey(platform::ToWide(std::string(group) + "/" + std::string(key)));
  const std::size_t slash = full.find(u'/');
  if (slash == std::u16string::npos) return {std::u16string(), full};
  return {full.substr(0, slash), full.substr(slash + 1)};
}

}  // namespace

// "a/b c" becomes "a\b%20c", U+00E9 becomes "%E9", and U+263A becomes "%U263A".
std::string EscapeKey(std::u16string_view key) {
  std::string out;
  for (char16_t ch : key) {
    if (ch == u'/') {
      out += '\\';
    } else if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
               (ch >= u'0' && ch <= u'9') || ch == u'_' || ch == u'-' || ch == u'.') {
      out += static_cast<char>(ch);
    } else if (ch <= 0xFF) {
      out += '%';
      AppendHex(out, ch, 2);
    } else {
      out += "%U";
      AppendHex(out, ch, 4);
    }
  }
  return out;
}

// Appends to key instead of replacing it; Parse relies on this to put the section path before each
// key.
bool UnescapeKey(std::string_view text, std::u16string& key) {
  const std::u16string decoded = platform::ToWide(text);
  std::size_t i = 0;
  while (i < decoded.size()) {
    const char16_t ch = decoded[i];
    if (ch == u'\\') {
      key += u'/';
      ++i;
      continue;
    }
    if (ch != u'%' || i == decoded.size() - 1) {
      key += ch;
      ++i;
      continue;
    }
    std::size_t digits = 2, first = i + 1;
    if (decoded[i + 1] == u'U') {
      ++first;
      digits = 4;
    }
    unsigned value = 0;
    // With too few characters left or a non-hex one among them, the "%" stays literal and decoding
    // goes on after it.
    bool ok = first + digits <= decoded.size();
    for (std::size_t k = first; ok && k < first + digits; ++k) {
      const int h = decoded[k] < 0x80 ? HexValue(decoded[k]) : -1;
      ok = h >= 0;
      value = value * 16 + static_cast<unsigned>(h);
    }
    if (!ok) {
      key += u'%';
      ++i;
      continue;
    }
    key += static_cast<char16_t>(value);
    i = first + digits;
  }
  return true;
}

Document Document::Parse(std::string_view data) {
  Document doc;
  if (data.substr(0, 3) == "\xEF\xBB\xBF") data.remove_prefix(3);
  std::u16string section;  // with its trailing "/", empty for the root group
  std::size_t pos = 0, start = 0, length = 0, equals = 0;
  while (ReadLine(data, pos, start, length, equals)) {
    const std::string_view line = data.substr(start, length);
    if (line.front() == '[') {
      std::size_t close = line.find(']');
      if (close == std::string_view::npos) close = line.size();
      const std::string_view name = Trimmed(line.substr(1, close - 1));
      section.clear();
      // "[General]" in any case is the root group, so section stays empty.
      if (EqualsIgnoringAsciiCase(name, "general")) continue;
      if (EqualsIgnoringAsciiCase(name, "%general")) {
        // "[%General]" names a group literally called "General"; only the "%" is removed.
        section = platform::ToWide(name.substr(1));
      } else {
        UnescapeKey(name, section);
      }
      // The trailing "/" joins the key below as "section/key".
      section += u'/';
      continue;
    }
    if (equals == std::string_view::npos) continue;
    std::u16string key = section;
    UnescapeKey(Trimmed(line.substr(0, equals - start)), key);
    Value value;
    std::u16string text;
    value.list = UnescapeValue(line.substr(equals - start + 1), text, value.items);
    if (!value.list) value.items = {std::move(text)};
    // A key seen again replaces the earlier entry.
    doc.sections_[std::u16string()][std::move(key)] = std::move(value);
  }
  // Regroup by section: the text up to the first "/" of each key.
  Document grouped;
  // The split is at the first "/", not at the header: key "x/y" under [General] lands in section
  // "x" as "y", and "c" under [A/B] lands in section "A" as "B/c".
  for (auto& [full, value] : doc.sections_[std::u16string()]) {
    const std::size_t slash = full.find(u'/');
    std::u16string name = slash == std::u16string::npos ? std::u16string() : full.substr(0, slash);
    std::u16string key = slash == std::u16string::npos ? full : full.substr(slash + 1);
    grouped.sections_[std::move(name)][std::move(key)] = std::move(value);
  }
  return grouped;
}

bool Document::Contains(std::string_view group, std::string_view key) const {
  const auto [name, entry] = SectionAndKey(group, key);
  auto section = sections_.find(name);
  return section != sections_.end() && section->second.contains(entry);
}

std::optional<std::string> Document::Get(std::string_view group, std::string_view key) const {
  const auto [name, key_in_section] = SectionAndKey(group, key);
  auto section = sections_.find(name);
  if (section == sections_.end()) return std::nullopt;
  auto entry = section->second.find(key_in_section);
  if (entry == section->second.end()) return std::nullopt;
  const Value& value = entry->second;
  if (value.list) {
    // Items that are other types make the list one QSettings cannot read
    // as texts.
    std::u16string joined;
    for (std::size_t i = 0; i < value.items.size(); ++i) {
      const std::u16string& item = value.items[i];
      if (i > 0) joined += u',';
      // "@@" stands for a literal "@" and loses one; any other "@" item makes the answer an empty
      // text, not none.
      if (StartsWith(item, u"@@")) {
        joined += item.substr(1);
      } else if (StartsWith(item, u"@")) {
        return std::string();
      } else {
        joined += item;
      }
    }
    return platform::ToUtf8(joined);
  }
  const std::u16string& text = value.items.front();
  if (!StartsWith(text, u"@")) return platform::ToUtf8(text);
  if (text.ends_with(u')')) {
    const std::u16string_view inner(text);
    // 11 is the length of "@ByteArray(", and 12 also counts the closing ")".
    if (StartsWith(text, u"@ByteArray("))
      return platform::ToUtf8(inner.substr(11, text.size() - 12));
    if (StartsWith(text, u"@String(")) return platform::ToUtf8(inner.substr(8, text.size() - 9));
    if (text == u"@Invalid()") return std::nullopt;
    for (std::u16string_view typed :
         {u"@Variant(", u"@DateTime(", u"@Rect(", u"@Size(", u"@Point("})
      if (StartsWith(text, typed)) return std::string();
  }
  // A doubled "@" from Set gives back one; other "@" texts, such as one without a closing ")", are
  // returned as they stand.
  if (StartsWith(text, u"@@")) return platform::ToUtf8(std::u16string_view(text).substr(1));
  return platform::ToUtf8(text);
}

void Document::Set(std::string_view group, std::string_view key, std::string_view text) {
  auto [name, entry] = SectionAndKey(group, key);
  std::u16string stored = platform::ToWide(text);
  // The doubled "@" keeps the text from reading as a typed value; Get undoes it.
  if (StartsWith(stored, u"@")) stored.insert(stored.begin(), u'@');
  sections_[std::move(name)][std::move(entry)] = Value{false, {std::move(stored)}};
}

std::string Document::Serialize() const {
  std::string out;
  bool first = true;
  for (const auto& [name, entries] : sections_) {
    if (entries.empty()) continue;
    if (!first) out += '\n';
    first = false;
    const std::string escaped = EscapeKey(name);
    // The root is written as [General], and a section escaping to "general" in any case as
    // [%General]; Parse reads both back the same way.
    if (escaped.empty()) {
      out += "[General]";
    } else if (EqualsIgnoringAsciiCase(escaped, "general")) {
      out += "[%General]";
    } else {
      out += "[" + escaped + "]";
    }
    out += '\n';
    for (const auto& [key, value] : entries) {
      out += EscapeKey(key);
      out += '=';
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        // AppendEscapedText quotes any item holding ",", so no item splits when it is read back.
        if (i > 0) out += ", ";
        AppendEscapedText(value.items[i], out);
      }
      out += '\n';
    }
  }
  return out;
}

}  // namespace toolbox::ini
