// The records kept for each open port and each open document, and the
// library-wide port list they live in. A port handle given to the spooler is
// the address of its PortEntry; every entry point checks it before use.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <vector>

#include "langmon/services/spooler_calls.h"
#include "platform/base/sync.h"
#include "platform/base/text.h"
#include "platform/ports/monitor.h"

namespace langmon {

class CMonitor;

// "KRWD" read as a little-endian word.
inline constexpr DWORD kRecordSignature = 0x4457524B;
inline constexpr DWORD kInDocument = 0x1;

// One open document.
struct PortJob {
  DWORD signature = kRecordSignature;
  DWORD job_id = 0;
  platform::WString printer_name;
  // Opened with administer access, for stored values and job state.
  ScopedPrinter printer;
  DWORD signature_end = kRecordSignature;

  bool Valid() const { return signature == kRecordSignature && signature_end == kRecordSignature; }
};

// One open port.
struct PortEntry {
  PortEntry();
  ~PortEntry();
  PortEntry(const PortEntry&) = delete;
  PortEntry& operator=(const PortEntry&) = delete;

  bool Valid() const { return signature == kRecordSignature && signature_end == kRecordSignature; }

  DWORD signature = kRecordSignature;
  platform::WString port_name;
  MONITOR port_monitor{};
  HANDLE port_monitor_handle = nullptr;
  // Set while a document or a channel is open. Port threads and request
  // threads both test and set it, so it is atomic.
  std::atomic<DWORD> flags{0};
  std::unique_ptr<CMonitor> hooks;
  platform::UniqueHandle mutex;
  std::unique_ptr<PortJob> job;
  DWORD signature_end = kRecordSignature;
};

// The entry behind a handle, or nullptr. Only entries of the port list are
// accepted, so a stale or foreign handle is refused instead of being read.
PortEntry* ValidPort(HANDLE handle);
// An entry closed while its document was still open, or nullptr.
PortEntry* DetachedPort(HANDLE handle);

// Library start: remembers the module; safe to call more than once.
void ModuleStart(void* module);
void* ModuleHandle();

// The list of open ports, guarded by the list lock.
class PortList {
 public:
  static PortList& Get();
  CRITICAL_SECTION* lock() { return &lock_; }
  // Callers hold the lock for the following.
  PortEntry* FindByName(platform::WStringView name);
  void PushFront(std::unique_ptr<PortEntry> entry);
  // Unlinks the entry; nullptr when it was not linked.
  std::unique_ptr<PortEntry> Unlink(PortEntry* entry);
  // An unlinked entry that must stay readable because a document is still
  // open on it; freed only when the process ends.
  void KeepDetached(std::unique_ptr<PortEntry> entry);
  bool IsLinked(const PortEntry* entry) const;
  bool IsDetached(const PortEntry* entry) const;

  PortList();
  ~PortList();

 private:
  CRITICAL_SECTION lock_;
  std::list<std::unique_ptr<PortEntry>> ports_;  // newest first
  std::vector<std::unique_ptr<PortEntry>> detached_;
};

}  // namespace langmon
