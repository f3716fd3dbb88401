// The settings objects: reading the printer's and the flipper's settings as
// "name=value,min,max,shown;" text, and writing settings back from such a
// text as "TE"/"TF" frames.
#pragma once

#include <optional>

#include "langmon/commands/data.h"
#include "langmon/protocol/frames.h"
#include "langmon/protocol/settings_tables.h"

namespace langmon {

class CDataDeviceInfo;
class CPrinterData;

class CDataSettings : public CData {
 public:
  std::span<const std::uint8_t> BuildCommand() override;
  bool FormatText() override;
  const char* GetFieldName(int n) override;

 protected:
  void set_table(std::span<const SettingEntry> table) { table_ = table; }
  std::span<const SettingEntry> table() const { return table_; }

 private:
  std::span<const SettingEntry> table_;
};

class CDataSettingsOrv : public CDataSettings {
 public:
  CDataSettingsOrv();
  std::span<const std::uint8_t> BuildCommand() override;
  // Creates the module query and the flipper query behind this object once.
  bool Prepare(platform::WStringView full_value_name) override;
  bool ParseText() override;

  virtual std::optional<std::int32_t> GetLineShiftSetting() const;

 protected:
  virtual std::unique_ptr<CData> MakeFlipperQuery(CDataDeviceInfo* modules);
};

class CDataSettingsOrvDefault : public CDataSettingsOrv {
 public:
  std::span<const std::uint8_t> BuildCommand() override;

 protected:
  std::unique_ptr<CData> MakeFlipperQuery(CDataDeviceInfo* modules) override;
};

// The flipper part; empty when the module query reports no flipper.
class CDataSettingsFlip : public CDataSettings {
 public:
  explicit CDataSettingsFlip(CDataDeviceInfo* modules) : modules_(modules) {}
  std::span<const std::uint8_t> BuildCommand() override;
  bool ParseText() override;

 private:
  CDataDeviceInfo* modules_;  // the chain member before this one
};

class CDataSettingsFlipDefault : public CDataSettingsFlip {
 public:
  using CDataSettingsFlip::CDataSettingsFlip;
  std::span<const std::uint8_t> BuildCommand() override;
};

// Setting writes from the "CurrentSettings" text stored for a printer; the
// printer's name is the value name's parameter.
class CDataSettingsInit : public CDataSettings {
 public:
  explicit CDataSettingsInit(CPrinterData* transport) : transport_(transport) {}
  std::span<const std::uint8_t> BuildCommand() override = 0;
  bool Prepare(platform::WStringView full_value_name) override;
  int GetReadMethod() override;
  bool ParseText() override;
  const char* GetFieldName(int n) override;

  virtual std::optional<platform::WString> GetSourcePrinterName() const;

 protected:
  // One setting write per table entry whose value the text holds; bytes are
  // written while they fit capacity, the size needed is returned.
  std::size_t AppendSettingFrames(protocol::SettingGroup group, int index_offset,
                                  std::uint8_t* buffer, std::size_t capacity) const;
  // Sizes the command with a first pass, then fills it.
  template <typename Build>
  std::span<const std::uint8_t> BuildInto(Build build) {
    command_.assign(build(nullptr, 0), 0);
    build(command_.data(), command_.size());
    return command_;
  }

 private:
  CPrinterData* transport_;
  platform::WString printer_name_;
  protocol::Bytes command_;
};

class CDataSettingsInitOrv : public CDataSettingsInit {
 public:
  explicit CDataSettingsInitOrv(CPrinterData* transport);
  std::span<const std::uint8_t> BuildCommand() override;
  // Also prepares the flipper writes behind this object, created once.
  bool Prepare(platform::WStringView full_value_name) override;
  virtual std::size_t BuildSettingCommands(std::uint8_t* buffer, std::size_t capacity);

 private:
  CPrinterData* transport_;
};

class CDataSettingsInitFlip : public CDataSettingsInit {
 public:
  explicit CDataSettingsInitFlip(CPrinterData* transport);
  std::span<const std::uint8_t> BuildCommand() override;
  virtual std::size_t BuildSettingCommands(std::uint8_t* buffer, std::size_t capacity);
};

}  // namespace langmon
