// The main job as a user runs it: install, print the example badge, read the
// status, print again, uninstall; from the build tree and from a tree made
// with `cmake --install`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/devmode/settings_layout.h"
#include "common/devmode/settings_record.h"
#include "platform/base/byte_order.h"
#include "platform/base/log.h"
#include "platform/base/types.h"
#include "platform/shell/shell.h"
#include "testing/temp_home.h"

namespace {

namespace fs = std::filesystem;

// The program's exit status and its output, read back from its log file. status stays -1 when the
// program could not be started.
struct ProgramRun {
  int status = -1;
  std::string output;
};

class EndToEnd : public ::testing::TestWithParam<bool> {
 protected:
  // A true parameter runs the same tests from a prefix that cmake --install builds in the
  // temporary home; false runs them straight from the build directory.
  void SetUp() override {
    prefix_ = testing_support::BuildDir();
    if (GetParam()) {
      prefix_ = home_.path() + "/prefix";
      ProgramRun r = Program(ORVANE_CMAKE_COMMAND,
                             {"--install", testing_support::BuildDir(), "--prefix", prefix_});
      ASSERT_EQ(r.status, 0) << r.output;
    }
  }
  // Stops the simulated printer after every test, whichever test started it.
  void TearDown() override { Orvane({"sim", "stop"}); }

  ProgramRun Program(const std::string& program, const std::vector<std::string>& args) {
    // Each run gets its own numbered log file, so the outputs of two runs never mix.
    const std::string log = home_.path() + "/run-" + std::to_string(runs_++) + ".txt";
    ProgramRun r;
    pid_t pid = platform::shell::StartProgram(program, args, {false, log});
    // Waits at most 120000 ms for the program to end.
    if (pid > 0) platform::shell::WaitForProgram(pid, 120000, &r.status);
    std::ifstream in(log);
    r.output.assign(std::istreambuf_iterator<char>(in), {});
    return r;
  }
  ProgramRun Orvane(const std::vector<std::string>& args) {
    return Program(prefix_ + "/bin/orvane", args);
  }

  std::string Badge(const std::string& file) { return prefix_ + "/share/orvane/examples/" + file; }
  std::string Out(const std::string& file) { return home_.path() + "/sim/out/" + file; }

  testing_support::TempHome home_;
  std::string prefix_;
  int runs_ = 0;
};

TEST_P(EndToEnd, InstallPrintStatusUninstall) {
  ProgramRun install = Orvane({"install"});
  ASSERT_EQ(install.status, 0) << install.output;
  EXPECT_NE(install.output.find("Installed printer \"Orvane\""), std::string::npos);

  ProgramRun print = Orvane({"print", "--track1", "ALEX EXAMPLE", "--track2", "0042778",
                             Badge("badge-front.png"), Badge("badge-back.png")});
  ASSERT_EQ(print.status, 0) << print.output;
  EXPECT_TRUE(fs::exists(Out("card-0001-front.png")));
  EXPECT_TRUE(fs::exists(Out("card-0001-back.png")));
  std::ifstream json(Out("card-0001.json"));
  std::string card((std::istreambuf_iterator<char>(json)), {});
  EXPECT_NE(card.find("\"ALEX EXAMPLE\""), std::string::npos) << card;
  EXPECT_NE(card.find("\"0042778\""), std::string::npos) << card;

  ProgramRun status = Orvane({"status", "--json"});
  ASSERT_EQ(status.status, 0) << status.output;
  // The JSON is matched with its trailing comma, so a count of 1 cannot also match 10 or more.
  EXPECT_NE(status.output.find("\"CardCount\":1,"), std::string::npos) << status.output;
  EXPECT_NE(status.output.find("\"PrinterError\":1,"), std::string::npos) << status.output;

  // A second run installs nothing; two copies come out as cards 2 and 3,
  // and the command lists the pictures of both and of no earlier card.
  ProgramRun again = Orvane({"install"});
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("Already installed"), std::string::npos) << again.output;
  ProgramRun copies = Orvane({"print", "--copies", "2", Badge("badge-front.png")});
  ASSERT_EQ(copies.status, 0) << copies.output;
  EXPECT_NE(copies.output.find("2 cards printed on \"Orvane\""), std::string::npos)
      << copies.output;
  for (const char* file : {"card-0002-front.png", "card-0003-front.png"}) {
    EXPECT_TRUE(fs::exists(Out(file))) << file;
    EXPECT_NE(copies.output.find(Out(file)), std::string::npos) << copies.output;
  }
  EXPECT_EQ(copies.output.find("card-0001"), std::string::npos) << copies.output;
  // Only a front picture was given, so the copies have no back side.
  EXPECT_FALSE(fs::exists(Out("card-0002-back.png")));

  ASSERT_EQ(Orvane({"uninstall", "--printer", "Orvane"}).status, 0);
  ProgramRun list = Orvane({"printer", "list"});
  EXPECT_EQ(list.output.find("Orvane\t"), std::string::npos) << list.output;
  // After the uninstall, printing must fail because the printer is gone.
  EXPECT_NE(Orvane({"print", Badge("badge-front.png")}).status, 0);
}

// The printer's file in the log directory, by line.
std::size_t LogLines(const std::string& printer, const std::string& text) {
  std::ifstream in(platform::log::FilePath(printer));
  std::size_t n = 0;
  // Counts lines that contain the text, not occurrences of it; a missing log file gives 0.
  for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
  return n;
}

// ribbonType of the narrow record in a profile file.
std::int32_t ProfileRibbon(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
  // The record starts 48 bytes into the file. A file whose size is not exactly 48 plus the narrow
  // record's size gives -1, so a file of any other layout never matches a real ribbon.
  const std::size_t at =
      48 + devmode::PhysicalOffset(devmode::Form::Narrow, devmode::off::kRibbonType);
  return file.size() == 48 + devmode::kNarrowRecordSize
             ? static_cast<std::int32_t>(platform::LoadLE32(file.data() + at))
             : -1;
}

