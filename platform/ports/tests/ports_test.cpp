// The port monitors against real peers: a loopback TCP listener, a
// pseudo-terminal standing in for a usblp node, a Unix socket speaking the
// sim framing, and a plain file.
#include "platform/ports/ports.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/ports/sim_frame.h"
#include "platform/ports/unique_fd.h"
#include "testing/temp_home.h"

namespace platform::ports {
namespace {

// Copies the characters of s into a byte vector, one byte per char; embedded NULs survive because
// string_view carries its own length.
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// Opens a named port through the monitor table that MonitorForPort picks for it, and closes it on
// destruction; each method forwards to one table entry with the handle.
class OpenPort {
 public:
  explicit OpenPort(const std::string& name) : name_(ToWide(name)) {
    table_ = MonitorForPort(name_.c_str());
    // With no matching monitor, table_ and handle_ stay null, so ok() is false and error() is 0; a
    // failed open captures the last error at once, before a later call can overwrite it.
    if (table_ != nullptr && !table_->pfnOpenPort(name_.data(), &handle_)) error_ = GetLastError();
  }
  ~OpenPort() {
    // Only a handle that was actually opened is closed; a failed open leaves nothing to release.
    if (handle_ != nullptr) table_->pfnClosePort(handle_);
  }
  bool ok() const { return handle_ != nullptr; }
  DWORD error() const { return error_; }
  bool Write(std::string_view s, DWORD* written = nullptr) {
    auto b = Bytes(s);
    DWORD n = 0;
    // written receives the monitor's count even when the write fails.
    BOOL r = table_->pfnWritePort(handle_, b.data(), static_cast<DWORD>(b.size()), &n);
    if (written) *written = n;
    return r != FALSE;
  }
  // Reads until want bytes came or a read failed; bounded by max_calls
  // reads of at most kReadPollMs each.
  std::string Read(std::size_t want, bool* failed = nullptr, int max_calls = 50) {
    std::string got;
    // Stops at want bytes or after max_calls reads, whichever comes first; a read returning zero
    // bytes still uses up a call, so Read(1, nullptr, 1) makes one read and may return "".
    for (int i = 0; i < max_calls && got.size() < want; ++i) {
      BYTE buf[256];
      DWORD n = 0;
      if (!table_->pfnReadPort(handle_, buf, sizeof buf, &n)) {
        if (failed) *failed = true;
        break;
      }
      // One read can take up to 256 bytes, so the result may run past want.
      got.append(reinterpret_cast<char*>(buf), n);
    }
    return got;
  }
  BOOL DeviceId(std::string& id, DWORD size = 256) {
    // The buffer has size/2+1 WCHARs, which covers size bytes; the answer comes back as n raw
    // bytes and is copied byte for byte.
    std::vector<WCHAR> out(size / 2 + 1);
    DWORD n = 0;
    BOOL r = table_->pfnGetPrinterDataFromPort(handle_, IOCTL_PAR_QUERY_DEVICE_ID, nullptr, nullptr,
                                               0, out.data(), size, &n);
    if (r) id.assign(reinterpret_cast<const char*>(out.data()), n);
    return r;
  }
  // Starts a document, or a channel as the language monitor opens one.
  bool Start(bool channel = false) {
    // A channel start passes a level-2 record flagged DI_CHANNEL; a plain document start passes
    // level 1 with no record.
    DOC_INFO_2W info{nullptr, nullptr, nullptr, DI_CHANNEL, 0};
    return table_->pfnStartDocPort(handle_, nullptr, 0, channel ? 2 : 1,
                                   channel ? reinterpret_cast<BYTE*>(&info) : nullptr) != FALSE;
  }
  bool End() { return table_->pfnEndDocPort(handle_) != FALSE; }
  // The port monitor's answer to the one-way query: 1, 0, or -1 on failure.
  int OneWay() {
    BYTE answer = 0xFF;
    DWORD n = 0;
    // The answer is a single byte in a one-byte buffer; anything other than exactly one byte
    // returned counts as failure.
    if (!table_->pfnGetPrinterDataFromPort(handle_, IOCTL_PORT_QUERY_ONE_WAY, nullptr, nullptr, 0,
                                           reinterpret_cast<WCHAR*>(&answer), 1, &n) ||
        n != 1) {
      return -1;
    }
    return answer;
  }
  const MONITOR* table() const { return table_; }
  HANDLE handle() const { return handle_; }

