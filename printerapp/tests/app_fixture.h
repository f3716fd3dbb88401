// A fresh state directory, the device model on its own sockets, the printer
// "Orvane" installed on it with the KO ribbon stored, and the printer
// application serving it on a free loopback port. ipptool runs the test files of testdata/ against
// it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "e2e/sim_process.h"
#include "testing/temp_home.h"

namespace printerapp {

// A loopback port nobody listens on right now.
int FreeLoopbackPort();
// Whether something listens on the loopback port.
bool Answers(int port);

class PrinterAppTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs ipptool with a test file of testdata/ against the printer: the
  // variables as -d NAME=VALUE, the document as -f. True when every test of
  // the file passed; its report goes to the test's output otherwise.
  bool Ipptool(const std::string& test_file, const std::map<std::string, std::string>& vars = {},
               const std::string& document = "");
  // A one-sided card of the PNG with track 1 on the K ribbon, followed
  // until it is printed.
  bool PrintPngCard(const std::string& png);
  std::string Path(const std::string& name) const { return home_.path() + "/" + name; }
  int port() const { return port_; }

  // More -o options for the application's server, set before SetUp.
  std::vector<std::string> app_options_;

  testing_support::TempHome home_;
  std::unique_ptr<e2e::SimProcess> sim_;
  e2e::ChildProcess app_;

 private:
  int port_ = 0;
  int runs_ = 0;
};

}  // namespace printerapp
