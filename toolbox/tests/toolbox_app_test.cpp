// The toolbox program as its start-up hook runs it: the command line, one
// toolbox per command line, the function table and the foreground-lock
// timeout it leaves alone.
#include "toolbox/toolbox_app.h"

#include <QDialog>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/base/log.h"
#include "platform/shell/shell.h"
#include "platform/ui/system_parameters.h"
#include "testing/program_run.h"
#include "toolbox/resources.h"
#include "toolbox/tests/toolbox_fixture.h"

namespace toolbox_test {
namespace {

TEST(ToolboxCommandLine, FlagsSayWhereThePlainArgumentsGo) {
  struct Case {
    std::vector<std::string> args;
    std::string printer, function;
  };
  const Case cases[] = {
      {{"-pDesk Two", "-fClean"}, "Desk Two", "Clean"},  // -p"Desk Two" arrives as one argument
      {{"-p", "Desk", "-f", "LowRibbon"}, "Desk", "LowRibbon"},
      {{"/pDesk", "/fclean"}, "Desk", "clean"},
      {{"Early", "-pDesk"}, "Desk", ""},     // nothing before the first flag
      {{"-pDesk", "-xLobby"}, "Lobby", ""},  // another letter's rest goes where "p" points
      {{"-fClean", "-pDesk", "Lobby"}, "Lobby", "Clean"},
      {{"-sDesk"}, "", ""},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    CToolboxCommandLine line;
    platform::ui::ParseCommandLine(c.args, line);
    EXPECT_EQ(line.printer_name, c.printer) << CToolboxApp::CommandLineText(c.args);
    EXPECT_EQ(line.function_name, c.function) << CToolboxApp::CommandLineText(c.args);
  }
  CToolboxCommandLine line;
  platform::ui::ParseCommandLine({"-s"}, line);
  EXPECT_TRUE(line.silent);
}

TEST(ToolboxCommandLine, TheInstanceNameIsTheWholeCommandLineInUpperCase) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(CToolboxApp::MutexName({"-pDesk", "-fClean"}),
            CToolboxApp::MutexName({"-pDESK", "-fclean"}));
  EXPECT_EQ(CToolboxApp::MutexName({"-pdésk", "-fClean"}),
            CToolboxApp::MutexName({"-pDÉSK", "-fClean"}));
  EXPECT_EQ(CToolboxApp::MutexName({"-pDesk", "-fClean"}),
            "AFX_TLVKTBO_H__F93C0DFB_8A23_4AC1_8A57_D9D7D5EC7026__INCLUDED_-PDESK -FCLEAN");
  EXPECT_NE(CToolboxApp::MutexName({"-pDesk", "-fClean"}),
            CToolboxApp::MutexName({"-pDesk", "-fCleanPrompt"}));
  // Quoting keeps argument lists apart that plain joining would merge.
  EXPECT_NE(CToolboxApp::MutexName(Args{"-pA B", "-fClean"}),
            CToolboxApp::MutexName(Args{"-pA", "B", "-fClean"}));
}

class ToolboxApp : public ToolboxTest {
 protected:
  int Run(std::vector<std::string> args) {
    CToolboxApp app;
    return app.Run(std::move(args));
  }
};

TEST_F(ToolboxApp, TheFunctionNameIgnoresLetterCase) {
  act = [](QDialog& d) { Escape(d); };
  for (const char* function : {"clean", "CLEAN", "Clean"}) {
    seen.clear();
    EXPECT_EQ(Run({"-p" + std::string(kPrinter), std::string("-f") + function}), 0);
    ASSERT_EQ(seen.size(), 1u) << function;
    EXPECT_EQ(seen[0].template_id, toolbox::IDD_CLEAN);
    EXPECT_EQ(seen[0].caption, "Desk - Clean Printer Utility");
  }
}

TEST_F(ToolboxApp, FunctionsThatShowNothing) {
  SetValue("CardCount", "5000");
  for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
           {"-pDesk", "-fCalibrateSensors"},
           {"-pDesk", "-fDefrost"},
           {"-pDesk"},
           {},
       }) {
    EXPECT_EQ(Run(args), 0);
  }
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(Jobs().empty());
}

