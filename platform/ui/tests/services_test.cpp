// The dialog programs' services beside the dialogs: the foreground-lock
// setting, command lines, help pages, the display rule, string tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/store/registry.h"
#include "platform/ui/command_line.h"
#include "platform/ui/display.h"
#include "platform/ui/help_viewer.h"
#include "platform/ui/string_table.h"
#include "platform/ui/system_parameters.h"
#include "testing/qt_app.h"
#include "testing/temp_home.h"

namespace platform::ui {
namespace {

DWORD GetTimeout() {
  DWORD ms = 0;
  // The EXPECT records a failed call, and 0 is still returned so the caller's comparison fails
  // too.
  EXPECT_TRUE(SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &ms, 0));
  return ms;
}

TEST(ForegroundLockTimeout, IsAPerUserSettingInTheStore) {
  // A fresh home gives an empty per-user store, so the first read is the default.
  testing_support::TempHome home;
  EXPECT_EQ(GetTimeout(), kDefaultForegroundLockTimeout);

  // The milliseconds travel in the pointer argument itself via TimeoutAsParam.
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, TimeoutAsParam(1234),
                                    SPIF_UPDATEINIFILE | SPIF_SENDCHANGE));
  DWORD stored = 0, size = sizeof stored;
  // Reading the store directly shows that SPIF_UPDATEINIFILE persisted the value under the user's
  // Desktop key.
  ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", u"ForegroundLockTimeout",
                         RRF_RT_REG_DWORD, nullptr, &stored, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(stored, 1234u);
  EXPECT_EQ(GetTimeout(), 1234u);

  // Without SPIF_UPDATEINIFILE the change lasts for this process only.
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, TimeoutAsParam(7), 0));
  EXPECT_EQ(GetTimeout(), 7u);
  // Setting 1234 with SPIF_UPDATEINIFILE replaces the process-only 7.
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, TimeoutAsParam(1234),
                                    SPIF_UPDATEINIFILE));
  EXPECT_EQ(GetTimeout(), 1234u);

  // An unknown action fails. GET with a null pv also fails instead of writing through it.
  EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0));
}

struct Recorder : CommandLineInfo {
  std::vector<std::string> seen;
  // Records each call as "flag:" for flags, the text, then "." on the last parameter.
  void ParseParam(const std::string& param, bool flag, bool last) override {
    seen.push_back((flag ? "flag:" : "") + param + (last ? "." : ""));
  }
};

TEST(CommandLine, FlagsLoseTheirMarkAndTheLastIsMarked) {
  Recorder r;
  // "-pDesk" and "/s" lose their mark, a lone "-" is a flag with empty text, and only "x" is
  // marked last.
  ParseCommandLine({"-pDesk", "/s", "plain", "-", "x"}, r);
  EXPECT_EQ(r.seen, (std::vector<std::string>{"flag:pDesk", "flag:s", "plain", "flag:", "x."}));
}

TEST(HelpPages, TopicPagesLiveInTheHelpFolderBesideTheHelpFile) {
  testing_support::TempHome home;
  namespace fs = std::filesystem;
  fs::path dir = home.path();
  fs::create_directories(dir / "help" / "TS_LOOKUP");
  std::ofstream(dir / "orvane.chm") << "index";
  std::ofstream(dir / "help" / "TS_LOOKUP" / "Card_Jam.htm") << "<p>jam</p>";
  std::string chm = (dir / "orvane.chm").string();

  EXPECT_EQ(HelpPageFor(chm + "::/TS_LOOKUP/Card_Jam.htm"),
            (dir / "help" / "TS_LOOKUP" / "Card_Jam.htm").string());
  EXPECT_EQ(HelpPageFor(chm + "::/TS_LOOKUP/Missing.htm"), chm);  // falls back to the file
  EXPECT_EQ(HelpPageFor(chm), chm);
  // A topic climbing out with ".." is refused with an empty result.
  EXPECT_EQ(HelpPageFor(chm + "::/../../etc/passwd"), "");
  // A topic that is itself an absolute path is also refused.
  EXPECT_EQ(HelpPageFor(chm + "::/" + chm), "");
  // The help file itself need not exist (a ".hlp" driver names a ".chm").
  EXPECT_EQ(HelpPageFor((dir / "none.chm").string() + "::/TS_LOOKUP/Card_Jam.htm"),
            (dir / "help" / "TS_LOOKUP" / "Card_Jam.htm").string());
  // With neither the page nor the help file present, the result is empty instead of a fallback.
  EXPECT_EQ(HelpPageFor((dir / "elsewhere" / "x.chm").string() + "::/TS_LOOKUP/Card_Jam.htm"), "");

  testing_support::QtApp();
  std::vector<std::string> opened;
  // Records what would be opened instead of launching anything; it is reset afterwards so the
  // capturing lambda is not kept.
  SetDesktopOpenerForTesting([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  // Results above 32 mean success. The help program name matches regardless of case, and a page
  // that cannot be found returns 2.
  EXPECT_GT(ShellExecute(nullptr, "open", "HH.EXE", chm + "::/TS_LOOKUP/Card_Jam.htm", "", 1), 32);
  EXPECT_EQ(ShellExecute(nullptr, "open", "Hh.exe", "/nowhere/x.chm::/a.htm", "", 1), 2);
  EXPECT_GT(ShellExecute(nullptr, "open", "https://example.invalid/order", "", "", 1), 32);
  SetDesktopOpenerForTesting(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "file://" + (dir / "help" / "TS_LOOKUP" / "Card_Jam.htm").string(),
                        "https://example.invalid/order"}));
}

class ScopedEnv {
 public:
  // Saves the variable's previous value, if any, then sets it or, for a null value, unsets it. The
  // destructor puts back or removes the previous value, and name_ must outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Display, NeedsAnXDisplayAWaylandSocketOrAnOffscreenChoice) {
  struct Case {
    const char* qpa;
    const char* x;
    const char* wayland;
    bool has;
  };
  // No variables gives no display, "offscreen" suffices, and "xcb" still needs an X display. An
  // empty DISPLAY counts as none, and a Wayland socket that does not exist does not count.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false}, {"offscreen", nullptr, nullptr, true},
      {"xcb", nullptr, nullptr, false},   {nullptr, ":0", nullptr, true},
      {nullptr, "", nullptr, false},      {nullptr, nullptr, "no-such-wayland-socket", false},
  };
  for (const Case& c : cases) {
    // The three guards restore in reverse order when each loop iteration ends, so cases do not
    // leak into one another.
    ScopedEnv qpa("QT_QPA_PLATFORM", c.qpa), x("DISPLAY", c.x), w("WAYLAND_DISPLAY", c.wayland);
    EXPECT_EQ(HasDisplay(), c.has) << (c.qpa ? c.qpa : "-") << " " << (c.x ? c.x : "-");
  }
}

TEST(StringTables, AMissingNumberFailsAndLeavesTheTextAlone) {
  const StringTable table{{1, "one"}, {201, ""}};
  std::string text = "before";
  // A missing number fails and leaves the text as it was.
  EXPECT_FALSE(table.Load(2, text));
  EXPECT_EQ(text, "before");
  // An entry holding an empty string still loads and clears the text, so empty differs from
  // missing.
  EXPECT_TRUE(table.Load(201, text));
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace platform::ui
