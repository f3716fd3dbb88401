// The command's spooler adapter against the real spooler in a fresh state
// directory: the queue, the printers and the data values as plain records,
// and an open printer that is closed exactly once however it is moved.
#include "cli/spooler_access.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "common/spooler_access/host_listing.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/paths.h"
#include "platform/spooler/spooler.h"
#include "testing/temp_home.h"
#include "testing/test_printer.h"

namespace {

class SpoolerAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::AddFilePrinter(home_.path(), "Desk", home_.path() + "/orvane.hlp");
  }

  // The port AddFilePrinter gives the printer.
  std::string Port() const {
    return "file:" + home_.path() + "/" + platform::SafeFileName("Desk") + ".prn";
  }

  // A queued one-page job named document; its id.
  static std::uint32_t Queue(const std::u16string& document) {
    HANDLE h = nullptr;
    if (!OpenPrinterA("Desk", &h, nullptr)) return 0;
    DOC_INFO_1W doc{const_cast<WCHAR*>(document.c_str()), nullptr, nullptr};
    const DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
    DWORD written = 0;
    StartPagePrinter(h);
    WritePrinter(h, "card", 4, &written);
    EndPagePrinter(h);
    EndDocPrinter(h);
    ClosePrinter(h);
    return job;
  }

  testing_support::TempHome home_;
  testing_support::NoSpoolWorker no_worker_;
};

