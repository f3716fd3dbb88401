// Profile files written from and restored into a printer through the real
// spooler and the driver's user-interface module.
#include "profile/printer_profile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/devmode/settings_layout.h"
#include "common/devmode/settings_record.h"
#include "common/printer/tests/printer_fixture.h"
#include "platform/base/byte_order.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using devmode::Form;

// Gives an empty vector when the file cannot be opened, because the stream iterator of a failed
// stream starts at its end.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Truncates earlier contents so each case starts from exactly these bytes; a failed open or write
// is not reported, and the code under test then sees whatever is on disk.
void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

class PrinterProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's own name becomes the printer name, so each test works on its own printer and sees
    // no other test's defaults.
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(printer_test::AddTestPrinter(name_));
    dir_ = printer_test::Home().path();
  }

  // The printer's default record in the given form.
  devmode::SettingsRecord Current(Form form) {
    // A new profile object per call, so the record shows the spooler's defaults at that moment,
    // including changes made through other objects.
    CPrinterProfile p(name_);
    const void* dm = form == Form::Wide ? static_cast<const void*>(p.GetDefaultDevmodeW(false))
                                        : static_cast<const void*>(p.GetDefaultDevmodeA(false));
    devmode::SettingsRecord r(form);
    // EXPECT rather than ASSERT because this helper returns a value; with a null record the test
    // goes on with r as constructed and the caller's checks decide.
    EXPECT_NE(dm, nullptr);
    // r.size() depends on the form, so exactly the narrow or the wide record length is copied out
    // of the driver's buffer.
    if (dm) std::copy_n(static_cast<const std::uint8_t*>(dm), r.size(), r.bytes().begin());
    return r;
  }
  void SetRibbon(std::int32_t ribbon) {
    // Changes one field of the current narrow record and writes it back, leaving every other
    // setting as it was.
    devmode::SettingsRecord r = Current(Form::Narrow);
    r.SetI32(devmode::off::kRibbonType, ribbon);
    CPrinterProfile p(name_);
    ASSERT_TRUE(p.SetDefaultDevmodeA(r.bytes(), true));
  }
  // Always read through the narrow form, so the wide restores below must also show up in the
  // narrow record.
  std::int32_t Ribbon() { return Current(Form::Narrow).I32(devmode::off::kRibbonType); }

  std::string name_;
  std::string dir_;
};

TEST_F(PrinterProfileTest, WrittenProfileIsHeaderAndNarrowRecord) {
  std::string path = dir_ + "/written.prf";
  CPrinterProfile p(name_);
  // A saved profile is a 48-byte header and then the narrow record: 4-byte signatures at 0 and 44,
  // zero at offset 4 for the narrow form, and the driver name from offset 12.
  ASSERT_TRUE(p.CreatePrinterProfile(path, false));
  Bytes file = ReadFile(path);
  ASSERT_EQ(file.size(), 48u + devmode::kNarrowRecordSize);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "TPVK");
  EXPECT_EQ(std::string(file.begin() + 44, file.begin() + 48), "TPVK");
  EXPECT_EQ(platform::LoadLE32(&file[4]), 0u);
  EXPECT_STREQ(reinterpret_cast<const char*>(&file[12]), "Orvane");
  // The record part must match the printer's current narrow default byte for byte.
  EXPECT_TRUE(std::equal(file.begin() + 48, file.end(), Current(Form::Narrow).bytes().begin()));
}

TEST_F(PrinterProfileTest, RoundTripBringsTheSettingsBack) {
  std::string path = dir_ + "/round.prf";
  SetRibbon(4);
  CPrinterProfile p(name_);
  // The same object p saves before the reset and restores after it.
  ASSERT_TRUE(p.CreatePrinterProfile(path, false));
  SetRibbon(1);  // reset
  ASSERT_EQ(Ribbon(), 1);
  // GetLastError is streamed only on failure, to show why the restore was refused.
  ASSERT_TRUE(p.RestorePrinterProfile(path)) << GetLastError();
  EXPECT_EQ(Ribbon(), 4);
}

TEST_F(PrinterProfileTest, BareAndWideRecordsAreRestored) {
  struct Case {
    const char* what;
    Form form;
    bool header;
    std::int32_t ribbon;
  };
  // Each case builds its own file at the same path; the ribbon values differ, so from the second
  // case on a restore that changes nothing still fails on the value left by the case before.
  for (const Case& c :
       {Case{"bare narrow", Form::Narrow, false, 2}, Case{"wide with header", Form::Wide, true, 3},
        Case{"bare wide", Form::Wide, false, 5}}) {
    devmode::SettingsRecord r = Current(c.form);
    r.SetI32(devmode::off::kRibbonType, c.ribbon);
    Bytes file;
    if (c.header) {
      // The header comes from the shipped profile cut to its 48 bytes; setting offset 4 to 1 marks
      // the record that follows as wide.
      file = ReadFile(testing_support::BuildDir() + "/share/orvane/Orvane.prf");
      ASSERT_GE(file.size(), 48u);
      file.resize(48);
      platform::StoreLE32(&file[4], 1);
    }
    file.insert(file.end(), r.bytes().begin(), r.bytes().end());
    if (c.form == Form::Wide && !c.header) {
      // A bare record goes down the wide path only when its bytes 4..7 hold 1.
      platform::StoreLE32(&file[4], 1);
    }
    std::string path = dir_ + "/bare.prf";
    WriteFile(path, file);
    CPrinterProfile p(name_);
    EXPECT_TRUE(p.RestorePrinterProfile(path)) << c.what << ": " << GetLastError();
    EXPECT_EQ(Ribbon(), c.ribbon) << c.what;
  }
}

