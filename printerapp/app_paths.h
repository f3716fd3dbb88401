// Where the printer application keeps its state: a folder beside the
// package's own state, so one state directory holds both.
#pragma once

#include <string>

namespace printerapp {

inline constexpr char kProgramName[] = "orvane-printer-app";
inline constexpr int kDefaultPort = 8631;

// <state>/printerapp, made when missing.
std::string AppDirectory();
// The system's saved state (printers, defaults, jobs counters).
std::string StateFile();
// The local socket the sub-commands (add, status, shutdown...) talk over.
std::string SocketPath();

}  // namespace printerapp
