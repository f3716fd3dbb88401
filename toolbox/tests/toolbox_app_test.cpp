// The toolbox program as its start-up hook runs it: the command line, one
// toolbox per command line, the function table and the foreground-lock
// timeout it leaves alone.
#include "toolbox/toolbox_app.h"

#include <QDialog>

#include "platform/ui/system_parameters.h"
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
