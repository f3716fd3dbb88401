#include "toolbox/toolbox_profile.h"

#include <QSettings>
#include <QStringList>
#include <filesystem>

#include "platform/base/log.h"
#include "platform/base/paths.h"
#include "toolbox/decimal_text.h"

namespace toolbox {
namespace {

constexpr int kLockWaitMs = 10000;

QString Key(const std::string& section, const std::string& entry) {
  return QString::fromStdString(SectionKey(section) + "/" + entry);
}

}  // namespace

std::string SectionKey(const std::string& printer_name) {
  std::string key;
  for (char c : printer_name) {
    if (c == '%') {
      key += "%25";
    } else if (c == '/') {
      key += "%2F";
    } else if (c == '\\') {
      key += "%5C";
    } else {
      key += c;
    }
  }
  return key;
}

std::string ToolboxProfile::DefaultPath() { return platform::StateDirectory() + "/OvqTbo.ini"; }

ToolboxProfile::ToolboxProfile(std::string path) : path_(std::move(path)) {}

std::string ToolboxProfile::GetString(const std::string& section, const std::string& entry,
                                      const std::string& default_text) const {
  QSettings settings(QString::fromStdString(path_), QSettings::IniFormat);
  QVariant value = settings.value(Key(section, entry));
  if (!value.isValid()) return default_text;
  // A hand-written value with commas arrives as a list.
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',').toStdString();
  return value.toString().toStdString();
}

int ToolboxProfile::GetInt(const std::string& section, const std::string& entry,
                           int default_value) const {
  QSettings settings(QString::fromStdString(path_), QSettings::IniFormat);
  if (!settings.contains(Key(section, entry))) return default_value;
  return AtoiValue(GetString(section, entry, ""));
}

bool ToolboxProfile::WriteString(const std::string& section, const std::string& entry,
                                 const std::string& text) {
  platform::MakeDirectories(std::filesystem::path(path_).parent_path().string());
  QSettings settings(QString::fromStdString(path_), QSettings::IniFormat);
  settings.setValue(Key(section, entry), QString::fromStdString(text));
  settings.sync();
  if (settings.status() == QSettings::NoError) return true;
  platform::log::Warning(section, 0, "toolbox: cannot write " + entry + " to " + path_);
  return false;
}

bool ToolboxProfile::WriteInt(const std::string& section, const std::string& entry, int value) {
  return WriteString(section, entry, std::to_string(value));
}

std::unique_ptr<QLockFile> ToolboxProfile::Lock() const {
  platform::MakeDirectories(std::filesystem::path(path_).parent_path().string());
  auto lock = std::make_unique<QLockFile>(QString::fromStdString(path_ + ".toolbox-lock"));
  // A holder that died leaves a stale lock, which QLockFile takes over.
  if (!lock->tryLock(kLockWaitMs)) return nullptr;
  return lock;
}

}  // namespace toolbox