 private:
  WString name_;
  const MONITOR* table_ = nullptr;
  HANDLE handle_ = nullptr;
  DWORD error_ = 0;
};

// A loopback TCP peer that accepts one connection.
class TcpPeer {
 public:
  // sin_port is left zero by value-initialization, so the kernel picks a free port and getsockname
  // reads back which one it chose.
  TcpPeer() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&sa), len);
    ::listen(listener_.get(), 4);
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
  }
  std::string PortName() const { return "socket:127.0.0.1:" + std::to_string(port_); }
  // The port's open connects into the listen backlog, so OpenPort can run before Accept, and
  // Accept then takes that connection.
  void Accept() { conn_.reset(::accept(listener_.get(), nullptr, nullptr)); }
  std::string Receive(std::size_t n) {
    std::string s(n, '\0');
    std::size_t got = 0;
    // Loops because a stream read may return fewer bytes than asked; on end of stream or error it
    // returns what arrived, shorter than n.
    while (got < n) {
      ssize_t r = ::read(conn_.get(), s.data() + got, n - got);
      if (r <= 0) break;
      got += static_cast<std::size_t>(r);
    }
    s.resize(got);
    return s;
  }
  void Send(std::string_view s) {
    // An ASSERT inside a void helper ends only this function, not the calling test.
    ASSERT_EQ(::write(conn_.get(), s.data(), s.size()), ssize_t(s.size()));
  }
  // Closing the accepted socket ends the stream the port is reading.
  void Drop() { conn_.reset(); }

 private:
  UniqueFd listener_;
  UniqueFd conn_;
  int port_ = 0;
};

// Port names select a monitor by the kind before the colon. An unknown kind ("lpt1:") and names
// without that form are refused.
TEST(MonitorForPort, PicksByKind) {
  struct Case {
    const char16_t* name;
    bool known;
  };
  const Case cases[] = {
      {u"usb:/dev/usb/lp0", true}, {u"socket:10.0.0.1:9100", true},
      {u"file:/tmp/x", true},      {u"sim:/run/sim.sock", true},
      {u"lpt1:", false},           {u"usb", false},
      {u"USB001", false},
  };
  for (const auto& c : cases) {
    // Clears the last error so that ERROR_UNKNOWN_PORT below can only come from this lookup.
    SetLastError(0);
    const MONITOR* m = MonitorForPort(c.name);
    EXPECT_EQ(m != nullptr, c.known) << ToUtf8(c.name);
    if (m) {
      EXPECT_TRUE(m->pfnOpenPort && m->pfnStartDocPort && m->pfnWritePort && m->pfnReadPort &&
                  m->pfnEndDocPort && m->pfnClosePort && m->pfnGetPrinterDataFromPort);
    } else {
      EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
    }
  }
  // Different kinds get different tables.
  EXPECT_NE(MonitorForPort(u"usb:a"), MonitorForPort(u"sim:a"));
}

// A handle the monitor never issued is rejected; n starts at 7 to show that the written count is
// reset to 0.
TEST(Ports, UnknownHandleIsRefused) {
  const MONITOR* m = MonitorForPort(u"file:/x");
  int dummy = 0;
  DWORD n = 7;
  BYTE b[4] = {};
  EXPECT_FALSE(m->pfnWritePort(&dummy, b, 4, &n));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(m->pfnClosePort(&dummy));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(SocketPort, CarriesBytesBothWaysAndIsOneConnectionAtATime) {
  testing_support::TempHome home;
  TcpPeer peer;
  OpenPort port(peer.PortName());
  ASSERT_TRUE(port.ok()) << port.error();
  peer.Accept();
  DWORD written = 0;
  EXPECT_TRUE(port.Write(std::string_view("\x1b\x00\x02Nr", 5), &written));
  EXPECT_EQ(written, 5u);
  EXPECT_EQ(peer.Receive(5), std::string("\x1b\x00\x02Nr", 5));
  EXPECT_EQ(port.Read(1, nullptr, 1), "");  // nothing sent yet: success with 0 bytes
  peer.Send("ERR:0,0,0,0,0,17,");
  EXPECT_EQ(port.Read(17), "ERR:0,0,0,0,0,17,");
  std::string id;
  // The socket monitor has no device id and reports ERROR_NOT_SUPPORTED.
  EXPECT_FALSE(port.DeviceId(id));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);

  // While the first port holds the connection, a second open of the same name fails with
  // ERROR_BUSY.
  OpenPort second(peer.PortName());
  EXPECT_FALSE(second.ok());
  EXPECT_EQ(second.error(), ERROR_BUSY);
}