TEST_P(EndToEnd, InstallDetectsTheRibbonAndEachDocumentStartsTheMonitorAndReminders) {
  // No display: the profile utility asks the printer instead of the user.
  const ProgramRun set = Orvane({"sim", "set", "ribbon-type=5"});
  ASSERT_EQ(set.status, 0) << set.output;
  EXPECT_EQ(set.output, "Device model set: ribbon-type=5\n");  // its state is `sim status`
  const ProgramRun refused = Orvane({"sim", "set", "ribbon-percent=500"});
  // An out-of-range value is refused with status 1 and a message naming the setting and its range.
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.output, "orvane sim set: ribbon-percent: expected a number from 0 to 100\n");
  ProgramRun install = Orvane({"install"});
  ASSERT_EQ(install.status, 0) << install.output;
  EXPECT_NE(install.output.find("Ribbon set to KO - Premium Resin/Overlay"), std::string::npos)
      << install.output;
  ProgramRun show = Orvane({"printer", "show", "--printer", "Orvane"});
  // The ribbon detected from the simulator (set to 5 above) is stored as ribbonType 4, both in the
  // printer's settings and in the state-directory profile.
  EXPECT_NE(show.output.find("\nribbonType = 4\n"), std::string::npos) << show.output;
  EXPECT_EQ(ProfileRibbon(home_.path() + "/profiles/Orvane.prf"), 4) << "the profile is rewritten";

  ProgramRun print = Orvane({"print", Badge("badge-front.png")});
  ASSERT_EQ(print.status, 0) << print.output;
  // Exactly one line each: one document starts the status monitor and both toolbox reminders once,
  // from the lib folder of the tree under test.
  EXPECT_EQ(LogLines("Orvane", "status monitor started: " + prefix_ + "/lib/OvqMon"), 1u);
  EXPECT_EQ(LogLines("Orvane", "toolbox CleanPrompt started: " + prefix_ + "/lib/OvqTbo"), 1u);
  EXPECT_EQ(LogLines("Orvane", "toolbox LowRibbon started: " + prefix_ + "/lib/OvqTbo"), 1u);
}

TEST_P(EndToEnd, AJamDuringTheCardOpensThePopUpOfTheMonitorTheDocumentStarted) {
  ASSERT_EQ(Orvane({"install"}).status, 0);
  // The programs the document starts draw on Qt's offscreen platform here;
  // nobody answers the pop-up, it must close by itself.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ASSERT_EQ(Orvane({"sim", "set", "error=13"}).status, 0);  // a card jam
  const std::string log = home_.path() + "/jammed-print.txt";
  pid_t print = platform::shell::StartProgram(prefix_ + "/bin/orvane",
                                              {"print", Badge("badge-front.png")}, {false, log});
  ASSERT_GT(print, 0);
  // Polls the log every 100 ms for up to the given seconds and returns the final count, so a check
  // can require both that the line appeared and that it appeared only once.
  const auto logged = [&](const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 10 && LogLines("Orvane", text) == 0; ++i) ::usleep(100000);
    return LogLines("Orvane", text);
  };
  EXPECT_EQ(logged("status monitor: showing printer error 21 (Card Jam)", 60), 1u);
  // The print is still running while the pop-up shows, and clearing the error must close the
  // pop-up without anyone answering it.
  ASSERT_EQ(Orvane({"sim", "set", "clear"}).status, 0);
  EXPECT_EQ(logged("status monitor: printer error cleared", 60), 1u);
  int status = -1;
  // The print must then end by itself with status 0 and leave exactly one card, so the jam does
  // not cause a reprint.
  EXPECT_EQ(platform::shell::WaitForProgram(print, 120000, &status), WAIT_OBJECT_0);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(Out("card-0001-front.png")));
  EXPECT_FALSE(fs::exists(Out("card-0002-front.png"))) << "the card printed twice";
  ::unsetenv("QT_QPA_PLATFORM");
}

TEST_P(EndToEnd, ANewDeviceIsSetUpThroughTheCoInstaller) {
  ASSERT_EQ(Orvane({"sim", "set", "ribbon-type=3"}).status, 0);
  // --new-device goes through the device installer's sequence, where the co-installer starts the
  // profile utility.
  ProgramRun install = Orvane({"install", "--new-device"});
  ASSERT_EQ(install.status, 0) << install.output;
  EXPECT_NE(install.output.find("Ribbon set to Colored Resin"), std::string::npos)
      << install.output;
  EXPECT_EQ(ProfileRibbon(home_.path() + "/profiles/Orvane.prf"), 2);
  EXPECT_EQ(LogLines("Orvane", "profile utility started"), 1u);

  // A ribbon given on the command line is set without asking the printer.
  ProgramRun chosen = Orvane({"install", "--ribbon", "BO"});
  ASSERT_EQ(chosen.status, 0) << chosen.output;
  EXPECT_NE(chosen.output.find("Ribbon set to BO - Dye-Sub Black/Overlay"), std::string::npos)
      << chosen.output;
  EXPECT_EQ(ProfileRibbon(home_.path() + "/profiles/Orvane.prf"), 5);
  // The second install, given --ribbon, must not start the profile utility again, so the count
  // stays at 1.
  EXPECT_EQ(LogLines("Orvane", "profile utility started"), 1u);
}

// Names the instances BuildTree and Installed, so the two runs of each test can be told apart in
// the output.
INSTANTIATE_TEST_SUITE_P(Trees, EndToEnd, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Installed" : "BuildTree"; });

}  // namespace
