// A printer on a file port (no despooler runs, so queued jobs stay) whose
// printer-data values the test stores as the language monitor would, a
// fresh state folder with the toolbox profile in it, and a scripted user
// who sees every dialog the toolbox opens and answers it.
#pragma once

#include <gtest/gtest.h>

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/types.h"
#include "platform/ui/dialog.h"
#include "testing/qt_app.h"
#include "testing/temp_home.h"
#include "testing/test_printer.h"
#include "toolbox/toolbox_profile.h"

namespace toolbox_test {

// A dialog as the user saw it.
struct Seen {
  int template_id = 0;
  std::string caption;
};

class ToolboxTest : public ::testing::Test {
 protected:
  static constexpr char kPrinter[] = "Desk";

  void SetUp() override;
  void TearDown() override;

  void AddPrinter(const std::string& name);
  void SetValue(const std::string& name, const std::string& text,
                const std::string& printer = kPrinter);
  // The jobs queued for the printer: document name, data type and bytes.
  struct Job {
    std::string document, data_type, bytes;
  };
  std::vector<Job> Jobs(const std::string& printer = kPrinter);

  std::string Entry(const std::string& entry, const std::string& printer = kPrinter) {
    return profile().GetString(printer, entry, "(absent)");
  }
  void SetEntry(const std::string& entry, const std::string& text,
                const std::string& printer = kPrinter) {
    ASSERT_TRUE(profile().WriteString(printer, entry, text));
  }
  void RemoveEntry(const std::string& entry, const std::string& printer = kPrinter);
  void DeleteValue(const std::string& name, const std::string& printer = kPrinter);
  toolbox::ToolboxProfile& profile() { return *profile_; }

  // The user: every dialog is recorded in `seen`, then `act` runs inside
  // its modal loop and must end it (default: press OK).
  std::function<void(QDialog&)> act;
  std::vector<Seen> seen;

  testing_support::TempHome home;
  platform::ManualClock clock{1000};

 private:
  std::unique_ptr<toolbox::ToolboxProfile> profile_;
  std::unique_ptr<platform::ScopedClock> scoped_clock_;
  std::unique_ptr<testing_support::NoSpoolWorker> no_worker_;
};

// Presses a button of a template dialog by its id.
void Press(QDialog& dialog, int id);
// Escape, or the close box.
void Escape(QDialog& dialog);
platform::ui::Dialog& AsDialog(QDialog& dialog);

}  // namespace toolbox_test
