// Job data through the write hook: framing, carrying, line shift, holding
// while the printer is busy, and the end of the document.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "common/values/values.h"
#include "langmon/commands/data_queries.h"
#include "langmon/commands/job_data.h"
#include "langmon/entry/port_calls.h"
#include "langmon/protocol/frames.h"
#include "langmon/tests/job_fixture.h"
#include "langmon/tests/reference_shifter.h"
#include "platform/spooler/spooler.h"

namespace langmon::testing {
namespace {

using Job = JobFixture;

// Data with no block header in front passes through unchanged. The busy, in-error answer is never
// asked for, so no command letters are recorded and nothing sleeps. Cutting the stream at 5 and
// 200 bytes changes nothing.
TEST_F(Job, StreamWithoutBlocksPassesUnchangedAndIsNeverHeld) {
  StartJob();
  fake.Answer("Nr", "ERR:1,43,0,0,0,1,");  // busy and in error: must not matter
  Stream raw;
  Append(raw, "\x1b\x00\x02XZplain data");
  Append(raw, LineRecord());
  std::vector<Stream> buffers = Cut(raw, {5, 200});
  ASSERT_TRUE(Feed(buffers));
  EXPECT_EQ(fake.Written(), raw);
  EXPECT_TRUE(fake.Commands().empty());
  EXPECT_TRUE(JobSleeps().empty());
}

// Header(0) announces an empty block, so the header goes out as its own write. writes[1] is the
// status poll made before the next block, and the block follows as writes[2]. Unanswered leaves
// out the poll, giving back exactly the input.
TEST_F(Job, EmptyBlockGoesOutAlone) {
  StartJob();
  Stream s = Header(0);
  Append(s, Block(Command("F")));
  std::vector<Stream> buffers = {s};
  ASSERT_TRUE(Feed(buffers));
  const auto writes = fake.Writes();
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(writes[0], Header(0));
  EXPECT_EQ(writes[2], Block(Command("F")));  // after the status poll between them
  EXPECT_EQ(fake.Unanswered(), s);
}

TEST_F(Job, LineSplitAcrossBuffersIsCarriedAndShiftedWhole) {
  StartJob(3);
  const Stream block = PanelBlock(1);
  // With 8 header bytes, 12 of panel start and 2 of marker and repeat, the 384-byte line starts at
  // 22. Cutting at 122 splits it after 100 bytes.
  const std::size_t line_start = 8 + 12 + 2;  // header, panel start, marker and repeat
  std::vector<Stream> buffers = Cut(block, {line_start + 100});
  ASSERT_TRUE(Feed(buffers));
  Stream expected = block;
  ShiftLine(std::span<std::uint8_t, 384>(expected.data() + line_start, 384), 3);
  EXPECT_EQ(fake.Unanswered(), expected);
  // The whole shifted line left in one write, from the carry store.
  const Stream line(expected.begin() + line_start, expected.begin() + line_start + 384);
  bool whole = false;
  // At least one write must start with the whole shifted line. This shows the first 100 bytes were
  // held until the rest came, not shifted in pieces.
  for (const auto& w : fake.Writes())
    whole |= w.size() >= 384 && Stream(w.begin(), w.begin() + 384) == line;
  EXPECT_TRUE(whole);
}

TEST_F(Job, EveryLineTakesThePrintersLeftOfForm) {
  for (int shift : {3, -3, 0}) {
    StartJob(shift);
    const Stream block = PanelBlock(3);
    std::vector<Stream> buffers = {block};
    ASSERT_TRUE(Feed(buffers));
    const Stream out = fake.Unanswered();
    ASSERT_EQ(out.size(), block.size());
    for (int line = 0; line < 3; ++line) {
      const std::size_t at = 8 + 12 + 2 + static_cast<std::size_t>(line) * 386;
      const std::uint8_t first = out[at], last = out[at + 383];
      if (shift == 3) {
        EXPECT_EQ(first & 0x0F, 0);  // dots 0-2 empty
        EXPECT_EQ(out[at + 2] & 0x0F, 0);
        EXPECT_EQ(out[at + 3] & 0x0F, block[at] & 0x0F);
      } else if (shift == -3) {
        EXPECT_EQ(first & 0x0F, block[at + 3] & 0x0F);  // dots 0-2 dropped
        EXPECT_EQ(last >> 4, 0);
      } else {
        EXPECT_EQ(Stream(out.begin() + at, out.begin() + at + 384),
                  Stream(block.begin() + at, block.begin() + at + 384));
      }
    }
    // Ended and closed each round, so the next StartJob opens afresh with the next shift.
    EndDocPort(port);
    Close(port);
  }
}

TEST_F(Job, BusyPrinterHoldsTheDataUntilItIsFree) {
  StartJob();
  // The poll answers busy until the callback switches it to free on the third 1000 ms hold.
  fake.Answer("Nr", "ERR:1,0,0,0,0,5,");
  int holds = 0;
  clock.OnSleep([&](DWORD ms) {
    if (ms == 1000 && ++holds == 3) fake.Answer("Nr", "ERR:0,0,0,0,0,5,");
  });
  std::vector<Stream> buffers = {Block(Command("F"))};
  ASSERT_TRUE(Feed(buffers));
  clock.OnSleep(nullptr);
  EXPECT_EQ(holds, 3);
  // Each held call: a poll (250 ms) and the hold; then the free poll.
  EXPECT_EQ(JobSleeps(), (std::vector<DWORD>{250, 1000, 250, 1000, 250, 1000, 250}));
  // std::string("1", 2) includes the stored terminating zero.
  EXPECT_EQ(spooler.Stored("PrinterError"), std::string("1", 2));
}

TEST_F(Job, StatusPollStoresTheValuesForTheStatusMonitor) {
  struct Case {
    const char* answer;
    const char *status, *error, *device, *count;
    bool ready;
  } cases[] = {
      {"ERR:0,71,0,0,0,12,", "1", "2", "71", "12", false},
      {"ERR:0,92,0,0,0,12,", "2", "2", "92", "12", false},
      {"ERR:0,0,0,29,0,12,", "-1", "6", "0", "12", false},
      {"ERR:0,0,0,0,0,12,", "-1", "1", "0", "12", true},
      {"ERR:1,0,0,0,0,12,", "-1", "1", "0", "12", false},
      {"ERR:0,149,0,0,0,12", "-1", "1", "149", "", true},
  };
  StartJob();
  PortCalls calls(port);
  for (const Case& c : cases) {
    fake.Answer("Nr", c.answer);
    // Starts opposite to the expected value, so the check shows that PollStatus wrote it.
    bool ready = !c.ready;
    ASSERT_NE(Hooks().PollStatus(calls, &ready), nullptr) << c.answer;
    EXPECT_EQ(ready, c.ready) << c.answer;
    auto with_nul = [](const char* s) { return std::string(s) + '\0'; };
    EXPECT_EQ(spooler.Stored("PrinterStatus"), with_nul(c.status)) << c.answer;
    EXPECT_EQ(spooler.Stored("PrinterError"), with_nul(c.error)) << c.answer;
    EXPECT_EQ(spooler.Stored("DeviceError"), with_nul(c.device)) << c.answer;
    // The last answer has no trailing comma and yields no count, so CardCount is not checked for
    // it.
    if (*c.count) {
      EXPECT_EQ(spooler.Stored("CardCount"), with_nul(c.count)) << c.answer;
    }
    // A reader that sees the new error code finds its device number stored.
    const std::vector<std::string> stores = spooler.Stores();
    auto last = [&](const std::string& name) {
      for (std::size_t i = stores.size(); i-- > 0;)
        if (stores[i].starts_with(name + "=")) return i;
      return stores.size();
    };
    // DeviceError must be stored before the last PrinterError.
    EXPECT_LT(last("DeviceError"), last("PrinterError")) << c.answer;
  }
}

TEST_F(Job, DocumentStartReadsRibbonAndShift) {
  StartJob(-7);
  auto* job = dynamic_cast<CDataPrintJobOrv*>(Hooks().registry().GetObjectById(25));
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->line_shift(), -7);
  EXPECT_EQ(spooler.Stored("RibbonInfo"),
            "PartNumber=P;OEMPartNumber=O;Grade=G;Type=T;Material=M;PercentRemaining=85;");
  EndDocPort(port);
  // Unreadable settings: the document still starts, unshifted.
  fake.Forget("NE");
  ASSERT_TRUE(StartDoc(port));
  EXPECT_EQ(job->line_shift(), 0);
}

// A job the spooler marks as deleting while the printer still reports printing gets the cancel
// command as the only write at the end, after a single 250 ms poll.
TEST_F(Job, DeletedJobIsCancelledAtTheEnd) {
  StartJob();
  fake.Answer("Nr", "ERR:0,0,0,1,0,5,");  // still printing
  fake.Answer("XC", "OK");
  spooler.jobs = {JOB_STATUS_PRINTING | JOB_STATUS_DELETING};
  ASSERT_TRUE(EndDocPort(port));
  const auto writes = fake.Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0], protocol::CancelCommand());
  EXPECT_EQ(JobSleeps(), std::vector<DWORD>{250});
}

