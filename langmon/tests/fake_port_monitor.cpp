/*
 * A fake port works through plain functions in a MONITOR table that forward to the one
 * FakePortMonitor whose constructor stored itself in a global. A fake must therefore exist before
 * a port is opened through the table, and only one can be live at once. Open, start, end and close
 * only count calls or fail on request. Writes are logged both whole and per call, and a write that
 * starts with the ESC 00 02 frame queues the answer set for its letters. Reads drain that answer
 * and mark the latest write as answered, which is how Unanswered separates job data from commands;
 * one mutex guards the recorded data.
 */
#include "langmon/tests/fake_port_monitor.h"

#include <algorithm>
#include <cstring>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace langmon::testing {
namespace {

// Set by the constructor and cleared by the destructor; every table function dereferences it.
FakePortMonitor* g_fake = nullptr;
// Only its address is used, as the handle every open returns.
int g_handle_tag = 0;

BOOL OpenPort(WCHAR*, HANDLE* port) {
  if (g_fake->fail_open) return platform::Fail(ERROR_ACCESS_DENIED);
  ++g_fake->opens;
  *port = &g_handle_tag;
  return TRUE;
}
BOOL StartDoc(HANDLE, WCHAR*, DWORD, DWORD, BYTE*) {
  if (g_fake->fail_start) return platform::Fail(ERROR_DEVICE_NOT_CONNECTED);
  ++g_fake->start_docs;
  return TRUE;
}
BOOL WriteP(HANDLE, BYTE* buffer, DWORD size, DWORD* written) {
  return g_fake->Write(buffer, size, written);
}
BOOL ReadP(HANDLE, BYTE* buffer, DWORD size, DWORD* read) {
  return g_fake->Read(buffer, size, read);
}
BOOL EndDoc(HANDLE) {
  if (g_fake->fail_end) return platform::Fail(ERROR_GEN_FAILURE);
  ++g_fake->end_docs;
  return TRUE;
}
BOOL Close(HANDLE) {
  if (g_fake->fail_close) return platform::Fail(ERROR_GEN_FAILURE);
  ++g_fake->closes;
  return TRUE;
}
BOOL GetData(HANDLE, DWORD code, WCHAR*, WCHAR*, DWORD, WCHAR* out, DWORD out_size,
             DWORD* returned) {
  return g_fake->Control(code, out, out_size, returned);
}

}  // namespace

FakePortMonitor::FakePortMonitor() { g_fake = this; }
FakePortMonitor::~FakePortMonitor() { g_fake = nullptr; }

MONITOR FakePortMonitor::table() const {
  MONITOR t{};
  t.pfnOpenPort = &OpenPort;
  t.pfnStartDocPort = &StartDoc;
  t.pfnWritePort = &WriteP;
  // A cleared slot lets a test check how the monitor copes with a port that cannot read, or that
  // has no printer-data call.
  t.pfnReadPort = no_read ? nullptr : &ReadP;
  t.pfnEndDocPort = &EndDoc;
  t.pfnClosePort = &Close;
  t.pfnGetPrinterDataFromPort = no_get_printer_data ? nullptr : &GetData;
  return t;
}

void FakePortMonitor::Answer(const std::string& command, const std::string& answer) {
  std::lock_guard lock(mu_);
  // A later answer for the same letters replaces the earlier one.
  answers_[command] = answer;
}

void FakePortMonitor::Forget(const std::string& command) {
  std::lock_guard lock(mu_);
  answers_.erase(command);
}

void FakePortMonitor::SetDeviceId(const std::string& id) {
  std::lock_guard lock(mu_);
  device_id_ = id;
}

