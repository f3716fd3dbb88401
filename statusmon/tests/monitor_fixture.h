// A printer with queued jobs (no despooler runs, so jobs stay) whose
// "PrinterError" the test sets as the language monitor would, and a
// scripted user who answers every dialog the status monitor opens.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/dialog.h"
#include "testing/qt_app.h"
#include "testing/temp_home.h"
#include "testing/test_printer.h"

namespace statusmon_test {

// What the user saw in one modal dialog.
struct Seen {
  std::string kind;  // "error" or "password"
  std::string title, description, remedy, device_error, caption;
};

class MonitorTest : public ::testing::Test {
 protected:
  static constexpr char kPrinter[] = "Desk";

  void SetUp() override;
  void TearDown() override;

  // Adds a driver whose help file is help_file and a printer on it.
  void AddPrinter(const std::string& name, const std::string& help_file);
  DWORD QueueJob(const std::string& printer = kPrinter);
  std::vector<DWORD> Jobs(const std::string& printer = kPrinter);
  void SetValue(const std::string& name, const std::string& text,
                const std::string& printer = kPrinter);
  // The stored bytes of a value; false when there is none.
  bool Stored(const std::string& name, std::string* bytes, const std::string& printer = kPrinter);

  // The user: every dialog is recorded, then `act` (default: press OK)
  // runs inside its modal loop and must end it.
  std::function<void(QDialog&)> act;
  std::vector<Seen> seen;

  platform::ManualClock clock{1000};
  testing_support::TempHome home;

 private:
  std::unique_ptr<testing_support::NoSpoolWorker> no_worker_;
  std::unique_ptr<platform::ScopedClock> scoped_clock_;
};

// Presses a button of a template dialog by its id.
void Press(QDialog& dialog, int id);

}  // namespace statusmon_test