// Print state 1 keeps EndDocPort waiting: a 250 ms poll and a 1000 ms wait repeat until the second
// wait switches the print state to 32, and one last poll ends the wait. The error 43 still
// reported is then cleared by storing PrinterError as "1", the last store of all.
TEST_F(Job, EndWaitsWhilePrintingThenClearsTheError) {
  StartJob();
  fake.Answer("Nr", "ERR:0,43,0,1,0,5,");
  spooler.jobs = {JOB_STATUS_PRINTING};
  int polls = 0;
  clock.OnSleep([&](DWORD ms) {
    if (ms == 1000 && ++polls == 2) fake.Answer("Nr", "ERR:0,43,0,32,0,5,");
  });
  ASSERT_TRUE(EndDocPort(port));
  clock.OnSleep(nullptr);
  EXPECT_EQ(JobSleeps(), (std::vector<DWORD>{250, 1000, 250, 1000, 250}));
  EXPECT_EQ(spooler.Stored("PrinterError"), std::string("1", 2));
  EXPECT_EQ(spooler.Stores().back(), std::string("PrinterError=1", 15));
}

// The cut after 12 bytes leaves the 8-byte header and 4 bytes of the command, so the job waits in
// kAfterCardStart. Once 5-byte writes whose first letter is N are filtered out, the writes are the
// header and the whole command.
TEST_F(Job, CardStartSplitAfterItsFourthByteWaitsForTheFifth) {
  StartJob();
  const Stream block = Block(Command("XZ"));
  std::vector<Stream> buffers = Cut(block, {12});
  ASSERT_TRUE(Feed(buffers));
  auto* job = dynamic_cast<CDataPrintJobOrv*>(Hooks().registry().GetObjectById(25));
  EXPECT_EQ(job->scan_state(), CDataPrintJobOrv::kAfterCardStart);
  std::vector<Stream> data;
  for (const auto& w : fake.Writes()) {
    if (w.size() != 5 || w[3] != 'N') data.push_back(w);
  }
  EXPECT_EQ(data, (std::vector<Stream>{Header(5), Command("XZ")}));
}

