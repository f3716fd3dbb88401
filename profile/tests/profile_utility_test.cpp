// The profile utility: its command line, and its pass over a printer
// (restore, ribbon dialog, write back) through the real spooler and driver
// user-interface module, with a stand-in for the visible dialog.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/devmode/settings_layout.h"
#include "common/devmode/settings_record.h"
#include "common/printer/tests/printer_fixture.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/shell/shell.h"
#include "profile/command_line.h"
#include "profile/printer_profile_prop.h"
#include "profile/printer_properties.h"
#include "profile/ribbon/ribbon_page.h"

namespace {

using Args = std::vector<std::string>;
namespace off = devmode::off;

// Each case parses an argument list and compares all four fields. The cases show that the printer,
// driver and port are taken only after an exact lower-case "pt" switch with "-" or "/". Arguments
// after the port are dropped. The switches -dde, -unregister in any case, and /unregserver clear
// the printer even after "pt", while -Embedding, -AUTOMATION and -x leave it.
TEST(ProfileCommandLine, TakesThePrinterOnlyAfterThePrintToSwitch) {
  struct Case {
    Args args;
    profile::CommandLine want;
  } cases[] = {
      {{}, {}},
      {{"-pt", "/p/a.prf", "Card 1"}, {"/p/a.prf", "Card 1", "", ""}},
      {{"/p/a.prf", "-pt", "Card 1"}, {"/p/a.prf", "Card 1", "", ""}},
      {{"/pt", "/p/a.prf", "Card 1", "Drv", "Port", "More"}, {"/p/a.prf", "Card 1", "Drv", "Port"}},
      {{"-p", "/p/a.prf", "Card 1"}, {"/p/a.prf", "", "", ""}},
      {{"/p/a.prf", "Card 1"}, {"/p/a.prf", "", "", ""}},
      {{"-pt", "-dde", "/p/a.prf", "Card 1"}, {"/p/a.prf", "", "", ""}},
      {{"-pt", "-uNREGISTER", "/p/a.prf", "Card 1"}, {"/p/a.prf", "", "", ""}},
      {{"-pt", "/unregserver", "/p/a.prf", "Card 1"}, {"/p/a.prf", "", "", ""}},
      {{"-pt", "-Embedding", "/p/a.prf", "-AUTOMATION", "Card 1"}, {"/p/a.prf", "Card 1", "", ""}},
      {{"-PT", "/p/a.prf", "Card 1"}, {"/p/a.prf", "", "", ""}},  // "pt" is exact
      {{"-pt", "-x", "/p/a.prf", "Card 1"}, {"/p/a.prf", "Card 1", "", ""}},
      // "/" starts a switch only before a switch name; else it is a path.
      {{"/p", "/p/a.prf", "Card 1"}, {"/p/a.prf", "", "", ""}},
      {{"/dde", "/p/a.prf", "-pt", "/Card"}, {"/p/a.prf", "/Card", "", ""}},
      {{"/PT", "/p/a.prf"}, {"/PT", "", "", ""}},
  };
  // Each field is checked with EXPECT, so one wrong case does not hide the results of the cases
  // after it.
  for (const Case& c : cases) {
    const profile::CommandLine got = profile::ParseCommandLine(c.args);
    EXPECT_EQ(got.profile_path, c.want.profile_path);
    EXPECT_EQ(got.printer_name, c.want.printer_name);
    EXPECT_EQ(got.driver_name, c.want.driver_name);
    EXPECT_EQ(got.port_name, c.want.port_name);
  }
}

// The whole file is read as bytes. A file that cannot be opened yields an empty vector, because
// the stream's buffer reports end of file at once.
std::vector<BYTE> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own spooler printer named after the test and a profile path built from that
// name, so no two tests share printer settings or a profile file.
class ProfileUtility : public ::testing::Test {
 protected:
  void SetUp() override {
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    ASSERT_TRUE(printer_test::AddTestPrinter(name_));
    path_ = printer_test::Home().path() + "/" + name_ + ".prf";
  }
  // Reads the printer's default record through CPrinterProfileProp and copies exactly one narrow
  // record's size of bytes into a fresh record. If no record comes back, the failure is recorded
  // and the record is returned as constructed.
  devmode::SettingsRecord Current() {
    CPrinterProfileProp p(name_, nullptr);
    devmode::SettingsRecord r(devmode::Form::Narrow);
    const DEVMODEA* dm = p.GetDefaultDevmodeA(false);
    EXPECT_NE(dm, nullptr);
    if (dm) std::copy_n(reinterpret_cast<const BYTE*>(dm), r.size(), r.bytes().begin());
    return r;
  }
  // This is a read-modify-write of the default record, so only the ribbon field changes and the
  // other settings stay as the printer has them.
  void SetRibbon(std::int32_t ribbon) {
    devmode::SettingsRecord r = Current();
    r.SetI32(off::kRibbonType, ribbon);
    CPrinterProfileProp p(name_, nullptr);
    ASSERT_TRUE(p.SetDefaultDevmodeA(r.bytes(), true));
  }
  // A stand-in for the visible dialog that counts its runs, picks `ribbon`
  // (a list position, or none) and ends with `result`.
  ribbon::VisibleDialog Dialog(int result, int ribbon = -1) {
    // The result and the ribbon position are captured by value because the function outlives this
    // call. Init runs before Refresh, as in the visible dialog's start-up, and only then is the
    // selection applied.
    return [this, result, ribbon](const ribbon::PageDescription& page) {
      ++dialogs_;
      ribbon::RibbonPage procedure(&page);
      procedure.Init();
      procedure.Refresh();
      if (ribbon >= 0) procedure.RibbonSelectionChanged(ribbon);
      return result;
    };
  }