TEST_F(ToolboxApp, ASecondToolboxWithTheSameCommandLineEndsAtOnce) {
  act = [](QDialog& d) { Escape(d); };
  CSingleInstanceApp holder;  // the first toolbox, in other letters
  ASSERT_TRUE(holder.CreateInstanceMutex(CToolboxApp::MutexName({"-pDESK", "-fclean"})));
  EXPECT_EQ(Run({"-pDesk", "-fClean"}), 0);
  EXPECT_TRUE(seen.empty());
}

// A toolbox in another process holds its command line; this one, with the
// same command line in other letters, ends at once.
TEST_F(ToolboxApp, OneToolboxPerCommandLineAcrossProcesses) {
  SetValue("CardCount", "1500");
  SetEntry("CleanCount", "100");
  const std::string program = testing_support::BuildDir() + "/bin/OvqTbo";
  pid_t first = platform::shell::StartProgram(
      program, platform::shell::SplitCommandLine("-p\"Desk\" -fCleanPrompt"));
  ASSERT_GT(first, 0);
  // The first one has its name once it shows the prompt, which it logs.
  const std::string log = platform::log::FilePath(kPrinter);
  bool shown = false;
  for (int i = 0; i < 200 && !shown; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    shown = text.str().find("cleaning reminder shown") != std::string::npos;
  }
  EXPECT_TRUE(shown);
  EXPECT_EQ(Run({"-pDESK", "-fcleanprompt"}), 0);
  EXPECT_TRUE(seen.empty());
  ::kill(first, SIGKILL);
  platform::SystemClock real;
  platform::ScopedClock real_clock(real);
  int code = 0;
  platform::shell::WaitForProgram(first, 5000, &code);
}

// The program runs the checks of the two functions every document starts
// before it loads its dialogs, as the dialogs would run them, and ends
// without loading them when nothing is due.
TEST_F(ToolboxApp, TheProgramChecksWhatIsDueBeforeLoadingItsDialogs) {
  using testing_support::RunBuiltProgram;
  SetValue("CardCount", "300");
  SetValue("RibbonInfo", "PercentRemaining=50;OEMPartNumber=R1;");
  const auto clean = RunBuiltProgram("OvqTbo", {"-pDesk", "-fCleanPrompt"}, true, home.path());
  EXPECT_EQ(clean.code, 0);
  EXPECT_FALSE(clean.Loaded("_dialogs.so"));
  EXPECT_EQ(Entry("CleanCount"), "300");        // the base the prompt takes
  EXPECT_EQ(Entry("RemindCount"), "(absent)");  // asked only once cleaning is due
  const auto low = RunBuiltProgram("OvqTbo", {"-pDesk", "-fLowRibbon"}, true, home.path());
  EXPECT_EQ(low.code, 0);
  EXPECT_FALSE(low.Loaded("_dialogs.so"));
  EXPECT_EQ(Entry("LowRibbon"), "(absent)");

  // Due now, but that toolbox runs already: this one ends without a look.
  SetValue("RibbonInfo", "PercentRemaining=10;OEMPartNumber=R1;");
  CSingleInstanceApp holder;
  ASSERT_TRUE(holder.CreateInstanceMutex(CToolboxApp::MutexName({"-pDesk", "-fLowRibbon"})));
  const auto held = RunBuiltProgram("OvqTbo", {"-pDesk", "-fLowRibbon"}, true, home.path());
  EXPECT_EQ(held.code, 0);
  EXPECT_FALSE(held.Loaded("_dialogs.so"));
  EXPECT_EQ(Entry("LowRibbon"), "(absent)");
}

TEST_F(ToolboxApp, DifferentFunctionsForOnePrinterBothRun) {
  act = [](QDialog& d) { Escape(d); };
  CSingleInstanceApp holder;
  ASSERT_TRUE(holder.CreateInstanceMutex(CToolboxApp::MutexName({"-pDesk", "-fCleanPrompt"})));
  EXPECT_EQ(Run({"-pDesk", "-fClean"}), 0);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].template_id, toolbox::IDD_CLEAN);
}

TEST_F(ToolboxApp, LeavesTheForegroundLockTimeoutAlone) {
  SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, TimeoutAsParam(30000), SPIF_UPDATEINIFILE);
  DWORD during = 0;
  act = [&](QDialog& d) {
    SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &during, 0);
    Escape(d);
  };
  EXPECT_EQ(Run({"-pDesk", "-fClean"}), 0);
  EXPECT_EQ(during, 30000u);
  DWORD after = 0;
  SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &after, 0);
  EXPECT_EQ(after, 30000u);
}

}  // namespace
}  // namespace toolbox_test
