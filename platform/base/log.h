// The package's log: what background work (despooler, monitor, ports,
// installer, dialog programs) did and why it failed, one file per printer in
// <state>/log, in the manner of a print system's error log. Every line of a
// job carries the job id. Never pass a secret (a password, typed or stored).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::log {

enum class Level { kDebug, kInfo, kWarning, kError };

// Appends one line: "<L> [<UTC time>] [<program> <pid>] [Job <n>] <text>".
// An empty printer name writes to the package's own file (orvane.log); job 0
// means the line belongs to no job. Lines below the level set by
// ORVANE_LOG_LEVEL (debug, info, warning, error; default info) are dropped.
// A full or unwritable log never fails the caller.
void Write(Level level, std::string_view printer, std::uint32_t job, std::string_view text);

inline void Debug(std::string_view printer, std::uint32_t job, std::string_view text) {
  Write(Level::kDebug, printer, job, text);
}
inline void Info(std::string_view printer, std::uint32_t job, std::string_view text) {
  Write(Level::kInfo, printer, job, text);
}
inline void Warning(std::string_view printer, std::uint32_t job, std::string_view text) {
  Write(Level::kWarning, printer, job, text);
}
inline void Error(std::string_view printer, std::uint32_t job, std::string_view text) {
  Write(Level::kError, printer, job, text);
}

// The file a printer's lines go to (the package's own file for an empty name).
std::string FilePath(std::string_view printer);

// A file is rotated to "<file>.1" (replacing the older one) once it passes
// this size, so a log never takes more than twice it.
inline constexpr std::uint64_t kRotateBytes = 1u << 20;

}  // namespace platform::log