  std::string name_, path_;
  int dialogs_ = 0;
};

// No profile file exists yet. OK with list position 4 must leave ribbon 4 in the printer and write
// a 48-byte header, starting with the tag checked below, followed by a byte-for-byte copy of the
// printer's current record.
TEST_F(ProfileUtility, ANewProfileIsWrittenAfterTheDialog) {
  profile::PrinterProperties(name_, path_, Dialog(IDOK, 4));
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(Current().I32(off::kRibbonType), 4);
  const std::vector<BYTE> file = ReadFile(path_);
  ASSERT_EQ(file.size(), 48 + devmode::kNarrowRecordSize);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "TPVK");
  EXPECT_TRUE(std::equal(file.begin() + 48, file.end(), Current().bytes().begin()));
}

// Job options are cleared first, so the later OK run can be seen setting the back-overlay bit. The
// cancel run, with position 4 chosen, must leave both the job options and the ribbon as stored.
TEST_F(ProfileUtility, OkWithoutAChangeStoresTheBackOverlayAndCancelStoresNothing) {
  devmode::SettingsRecord r = Current();
  r.SetU32(off::kJobOptions, 0);
  CPrinterProfileProp setter(name_, nullptr);
  ASSERT_TRUE(setter.SetDefaultDevmodeA(r.bytes(), true));

  CPrinterProfileProp(name_, nullptr, Dialog(IDCANCEL, 4)).PrinterSetup();
  EXPECT_EQ(Current().U32(off::kJobOptions), 0u);
  EXPECT_EQ(Current().I32(off::kRibbonType), r.I32(off::kRibbonType));

  // An OK run with no selection still writes the record back, and its job options become exactly
  // the back-overlay bit.
  CPrinterProfileProp(name_, nullptr, Dialog(IDOK)).PrinterSetup();
  EXPECT_EQ(Current().U32(off::kJobOptions), devmode::bits::kOverlayBack);
}

// None of these argument lists has the print-to switch, so the parsed printer name is empty.
// PrinterProperties must then show no dialog and create no file.
TEST_F(ProfileUtility, WithoutAPrinterNothingIsShownOrWritten) {
  for (const Args& args : {Args{}, Args{"-p", path_, name_}, Args{path_, name_}}) {
    const profile::CommandLine line = profile::ParseCommandLine(args);
    profile::PrinterProperties(line.printer_name, line.profile_path, Dialog(IDOK, 1));
  }
  EXPECT_EQ(dialogs_, 0);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

// Makes a file unwritable even for root (immutable) and writable again on
// scope exit.
class ReadOnlyFile {
 public:
  // Owner-read-only stops other users, but root ignores permission bits. For an effective user id
  // of 0, the immutable flag is also set.
  explicit ReadOnlyFile(const std::string& path) : path_(path) {
    std::filesystem::permissions(path_, std::filesystem::perms::owner_read);
    if (::geteuid() == 0) immutable_ = SetImmutable(true);
  }
  // The immutable flag is cleared before the permissions are restored, because permission changes
  // fail on an immutable file.
  ~ReadOnlyFile() {
    if (immutable_) SetImmutable(false);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }
  // The file counts as read-only when permission bits suffice (not root) or when root's immutable
  // flag was set.
  bool effective() const { return ::geteuid() != 0 || immutable_; }

 private:
  // The current inode flags are read, then the immutable bit is turned on or off. The result is
  // false if the open or either ioctl fails, for example on a file system without these flags.
  bool SetImmutable(bool on) {
    int fd = ::open(path_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  }
  std::string path_;
  bool immutable_ = false;
};

// The profile is saved with ribbon 3 and the printer is then moved to 0, so finding 3 afterwards
// proves the restore came from the file. The failed write-back must print the access-denied text
// plus a newline to stderr and leave the file unchanged.
TEST_F(ProfileUtility, AReadOnlyProfileIsRestoredAndItsWriteFailureShown) {
  SetRibbon(3);
  ASSERT_TRUE(CPrinterProfileProp(name_, nullptr).CreatePrinterProfile(path_, false));
  SetRibbon(0);
  const std::vector<BYTE> saved = ReadFile(path_);
  ReadOnlyFile read_only(path_);
  if (!read_only.effective())
    GTEST_SKIP() << "this file system cannot make a file read-only for root";

  ::testing::internal::CaptureStderr();
  profile::PrinterProperties(name_, path_, Dialog(IDOK));
  const std::string shown = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Current().I32(off::kRibbonType), 3) << "the restore works";
  EXPECT_EQ(dialogs_, 1);
  EXPECT_EQ(shown, std::string(platform::ErrorText(ERROR_ACCESS_DENIED)) + "\n");
  EXPECT_EQ(ReadFile(path_), saved);
}

// The built program is run with no arguments, a valid profile, a profile in a missing directory
// and stray switches. Each run must end within 60 seconds with code 0, and the second run writes
// the profile that the last check reads.
TEST_F(ProfileUtility, TheProgramEndsWithZeroWhateverItGets) {
  const std::string program = testing_support::BuildDir() + "/bin/OvqNTu";
  for (const Args& args : {Args{}, Args{"-pt", path_, name_},
                           Args{"-pt", "/no/such/dir/x.prf", name_}, Args{"/x", "-y", "-pt"}}) {
    pid_t pid = platform::shell::StartProgram(program, args, {false, "/dev/null"});
    ASSERT_GT(pid, 0);
    int code = -1;
    ASSERT_EQ(platform::shell::WaitForProgram(pid, 60000, &code), WAIT_OBJECT_0);
    EXPECT_EQ(code, 0);
  }
  // No display here: the co-installer's form asked the printer (which has no
  // answer on a file port) and still wrote the profile.
  EXPECT_EQ(ReadFile(path_).size(), 48 + devmode::kNarrowRecordSize);
}

}  // namespace
