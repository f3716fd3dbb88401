// The profile's INI form against QSettings itself: what either writes the
// other reads back unchanged, a change gives the same bytes whichever wrote
// it, and hand-edited files read the same.
#include "toolbox/ini_format.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QStringList>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testing/temp_home.h"
#include "toolbox/toolbox_profile.h"

namespace {

using toolbox::ini::Document;

// Reads the whole file in binary mode, so CR LF line ends and a leading BOM reach the comparisons
// unchanged.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Truncates and writes the bytes exactly as given, with no newline translation, so Document::Parse
// and QSettings see identical input.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What QSettings gives for a key, the way the profile reads it.
std::optional<std::string> QtValue(const std::string& path, const std::string& key) {
  // A new QSettings on each call reads the file as it now stands, within the caching noted in the
  // first test.
  QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
  const QVariant value = settings.value(QString::fromStdString(key));
  // An absent key gives nullopt, which is what a Document lookup that finds nothing is compared
  // against.
  if (!value.isValid()) return std::nullopt;
  // QSettings reads an unquoted value with a comma as a string list; joining with ',' turns it
  // back into the single text the Document keeps, so "a,b" compares as "a,b".
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',').toStdString();
  return value.toString().toStdString();
}

// The file after QSettings set each key to its text.
std::string QtWrites(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& sets) {
  {
    // The inner scope ends this QSettings object before the bytes are read back, and sync() has
    // flushed every set key to the file by then.
    QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
    for (const auto& [key, text] : sets)
      settings.setValue(QString::fromStdString(key), QString::fromStdString(text));
    settings.sync();
  }
  return ReadBytes(path);
}

// The literal is split after \x01 because a hex escape swallows every hex digit that follows it,
// and "b" and "e" are hex digits.
const std::vector<std::string> kTexts = {"",
                                         "1000",
                                         "plain text",
                                         " lead",
                                         "trail ",
                                         "a;b",
                                         "a,b",
                                         "1,2",
                                         "a=b",
                                         "say \"hi\"",
                                         "back\\slash",
                                         "ends\\",
                                         "@at",
                                         "@@two",
                                         "@Invalid()",
                                         "tab\there",
                                         "line\nbreak",
                                         "\x01"
                                         "bee",
                                         "\x7f",
                                         "caf\xc3\xa9",
                                         "\xe2\x82\xac 5",
                                         "\xf0\x9d\x84\x9e clef",
                                         "  ",
                                         "\"quoted\"",
                                         "x\\\"y",
                                         "#hash",
                                         "[section]",
                                         "%20",
                                         "a\tb ",
                                         "\x1b\x00x"};

// For each text, the Document's serialized bytes must equal the file QSettings writes, and each
// side must read either file to the same value.
TEST(IniFormat, TextsWrittenByEitherReadBackByTheOther) {
  testing_support::TempHome home;
  // A file of its own for each case: QSettings keeps what it read of a path
  // while the file's time and size stay the same.
  for (std::size_t i = 0; i < kTexts.size(); ++i) {
    const std::string& text = kTexts[i];
    const std::string qt_file = home.path() + "/qt" + std::to_string(i) + ".ini";
    const std::string our_file = home.path() + "/ours" + std::to_string(i) + ".ini";
    const std::string qt_bytes = QtWrites(qt_file, {{"Desk/Value", text}});
    Document doc;
    doc.Set("Desk", "Value", text);
    const std::string our_bytes = doc.Serialize();
    // The whole file must match byte for byte, not just the stored value.
    EXPECT_EQ(our_bytes, qt_bytes) << text;
    // The Document reading QSettings' file must get what QSettings itself reads there.
    EXPECT_EQ(Document::Parse(qt_bytes).Get("Desk", "Value"), QtValue(qt_file, "Desk/Value"))
        << text;
    // The Document's bytes go to a separate file, so QSettings reads them rather than anything it
    // kept from qt_file.
    WriteBytes(our_file, our_bytes);
    EXPECT_EQ(QtValue(our_file, "Desk/Value"), Document::Parse(our_bytes).Get("Desk", "Value"))
        << text;
  }
}

// All names go into one file, so both the section SectionKey gives each name and the order of
// sections in the output are checked; Zed and alpha put an upper-case and a lower-case initial
// side by side.
TEST(IniFormat, EveryPrinterNameGetsTheSectionQSettingsGivesIt) {
  testing_support::TempHome home;
  const std::string names[] = {
      "Desk",    "Desk]",       "Desk]=x", "Front/Desk", "Front;Desk",     "D\xc3\xa9sk \xc3\x9c",
      "Desk%2F", "Front\\Desk", "General", "",           "Lobby ]=[Desk]", "\xe5\x8f\xb0 1",
      "a b",     "Zed",         "alpha"};
  std::vector<std::pair<std::string, std::string>> sets;
  Document doc;
  for (std::size_t i = 0; i < std::size(names); ++i) {
    // The mapped name becomes the QSettings path prefix before the slash, and the same string is
    // the Document's section.
    const std::string section = toolbox::SectionKey(names[i]);
    sets.push_back({section + "/LowRibbon", std::to_string(i)});
    // A second key in each section checks that both writers order keys within a section the same
    // way.
    sets.push_back({section + "/CleanCount", "70" + std::to_string(i)});
    doc.Set(section, "LowRibbon", std::to_string(i));
    doc.Set(section, "CleanCount", "70" + std::to_string(i));
  }
  const std::string qt_bytes = QtWrites(home.path() + "/qt.ini", sets);
  EXPECT_EQ(doc.Serialize(), qt_bytes);
  const Document read = Document::Parse(qt_bytes);
  // Each name finds its own value when read back, so no two names landed in one section.
  for (std::size_t i = 0; i < std::size(names); ++i)
    EXPECT_EQ(read.Get(toolbox::SectionKey(names[i]), "LowRibbon"), std::to_string(i)) << names[i];
}

