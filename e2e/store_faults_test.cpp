// SQLite failing under the spooler: a busy database, an I/O error and a full
// disk at each step of adding a printer, setting printer data and queuing a
// job. The call must fail with a reason (or, when SQLite got past the fault,
// succeed completely), what was committed before must all be there, and the
// same call must work once the fault is gone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/fault_vfs.h"
#include "e2e/queue_state.h"
#include "install/installer.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/types.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"
#include "testing/temp_home.h"

namespace e2e {
namespace {

constexpr char kBase[] = "Base";
constexpr int kMaxSteps = 400;  // far more than any of the calls makes

struct Operation {
  const char* name;
  // Runs the call; false with the reason in *why.
  std::function<bool(std::string* why)> run;
  // Whether the call's whole effect is there.
  std::function<bool()> done;
  // Takes the effect away again for the next round.
  std::function<void()> undo;
};

class StoreFaults : public ::testing::TestWithParam<StoreFault> {
 protected:
  void SetUp() override {
    InstallFaultVfs();
    ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
    paths_ = install::PathsFromBinDir(testing_support::BuildDir() + "/bin");
    std::string why;
    ASSERT_TRUE(AddPrinter(kBase, &why)) << why;
    ASSERT_EQ(SetValue(kBase, "Kept", "before"), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_TRUE(QueueJob(&why)) << why;
    ASSERT_EQ(Jobs(), 1);
  }
  void TearDown() override {
    DisarmStoreFault();
    ::unsetenv("ORVANE_SPOOL_WORKER");
  }

  bool AddPrinter(const std::string& name, std::string* why) {
    install::InstallOptions options;
    options.printer_name = name;
    options.port = "file:" + home_.path() + "/" + name + ".out";
    return install::InstallPrinter(paths_, options, nullptr, why);
  }
  static DWORD SetValue(const char* printer, const char* name, const std::string& text) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSA admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
    if (!OpenPrinterA(printer, &h, &admin)) return GetLastError() ? GetLastError() : 1;
    const DWORD err =
        SetPrinterDataA(h, name, REG_BINARY, reinterpret_cast<const BYTE*>(text.data()),
                        static_cast<DWORD>(text.size()));
    ClosePrinter(h);
    return err;
  }
  static std::string Value(const char* printer, const char* name) {
    HANDLE h = nullptr;
    if (!OpenPrinterA(printer, &h, nullptr)) return "<no printer>";
    BYTE data[64] = {};
    DWORD type = 0, needed = 0;
    const DWORD err = GetPrinterDataA(h, name, &type, data, sizeof data, &needed);
    ClosePrinter(h);
    if (err == ERROR_MORE_DATA) return "<" + std::to_string(needed) + " bytes>";
    if (err != ERROR_SUCCESS) return "<none>";
    return std::string(reinterpret_cast<const char*>(data), std::min<DWORD>(needed, sizeof data));
  }
  static bool QueueJob(std::string* why) {
    HANDLE h = nullptr;
    bool ok = OpenPrinterA(kBase, &h, nullptr);
    std::u16string doc = u"job", type = u"RAW";
    DOC_INFO_1W info{doc.data(), nullptr, type.data()};
    const char data[] = "job data";
    DWORD written = 0;
    ok = ok && StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&info)) != 0;
    ok = ok && WritePrinter(h, data, sizeof data, &written) && written == sizeof data;
    ok = ok && EndDocPrinter(h);
    if (!ok) *why = "error " + std::to_string(GetLastError());
    if (h) ClosePrinter(h);
    return ok;
  }
  static int Jobs() { return QueueOf(kBase).jobs; }

  // What was there before any fault: the printer with its card list, its
  // value and its job.
  void ExpectEarlierStateKept(const char* during, int step) {
    EXPECT_EQ(Value(kBase, "Kept"), "before") << during << " step " << step;
    EXPECT_NE(Value(kBase, "FormsData"), "<none>") << during << " step " << step;
    EXPECT_GE(Jobs(), 1) << during << " step " << step;
  }

