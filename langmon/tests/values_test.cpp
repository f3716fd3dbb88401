// Requested printer-data values: names, parameters, buffers and the error
// code table.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "langmon/protocol/printer_errors.h"
#include "langmon/tests/value_fixture.h"
#include "platform/base/text.h"

namespace langmon::testing {
namespace {

using Values = ValueFixture;
// The three-byte prefix of every expected frame.
const std::string kEsc("\x1b\x00\x02", 3);

// Names match in any case, and anything after '/' is ignored. "17" plus its NUL is 3 bytes, and
// each request opens and closes one document on the fake.
TEST_F(Values, CardCountInAnyCaseAndWithAParameter) {
  fake.Answer("Nr", "ERR:0,0,0,0,0,17,");
  for (const char16_t* name : {u"CardCount", u"cardcount", u"CardCount/anything"}) {
    Reply r = Request(name);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.text, "17");
    EXPECT_EQ(r.returned, 3u);
  }
  EXPECT_EQ(fake.start_docs, 3);
  EXPECT_EQ(fake.end_docs, 3);
}

// A one-byte buffer still succeeds: the call reports the needed size (text plus NUL) and leaves
// the byte untouched. A second request with exactly that size gets the text.
TEST_F(Values, TooSmallBufferGetsTheSizeAndNothingElse) {
  fake.Answer("NR", "Ribbon Info:P,O,G,T,M,85,");
  const std::string text =
      "PartNumber=P;OEMPartNumber=O;Grade=G;Type=T;Material=M;PercentRemaining=85;";
  std::u16string name = u"RibbonInfo";
  BYTE one = 0x55;
  DWORD returned = 0;
  ASSERT_TRUE(GetPrinterDataFromPort(port, 0, name.data(), nullptr, 0,
                                     reinterpret_cast<WCHAR*>(&one), 1, &returned));
  EXPECT_EQ(one, 0x55);
  EXPECT_EQ(returned, text.size() + 1);
  Reply exact = Request(name, returned);
  EXPECT_TRUE(exact.ok);
  EXPECT_EQ(exact.text, text);
}

// Each query's fields become named values. The LCD answer's ';'-ended lines become CRLF-ended
// lines, and the serial number is read from the device ID instead of a query.
TEST_F(Values, QueriesReturnTheirTexts) {
  fake.Answer("NM", "Module Status:1,1,");
  fake.Answer("NV", "Ver:V2.01,");
  fake.Answer("NL", "LCD:READY;17 cards;");
  fake.Answer("N0", "MAG:A,B,C,");
  fake.SetDeviceId("MFG:Orvane;SN:OV-0042;");
  struct Case {
    const char16_t* name;
    std::string text;
  } cases[] = {
      {u"ConfigInfo", "MagModule=1;FlipperModule=1;"},
      {u"VersionInfo", "Firmware=V2.01;"},
      {u"LCDInfo", "READY\r\n17 cards\r\n"},
      {u"MagData", "Track1=A;Track2=B;Track3=C;"},
      {u"SerialNumber", "OV-0042"},
  };
  for (const Case& c : cases) {
    Reply r = Request(c.name);
    EXPECT_TRUE(r.ok) << platform::ToUtf8(c.name);
    EXPECT_EQ(r.text, c.text);
  }
}

// Command values write their frames, yet every request fails with ERROR_INVALID_PARAMETER.
// Out-of-range or missing parameters, such as MoveTo/7 or UtilityCommand/12, write nothing, while
// MoveTo/-0 parses as position 0. No case reads, and each started document is ended.
TEST_F(Values, CommandValuesSendTheirBytesAndStillFail) {
  struct Case {
    const char16_t* name;
    std::string sent;
  } cases[] = {
      {u"MoveTo", ""},
      {u"MoveTo/7", ""},
      {u"MoveTo/2", kEsc + "i" + kEsc + "S1"},
      {u"MoveTo/-0", kEsc + "e"},
      {u"SimulateButtonPress/-1", ""},
      {u"SimulateButtonPress/2", kEsc + "B2"},
      {u"UtilityCommand/1", kEsc + "TRT"},
      {u"UtilityCommand/2/1", kEsc + "TCT"},
      {u"UtilityCommand/12", ""},
      {u"Password", ""},
      {u"SecurityInfo", ""},
      {u"ReadMagStripEx", ""},
      {u"NoSuchValue", ""},
  };
  for (const Case& c : cases) {
    fake.ClearWritten();
    Reply r = Request(c.name);
    EXPECT_FALSE(r.ok) << platform::ToUtf8(c.name);
    EXPECT_EQ(r.error, ERROR_INVALID_PARAMETER);
    const std::vector<std::uint8_t> written = fake.Written();
    EXPECT_EQ(std::string(written.begin(), written.end()), c.sent) << platform::ToUtf8(c.name);
  }
  EXPECT_EQ(fake.reads, 0);
  EXPECT_EQ(fake.end_docs, fake.start_docs.load());
}

// While a document is printing, a request fails before writing anything.
TEST_F(Values, RequestFailsWhileADocumentPrints) {
  IdlePrinter();
  ASSERT_TRUE(StartDoc(port));
  fake.ClearWritten();
  Reply r = Request(u"CardCount");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(fake.Writes().empty());
}

// With no NV answer the request fails, yet its document still ends, so the next request with an
// answer succeeds.
TEST_F(Values, FailedExchangeFailsTheRequestAndFreesTheChannel) {
  Reply r = Request(u"VersionInfo");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(fake.end_docs, fake.start_docs.load());
  fake.Answer("NV", "Ver:1,");
  EXPECT_TRUE(Request(u"VersionInfo").ok);
}

// On a one-way port the request fails before any document start, write or read.
TEST_F(Values, OneWayPortRefusesRequestsWithoutTryingThem) {
  fake.Answer("Nr", "ERR:0,0,0,0,0,17,");
  fake.one_way = true;
  Reply r = Request(u"CardCount");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, ERROR_INVALID_PARAMETER);
  EXPECT_EQ(fake.start_docs, 0);
  EXPECT_TRUE(fake.Writes().empty());
  EXPECT_EQ(fake.reads, 0);
}