// Files as a person might have edited them: comments, blanks, quotes,
// continued lines, odd sections, escapes, lists, CR LF and a BOM.
TEST(IniFormat, HandEditedFilesReadAndRewriteAsQSettingsDoes) {
  const std::string files[] = {
      "[Desk]\nCleanRemind = 2 ; reminder\n; a comment\nCleanCount=\"70;1\" \n",
      "top=1\n[general]\nmore=2\n[%General]\nq=3\n[%general]\nr=4\n",
      "[Desk]\nLowRibbon=8\n[Lobby]\nLowRibbon=6\n[Desk]\nCleanCount=12\n",
      "\xEF\xBB\xBF[Desk]\r\nCleanRemind=1\r\nCleanCount=5\r\n",
      "[Desk]\nlist=a , b,\"c, d\" , e\nat=@@x\ntyped=@Rect(1 2 3 4)\nbad=@Invalid()\n",
      "[Desk]\nhex=\\x41\\x42c\noct=\\101\\102\ncont=one\\\n two\nquote=\"a\nb\"\n",
      "[A%20B]\nk=1\n[C%U00e9]\nk=2\n[a\\b]\nk=3\n[ spaced ]\nk=4\n[Desk]x\nk=5\n",
      "[Desk]\nnoequals\n=empty key\nk==v\n  indented=yes\n\"q=k\"=v\n",
      "[Desk]\nk=\"unterminated\n[Other]\nk=2\n",
  };
  testing_support::TempHome home;
  for (std::size_t i = 0; i < std::size(files); ++i) {
    const std::string& text = files[i];
    const std::string path = home.path() + "/hand" + std::to_string(i) + ".ini";
    WriteBytes(path, text);
    // The Document parses the text in memory while QSettings reads the same bytes from disk.
    const Document doc = Document::Parse(text);
    QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
    // allKeys gives "Section/key" paths; passing one with an empty section makes the Document
    // resolve the path the way QSettings does.
    const QStringList keys = settings.allKeys();
    // Every sample file holds at least one key, so the loop below always checks something.
    EXPECT_FALSE(keys.isEmpty()) << text;
    for (const QString& key : keys) {
      EXPECT_EQ(doc.Contains("", key.toStdString()), settings.contains(key))
          << text << " key " << key.toStdString();
      EXPECT_EQ(doc.Get("", key.toStdString()), QtValue(path, key.toStdString()))
          << text << " key " << key.toStdString();
    }
    // A change rewrites the whole file; both rewrite it the same.
    Document changed = doc;
    // QSettings makes the same change to the same file; the whole rewrite, however the hand-edited
    // lines come out, must match byte for byte.
    changed.Set("Desk", "CleanRemind", "4");
    EXPECT_EQ(changed.Serialize(), QtWrites(path, {{"Desk/CleanRemind", "4"}})) << text;
  }
}

// The profile itself reads what the QSettings toolbox left, and writes what
// it would have written.
TEST(IniFormat, TheProfileKeepsFilesTheQSettingsToolboxWrote) {
  testing_support::TempHome home;
  const std::string path = home.path() + "/OvqTbo.ini";
  // QSettings writes the starting file, as the QSettings toolbox would have.
  QtWrites(path, {{"Desk/CleanRemind", "2"}, {"Desk/CleanCount", "350"}, {"Lobby/LowRibbon", "8"}});
  toolbox::ToolboxProfile profile(path);
  EXPECT_EQ(profile.GetInt("Desk", "CleanRemind", 4), 2);
  EXPECT_EQ(profile.GetString("Desk", "CleanCount", "0"), "350");
  EXPECT_EQ(profile.GetInt("Lobby", "LowRibbon", 0), 8);
  // A section that is not in the file gives back the caller's default.
  EXPECT_EQ(profile.GetInt("Nobody", "LowRibbon", 0), 0);
  // Adds a key to an existing section, which rewrites the file.
  ASSERT_TRUE(profile.WriteString("Desk", "RemindCount", "360"));
  const std::string ours = ReadBytes(path);
  // The copy lets QSettings make the same change to its own file; equal bytes afterwards show the
  // profile wrote what QSettings would.
  WriteBytes(path + ".qt", ours);
  QtWrites(path + ".qt", {{"Desk/RemindCount", "360"}});
  EXPECT_EQ(ReadBytes(path + ".qt"), ours);
  // QSettings also reads the new value from the profile's own file.
  EXPECT_EQ(QtValue(path, "Desk/RemindCount"), "360");
}

}  // namespace