TEST(SocketPort, DroppedPeerFailsReadsAndWrites) {
  testing_support::TempHome home;
  TcpPeer peer;
  OpenPort port(peer.PortName());
  ASSERT_TRUE(port.ok());
  peer.Accept();
  // After the peer closes, a read fails rather than returning zero bytes, and a write fails with
  // ERROR_WRITE_FAULT.
  peer.Drop();
  bool failed = false;
  port.Read(1, &failed);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(port.Write("more"));
  EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
}

TEST(SocketPort, ClosedPortCanBeOpenedAgain) {
  testing_support::TempHome home;
  TcpPeer peer;
  {
    // The peer never accepts; this connection just sits in the backlog until first closes at the
    // end of this scope, which must free the name for the next open.
    OpenPort first(peer.PortName());
    ASSERT_TRUE(first.ok());
  }
  OpenPort again(peer.PortName());
  EXPECT_TRUE(again.ok()) << again.error();
}

TEST(SocketPort, NobodyListeningFailsTheOpen) {
  testing_support::TempHome home;
  std::string name;
  {
    TcpPeer gone;
    // The listener closes when gone leaves scope, so connects to its port are refused and the open
    // maps that to ERROR_DEVICE_NOT_CONNECTED.
    name = gone.PortName();
  }
  OpenPort port(name);
  EXPECT_FALSE(port.ok());
  EXPECT_EQ(port.error(), ERROR_DEVICE_NOT_CONNECTED);
}

TEST(FilePort, AppendsWritesAndReadsNothing) {
  testing_support::TempHome home;
  const std::string path = home.path() + "/out.prn";
  { std::ofstream(path) << "old|"; }
  // Without a document start, writes go after the existing "old|" content, and a read succeeds
  // with no bytes.
  OpenPort port("file:" + path);
  ASSERT_TRUE(port.ok()) << port.error();
  EXPECT_TRUE(port.Write("card data"));
  bool failed = false;
  EXPECT_EQ(port.Read(1, &failed, 1), "");
  EXPECT_FALSE(failed);
  std::stringstream ss;
  ss << std::ifstream(path).rdbuf();
  EXPECT_EQ(ss.str(), "old|card data");
}

TEST(FilePort, EachDocumentReplacesTheFileUnlessAppending) {
  testing_support::TempHome home;
  struct Case {
    const char* option;
    bool second_is_channel;
    std::string expected;
  } cases[] = {
      {"", false, "card 2"},
      // A channel is no document: it leaves the job before it alone.
      {"", true, "card 1|card 2"},
      {"?append", false, "old|card 1|card 2"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own numbered file, so one case's output cannot show up in the next.
    const std::string path = home.path() + "/out" + std::to_string(++n) + ".prn";
    { std::ofstream(path) << "old|"; }
    {
      OpenPort port("file:" + path + c.option);
      ASSERT_TRUE(port.ok()) << port.error();
      // Without ?append each document start empties the file, leaving only "card 2"; a channel
      // start does not, so "card 1|" stays but "old|" is gone; with ?append nothing is ever
      // emptied.
      ASSERT_TRUE(port.Start());
      EXPECT_TRUE(port.Write("card 1|"));
      EXPECT_TRUE(port.End());
      ASSERT_TRUE(port.Start(c.second_is_channel));
      EXPECT_TRUE(port.Write("card 2"));
      EXPECT_TRUE(port.End());
    }
    std::stringstream ss;
    ss << std::ifstream(path).rdbuf();
    EXPECT_EQ(ss.str(), c.expected) << c.option << (c.second_is_channel ? " channel" : "");
  }
}

TEST(Ports, OnlyTheFileIsOneWay) {
  testing_support::TempHome home;
  OpenPort file("file:" + home.path() + "/out.prn");
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_EQ(file.OneWay(), 1);
  TcpPeer peer;
  OpenPort socket(peer.PortName());
  ASSERT_TRUE(socket.ok()) << socket.error();
  peer.Accept();
  // A socket port reports two-way (0) and the file port one-way (1).
  EXPECT_EQ(socket.OneWay(), 0);
}

TEST(UsbPort, TalksThroughAPseudoTerminal) {
  testing_support::TempHome home;
  // The usual posix_openpt, grantpt, unlockpt, ptsname sequence yields a terminal pair; the port
  // opens the slave path as if it were the device node.
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY));
  ASSERT_TRUE(master);
  ASSERT_EQ(::grantpt(master.get()), 0);
  ASSERT_EQ(::unlockpt(master.get()), 0);
  const std::string slave_path = ::ptsname(master.get());
  UniqueFd slave(::open(slave_path.c_str(), O_RDWR | O_NOCTTY));
  // Raw mode stops the line discipline from translating or echoing bytes, so "\r\n" and the
  // control bytes pass through unchanged.
  termios t{};
  ::tcgetattr(slave.get(), &t);
  ::cfmakeraw(&t);
  ::tcsetattr(slave.get(), TCSANOW, &t);

  OpenPort port("usb:" + slave_path);
  ASSERT_TRUE(port.ok()) << port.error();
  const std::string cmd("\x1b\x00\x02NE\r\n", 7);
  EXPECT_TRUE(port.Write(cmd));
  std::string got(cmd.size(), '\0');
  // What the port writes to the slave arrives on the master.
  ASSERT_EQ(::read(master.get(), got.data(), got.size()), ssize_t(got.size()));
  EXPECT_EQ(got, cmd);
  ASSERT_EQ(::write(master.get(), "Ver:1.0,", 8), 8);
  // Bytes written to the master are what the port reads from the slave.
  EXPECT_EQ(port.Read(8), "Ver:1.0,");
  std::string id;
  // A terminal rejects the usblp id ioctl, which the usb monitor reports as ERROR_NOT_SUPPORTED.
  EXPECT_FALSE(port.DeviceId(id));
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
  // The device goes away: reads fail instead of waiting.
  slave.reset();
  master.reset();
  bool failed = false;
  // Limited to 5 calls, so a port that kept returning zero bytes fails this check instead of
  // hanging the test.
  port.Read(1, &failed, 5);
  EXPECT_TRUE(failed);
}

