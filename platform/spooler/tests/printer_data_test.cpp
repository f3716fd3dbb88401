/*
 * Tests printer values read and written through GetPrinterData, SetPrinterData and
 * DeletePrinterData on a handle opened with full access. The tests cover values of each type, size
 * and name limits, and sharing across processes and threads. When nothing is stored, a read for
 * certain names is passed to the port's language monitor and answered from there. Reads through
 * the monitor share the port with queued jobs: while a job waits for the port, a read fails with
 * ERROR_BUSY without opening the port. A manual clock counts the time the busy wait sleeps.
 */
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "platform/spooler/despooler.h"
#include "platform/spooler/printer_values.h"
#include "platform/spooler/tests/job_helpers.h"
#include "platform/spooler/tests/spooler_fixture.h"
#include "platform/store/tests/child_process.h"

namespace spooler_test {
namespace {

// Each test gets admin_ opened with PRINTER_ALL_ACCESS, and admin_ is closed before the fixture's
// own teardown.
class PrinterDataTest : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    admin_ = Open(PRINTER_ALL_ACCESS);
  }
  void TearDown() override {
    ClosePrinter(admin_);
    SpoolerTest::TearDown();
  }
  // A read with the size query first; the bytes, or the error.
  DWORD Read(const char16_t* name, std::vector<BYTE>* out, DWORD* type = nullptr) {
    // The first call passes no buffer and returns ERROR_MORE_DATA, or ERROR_SUCCESS for an empty
    // value, along with the size. Any other code is returned as is, and out is left untouched.
    DWORD needed = 0;
    DWORD rc = GetPrinterDataW(admin_, name, type, nullptr, 0, &needed);
    if (rc != ERROR_MORE_DATA && rc != ERROR_SUCCESS) return rc;
    out->assign(needed, 0);
    return GetPrinterDataW(admin_, name, type, out->data(), needed, &needed);
  }
  HANDLE admin_ = nullptr;
};

TEST_F(PrinterDataTest, ValuesOfAnyTypeRoundTrip) {
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> bytes;
  };
  const Case cases[] = {
      {u"PrinterError", REG_BINARY, {'4', '3', 0}},
      {u"RibbonInfo", REG_BINARY, std::vector<BYTE>(300, 'r')},  // longer than a first try
      {u"Count", REG_DWORD, {7, 0, 0, 0}},
      {u"Text", REG_SZ, {'H', 0, 'i', 0, 0, 0}},
      {u"Empty", REG_BINARY, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.name));
    ASSERT_EQ(
        SetPrinterDataW(admin_, c.name, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size())),
        ERROR_SUCCESS);
    DWORD type = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(admin_, c.name, &type, nullptr, 0, &needed),
              c.bytes.empty() ? ERROR_SUCCESS : ERROR_MORE_DATA);
    EXPECT_EQ(needed, c.bytes.size());
    if (!c.bytes.empty()) {
      // The one-byte-short buffer is filled with 0xEE and must come back unchanged, showing that a
      // read too large for its buffer writes nothing.
      std::vector<BYTE> small(needed - 1, 0xEE);
      EXPECT_EQ(GetPrinterDataW(admin_, c.name, &type, small.data(), needed - 1, &needed),
                ERROR_MORE_DATA);
      EXPECT_EQ(small, std::vector<BYTE>(c.bytes.size() - 1, 0xEE));
    }
    std::vector<BYTE> out;
    ASSERT_EQ(Read(c.name, &out, &type), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(out, c.bytes);
  }
  // The narrow calls see texts in their narrow form; names ignore case.
  char narrow[8] = {};
  DWORD needed = 0, type = 0;
  // "Text" was stored as six bytes of UTF-16 for "Hi". The narrow call returns "Hi" with its
  // terminator, so needed is 3, not 6.
  ASSERT_EQ(GetPrinterDataA(admin_, "TEXT", &type, reinterpret_cast<BYTE*>(narrow), sizeof narrow,
                            &needed),
            ERROR_SUCCESS);
  EXPECT_EQ(needed, 3u);
  EXPECT_STREQ(narrow, "Hi");
  // The first delete removes the value stored as "PrinterError". The second finds nothing and
  // returns ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(DeletePrinterDataA(admin_, "printererror"), ERROR_SUCCESS);
  EXPECT_EQ(DeletePrinterDataA(admin_, "printererror"), ERROR_FILE_NOT_FOUND);
}

