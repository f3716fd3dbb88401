// A printer for tests of the user programs: a driver whose help file the
// test names and a printer on a file port, with no despooler started for
// its jobs (they stay queued), and its printer-data values stored as the
// language monitor stores them.
//
// Use: testing_support::NoSpoolWorker no_worker;   // for the test's length
//      testing_support::AddFilePrinter(home.path(), "Desk", home.path() + "/d/orvane.hlp");
//      testing_support::StoreValue("Desk", "CardCount", "1200");
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/base/errors.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"

namespace testing_support {

// ORVANE_SPOOL_WORKER=none while it lives: queued jobs are not sent.
class NoSpoolWorker {
 public:
  NoSpoolWorker() {
    if (const char* w = std::getenv("ORVANE_SPOOL_WORKER")) {
      old_ = w;
      had_ = true;
    }
    ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
  }
  ~NoSpoolWorker() {
    if (had_) {
      ::setenv("ORVANE_SPOOL_WORKER", old_.c_str(), 1);
    } else {
      ::unsetenv("ORVANE_SPOOL_WORKER");
    }
  }
  NoSpoolWorker(const NoSpoolWorker&) = delete;
  NoSpoolWorker& operator=(const NoSpoolWorker&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};

// Driver "Orvane NAME" (driver file in HOME/driver) and printer NAME on the
// port file:HOME/NAME.prn.
inline void AddFilePrinter(const std::string& home, const std::string& name,
                           const std::string& help_file) {
  platform::WString driver = platform::ToWide("Orvane " + name);
  platform::WString path = platform::ToWide(home + "/driver/libOvqNTdu.so");
  platform::WString help = platform::ToWide(help_file);
  platform::WString env = u"Linux";
  DRIVER_INFO_3W info{3,       driver.data(), env.data(), path.data(), path.data(),
                      nullptr, help.data(),   nullptr,    nullptr,     nullptr};
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&info)));
  std::string port = "file:" + home + "/" + platform::SafeFileName(name) + ".prn";
  platform::spooler::AddPort(port, "");
  platform::WString wname = platform::ToWide(name), wport = platform::ToWide(port);
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = wname.data();
  printer.pPortName = wport.data();
  printer.pDriverName = driver.data();
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
  ASSERT_NE(h, nullptr);
  ClosePrinter(h);
}

// The text with its terminating NUL, type REG_BINARY.
inline void StoreValue(const std::string& printer, const std::string& name,
                       const std::string& text) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSA full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterA(printer.c_str(), &h, &full));
  EXPECT_EQ(
      SetPrinterDataA(h, name.c_str(), REG_BINARY, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1)),
      ERROR_SUCCESS);
  ClosePrinter(h);
}

}  // namespace testing_support