// A Unix-socket peer speaking the sim framing: answers the id query and
// echoes data frames back.
class SimPeer {
 public:
  // Binds and listens before starting the thread, so the port's connect finds the listener; the
  // thread serves exactly one connection.
  explicit SimPeer(const std::string& path)
      : path_(path), listener_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    // strncpy with size minus 1 keeps the zeroed last byte as the terminator; a longer path is
    // cut.
    std::strncpy(sa.sun_path, path.c_str(), sizeof sa.sun_path - 1);
    ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    ::listen(listener_.get(), 1);
    thread_ = std::thread([this] { Serve(); });
  }
  // join waits for Serve, which only ends when the connection closes, so the port must be closed
  // before the peer is destroyed.
  ~SimPeer() { thread_.join(); }

 private:
  void Serve() {
    UniqueFd c(::accept(listener_.get(), nullptr, nullptr));
    FrameDecoder d;
    std::uint8_t buf[512];
    ssize_t n;
    // One read may hold several frames or only part of one, so each chunk is fed in and every
    // complete frame is drained.
    while ((n = ::read(c.get(), buf, sizeof buf)) > 0) {
      d.Feed(std::span(buf, static_cast<std::size_t>(n)));
      while (auto f = d.Next()) {
        std::vector<std::uint8_t> reply;
        // Both frames go out in one write, so the port sees a data frame just before the id answer
        // it is waiting for.
        if (f->type == FrameType::kDeviceIdQuery) {
          // Data queued ahead of the id must not be lost by the port.
          reply = EncodeFrame(FrameType::kData, Bytes("early"));
          auto id = EncodeFrame(FrameType::kDeviceId, Bytes("MFG:Talvik;MDL:Orvane;SN:A123;"));
          reply.insert(reply.end(), id.begin(), id.end());
        } else {
          // Any other frame is echoed back as a data frame with the same payload.
          reply = EncodeFrame(FrameType::kData, f->payload);
        }
        // A failed write ends serving, which lets the destructor's join return.
        if (::write(c.get(), reply.data(), reply.size()) < 0) return;
      }
    }
  }
  std::string path_;
  UniqueFd listener_;
  std::thread thread_;
};

TEST(SimPort, FramesDataAndAnswersTheDeviceId) {
  testing_support::TempHome home;
  const std::string sock = home.path() + "/sim.sock";
  SimPeer peer(sock);
  {
    OpenPort port("sim:" + sock);
    ASSERT_TRUE(port.ok()) << port.error();
    std::string id;
    ASSERT_TRUE(port.DeviceId(id));
    EXPECT_EQ(id, "MFG:Talvik;MDL:Orvane;SN:A123;");
    // 8 bytes cannot hold the id, so the call fails with ERROR_INSUFFICIENT_BUFFER; the peer still
    // sent its "early" frame for this query.
    EXPECT_FALSE(port.DeviceId(id, 8));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_TRUE(port.Write("hello"));
    // Each id query had data queued ahead of its answer.
    EXPECT_EQ(port.Read(15), "earlyearlyhello");
  }
}

}  // namespace
}  // namespace platform::ports