// A 256-character name, a value one byte over kMaxValueBytes, and an empty name are each refused.
// Afterwards "Huge" is not found, and reading under the long name is refused as a bad parameter
// instead of being reported missing.
TEST_F(PrinterDataTest, OversizedNamesAndValuesChangeNothing) {
  std::u16string long_name(256, u'n');
  const BYTE v[] = {1};
  EXPECT_EQ(SetPrinterDataW(admin_, long_name.c_str(), REG_BINARY, v, 1), ERROR_INVALID_PARAMETER);
  std::vector<BYTE> huge(platform::store::kMaxValueBytes + 1, 1);
  EXPECT_EQ(
      SetPrinterDataW(admin_, u"Huge", REG_BINARY, huge.data(), static_cast<DWORD>(huge.size())),
      ERROR_INVALID_PARAMETER);
  EXPECT_EQ(SetPrinterDataW(admin_, u"", REG_BINARY, v, 1), ERROR_INVALID_PARAMETER);
  std::vector<BYTE> out;
  EXPECT_EQ(Read(u"Huge", &out), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Read(long_name.c_str(), &out), ERROR_INVALID_PARAMETER);
}

// The child opens its own handle in another process, sees the parent's '6', and stores
// PrinterError, which the parent then reads back through admin_.
TEST_F(PrinterDataTest, ValuesCrossProcessesAtOnce) {
  const BYTE mine[] = {'6', 0};
  ASSERT_EQ(SetPrinterDataW(admin_, u"PrinterStatus", REG_BINARY, mine, 2), ERROR_SUCCESS);
  testing_support::ChildProcess child([] {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterA(kPrinter, &h, &defaults)) return 1;
    BYTE seen[2] = {};
    DWORD needed = 0;
    if (GetPrinterDataA(h, "PrinterStatus", nullptr, seen, 2, &needed) != ERROR_SUCCESS ||
        seen[0] != '6')
      return 2;
    const BYTE theirs[] = {'1', 0};
    if (SetPrinterDataA(h, "PrinterError", REG_BINARY, theirs, 2) != ERROR_SUCCESS) return 3;
    ClosePrinter(h);
    return 0;
  });
  ASSERT_EQ(child.Wait(), 0);
  std::vector<BYTE> out;
  ASSERT_EQ(Read(u"PrinterError", &out), ERROR_SUCCESS);
  EXPECT_EQ(out, (std::vector<BYTE>{'1', 0}));
}

// Four threads share admin_, each writing and reading back 40 values under its own names; for
// example, "T2-39" holds byte 39. Any failed set, failed get or mismatch is counted.
TEST_F(PrinterDataTest, ThreadsShareHandlesAndValues) {
  constexpr int kThreads = 4, kValues = 40;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kValues; ++i) {
        std::string name = "T" + std::to_string(t) + "-" + std::to_string(i);
        auto v = static_cast<BYTE>(i);
        DWORD needed = 0;
        BYTE back = 0;
        if (SetPrinterDataA(admin_, name.c_str(), REG_BINARY, &v, 1) != ERROR_SUCCESS ||
            GetPrinterDataA(admin_, name.c_str(), nullptr, &back, 1, &needed) != ERROR_SUCCESS ||
            back != v)
          ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

// With nothing stored, each answered name returns REG_BINARY text with its terminator:
// "answer:CardCount" is 16 characters and 17 bytes. The text keeps the case and tail the name was
// asked with. A name that is not passed to the monitor is not found, and a refusal by the monitor
// comes back as ERROR_INVALID_PARAMETER. Once CardCount is stored, the stored bytes are returned
// in place of the monitor's answer.
TEST_F(PrinterDataTest, MonitorAnswersItsVocabularyWhenNothingIsStored) {
  struct Case {
    const char16_t* name;
    DWORD result;
    std::string text;
  };
  const Case cases[] = {
      {u"CardCount", ERROR_SUCCESS, "answer:CardCount"},
      {u"cardcount/any text", ERROR_SUCCESS, "answer:cardcount/any text"},
      {u"RIBBONINFO", ERROR_SUCCESS, "answer:RIBBONINFO"},
      {u"SerialNumber", ERROR_FILE_NOT_FOUND, ""},   // not in the vocabulary
      {u"FailAlways", ERROR_INVALID_PARAMETER, ""},  // the monitor refuses
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(platform::ToUtf8(c.name));
    std::vector<BYTE> out;
    DWORD type = 0;
    ASSERT_EQ(Read(c.name, &out, &type), c.result);
    if (c.result != ERROR_SUCCESS) continue;
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data())), c.text);
    EXPECT_EQ(out.size(), c.text.size() + 1);
  }
  const BYTE stored[] = {'9', 0};
  ASSERT_EQ(SetPrinterDataW(admin_, u"CardCount", REG_BINARY, stored, 2), ERROR_SUCCESS);
  std::vector<BYTE> out;
  ASSERT_EQ(Read(u"CardCount", &out), ERROR_SUCCESS);
  EXPECT_EQ(out, (std::vector<BYTE>(stored, stored + 2)));
}

