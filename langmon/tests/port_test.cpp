// Entry points, the port list and documents and channels on a port.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "langmon/entry/port_calls.h"
#include "langmon/tests/port_fixture.h"
#include "platform/base/version.h"
#include "platform/spooler/spooler.h"

namespace langmon::testing {
namespace {

using Port = PortFixture;

// Systems with major version 3 or 4 get a 56-byte MONITOREX, and 5 and later get 68. Every version
// offers only the Ex open call.
TEST(MonitorTable, SizeFollowsSystemVersion) {
  struct Case {
    BYTE major;
    DWORD size;
  } cases[] = {{3, 56}, {4, 56}, {5, 68}, {6, 68}, {10, 68}};
  std::u16string root = u"System\\Monitors\\Orvane";
  for (const Case& c : cases) {
    platform::SetVersionForTesting({c.major, 0, true});
    MONITOREX* table = InitializePrintMonitor(root.data());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->dwMonitorSize, c.size) << int{c.major};
    EXPECT_NE(table->Monitor.pfnOpenPortEx, nullptr);
    EXPECT_NE(table->Monitor.pfnGetPrinterDataFromPort, nullptr);
    EXPECT_EQ(table->Monitor.pfnOpenPort, nullptr);
  }
  // The version override is global, so it is cleared for the tests that follow.
  platform::ResetVersionForTesting();
}

// An empty root is refused like a null one, so callers must pass a real root.
TEST(MonitorTable, RegistryRootIsRequired) {
  std::u16string empty;
  SetLastError(0);
  EXPECT_EQ(InitializePrintMonitor(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(InitializePrintMonitor(empty.data()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Each case leaves out one argument or one of the six port-monitor calls the monitor needs. Every
// case fails with ERROR_INVALID_PARAMETER before the port monitor is asked to open anything.
TEST_F(Port, OpenRefusesIncompleteArguments) {
  std::u16string name = u"USB009", printer = u"Orvane", empty;
  struct Case {
    const char* what;
    WCHAR* port_name;
    WCHAR* printer_name;
    bool out;
    void (*change)(MONITOR&);
  } cases[] = {
      {"no port name", nullptr, printer.data(), true, [](MONITOR&) {}},
      {"empty port name", empty.data(), printer.data(), true, [](MONITOR&) {}},
      {"no printer name", name.data(), nullptr, true, [](MONITOR&) {}},
      {"empty printer name", name.data(), empty.data(), true, [](MONITOR&) {}},
      {"no out handle", name.data(), printer.data(), false, [](MONITOR&) {}},
      {"no pfnOpenPort", name.data(), printer.data(), true,
       [](MONITOR& t) { t.pfnOpenPort = nullptr; }},
      {"no pfnStartDocPort", name.data(), printer.data(), true,
       [](MONITOR& t) { t.pfnStartDocPort = nullptr; }},
      {"no pfnWritePort", name.data(), printer.data(), true,
       [](MONITOR& t) { t.pfnWritePort = nullptr; }},
      {"no pfnReadPort", name.data(), printer.data(), true,
       [](MONITOR& t) { t.pfnReadPort = nullptr; }},
      {"no pfnEndDocPort", name.data(), printer.data(), true,
       [](MONITOR& t) { t.pfnEndDocPort = nullptr; }},
      {"no pfnClosePort", name.data(), printer.data(), true,
       [](MONITOR& t) { t.pfnClosePort = nullptr; }},
  };
  for (const Case& c : cases) {
    MONITOR table = fake.table();
    c.change(table);
    // The out handle starts non-null so the test can see that a refused open clears it.
    HANDLE port = &table;  // must be cleared
    SetLastError(0);
    EXPECT_FALSE(OpenPortEx(c.port_name, c.printer_name, c.out ? &port : nullptr, &table))
        << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.what;
    if (c.out) {
      EXPECT_EQ(port, nullptr) << c.what;
    }
  }
  EXPECT_EQ(fake.opens, 0);
}

// Port names match regardless of case; busy opens never reach the port monitor, so it counts only
// the two that succeed.
TEST_F(Port, SecondOpenOfSameNameInAnyCaseIsBusy) {
  ASSERT_NE(Open(u"USB001"), nullptr);
  for (const char16_t* name : {u"USB001", u"usb001", u"Usb001"}) {
    SetLastError(0);
    EXPECT_EQ(Open(name), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BUSY);
  }
  EXPECT_NE(Open(u"USB002"), nullptr);
  EXPECT_EQ(fake.opens, 2);
}

// The port monitor's own error is kept, and the failed name is not left reserved, so the next open
// of it succeeds.
TEST_F(Port, PortMonitorOpenFailureKeepsItsErrorAndLeavesNoEntry) {
  fake.fail_open = true;
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  fake.fail_open = false;
  EXPECT_NE(Open(), nullptr);
}

// Three kinds of bad handle: null, a pointer to something that is not a port, and a port already
// closed. The error is checked only after the last call of the list.
TEST_F(Port, EveryEntryPointRefusesAnUnknownHandle) {
  HANDLE closed = Open();
  Close(closed);
  int not_a_port = 0;
  BYTE buffer[8] = {};
  DWORD n = 0;
  std::size_t count = 0;
  for (HANDLE h : {HANDLE{nullptr}, HANDLE{&not_a_port}, closed}) {
    const BOOL results[] = {
        ClosePort(h),
        StartDoc(h),
        EndDocPort(h),
        WritePort(h, buffer, sizeof buffer, &n),
        ReadPort(h, buffer, sizeof buffer, &n),
        GetPrinterDataFromPort(h, 0, nullptr, nullptr, 0, nullptr, 0, &n),
        PortCalls(h).OpenChannel(),
        PortCalls(h).Write(std::span(buffer, 1), &count),
        PortCalls(h).TimedRead(std::span(buffer, 1), &count, 10),
    };
    for (BOOL r : results) EXPECT_FALSE(r);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // DocumentPrinter returns a pointer rather than a BOOL, so it is checked for nullptr instead.
    EXPECT_EQ(PortCalls(h).DocumentPrinter(), nullptr);
  }
}

// With a document open, a channel fails at once: the manual clock records no sleep, unlike a
// second document, which waits.
TEST_F(Port, ChannelIsRefusedAtOnceWhileADocumentIsOpen) {
  IdlePrinter();
  HANDLE port = Open();
  ASSERT_TRUE(StartDoc(port));
  const std::uint64_t before = clock.TotalSlept();
  SetLastError(0);
  EXPECT_FALSE(PortCalls(port).OpenChannel());
  EXPECT_EQ(GetLastError(), ERROR_BUSY);
  EXPECT_EQ(clock.TotalSlept(), before);
  ASSERT_TRUE(EndDocPort(port));
  EXPECT_TRUE(PortCalls(port).OpenChannel());
  EXPECT_TRUE(PortCalls(port).CloseChannel());
}

// The second start comes from another thread and waits one 5000 ms sleep on the manual clock. It
// then fails busy without the port monitor seeing a second start.
TEST_F(Port, SecondDocumentFromAnotherThreadWaitsFiveSecondsThenIsBusy) {
  IdlePrinter();
  HANDLE port = Open();
  ASSERT_TRUE(StartDoc(port));
  const std::size_t sleeps_before = clock.Sleeps().size();
  BOOL second = TRUE;
  DWORD error = 0;
  std::thread other([&] {
    second = StartDoc(port, 8);
    error = GetLastError();
  });
  other.join();
  EXPECT_FALSE(second);
  EXPECT_EQ(error, ERROR_BUSY);
  const std::vector<DWORD> sleeps = clock.Sleeps();
  EXPECT_EQ(std::vector<DWORD>(sleeps.begin() + sleeps_before, sleeps.end()),
            std::vector<DWORD>{5000});
  EXPECT_EQ(fake.start_docs, 1);
  EXPECT_TRUE(EndDocPort(port));
}

// A failing port still reports success, with written set to 0 each time; written starts at 99 to
// show that the 0 is set.
TEST_F(Port, WriteSucceedsWithNothingWrittenWhenThePortFails) {
  IdlePrinter();
  HANDLE port = Open();
  ASSERT_TRUE(StartDoc(port));
  fake.fail_write = true;
  BYTE data[] = {'r', 'a', 'w'};
  for (int call = 0; call < 3; ++call) {
    DWORD written = 99;
    EXPECT_TRUE(WritePort(port, data, sizeof data, &written));
    EXPECT_EQ(written, 0u);
  }
  fake.fail_write = false;
}

// A non-zero control code skips the printer query and goes to the port monitor. 19 is the length
// of the device id string, returned as bytes, and no command is written.
TEST_F(Port, DeviceControlCodesGoStraightToThePortMonitor) {
  fake.SetDeviceId("MFG:Orvane;SN:A123;");
  HANDLE port = Open();
  WCHAR out[32] = {};
  DWORD returned = 0;
  ASSERT_TRUE(GetPrinterDataFromPort(port, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0, out,
                                     sizeof out, &returned));
  EXPECT_EQ(returned, 19u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), returned), "MFG:Orvane;SN:A123;");
  EXPECT_EQ(fake.control_codes, std::vector<DWORD>{IOCTL_PAR_QUERY_DEVICE_ID});
  EXPECT_TRUE(fake.Writes().empty());
}

// Without the port monitor's printer-data call, both value names and control codes are
// unsupported, and nothing is sent to the printer.
TEST_F(Port, PrinterDataNeedsThePortMonitorsPrinterDataCall) {
  fake.no_get_printer_data = true;
  HANDLE port = Open();
  std::u16string name = u"CardCount";
  BYTE out[16];
  DWORD returned = 0;
  for (DWORD code : {DWORD{0}, IOCTL_PAR_QUERY_DEVICE_ID}) {
    SetLastError(0);
    EXPECT_FALSE(GetPrinterDataFromPort(port, code, code ? nullptr : name.data(), nullptr, 0,
                                        reinterpret_cast<WCHAR*>(out), sizeof out, &returned));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  }
  EXPECT_TRUE(fake.Writes().empty());
}

// A failing spooler open gives ERROR_INVALID_PRINTER_NAME. A failing port monitor start gives
// ERROR_DEVICE_NOT_CONNECTED and leaves no spooler handle open. A channel opens afterwards, so
// neither failure left a document behind.
TEST_F(Port, FailedDocumentStartsLeaveThePortFree) {
  IdlePrinter();
  HANDLE port = Open();
  spooler.fail_open = true;
  EXPECT_FALSE(StartDoc(port));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
  spooler.fail_open = false;
  fake.fail_start = true;
  EXPECT_FALSE(StartDoc(port));
  EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
  EXPECT_EQ(spooler.open_handles, 0);
  fake.fail_start = false;
  EXPECT_TRUE(PortCalls(port).OpenChannel());
  EXPECT_TRUE(PortCalls(port).CloseChannel());
}

// The document opens its printer with PRINTER_ACCESS_ADMINISTER. Ending it releases that handle
// and marks job 42 as sent to the printer exactly once.
TEST_F(Port, DocumentOpensThePrinterAndReportsItSent) {
  IdlePrinter();
  HANDLE port = Open();
  ASSERT_TRUE(StartDoc(port, 42));
  EXPECT_NE(PortCalls(port).DocumentPrinter(), nullptr);
  EXPECT_EQ(spooler.access.front(), PRINTER_ACCESS_ADMINISTER);
  ASSERT_TRUE(EndDocPort(port));
  EXPECT_EQ(PortCalls(port).DocumentPrinter(), nullptr);
  EXPECT_EQ(spooler.open_handles, 0);
  ASSERT_EQ(spooler.set_jobs.size(), 1u);
  EXPECT_EQ(spooler.set_jobs[0], std::make_pair(DWORD{42}, JOB_CONTROL_SENT_TO_PRINTER));
}

// A failed end keeps the document open, so channels stay busy until a retried end succeeds.
TEST_F(Port, FailedEndKeepsTheDocumentOpen) {
  IdlePrinter();
  HANDLE port = Open();
  ASSERT_TRUE(StartDoc(port));
  fake.fail_end = true;
  EXPECT_FALSE(EndDocPort(port));
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
  EXPECT_FALSE(PortCalls(port).OpenChannel());
  EXPECT_EQ(GetLastError(), ERROR_BUSY);
  fake.fail_end = false;
  EXPECT_TRUE(EndDocPort(port));
}

// A failed close keeps the port: its name stays busy and it still takes a document. Once it is
// really closed, the handle is unknown.
TEST_F(Port, FailedCloseKeepsThePortListedAndWorking) {
  IdlePrinter();
  HANDLE port = Open();
  fake.fail_close = true;
  EXPECT_FALSE(ClosePort(port));
  EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
  fake.fail_close = false;
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_BUSY);
  EXPECT_TRUE(StartDoc(port));
  EXPECT_TRUE(EndDocPort(port));
  EXPECT_TRUE(ClosePort(port));
  EXPECT_FALSE(ClosePort(port));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// Closing during a document succeeds. The later end returns TRUE without calling the port
// monitor's end, the handle is then unknown, and the name can be opened again.
TEST_F(Port, ClosingUnderAnOpenDocumentLetsItsEndFinishQuietly) {
  IdlePrinter();
  HANDLE port = Open();
  ASSERT_TRUE(StartDoc(port));
  ASSERT_TRUE(ClosePort(port));
  const int ends = fake.end_docs;
  EXPECT_TRUE(EndDocPort(port));
  EXPECT_EQ(fake.end_docs, ends);
  EXPECT_FALSE(StartDoc(port));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_NE(Open(), nullptr);
}

// Bytes written through PortCalls are answered by the fake, and ReadPort hands the answer back
// unchanged.
TEST_F(Port, ReadPassesThrough) {
  HANDLE port = Open();
  BYTE command[] = {0x1B, 0, 2, 'N', 'r'};
  fake.Answer("Nr", "ERR:1,");
  std::size_t written = 0;
  ASSERT_TRUE(PortCalls(port).Write(command, &written));
  BYTE buffer[16];
  DWORD n = 0;
  ASSERT_TRUE(ReadPort(port, buffer, sizeof buffer, &n));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), n), "ERR:1,");
}

// Eight threads open LPT1 in two spellings at once; exactly one wins and the other seven are
// refused busy.
TEST_F(Port, ThreadsOpeningOnePortNameGetItOnce) {
  constexpr int kThreads = 8;
  std::atomic<int> opened{0}, busy{0};
  std::vector<HANDLE> handles(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      MONITOR t = fake.table();
      std::u16string name = (i % 2) ? u"LPT1" : u"lpt1", printer = u"Orvane";
      if (OpenPortEx(name.data(), printer.data(), &handles[i], &t)) {
        ++opened;
      } else if (GetLastError() == ERROR_BUSY) {
        ++busy;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(opened.load(), 1);
  EXPECT_EQ(busy.load(), kThreads - 1);
  // Handles start null, so only those that an open set are closed.
  for (HANDLE h : handles) {
    if (h) {
      EXPECT_TRUE(ClosePort(h));
    }
  }
}

// Six threads try 50 channels each. inside counts the threads holding a channel, so two holders at
// once count as an overlap, and served checks that some channel opened.
TEST_F(Port, ChannelsFromManyThreadsNeverOverlap) {
  HANDLE port = Open();
  std::atomic<int> inside{0}, overlaps{0}, served{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&] {
      for (int k = 0; k < 50; ++k) {
        if (!PortCalls(port).OpenChannel()) continue;
        if (++inside > 1) ++overlaps;
        ++served;
        --inside;
        PortCalls(port).CloseChannel();
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_GT(served.load(), 0);
}

}  // namespace
}  // namespace langmon::testing
