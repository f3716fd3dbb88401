// CPrinter against the real spooler in a fresh state directory.
#include "common/printer/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/printer/tests/printer_fixture.h"
#include "common/printer/tests/spool_hooks.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/version.h"

namespace {

using printer_test::AddTestPrinter;

// Exposes the scratch buffer's size, which shows how a read grew it.
class ProbePrinter : public CPrinter {
 public:
  using CPrinter::CPrinter;
  using CPrinter::ScratchSize;
};

// Lists local printers at level 2 in the spooler's own enumeration order, sizing the buffer with a
// first call. The names point into that buffer and are copied out before it is freed.
std::vector<std::string> SpoolerOrder() {
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(
      EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count));
  std::vector<std::string> names;
  auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) names.emplace_back(info[i].pPrinterName);
  return names;
}

// The help file comes back as the driver directory joined with the help file's name, not the path
// the driver was installed with. An unknown printer gives null, false and no handle.
TEST(Printer, DriverFacts) {
  ASSERT_TRUE(AddTestPrinter("Facts"));
  CPrinter printer("Facts");
  ASSERT_NE(printer.GetDriverName(), nullptr);
  EXPECT_STREQ(printer.GetDriverName(), "Orvane");
  std::string path;
  ASSERT_TRUE(printer.GetDriverPath(path));
  EXPECT_EQ(path, "/opt/orvane/drivers/");
  ASSERT_TRUE(printer.GetPrinterHelpFile(path));
  EXPECT_EQ(path, "/opt/orvane/drivers/orvane.chm");

  CPrinter missing("No Such Printer");
  EXPECT_EQ(missing.GetDriverName(), nullptr);
  EXPECT_FALSE(missing.GetDriverPath(path));
  HANDLE handle = nullptr;
  EXPECT_FALSE(missing.GetPrinterHandle(&handle, false));
  EXPECT_EQ(handle, nullptr);
}

// EnumPrinterNames returns the reverse of the spooler's order. The driver-filtered form appends to
// the vector, keeping what it already held, and matches driver names with letter case. Printers
// added by other tests in this binary appear in both lists.
TEST(Printer, EnumeratesLastFirstWithAndWithoutDriverFilter) {
  for (const char* name : {"Enum A", "Enum B", "Enum C"}) ASSERT_TRUE(AddTestPrinter(name));
  ASSERT_TRUE(printer_test::AddDriver("Other", "/nowhere/libother.so", u"other.chm"));
  ASSERT_TRUE(AddTestPrinter("Enum Other", "Other"));

  std::vector<std::string> expected = SpoolerOrder();
  std::reverse(expected.begin(), expected.end());
  CPrinter printer("Enum A");
  std::vector<std::string> all;
  ASSERT_TRUE(printer.EnumPrinterNames(all));
  EXPECT_EQ(all, expected);

  std::vector<std::string> other{"kept"};
  ASSERT_TRUE(printer.EnumPrinterNames("Other", other));
  EXPECT_EQ(other, (std::vector<std::string>{"kept", "Enum Other"}));
  std::vector<std::string> orvane;
  ASSERT_TRUE(printer.EnumPrinterNames("orvane", orvane));
  EXPECT_TRUE(orvane.empty()) << "driver names compare with letter case";
}

// Only an exact match counts: another letter case, a trailing space or a prefix all fail.
TEST(Printer, FindPrinterIsCaseSensitive) {
  ASSERT_TRUE(AddTestPrinter("Front Desk"));
  CPrinter printer("Front Desk");
  EXPECT_TRUE(printer.FindPrinter("Front Desk"));
  for (const char* other : {"front desk", "FRONT DESK", "Front Desk ", "Front"}) {
    EXPECT_FALSE(printer.FindPrinter(other)) << other;
  }
}

