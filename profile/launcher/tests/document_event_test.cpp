// The document-start launcher: which events start what, the command lines
// the programs get, and the failures that must stay silent.
#include "profile/launcher/document_event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/printer/printer_handle.h"
#include "common/printer/registry_text.h"
#include "common/printer/tests/printer_fixture.h"
#include "platform/base/log.h"
#include "platform/store/registry.h"
#include "profile/launcher/program_starts.h"

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// A driver whose file lies in `directory`, and a printer using it.
void AddPrinterWithDriverIn(const std::string& printer, const std::string& driver,
                            const std::string& directory) {
  // The driver's file and data file both point at one library path inside `directory`, so
  // launcher::DriverDirectory later resolves to `directory` itself; the environment is given as
  // Linux.
  platform::WString name = platform::ToWide(driver);
  platform::WString path = platform::ToWide(directory + "/libOvqNTdu.so");
  platform::WString env = u"Linux";
  DRIVER_INFO_3W info{3,       name.data(), env.data(), path.data(), path.data(),
                      nullptr, nullptr,     nullptr,    nullptr,     nullptr};
  // An ASSERT in a void helper ends only this helper; the calling test carries on after such a
  // failure.
  ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&info)));
  ASSERT_TRUE(printer_test::AddTestPrinter(printer, driver));
}

