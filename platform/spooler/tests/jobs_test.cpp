/*
 * Tests the job calls through the spooler fixture. Each test starts, pages and ends a document,
 * then checks it by listing the queue with Jobs and by reading its spool file at
 * home_/spool/<id>.spl. Child processes print and exit without cleaning up, to show that an ended
 * job stays queued and a half-written one is dropped together with its file. JobEnding reports how
 * a job left the queue: nullopt while it is still queued or when the id is unknown, kPrinted or
 * kNotPrinted afterwards. SetJobW controls are checked for the status and position they leave, for
 * deletion and for the errors bad calls return.
 */
#include <filesystem>
#include <memory>
#include <string>

#include "platform/spooler/job_endings.h"
#include "platform/spooler/tests/job_helpers.h"
#include "platform/store/tests/child_process.h"

namespace spooler_test {
namespace {

using JobTest = SpoolerTest;
using platform::spooler::JobEnd;
using platform::spooler::JobEnding;

// Status is JOB_STATUS_SPOOLING between StartDoc and EndDoc and 0 after it. Both pages' bytes are
// kept in order in the spool file.
TEST_F(JobTest, AnEndedJobIsQueuedWithItsData) {
  HANDLE h = Open(PRINTER_ACCESS_USE);
  DOC_INFO_1W doc{const_cast<WCHAR*>(u"Badge"), nullptr, nullptr};
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
  ASSERT_NE(job, 0u);
  auto jobs = Jobs(h);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].status, JOB_STATUS_SPOOLING);
  EXPECT_EQ(jobs[0].document, "Badge");
  DWORD written = 0;
  for (int page = 0; page < 2; ++page) {
    ASSERT_TRUE(StartPagePrinter(h));
    ASSERT_TRUE(WritePrinter(h, "page", 4, &written));
    ASSERT_TRUE(EndPagePrinter(h));
  }
  ASSERT_TRUE(EndDocPrinter(h));
  jobs = Jobs(h);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].status, 0u);
  EXPECT_EQ(jobs[0].pages, 2u);
  EXPECT_EQ(jobs[0].position, 1u);
  EXPECT_EQ(ReadFile(home_.path() + "/spool/" + std::to_string(job) + ".spl"), "pagepage");
  ClosePrinter(h);
}

// The child never closes its handle, so the job cannot be finished by a close. All 5000 bytes must
// already be in the spool file when the child exits.
TEST_F(JobTest, AJobSurvivesTheProcessThatPrintedIt) {
  const std::string data = Pattern(5000, 'a');
  testing_support::ChildProcess printer([&] {
    HANDLE h = nullptr;
    if (!OpenPrinterA(kPrinter, &h, nullptr)) return 1;
    return Print(h, data) ? 0 : 2;  // exits without closing anything
  });
  ASSERT_EQ(printer.Wait(), 0);
  HANDLE h = Open(PRINTER_ACCESS_USE);
  auto jobs = Jobs(h);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].status, 0u);
  EXPECT_EQ(ReadFile(home_.path() + "/spool/" + std::to_string(jobs[0].id) + ".spl"), data);
  ClosePrinter(h);
}

// Three processes each print five 3000-byte jobs at the same time, each process with its own seed.
// A job whose bytes interleave with another's would no longer match the Pattern rebuilt from its
// first byte.
TEST_F(JobTest, ProcessesPrintingAtOnceEachGetTheirJobs) {
  constexpr int kProcesses = 3, kJobs = 5;
  std::vector<std::unique_ptr<testing_support::ChildProcess>> printers;
  for (int p = 0; p < kProcesses; ++p) {
    printers.push_back(std::make_unique<testing_support::ChildProcess>([p] {
      HANDLE h = nullptr;
      if (!OpenPrinterA(kPrinter, &h, nullptr)) return 1;
      for (int j = 0; j < kJobs; ++j)
        if (!Print(h, Pattern(3000, static_cast<char>('a' + p)))) return 2;
      return ClosePrinter(h) ? 0 : 3;
    }));
  }
  for (auto& p : printers) EXPECT_EQ(p->Wait(), 0);
  HANDLE h = Open(PRINTER_ACCESS_USE);
  auto jobs = Jobs(h);
  ASSERT_EQ(jobs.size(), static_cast<std::size_t>(kProcesses * kJobs));
  for (const auto& job : jobs) {
    std::string data = ReadFile(home_.path() + "/spool/" + std::to_string(job.id) + ".spl");
    ASSERT_EQ(data.size(), 3000u);
    EXPECT_EQ(data, Pattern(3000, data[0])) << "job " << job.id << " mixed with another";
  }
  ClosePrinter(h);
}

