/*
 * Serves the control socket and provides its command-line client. The server reads one request
 * line with ReadLine, under one shared deadline and a length cap. HandleControlLine runs that
 * line, applying each KEY=VALUE through Printer::Set in order and answering with
 * Printer::Describe. ServeControlClient writes the answer back as one JSON line. RunControlClient
 * joins its words into one request, sends it, reads one answer line, and prints the state or the
 * error.
 */
#include "sim/control.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <sstream>

#include "platform/ports/fd_io.h"
#include "platform/ports/unique_fd.h"

namespace sim {
namespace {

// A request with no newline within 16 KiB fails.
constexpr std::size_t kMaxLine = 16 * 1024;
constexpr int kTimeoutMs = 2000;

nlohmann::json Failure(const std::string& error) { return {{"ok", false}, {"error", error}}; }

// Reads up to the first newline (not included), within kTimeoutMs in all:
// a client that trickles bytes cannot hold the printer up.
bool ReadLine(int fd, std::string& line) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole line; each read waits only for the time still left.
  const auto deadline = Clock::now() + std::chrono::milliseconds(kTimeoutMs);
  line.clear();
  std::uint8_t buf[1024];
  while (line.size() < kMaxLine) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    auto r = platform::ports::ReadSome(fd, buf, static_cast<int>(left));
    // An error after some bytes arrived returns that partial line. Zero bytes without an error, or
    // any stop with nothing read, returns false.
    if (r.error != 0 || r.bytes == 0) return !line.empty() && r.error != 0;  // EOF ends a line
    line.append(reinterpret_cast<char*>(buf), r.bytes);
    if (auto nl = line.find('\n'); nl != std::string::npos) {
      // Anything after the first newline is dropped: one request per connection.
      line.resize(nl);
      return true;
    }
  }
  return false;
}

bool WriteText(int fd, const std::string& text) {
  return platform::ports::WriteAll(
             fd, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
             kTimeoutMs)
             .error == 0;
}

}  // namespace

std::string HandleControlLine(Printer& printer, const std::string& line) {
  std::istringstream words(line);
  std::string verb;
  words >> verb;
  if (verb == "set") {
    std::string word;
    bool any = false;
    while (words >> word) {
      any = true;
      const auto eq = word.find('=');
      const std::string key = word.substr(0, eq);
      // A bare "clear" is passed on with an empty value.
      const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
      if (eq == std::string::npos && key != "clear")
        return Failure(key + ": expected KEY=VALUE").dump();
      std::string error;
      // Changes before a bad one stay made, as they would when typed one by one.
      if (!printer.Set(key, value, error)) return Failure(error).dump();
    }
    // A "set" with no words after it is refused.
    if (!any) return Failure("set needs KEY=VALUE").dump();
  } else if (verb != "get") {
    return Failure("expected get or set").dump();
  }
  // Words after "get" are ignored; "get" and a successful "set" both answer with the full state.
  return nlohmann::json{{"ok", true}, {"state", printer.Describe()}}.dump();
}

void ServeControlClient(int fd, Printer& printer) {
  std::string line;
  const std::string answer =
      ReadLine(fd, line) ? HandleControlLine(printer, line) : Failure("no request line").dump();
  WriteText(fd, answer + "\n");
}

int RunControlClient(const std::string& socket_path, const std::vector<std::string>& request) {
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  // There must be room for the terminating NUL; the zero-initialised address supplies it.
  if (socket_path.size() >= sizeof sa.sun_path) {
    std::cerr << "socket path too long\n";
    return 2;
  }
  std::memcpy(sa.sun_path, socket_path.data(), socket_path.size());
  platform::ports::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
    std::cerr << "cannot connect to " << socket_path << "\n";
    return 2;
  }
  std::string line;
  // Words are joined by single spaces: {"set","a=1","b=2"} becomes "set a=1 b=2".
  for (const auto& word : request) line += (line.empty() ? "" : " ") + word;
  std::string answer;
  if (!WriteText(fd.get(), line + "\n") || !ReadLine(fd.get(), answer)) {
    std::cerr << "no answer from " << socket_path << "\n";
    return 2;
  }
  // Parsing without exceptions marks bad JSON as discarded.
  auto j = nlohmann::json::parse(answer, nullptr, false);
  // Exit codes: 2 when connecting or transport fails, 1 when the answer is bad or refused, 0 on
  // success.
  if (j.is_discarded() || !j.value("ok", false)) {
    std::cerr << (j.is_discarded() ? std::string("bad answer") : j.value("error", "failed"))
              << "\n";
    return 1;
  }
  std::cout << j["state"].dump(2) << "\n";
  return 0;
}

}  // namespace sim
