/*
 * Keeps the process-wide list of open port entries, the detached entries and the module handle.
 * The list and its critical section sit in storage that is never destroyed. A handle is checked by
 * pointer membership under the list lock before any of its fields are read. An entry closed while
 * a document is open moves to the detached list and stays there until the process ends.
 */
#include "langmon/entry/port_list.h"

#include <new>
#include <utility>

#include "langmon/monitor/port_hooks.h"

namespace langmon {
namespace {

// Port threads may still run while the process exits, so the list and its
// lock are never torn down.
template <typename T>
class NoDestructor {
 public:
  // Placement new with no matching destructor call, so ~PortList and its DeleteCriticalSection
  // never run.
  NoDestructor() { ::new (storage_) T(); }
  T& get() { return *std::launder(reinterpret_cast<T*>(storage_)); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)];
};

std::atomic<void*> g_module{nullptr};

}  // namespace

PortEntry::PortEntry() = default;
PortEntry::~PortEntry() = default;

PortList& PortList::Get() {
  // A function-local static is constructed once, even when several threads call Get at the same
  // moment.
  static NoDestructor<PortList> list;
  return list.get();
}

PortList::PortList() { InitializeCriticalSection(&lock_); }
PortList::~PortList() { DeleteCriticalSection(&lock_); }

PortEntry* PortList::FindByName(platform::WStringView name) {
  for (auto& entry : ports_) {
    // Names are compared without case, so names that differ only in case count as the same port.
    if (platform::WEqualsNoCase(entry->port_name, name)) return entry.get();
  }
  return nullptr;
}

void PortList::PushFront(std::unique_ptr<PortEntry> entry) { ports_.push_front(std::move(entry)); }

std::unique_ptr<PortEntry> PortList::Unlink(PortEntry* entry) {
  for (auto it = ports_.begin(); it != ports_.end(); ++it) {
    if (it->get() == entry) {
      std::unique_ptr<PortEntry> out = std::move(*it);
      ports_.erase(it);
      return out;
    }
  }
  return nullptr;
}

void PortList::KeepDetached(std::unique_ptr<PortEntry> entry) {
  // Detached entries are never removed, so their handles remain valid for DetachedPort.
  detached_.push_back(std::move(entry));
}

bool PortList::IsLinked(const PortEntry* entry) const {
  for (const auto& e : ports_) {
    if (e.get() == entry) return true;
  }
  return false;
}

bool PortList::IsDetached(const PortEntry* entry) const {
  for (const auto& e : detached_) {
    if (e.get() == entry) return true;
  }
  return false;
}

namespace {

// Checks membership before reading the entry, so a stale pointer is never
// dereferenced.
PortEntry* FindEntry(HANDLE handle, bool detached) {
  if (!handle) return nullptr;
  auto* entry = static_cast<PortEntry*>(handle);
  PortList& list = PortList::Get();
  platform::CriticalSectionLock lock(list.lock());
  // ValidPort looks only at linked entries and DetachedPort only at detached ones, so a closed
  // port is found only through DetachedPort.
  const bool known = detached ? list.IsDetached(entry) : list.IsLinked(entry);
  // The signatures are read only after membership has shown the pointer to be a live entry.
  return known && entry->Valid() ? entry : nullptr;
}

}  // namespace

PortEntry* ValidPort(HANDLE handle) { return FindEntry(handle, false); }

PortEntry* DetachedPort(HANDLE handle) { return FindEntry(handle, true); }

void ModuleStart(void* module) {
  // A null module never overwrites one stored earlier, so the call in InitializePrintMonitor keeps
  // the load-time value.
  if (module) g_module.store(module);
  PortList::Get();
}

void* ModuleHandle() { return g_module.load(); }

}  // namespace langmon
