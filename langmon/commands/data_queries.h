// The request objects: a query command, an answer prefix and the field names
// that turn the answer into "name=value;" text.
#pragma once

#include <optional>

#include "langmon/commands/data.h"

namespace langmon {

class CDataStatus : public CData {
 public:
  std::span<const std::uint8_t> BuildCommand() override;
  bool ParseText() override;
  const char* GetFieldName(int n) override;

  virtual bool IsPrinting() const;
  virtual std::optional<std::int32_t> GetError() const;
  virtual bool IsBusy() const;
  virtual std::optional<std::int32_t> GetPrintState() const;
  virtual int GetPrinterErrorCode() const;
  virtual int GetPrinterStatusCode() const;
};

// The card counter alone as text when the answer carries it.
class CDataCardCount : public CDataStatus {
 public:
  bool FormatText() override;
};

// The status fields followed by the codes a status poll stores for them
// ("PrinterError", "PrinterStatus"), so a program asking an idle printer
// learns its error as the status monitor would see it.
class CDataStatusInfo : public CDataStatus {
 public:
  bool FormatText() override;
};

class CDataRibbon : public CData {
 public:
  std::span<const std::uint8_t> BuildCommand() override;
  bool ParseText() override;
  const char* GetFieldName(int n) override;
};

class CDataDeviceInfo : public CData {
 public:
  std::span<const std::uint8_t> BuildCommand() override;
  bool ParseText() override;
  const char* GetFieldName(int n) override;

  // None when the field cannot be read; otherwise whether it is 1.
  virtual std::optional<bool> HasMagModule() const;
  virtual std::optional<bool> HasFlipperModule() const;
};

class CDataVersionInfo : public CData {
 public:
  std::span<const std::uint8_t> BuildCommand() override;
  bool ParseText() override;
  const char* GetFieldName(int n) override;
};

// The display lines, one per text line.
class CDataLCDDump : public CData {
 public:
  std::span<const std::uint8_t> BuildCommand() override;
  bool FormatText() override;
};

class CDataLCDDumpOrv : public CDataLCDDump {
 public:
  bool ParseText() override;
};

class CDataMag : public CData {
 public:
  std::span<const std::uint8_t> BuildCommand() override;
  const char* GetFieldName(int n) override;
};

class CDataMagOrv : public CDataMag {
 public:
  std::span<const std::uint8_t> BuildCommand() override;
  bool ParseText() override;
};

// No command: the serial number is the "SN:" key of the device
// identification.
class CDataSerialNumber : public CData {
 public:
  std::span<const std::uint8_t> BuildCommand() override;
  int GetWriteMethod() override;
  int GetReadMethod() override;
  bool ParseText() override;
};

}  // namespace langmon
