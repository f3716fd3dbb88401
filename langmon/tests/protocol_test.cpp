// Command frames, and one exchange with its delay, time-out and answer block.
#include <gtest/gtest.h>

#include "langmon/commands/data_queries.h"
#include "langmon/commands/exchange.h"
#include "langmon/entry/port_calls.h"
#include "langmon/protocol/frames.h"
#include "langmon/tests/port_fixture.h"

namespace langmon::testing {
namespace {

using protocol::Bytes;

// Joins the pieces into one byte vector, so an expected frame can be written as the prefix plus
// readable text. Each piece is a string_view with an explicit length, so embedded NUL bytes are
// kept.
Bytes Cat(std::initializer_list<std::string_view> parts) {
  Bytes out;
  for (std::string_view p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// The three-byte prefix that starts every command frame here. The explicit length 3 keeps the NUL
// byte, which the C-string constructor would stop at.
const std::string_view kEsc("\x1b\x00\x02", 3);

// Cancel is 512 zero bytes followed by one five-byte frame, 517 bytes in all.
TEST(Protocol, CancelIs512ZerosThenXC) {
  const Bytes cancel = protocol::CancelCommand();
  ASSERT_EQ(cancel.size(), 517u);
  EXPECT_EQ(std::count(cancel.begin(), cancel.begin() + 512, 0), 512);
  EXPECT_EQ(Bytes(cancel.begin() + 512, cancel.end()), (Bytes{0x1B, 0x00, 0x02, 0x58, 0x43}));
}

// Each case pairs a group, an index and a value with the exact frame appended. Together they cover
// a negative value, a two-digit index and the flipper group, the last one written in readable
// form.
TEST(Protocol, SettingWrites) {
  struct Case {
    protocol::SettingGroup group;
    int index, value;
    Bytes bytes;
  } cases[] = {
      {protocol::SettingGroup::kPrinter,
       3,
       -5,
       {0x1B, 0x00, 0x02, 0x54, 0x45, 0x33, 0x2C, 0x2D, 0x35, 0x54, 0x0D}},
      {protocol::SettingGroup::kPrinter,
       12,
       4,
       {0x1B, 0x00, 0x02, 0x54, 0x45, 0x31, 0x32, 0x2C, 0x34, 0x54, 0x0D}},
      {protocol::SettingGroup::kFlipper, 2, 0, Cat({kEsc, "TF2,0T\r"})},
  };
  // out starts empty for each case, so the comparison sees only the appended frame.
  for (const Case& c : cases) {
    Bytes out;
    protocol::AppendSettingWrite(out, c.group, c.index, c.value);
    EXPECT_EQ(out, c.bytes) << c.index;
  }
}

// Positions 0 to 6 each map to a fixed sequence: 0 and 1 share one, and 3 to 5 share another. Any
// position outside 0..6 yields an empty sequence.
TEST(Protocol, CardMoveSequences) {
  const Bytes e = Cat({kEsc, "e"});
  const Bytes p = Cat({kEsc, "P1L", kEsc, "i"});
  const Bytes expected[] = {e, e, Cat({kEsc, "i", kEsc, "S1"}), p,
                            p, p, Cat({kEsc, "i", kEsc, "r"})};
  for (int position = 0; position <= 6; ++position) {
    EXPECT_EQ(protocol::MoveSequence(position), expected[position]) << position;
  }
  for (int position : {-1, 7, 100}) EXPECT_TRUE(protocol::MoveSequence(position).empty());
}

// ParseDecimal skips leading spaces, takes an optional sign and reads digits up to the first
// non-digit. It gives 0 when no digit is read, and clamps to the int32 range, so "99999999999"
// becomes 2147483647 and its negative becomes the minimum.
TEST(Protocol, DecimalConversion) {
  struct Case {
    const char* text;
    std::int32_t value;
  } cases[] = {{"17", 17},
               {"  -5x", -5},
               {"+7", 7},
               {"", 0},
               {"abc", 0},
               {"3/4", 3},
               {"-", 0},
               {"99999999999", 2147483647},
               {"-99999999999", -2147483647 - 1}};
  for (const Case& c : cases) EXPECT_EQ(protocol::ParseDecimal(c.text), c.value) << c.text;
}

// Opens a port through PortFixture and an open channel on it, so each exchange runs against the
// fixture's fake device and clock.
class Exchange : public PortFixture {
 protected:
  void SetUp() override {
    port = Open();
    calls = PortCalls(port);
    // A failed channel open stops the test before any exchange runs.
    ASSERT_TRUE(calls.OpenChannel());
  }
  // The channel is closed before the base fixture tears down, the reverse of the order in SetUp.
  void TearDown() override {
    calls.CloseChannel();
    PortFixture::TearDown();
  }
  HANDLE port = nullptr;
  // Built with a null port only so the member can exist; SetUp replaces it once the port is open.
  PortCalls calls{nullptr};
  CPrinterData transport;
};

// The answer has noise before its block and a NUL after it, and the length 31 keeps that NUL. The
// expected text shows that both the noise and the second "ERR:" after the NUL are ignored. Exactly
// one 250 ms wait separates the write from the read.
TEST_F(Exchange, WaitsThenReadsTheAnswer) {
  fake.Answer("Nr", std::string("noise ERR:0,0,0,0,0,17,\0ERR:9,", 31));
  CDataStatus status;
  ASSERT_TRUE(transport.Exchange(calls, status));
  EXPECT_EQ(fake.Commands(), std::vector<std::string>{"Nr"});
  EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>{250});
  EXPECT_EQ(status.text(), "Busy=0;Error=0;Status=0;Print=0;Secure=0;Count=17;");
}

// After the answer is forgotten, the second exchange waits 250 ms and then 3000 ms before failing.
// The status object keeps the count 5 from the first, successful exchange.
TEST_F(Exchange, NoAnswerFailsAfterThreeSecondsAndKeepsTheText) {
  fake.Answer("Nr", "ERR:0,0,0,0,0,5,");
  CDataStatus status;
  ASSERT_TRUE(transport.Exchange(calls, status));
  fake.Forget("Nr");
  EXPECT_FALSE(transport.Exchange(calls, status));
  EXPECT_EQ(clock.Sleeps(), (std::vector<DWORD>{250, 250, 3000}));
  EXPECT_EQ(status.GetCount(), 5);
}

// One bad answer has the wrong prefix and one has too few fields. Each fails with
// ERROR_INVALID_DATA and leaves the ribbon text exactly as the good answer set it.
TEST_F(Exchange, RejectedAnswerFailsAndKeepsTheText) {
  fake.Answer("NR", "Ribbon Info:A,B,C,D,E,50,");
  CDataRibbon ribbon;
  ASSERT_TRUE(transport.Exchange(calls, ribbon));
  const std::string before = ribbon.text();
  for (const char* bad : {"ERR:0,0,0,0,0,0,", "Ribbon Info:A,B,C,"}) {
    fake.Answer("NR", bad);
    EXPECT_FALSE(transport.Exchange(calls, ribbon)) << bad;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(ribbon.text(), before);
  }
}

// A 3000-digit answer is cut to one 2048-byte block, and the 4-byte "Ver:" prefix leaves 2044
// digits. The text then lacks a closing ';', and FindValue finds no Firmware value.
TEST_F(Exchange, AnswerIsOneBlockOfAtMost2048Bytes) {
  fake.Answer("NV", "Ver:" + std::string(3000, '7') + ",");
  CDataVersionInfo version;
  ASSERT_TRUE(transport.Exchange(calls, version));
  EXPECT_EQ(version.text(), "Firmware=" + std::string(2044, '7'));
  EXPECT_EQ(version.FindValue("Firmware"), std::nullopt);
}

// A refused write ends the exchange at once, with no read and no wait. The flag is cleared at the
// end so it does not carry into TearDown's channel close.
TEST_F(Exchange, RefusedWriteReadsNothing) {
  fake.Answer("Nr", "ERR:0,0,0,0,0,5,");
  fake.fail_write = true;
  CDataStatus status;
  EXPECT_FALSE(transport.Exchange(calls, status));
  EXPECT_EQ(fake.reads, 0);
  EXPECT_TRUE(clock.Sleeps().empty());
  fake.fail_write = false;
}

// The serial number is the device ID's SN field, taken up to the next ';' or the end, with commas
// turned into ';'. A missing SN field fails with empty text, and no case writes any command.
TEST_F(Exchange, SerialNumberComesFromTheDeviceId) {
  struct Case {
    const char* id;
    bool ok;
    const char* serial;
  } cases[] = {
      {"MFG:Orvane;MDL:ID;SN:A1,B2;CMD:X;", true, "A1;B2"},
      {"MFG:Orvane;SN:TAIL", true, "TAIL"},
      {"MFG:Orvane;MDL:ID;", false, ""},
  };
  for (const Case& c : cases) {
    CDataSerialNumber serial;
    fake.SetDeviceId(c.id);
    EXPECT_EQ(transport.Exchange(calls, serial), c.ok) << c.id;
    EXPECT_EQ(serial.text(), c.serial) << c.id;
  }
  EXPECT_TRUE(fake.Writes().empty());
}

}  // namespace
}  // namespace langmon::testing
