// A port monitor written for the tests: it records every call, fails the
// calls a test asks it to fail, and plays a printer that answers commands
// from a table. One fake is installed at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ports/monitor.h"

namespace langmon::testing {

class FakePortMonitor {
 public:
  FakePortMonitor();
  ~FakePortMonitor();
  FakePortMonitor(const FakePortMonitor&) = delete;
  FakePortMonitor& operator=(const FakePortMonitor&) = delete;

  // The table to open ports with; a test may clear slots in its copy.
  MONITOR table() const;

  // The answer queued when a write begins with ESC 00 02 and these command
  // letters ("XC" for the cancel, whose frame follows 512 zero bytes).
  void Answer(const std::string& command, const std::string& answer);
  void Forget(const std::string& command);
  // Answers of the device identification query.
  void SetDeviceId(const std::string& id);

  // Everything the port accepted, and each write call's bytes.
  std::vector<std::uint8_t> Written() const;
  std::vector<std::vector<std::uint8_t>> Writes() const;
  // The command letters of each write that carried a command.
  std::vector<std::string> Commands() const;
  void ClearWritten();
  // The bytes of the writes that no read followed: job data, as opposed to
  // commands whose answer was read.
  std::vector<std::uint8_t> Unanswered() const;

  // Knobs; set before the call they affect.
  bool fail_open = false;
  bool fail_start = false;
  bool fail_end = false;
  bool fail_close = false;
  bool fail_write = false;
  bool no_get_printer_data = false;
  bool no_read = false;
  // Says the port is one-way when the monitor asks.
  bool one_way = false;
  // Bytes a single write accepts at most.
  std::size_t write_limit = SIZE_MAX;
  // Records of the calls.
  std::atomic<int> opens{0}, closes{0}, start_docs{0}, end_docs{0}, reads{0};
  std::vector<DWORD> control_codes;

  // Called through the table.
  BOOL Write(const BYTE* buffer, DWORD size, DWORD* written);
  BOOL Read(BYTE* buffer, DWORD size, DWORD* read);
  BOOL Control(DWORD code, WCHAR* out, DWORD out_size, DWORD* returned);

 private:
  mutable std::mutex mu_;
  std::map<std::string, std::string> answers_;
  std::string pending_;
  std::string device_id_;
  std::vector<std::uint8_t> written_;
  std::vector<std::vector<std::uint8_t>> writes_;
  std::vector<bool> answered_;
  std::vector<std::string> commands_;
};

// Spans of bytes, for comparing with what a test expects.
std::vector<std::uint8_t> Bytes(std::string_view text);

}  // namespace langmon::testing
