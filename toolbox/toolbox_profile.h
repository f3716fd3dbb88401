// The toolbox's private profile: one INI file per user in the state
// directory, named after the program, with a section per printer. The file
// is in QSettings' INI form (toolbox/ini_format.h), which escapes any
// character a printer name may hold; "/" (its group separator), "\" and
// "%" are escaped here first.
//
// Two toolboxes run side by side at every document start (the cleaning
// reminder and the low-ribbon notice), each reading and changing its own
// entries: every read-modify-write holds the file's lock so neither loses
// the other's writes, and each write replaces the whole file at once.
//
// Use: ToolboxProfile profile;
//      { auto lock = profile.Lock(); if (profile.GetString(p, "CleanCount", "0") == "0") ... }
#pragma once

#include <memory>
#include <string>

namespace toolbox {

class ToolboxProfile;

// The profile's lock, held while the object lives: an exclusive lock on a
// file beside the profile, which the system releases if the holder dies.
class ProfileLock {
 public:
  ProfileLock(int fd, const ToolboxProfile& profile);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

 private:
  int fd_;
  const ToolboxProfile& profile_;
};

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
  // False when the file could not be written. Takes the lock for the write
  // unless this profile holds it already.
  bool WriteString(const std::string& section, const std::string& entry, const std::string& text);
  bool WriteInt(const std::string& section, const std::string& entry, int value);

  // Holds the file's lock while it lives (waits for another holder); null
  // when the lock file cannot be opened, and the caller goes on unlocked.
  std::unique_ptr<ProfileLock> Lock() const;

  const std::string& path() const { return path_; }

 private:
  friend class ProfileLock;
  std::string path_;
  mutable int locks_held_ = 0;
};

// The section name a printer name is given.
std::string SectionKey(const std::string& printer_name);

}  // namespace toolbox
