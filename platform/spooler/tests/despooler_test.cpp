#include "platform/spooler/despooler.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/last_error.h"
#include "platform/base/log.h"
#include "platform/spooler/job_delivery.h"
#include "platform/spooler/job_endings.h"
#include "platform/spooler/monitor_loader.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/tests/job_helpers.h"
#include "platform/store/database.h"
#include "platform/store/tests/child_process.h"

namespace spooler_test {
namespace {

using platform::spooler::JobEnd;
using platform::spooler::JobEnding;
using platform::spooler::RunSpoolWorker;

class DespoolerTest : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    h_ = Open(PRINTER_ACCESS_USE);
  }
  void TearDown() override {
    ClosePrinter(h_);
    SpoolerTest::TearDown();
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> lock(PortRecorder::Get().mu);
    return PortRecorder::Get().events;
  }
  HANDLE h_ = nullptr;
};

TEST_F(DespoolerTest, SendsTheQueueInOrderThroughTheMonitorAndEmptiesIt) {
  // The monitor takes at most 1000 bytes a call and every other call none,
  // so the whole job only arrives when each write is offered again.
  const std::string a = Pattern(3500, 'a'), b = Pattern(2500, 'b');
  DWORD first = Print(h_, a), second = Print(h_, b);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(RunSpoolWorker(kPrinter), 0);
  EXPECT_EQ(PortRecorder::Get().data, a + b);
  const std::vector<std::string> expected = {
      "open", "start " + std::to_string(first),  "end", "close",
      "open", "start " + std::to_string(second), "end", "close"};
  EXPECT_EQ(Events(), expected);
  EXPECT_TRUE(Jobs(h_).empty());
  EXPECT_TRUE(std::filesystem::is_empty(home_.path() + "/spool"));
  EXPECT_EQ(JobEnding(first), JobEnd::kPrinted);
  EXPECT_EQ(JobEnding(second), JobEnd::kPrinted);
}

TEST_F(DespoolerTest, ADeletedJobStopsBeingFedAndEndsAtOnce) {
  DWORD job = Print(h_, Pattern(10000, 'd'));
  DWORD status_seen = 0;
  PortRecorder::Get().on_write = [&](std::size_t total) {
    if (total != 2000) return;
    EXPECT_TRUE(SetJobW(h_, job, 0, nullptr, JOB_CONTROL_DELETE));
    status_seen = Jobs(h_).at(0).status;  // what a monitor polling the queue sees
  };
  EXPECT_EQ(RunSpoolWorker(kPrinter), 0);
  EXPECT_EQ(status_seen & (JOB_STATUS_DELETING | JOB_STATUS_PRINTING),
            JOB_STATUS_DELETING | JOB_STATUS_PRINTING);
  EXPECT_EQ(PortRecorder::Get().data.size(), 2000u);
  EXPECT_EQ(Events().back(), "close");
  EXPECT_EQ(Events().at(Events().size() - 2), "end");
  EXPECT_TRUE(Jobs(h_).empty());
  EXPECT_EQ(JobEnding(job), JobEnd::kNotPrinted);
}

TEST_F(DespoolerTest, ADeleteDuringTheDocumentStartReachesTheMonitor) {
  DWORD job = Print(h_, "never sent");
  DWORD status_seen = 0;
  PortRecorder::Get().on_start = [&] {
    EXPECT_TRUE(SetJobW(h_, job, 0, nullptr, JOB_CONTROL_CANCEL));
    auto jobs = Jobs(h_);
    status_seen = jobs.empty() ? 0 : jobs[0].status;
  };
  EXPECT_EQ(RunSpoolWorker(kPrinter), 0);
  EXPECT_EQ(status_seen & JOB_STATUS_DELETING, JOB_STATUS_DELETING);
  EXPECT_TRUE(PortRecorder::Get().data.empty());
  EXPECT_EQ(Events().at(2), "end");
  EXPECT_TRUE(Jobs(h_).empty());
}

TEST_F(DespoolerTest, AKilledWorkersJobIsSentAgainFromTheStart) {
  const std::string data = Pattern(4000, 'k');
  DWORD job = Print(h_, data);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  testing_support::ChildProcess worker([&] {
    PortRecorder::Get().on_write = [&](std::size_t) {
      char c = 1;
      (void)!::write(ready[1], &c, 1);
      ::pause();  // stuck in the middle of the job until killed
    };
    return RunSpoolWorker(kPrinter);
  });
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // While it holds the queue, a second despooler leaves it alone.
  EXPECT_EQ(RunSpoolWorker(kPrinter), 0);
  EXPECT_TRUE(PortRecorder::Get().data.empty());
  worker.Kill();
  worker.Wait();
  ::close(ready[0]);
  ::close(ready[1]);

  auto jobs = Jobs(h_);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].id, job);
  EXPECT_EQ(RunSpoolWorker(kPrinter), 0);
  EXPECT_EQ(PortRecorder::Get().data, data);
  EXPECT_TRUE(Jobs(h_).empty());
}