// After cuts at 3 and 6, the first two buffers hold too little to send. The feed must still make
// progress within 3 idle rounds.
TEST_F(Job, FirstBufferWithNothingToSendStillProgresses) {
  StartJob();
  const Stream block = Block(Command("j"));
  std::vector<Stream> buffers = Cut(block, {3, 6});
  ASSERT_TRUE(Feed(buffers, 3));
  EXPECT_EQ(fake.Unanswered(), block);
}

// The line cut short is sent as it is when the document ends. The output must match the reference
// shifter applied to the truncated stream.
TEST_F(Job, IncompleteEndIsSentAsItIs) {
  StartJob(5);
  Stream s = PanelBlock(2);
  s.resize(s.size() - 300);  // the second line is cut short
  std::vector<Stream> buffers = {s};
  ASSERT_TRUE(Feed(buffers));
  ASSERT_TRUE(EndDocPort(port));
  EXPECT_EQ(fake.Unanswered(), ReferenceShift(s, 5));
}

// A second thread keeps asking for values while four cards go out. None may be answered during the
// document, refusals come back as ERROR_INVALID_PARAMETER, and the output must still match the
// reference shift.
TEST_F(Job, RequestsFromOtherThreadsStayOffAPrintingDocument) {
  StartJob(3);
  fake.Answer("NM", "Module Status:1,1,");
  std::atomic<bool> printing{true};
  std::atomic<int> refused{0}, answered{0};
  std::thread requests([&] {
    const char16_t* names[] = {u"CurrentSettings", u"CardCount", u"RibbonInfo"};
    for (int i = 0; printing; ++i) {
      std::u16string value = names[i % 3];
      char out[2048];
      DWORD returned = 0;
      if (GetPrinterDataFromPort(port, 0, value.data(), nullptr, 0, reinterpret_cast<WCHAR*>(out),
                                 sizeof out, &returned)) {
        ++answered;
      } else if (GetLastError() == ERROR_INVALID_PARAMETER) {
        ++refused;
      }
    }
  });
  // The data goes out while the requests keep coming.
  while (refused == 0 && answered == 0) std::this_thread::yield();
  Stream stream;
  for (int card = 0; card < 4; ++card) Append(stream, PanelBlock(3));
  std::vector<Stream> buffers = Cut(stream, {1000, 2000, 3000, 4000});
  const bool fed = Feed(buffers);
  printing = false;
  requests.join();
  EXPECT_TRUE(fed);
  EXPECT_EQ(answered.load(), 0);
  EXPECT_GT(refused.load(), 0);
  EXPECT_EQ(fake.Unanswered(), ReferenceShift(stream, 3));
}

