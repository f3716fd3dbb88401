// A state directory with the Orvane driver installed (its user-interface
// module is the built libOvqNTui.so) and printers on file ports, shared by
// the tests of one binary. Jobs stay queued: no despooler is started.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"
#include "testing/temp_home.h"

namespace printer_test {

inline constexpr char kDriver[] = "Orvane";
inline constexpr char kDriverDir[] = "/opt/orvane/drivers/";

inline bool AddDriver(const std::string& name, const std::string& config_file,
                      const char16_t* help) {
  platform::WString wname = platform::ToWide(name);
  platform::WString driver_path = platform::ToWide(std::string(kDriverDir) + "libOvqNTdu.so");
  platform::WString config = platform::ToWide(config_file);
  platform::WString help_file = help;
  platform::WString env = u"Linux";
  DRIVER_INFO_3W info{3,
                      wname.data(),
                      env.data(),
                      driver_path.data(),
                      driver_path.data(),
                      config.data(),
                      help_file.data(),
                      nullptr,
                      nullptr,
                      nullptr};
  return AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&info)) != FALSE;
}

// The binary's state directory, made on first use with the driver in it.
struct TestState {
  struct NoDespooler {
    NoDespooler() { ::setenv("ORVANE_SPOOL_WORKER", "none", 1); }
  } no_despooler;
  testing_support::TempHome home;
  bool driver = AddDriver(kDriver, testing_support::BuildDir() + "/lib/libOvqNTui.so",
                          u"/opt/help/orvane.chm");
};

inline const testing_support::TempHome& Home() {
  static TestState state;
  EXPECT_TRUE(state.driver) << "driver not installed";
  return state.home;
}

// Adds a printer on its own file port; returns false on failure.
inline bool AddTestPrinter(const std::string& name, const std::string& driver = kDriver) {
  std::string port = Home().path() + "/" + std::to_string(std::hash<std::string>{}(name)) + ".prn";
  platform::spooler::AddPort("file:" + port, "");
  platform::WString wname = platform::ToWide(name);
  platform::WString wport = platform::ToWide("file:" + port);
  platform::WString wdriver = platform::ToWide(driver);
  PRINTER_INFO_2W info{};
  info.pPrinterName = wname.data();
  info.pPortName = wport.data();
  info.pDriverName = wdriver.data();
  HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
  if (!printer) return false;
  ClosePrinter(printer);
  return true;
}

}  // namespace printer_test
