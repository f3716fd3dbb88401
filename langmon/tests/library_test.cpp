// The built libOvqNTL.so, loaded as the spooler loads it, on a sim: port to
// a running device model: every query object's text as the programs get it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "langmon/tests/reference_shifter.h"
#include "langmon/tests/stream_builder.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/ports/ports.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"
#include "testing/temp_home.h"

// The process environment, handed to posix_spawn so the device model starts with the same
// variables as the test.
extern char** environ;

namespace {

// The device model as a child process, serving one Unix socket.
class DeviceModel {
 public:
  // Spawns the model with its standard output on a pipe, then waits for it to say it listens. Any
  // step that fails leaves ready() false, and a failed pipe also leaves no child.
  DeviceModel(const std::string& socket, const std::string& state, const std::string& capture) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, and the child drops the read end,
    // so only the parent reads.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = testing_support::BuildDir() + "/bin/orvane-printer-sim";
    std::string args[] = {program, "--listen", socket, "--state", state, "--capture", capture};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(),
                    args[4].data(), args[5].data(), args[6].data(), nullptr};
    // A failed spawn sets pid_ to -1, so the read loop is skipped and the destructor kills
    // nothing.
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Ready once it says it listens; a model that never does fails the test.
    std::string said;
    // Each wait for output is capped at 20000 ms; a timeout or a poll error ends the loop with
    // ready_ false.
    pollfd p{out[0], POLLIN, 0};
    while (pid_ > 0 && said.find("listening sim") == std::string::npos &&
           ::poll(&p, 1, 20000) == 1) {
      char buf[256];
      // The parent's copy of the write end is closed above, so a child that exits makes read
      // return 0, which ends the loop.
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      said.append(buf, static_cast<std::size_t>(n));
    }
    // The text gathered so far is searched as a whole, so the phrase counts even when it arrives
    // split across two reads.
    ready_ = said.find("listening sim") != std::string::npos;
    ::close(out[0]);
  }
  // Stops the model with SIGTERM and reaps it with waitpid, so once the object is gone the process
  // has ended and its capture file can be read.
  ~DeviceModel() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// RTLD_NOW resolves every symbol at load, so an unresolved one makes dlopen fail. RTLD_LOCAL keeps
// the library's symbols from serving later loads.
class Loaded {
 public:
  Loaded() {
    const std::string path = testing_support::BuildDir() + "/lib/libOvqNTL.so";
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  ~Loaded() {
    if (handle_) ::dlclose(handle_);
  }
  // nullptr when the library did not load or lacks InitializePrintMonitor; callers print dlerror()
  // for the reason.
  PFN_InitializePrintMonitor entry() const {
    return handle_ ? reinterpret_cast<PFN_InitializePrintMonitor>(
                         ::dlsym(handle_, "InitializePrintMonitor"))
                   : nullptr;
  }

 private:
  void* handle_ = nullptr;
};

// A printer on the port, with the driver the monitor's printers use; the
// open printer handle, or nullptr.
HANDLE AddPrinterOn(const std::string& port, std::u16string& printer) {
  ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
  // The port is registered first, then the driver, then a level-2 printer that names both; the
  // first failure returns nullptr.
  if (!platform::spooler::AddPort(port, "")) return nullptr;
  DRIVER_INFO_3W driver{};
  driver.cVersion = 3;
  driver.pName = const_cast<WCHAR*>(u"Orvane");
  driver.pDriverPath = const_cast<WCHAR*>(u"/opt/orvane/lib/libOvqNTdu.so");
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver))) return nullptr;
  platform::WString wide_port = platform::ToWide(port);
  PRINTER_INFO_2W info{};
  info.pPrinterName = printer.data();
  info.pPortName = wide_port.data();
  info.pDriverName = driver.pName;
  return AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
}

