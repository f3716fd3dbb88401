/*
 * Exercises the printer-level spooler calls against the fixture's single printer. It covers
 * printer and driver records at several levels, stored settings records, access and handle checks,
 * name rules, forms, the default printer and loading the driver's user-interface module.
 * Variable-size records are read through Query, which makes the size probe and then the real call.
 * Settings records come from Devmode with a distinct byte pattern in the private part, so a test
 * can tell which record came back. Counts such as two printers or one printer rely on each test
 * starting from the fixture's fresh state directory.
 */
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/devmode.h"
#include "platform/spooler/tests/spooler_fixture.h"

namespace spooler_test {
namespace {

using platform::ToUtf8;

// Reads a record with the size query first, as callers do.
template <class Call>
std::vector<BYTE> Query(Call call) {
  DWORD needed = 0;
  // The probe must fail with ERROR_INSUFFICIENT_BUFFER and set needed; a probe that succeeded
  // would be reported as a test failure.
  EXPECT_FALSE(call(nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<BYTE> buffer(needed);
  // needed is both the buffer size and the out value, so a record that grew between the two calls
  // fails here with the error streamed.
  EXPECT_TRUE(call(buffer.data(), needed, &needed)) << GetLastError();
  return buffer;
}

// A wide settings record: public part 220 bytes, then a private part.
std::vector<BYTE> Devmode(BYTE stamp, WORD extra = 16) {
  // With the default extra of 16 the buffer is 236 bytes: bytes 0 to 219 are the public part and
  // 220 to 235 the private part.
  std::vector<BYTE> dm(220 + extra, 0);
  // 26 bytes are the 12 UTF-16 characters of the name plus the terminator, written at offset 0
  // where the device name starts.
  std::memcpy(dm.data(), u"Card Printer", 26);
  // Offset 68 holds the public size and 70 the private size; they must add up to the buffer
  // length, which the refusal case later breaks on purpose.
  platform::StoreLE16(dm.data() + 68, 220);
  platform::StoreLE16(dm.data() + 70, extra);
  // Form name at byte 102; 12 bytes are its five characters plus the terminator.
  std::memcpy(dm.data() + 102, u"CR-80", 12);
  // With stamp 0x40 the private bytes run 0x40, 0x41 up to 0x4F, so each record built here is
  // recognisable byte for byte.
  for (WORD i = 0; i < extra; ++i) dm[220 + i] = static_cast<BYTE>(stamp + i);
  return dm;
}

using PrinterTest = SpoolerTest;

TEST_F(PrinterTest, LevelsReportWhatWasAdded) {
  HANDLE h = Open(PRINTER_ACCESS_USE);
  auto two = Query([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterW(h, 2, b, s, n); });
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(two.data());
  EXPECT_EQ(ToUtf8(info->pPrinterName), kPrinter);
  EXPECT_EQ(ToUtf8(info->pPortName), kPort);
  EXPECT_EQ(ToUtf8(info->pDriverName), "Orvane");
  // The printer was added without a settings record, so level 2 reports none.
  EXPECT_EQ(info->pDevMode, nullptr);
  EXPECT_TRUE(info->Attributes & PRINTER_ATTRIBUTE_LOCAL);

  // Level 5 is read through the narrow call to check that names come back as 8-bit strings.
  auto five = Query([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterA(h, 5, b, s, n); });
  EXPECT_STREQ(reinterpret_cast<const PRINTER_INFO_5A*>(five.data())->pPortName, kPort);

  AddPrinter(u"Second", u"Orvane");
  for (DWORD level : {2u, 4u, 5u}) {
    SCOPED_TRACE(level);
    DWORD needed = 0, count = 0;
    // The probe and fill are written out here because EnumPrintersW also returns a count, which
    // Query's callback shape has no room for.
    EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, level, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(
        EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, level, buffer.data(), needed, &needed, &count));
    // Card Printer and Second; the checks below also expect them in the order they were added.
    ASSERT_EQ(count, 2u);
    // The name is the first field of levels 4 and 5 and the second of level 2.
    std::size_t record = level == 2   ? sizeof(PRINTER_INFO_2W)
                         : level == 5 ? sizeof(PRINTER_INFO_5W)
                                      : 24;
    // Level 2 begins with the server name pointer, so the printer name sits one pointer in.
    std::size_t offset = level == 2 ? sizeof(WCHAR*) : 0;
    auto name_at = [&](std::size_t i, std::size_t record) {
      WCHAR* name;
      // memcpy reads the pointer at a raw byte offset without treating the buffer as a record
      // type.
      std::memcpy(&name, buffer.data() + i * record + offset, sizeof name);
      return ToUtf8(name);
    };
    EXPECT_EQ(name_at(0, record), kPrinter);
    EXPECT_EQ(name_at(1, record), "Second");
  }
  ClosePrinter(h);
}

TEST_F(PrinterTest, SettingsRecordsAreStoredAndAnnounced) {
  // Full access, as this test writes levels 2 and 8.
  HANDLE h = Open(PRINTER_ALL_ACCESS);
  // Read before any change so the later counts can be compared with it.
  auto before = platform::spooler::SettingsChangeCount(kPrinter);
  ASSERT_TRUE(before);
  auto two = Query([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterW(h, 2, b, s, n); });
  auto dm = Devmode(0x40);
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(two.data());
  info->pDevMode = reinterpret_cast<DEVMODEW*>(dm.data());
  info->pComment = const_cast<WCHAR*>(u"front desk");
  // Level 2 is written back with the values just read plus a new comment and record; the last
  // argument 0 means no command.
  ASSERT_TRUE(SetPrinterW(h, 2, two.data(), 0)) << GetLastError();
  auto global = Devmode(0x80);
  // Level 8 carries the global record, kept apart from the per-printer one set through level 2.
  PRINTER_INFO_8W eight{reinterpret_cast<DEVMODEW*>(global.data())};
  ASSERT_TRUE(SetPrinterW(h, 8, reinterpret_cast<BYTE*>(&eight), 0));
  // Each of the two successful SetPrinterW calls raises the count by one.
  EXPECT_EQ(*platform::spooler::SettingsChangeCount(kPrinter), *before + 2);

  two = Query([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterW(h, 2, b, s, n); });
  info = reinterpret_cast<PRINTER_INFO_2W*>(two.data());
  EXPECT_EQ(ToUtf8(info->pComment), "front desk");
  ASSERT_NE(info->pDevMode, nullptr);
  // All 236 bytes, private part included, come back as stored.
  EXPECT_EQ(0, std::memcmp(info->pDevMode, dm.data(), dm.size()));
  auto got8 = Query([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterW(h, 8, b, s, n); });
  auto* dm8 = reinterpret_cast<PRINTER_INFO_8W*>(got8.data())->pDevMode;
  // The level 8 record still carries the 0x80 stamps, so the level 2 write did not overwrite it.
  EXPECT_EQ(0, std::memcmp(dm8, global.data(), global.size()));

  // The narrow form: names narrowed, the private part carried whole.
  auto a = Query([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterA(h, 2, b, s, n); });
  const auto* dma =
      reinterpret_cast<const BYTE*>(reinterpret_cast<const PRINTER_INFO_2A*>(a.data())->pDevMode);
  ASSERT_NE(dma, nullptr);
  // The device name is narrowed at offset 0 and still terminated.
  EXPECT_STREQ(reinterpret_cast<const char*>(dma), "Card Printer");
  // In the narrow layout the form name moves from byte 102 to 70, because the 32-character device
  // name shrinks from 64 bytes to 32.
  EXPECT_STREQ(reinterpret_cast<const char*>(dma + 70), "CR-80");
  // The public size at offset 36 reads 156: the wide size of 220 minus 32 bytes for each of the
  // two narrowed names.
  EXPECT_EQ(platform::LoadLE16(dma + 36), 156);
  // The 16 private bytes follow the narrow public part unchanged.
  EXPECT_EQ(0, std::memcmp(dma + 156, dm.data() + 220, 16));

  // A narrow record stored comes back wide, names widened.
  std::vector<BYTE> narrow(dma, dma + 156 + 16);
  // Marks the first private byte so the read-back shows this record and not the earlier global
  // one.
  narrow[156] = 0x99;
  PRINTER_INFO_8A eight_a{reinterpret_cast<DEVMODEA*>(narrow.data())};
  ASSERT_TRUE(SetPrinterA(h, 8, reinterpret_cast<BYTE*>(&eight_a), 0));
  got8 = Query([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterW(h, 8, b, s, n); });
  const auto* wide =
      reinterpret_cast<const BYTE*>(reinterpret_cast<PRINTER_INFO_8W*>(got8.data())->pDevMode);
  // The narrow copy came from the level 2 record, so the widened result should equal dm except for
  // the marked byte at 220.
  auto expected = dm;
  expected[220] = 0x99;
  // Compares exactly 236 bytes from the returned record.
  EXPECT_EQ(std::vector<BYTE>(wide, wide + expected.size()), expected);

  // A record whose sizes do not add up is refused and nothing changes.
  auto bad = Devmode(0x10);
  platform::StoreLE16(bad.data() + 68, 400);  // public part longer than the form's
  PRINTER_INFO_8W eight_bad{reinterpret_cast<DEVMODEW*>(bad.data())};
  // Snapshot taken right before the refused call.
  auto count = *platform::spooler::SettingsChangeCount(kPrinter);
  EXPECT_FALSE(SetPrinterW(h, 8, reinterpret_cast<BYTE*>(&eight_bad), 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  // An unchanged count shows the refused record was not stored.
  EXPECT_EQ(*platform::spooler::SettingsChangeCount(kPrinter), count);
  ClosePrinter(h);
}

TEST_F(PrinterTest, UseAccessReadsButDoesNotChange) {
  HANDLE h = Open(PRINTER_ACCESS_USE);
  auto two = Query([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterW(h, 2, b, s, n); });
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(two.data());
  info->pComment = const_cast<WCHAR*>(u"changed");
  // A write under USE access is refused.
  EXPECT_FALSE(SetPrinterW(h, 2, two.data(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  const BYTE v[] = {1};
  EXPECT_EQ(SetPrinterDataW(h, u"Value", REG_BINARY, v, 1), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DeletePrinterDataW(h, u"Value"), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeletePrinter(h));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  two = Query([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterW(h, 2, b, s, n); });
  // The comment read back is still empty, so the refused write stored nothing.
  EXPECT_EQ(ToUtf8(reinterpret_cast<PRINTER_INFO_2W*>(two.data())->pComment), "");
  DWORD needed = 0;
  // The refused SetPrinterDataW stored nothing, so the value is not found.
  EXPECT_EQ(GetPrinterDataW(h, u"Value", nullptr, nullptr, 0, &needed), ERROR_FILE_NOT_FOUND);
  ClosePrinter(h);
}

TEST_F(PrinterTest, BadAndClosedHandlesChangeNothing) {
  // A handle that was valid and is then closed.
  HANDLE closed = Open(PRINTER_ALL_ACCESS);
  ASSERT_TRUE(ClosePrinter(closed));
  int local = 0;
  // Three kinds of bad handle: one already closed, null, and the address of a local the spooler
  // never issued.
  for (HANDLE bad : {closed, static_cast<HANDLE>(nullptr), static_cast<HANDLE>(&local)}) {
    const BYTE v[] = {1};
    DWORD needed = 0, count = 0;
    // The printer-data calls return their error code directly instead of through the last error.
    EXPECT_EQ(SetPrinterDataW(bad, u"V", REG_BINARY, v, 1), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetPrinterDataW(bad, u"V", nullptr, nullptr, 0, &needed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DeletePrinterDataW(bad, u"V"), ERROR_INVALID_HANDLE);
    // Clearing the last error before each BOOL-returning call ensures the ERROR_INVALID_HANDLE
    // checked next was set by that call.
    SetLastError(0);
    EXPECT_FALSE(GetPrinterW(bad, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(EnumJobsW(bad, 0, 1, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_EQ(StartDocPrinterW(bad, 1, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(DeletePrinter(bad));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Closing a bad handle, including the one already closed, fails as well.
    EXPECT_FALSE(ClosePrinter(bad));
  }
  HANDLE h = Open(PRINTER_ACCESS_USE);
  DWORD needed = 0;
  // No call through a bad handle stored V.
  EXPECT_EQ(GetPrinterDataW(h, u"V", nullptr, nullptr, 0, &needed), ERROR_FILE_NOT_FOUND);
  ClosePrinter(h);
}

TEST_F(PrinterTest, UnknownAndOversizedNamesAreRefused) {
  // Preset to non-null so the check below shows that a failed open writes null.
  HANDLE h = reinterpret_cast<HANDLE>(1);
  EXPECT_FALSE(OpenPrinterW(u"No Such Printer", &h, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  EXPECT_EQ(h, nullptr);
  // 300 characters long, refused both when opening and when adding.
  std::u16string long_name(300, u'p');
  EXPECT_FALSE(OpenPrinterW(long_name.c_str(), &h, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);

  platform::WString port = platform::ToWide(kPort);
  struct Case {
    std::u16string name, port, driver;
    DWORD error;
  };
  // Each case breaks one rule, and the expected error names which one.
  const Case cases[] = {
      {long_name, port, u"Orvane", ERROR_INVALID_PRINTER_NAME},
      {u"Back\\slash", port, u"Orvane", ERROR_INVALID_PRINTER_NAME},
      {u"New", port, u"No Driver", ERROR_UNKNOWN_PRINTER_DRIVER},
      {u"New", u"usb:/dev/none", u"Orvane", ERROR_UNKNOWN_PORT},
      {u"Card Printer", port, u"Orvane", ERROR_PRINTER_ALREADY_EXISTS},
  };
  for (const auto& c : cases) {
    // Truncating to 20 characters keeps the trace short for the long name.
    SCOPED_TRACE(ToUtf8(c.name.substr(0, 20)));
    // Zeroed so every field not set below is null.
    PRINTER_INFO_2W p{};
    p.pPrinterName = const_cast<WCHAR*>(c.name.c_str());
    p.pPortName = const_cast<WCHAR*>(c.port.c_str());
    p.pDriverName = const_cast<WCHAR*>(c.driver.c_str());
    EXPECT_EQ(AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&p)), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  DWORD needed = 0, count = 0;
  // Size probe only; its result is not checked.
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(
      EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, buffer.data(), needed, &needed, &count));
  // Only Card Printer exists, so none of the refused adds created a printer.
  EXPECT_EQ(count, 1u);
}

TEST_F(PrinterTest, DriverLevelsAndDeletion) {
  HANDLE h = Open(PRINTER_ACCESS_USE);
  auto three =
      Query([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterDriverW(h, nullptr, 3, b, s, n); });
  const auto* d3 = reinterpret_cast<const DRIVER_INFO_3W*>(three.data());
  // These values are the ones the fixture's AddDriver stored.
  EXPECT_EQ(ToUtf8(d3->pDriverPath), "/opt/orvane/lib/libOvqNTdu.so");
  EXPECT_EQ(ToUtf8(d3->pHelpFile), "/opt/orvane/help/orvane.chm");
  EXPECT_EQ(ToUtf8(d3->pMonitorName), kMonitor);
  auto two =
      Query([&](BYTE* b, DWORD s, DWORD* n) { return GetPrinterDriverA(h, nullptr, 2, b, s, n); });
  const auto* d2 = reinterpret_cast<const DRIVER_INFO_2A*>(two.data());
  EXPECT_STREQ(d2->pName, "Orvane");
  // The config file is the UI module path passed to AddDriver.
  EXPECT_EQ(d2->pConfigFile, FakeUiModule());
  // Level 2 carries fewer strings than level 3, so it needs a smaller buffer.
  EXPECT_LT(two.size(), three.size());
  ClosePrinter(h);

  // Card Printer still uses the driver, so removal is refused.
  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, u"Orvane"));
  EXPECT_EQ(GetLastError(), ERROR_PRINTER_DRIVER_IN_USE);
  h = Open(PRINTER_ALL_ACCESS);
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  // With its printer deleted the driver can go; a second deletion then finds no such driver.
  EXPECT_TRUE(DeletePrinterDriverW(nullptr, nullptr, u"Orvane"));
  EXPECT_FALSE(DeletePrinterDriverW(nullptr, nullptr, u"Orvane"));
  EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PRINTER_DRIVER);
}

TEST_F(PrinterTest, FormsFollowThePaperNumbers) {
  HANDLE h = Open(PRINTER_ACCESS_USE);
  DWORD needed = 0, count = 0;
  EXPECT_FALSE(EnumFormsW(h, 1, nullptr, 0, &needed, &count));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(EnumFormsW(h, 1, buffer.data(), needed, &needed, &count));
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  struct Expect {
    DWORD paper_number;
    const char* name;
    // Sizes are in thousandths of a millimetre, e.g. Letter's 215900 is 215.9 mm.
    LONG width, length;
  };
  for (const Expect& e :
       {Expect{1, "Letter", 215900, 279400}, Expect{5, "Legal", 215900, 355600},
        Expect{9, "A4", 210000, 297000}, Expect{11, "A5", 148000, 210000},
        Expect{13, "B5 (JIS)", 182000, 257000}, Expect{70, "A6", 105000, 148000}}) {
    // Guards the index; a list shorter than a paper number fails the test before reading past it.
    ASSERT_LE(e.paper_number, count);
    // Form n sits at index n-1, so the list follows paper numbers with no gaps up to 70.
    const FORM_INFO_1W& f = forms[e.paper_number - 1];
    EXPECT_EQ(ToUtf8(f.pName), e.name);
    EXPECT_EQ(f.Size.cx, e.width);
    EXPECT_EQ(f.Size.cy, e.length);
    // The imageable area's right edge equals the full paper width.
    EXPECT_EQ(f.ImageableArea.right, e.width);
  }
  ClosePrinter(h);
}

TEST_F(PrinterTest, DefaultPrinter) {
  WCHAR name[64];
  DWORD size = 64;
  // The fresh state has no default printer.
  EXPECT_FALSE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // Only an existing printer can become the default.
  EXPECT_FALSE(SetDefaultPrinterW(u"Nobody"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  ASSERT_TRUE(SetDefaultPrinterW(kPrinterW));
  // 3 characters are too few for the name.
  size = 3;
  EXPECT_FALSE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  // 13 is the 12 characters plus the terminator, counted in characters, not bytes.
  EXPECT_EQ(size, 13u);
  // size still holds 13 from the failed call, which is now enough.
  ASSERT_TRUE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(ToUtf8(name), kPrinter);
  HANDLE h = Open(PRINTER_ALL_ACCESS);
  // Deleting the default printer also clears the default.
  ASSERT_TRUE(DeletePrinter(h));
  ClosePrinter(h);
  size = 64;
  EXPECT_FALSE(GetDefaultPrinterW(name, &size));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(PrinterTest, DocumentPropertiesReachTheDriversModule) {
  HANDLE h = Open(PRINTER_ACCESS_USE);
  // Mode 0 asks for the size of the driver's record; 300 is what the fixture's UI module reports.
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, kPrinterW, nullptr, nullptr, 0), 300);
  std::vector<BYTE> out(300);
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, kPrinterW, reinterpret_cast<DEVMODEW*>(out.data()),
                                nullptr, DM_OUT_BUFFER),
            IDOK);
  // The first byte as written by the module shows the call reached it.
  EXPECT_EQ(out[0], 0x5A);
  ClosePrinter(h);

  struct Case {
    std::string module;
    DWORD error;
  };
  // A missing library fails to load; the monitor library loads but lacks the entry point
  // DocumentProperties looks up.
  for (const Case& c : {Case{"/nonexistent/libui.so", ERROR_MOD_NOT_FOUND},
                        Case{FakeMonitorLibrary(), ERROR_PROC_NOT_FOUND}}) {
    AddDriver(u"Broken", c.module);
    // Naming the printer after the error code gives each iteration its own printer.
    std::u16string printer = u"P " + platform::ToWide(std::to_string(c.error));
    AddPrinter(printer.c_str(), u"Broken");
    h = Open(PRINTER_ACCESS_USE, printer.c_str());
    // With a null device name the call goes through the printer handle; a negative result is a
    // failure with the last error set.
    EXPECT_LT(DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), c.error);
    ClosePrinter(h);
  }
}

}  // namespace
}  // namespace spooler_test
