// The model behind its real transports, reached through the real port
// monitors: usb over the pseudo-terminal, raw TCP, and the sim socket.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/ports/fd_io.h"
#include "platform/ports/ports.h"
#include "sim/server.h"
#include "sim/tests/sim_test_util.h"
#include "testing/temp_home.h"

namespace sim {
namespace {

using namespace sim::testing;
using platform::ports::UniqueFd;

// The model serving on all transports from its own thread.
class RunningSim {
 public:
  // The TCP listener is given port 0, so the port actually used is learned from the listening line
  // Start writes. The four paths are the usb device, the sim socket, the control socket and the
  // capture file under the test's directory.
  explicit RunningSim(const std::string& dir)
      : printer_(PrinterState{}, {dir, "", 0}),
        server_(printer_, {"127.0.0.1:0", dir + "/lp0", dir + "/sim.sock", dir + "/ctl",
                           dir + "/capture.bin"}) {
    std::ostringstream lines;
    std::string error;
    started_ = server_.Start(lines, error);
    std::string line;
    std::istringstream in(lines.str());
    while (std::getline(in, line)) {
      if (line.rfind("listening tcp ", 0) == 0) tcp_ = line.substr(14);
    }
    // Run serves until a byte arrives on the pipe's read end. If the pipe cannot be made, no
    // thread starts and Stop does nothing.
    if (::pipe(stop_) == 0) thread_ = std::thread([this] { server_.Run(stop_[0]); });
  }
  ~RunningSim() { Stop(); }
  // Returns at once when no thread is running, so calling Stop in a test and then again from the
  // destructor is harmless. The pipe is closed only after the join, while Run no longer reads it.
  void Stop() {
    if (!thread_.joinable()) return;
    const char b = 1;
    [[maybe_unused]] auto n = ::write(stop_[1], &b, 1);
    thread_.join();
    ::close(stop_[0]);
    ::close(stop_[1]);
  }
  bool started() const { return started_; }
  const std::string& tcp() const { return tcp_; }
  Printer& printer() { return printer_; }  // only once stopped

 private:
  Printer printer_;
  Server server_;
  bool started_ = false;
  std::string tcp_;
  // The pipe's read and write ends; -1 until pipe() fills them.
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

// Drives a port monitor's function table the way a spooler would: open the port, start a document,
// write and read, end the document, close. The constructor counts as opened only when both the
// open and the start of document 1 succeed. The destructor ends and closes only when a handle was
// obtained.
class Port {
 public:
  explicit Port(const std::string& name) : name_(platform::ToWide(name)) {
    table_ = platform::ports::MonitorForPort(name_.c_str());
    opened_ = table_ && table_->pfnOpenPort(name_.data(), &h_) &&
              table_->pfnStartDocPort(h_, nullptr, 1, 1, nullptr);
  }
  ~Port() {
    if (h_) {
      table_->pfnEndDocPort(h_);
      table_->pfnClosePort(h_);
    }
  }
  bool opened() const { return opened_; }
  // A new document on the port, as the next job would start.
  bool Restart() {
    // Ending and starting a document (job 2) is how the reconnect test gets a dropped connection
    // back.
    table_->pfnEndDocPort(h_);
    return table_->pfnStartDocPort(h_, nullptr, 2, 1, nullptr) != FALSE;
  }
  // The monitor may accept fewer bytes than offered, so the loop moves on by the count it reports.
  // The first refused write ends it with false, and earlier parts may already have gone out.
  bool Write(const Bytes& b) {
    std::size_t at = 0;
    while (at < b.size()) {
      DWORD n = 0;
      auto* p = const_cast<BYTE*>(b.data() + at);
      if (!table_->pfnWritePort(h_, p, static_cast<DWORD>(b.size() - at), &n)) return false;
      at += n;
    }
    return true;
  }
  // Reads until an answer ending in want arrived; bounded to 30 polls.
  std::string ReadAnswer(const std::string& want_suffix) {
    std::string got;
    for (int i = 0; i < 30; ++i) {
      BYTE buf[512];
      DWORD n = 0;
      if (!table_->pfnReadPort(h_, buf, sizeof buf, &n)) break;
      got.append(reinterpret_cast<char*>(buf), n);
      if (got.size() >= want_suffix.size() &&
          got.compare(got.size() - want_suffix.size(), want_suffix.size(), want_suffix) == 0) {
        break;
      }
    }
    return got;
  }
  // The answer buffer is 1024 bytes. The n bytes reported are copied as narrow characters, so the
  // id is handled as bytes, not wide text.
  BOOL DeviceId(std::string& id) {
    WCHAR out[512] = {};
    DWORD n = 0;
    BOOL ok = table_->pfnGetPrinterDataFromPort(h_, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr, 0,
                                                out, sizeof out, &n);
    if (ok) id.assign(reinterpret_cast<const char*>(out), n);
    return ok;
  }