TEST_F(DespoolerTest, APausedJobWaitsUntilResumed) {
  DWORD held = Print(h_, "held");
  ASSERT_TRUE(SetJobW(h_, held, 0, nullptr, JOB_CONTROL_PAUSE));
  Print(h_, "next");
  EXPECT_EQ(RunSpoolWorker(kPrinter), 0);
  EXPECT_EQ(PortRecorder::Get().data, "next");
  ASSERT_EQ(Jobs(h_).size(), 1u);
  ASSERT_TRUE(SetJobW(h_, held, 0, nullptr, JOB_CONTROL_RESUME));
  EXPECT_EQ(RunSpoolWorker(kPrinter), 0);
  EXPECT_EQ(PortRecorder::Get().data, "nextheld");
  EXPECT_TRUE(Jobs(h_).empty());
}

// A status read holds the port for a few seconds: the job waits it out
// within its first try, with no pause between tries.
TEST_F(DespoolerTest, AJobWaitsOutAPortHeldForAMoment) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  Print(h_, "data");
  PortRecorder::Get().busy = true;
  int polls = 0;
  clock.OnSleep([&](DWORD) {
    if (++polls == 60) PortRecorder::Get().busy = false;  // three seconds on
  });
  EXPECT_EQ(RunSpoolWorker(kPrinter), 0);
  EXPECT_EQ(PortRecorder::Get().data, "data");
  EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>(60, 50));
  EXPECT_TRUE(Jobs(h_).empty());
}

// A queued job is never given up on: the port is tried again with growing
// pauses while the job shows why it waits, and the job goes once the port
// is free.
TEST_F(DespoolerTest, ABusyPortIsTriedUntilFreeWithGrowingPauses) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  DWORD job = Print(h_, "data");
  PortRecorder::Get().busy = true;
  std::string shown;
  std::vector<DWORD> pauses;
  clock.OnSleep([&](DWORD ms) {
    // Each try first waits out the busy port in short polls, as it would a
    // status read in progress; the pauses between tries are the long ones.
    if (ms < 1000) return;
    pauses.push_back(ms);
    if (pauses.size() == 9) {
      shown = JobStatusText(h_, job);
      PortRecorder::Get().busy = false;
    }
  });
  EXPECT_EQ(RunSpoolWorker(kPrinter), 0);
  EXPECT_EQ(pauses,
            (std::vector<DWORD>{1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000, 30000}));
  // Nine tries found the port busy; the tenth took it at once.
  EXPECT_EQ(clock.Sleeps().size(), 9 + 9 * platform::spooler::kJobPortWaitMs / 50);
  EXPECT_EQ(shown, "waiting for the port: " + std::string(platform::ErrorText(ERROR_BUSY)));
  EXPECT_EQ(PortRecorder::Get().data, "data");
  EXPECT_TRUE(Jobs(h_).empty());
}

// A despooler is started when a job begins. While another process that
// still runs writes the job it waits, and sends the job as soon as it is
// queued; once the writer is gone it stops waiting.
TEST_F(DespoolerTest, ADespoolerStartedWithAJobWaitsWhileItIsWrittenAndSendsItWhenQueued) {
  testing_support::ChildProcess writer([] {
    ::pause();
    return 0;
  });
  const std::string data = Pattern(3000, 'w');
  // A document begun here, as if that process were writing it.
  DOC_INFO_1W doc{const_cast<WCHAR*>(u"Card"), nullptr, const_cast<WCHAR*>(u"RAW")};
  const DWORD job = StartDocPrinterW(h_, 1, reinterpret_cast<BYTE*>(&doc));
  ASSERT_NE(job, 0u);
  auto write_as = [&](pid_t owner) {
    platform::store::Statement(platform::store::Db()->handle(),
                               "UPDATE jobs SET owner_pid=?2 WHERE id=?1")
        .Bind(1, std::int64_t{job})
        .Bind(2, std::int64_t{owner})
        .Run();
  };
  write_as(writer.pid());
  EXPECT_TRUE(platform::spooler::JobBeingWritten(kPrinter));

  std::atomic<bool> ended{false};
  std::atomic<int> status{-1};
  std::atomic<pid_t> thread_id{0};
  std::thread despooler([&] {
    thread_id = ::gettid();
    status = RunSpoolWorker(kPrinter);
    ended = true;
  });
  // The despooler waits for a change of the queue: its thread sits in poll.
  auto waiting_for_the_queue = [&] {
    std::ifstream in("/proc/self/task/" + std::to_string(thread_id.load()) + "/syscall");
    long number = -1;
    in >> number;
    return thread_id != 0 && (number == SYS_poll || number == SYS_ppoll);
  };
  while (!ended && !waiting_for_the_queue()) std::this_thread::yield();
  EXPECT_FALSE(ended) << "the despooler ended while the job was being written";
  DWORD written = 0;
  ASSERT_TRUE(StartPagePrinter(h_));
  ASSERT_TRUE(WritePrinter(h_, data.data(), static_cast<DWORD>(data.size()), &written));
  ASSERT_TRUE(EndPagePrinter(h_));
  ASSERT_TRUE(EndDocPrinter(h_));  // queued: the waiting despooler is woken
  despooler.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(PortRecorder::Get().data, data);
  EXPECT_TRUE(Jobs(h_).empty());

  // A writer that dies leaves nothing to wait for.
  ASSERT_NE(StartDocPrinterW(h_, 1, reinterpret_cast<BYTE*>(&doc)), 0u);
  write_as(writer.pid());
  writer.Kill();
  writer.Wait();
  EXPECT_FALSE(platform::spooler::JobBeingWritten(kPrinter));
  EXPECT_EQ(RunSpoolWorker(kPrinter), 0);
  EXPECT_EQ(PortRecorder::Get().data, data);  // nothing more was sent
  // The calling process's own document is not waited for either.
  write_as(::getpid());
  EXPECT_FALSE(platform::spooler::JobBeingWritten(kPrinter));
  ASSERT_TRUE(AbortPrinter(h_));
}

