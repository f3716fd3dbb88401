// The printer-data value names the language monitor answers, with the ids the
// monitor uses for them inside, and the names of the values it stores. The
// installer registers this vocabulary with the spooler; the user programs read
// and write the values by these names.
#pragma once

#include <span>
#include <string_view>

#include "platform/base/text.h"

namespace common::values {

// Object ids. Ids 1 (cancel) and 25 (job data) are used inside the monitor
// only and have no value name.
enum ValueId : int {
  kNoValue = 0,
  kCancelId = 1,
  kCardCountId = 2,
  kConfigInfoId = 3,
  kRibbonInfoId = 4,
  kPasswordId = 5,
  kDisablePasswordId = 6,
  kEnablePasswordId = 7,
  kSetAdminPasswordId = 8,
  kSetUserPasswordId = 9,
  kSecurityInfoId = 10,
  kEnableOemSuppliesId = 11,
  kSerialNumberId = 12,
  kCurrentSettingsId = 13,
  kDefaultSettingsId = 14,
  kInitializeSettingsId = 15,
  kStatusId = 16,
  kHopperSelectId = 17,
  kMoveToId = 18,
  kStationStatusId = 19,
  kLcdInfoId = 20,
  kSimulateButtonPressId = 21,
  kReadMagStripId = 22,
  kReadMagStripExId = 23,
  kMagDataId = 24,
  kPrintJobId = 25,
  kUtilityCommandId = 26,
  kVersionInfoId = 27,
  // The status query as a request, for a reader that is not printing.
  kStatusInfoId = 28,
};

struct ValueName {
  std::string_view name;
  ValueId id;
};

// Every requestable name, in id order.
std::span<const ValueName> ValueNames();

// The id of a value name: the part before the first "/" selects the value,
// compared without regard to letter case, after the whole name is cut to 255
// characters. kNoValue when the name is not in the vocabulary.
ValueId IdForValueName(platform::WStringView name);
ValueId IdForValueName(std::string_view name);

// Values the monitor stores in the printer's data while a document prints.
inline constexpr std::string_view kPrinterStatus = "PrinterStatus";
inline constexpr std::string_view kPrinterError = "PrinterError";
inline constexpr std::string_view kDeviceError = "DeviceError";
inline constexpr std::string_view kCardCount = "CardCount";
inline constexpr std::string_view kRibbonInfo = "RibbonInfo";
// Requested values the programs use by name.
inline constexpr std::string_view kConfigInfo = "ConfigInfo";
inline constexpr std::string_view kCurrentSettings = "CurrentSettings";
inline constexpr std::string_view kDefaultSettings = "DefaultSettings";
inline constexpr std::string_view kInitializeSettings = "InitializeSettings";
inline constexpr std::string_view kSerialNumber = "SerialNumber";
inline constexpr std::string_view kVersionInfo = "VersionInfo";
inline constexpr std::string_view kStatusInfo = "StatusInfo";
inline constexpr std::string_view kMagData = "MagData";
inline constexpr std::string_view kLcdInfo = "LCDInfo";
inline constexpr std::string_view kMoveTo = "MoveTo";
inline constexpr std::string_view kSimulateButtonPress = "SimulateButtonPress";
inline constexpr std::string_view kUtilityCommand = "UtilityCommand";
inline constexpr std::string_view kPassword = "Password";

// "No error" in the stored "PrinterError".
inline constexpr int kNoPrinterError = 1;

}  // namespace common::values