  // Injects the fault at step 1, 2, ... of the call until the call gets
  // through without meeting it.
  void RunWithFaultAtEachStep(const Operation& op) {
    int step = 1;
    for (; step <= kMaxSteps; ++step) {
      std::string why;
      SetLastError(0);
      ArmStoreFault(GetParam(), step);
      const bool ok = op.run(&why);
      const bool fired = DisarmStoreFault();
      ExpectEarlierStateKept(op.name, step);
      if (!fired) {
        ASSERT_TRUE(ok) << op.name << " failed without a fault: " << why;
        ASSERT_TRUE(op.done()) << op.name;
        break;
      }
      if (ok) {
        EXPECT_TRUE(op.done()) << op.name << " reported success at step " << step;
      } else {
        EXPECT_FALSE(why.empty()) << op.name << " failed without a reason at step " << step;
        why.clear();
        ASSERT_TRUE(op.run(&why)) << op.name << " does not work after the fault at step " << step
                                  << ": " << why;
        EXPECT_TRUE(op.done()) << op.name;
      }
      op.undo();
    }
    EXPECT_GT(step, 1) << op.name << ": no fault was ever met";
    EXPECT_LE(step, kMaxSteps) << op.name << ": the fault never stopped firing";
  }

  testing_support::TempHome home_;
  install::PackagePaths paths_;
};

TEST_P(StoreFaults, AddingAPrinter) {
  RunWithFaultAtEachStep({"adding a printer",
                          [this](std::string* why) { return AddPrinter("Added", why); },
                          [] { return Value("Added", "FormsData") == Value(kBase, "FormsData"); },
                          [] {
                            std::string ignored;
                            install::UninstallPrinter("Added", &ignored);
                          }});
}

TEST_P(StoreFaults, SettingPrinterData) {
  int round = 0;
  std::string text;
  RunWithFaultAtEachStep({"setting printer data",
                          [&](std::string* why) {
                            text = "value " + std::to_string(++round);
                            const std::string before = Value(kBase, "Changed");
                            const DWORD err = SetValue(kBase, "Changed", text);
                            if (err == ERROR_SUCCESS) return true;
                            *why = "error " + std::to_string(err);
                            // A refused write leaves the value as it was.
                            EXPECT_EQ(Value(kBase, "Changed"), before);
                            return false;
                          },
                          [&] { return Value(kBase, "Changed") == text; }, [] {}});
}

TEST_P(StoreFaults, QueuingAJob) {
  int expected = Jobs();
  RunWithFaultAtEachStep({"queuing a job",
                          [&](std::string* why) {
                            const int before = Jobs();
                            const bool ok = QueueJob(why);
                            expected = before + 1;
                            return ok;
                          },
                          [&] { return Jobs() == expected; }, [] {}});
}

// The same printer, value and job on a disk that has no space left, opened
// afresh as every `orvane` command opens it.
using FullDisk = StoreFaults;

TEST_F(FullDisk, ReadsKeepWorkingAndNothingIsCalledDamaged) {
  {
    // A thread's connection follows the state directory: this closes the
    // one to home_, so the next open starts from the files alone.
    testing_support::TempHome elsewhere;
    ASSERT_NE(platform::store::Db(), nullptr);
  }
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  ArmStoreFault(StoreFault::kDiskStaysFull, 1);
  std::thread([&] {
    ASSERT_NE(platform::store::Db(), nullptr) << platform::store::Problem();
    const std::string problem = platform::store::Problem();
    EXPECT_NE(problem.find("full"), std::string::npos) << problem;
    EXPECT_NE(problem.find(home_.path()), std::string::npos) << problem;
    EXPECT_NE(problem.find("nothing was lost"), std::string::npos) << problem;
    EXPECT_EQ(problem.find("move it aside"), std::string::npos) << problem;
    EXPECT_EQ(Jobs(), 1);
    EXPECT_EQ(Value(kBase, "Kept"), "before");
    EXPECT_EQ(SetValue(kBase, "Kept", "after"), static_cast<DWORD>(ERROR_DISK_FULL));

    // Space is freed: a process that stays (a monitor, a despooler) finds
    // the store writable again, and sees what others write.
    EXPECT_TRUE(DisarmStoreFault());
    clock.Advance(2000);
    EXPECT_EQ(SetValue(kBase, "Kept", "after"), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(Value(kBase, "Kept"), "after");
    EXPECT_EQ(Jobs(), 1);
    EXPECT_EQ(platform::store::Problem(), "");
  }).join();
}

std::string FaultName(const ::testing::TestParamInfo<StoreFault>& info) {
  switch (info.param) {
    case StoreFault::kBusy: return "Busy";
    case StoreFault::kIoError: return "IoError";
    case StoreFault::kDiskFull: return "DiskFull";
    case StoreFault::kDiskStaysFull: return "DiskStaysFull";
  }
  return "Unknown";
}

INSTANTIATE_TEST_SUITE_P(EverySqliteError, StoreFaults,
                         ::testing::Values(StoreFault::kBusy, StoreFault::kIoError,
                                           StoreFault::kDiskFull),
                         FaultName);

}  // namespace
}  // namespace e2e
