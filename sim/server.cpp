/*
 * Start opens each configured endpoint, and Run then polls in one thread until the stop descriptor
 * becomes readable. Bytes from a host link go through Serve into the printer, and the part the
 * printer accepted is appended to the capture file. After every poll round, Flush sends whatever
 * the printer produced to the accepted connection, or to the pseudo-terminal when there is none.
 * One accepted connection is served at a time, and a control client is accepted and served within
 * the same round. Start must succeed before Run, and the destructor removes the paths it created.
 */
#include "sim/server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/ports/fd_io.h"
#include "sim/control.h"

namespace sim {
namespace {

// Upper bound of one wait, so due answers and printing move on.
constexpr int kMaxWaitMs = 500;

}  // namespace

Server::Server(Printer& printer, ServerOptions options)
    : printer_(printer), options_(std::move(options)) {}

Server::~Server() {
  // Each path is removed only when its listener or pseudo-terminal was actually opened, so after a
  // Start that failed early, no later option's path is unlinked.
  if (!options_.pty_link.empty() && pty_.master) ::unlink(options_.pty_link.c_str());
  if (unix_) ::unlink(options_.listen.c_str());
  if (control_) ::unlink(options_.control.c_str());
}

bool Server::Start(std::ostream& out, std::string& error) {
  if (!options_.capture.empty()) {
    capture_.reset(
        ::open(options_.capture.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (!capture_) {
      error = "cannot open capture file " + options_.capture;
      return false;
    }
  }
  if (!options_.tcp.empty()) {
    std::string where;
    if (!(tcp_ = ListenTcp(options_.tcp, where, error))) return false;
    out << "listening tcp " << where << std::endl;
  }
  if (!options_.listen.empty()) {
    if (!(unix_ = ListenUnix(options_.listen, error))) return false;
    out << "listening sim " << options_.listen << std::endl;
  }
  if (!options_.pty_link.empty()) {
    if (!OpenPty(options_.pty_link, pty_, error)) return false;
    // The link gets its own duplicate of the master descriptor while pty_.master stays open, and
    // pty_.master is what the destructor checks before removing the link path.
    pty_link_.emplace(UniqueFd(::dup(pty_.master.get())), Link::Kind::kRaw, "pty");
    out << "listening pty " << options_.pty_link << " -> " << pty_.slave_path << std::endl;
  }
  if (!options_.control.empty()) {
    if (!(control_ = ListenUnix(options_.control, error))) return false;
    // Whoever can reach the control socket can change the printer: only us.
    if (::chmod(options_.control.c_str(), 0600) != 0) {
      error = "cannot restrict " + options_.control;
      return false;
    }
    out << "control " << options_.control << std::endl;
  }
  return true;
}

void Server::Capture(std::span<const std::uint8_t> bytes) {
  // The result of WriteAll is not checked, so a failing capture write does not interrupt serving.
  if (capture_ && !bytes.empty()) platform::ports::WriteAll(capture_.get(), bytes, 1000);
}

// Answers go to whoever the printer is talking to now.
void Server::Flush() {
  auto out = printer_.TakeOutput();
  if (out.empty()) return;
  if (active_) {
    // A failed send ends the connection and tells the printer its host left, while a send to the
    // pseudo-terminal is not checked because the terminal stays.
    if (!active_->Send(out)) {
      active_.reset();
      printer_.HostGone();
    }
  } else if (pty_link_) {
    pty_link_->Send(out);
  }
}

void Server::Serve(Link& link) {
  Link::Input in = link.Pump();
  // The bytes between two job frames belong to the first of them. A
  // disconnect the printer asked for drops the rest.
  std::size_t at = 0;
  bool cut = false;
  // feed gives the printer the bytes from at to end and captures only what it took. Example: 100
  // bytes with jobs at offsets 40 and 70 feed 0 to 40, set the first job, feed 40 to 70, set the
  // second job, then feed 70 to 100. Once the printer takes less than it is offered, cut blocks
  // every later piece and job change. Empty pieces, such as one before a job at offset 0, are
  // skipped.
  auto feed = [&](std::size_t end) {
    if (cut || end <= at) return;
    std::span<const std::uint8_t> piece(in.data.data() + at, end - at);
    const std::size_t taken = printer_.Receive(piece);
    Capture(piece.first(taken));
    cut = taken < piece.size();
    at = end;
  };
  for (const auto& [offset, job] : in.jobs) {
    feed(offset);
    if (!cut) printer_.SetHostJob(job);
  }
  feed(in.data.size());
  if (in.device_id_query) link.SendDeviceId(printer_.DeviceId());
  const bool drop = printer_.DisconnectRequested() || in.closed;
  // Comparing addresses makes a drop on the pseudo-terminal link leave any accepted connection
  // alone.
  if (drop && active_ && &link == &*active_) {
    active_.reset();  // the pseudo-terminal stays: there is nothing to hang up
    printer_.HostGone();
  }
}

void Server::Accept(int listener, Link::Kind kind, const char* what) {
  // The host socket is non-blocking, and a failed accept leaves active_ as it was.
  UniqueFd fd(::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (fd) active_.emplace(std::move(fd), kind, what);
}

void Server::Run(int stop_fd) {
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({stop_fd, POLLIN, 0});
    if (control_) fds.push_back({control_.get(), POLLIN, 0});
    // One host at a time: while one is connected the others wait to be
    // accepted, and the pseudo-terminal's bytes wait in the terminal.
    if (active_) {
      fds.push_back({active_->fd(), POLLIN, 0});
    } else {
      if (tcp_) fds.push_back({tcp_.get(), POLLIN, 0});
      if (unix_) fds.push_back({unix_.get(), POLLIN, 0});
      if (pty_link_) fds.push_back({pty_link_->fd(), POLLIN, 0});
    }
    int wait = kMaxWaitMs;
    if (auto due = printer_.NextDueMs())
      wait = static_cast<int>(std::min<std::uint64_t>(*due, kMaxWaitMs));
    if (::poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR) return;
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      // The stop descriptor is first in fds, so it wins over any other descriptor that is ready in
      // the same round.
      if (p.fd == stop_fd) return;
      if (control_ && p.fd == control_.get()) {
        // Unlike a host connection, the control client's socket is blocking, and it is closed when
        // client goes out of scope after being served.
        UniqueFd client(::accept4(control_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client) ServeControlClient(client.get(), printer_);
      } else if (tcp_ && p.fd == tcp_.get()) {
        Accept(tcp_.get(), Link::Kind::kRaw, "tcp");
      } else if (unix_ && p.fd == unix_.get()) {
        Accept(unix_.get(), Link::Kind::kFramed, "sim");
      } else if (active_ && p.fd == active_->fd()) {
        Serve(*active_);
      } else if (pty_link_ && p.fd == pty_link_->fd()) {
        Serve(*pty_link_);
      }
    }
    // Flush runs after every round, timeouts included, so answers that became due without new
    // input still go out.
    Flush();
  }
}

}  // namespace sim
