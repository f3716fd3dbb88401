// The monitor's spooler calls against the platform's spooler in a fresh
// state directory: stored status values, the document's job state, and the
// settings text "InitializeSettings" reads.
#include <gtest/gtest.h>

#include <cstdlib>

#include "langmon/entry/entry_points.h"
#include "langmon/entry/port_calls.h"
#include "langmon/entry/port_list.h"
#include "langmon/entry/real_spooler_calls.h"
#include "langmon/monitor/port_hooks.h"
#include "langmon/tests/fake_port_monitor.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"
#include "testing/temp_home.h"

namespace langmon::testing {
namespace {

// Registers a file port, a driver and a printer with the platform spooler in a temporary home. It
// then opens the monitor's port USB777 for that printer through OpenPortEx, using the fake port
// monitor's table.
class RealSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
    // Sends the monitor's spooler calls to the real spooler through calls_; TearDown sets this
    // back to null after closing the port.
    SetSpooler(&calls_);
    const std::string port = "file:" + home_.path() + "/out.bin";
    ASSERT_TRUE(platform::spooler::AddPort(port, ""));
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<WCHAR*>(u"Orvane");
    driver.pDriverPath = const_cast<WCHAR*>(u"/opt/orvane/lib/libOvqNTdu.so");
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver))) << GetLastError();
    platform::WString wide_port = platform::ToWide(port);
    PRINTER_INFO_2W info{};
    info.pPrinterName = printer_.data();
    info.pPortName = wide_port.data();
    info.pDriverName = const_cast<WCHAR*>(u"Orvane");
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    ASSERT_NE(h, nullptr) << GetLastError();
    ClosePrinter(h);

    // The status answer carries device error 71 and card count 33, which the first test expects to
    // find stored.
    fake_.Answer("Nr", "ERR:0,71,0,0,0,33,");
    fake_.Answer("NR", "Ribbon Info:P,O,G,T,M,60,");
    fake_.Answer("NE", "EEprom Settings:0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,");
    MONITOR table = fake_.table();
    std::u16string name = u"USB777";
    ASSERT_TRUE(OpenPortEx(name.data(), printer_.data(), &port_, &table));
  }
  void TearDown() override {
    ClosePort(port_);
    SetSpooler(nullptr);
  }

  // A value as another program reads it.
  std::string Read(const char16_t* name) {
    // Each read opens its own printer handle. A failed read returns "error" plus the code, so a
    // mismatch shows in the comparison.
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(printer_.c_str(), &h, nullptr));
    BYTE data[512] = {};
    DWORD type = 0, needed = 0;
    const DWORD rc = GetPrinterDataW(h, name, &type, data, sizeof data, &needed);
    ClosePrinter(h);
    if (rc != ERROR_SUCCESS) return "error " + std::to_string(rc);
    // needed counts the terminating NUL, so a stored "1" comes back as a two-byte string; the
    // expectations below are built the same way.
    return std::string(reinterpret_cast<char*>(data), needed);
  }

  testing_support::TempHome home_;
  platform::ManualClock clock_;
  // ScopedClock is declared after clock_, so it is built after it and destroyed before it.
  platform::ScopedClock scoped_{clock_};
  RealSpoolerCalls calls_;
  FakePortMonitor fake_;
  std::u16string printer_ = u"Orvane Card Printer";
  HANDLE port_ = nullptr;
};

// StartDocPort stores the ribbon text. PollStatus, seeing device error 71, reports not ready and
// stores status 1, printer error 2 (71 maps to code 2 in the error table), the device error and
// the count. EndDocPort then sets PrinterError back to 1.
TEST_F(RealSpooler, DocumentStoresStatusValuesAndEndsWithNoError) {
  ASSERT_TRUE(StartDocPort(port_, printer_.data(), 5, 1, nullptr)) << GetLastError();
  EXPECT_EQ(Read(u"RibbonInfo"),
            "PartNumber=P;OEMPartNumber=O;Grade=G;Type=T;Material=M;PercentRemaining=60;");
  bool ready = true;
  PortCalls calls(port_);
  ASSERT_NE(ValidPort(port_)->hooks->PollStatus(calls, &ready), nullptr);
  EXPECT_FALSE(ready);
  EXPECT_EQ(Read(u"PrinterStatus"), std::string("1", 2));
  EXPECT_EQ(Read(u"PrinterError"), std::string("2", 2));
  EXPECT_EQ(Read(u"DeviceError"), std::string("71", 3));
  EXPECT_EQ(Read(u"CardCount"), std::string("33", 3));
  ASSERT_TRUE(EndDocPort(port_));
  EXPECT_EQ(Read(u"PrinterError"), std::string("1", 2));
}

// InitializeSettings reads the text stored under CurrentSettings for the printer named after '/'
// and returns it twice. It writes one frame per known entry: Ribbon Tension as printer index 12
// and Flipper Home Offset as flipper index 2. It uses only the value before the first comma and
// ignores the range fields.
TEST_F(RealSpooler, InitializeSettingsReadsTheNamedPrintersText) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  ASSERT_TRUE(OpenPrinterW(printer_.c_str(), &h, &admin));
  const std::string text = "Ribbon Tension=4,-128,127,1;Flipper Home Offset=-2,-5,5,1;";
  // The size plus one stores the NUL terminator along with the text.
  ASSERT_EQ(
      SetPrinterDataW(h, u"CurrentSettings", REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1)),
      ERROR_SUCCESS);
  ClosePrinter(h);
  std::u16string request = u"InitializeSettings/" + printer_;
  char out[256] = {};
  DWORD returned = 0;
  ASSERT_TRUE(GetPrinterDataFromPort(port_, 0, request.data(), nullptr, 0,
                                     reinterpret_cast<WCHAR*>(out), sizeof out, &returned));
  EXPECT_EQ(std::string(out), text + text);
  std::vector<std::string> writes;
  for (const auto& w : fake_.Writes()) writes.emplace_back(w.begin(), w.end());
  EXPECT_EQ(writes, (std::vector<std::string>{std::string("\x1b\x00\x02TE12,4T\r", 11),
                                              std::string("\x1b\x00\x02TF2,-2T\r", 11)}));
}

}  // namespace
}  // namespace langmon::testing
