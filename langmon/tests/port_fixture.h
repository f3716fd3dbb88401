// A port of the monitor opened on the fake port monitor, with a fake spooler
// and a manual clock in force.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "langmon/entry/entry_points.h"
#include "langmon/tests/fake_port_monitor.h"
#include "langmon/tests/fake_spooler.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace langmon::testing {

class PortFixture : public ::testing::Test {
 protected:
  // Opens a port; nullptr with the last error set when it fails.
  HANDLE Open(std::u16string name = u"USB001", MONITOR* table = nullptr) {
    MONITOR t = table ? *table : fake.table();
    std::u16string printer = u"Orvane";
    HANDLE port = nullptr;
    if (!OpenPortEx(name.data(), printer.data(), &port, &t)) return nullptr;
    open_.push_back(port);
    return port;
  }
  void Close(HANDLE port) {
    ClosePort(port);
    std::erase(open_, port);
  }
  void TearDown() override {
    fake.fail_close = false;
    fake.fail_end = false;
    for (HANDLE port : open_) {
      EndDocPort(port);
      ClosePort(port);
    }
  }
  // Starts a document of job 7 on printer "Orvane".
  BOOL StartDoc(HANDLE port, DWORD job_id = 7) {
    std::u16string printer = u"Orvane";
    return StartDocPort(port, printer.data(), job_id, 1, nullptr);
  }
  // The answers of a healthy, idle printer with "Print Left of Form" shift.
  void IdlePrinter(int shift = 0) {
    fake.Answer("Nr", "ERR:0,0,0,0,0,17,");
    fake.Answer("NR", "Ribbon Info:P,O,G,T,M,85,");
    fake.Answer(
        "NE", "EEprom Settings:0,0,0," + std::to_string(shift) + ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,");
  }

  FakePortMonitor fake;
  FakeSpooler spooler;
  platform::ManualClock clock;
  platform::ScopedClock scoped{clock};

 private:
  std::vector<HANDLE> open_;
};

}  // namespace langmon::testing