 private:
  platform::WString name_;
  const MONITOR* table_ = nullptr;
  HANDLE h_ = nullptr;
  bool opened_ = false;
};

// Dots 150 to 399 at level 12, in one record repeated over 30 lines, printed as a single-sided
// resin card.
Bytes TestCard() {
  std::vector<int> d(768, 0);
  for (int x = 150; x < 400; ++x) d[x] = 12;
  return SimpleCard(Record(d, 30));
}

// One model serves all three transports in turn, so the card count read from status field 5 keeps
// rising across them: 0 before the first card, 1 after it, then 1 and 2 on the next port, and so
// on. Only the sim socket answers the device-id query.
TEST(Transports, EachPortMonitorTalksToTheModel) {
  testing_support::TempHome home;
  RunningSim sim(home.path());
  ASSERT_TRUE(sim.started());
  ASSERT_FALSE(sim.tcp().empty());
  struct Case {
    std::string port;
    DWORD device_id_error;  // 0: the id carries the serial
  };
  const Case cases[] = {
      {"usb:" + home.path() + "/lp0", ERROR_NOT_SUPPORTED},
      {"socket:" + sim.tcp(), ERROR_NOT_SUPPORTED},
      {"sim:" + home.path() + "/sim.sock", 0},
  };
  // Every byte written on any transport, queries included, in the order sent.
  Bytes sent;
  int cards = 0;
  for (const auto& c : cases) {
    Port port(c.port);
    ASSERT_TRUE(port.opened()) << c.port << " " << GetLastError();
    const Bytes query = Cmd("Nr");
    ASSERT_TRUE(port.Write(query)) << c.port;
    sent = sent + query;
    const std::string status = port.ReadAnswer(",");
    EXPECT_EQ(status.rfind("ERR:0,0,", 0), 0u) << c.port << ": " << status;
    EXPECT_EQ(Field(status, 5), std::to_string(cards)) << c.port;
    ASSERT_TRUE(port.Write(TestCard())) << c.port;
    sent = sent + TestCard();
    ++cards;
    std::string id;
    if (c.device_id_error == 0) {
      ASSERT_TRUE(port.DeviceId(id)) << c.port;
      EXPECT_NE(id.find("SN:ORV0000001;"), std::string::npos) << id;
    } else {
      EXPECT_FALSE(port.DeviceId(id));
      EXPECT_EQ(GetLastError(), c.device_id_error) << c.port;
    }
    // The card has been taken in once the next answer shows it.
    ASSERT_TRUE(port.Write(query));
    sent = sent + query;
    EXPECT_EQ(Field(port.ReadAnswer(","), 5), std::to_string(cards)) << c.port;
  }
  // The server thread must be stopped before the card files and the capture are read.
  sim.Stop();
  for (int n = 1; n <= cards; ++n) {
    char name[32];
    // The first card gives "/card-0001", checked as a front picture and a JSON file.
    std::snprintf(name, sizeof name, "/card-%04d", n);
    EXPECT_TRUE(std::filesystem::exists(home.path() + name + "-front.png")) << n;
    EXPECT_TRUE(std::filesystem::exists(home.path() + name + ".json")) << n;
  }
  // The capture holds the printer data of every transport, unframed.
  std::ifstream capture(home.path() + "/capture.bin", std::ios::binary);
  const Bytes captured((std::istreambuf_iterator<char>(capture)), std::istreambuf_iterator<char>());
  // The capture must equal the concatenation of all three transports' writes, status queries as
  // well as cards.
  EXPECT_EQ(captured, sent);
}

// A raw client socket for the tests that need two hosts at once.
UniqueFd ConnectTcp(const std::string& host_port) {
  const auto colon = host_port.rfind(':');
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(static_cast<std::uint16_t>(std::stoi(host_port.substr(colon + 1))));
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return {};
  return fd;
}

// Reads what arrives within the time-out (one read).
std::string ReadWithin(int fd, int timeout_ms) {
  char buf[512];
  auto r = platform::ports::ReadSome(
      fd, std::span(reinterpret_cast<std::uint8_t*>(buf), sizeof buf), timeout_ms);
  return std::string(buf, r.bytes);
}

// Sends one line on the control socket and gathers reads of up to one second each until a newline
// arrives, at most 20 of them. A failed connect or write gives "".
std::string Control(const std::string& dir, const std::string& line) {
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  const std::string path = dir + "/ctl";
  std::memcpy(sa.sun_path, path.data(), path.size());
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return "";
  const std::string request = line + "\n";
  if (::write(fd.get(), request.data(), request.size()) < 0) return "";
  std::string answer;
  for (int i = 0; i < 20 && answer.find('\n') == std::string::npos; ++i)
    answer += ReadWithin(fd.get(), 1000);
  return answer;
}

// The query Cmd("Nr") is 5 bytes. The second host's query is written while the first host is
// connected. It gets no answer until the first connection closes, and then that earlier query is
// answered.
TEST(Transports, ServesOneHostAtATime) {
  testing_support::TempHome home;
  RunningSim sim(home.path());
  ASSERT_TRUE(sim.started());
  UniqueFd first = ConnectTcp(sim.tcp());
  ASSERT_TRUE(first);
  const Bytes query = Cmd("Nr");
  // The first host is served...
  ASSERT_EQ(::write(first.get(), query.data(), query.size()), 5);
  EXPECT_EQ(ReadWithin(first.get(), 3000).rfind("ERR:", 0), 0u);
  // ...and a second one waits until the first has gone.
  UniqueFd second = ConnectTcp(sim.tcp());
  ASSERT_TRUE(second);
  ASSERT_EQ(::write(second.get(), query.data(), query.size()), 5);
  ASSERT_EQ(::write(first.get(), query.data(), query.size()), 5);
  EXPECT_EQ(ReadWithin(first.get(), 3000).rfind("ERR:", 0), 0u);
  // A zero time-out checks only that no answer is already waiting.
  EXPECT_EQ(ReadWithin(second.get(), 0), "");
  first.reset();
  EXPECT_EQ(ReadWithin(second.get(), 3000).rfind("ERR:", 0), 0u);
}

// For the TCP and sim sockets, the control socket makes the model hang up after 3 bytes. The
// setting is sent again before each transport. The next write must then fail, and a new document
// must reconnect and get a status answer.
TEST(Transports, DroppedConnectionFailsThePortAndTheNextDocumentReconnects) {
  testing_support::TempHome home;
  RunningSim sim(home.path());
  ASSERT_TRUE(sim.started());
  for (const std::string& name : {"socket:" + sim.tcp(), "sim:" + home.path() + "/sim.sock"}) {
    // The control socket answers in JSON; the test needs "ok":true.
    ASSERT_NE(Control(home.path(), "set disconnect-after=3").find("\"ok\":true"),
              std::string::npos);
    Port port(name);
    ASSERT_TRUE(port.opened()) << name;
    ASSERT_TRUE(port.Write(Cmd("Nr"))) << name;
    // The model took 3 bytes and hung up: reads fail, no answer comes.
    EXPECT_EQ(port.ReadAnswer(","), "") << name;
    EXPECT_FALSE(port.Write(Cmd("Nr"))) << name;
    ASSERT_TRUE(port.Restart()) << name;
    ASSERT_TRUE(port.Write(Cmd("Nr"))) << name;
    EXPECT_EQ(port.ReadAnswer(",").rfind("ERR:", 0), 0u) << name;
  }
}

}  // namespace
}  // namespace sim
