// A spooler with one printer for tests: a fresh state directory, the fake
// language monitor on a port whose port monitor is a recorder in this
// process, a driver and the printer "Card Printer". Despoolers are not
// started by EndDocPrinter; tests run them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/monitor_loader.h"
#include "platform/spooler/spooler.h"
#include "testing/temp_home.h"

namespace spooler_test {

inline constexpr char kPrinter[] = "Card Printer";
inline constexpr char16_t kPrinterW[] = u"Card Printer";
inline constexpr char kPort[] = "sim:/tmp/orvane-fake.sock";
inline constexpr char kMonitor[] = "Fake Monitor";

inline std::string FakeMonitorLibrary() {
  return testing_support::BuildDir() + "/lib/libfake_language_monitor.so";
}
inline std::string FakeUiModule() {
  return testing_support::BuildDir() + "/lib/libfake_ui_module.so";
}

// The port monitor under the fake language monitor: records what reaches
// the port. A test can make it busy or watch each write.
struct PortRecorder {
  // Guards data and events.
  std::mutex mu;
  std::string data;
  std::vector<std::string> events;
  bool busy = false;
  // Receives the running total of bytes written so far.
  std::function<void(std::size_t total)> on_write;
  std::function<void()> on_start;

  // One shared recorder, as the table's functions are static and reach the state only through Get.
  static PortRecorder& Get() {
    static PortRecorder recorder;
    return recorder;
  }
  // SetUp calls this so nothing recorded in one test is seen in the next.
  void Reset() {
    std::lock_guard<std::mutex> lock(mu);
    data.clear();
    events.clear();
    busy = false;
    on_write = nullptr;
    on_start = nullptr;
  }
  void Event(std::string e) {
    std::lock_guard<std::mutex> lock(mu);
    events.push_back(std::move(e));
  }

  static BOOL Open(WCHAR*, HANDLE* h) {
    // While busy the open fails with ERROR_BUSY and records no event.
    if (Get().busy) return platform::Fail(ERROR_BUSY);
    Get().Event("open");
    *h = &Get();
    return TRUE;
  }
  static BOOL StartDoc(HANDLE, WCHAR*, DWORD job, DWORD, BYTE*) {
    Get().Event("start " + std::to_string(job));
    if (Get().on_start) Get().on_start();
    return TRUE;
  }
  static BOOL Write(HANDLE, BYTE* bytes, DWORD size, DWORD* written) {
    std::size_t total;
    {
      // The lock covers only the append, and on_write runs after it is released, so the callback
      // may take mu itself without deadlock.
      std::lock_guard<std::mutex> lock(Get().mu);
      Get().data.append(reinterpret_cast<char*>(bytes), size);
      total = Get().data.size();
    }
    *written = size;
    if (Get().on_write) Get().on_write(total);
    return TRUE;
  }
  // Reads from the port always return zero bytes.
  static BOOL Read(HANDLE, BYTE*, DWORD, DWORD* read) {
    *read = 0;
    return TRUE;
  }
  static BOOL EndDoc(HANDLE) {
    Get().Event("end");
    return TRUE;
  }
  static BOOL Close(HANDLE) {
    Get().Event("close");
    return TRUE;
  }
  static const MONITOR* Table() {
    // Entries follow the MONITOR field order; only open, start, write, read, end and close are
    // filled and the rest are null.
    static MONITOR table = {nullptr, Open,    nullptr, StartDoc, Write,   Read,
                            EndDoc,  Close,   nullptr, nullptr,  nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr,  nullptr};
    return &table;
  }
};

class SpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
    PortRecorder::Get().Reset();
    // Every port name resolves to the recorder's table.
    platform::spooler::SetPortMonitorForTesting([](const WCHAR*) { return PortRecorder::Table(); });
    ASSERT_TRUE(platform::spooler::AddMonitor(kMonitor, FakeMonitorLibrary(),
                                              {"CardCount", "RibbonInfo", "FailAlways"}));
    ASSERT_TRUE(platform::spooler::AddPort(kPort, kMonitor));
    AddDriver(u"Orvane", FakeUiModule());
    AddPrinter(kPrinterW, u"Orvane");
  }
  // Clears the hook so nothing reaches the recorder after the test ends.
  void TearDown() override { platform::spooler::SetPortMonitorForTesting(nullptr); }

  static void AddDriver(const char16_t* name, const std::string& ui_module) {
    // config owns the path text and must outlive the AddPrinterDriverW call, because pConfigFile
    // points into it.
    platform::WString config = platform::ToWide(ui_module);
    DRIVER_INFO_3W d{};
    d.cVersion = 3;
    d.pName = const_cast<WCHAR*>(name);
    d.pDriverPath = const_cast<WCHAR*>(u"/opt/orvane/lib/libOvqNTdu.so");
    d.pConfigFile = config.data();
    d.pHelpFile = const_cast<WCHAR*>(u"/opt/orvane/help/orvane.chm");
    // Matches kMonitor, registered in SetUp.
    d.pMonitorName = const_cast<WCHAR*>(u"Fake Monitor");
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&d)));
  }
  static void AddPrinter(const char16_t* name, const char16_t* driver) {
    platform::WString port = platform::ToWide(kPort);
    PRINTER_INFO_2W p{};
    p.pPrinterName = const_cast<WCHAR*>(name);
    p.pPortName = port.data();
    p.pDriverName = const_cast<WCHAR*>(driver);
    // The handle is closed at once, as only the added printer matters.
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&p));
    ASSERT_NE(h, nullptr) << GetLastError();
    ClosePrinter(h);
  }
  static HANDLE Open(DWORD access, const char16_t* name = kPrinterW) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    // EXPECT rather than ASSERT lets the helper return a value; a failed open returns null.
    EXPECT_TRUE(OpenPrinterW(name, &h, &defaults)) << GetLastError();
    return h;
  }

  // Members are built before SetUp runs, so the temporary home is in place before anything is
  // added.
  testing_support::TempHome home_;
};

}  // namespace spooler_test
