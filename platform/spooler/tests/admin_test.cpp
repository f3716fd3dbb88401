/*
 * Checks the admin calls against the fixture's single port and single monitor. Every refused call
 * must return false with its own last error and leave both counts at one. A usb port is then added
 * on the fixture monitor, found, and deleted again.
 */
#include "platform/spooler/admin.h"

#include <functional>

#include "platform/spooler/tests/spooler_fixture.h"

namespace spooler_test {
namespace {

using namespace platform::spooler;
using AdminTest = SpoolerTest;

TEST_F(AdminTest, PortsAndMonitorsFollowTheRules) {
  struct Case {
    const char* what;
    std::function<bool()> call;
    DWORD error;
  };
  const Case cases[] = {
      {"second monitor of a name", [] { return AddMonitor("fake monitor", "/x.so", {}); },
       ERROR_ALREADY_EXISTS},
      {"monitor without a library", [] { return AddMonitor("Other", "", {}); },
       ERROR_INVALID_PARAMETER},
      {"port of no known kind", [] { return AddPort("lpt1:", ""); }, ERROR_UNKNOWN_PORT},
      {"port without an address", [] { return AddPort("usb:", ""); }, ERROR_UNKNOWN_PORT},
      {"port on an unknown monitor", [] { return AddPort("usb:/dev/usb/lp1", "Nobody"); },
       ERROR_FILE_NOT_FOUND},
      {"second port of a name", [] { return AddPort(kPort, ""); }, ERROR_ALREADY_EXISTS},
      {"port a printer uses", [] { return DeletePort(kPort); }, ERROR_BUSY},
      {"monitor a port uses", [] { return DeleteMonitor(kMonitor); }, ERROR_BUSY},
      {"unknown port", [] { return DeletePort("file:/nowhere"); }, ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    // The last error is cleared first, so a call that fails without setting one shows 0 instead of
    // a stale code.
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // None of the refused calls added or removed a port or a monitor.
  EXPECT_EQ(EnumPorts().size(), 1u);
  EXPECT_EQ(EnumMonitors().size(), 1u);

  EXPECT_EQ(PortKind("socket:10.0.0.5:9100"), "socket");
  EXPECT_EQ(PortKind("sim:/run/orvane/sim.sock"), "sim");
  // "file" with no colon and nothing after it yields an empty kind.
  EXPECT_EQ(PortKind("file"), "");
  ASSERT_TRUE(AddPort("usb:/dev/usb/lp0", kMonitor));
  auto port = FindPort("usb:/dev/usb/lp0");
  ASSERT_TRUE(port);
  EXPECT_EQ(port->monitor, kMonitor);
  EXPECT_EQ(EnumPorts().size(), 2u);
  ASSERT_TRUE(DeletePort("usb:/dev/usb/lp0"));
  EXPECT_EQ(EnumPorts().size(), 1u);
  // The upper-case name finds the fixture monitor, so monitor lookup does not depend on case.
  auto monitor = FindMonitor("FAKE MONITOR");
  ASSERT_TRUE(monitor);
  EXPECT_EQ(monitor->vocabulary.size(), 3u);
  // The driver named "Orvane" maps to the fixture monitor, while an unknown driver gives nullopt.
  EXPECT_EQ(DriverMonitor("Orvane"), std::optional<std::string>(kMonitor));
  EXPECT_FALSE(DriverMonitor("Nope"));
}

}  // namespace
}  // namespace spooler_test
