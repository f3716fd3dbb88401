// The toolbox's private profile: one INI file per user in the state
// directory, named after the program, with a section per printer. Printer
// names may hold "]", "=", ";", "/" or any letter: the file is read and
// written with QSettings, which escapes them, and "/" (its group separator)
// is escaped here first.
//
// Two toolboxes run side by side at every document start (the cleaning
// reminder and the low-ribbon notice), each reading and changing its own
// entries: every read-modify-write holds the file's lock so neither loses
// the other's writes.
//
// Use: ToolboxProfile profile;
//      { auto lock = profile.Lock(); if (profile.GetString(p, "CleanCount", "0") == "0") ... }
#pragma once

#include <QLockFile>
#include <memory>
#include <string>

namespace toolbox {

class ToolboxProfile {
 public:
  // <state directory>/OvqTbo.ini
  static std::string DefaultPath();

  explicit ToolboxProfile(std::string path = DefaultPath());

  // The entry as text, or the default when absent.
  std::string GetString(const std::string& section, const std::string& entry,
                        const std::string& default_text) const;
  // The entry read as the host's profile integer: leading blanks, a sign and
  // digits; 0 when there are none; numbers beyond int saturate.
  int GetInt(const std::string& section, const std::string& entry, int default_value) const;
  // False when the file could not be written.
  bool WriteString(const std::string& section, const std::string& entry, const std::string& text);
  bool WriteInt(const std::string& section, const std::string& entry, int value);

  // Holds the file's lock while it lives (waits for another holder); null
  // when the lock cannot be had at all, and the caller goes on unlocked.
  std::unique_ptr<QLockFile> Lock() const;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The section name QSettings is given for a printer name.
std::string SectionKey(const std::string& printer_name);

}  // namespace toolbox