// The monitor loaded from the build, on a sim: port to a running model whose
// "Print Left of Form" is 3.
class Library : public ::testing::Test {
 protected:
  // The state is written before the spawn, since the model is started on that file. Its fourth
  // settings entry, 3, is the Print Left of Form value that the class comment names.
  void SetUp() override {
    std::ofstream(state_) << R"({"card_count": 42, "ribbon_type": 5, "ribbon_panels_left": 850,
        "serial": "ORV-7", "settings": [0,0,0,3,0,0,0,0,0,0,0,0,10,0,0,0,0,0,-2]})";
    model_ = std::make_unique<DeviceModel>(socket_, state_, capture_);
    ASSERT_TRUE(model_->ready());
    ASSERT_NE(library_.entry(), nullptr) << ::dlerror();
    std::u16string root = u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Orvane";
    // The entry point gets a non-empty registry root, which RegistryRootIsRequired shows it needs,
    // and returns the monitor's function table.
    monitor_ = library_.entry()(root.data());
    ASSERT_NE(monitor_, nullptr);
    // The platform's port monitor for a sim: name supplies the MONITOR table that OpenPortEx
    // receives; it is copied into table_ first.
    const MONITOR* port_monitor = platform::ports::MonitorForPort(port_name_.c_str());
    ASSERT_NE(port_monitor, nullptr);
    table_ = *port_monitor;
    ASSERT_TRUE(
        monitor_->Monitor.pfnOpenPortEx(port_name_.data(), printer_.data(), &port_, &table_))
        << GetLastError();
  }
  void TearDown() override {
    if (port_) {
      EXPECT_TRUE(monitor_->Monitor.pfnClosePort(port_));
    }
  }

  // Asks for one named value with control code 0, into a zeroed 4096-byte buffer read up to its
  // first zero byte. A failed call becomes "failed" plus the error number, so the mismatch shows
  // in the comparison.
  std::string Request(std::u16string name) {
    char out[4096] = {};
    DWORD returned = 0;
    if (!monitor_->Monitor.pfnGetPrinterDataFromPort(port_, 0, name.data(), nullptr, 0,
                                                     reinterpret_cast<WCHAR*>(out), sizeof out,
                                                     &returned)) {
      return "failed " + std::to_string(GetLastError());
    }
    return std::string(out);
  }

  // A printer of the platform's spooler for the document to report to.
  HANDLE AddPrinter() { return AddPrinterOn("file:" + home_.path() + "/unused.bin", printer_); }

  // home_ is declared first so the path members below, which are built from it, are initialised
  // after it.
  testing_support::TempHome home_;
  const std::string socket_ = home_.path() + "/sim.sock";
  const std::string state_ = home_.path() + "/state.json";
  const std::string capture_ = home_.path() + "/capture.bin";
  std::unique_ptr<DeviceModel> model_;
  Loaded library_;
  MONITOREX* monitor_ = nullptr;
  std::u16string port_name_ = platform::ToWide("sim:" + socket_);
  std::u16string printer_ = u"Orvane";
  MONITOR table_{};
  HANDLE port_ = nullptr;
};

