// The application base: the foreground-lock timeout lowered for the run and
// put back, and one instance per mutex name.
#include "common/app/single_instance_app.h"

#include <gtest/gtest.h>

#include "platform/base/version.h"
#include "platform/ui/system_parameters.h"
#include "testing/temp_home.h"

namespace {

// Reads the current timeout; it stays 0 if the read fails.
DWORD Timeout() {
  DWORD ms = 0;
  SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &ms, 0);
  return ms;
}

// Records the timeout while the start-up hook runs.
class ProbeApp : public CSingleInstanceApp {
 public:
  // Starts at 99, so a value written during InitInstance shows.
  DWORD during = 99;

 protected:
  bool InitInstance() override {
    // The base runs first, so the timeout read next is the lowered one.
    CSingleInstanceApp::InitInstance();
    during = Timeout();
    return false;
  }
};

TEST(SingleInstanceApp, LowersTheForegroundLockForTheRunAndRestoresIt) {
  testing_support::TempHome home;
  // A nonzero starting value lets the restore at exit be told apart from the lowered 0.
  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, TimeoutAsParam(5000), SPIF_UPDATEINIFILE);
  ProbeApp app;
  EXPECT_EQ(app.Run({}), 0);
  EXPECT_EQ(app.during, 0u);
  EXPECT_EQ(app.SavedForegroundLockTimeout(), 5000u);
  EXPECT_EQ(Timeout(), 5000u);
}

TEST(SingleInstanceApp, OldConsumerSystemsLeaveTheTimeoutAlone) {
  testing_support::TempHome home;
  // With this version the base's family check fails, so nothing is lowered or saved.
  platform::SetVersionForTesting({4, 10, false});
  ProbeApp app;
  app.Run({});
  platform::ResetVersionForTesting();
  EXPECT_EQ(app.during, kDefaultForegroundLockTimeout);
  EXPECT_EQ(app.SavedForegroundLockTimeout(), 0u);
}

TEST(SingleInstanceApp, TheSecondInstanceOfANameIsRefusedUntilTheFirstEnds) {
  testing_support::TempHome home;
  // Held by pointer so that reset can end the first instance, closing its handle, in mid-test.
  auto first = std::make_unique<CSingleInstanceApp>();
  CSingleInstanceApp second;
  EXPECT_TRUE(first->CreateInstanceMutex("ORVANE-APP-TEST"));
  EXPECT_FALSE(second.CreateInstanceMutex("ORVANE-APP-TEST"));
  EXPECT_TRUE(second.CreateInstanceMutex("ORVANE-APP-OTHER"));
  first.reset();
  CSingleInstanceApp third;
  // With the first handle closed, the name is free again.
  EXPECT_TRUE(third.CreateInstanceMutex("ORVANE-APP-TEST"));
}

}  // namespace