// The child exits after StartDoc and a four-byte write, without ending the document. By the time
// the parent opens the printer, both the job and its spool file must be gone.
TEST_F(JobTest, AJobLeftHalfSpooledByADeadProcessIsRemoved) {
  testing_support::ChildProcess printer([&] {
    HANDLE h = nullptr;
    if (!OpenPrinterA(kPrinter, &h, nullptr)) return 1;
    DOC_INFO_1A doc{const_cast<char*>("Unfinished"), nullptr, nullptr};
    DWORD written = 0;
    if (!StartDocPrinterA(h, 1, reinterpret_cast<BYTE*>(&doc)) ||
        !WritePrinter(h, "half", 4, &written))
      return 2;
    return 0;  // dies before EndDocPrinter
  });
  ASSERT_EQ(printer.Wait(), 0);
  HANDLE h = Open(PRINTER_ACCESS_USE);
  EXPECT_TRUE(Jobs(h).empty());
  EXPECT_TRUE(std::filesystem::is_empty(home_.path() + "/spool"));
  ClosePrinter(h);
}

TEST_F(JobTest, PrintToFileWritesThereAndQueuesNothing) {
  HANDLE h = Open(PRINTER_ACCESS_USE);
  const std::string out = home_.path() + "/card.prn";
  platform::WString out_w = platform::ToWide(out);
  const DWORD job = Print(h, "stream bytes", out_w.c_str());
  ASSERT_NE(job, 0u);
  EXPECT_EQ(ReadFile(out), "stream bytes");
  EXPECT_TRUE(Jobs(h).empty());
  EXPECT_EQ(JobEnding(job), JobEnd::kPrinted);  // the file is its printing
  ClosePrinter(h);
}

// Before StartDoc, every job call fails, and WritePrinter resets written from 7 to 0. A second
// StartDoc on a handle that already has a document open returns 0. AbortPrinter removes the job
// from the queue and deletes its spool file, and JobEnding then reports not printed.
TEST_F(JobTest, JobCallsNeedAnOpenDocument) {
  HANDLE h = Open(PRINTER_ACCESS_USE);
  DWORD written = 7;
  EXPECT_FALSE(WritePrinter(h, "x", 1, &written));
  EXPECT_EQ(GetLastError(), ERROR_SPL_NO_STARTDOC);
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(StartPagePrinter(h));
  EXPECT_FALSE(EndDocPrinter(h));
  EXPECT_FALSE(AbortPrinter(h));
  DOC_INFO_1W doc{const_cast<WCHAR*>(u"Gone"), nullptr, nullptr};
  const DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
  ASSERT_NE(job, 0u);
  EXPECT_EQ(JobEnding(job), std::nullopt);  // still in the queue
  EXPECT_EQ(StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc)), 0u);
  ASSERT_TRUE(AbortPrinter(h));
  EXPECT_TRUE(Jobs(h).empty());
  EXPECT_EQ(JobEnding(job), JobEnd::kNotPrinted);
  EXPECT_TRUE(std::filesystem::is_empty(home_.path() + "/spool"));
  ClosePrinter(h);
}

TEST_F(JobTest, SetJobControls) {
  HANDLE h = Open(PRINTER_ACCESS_USE);
  DWORD first = Print(h, "one");
  DWORD second = Print(h, "two");
  // SENT_TO_PRINTER marks the first job printed even though no despooler ran. PAUSE leaves the
  // second job in place at position 2.
  ASSERT_TRUE(SetJobW(h, first, 0, nullptr, JOB_CONTROL_SENT_TO_PRINTER));
  ASSERT_TRUE(SetJobW(h, second, 0, nullptr, JOB_CONTROL_PAUSE));
  auto jobs = Jobs(h);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].status, JOB_STATUS_PRINTED);
  EXPECT_EQ(jobs[1].status, JOB_STATUS_PAUSED);
  EXPECT_EQ(jobs[1].position, 2u);
  // Nobody is sending the first job, so a delete removes it at once.
  ASSERT_TRUE(SetJobW(h, first, 0, nullptr, JOB_CONTROL_DELETE));
  jobs = Jobs(h);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].id, second);
  // Marked as sent, but deleted before any despooler took it: not printed.
  EXPECT_EQ(JobEnding(first), JobEnd::kNotPrinted);
  EXPECT_EQ(JobEnding(second + 1000), std::nullopt);  // no such job
  // After the delete, the first id no longer names a job, so cancel fails with
  // ERROR_INVALID_PARAMETER. An unknown control value such as 99 fails as well.
  EXPECT_FALSE(SetJobW(h, first, 0, nullptr, JOB_CONTROL_CANCEL));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(SetJobW(h, second, 0, nullptr, 99));
  // A job being written is marked and goes when its writer ends it.
  DOC_INFO_1W doc{const_cast<WCHAR*>(u"Late"), nullptr, nullptr};
  DWORD late = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
  ASSERT_TRUE(SetJobW(h, late, 0, nullptr, JOB_CONTROL_DELETE));
  EXPECT_EQ(Jobs(h).back().status & JOB_STATUS_DELETING, JOB_STATUS_DELETING);
  DWORD written = 0;
  EXPECT_FALSE(WritePrinter(h, "x", 1, &written));
  EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
  // EndDocPrinter still succeeds on the deleted job, and afterwards only the paused second job is
  // left.
  ASSERT_TRUE(EndDocPrinter(h));
  EXPECT_EQ(Jobs(h).size(), 1u);
  ClosePrinter(h);
}

}  // namespace
}  // namespace spooler_test