// Another reader holding the port is waited out for a while; one that
// keeps it makes the read fail busy.
TEST_F(PrinterDataTest, MonitorReadFailsWhileThePortStaysBusy) {
  // With the manual clock installed, sleeps in the busy wait take no real time and are summed in
  // TotalSlept.
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  // While busy stays true, the first read gives up with ERROR_BUSY after at least 10000 of slept
  // time.
  PortRecorder::Get().busy = true;
  std::vector<BYTE> out;
  EXPECT_EQ(Read(u"RibbonInfo", &out), ERROR_BUSY);
  EXPECT_GE(clock.TotalSlept(), 10000u);
  int polls = 0;
  // Clearing busy on the twentieth sleep lets the second read find the port free within its wait,
  // so it succeeds.
  clock.OnSleep([&](DWORD) {
    if (++polls == 20) PortRecorder::Get().busy = false;  // a second on
  });
  EXPECT_EQ(Read(u"RibbonInfo", &out), ERROR_SUCCESS);
}

// A queued job has the port before any read: the read answers busy without
// opening the port, until the job is paused or sent. Another printer on the
// same port waits for the job just the same.
TEST_F(PrinterDataTest, AQueuedJobHasThePortBeforeAnyMonitorRead) {
  // The second printer uses the same port, so a job queued on kPrinter blocks its reads too.
  AddPrinter(u"Second Printer", u"Orvane");
  const DWORD job = Print(admin_, "card");
  ASSERT_NE(job, 0u);
  // While the job waits for kPort, JobWantingPort names that job and its printer.
  auto wanting = platform::spooler::JobWantingPort(kPort);
  ASSERT_TRUE(wanting);
  EXPECT_EQ(wanting->job_id, job);
  EXPECT_EQ(wanting->printer, kPrinter);
  // Recorded port events are cleared so that the check below sees only what the two busy reads
  // did.
  PortRecorder::Get().events.clear();
  std::vector<BYTE> out;
  EXPECT_EQ(Read(u"RibbonInfo", &out), ERROR_BUSY);
  EXPECT_EQ(platform::spooler::AskPrinter("Second Printer", "CardCount").error, ERROR_BUSY);
  EXPECT_TRUE(PortRecorder::Get().events.empty()) << "the port was opened";

  // Pausing the job takes it off the port, so AskPrinter reaches the monitor. The answer's bytes
  // include the terminator, which is why the expected length is 17.
  ASSERT_TRUE(SetJobW(admin_, job, 0, nullptr, JOB_CONTROL_PAUSE));
  EXPECT_FALSE(platform::spooler::JobWantingPort(kPort));
  auto answer = platform::spooler::AskPrinter(kPrinter, "CardCount");
  EXPECT_EQ(answer.error, ERROR_SUCCESS);
  EXPECT_EQ(std::string(answer.bytes.begin(), answer.bytes.end()),
            std::string("answer:CardCount", 17));
  // Once resumed, the job blocks reads again until RunSpoolWorker sends it and returns 0.
  ASSERT_TRUE(SetJobW(admin_, job, 0, nullptr, JOB_CONTROL_RESUME));
  EXPECT_EQ(Read(u"RibbonInfo", &out), ERROR_BUSY);
  EXPECT_EQ(platform::spooler::RunSpoolWorker(kPrinter), 0);
  EXPECT_EQ(Read(u"RibbonInfo", &out), ERROR_SUCCESS);
}

// ReadStoredValue finds the value under a name that differs only in case. It returns the type, the
// bytes, and a millisecond time that falls between the two clock readings taken around the set. A
// name that was never set gives nothing.
TEST_F(PrinterDataTest, AStoredValueKeepsTheTimeItWasStored) {
  using namespace std::chrono;
  auto now = [] {
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  };
  const BYTE text[] = {'4', '3', 0};
  const auto before = now();
  ASSERT_EQ(SetPrinterDataW(admin_, u"PrinterError", REG_BINARY, text, 3), ERROR_SUCCESS);
  const auto after = now();
  auto stored = platform::spooler::ReadStoredValue(kPrinter, "printererror");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(stored->bytes, (std::vector<BYTE>(text, text + 3)));
  EXPECT_GE(stored->stored_at_ms, before);
  EXPECT_LE(stored->stored_at_ms, after);
  EXPECT_FALSE(platform::spooler::ReadStoredValue(kPrinter, "DeviceError"));
  // Asking the printer never answers from the store.
  const BYTE count[] = {'9', 0};
  ASSERT_EQ(SetPrinterDataW(admin_, u"CardCount", REG_BINARY, count, 2), ERROR_SUCCESS);
  auto answer = platform::spooler::AskPrinter(kPrinter, "CardCount");
  EXPECT_EQ(answer.error, ERROR_SUCCESS);
  EXPECT_EQ(std::string(answer.bytes.begin(), answer.bytes.end()),
            std::string("answer:CardCount", 17));
  // PrinterError is stored above but is not a name the monitor is asked for, so AskPrinter reports
  // it not found.
  EXPECT_EQ(platform::spooler::AskPrinter(kPrinter, "PrinterError").error, ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace spooler_test