// Each named value is compared whole; card_count 42 from the state file appears in CardCount,
// StatusInfo and LCDInfo.
TEST_F(Library, QueriesTheDeviceModelThroughTheSimPort) {
  const std::pair<const char16_t*, std::string> exact[] = {
      {u"CardCount", "42"},
      {u"StatusInfo",
       "Busy=0;Error=0;Status=0;Print=0;Secure=0;Count=42;PrinterError=1;PrinterStatus=-1;"},
      {u"RibbonInfo",
       "PartNumber=OR-KO500;OEMPartNumber=TV-800017-05;Grade=Premium;Type=5;Material=Resin/Overlay;"
       "PercentRemaining=85;"},
      {u"ConfigInfo", "MagModule=1;FlipperModule=1;"},
      {u"VersionInfo", "Firmware=2.1.4;"},
      {u"LCDInfo", "READY\r\nCARDS 42\r\n"},
      {u"MagData", "Track1=;Track2=;Track3=;"},
      {u"SerialNumber", "ORV-7"},
  };
  for (const auto& [name, text] : exact) EXPECT_EQ(Request(name), text) << platform::ToUtf8(name);

  // CurrentSettings is long, so only its start, three inner pieces and its end are checked. The
  // inner pieces carry the state's non-zero settings 3, 10 and -2.
  const std::string settings = Request(u"CurrentSettings");
  EXPECT_TRUE(settings.starts_with("Image Darkness=0,-128,127,1;Print Top of Form=0,")) << settings;
  for (const char* part : {";Print Left of Form=3,-17,17,1;", ";Ribbon Tension=10,-128,127,1;",
                           ";Resin Heat Adjust=-2,-128,127,1;Flipper Home Offset=0,-5,5,1;"}) {
    EXPECT_NE(settings.find(part), std::string::npos) << part;
  }
  EXPECT_TRUE(settings.ends_with(";Flipper Prox Angle Offset=0,-128,127,1;")) << settings;
}