// A fresh reader's scratch buffer ends at 256 bytes while the value plus its terminator fits. A
// longer value grows it once to exactly length + 1; for example, 256 bytes gives 257 and 5000
// gives 5001.
TEST(Printer, ValueReadGrowsTheBufferOnce) {
  ASSERT_TRUE(AddTestPrinter("Values"));
  struct Case {
    std::size_t length;
    std::size_t scratch_after;
  };
  for (const Case& c :
       {Case{10, 256}, Case{255, 256}, Case{256, 257}, Case{300, 301}, Case{5000, 5001}}) {
    std::string value(c.length, 'v');
    // Letters cycling through the alphabet make a cut or shifted value show up in the comparison.
    for (std::size_t i = 0; i < value.size(); ++i) value[i] = static_cast<char>('a' + i % 26);
    ProbePrinter writer("Values");
    ASSERT_TRUE(
        writer.PrinterDataSet("Long", {reinterpret_cast<const BYTE*>(value.data()), value.size()}));

    ProbePrinter reader("Values");  // fresh object: scratch starts empty
    const char* text = reader.PrinterDataGet("Long", false);
    ASSERT_NE(text, nullptr) << c.length;
    EXPECT_EQ(std::string(text), value) << "terminated right after the data";
    EXPECT_EQ(reader.ScratchSize(), c.scratch_after) << c.length;
  }
}

TEST(Printer, RefreshDeletesTheStoredValueFirst) {
  ASSERT_TRUE(AddTestPrinter("Refresh"));
  CPrinter printer("Refresh");
  const BYTE data[] = {'4', '2'};
  ASSERT_TRUE(printer.PrinterDataSet("Stored", data));
  ASSERT_NE(printer.PrinterDataGet("Stored", false), nullptr);
  // No language monitor answers on a file port, so the refreshed read finds
  // nothing, and the stored value is gone.
  EXPECT_EQ(printer.PrinterDataGet("Stored", true), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The plain read confirms the delete happened even though the refreshed read failed.
  EXPECT_EQ(printer.PrinterDataGet("Stored", false), nullptr);
}

// Under the faked version 4.10, the refresh replaces the value with an empty one instead of
// deleting it, so the read gives an empty string, not null. The version is reset before the
// assertions so a failure cannot leave it faked.
TEST(Printer, OldFamilyDeleteWritesAnEmptyValue) {
  ASSERT_TRUE(AddTestPrinter("Old Family"));
  CPrinter printer("Old Family");
  const BYTE data[] = {'x'};
  ASSERT_TRUE(printer.PrinterDataSet("Stored", data));
  platform::SetVersionForTesting({4, 10, false});
  const char* text = printer.PrinterDataGet("Stored", true);
  platform::ResetVersionForTesting();
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
}

// The hook accepts 333 bytes per write, so 5000 bytes need 16 calls: 15 full writes make 4995
// bytes and the sixteenth takes the last 5.
TEST(Printer, RawJobSendsEveryByteOnceThroughPartialWrites) {
  ASSERT_TRUE(AddTestPrinter("Raw"));
  std::vector<BYTE> data(5000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 31 + i / 7);
  spool_hooks::Reset();
  spool_hooks::Get().write_chunk = 333;
  CPrinter printer("Raw");
  ASSERT_TRUE(printer.SendBufferToPrinter(data));
  EXPECT_EQ(spool_hooks::Get().written, data);
  EXPECT_EQ(spool_hooks::Get().write_calls, 16);

  // The file path reads in pieces of 1024 and writes each completely.
  std::string path = "/tmp/orvane-access-raw-" + std::to_string(::getpid());
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
  spool_hooks::Reset();
  spool_hooks::Get().write_chunk = 1000;
  EXPECT_TRUE(printer.SendFileToPrinter(fd));  // position is at the end: must seek back
  EXPECT_EQ(spool_hooks::Get().written, data);
  ::close(fd);
  ::unlink(path.c_str());
  spool_hooks::Reset();

  // No despooler runs, so both jobs are still queued and exactly two are listed. The first is
  // checked for the fixed document name and the RAW data type.
  DWORD needed = 0, count = 0;
  HANDLE handle = nullptr;
  ASSERT_TRUE(printer.GetPrinterHandle(&handle, false));
  EnumJobsW(handle, 0, 10, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> jobs(needed);
  ASSERT_TRUE(EnumJobsW(handle, 0, 10, 1, jobs.data(), needed, &needed, &count));
  ClosePrinter(handle);
  ASSERT_EQ(count, 2u);
  auto* job = reinterpret_cast<const JOB_INFO_1W*>(jobs.data());
  EXPECT_EQ(platform::ToUtf8(job->pDocument), "Support Services");
  EXPECT_EQ(platform::ToUtf8(job->pDatatype), "RAW");
}

}  // namespace