// The error numbers of each code, as ranges.
TEST(PrinterErrors, TableOf149Numbers) {
  // Each code lists its error numbers as single numbers or ranges; for example, 71 maps to 2, and
  // 36 and 37 map to 3.
  const std::pair<int, const char*> groups[] = {
      {2, "1 3-12 34-35 38-43 46 64-67 71 87-89 92 98 107 114-117 120 129 139-140 142-144 148 150"},
      {3, "36-37"},
      {4, "47 106 147"},
      {5, "136"},
      {6, "137"},
      {10, "76 79-80"},
      {11, "146"},
      {20, "14 73 75 77-78 81"},
      {21, "13 17-20 49 68-70 72 83 110 112-113 138"},
      {22, "82 85-86"},
      {23, "15-16 74 84"},
      {24, "50-51 53 55 145"},
      {25, "118"},
      {30, "44 130-135"},
      {31, "45"},
      {40, "100-101 124-126"},
      {41, "21 93"},
      {42, "25"},
      {43, "24 27-28 90-91"},
      {44, "99 108-109 119"},
      {45, "22-23 26 29 97 128 141"},
      {46, "121"},
      {47, "122-123"},
      {48, "94"},
      {49, "95"},
      {50, "96"},
      {60, "31"},
      {61, "30"},
      {62, "127"},
      {70, "33"},
      {80, "32"},
      {90, "2 102-105 111"},
      {110, "52 54 56-57 60-61"},
      {111, "48"},
      {112, "62"},
      {113, "59"},
      {114, "63"},
      {115, "58"},
  };
  // A token without '-' makes find return npos, so substr takes the whole token and last equals
  // first.
  std::map<int, int> expected;
  for (const auto& [code, ranges] : groups) {
    std::istringstream in(ranges);
    std::string range;
    while (in >> range) {
      const std::size_t dash = range.find('-');
      const int first = std::stoi(range.substr(0, dash));
      const int last = dash == std::string::npos ? first : std::stoi(range.substr(dash + 1));
      for (int n = first; n <= last; ++n) expected[n] = code;
    }
  }
  // 149 keys means no number is listed under two codes, since a duplicate would lower the count.
  ASSERT_EQ(expected.size(), 149u);
  // Every number from -5 to 300 outside the table, including negatives and 0, maps to code 1.
  for (int n = -5; n <= 300; ++n) {
    auto it = expected.find(n);
    EXPECT_EQ(LookUpPrinterError(n), it == expected.end() ? 1 : it->second) << n;
  }
}

}  // namespace
}  // namespace langmon::testing
