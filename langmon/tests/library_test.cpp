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
#include <string>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/ports/ports.h"
#include "testing/temp_home.h"

extern char** environ;

namespace {

// The device model as a child process, serving one Unix socket.
class DeviceModel {
 public:
  DeviceModel(const std::string& socket, const std::string& state) {
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = testing_support::BuildDir() + "/bin/orvane-printer-sim";
    std::string args[] = {program, "--listen", socket, "--state", state};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(),
                    args[3].data(), args[4].data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Ready once it says it listens; a model that never does fails the test.
    std::string said;
    pollfd p{out[0], POLLIN, 0};
    while (pid_ > 0 && said.find("listening sim") == std::string::npos &&
           ::poll(&p, 1, 20000) == 1) {
      char buf[256];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      said.append(buf, static_cast<std::size_t>(n));
    }
    ready_ = said.find("listening sim") != std::string::npos;
    ::close(out[0]);
  }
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

class Library {
 public:
  Library() {
    const std::string path = testing_support::BuildDir() + "/lib/libOvqNTL.so";
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  ~Library() {
    if (handle_) ::dlclose(handle_);
  }
  PFN_InitializePrintMonitor entry() const {
    return handle_ ? reinterpret_cast<PFN_InitializePrintMonitor>(
                         ::dlsym(handle_, "InitializePrintMonitor"))
                   : nullptr;
  }

 private:
  void* handle_ = nullptr;
};

TEST(Library, QueriesTheDeviceModelThroughTheSimPort) {
  testing_support::TempHome home;
  const std::string socket = home.path() + "/sim.sock";
  const std::string state = home.path() + "/state.json";
  std::ofstream(state) << R"({"card_count": 42, "ribbon_type": 5, "ribbon_panels_left": 850,
      "serial": "ORV-7", "settings": [0,0,0,3,0,0,0,0,0,0,0,0,10,0,0,0,0,0,-2]})";
  DeviceModel model(socket, state);
  ASSERT_TRUE(model.ready());

  Library library;
  ASSERT_NE(library.entry(), nullptr) << ::dlerror();
  std::u16string root = u"System\\CurrentControlSet\\Control\\Print\\Monitors\\Orvane";
  MONITOREX* monitor = library.entry()(root.data());
  ASSERT_NE(monitor, nullptr);

  std::u16string port_name = platform::ToWide("sim:" + socket), printer = u"Orvane";
  const MONITOR* port_monitor = platform::ports::MonitorForPort(port_name.c_str());
  ASSERT_NE(port_monitor, nullptr);
  MONITOR table = *port_monitor;
  HANDLE port = nullptr;
  ASSERT_TRUE(monitor->Monitor.pfnOpenPortEx(port_name.data(), printer.data(), &port, &table))
      << GetLastError();

  auto request = [&](std::u16string name) {
    char out[4096] = {};
    DWORD returned = 0;
    if (!monitor->Monitor.pfnGetPrinterDataFromPort(port, 0, name.data(), nullptr, 0,
                                                    reinterpret_cast<WCHAR*>(out), sizeof out,
                                                    &returned)) {
      return std::string("failed ") + std::to_string(GetLastError());
    }
    return std::string(out);
  };
  const std::pair<const char16_t*, std::string> exact[] = {
      {u"CardCount", "42"},
      {u"RibbonInfo",
       "PartNumber=OR-KO500;OEMPartNumber=0;Grade=Premium;Type=5;Material=Resin/Overlay;"
       "PercentRemaining=85;"},
      {u"ConfigInfo", "MagModule=1;FlipperModule=1;"},
      {u"VersionInfo", "Firmware=2.1.4;"},
      {u"LCDInfo", "READY\r\nCARDS 42\r\n"},
      {u"MagData", "Track1=;Track2=;Track3=;"},
      {u"SerialNumber", "ORV-7"},
  };
  for (const auto& [name, text] : exact) EXPECT_EQ(request(name), text) << platform::ToUtf8(name);

  const std::string settings = request(u"CurrentSettings");
  EXPECT_TRUE(settings.starts_with("Image Darkness=0,-128,127,1;Print Top of Form=0,")) << settings;
  for (const char* part : {";Print Left of Form=3,-17,17,1;", ";Ribbon Tension=10,-128,127,1;",
                           ";Resin Heat Adjust=-2,-128,127,1;Flipper Home Offset=0,-5,5,1;"}) {
    EXPECT_NE(settings.find(part), std::string::npos) << part;
  }
  EXPECT_TRUE(settings.ends_with(";Flipper Prox Angle Offset=0,-128,127,1;")) << settings;

  EXPECT_TRUE(monitor->Monitor.pfnClosePort(port));
}

}  // namespace