BOOL FakePortMonitor::Write(const BYTE* buffer, DWORD size, DWORD* written) {
  *written = 0;
  // A failed write records nothing and reports zero bytes written.
  if (fail_write) return platform::Fail(ERROR_WRITE_FAULT);
  std::lock_guard lock(mu_);
  // write_limit models a port that takes only part of a buffer. Only the accepted bytes are
  // recorded and reported, so the caller must send the rest again.
  const std::size_t n = std::min<std::size_t>(size, write_limit);
  written_.insert(written_.end(), buffer, buffer + n);
  writes_.emplace_back(buffer, buffer + n);
  // One flag per write, kept in step with writes_ so that Unanswered can pair them by index.
  answered_.push_back(false);
  // Only writes that start with a command are commands; job data starts
  // with a block header.
  std::size_t at = (n == 517 && buffer[0] == 0) ? 512 : 0;
  // A 517-byte write starting with a zero byte is checked for the frame at offset 512, after the
  // 512 zeros of the cancel; any other write is checked at offset 0. At least four bytes are
  // needed from the frame start, so a 4-byte write yields a one-letter command.
  if (n >= at + 4 && buffer[at] == 0x1B && buffer[at + 1] == 0 && buffer[at + 2] == 2) {
    const char* letters = reinterpret_cast<const char*>(buffer + at + 3);
    std::string command(letters, std::min<std::size_t>(2, n - at - 3));
    commands_.push_back(command);
    // Only letters with a set answer queue one, replacing any unread answer. Unknown letters leave
    // the pending answer in place.
    if (auto it = answers_.find(command); it != answers_.end()) pending_ = it->second;
  }
  *written = static_cast<DWORD>(n);
  return TRUE;
}

BOOL FakePortMonitor::Read(BYTE* buffer, DWORD size, DWORD* read) {
  std::lock_guard lock(mu_);
  ++reads;
  // Marks only the most recent write, whatever it carried. A read before any write is counted but
  // marks nothing.
  if (!answered_.empty()) answered_.back() = true;
  // Returns at most size bytes and keeps the rest for the next read. With nothing pending it still
  // succeeds, with zero bytes.
  const std::size_t n = std::min<std::size_t>(size, pending_.size());
  std::memcpy(buffer, pending_.data(), n);
  pending_.erase(0, n);
  *read = static_cast<DWORD>(n);
  return TRUE;
}

BOOL FakePortMonitor::Control(DWORD code, WCHAR* out, DWORD out_size, DWORD* returned) {
  std::lock_guard lock(mu_);
  // The one-way query succeeds only when one_way is set, and then it is not logged. Otherwise it
  // is logged like any code and fails below, since only the device-id query is answered.
  if (code == IOCTL_PORT_QUERY_ONE_WAY && one_way && out_size >= 1) {
    *reinterpret_cast<BYTE*>(out) = 1;
    *returned = 1;
    return TRUE;
  }
  control_codes.push_back(code);
  if (code != IOCTL_PAR_QUERY_DEVICE_ID) return platform::Fail(ERROR_INVALID_FUNCTION);
  // The id's bytes are copied into the output buffer, cut to out_size bytes and not terminated.
  const std::size_t n = std::min<std::size_t>(out_size, device_id_.size());
  std::memcpy(out, device_id_.data(), n);
  *returned = static_cast<DWORD>(n);
  return TRUE;
}

std::vector<std::uint8_t> FakePortMonitor::Written() const {
  std::lock_guard lock(mu_);
  return written_;
}

std::vector<std::vector<std::uint8_t>> FakePortMonitor::Writes() const {
  std::lock_guard lock(mu_);
  return writes_;
}

std::vector<std::string> FakePortMonitor::Commands() const {
  std::lock_guard lock(mu_);
  return commands_;
}

void FakePortMonitor::ClearWritten() {
  std::lock_guard lock(mu_);
  written_.clear();
  writes_.clear();
  answered_.clear();
  commands_.clear();
}

// Concatenates every write that no read followed before the next write.
std::vector<std::uint8_t> FakePortMonitor::Unanswered() const {
  std::lock_guard lock(mu_);
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < writes_.size(); ++i) {
    if (!answered_[i]) out.insert(out.end(), writes_[i].begin(), writes_[i].end());
  }
  return out;
}

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace langmon::testing