// With one_way set the port's one-way query succeeds, so nothing is polled, read, held, shifted or
// cancelled. The only store is PrinterError "1".
TEST_F(Job, OneWayPortTakesTheJobAsItIsWithoutAskingThePrinter) {
  // A printer that a two-way port would shift for, hold for and cancel on.
  IdlePrinter(3);
  fake.Answer("Nr", "ERR:1,43,0,1,0,5,");
  fake.Answer("XC", "OK");
  spooler.jobs = {JOB_STATUS_PRINTING | JOB_STATUS_DELETING};
  fake.one_way = true;
  port = Open();
  ASSERT_TRUE(StartDoc(port));
  Stream card = Block(Command("XZ"));
  Append(card, PanelBlock(2));
  Append(card, Block(Command("j")));
  std::vector<Stream> buffers = Cut(card, {10, 400});
  ASSERT_TRUE(Feed(buffers));
  ASSERT_TRUE(EndDocPort(port));
  EXPECT_EQ(fake.Written(), card);
  EXPECT_TRUE(fake.Commands().empty());
  EXPECT_EQ(fake.reads, 0);
  EXPECT_TRUE(clock.Sleeps().empty());
  EXPECT_EQ(spooler.Stores(), std::vector<std::string>{std::string("PrinterError=1", 15)});
}

// ParseHeader needs 8 bytes starting with ESC 0x5F. Fewer bytes are accepted with nothing taken,
// so more can arrive, while a different second byte is refused. The last four bytes are read most
// significant first as remaining, so 01 02 03 04 gives 0x01020304; bytes 2 and 3 are not checked.
TEST(Packet, HeaderParsing) {
  struct Case {
    Stream bytes;
    bool accepted;
    std::size_t taken;
    std::uint32_t remaining;
  } cases[] = {
      {{}, true, 0, 0},
      {{0x1B}, true, 0, 0},
      {{0x1B, 0x5E, 0, 0, 0, 0, 0, 1}, false, 0, 0},
      {{0x1B, 0x5F, 0x30, 0x30, 0, 0, 1}, true, 0, 0},
      {{0x1B, 0x5F, 'x', 'y', 0x01, 0x02, 0x03, 0x04, 9}, true, 8, 0x01020304},
      {{0x1B, 0x5F, 0x30, 0x30, 0xFF, 0xFF, 0xFF, 0xFF}, true, 8, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    CPacketOrv packet;
    std::size_t taken = 0;
    EXPECT_EQ(packet.ParseHeader(c.bytes.data(), c.bytes.size(), &taken), c.accepted);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(packet.remaining, c.remaining);
  }
}

// A job whose scan takes a scripted number of bytes per call, to reach the
// case where less is sendable than was carried.
class ScriptedJob : public CDataPrintJob {
 public:
  explicit ScriptedJob(std::vector<std::size_t> takes)
      : CDataPrintJob(std::make_unique<CPacketOrv>()), takes_(std::move(takes)) {}
  // Returns the scripted counts in order, each capped at count, then whatever is offered.
  std::size_t ScanPayload(std::uint8_t*, std::size_t count) override {
    const std::size_t take = next_ < takes_.size() ? takes_[next_++] : count;
    return std::min(take, count);
  }

 private:
  std::vector<std::size_t> takes_;
  std::size_t next_ = 0;
};

TEST(CarryStore, LessSendableThanCarriedConsumesNothingAndKeepsTheRest) {
  Stream stream = Header(40);
  for (int i = 0; i < 40; ++i) stream.push_back(static_cast<std::uint8_t>('a' + i % 26));
  Stream first(stream.begin(), stream.begin() + 18), second(stream.begin() + 18, stream.end());
  ScriptedJob job({0, 0, 4});
  job.Prepare({});
  Stream sent;
  std::vector<std::size_t> consumed;
  for (Stream* buffer : {&first, &second}) {
    std::size_t offset = 0;
    // The loop copies the spooler's: the offset moves only by what TakeConsumed reports, so a 0
    // offers the same bytes again.
    while (offset < buffer->size()) {
      ASSERT_TRUE(job.TakeBuffer(std::span(buffer->data() + offset, buffer->size() - offset)));
      std::span<const std::uint8_t> out = job.BuildCommand();
      sent.insert(sent.end(), out.begin(), out.end());
      job.OnWritten(out.size());
      consumed.push_back(job.TakeConsumed());
      offset += consumed.back();
    }
  }
  // Header; 10 bytes carried; 4 of them sent with none of the next buffer
  // used; then the 6 still carried and the whole next buffer.
  EXPECT_EQ(consumed, (std::vector<std::size_t>{8, 10, 0, 30}));
  // The pieces sent must rebuild the input exactly, with nothing lost or doubled across the carry.
  EXPECT_EQ(sent, stream);
}

}  // namespace
}  // namespace langmon::testing
