// The INI files the toolbox keeps its profile in, read and written byte for
// byte as Qt's QSettings (IniFormat) reads and writes them, without Qt: the
// profile files already on users' machines were written that way, and
// `orvane` reads and changes them without loading Qt.
//
// What QSettings does, and so this does too:
// - a group is a section; the root group is "[General]", a group named
//   "General" (any case) is "[%General]";
// - section names and keys are escaped: letters, digits, "_", "-" and "."
//   stand; "/" in a key becomes "\"; any other character up to U+00FF is
//   %XX, beyond it %UXXXX per UTF-16 unit;
// - values are quoted when they hold ";", "," or "=" or start or end with a
//   blank, control characters are escaped (\t, \n, \xHH ...), a text that
//   starts with "@" gets a second one; an unquoted "," makes a list;
// - writing sorts the sections and, inside each, the keys (by UTF-16 code
//   units), separates sections by an empty line and drops comments.
//
// Use: auto doc = ini::Document::Parse(bytes);
//      doc.Set("Desk", "CleanRemind", "2");  bytes = doc.Serialize();
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace toolbox::ini {

class Document {
 public:
  // Never fails: lines QSettings would not take are skipped, as it skips them.
  static Document Parse(std::string_view bytes);

  // The entry as QSettings' value(...).toString() gives it (a list joined
  // with ","); none when absent or stored as "@Invalid()".
  std::optional<std::string> Get(std::string_view group, std::string_view key) const;
  bool Contains(std::string_view group, std::string_view key) const;
  // group "" is the root group. A text is stored as setValue(QString) does.
  void Set(std::string_view group, std::string_view key, std::string_view text);

  std::string Serialize() const;

 private:
  // A value as it stands in the file once unescaped: one text, or the
  // items of a list.
  struct Value {
    bool list = false;
    std::vector<std::u16string> items;
  };
  using Section = std::map<std::u16string, Value>;
  std::map<std::u16string, Section> sections_;  // "" is the root group
};

// The escaped form of a section name or key (without brackets).
std::string EscapeKey(std::u16string_view key);
// Its inverse; false when the text holds an escape that is not one.
bool UnescapeKey(std::string_view text, std::u16string& key);

}  // namespace toolbox::ini
