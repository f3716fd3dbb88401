// What the built dialog programs load: their dialogs, and with them Qt, only
// when they may have something to show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/program_run.h"
#include "testing/temp_home.h"

namespace {

TEST(DialogPrograms, LoadTheirDialogsOnlyWhenTheyMayShowOne) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    bool display;
    bool dialogs;  // whether the dialogs module, and Qt, were loaded
  } cases[] = {
      {"OvqMon", {"-pDesk"}, false, false},
      {"OvqMon", {"-pDesk"}, true, false},  // no job in the queue to watch
      {"OvqTbo", {"-pDesk", "-fLowRibbon"}, false, false},
      {"OvqTbo", {"-pDesk", "-fCalibrateSensors"}, true, false},
      {"OvqTbo", {"-pDesk", "-fNoSuchFunction"}, true, false},
      {"OvqTbo", {"-pDesk", "-flowribbon"}, true, false},  // no printer: nothing due
      // A name only the dialogs can compare (and find to be no function).
      {"OvqTbo", {"-pDesk", "-fLowRibb\xc3\xb6n"}, true, true},
  };
  // A fresh state folder with no printer at all.
  testing_support::TempHome home;
  for (const Case& c : cases) {
    const auto run = testing_support::RunBuiltProgram(c.program, c.args, c.display, home.path());
    const std::string what = std::string(c.program) + " " + c.args.back() +
                             (c.display ? " with a display" : " without one");
    EXPECT_EQ(run.code, 0) << what;
    EXPECT_TRUE(run.Loaded("libplatform.so")) << what;
    EXPECT_EQ(run.Loaded("_dialogs.so"), c.dialogs) << what;
    EXPECT_EQ(run.Loaded("libQt6Widgets"), c.dialogs) << what;
  }
}

}  // namespace