TEST_F(SpoolerAccessTest, AnOpenPrinterIsClosedOnceWhereverItWasMoved) {
  std::uint32_t error = 0;
  EXPECT_FALSE(cli::OpenedPrinter::Open("Nobody", cli::Access::kUse, &error));
  EXPECT_EQ(error, ERROR_INVALID_PRINTER_NAME);

  auto opened = cli::OpenedPrinter::Open("Desk", cli::Access::kUse);
  ASSERT_TRUE(opened);
  void* const handle = opened->native();
  cli::OpenedPrinter moved = std::move(*opened);
  EXPECT_EQ(opened->native(), nullptr);
  opened.reset();  // the moved-from printer closes nothing
  EXPECT_EQ(cli::PortOf(moved), Port());

  cli::OpenedPrinter other = cli::OpenOrFail("Desk", cli::Access::kLook);
  other = std::move(moved);  // closes the printer other held, takes this one
  EXPECT_EQ(other.native(), handle);
  EXPECT_EQ(cli::PortOf(other), Port());
  { cli::OpenedPrinter last = std::move(other); }
  // Handles are never reused: the closed one is refused, not another printer.
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterA(handle, 5, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(SpoolerAccessTest, TheQueueAndThePrintersAreReadAsRecords) {
  const std::uint32_t first = Queue(u"Front"), second = Queue(u"Back and front");
  ASSERT_NE(first, 0u);
  cli::OpenedPrinter printer = cli::OpenOrFail("Desk", cli::Access::kAll);
  auto jobs = cli::ReadQueue(printer);
  ASSERT_TRUE(jobs);
  ASSERT_EQ(jobs->size(), 2u);
  EXPECT_EQ(jobs->at(0).id, first);
  EXPECT_EQ(jobs->at(0).document, "Front");
  EXPECT_EQ(jobs->at(0).pages, 1u);
  EXPECT_EQ(jobs->at(1).id, second);
  EXPECT_EQ(jobs->at(1).document, "Back and front");

  EXPECT_TRUE(cli::DeleteJob(printer, first));
  EXPECT_FALSE(cli::DeleteJob(printer, second + 100));
  jobs = cli::ReadQueue(printer);
  ASSERT_TRUE(jobs);
  for (const cli::QueuedJob& job : *jobs) {
    if (job.id != first) continue;
    EXPECT_NE(job.status & JOB_STATUS_DELETING, 0u);
  }

  std::uint32_t error = 0;
  auto printers = cli::ListPrinters(&error);
  ASSERT_TRUE(printers) << error;
  ASSERT_EQ(printers->size(), 1u);
  EXPECT_EQ(printers->front().name, "Desk");
  EXPECT_EQ(printers->front().port, Port());
  EXPECT_EQ(printers->front().driver, "Orvane Desk");
  EXPECT_EQ(printers->front().jobs, jobs->size());
  EXPECT_EQ(cli::SetDefaultPrinter("Desk"), ERROR_SUCCESS);
  EXPECT_EQ(cli::DefaultPrinterName(), "Desk");
  EXPECT_TRUE(cli::ListPrinters(&error)->front().is_default);
  EXPECT_NE(cli::SetDefaultPrinter("Nobody"), ERROR_SUCCESS);
}

TEST_F(SpoolerAccessTest, ValuesAreStoredReadAndDeletedAsText) {
  cli::OpenedPrinter printer = cli::OpenOrFail("Desk", cli::Access::kAll);
  ASSERT_EQ(cli::StoreText(printer, "Note", "hello"), ERROR_SUCCESS);
  const cli::DataValue value = cli::ReadData(printer, "Note");
  EXPECT_EQ(value.error, ERROR_SUCCESS);
  EXPECT_EQ(value.type, REG_BINARY);
  EXPECT_EQ(value.bytes, (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', 0}));
  EXPECT_EQ(cli::DataText(value), "hello");

  // A short read takes at most 63 bytes, the NUL included; a read of the
  // printer application's status values at most 512.
  struct Case {
    std::string stored;
    std::uint32_t most;  // 0: the short read
    bool read;
  };
  for (const Case& c :
       {Case{"43", 0, true}, Case{std::string(62, '7'), 0, true},
        Case{std::string(63, '7'), 0, false}, Case{"43", 512, true},
        Case{std::string(511, '7'), 512, true}, Case{std::string(512, '7'), 512, false}}) {
    ASSERT_EQ(cli::StoreText(printer, "PrinterError", c.stored), ERROR_SUCCESS);
    const auto text = c.most == 0 ? cli::ReadShortText(printer, "PrinterError")
                                  : spooler_access::ReadText(printer, "PrinterError", c.most);
    EXPECT_EQ(text.has_value(), c.read) << c.stored.size();
    EXPECT_EQ(text.value_or(""), c.read ? c.stored : "");
  }

  EXPECT_EQ(cli::DeleteData(printer, "Note"), ERROR_SUCCESS);
  EXPECT_EQ(cli::DeleteData(printer, "Note"), ERROR_FILE_NOT_FOUND);
  EXPECT_NE(cli::ReadData(printer, "Note").error, ERROR_SUCCESS);
}

// A list that grows between the size query and the read (a printer
// installed, a job's status line changed) is asked for again with the new
// size; any other failure, or one that never settles, is the caller's.
TEST(ReadListing, AsksAgainWhenTheListGrowsBetweenTheTwoCalls) {
  using spooler_access::Listed;
  struct Host {
    std::vector<std::uint32_t> sizes;  // the list's size at each call
    Listed refusal = Listed::kWantsMoreRoom;
    int calls = 0;
    Listed operator()(std::uint8_t*, std::uint32_t size, std::uint32_t* needed,
                      std::uint32_t* count, std::uint32_t* error) {
      const std::uint32_t now = sizes[std::min<std::size_t>(calls++, sizes.size() - 1)];
      *needed = now;
      if (size < now) {
        *error = 122;
        return Listed::kWantsMoreRoom;
      }
      if (refusal == Listed::kFailed) {
        *error = 5;
        return Listed::kFailed;
      }
      *count = now / 8;
      return Listed::kDone;
    }
  };
  std::vector<std::uint8_t> buffer;
  std::uint32_t count = 0, error = 0;

  Host growing{{16, 32, 32}};  // asked for 16, then it holds 32
  ASSERT_TRUE(spooler_access::ReadListing(std::ref(growing), &buffer, &count, &error));
  EXPECT_EQ(count, 4u);
  EXPECT_GE(buffer.size(), 32u);
  EXPECT_EQ(growing.calls, 3);

  Host empty{{0}};
  ASSERT_TRUE(spooler_access::ReadListing(std::ref(empty), &buffer, &count, &error));
  EXPECT_EQ(count, 0u);

  Host refusing{{16}, Listed::kFailed};
  EXPECT_FALSE(spooler_access::ReadListing(std::ref(refusing), &buffer, &count, &error));
  EXPECT_EQ(error, 5u);

  Host restless{{8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 104}};
  error = 0;
  EXPECT_FALSE(spooler_access::ReadListing(std::ref(restless), &buffer, &count, &error));
  EXPECT_EQ(error, 122u);
}

}  // namespace