TEST_F(PrinterProfileTest, UnusableFilesChangeNothing) {
  SetRibbon(3);
  // Taken in wide form and compared after every refused file, so any change to the defaults is
  // caught.
  const devmode::SettingsRecord before = Current(Form::Wide);
  Bytes good = ReadFile(testing_support::BuildDir() + "/share/orvane/Orvane.prf");
  ASSERT_EQ(good.size(), 48u + devmode::kNarrowRecordSize);
  // Keeps 156 public bytes and grows the private part to 1000, matching the 1000 stored at record
  // offset 38, so the lengths agree with the file though the size does not fit this driver.
  Bytes other_size = good;
  other_size.resize(48 + 156 + 1000);
  platform::StoreLE16(&other_size[48 + 38], 1000);
  Bytes claims_more = good;
  // 1200 at offset 38 asks for 156 + 1200 = 1356 record bytes, more than follow the header.
  platform::StoreLE16(&claims_more[48 + 38], 1200);
  Bytes oversized = good;
  // A record part of 2 * 0xFFFF + 1 bytes, with the shipped lengths left as they were.
  oversized.resize(48 + 2 * 0xFFFF + 1);
  struct Case {
    const char* what;
    Bytes bytes;
    DWORD error;
  };
  // Every shape, including an empty file and a bare 48-byte header, is refused with the same
  // ERROR_INVALID_DATA.
  const Case cases[] = {
      {"48-byte file", Bytes(good.begin(), good.begin() + 48), ERROR_INVALID_DATA},
      {"truncated record", Bytes(good.begin(), good.end() - 100), ERROR_INVALID_DATA},
      {"other driver's private size", other_size, ERROR_INVALID_DATA},
      {"lengths beyond the file", claims_more, ERROR_INVALID_DATA},
      {"oversized file", oversized, ERROR_INVALID_DATA},
      {"empty file", Bytes(), ERROR_INVALID_DATA},
  };
  for (const Case& c : cases) {
    std::string path = dir_ + "/bad.prf";
    WriteFile(path, c.bytes);
    CPrinterProfile p(name_);
    EXPECT_FALSE(p.RestorePrinterProfile(path)) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
    EXPECT_TRUE(Current(Form::Wide) == before) << c.what;
  }
  // A file that does not exist is the one refusal here with a different code.
  CPrinterProfile p(name_);
  EXPECT_FALSE(p.RestorePrinterProfile(dir_ + "/missing.prf"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(PrinterProfileTest, UnreadablePrinterLeavesTheProfileAlone) {
  std::string path = dir_ + "/kept.prf";
  const Bytes original = {'k', 'e', 'e', 'p'};
  WriteFile(path, original);
  // For a printer that is not there, and for a cancelled dialog, CreatePrinterProfile still
  // returns TRUE but writes nothing, so the four bytes already in the file survive.
  CPrinterProfile missing("No Such Printer");
  EXPECT_TRUE(missing.CreatePrinterProfile(path, false));
  EXPECT_EQ(ReadFile(path), original);
  CPrinterProfile cancelled(name_);
  EXPECT_TRUE(cancelled.CreatePrinterProfile(path, true));  // the dialog answers cancel
  EXPECT_EQ(ReadFile(path), original);
}

TEST_F(PrinterProfileTest, FileErrorIsReported) {
  std::string dir = dir_ + "/readonly";
  // Mode 0500 lets the owner list the directory but not create files in it.
  ASSERT_EQ(::mkdir(dir.c_str(), 0500), 0);
  CPrinterProfile p(name_);
  // Root ignores directory permissions and would create the file, so the access check runs only
  // for other users.
  if (::geteuid() != 0) {
    EXPECT_FALSE(p.CreatePrinterProfile(dir + "/p.prf", false));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }
  ::testing::internal::CaptureStderr();
  // A failed save prints the platform's text for the error, followed by a newline, on stderr.
  EXPECT_FALSE(p.CreatePrinterProfile(dir_ + "/no/such/dir/p.prf", false));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            std::string(platform::ErrorText(ERROR_PATH_NOT_FOUND)) + "\n");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(p.CreatePrinterProfile(dir_ + "/fine.prf", false));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "success shows nothing";
  // Naming a directory as the profile gives ERROR_ACCESS_DENIED, not a path error.
  EXPECT_FALSE(p.CreatePrinterProfile(dir_, false));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(PrinterProfileTest, WriteCutShortLeavesThePartialFileAndSaysWhy) {
  std::string path = dir_ + "/partial.prf";
  SetRibbon(5);
  const devmode::SettingsRecord before = Current(Form::Narrow);
  // The file may grow to 100 bytes only; the spooler's store is only read
  // while the profile is written.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
  // process.
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 100;
  // Only the soft limit is lowered, so setting it back to old works without privileges.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  CPrinterProfile p(name_);
  ::testing::internal::CaptureStderr();
  BOOL written = p.CreatePrinterProfile(path, false);
  // The error is read right after the save, before the capture is collected and the limit
  // restored.
  DWORD error = GetLastError();
  std::string shown = ::testing::internal::GetCapturedStderr();
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(written);
  EXPECT_EQ(error, ERROR_DISK_FULL);
  EXPECT_EQ(shown, std::string(platform::ErrorText(ERROR_DISK_FULL)) + "\n");
  Bytes file = ReadFile(path);
  // The header and as much of the record as fit stay on disk; a failed save does not remove the
  // file.
  EXPECT_EQ(file.size(), 100u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "TPVK");
  // The defaults are unchanged because saving only reads them.
  EXPECT_TRUE(Current(Form::Narrow) == before);
}

}  // namespace
