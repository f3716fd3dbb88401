// orvane-printer-sim: the Orvane printer as a program.
//   orvane-printer-sim [--tcp HOST:PORT] [--pty LINK] [--listen SOCKET]
//                      [--state FILE] [--out DIR] [--capture FILE]
//                      [--control SOCKET] [--print-ms N]
//   orvane-printer-sim ctl SOCKET get|set KEY=VALUE...
#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <csignal>
#include <filesystem>
#include <iostream>

#include "sim/control.h"
#include "sim/printer.h"
#include "sim/server.h"

namespace {

// Write end of the stop pipe; it stays -1 until RunPrinter sets it, which happens before the
// handlers are installed.
int g_stop_write = -1;

void OnStopSignal(int) {
  const char byte = 1;
  // write is async-signal-safe; the byte makes stop[0], which server.Run is given, readable. The
  // result is ignored, as a handler can do nothing about a failure.
  [[maybe_unused]] auto n = ::write(g_stop_write, &byte, 1);
}

int RunPrinter(const sim::ServerOptions& server_options, const std::string& state_path,
               const std::string& out_dir, std::uint32_t print_ms) {
  sim::PrinterState state;
  std::string error;
  // LoadState succeeds without changing the defaults when no file exists at the path; an
  // unreadable or invalid file stops startup.
  if (!state_path.empty() && !sim::LoadState(state_path, state, error)) {
    std::cerr << "orvane-printer-sim: " << error << "\n";
    return 1;
  }
  if (!out_dir.empty()) {
    std::error_code ec;
    // A failure is ignored here; it shows up later, when FinishPrinting cannot write the card
    // files and records the error.
    std::filesystem::create_directories(out_dir, ec);
  }
  sim::Printer printer(state, {out_dir, state_path, print_ms});
  sim::Server server(printer, server_options);
  if (!server.Start(std::cout, error)) {
    std::cerr << "orvane-printer-sim: " << error << "\n";
    return 1;
  }
  int stop[2];
  // The pipe exists before the signal handlers are set, so a signal never writes to -1.
  if (::pipe2(stop, O_CLOEXEC) != 0) return 1;
  g_stop_write = stop[1];
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  server.Run(stop[0]);
  std::cout << "stopped" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Device model of the Orvane ID card printer"};
  sim::ServerOptions server;
  std::string state_path, out_dir;
  std::uint32_t print_ms = 0;
  app.add_option("--tcp", server.tcp, "raw TCP listener, HOST:PORT (port 0 picks one)");
  app.add_option("--pty", server.pty_link, "symbolic link to a pseudo-terminal (usb port)");
  app.add_option("--listen", server.listen, "Unix socket of the sim port");
  app.add_option("--state", state_path, "JSON state file");
  app.add_option("--out", out_dir, "folder for the printed cards");
  app.add_option("--capture", server.capture, "file that receives every byte of printer data");
  app.add_option("--control", server.control, "Unix socket for ctl");
  app.add_option("--print-ms", print_ms, "time to print one card");

  auto* ctl = app.add_subcommand("ctl", "query or change a running model");
  std::string ctl_socket;
  std::vector<std::string> request;
  ctl->add_option("socket", ctl_socket, "control socket")->required();
  ctl->add_option("request", request, "get | set KEY=VALUE...")->required();
  CLI11_PARSE(app, argc, argv);

  // When the ctl subcommand is given, every printer option is ignored and only the client runs.
  if (*ctl) return sim::RunControlClient(ctl_socket, request);
  return RunPrinter(server, state_path, out_dir, print_ms);
}
