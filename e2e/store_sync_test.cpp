// Each step of a job's delivery record is on the disk when it returns, so
// the card it speaks of is sent once even across a power cut, and so is a
// job when it is queued; the despooler's other writes (a job's waiting
// note, the values the language monitor stores at every status poll) do
// not each wait for the disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "e2e/fault_vfs.h"
#include "install/installer.h"
#include "platform/base/errors.h"
#include "platform/spooler/job_delivery.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"
#include "testing/temp_home.h"

namespace e2e {
namespace {

namespace spooler = platform::spooler;

constexpr char kPrinter[] = "Synced";
constexpr DWORD kJob = 7;

void StoreValue(const char* name, const char* text) {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSA admin{nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>(kPrinter), &h, &admin));
  EXPECT_EQ(SetPrinterDataA(h, name, REG_SZ, reinterpret_cast<const BYTE*>(text),
                            static_cast<DWORD>(std::char_traits<char>::length(text) + 1)),
            static_cast<DWORD>(ERROR_SUCCESS));
  ClosePrinter(h);
}

// The printer, on a file port in `dir`, installed as the installer does.
void InstallFilePrinter(const std::string& dir) {
  install::InstallOptions options;
  options.printer_name = kPrinter;
  options.port = "file:" + dir + "/out.prn";
  std::string why;
  ASSERT_TRUE(install::InstallPrinter(
      install::PathsFromBinDir(testing_support::BuildDir() + "/bin"), options, nullptr, &why))
      << why;
}

// A card's job written and left open: the caller ends it.
void StartCard(HANDLE* h) {
  ASSERT_TRUE(OpenPrinterA(const_cast<char*>(kPrinter), h, nullptr));
  DOC_INFO_1A doc{const_cast<char*>("Card"), nullptr, const_cast<char*>("RAW")};
  ASSERT_NE(StartDocPrinterA(*h, 1, reinterpret_cast<BYTE*>(&doc)), 0u);
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(*h, "card", 4, &written));
}

TEST(StoreSync, DeliveryStepsAndQueuedJobsReachTheDiskAndTheDespoolersOtherWritesDoNotWait) {
  InstallFaultVfs();
  testing_support::TempHome home;
  ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
  InstallFilePrinter(home.path());
  ASSERT_NE(platform::store::Db(), nullptr);
  spooler::SetJobStatusText(kJob, "");  // the record's table and row, as the despooler makes them

  const struct {
    const char* step;
    std::function<void()> write;
    bool synced;
  } cases[] = {
      {"a try begins", [] { spooler::BeginTry(kJob, 0, 41); }, true},
      {"a card is being sent", [] { spooler::MarkSending(kJob, 0); }, true},
      {"the port took the job", [] { spooler::MarkAccepted(kJob); }, true},
      {"the printer finished it", [] { spooler::MarkFinished(kJob); }, true},
      {"the job's waiting note", [] { spooler::SetJobStatusText(kJob, "waiting for the port"); },
       false},
      {"a status value", [] { StoreValue("PrinterStatus", "0"); }, false},
      {"the next try", [] { spooler::BeginTry(kJob, 1, 42); }, true},
  };
  for (const auto& c : cases) {
    const int before = StoreSyncs();
    c.write();
    EXPECT_EQ(StoreSyncs() > before, c.synced) << c.step;
  }
  // A queued job is on the disk when the writer hears it is queued.
  HANDLE h = nullptr;
  StartCard(&h);
  const int before_queued = StoreSyncs();
  ASSERT_TRUE(EndDocPrinter(h));
  EXPECT_GT(StoreSyncs(), before_queued) << "the job was queued";
  ClosePrinter(h);

  const spooler::Delivery d = spooler::LoadDelivery(kJob);
  EXPECT_EQ(d.first_card, 1);
  EXPECT_EQ(d.count_base, 42);
  EXPECT_EQ(spooler::JobStatusText(kJob), "waiting for the port");
  ::unsetenv("ORVANE_SPOOL_WORKER");
}

// The state directory of a printer made for one command (marked
// discardable) never waits for the disk, from its first open to a queued
// job; a real one's install and queued job do.
TEST(StoreSync, OnlyADiscardableStateDirectorySkipsTheDisk) {
  InstallFaultVfs();
  ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
  for (const bool discardable : {false, true}) {
    testing_support::TempHome home;
    if (discardable) {
      ASSERT_TRUE(platform::store::MarkDiscardable(home.path()));
    }
    const int before = StoreSyncs();
    InstallFilePrinter(home.path());
    const int installed = StoreSyncs();
    HANDLE h = nullptr;
    StartCard(&h);
    ASSERT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);
    EXPECT_EQ(installed > before, !discardable) << "install, discardable " << discardable;
    EXPECT_EQ(StoreSyncs() > installed, !discardable) << "queued job, discardable " << discardable;
  }
  ::unsetenv("ORVANE_SPOOL_WORKER");
}

}  // namespace
}  // namespace e2e