// A job of three cards whose despooler died after the second card's bytes
// went: the monitor cannot give the printer's counter, so the card that
// was being sent goes again and the cards before it do not.
TEST_F(DespoolerTest, WithoutACounterOnlyTheCardBeingSentGoesAgain) {
  const std::string data = Pattern(3000, 'c');
  DWORD job = Print(h_, data);
  auto thirds = [](int file) {
    auto whole = platform::spooler::WholeJob(file);
    return std::vector<std::uint64_t>{0, 1000, 2000, whole.back()};
  };
  platform::spooler::BeginTry(job, 0, std::nullopt);
  platform::spooler::MarkSending(job, 1);
  EXPECT_EQ(RunSpoolWorker(kPrinter, thirds), 0);
  EXPECT_EQ(PortRecorder::Get().data, data.substr(1000));
  EXPECT_TRUE(Jobs(h_).empty());
  EXPECT_NE(ReadFile(platform::log::FilePath(kPrinter)).find("card 2 is sent again"),
            std::string::npos);
}

// The despooler of a program that prints often stays between jobs: each job
// queued while it waits is sent, by that one despooler, with no other
// started; once told to stop it ends and frees the queue.
TEST_F(DespoolerTest, AStayingDespoolerSendsTheJobsQueuedWhileItWaits) {
  const std::string stay_flag = home_.path() + "/stay";
  ::close(::open(stay_flag.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
  const std::string a = Pattern(1500, 'a'), b = Pattern(700, 'b');
  testing_support::ChildProcess worker([&] {
    const int status = RunSpoolWorker(kPrinter, platform::spooler::WholeJob,
                                      [&] { return std::filesystem::exists(stay_flag); });
    return status == 0 && PortRecorder::Get().data == a + b ? 0 : 1;
  });
  auto wait_until = [](const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) ::usleep(5000);
    return done();
  };
  ASSERT_TRUE(wait_until([] { return platform::spooler::DespoolerRunning(kPrinter); }));
  for (const std::string& data : {a, b}) {
    ASSERT_NE(Print(h_, data), 0u);
    // Nothing else despools here (no worker program): the waiting one sent it.
    EXPECT_TRUE(wait_until([&] { return Jobs(h_).empty(); }));
    EXPECT_TRUE(platform::spooler::DespoolerRunning(kPrinter));
  }
  std::filesystem::remove(stay_flag);
  EXPECT_EQ(worker.Wait(), 0);
  EXPECT_FALSE(platform::spooler::DespoolerRunning(kPrinter));
}

// The keeper of `orvane spool-worker`: a despooler that dies of a signal is
// started again after a pause, and the keeper ends with the exit status of
// the one that ends by itself.
TEST_F(DespoolerTest, TheKeeperStartsAKilledDespoolerAgain) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  const std::string died = home_.path() + "/died-once";
  const int status = platform::spooler::SuperviseSpoolWorker(kPrinter, [&] {
    const int marker = ::open(died.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (marker >= 0) ::raise(SIGKILL);  // the first despooler is killed
    return 7;
  });
  EXPECT_EQ(status, 7);
  EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>{1000});
  EXPECT_NE(
      ReadFile(platform::log::FilePath(kPrinter)).find("killed by signal 9; starting it again"),
      std::string::npos);
}

}  // namespace
}  // namespace spooler_test
