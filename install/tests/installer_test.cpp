/*
 * Calls the installer in-process against the build tree's package and checks the printer, port,
 * printer data and default printer it leaves in the spooler. Each test gets its own TempHome.
 * Options fills in only the name and port. Data and DefaultPrinter read back what the spooler
 * holds, and give empty when it is missing. The tests cover a repeated install, taking the
 * default, uninstall, a package whose profile cannot be applied, and a package with no files.
 */
#include "install/installer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"
#include "testing/temp_home.h"

namespace {

install::PackagePaths BuildTree() {
  return install::PathsFromBinDir(testing_support::BuildDir() + "/bin");
}

install::InstallOptions Options(const std::string& name, const std::string& port) {
  install::InstallOptions o;
  o.printer_name = name;
  o.port = port;
  return o;
}

// Gives empty when there is no default printer, or when its name is longer than the 256-character
// buffer.
std::string DefaultPrinter() {
  WCHAR name[256];
  DWORD size = 256;
  if (!GetDefaultPrinterW(name, &size)) return {};
  return platform::ToUtf8(name);
}

// A value of the printer's data, or empty when missing.
std::vector<BYTE> Data(const std::string& printer, const char16_t* value) {
  std::u16string wide = platform::ToWide(printer);
  HANDLE h = nullptr;
  if (!OpenPrinterW(wide.c_str(), &h, nullptr)) return {};
  DWORD type = 0, needed = 0;
  // The first call only reports the size into needed.
  GetPrinterDataW(h, value, &type, nullptr, 0, &needed);
  std::vector<BYTE> bytes(needed);
  // On failure the bytes are cleared, so a missing value or printer reads as empty.
  if (GetPrinterDataW(h, value, &type, bytes.data(), needed, &needed) != ERROR_SUCCESS)
    bytes.clear();
  ClosePrinter(h);
  return bytes;
}

class InstallerTest : public ::testing::Test {
 protected:
  // Printers A and B, each on a file port of its own; A comes first.
  void InstallAAndB() {
    std::string error;
    ASSERT_TRUE(
        install::InstallPrinter(BuildTree(), Options("A", "file:/tmp/a.prn"), nullptr, &error))
        << error;
    ASSERT_TRUE(
        install::InstallPrinter(BuildTree(), Options("B", "file:/tmp/b.prn"), nullptr, &error))
        << error;
  }

  testing_support::TempHome home_;
};

TEST_F(InstallerTest, InstallsAUsablePrinterAndAgainChangesNothing) {
  std::string error;
  install::InstallReport first;
  ASSERT_TRUE(
      install::InstallPrinter(BuildTree(), Options("Badges", "file:/tmp/x.prn"), &first, &error))
      << error;
  EXPECT_TRUE(first.port_added);
  EXPECT_TRUE(first.printer_added);
  EXPECT_TRUE(first.made_default);  // the first printer becomes the default
  EXPECT_EQ(DefaultPrinter(), "Badges");
  EXPECT_EQ(Data("Badges", u"FormsCountSize").size(), 4u);
  EXPECT_EQ(Data("Badges", u"FormsData").size(), 2u * (32 + 64));

  install::InstallReport second;
  // The same name and port again: the report shows no port, printer or driver change.
  ASSERT_TRUE(
      install::InstallPrinter(BuildTree(), Options("Badges", "file:/tmp/x.prn"), &second, &error))
      << error;
  EXPECT_FALSE(second.port_added);
  EXPECT_FALSE(second.printer_added);
  EXPECT_FALSE(second.driver_changed);
}

TEST_F(InstallerTest, ASecondPrinterTakesTheDefaultOnlyWhenAsked) {
  ASSERT_NO_FATAL_FAILURE(InstallAAndB());
  std::string error;
  // A was installed first and became the default; B did not take it.
  EXPECT_EQ(DefaultPrinter(), "A");
  auto o = Options("B", "file:/tmp/b.prn");
  o.make_default = true;
  ASSERT_TRUE(install::InstallPrinter(BuildTree(), o, nullptr, &error)) << error;
  EXPECT_EQ(DefaultPrinter(), "B");
}

TEST_F(InstallerTest, UninstallRemovesOnlyThatPrinterAndItsUnsharedPort) {
  ASSERT_NO_FATAL_FAILURE(InstallAAndB());
  std::string error;
  // After A is uninstalled, B and its port must stay. A second uninstall of A fails with an error
  // naming A.
  ASSERT_TRUE(install::UninstallPrinter("A", &error)) << error;
  EXPECT_TRUE(Data("A", u"FormsSize").empty());
  EXPECT_FALSE(Data("B", u"FormsSize").empty());
  EXPECT_FALSE(platform::spooler::FindPort("file:/tmp/a.prn"));
  EXPECT_TRUE(platform::spooler::FindPort("file:/tmp/b.prn"));
  EXPECT_FALSE(install::UninstallPrinter("A", &error));
  EXPECT_NE(error.find("A"), std::string::npos);
}

// A package whose shipped profile cannot be applied: the printer is added,
// then its set-up fails. Nothing of it may stay behind.
TEST_F(InstallerTest, APrinterWhoseSetUpFailsIsNotLeftHalfInstalled) {
  namespace fs = std::filesystem;
  const std::string prefix = home_.path() + "/package";
  fs::create_directories(prefix + "/share/orvane");
  // The package borrows the build's libraries through a symlink and its help file by copy, so only
  // the profile is broken.
  fs::create_directory_symlink(fs::absolute(testing_support::BuildDir() + "/lib"), prefix + "/lib");
  fs::copy_file(BuildTree().Data(install::kHelpFile),
                prefix + "/share/orvane/" + install::kHelpFile);
  // Text that is not a profile makes the set-up fail after the printer has been added.
  std::ofstream(prefix + "/share/orvane/" + install::kProfileFile) << "not a profile";
  std::string error;
  EXPECT_FALSE(install::InstallPrinter(install::PathsFromBinDir(prefix + "/bin"),
                                       Options("Half", "file:/tmp/half.prn"), nullptr, &error));
  // The error names the profile, and both the printer and its port must be gone again.
  EXPECT_NE(error.find("profile"), std::string::npos) << error;
  HANDLE h = nullptr;
  EXPECT_FALSE(OpenPrinterA("Half", &h, nullptr)) << "the printer stayed";
  EXPECT_FALSE(platform::spooler::FindPort("file:/tmp/half.prn")) << "its port stayed";

  // The same install from a sound package then works.
  install::InstallReport report;
  ASSERT_TRUE(
      install::InstallPrinter(BuildTree(), Options("Half", "file:/tmp/half.prn"), &report, &error))
      << error;
  EXPECT_TRUE(report.printer_added);
  // From the sound package, the set-up completes in the same run with nothing left pending.
  EXPECT_FALSE(report.setup_pending);
}

TEST_F(InstallerTest, RefusesMissingPackageFilesWithTheirPath) {
  std::string error;
  // A bin directory under the empty home, where no package file exists.
  install::PackagePaths nowhere = install::PathsFromBinDir(home_.path() + "/bin");
  EXPECT_FALSE(install::InstallPrinter(nowhere, Options("A", "file:/tmp/a.prn"), nullptr, &error));
  EXPECT_NE(error.find(home_.path()), std::string::npos) << error;
  EXPECT_TRUE(Data("A", u"FormsSize").empty());
}

}  // namespace
