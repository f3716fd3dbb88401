// The printer's calibration settings as the printer reports them in
// "CurrentSettings" and "DefaultSettings": texts of entries
// Name=Value,Minimum,Maximum,Shown; read, listed, and the changed ones
// written back through "CurrentSettings" and applied with
// "InitializeSettings/PRINTER".
//
// The settings go into a SettingsListControl: the editor's list, or the
// table `orvane calibration` prints. Both hold, per shown setting, its name,
// its factory text and its current text, which the user may change.
//
// Use: CPrinterSettings settings("Desk");
//      SettingsTable table;
//      if (settings.Load(table)) { table.SetCurrentText(0, "5"); settings.Apply(table); }
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/printer/printer.h"

// One setting: where its entry stands in the "CurrentSettings" text, its
// name, the current value as loaded, its range and its shown flag.
struct CPrinterSetting {
  int index = 0;
  std::string name;
  std::string loaded_value;
  int minimum = 0;
  int maximum = 0;
  int shown = 0;
};

class SettingsListControl {
 public:
  virtual ~SettingsListControl() = default;
  // Columns 0 to 2: "Setting", "Default", "Current".
  virtual bool InsertColumn(int column, const std::string& heading) = 0;
  // Appends a row carrying the setting; false when the row cannot be added.
  virtual bool AppendRow(const std::string& name, const std::string& default_text,
                         const std::string& current_text, const CPrinterSetting* setting) = 0;
  // The row carrying the setting, or -1.
  virtual int FindRow(const CPrinterSetting* setting) const = 0;
  virtual int RowCount() const = 0;
  virtual std::string DefaultText(int row) const = 0;
  virtual std::string CurrentText(int row) const = 0;
  virtual void SetCurrentText(int row, const std::string& text) = 0;
  // Half the width for the names, a quarter each for the values.
  virtual void SizeColumns() {}
};

class CPrinterSettings : public CPrinter {
 public:
  explicit CPrinterSettings(std::string printer_name) : CPrinter(std::move(printer_name)) {}
  ~CPrinterSettings() override;

  // Reads both values from the printer, parses and fills the list.
  virtual bool Load(SettingsListControl& list);
  // Writes the settings whose current text changed since Load, last first.
  virtual bool Apply(SettingsListControl& list);
  // Builds the settings from a "CurrentSettings" text; entries that lack a
  // name or one of the numbers are skipped.
  virtual bool Parse(const std::string& text);
  // Entry n: the text after n semicolons up to the next one, which must exist.
  virtual bool GetEntry(const std::string& text, int n, std::string* entry);
  virtual bool GetName(const std::string& entry, std::string* name);
  // Field 0 as "%d".
  virtual bool GetValueText(const std::string& entry, std::string* text);
  virtual bool GetField1(const std::string& entry, int* value);
  virtual bool GetField2(const std::string& entry, int* value);
  virtual bool GetField3(const std::string& entry, int* value);
  // Field k: after the "=" and k commas, up to the next comma, read as atoi.
  virtual bool GetField(const std::string& entry, int k, int* value);

  const std::vector<std::unique_ptr<CPrinterSetting>>& Settings() const { return settings_; }
  // The value Apply wrote last ("" before any write), for the log and tests.
  const std::string& LastWritten() const { return last_written_; }

 private:
  std::vector<std::unique_ptr<CPrinterSetting>> settings_;
  std::string last_written_;
};

// A list kept in memory: the terminal's table and the tests' list.
class SettingsTable : public SettingsListControl {
 public:
  struct Row {
    std::string name, default_text, current_text;
    const CPrinterSetting* setting = nullptr;
  };
  bool InsertColumn(int column, const std::string& heading) override;
  bool AppendRow(const std::string& name, const std::string& default_text,
                 const std::string& current_text, const CPrinterSetting* setting) override;
  int FindRow(const CPrinterSetting* setting) const override;
  int RowCount() const override { return static_cast<int>(rows_.size()); }
  std::string DefaultText(int row) const override { return rows_.at(row).default_text; }
  std::string CurrentText(int row) const override { return rows_.at(row).current_text; }
  void SetCurrentText(int row, const std::string& text) override {
    rows_.at(row).current_text = text;
  }
  const std::vector<Row>& rows() const { return rows_; }
  const std::vector<std::string>& headings() const { return headings_; }

 private:
  std::vector<Row> rows_;
  std::vector<std::string> headings_;
};
