// The model's event loop: listeners, the one host connection it serves at
// a time, the pseudo-terminal, the control socket, and the capture file.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>

#include "sim/link.h"
#include "sim/listeners.h"
#include "sim/printer.h"

namespace sim {

struct ServerOptions {
  std::string tcp;  // HOST:PORT
  std::string pty_link;
  std::string listen;  // Unix socket of the sim port
  std::string control;
  std::string capture;
};

class Server {
 public:
  Server(Printer& printer, ServerOptions options);
  ~Server();
  // Opens everything and writes one line per listener to out.
  bool Start(std::ostream& out, std::string& error);
  // Serves until stop becomes readable (a byte written to it) .
  void Run(int stop_fd);

 private:
  void Accept(int listener, Link::Kind kind, const char* what);
  void Serve(Link& link);
  void Flush();
  void Capture(std::span<const std::uint8_t> bytes);

  Printer& printer_;
  ServerOptions options_;
  UniqueFd tcp_, unix_, control_, capture_;
  Pty pty_;
  std::optional<Link> pty_link_;
  std::optional<Link> active_;
};

}  // namespace sim