// Stand-in programs under their host names in a driver directory; each
// start appends "<program> <arguments...>" as one line, arguments separated
// by "|", to the directory's start log.
class DriverDirectory {
 public:
  // The directory is made under the test home, together with any missing parents.
  explicit DriverDirectory(const std::string& name)
      : path_(printer_test::Home().path() + "/" + name) {
    fs::create_directories(path_);
    for (const char* program : {"OvqMon", "OvqTbo", "Diagnose"}) {
      const std::string file = path_ + "/" + program;
      // Each script finds the log through the dirname of $0, so the log lands in this directory
      // whatever working directory the started program is given.
      std::ofstream(file) << "#!/bin/sh\nline=\"" << program << "\"\n"
                          << "for a in \"$@\"; do line=\"$line|$a\"; done\n"
                          << "echo \"$line\" >> \"$(dirname \"$0\")/starts.log\"\n";
      // owner_all sets the execute bit, which the launcher needs in order to run the script.
      fs::permissions(file, fs::perms::owner_all);
    }
  }
  const std::string& path() const { return path_; }
  // The start log once it has `count` lines (real time, bounded), sorted:
  // the detached programs write in any order.
  Lines Starts(std::size_t count) const {
    // Polls at most 1000 times, 10 ms apart (about ten seconds), rereading the whole log each
    // round. If the count is never reached, the partial log is returned and the caller's
    // comparison fails.
    Lines lines;
    for (int i = 0; i < 1000; ++i) {
      lines.clear();
      std::ifstream in(path_ + "/starts.log");
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }

 private:
  std::string path_;
};

// Opens the printer for use only and returns DocumentEvent's answer for the given event number on
// that handle. A failed open is recorded, but the call still runs.
int Event(const std::string& printer, int event) {
  orvane::ScopedPrinter open;
  EXPECT_TRUE(open.OpenA(printer.c_str(), PRINTER_ACCESS_USE));
  return launcher::DocumentEvent(open.get(), event);
}

// Counts the lines of the printer's log file that contain `text`; each comparison adds 1 for a hit
// and 0 otherwise.
std::size_t LogCount(const std::string& printer, const std::string& text) {
  std::ifstream in(platform::log::FilePath(printer));
  std::size_t n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(text) != std::string::npos;
  return n;
}

TEST(DocumentEvent, OnlyTheStartOfADocumentStartsTheThreePrograms) {
  DriverDirectory dir("events");
  AddPrinterWithDriverIn("Card Printer 1", "Orvane Events", dir.path());
  // Event 13 is held back so the start log can gain lines only from its single call below. Every
  // other number from 0 to 14 must start nothing, yet 1 to 12 still answer 1.
  for (int event = 0; event <= 14; ++event) {
    if (event == 13) continue;
    EXPECT_EQ(Event("Card Printer 1", event), event >= 1 && event <= 12 ? 1 : 0) << event;
  }
  // Numbers outside the range, both above and below, answer 0.
  EXPECT_EQ(Event("Card Printer 1", 100), 0);
  EXPECT_EQ(Event("Card Printer 1", -1), 0);
  EXPECT_EQ(Event("Card Printer 1", 13), 1);
  // The blank stays inside the one argument.
  EXPECT_EQ(dir.Starts(3),
            (Lines{"OvqMon|-pCard Printer 1", "OvqTbo|-pCard Printer 1|-fCleanPrompt",
                   "OvqTbo|-pCard Printer 1|-fLowRibbon"}));
}

TEST(DocumentEvent, AQuoteInThePrinterNameAddsNoFlag) {
  DriverDirectory dir("quotes");
  const std::string name = "A\" -fClean";
  AddPrinterWithDriverIn(name, "Orvane Quotes", dir.path());
  // The inner quote is escaped with a backslash inside the outer quotes. The program therefore
  // receives the whole name as one argument, and no separate -fClean flag.
  EXPECT_EQ(launcher::StatusMonitorParameters(name), "-p\"A\\\" -fClean\"");
  EXPECT_EQ(Event(name, 13), 1);
  EXPECT_EQ(dir.Starts(3), (Lines{"OvqMon|-p" + name, "OvqTbo|-p" + name + "|-fCleanPrompt",
                                  "OvqTbo|-p" + name + "|-fLowRibbon"}));
}

TEST(DocumentEvent, ADriverDirectoryTooLongForTheProgramsStartsNothingButTriesEach) {
  // 250 characters + "/" + "OvqMon.exe" = 261: one too many.
  std::string directory = printer_test::Home().path() + "/";
  // Pads with 'd' to exactly 250 characters, counting the home path's own length.
  directory.append(250 - directory.size(), 'd');
  AddPrinterWithDriverIn("Deep", "Orvane Deep", directory);
  // The event still answers 1: each program whose path is too long is logged on its own and
  // printing goes on.
  EXPECT_EQ(Event("Deep", 13), 1);
  EXPECT_EQ(LogCount("Deep", "status monitor not started: path too long"), 1u);
  EXPECT_EQ(LogCount("Deep", "toolbox CleanPrompt not started: path too long"), 1u);
  EXPECT_EQ(LogCount("Deep", "toolbox LowRibbon not started: path too long"), 1u);
}

TEST(DocumentEvent, MissingProgramsFailQuietlyAndPrintingGoesOn) {
  // An existing directory that holds none of the programs.
  const std::string empty = printer_test::Home().path() + "/empty-driver-dir";
  fs::create_directories(empty);
  AddPrinterWithDriverIn("Bare", "Orvane Bare", empty);
  EXPECT_EQ(Event("Bare", 13), 1);
  // Each of the three starts logs its own failure, naming the missing program under this
  // directory.
  EXPECT_EQ(LogCount("Bare", "not started: " + empty + "/Ovq"), 3u);
  // Function indices just past both ends of the toolbox table come back false.
  EXPECT_FALSE(launcher::StartToolbox(nullptr, "Bare", 5));
  EXPECT_FALSE(launcher::StartToolbox(nullptr, "Bare", -1));
}

void SetProgram(const std::string& sub_key, const std::string& value, DWORD type,
                const std::string& path) {
  HKEY key = nullptr;
  // The key path is the programs key followed by the given sub-key, created under
  // HKEY_LOCAL_MACHINE.
  const std::string name = std::string(orvane::kProgramsKey) + "\\" + sub_key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size includes the terminating null; the result of this call is not checked.
  RegSetValueExA(key, value.c_str(), 0, type, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
}

TEST(ConfiguredPrograms, StartWithThePrinterNameAsTheirOnlyArgument) {
  DriverDirectory dir("configured");
  const std::string name = "Front \"Desk\"";
  AddPrinterWithDriverIn(name, "Orvane Configured", dir.path());
  const std::string diagnose = dir.path() + "/Diagnose";

  // The same selector first fails with no value set, then fails with the value stored as
  // REG_BINARY; only a REG_SZ value gets started.
  EXPECT_FALSE(launcher::StartConfiguredProgram(nullptr, name, 0));  // nothing configured
  SetProgram("Orvane Configured", "CalibrateExe", REG_BINARY, diagnose);
  EXPECT_FALSE(launcher::StartConfiguredProgram(nullptr, name, 0));  // not a text
  SetProgram("Orvane Configured", "CalibrateExe", REG_SZ, diagnose);
  // DiagnosticExe sits under the Diagnostics sub-key rather than under the driver's name, and
  // selector 1 still finds it there.
  SetProgram("Diagnostics", "DiagnosticExe", REG_SZ, diagnose);
  SetProgram("Orvane Configured", "StatusMonExe", REG_SZ, diagnose);
  // Selector 3 is past the three value names, so it fails.
  EXPECT_FALSE(launcher::StartConfiguredProgram(nullptr, name, 3));
  for (int selector : {0, 1, 2})
    EXPECT_TRUE(launcher::StartConfiguredProgram(nullptr, name, selector));
  // The quoted printer name arrives whole, as the only argument, once for each selector.
  EXPECT_EQ(dir.Starts(3), Lines(3, "Diagnose|" + name));
}

}  // namespace