// The card is printed as a job, and the model's capture must hold it with every print line moved
// by the Print Left of Form of 3, as ReferenceShift computes.
TEST_F(Library, CardReachesTheModelWithEveryLineShifted) {
  namespace t = langmon::testing;
  HANDLE printer = AddPrinter();
  ASSERT_NE(printer, nullptr) << GetLastError();
  t::Stream card = t::Block(t::Command("XZ"));
  t::Append(card, t::Block(t::Command("J\x02\x7f")));
  t::Append(card, t::PanelBlock(40));
  t::Append(card, t::Block(t::Command("j")));
  const t::Stream expected = t::ReferenceShift(card, 3);
  // A card that the shift leaves unchanged would let the test pass without any shifting, so the
  // expected stream must differ.
  ASSERT_NE(expected, card);

  ASSERT_TRUE(monitor_->Monitor.pfnStartDocPort(port_, printer_.data(), 5, 1, nullptr))
      << GetLastError();
  // The card goes in 4096-byte buffers, and each buffer is written until WritePort has taken all
  // of it, since one call may report fewer bytes than offered.
  for (std::size_t at = 0; at < card.size(); at += 4096) {
    t::Stream buffer(card.begin() + static_cast<long>(at),
                     card.begin() + static_cast<long>(std::min(card.size(), at + 4096)));
    for (std::size_t done = 0; done < buffer.size();) {
      DWORD written = 0;
      ASSERT_TRUE(monitor_->Monitor.pfnWritePort(
          port_, buffer.data() + done, static_cast<DWORD>(buffer.size() - done), &written));
      done += written;
    }
  }
  ASSERT_TRUE(monitor_->Monitor.pfnEndDocPort(port_));
  // The port is closed here and port_ cleared so TearDown does not close it twice; resetting
  // model_ ends the model before its capture is read.
  EXPECT_TRUE(monitor_->Monitor.pfnClosePort(port_));
  port_ = nullptr;
  model_.reset();

  // The model also received the monitor's queries, the only frames here
  // with the letter N.
  std::ifstream in(capture_, std::ios::binary);
  const t::Stream received((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  t::Stream data;
  // Five-byte frames of 0x1B, 0, 2, 'N' and one more byte are the monitor's queries, like the
  // fixture's Nr, NR and NE. They are dropped, and every other byte is kept as card data.
  for (std::size_t i = 0; i < received.size();) {
    if (i + 5 <= received.size() && received[i] == 0x1B && received[i + 1] == 0 &&
        received[i + 2] == 2 && received[i + 3] == 'N') {
      i += 5;
    } else {
      data.push_back(received[i++]);
    }
  }
  EXPECT_EQ(data, expected);

  // Reads a value the monitor stored on the printer, keeping all needed bytes, including a
  // trailing zero when the value has one.
  auto stored = [&](const char16_t* name) {
    BYTE value[256] = {};
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(printer, name, &type, value, sizeof value, &needed) != ERROR_SUCCESS) {
      return std::string("missing");
    }
    return std::string(reinterpret_cast<char*>(value), needed);
  };
  // std::string("1", 2) is the two bytes '1' and zero; CardCount "43" is one more than the model's
  // 42, also with its trailing zero.
  EXPECT_EQ(stored(u"PrinterError"), std::string("1", 2));
  EXPECT_EQ(stored(u"CardCount"), std::string("43", 3));
  EXPECT_EQ(stored(u"RibbonInfo").substr(0, 20), "PartNumber=OR-KO500;");
  ClosePrinter(printer);
}

// The built monitor on a file: port, which says it is one-way: each card goes
// into the file exactly as it came (a status or settings query would have
// left its command in the file), and the next job replaces the file.
TEST(LibraryOnFile, CardsGoThroughUnaskedAndEachJobReplacesTheFile) {
  namespace t = langmon::testing;
  // Runs without the device model, on a file: port under a temporary home directory.
  testing_support::TempHome home;
  Loaded library;
  ASSERT_NE(library.entry(), nullptr) << ::dlerror();
  std::u16string root = u"Orvane";
  MONITOREX* monitor = library.entry()(root.data());
  ASSERT_NE(monitor, nullptr);
  const std::string path = home.path() + "/cards.prn";
  std::u16string port_name = platform::ToWide("file:" + path);
  std::u16string printer_name = u"Desk";
  HANDLE printer = AddPrinterOn("file:" + path, printer_name);
  ASSERT_NE(printer, nullptr) << GetLastError();
  // The table comes from the platform's port monitor for the file: name, as SetUp does for sim:.
  MONITOR table = *platform::ports::MonitorForPort(port_name.c_str());
  HANDLE port = nullptr;
  ASSERT_TRUE(monitor->Monitor.pfnOpenPortEx(port_name.data(), printer_name.data(), &port, &table));

  // Writes one card as the given job; ASSERT_GT stops a port that keeps taking zero bytes from
  // looping forever.
  auto print = [&](const t::Stream& card, DWORD job) {
    ASSERT_TRUE(monitor->Monitor.pfnStartDocPort(port, printer_name.data(), job, 1, nullptr));
    t::Stream buffer = card;
    for (std::size_t done = 0; done < buffer.size();) {
      DWORD written = 0;
      ASSERT_TRUE(monitor->Monitor.pfnWritePort(
          port, buffer.data() + done, static_cast<DWORD>(buffer.size() - done), &written));
      ASSERT_GT(written, 0u);
      done += written;
    }
    ASSERT_TRUE(monitor->Monitor.pfnEndDocPort(port));
  };
  auto file = [&] {
    std::ifstream in(path, std::ios::binary);
    return t::Stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  // The second card is shorter than the first: one panel block instead of three, and no closing j
  // block. A file overwritten without truncation would keep the first card's tail and fail the
  // second comparison.
  t::Stream first = t::Block(t::Command("XZ"));
  t::Append(first, t::PanelBlock(3));
  t::Append(first, t::Block(t::Command("j")));
  t::Stream second = t::Block(t::Command("XZ"));
  t::Append(second, t::PanelBlock(1));
  print(first, 1);
  EXPECT_EQ(file(), first);
  print(second, 2);
  EXPECT_EQ(file(), second);

  // Nothing can be asked of the port.
  char out[256] = {};
  DWORD returned = 0;
  std::u16string value = u"CardCount";
  // The query on the one-way port fails, and the unchanged file shows that no query command
  // reached it.
  EXPECT_FALSE(monitor->Monitor.pfnGetPrinterDataFromPort(
      port, 0, value.data(), nullptr, 0, reinterpret_cast<WCHAR*>(out), sizeof out, &returned));
  EXPECT_EQ(file(), second);
  EXPECT_TRUE(monitor->Monitor.pfnClosePort(port));
  ClosePrinter(printer);
}

}  // namespace
