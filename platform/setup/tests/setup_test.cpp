/*
 * Tests the device-information functions through one set that holds one element. One test
 * round-trips a driver choice, one sizes and then fills the driver detail in two calls, and one
 * checks that unknown set handles and out-of-range element indexes are refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/setup/setupapi.h"

namespace {

// Creates a set with one element and destroys it at scope end; cbSize is preset because
// SetupDiCreateDeviceInfoA checks it before filling the record.
struct DeviceSet {
  HDEVINFO set = SetupDiCreateDeviceInfoList(nullptr, nullptr);
  SP_DEVINFO_DATA element{sizeof(SP_DEVINFO_DATA), {}, 0, 0};
  DeviceSet() {
    EXPECT_TRUE(SetupDiCreateDeviceInfoA(set, "USBPRINT\\OrvaneCard", nullptr, "Orvane", nullptr, 0,
                                         &element));
  }
  ~DeviceSet() { SetupDiDestroyDeviceInfoList(set); }
};

// Builds a first-form driver record of class-driver type; the description must fit in 256 bytes
// with its NUL.
SP_DRVINFO_DATA_V1_A Driver(const char* description) {
  SP_DRVINFO_DATA_V1_A d{};
  d.cbSize = sizeof d;
  d.DriverType = SPDIT_CLASSDRIVER;
  std::strcpy(d.Description, description);
  return d;
}

TEST(SelectedDriver, IsReadBackOnlyAfterTheClassInstallerChoseIt) {
  DeviceSet device;
  SP_DRVINFO_DATA_V1_A got{};
  got.cbSize = sizeof got;
  EXPECT_FALSE(SetupDiGetSelectedDriverA(device.set, &device.element, &got));
  EXPECT_EQ(GetLastError(), ERROR_NO_DRIVER_SELECTED);

  SP_DRVINFO_DATA_V1_A chosen = Driver("Orvane Card Printer");
  ASSERT_TRUE(SetupDiSetSelectedDriverA(device.set, &device.element, &chosen, "ORVANE"));
  ASSERT_TRUE(SetupDiGetSelectedDriverA(device.set, &device.element, &got));
  EXPECT_STREQ(got.Description, "Orvane Card Printer");

  got.cbSize = 784;  // not the first form
  EXPECT_FALSE(SetupDiGetSelectedDriverA(device.set, &device.element, &got));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
}

TEST(DriverDetail, FillsTheFixedPartAndAsksForRoomForTheHardwareIds) {
  DeviceSet device;
  SP_DRVINFO_DATA_V1_A chosen = Driver("Orvane Card Printer");
  ASSERT_TRUE(SetupDiSetSelectedDriverA(device.set, &device.element, &chosen, "ORVANE"));

  std::vector<BYTE> fixed(kDrvInfoDetailFixedSize);
  auto* detail = reinterpret_cast<SP_DRVINFO_DETAIL_DATA_A*>(fixed.data());
  detail->cbSize = kDrvInfoDetailFixedSize;
  DWORD required = 0;
  // With room for only the fixed part the call fails, but it still fills the section and
  // description and reports the full size needed.
  EXPECT_FALSE(SetupDiGetDriverInfoDetailA(device.set, &device.element, &chosen, detail,
                                           kDrvInfoDetailFixedSize, &required));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(required, kDrvInfoDetailFixedSize - 1 + std::strlen("USBPRINT\\OrvaneCard") + 2);
  EXPECT_STREQ(detail->DrvDescription, "Orvane Card Printer");
  EXPECT_STREQ(detail->SectionName, "ORVANE");

  // A second call with exactly the reported size receives the hardware id as well.
  std::vector<BYTE> whole(required);
  detail = reinterpret_cast<SP_DRVINFO_DETAIL_DATA_A*>(whole.data());
  detail->cbSize = kDrvInfoDetailFixedSize;
  ASSERT_TRUE(SetupDiGetDriverInfoDetailA(device.set, &device.element, &chosen, detail, required,
                                          &required));
  EXPECT_STREQ(detail->HardwareID, "USBPRINT\\OrvaneCard");
}

TEST(DeviceInfoSet, RefusesUnknownSetsAndElements) {
  DeviceSet device;
  SP_DRVINFO_DATA_V1_A got{};
  got.cbSize = sizeof got;
  EXPECT_FALSE(
      SetupDiGetSelectedDriverA(reinterpret_cast<HDEVINFO>(0x1234), &device.element, &got));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  SP_DEVINFO_DATA other = device.element;
  // Index 7 lies past the set's single element.
  other.DevInst = 7;
  EXPECT_FALSE(SetupDiGetSelectedDriverA(device.set, &other, &got));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
