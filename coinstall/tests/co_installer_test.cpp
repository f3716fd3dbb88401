/*
 * Tests the co-installer's two entry points against a real driver, printer and device-info setup.
 * A shell script written into the test home acts as the profile utility and logs each argument on
 * its own line, so each test compares that log with what the co-installer passed. Configure writes
 * the driver's two registry values, Device builds a device-info set with a selected driver, and
 * FirstListed reads the spooler's own order of printers.
 */
#include "coinstall/co_installer.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "coinstall/profile_utility.h"
#include "common/printer/registry_text.h"
#include "common/printer/tests/printer_fixture.h"
#include "platform/base/clock.h"
#include "platform/shell/shell.h"
#include "platform/store/registry.h"

namespace {

using Lines = std::vector<std::string>;

// A stand-in profile utility that writes each argument on a line of its log.
// With `linger` it writes its process id and then stays a long while.
class Utility {
 public:
  // The script is path_, and it appends to "$0.log", which is the same file as log_.
  explicit Utility(const std::string& name, bool linger = false)
      : path_(printer_test::Home().path() + "/" + name), log_(path_ + ".log") {
    // Removing an old log keeps lines from an earlier run out of this test's expectations.
    std::filesystem::remove(log_);
    // With linger the script writes its own pid and then execs sleep, so the logged pid is the
    // sleeping process.
    std::ofstream(path_) << "#!/bin/sh\n"
                         << "for a in \"$@\"; do echo \"$a\"; done >> \"$0.log\"\n"
                         << (linger ? "echo \"pid $$\" >> \"$0.log\"\nexec sleep 30\n" : "");
    // owner_all includes execute permission, which the shell needs to start the script.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }
  // Kills a lingering script by the pid in its log, so the slow test does not leave the sleeping
  // process behind.
  ~Utility() {
    for (const std::string& line : Log())
      if (line.rfind("pid ", 0) == 0) ::kill(std::stoi(line.substr(4)), SIGKILL);
  }
  const std::string& path() const { return path_; }
  // The id the lingering utility reported, once it has (real time, bounded).
  pid_t WaitForPid() const {
    // At most 1000 tries 10 ms apart, about ten seconds of real time, then -1.
    for (int i = 0; i < 1000; ++i) {
      for (const std::string& line : Log())
        if (line.rfind("pid ", 0) == 0) return std::stoi(line.substr(4));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  // A log that does not exist yet gives an empty list.
  Lines Log() const {
    Lines lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string path_, log_;
};

// The type is written as given, so a test can store the same bytes as a non-text value; the size
// counts the terminating NUL. ASSERT_EQ here ends only this helper, not the test.
void SetText(const std::string& key, const std::string& name, DWORD type, const std::string& text) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &k, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(k, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(k);
}

void Configure(const std::string& driver, const std::string& utility, const std::string& profile) {
  const std::string key = std::string(orvane::kDriversKey) + driver;
  SetText(key, orvane::kProfileUtilityValue, REG_SZ, utility);
  SetText(key, orvane::kProfileFileValue, REG_SZ, profile);
}

// One device with the driver of the given description selected.
struct Device {
  // The set is created in the member initializer, before the constructor body adds the device to
  // it.
  HDEVINFO set = SetupDiCreateDeviceInfoList(nullptr, nullptr);
  SP_DEVINFO_DATA element{sizeof(SP_DEVINFO_DATA), {}, 0, 0};
  explicit Device(const char* description) {
    EXPECT_TRUE(
        SetupDiCreateDeviceInfoA(set, "USBPRINT\\Orvane", nullptr, "", nullptr, 0, &element));
    SP_DRVINFO_DATA_V1_A driver{};
    driver.cbSize = sizeof driver;
    // The description must fit in Description; the tests pass short names.
    std::strcpy(driver.Description, description);
    // This selected driver is what CoInstaller reads back to find the printers.
    EXPECT_TRUE(SetupDiSetSelectedDriverA(set, &element, &driver, "ORVANE"));
  }
  ~Device() { SetupDiDestroyDeviceInfoList(set); }
  DWORD Call(DI_FUNCTION function, bool post) {
    // post becomes PostProcessing, the flag CoInstaller checks before it acts.
    COINSTALLER_CONTEXT_DATA context{post ? TRUE : FALSE, NO_ERROR, nullptr};
    return coinstall::CoInstaller(function, set, &element, &context);
  }
};

// The printer name the spooler lists first among those of the driver.
std::string FirstListed(const std::string& driver) {
  // The first call, with no buffer, only learns the size needed; the second fills it. Matching is
  // exact, letter case included, and an empty name comes back when no printer uses the driver.
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(
      EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count));
  const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (driver == info[i].pDriverName) return info[i].pPrinterName;
  return {};
}

TEST(CoInstaller, ActsOnlyAfterTheClassInstallerAtTheWizardsEnd) {
  printer_test::Home();
  ASSERT_TRUE(printer_test::AddDriver("Orvane Steps", "", u""));
  ASSERT_TRUE(printer_test::AddTestPrinter("Steps 1", "Orvane Steps"));
  Utility utility("steps-utility");
  Configure("Orvane Steps", utility.path(), "/p/steps.prf");
  Device device("Orvane Steps");

  // Other function codes, two of them given only as raw numbers, return NO_ERROR in both phases
  // and run nothing.
  for (DI_FUNCTION f :
       {DIF_INSTALLDEVICE, DIF_SELECTBESTCOMPATDRV, DI_FUNCTION{0x1D}, DI_FUNCTION{0x1F}})
    for (bool post : {false, true}) EXPECT_EQ(device.Call(f, post), NO_ERROR) << f;
  EXPECT_TRUE(utility.Log().empty());

  // Before postprocessing, the finish step asks to be called again instead of acting.
  EXPECT_EQ(device.Call(DIF_NEWDEVICEWIZARD_FINISHINSTALL, false),
            ERROR_DI_POSTPROCESSING_REQUIRED);
  EXPECT_TRUE(utility.Log().empty());

  EXPECT_EQ(device.Call(DIF_NEWDEVICEWIZARD_FINISHINSTALL, true), NO_ERROR);
  EXPECT_EQ(utility.Log(), (Lines{"-pt", "/p/steps.prf", "Steps 1"}));
}

TEST(CoInstaller, SetsUpThePrinterTheSpoolerListsFirstAndMatchesLetterCase) {
  printer_test::Home();
  ASSERT_TRUE(printer_test::AddDriver("Orvane Pair", "", u""));
  ASSERT_TRUE(printer_test::AddDriver("ORVANE PAIR", "", u""));
  Utility utility("pair-utility");
  Configure("Orvane Pair", utility.path(), "/p/pair.prf");
  Configure("ORVANE PAIR", utility.path(), "/p/pair.prf");
  Device device("Orvane Pair");

  // No printer uses the driver yet: nothing runs.
  EXPECT_EQ(device.Call(DIF_NEWDEVICEWIZARD_FINISHINSTALL, true), NO_ERROR);
  // A printer whose driver differs only in letter case is not matched.
  ASSERT_TRUE(printer_test::AddTestPrinter("Upper", "ORVANE PAIR"));
  EXPECT_EQ(device.Call(DIF_NEWDEVICEWIZARD_FINISHINSTALL, true), NO_ERROR);
  EXPECT_TRUE(utility.Log().empty());

  ASSERT_TRUE(printer_test::AddTestPrinter("Pair B", "Orvane Pair"));
  ASSERT_TRUE(printer_test::AddTestPrinter("Pair A", "Orvane Pair"));
  EXPECT_EQ(device.Call(DIF_NEWDEVICEWIZARD_FINISHINSTALL, true), NO_ERROR);
  // The expected name comes from the spooler, not from the order the printers were added, since
  // CoInstaller picks by enumeration order.
  EXPECT_EQ(utility.Log(), (Lines{"-pt", "/p/pair.prf", FirstListed("Orvane Pair")}));
}

TEST(CoInstaller, WithoutASelectedDriverDoesNothing) {
  // The device gets no selected driver, so looking it up fails and the call returns NO_ERROR
  // without acting.
  HDEVINFO set = SetupDiCreateDeviceInfoList(nullptr, nullptr);
  SP_DEVINFO_DATA element{sizeof(SP_DEVINFO_DATA), {}, 0, 0};
  ASSERT_TRUE(SetupDiCreateDeviceInfoA(set, "USBPRINT\\Orvane", nullptr, "", nullptr, 0, &element));
  COINSTALLER_CONTEXT_DATA context{TRUE, NO_ERROR, nullptr};
  EXPECT_EQ(coinstall::CoInstaller(DIF_NEWDEVICEWIZARD_FINISHINSTALL, set, &element, &context),
            NO_ERROR);
  SetupDiDestroyDeviceInfoList(set);
}

TEST(VendorSetup, PassesProfileAndNameAsSingleArgumentsWhateverTheyHold) {
  printer_test::Home();
  ASSERT_TRUE(printer_test::AddDriver("Orvane Vendor", "", u""));
  // Quotes and blanks in the printer name, a blank in the utility's path and a trailing backslash
  // in the profile must each reach the script as one argument.
  const std::string hostile = "A\" -fClean \"x";
  ASSERT_TRUE(printer_test::AddTestPrinter(hostile, "Orvane Vendor"));
  Utility utility("vendor utility");
  const std::string profile = "/p/my \"shipped\" profile\\";
  Configure("Orvane Vendor", utility.path(), profile);

  coinstall::VendorSetup(hostile);
  EXPECT_EQ(utility.Log(), (Lines{"-pt", profile, hostile}));
}

TEST(VendorSetup, RunsNothingWhenAValueIsMissingOrNotText) {
  printer_test::Home();
  ASSERT_TRUE(printer_test::AddDriver("Orvane Values", "", u""));
  ASSERT_TRUE(printer_test::AddTestPrinter("Values 1", "Orvane Values"));
  Utility utility("values-utility");
  const std::string key = std::string(orvane::kDriversKey) + "Orvane Values";

  SetText(key, orvane::kProfileUtilityValue, REG_SZ, utility.path());
  coinstall::VendorSetup("Values 1");  // "ProfileFile" missing
  SetText(key, orvane::kProfileFileValue, REG_BINARY, "/p/values.prf");
  coinstall::VendorSetup("Values 1");  // "ProfileFile" not a text
  EXPECT_TRUE(utility.Log().empty());

  SetText(key, orvane::kProfileFileValue, REG_SZ, "/p/values.prf");
  SetText(key, orvane::kProfileUtilityValue, REG_EXPAND_SZ, utility.path());
  coinstall::VendorSetup("Values 1");  // "ProfileUtility" not a plain text
  EXPECT_TRUE(utility.Log().empty());

  // A utility that does not exist starts nothing and fails nothing.
  SetText(key, orvane::kProfileUtilityValue, REG_SZ, utility.path() + "-missing");
  // Calling RunProfileUtility directly shows the failed start as false, which VendorSetup would
  // not report.
  EXPECT_FALSE(coinstall::RunProfileUtility("Orvane Values", "Values 1"));

  SetText(key, orvane::kProfileUtilityValue, REG_SZ, utility.path());
  coinstall::VendorSetup("Values 1");
  EXPECT_EQ(utility.Log(), (Lines{"-pt", "/p/values.prf", "Values 1"}));
}

TEST(VendorSetup, LeavesAUtilityRunningPastSixtySecondsAndGoesOn) {
  printer_test::Home();
  ASSERT_TRUE(printer_test::AddDriver("Orvane Slow", "", u""));
  ASSERT_TRUE(printer_test::AddTestPrinter("Slow 1", "Orvane Slow"));
  Utility utility("slow-utility", /*linger=*/true);
  Configure("Orvane Slow", utility.path(), "/p/slow.prf");

  // The manual clock records the bounded wait instead of spending it in real time.
  platform::ManualClock clock;
  {
    platform::ScopedClock use(clock);
    EXPECT_TRUE(coinstall::RunProfileUtility("Orvane Slow", "Slow 1"));
  }
  // The one wait ran out after exactly the limit; the utility was not stopped.
  EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>{coinstall::kUtilityWaitMs});
  EXPECT_EQ(clock.TotalSlept(), coinstall::kUtilityWaitMs);
  // The pid is read in real time, after the wait; kill with signal 0 only tests that the process
  // still exists.
  const pid_t pid = utility.WaitForPid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(::kill(pid, 0), 0) << "the utility was stopped";
}

}  // namespace
