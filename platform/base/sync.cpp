#include "platform/base/sync.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/handle_table.h"
#include "platform/base/last_error.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"

static_assert(sizeof(std::recursive_mutex) <= sizeof(CRITICAL_SECTION::storage));

extern "C" void InitializeCriticalSection(CRITICAL_SECTION* cs) {
  new (cs->storage) std::recursive_mutex();
}
extern "C" void EnterCriticalSection(CRITICAL_SECTION* cs) {
  std::launder(reinterpret_cast<std::recursive_mutex*>(cs->storage))->lock();
}
extern "C" void LeaveCriticalSection(CRITICAL_SECTION* cs) {
  std::launder(reinterpret_cast<std::recursive_mutex*>(cs->storage))->unlock();
}
extern "C" void DeleteCriticalSection(CRITICAL_SECTION* cs) {
  std::launder(reinterpret_cast<std::recursive_mutex*>(cs->storage))->~recursive_mutex();
}

namespace {

// An open file descriptor closed on destruction.
struct Fd {
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

int OpenLockFile(const std::string& path) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// The state of one mutex, shared by every handle of the process that names
// it. Ownership nests per thread; a named mutex adds an exclusive lock file
// so threads of other processes are excluded as well.
struct MutexState {
  std::mutex mu;
  std::thread::id owner;
  unsigned count = 0;
  std::string name;  // empty for an unnamed mutex
  Fd exist_lock;     // shared lock held while this process has the name open
  Fd own_lock;       // exclusive lock held while a thread owns the mutex

  bool TryAcquire() {
    std::lock_guard<std::mutex> lock(mu);
    const auto me = std::this_thread::get_id();
    if (count > 0 && owner == me) {
      ++count;
      return true;
    }
    if (count > 0) return false;
    if (own_lock.fd >= 0 && ::flock(own_lock.fd, LOCK_EX | LOCK_NB) != 0) return false;
    owner = me;
    count = 1;
    return true;
  }

  bool Release() {
    std::lock_guard<std::mutex> lock(mu);
    if (count == 0 || owner != std::this_thread::get_id()) return false;
    if (--count == 0) {
      owner = std::thread::id();
      if (own_lock.fd >= 0) ::flock(own_lock.fd, LOCK_UN);
    }
    return true;
  }
};

// Every handle holds the state; a name maps to it only while a handle does.
platform::HandleTable<MutexState>& Handles() {
  static platform::HandleTable<MutexState> table;
  return table;
}
std::mutex g_named_mu;
std::map<std::string, std::weak_ptr<MutexState>> g_named;  // guarded by g_named_mu

// Opens the lock files of a named mutex and tells whether another process
// had the name open already. Creation is serialised by a guard file so two
// processes racing to create the same name agree on who was first.
std::string NamedMutexBase(const std::string& dir, const std::string& name) {
  return dir + "/mutex-" + platform::SafeFileName(name);
}

std::shared_ptr<MutexState> OpenNamed(const std::string& name, bool* existed) {
  const std::string dir = platform::RuntimeDirectory();
  if (dir.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return nullptr;
  }
  const std::string base = NamedMutexBase(dir, name);
  Fd guard(OpenLockFile(base + ".guard"));
  auto state = std::make_shared<MutexState>();
  state->name = name;
  state->exist_lock.fd = OpenLockFile(base + ".exist");
  state->own_lock.fd = OpenLockFile(base + ".own");
  if (guard.fd < 0 || state->exist_lock.fd < 0 || state->own_lock.fd < 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  ::flock(guard.fd, LOCK_EX);
  if (::flock(state->exist_lock.fd, LOCK_EX | LOCK_NB) == 0) {
    *existed = false;
    ::flock(state->exist_lock.fd, LOCK_SH);  // the guard keeps this conversion race-free
  } else {
    *existed = true;
    ::flock(state->exist_lock.fd, LOCK_SH);
  }
  ::flock(guard.fd, LOCK_UN);
  return state;
}

HANDLE CreateMutexUtf8(BOOL initial_owner, const std::string* name) {
  std::shared_ptr<MutexState> state;
  bool existed = false;
  if (name) {
    std::lock_guard<std::mutex> lock(g_named_mu);
    if (auto it = g_named.find(*name); it != g_named.end()) state = it->second.lock();
    if (state) existed = true;
  }
  if (!state) {
    if (name) {
      state = OpenNamed(*name, &existed);
      if (!state) return nullptr;
      std::lock_guard<std::mutex> lock(g_named_mu);
      g_named[*name] = state;
    } else {
      state = std::make_shared<MutexState>();
    }
  }
  if (initial_owner && !existed) state->TryAcquire();
  HANDLE h = Handles().Add(std::move(state));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

}  // namespace

namespace platform {

bool NamedMutexExists(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(g_named_mu);
    if (auto it = g_named.find(name); it != g_named.end() && it->second.lock()) return true;
  }
  const std::string dir = RuntimeDirectory();
  if (dir.empty()) return false;
  const std::string base = NamedMutexBase(dir, name);
  // Under the guard no process is deciding whether it was first, so the
  // moment this holds the name's lock cannot mislead one.
  Fd guard(OpenLockFile(base + ".guard"));
  Fd exist(::open((base + ".exist").c_str(), O_RDWR | O_CLOEXEC));
  if (guard.fd < 0 || exist.fd < 0) return false;
  ::flock(guard.fd, LOCK_EX);
  const bool held = ::flock(exist.fd, LOCK_EX | LOCK_NB) != 0;
  if (!held) ::flock(exist.fd, LOCK_UN);
  ::flock(guard.fd, LOCK_UN);
  return held;
}

}  // namespace platform

extern "C" HANDLE CreateMutexW(SECURITY_ATTRIBUTES*, BOOL initial_owner, const WCHAR* name) {
  if (!name) return CreateMutexUtf8(initial_owner, nullptr);
  std::string n = platform::ToUtf8(name);
  return CreateMutexUtf8(initial_owner, &n);
}

extern "C" HANDLE CreateMutexA(SECURITY_ATTRIBUTES*, BOOL initial_owner, const char* name) {
  if (!name) return CreateMutexUtf8(initial_owner, nullptr);
  std::string n = name;
  return CreateMutexUtf8(initial_owner, &n);
}

extern "C" DWORD WaitForSingleObject(HANDLE handle, DWORD timeout_ms) {
  auto state = Handles().Get(handle);
  if (!state) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  bool got = platform::CurrentClock().WaitFor([&] { return state->TryAcquire(); }, timeout_ms);
  return got ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

extern "C" BOOL ReleaseMutex(HANDLE handle) {
  auto state = Handles().Get(handle);
  if (!state) return platform::Fail(ERROR_INVALID_HANDLE);
  if (!state->Release()) return platform::Fail(ERROR_ACCESS_DENIED);  // not the owner
  return TRUE;
}

extern "C" BOOL CloseHandle(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_named_mu);
  std::shared_ptr<MutexState> state = Handles().Remove(handle);
  if (!state) return platform::Fail(ERROR_INVALID_HANDLE);
  if (!state->name.empty() && state.use_count() == 1) g_named.erase(state->name);
  return TRUE;  // the state, and its lock files' locks, go with the last handle  // the state, and
                // its lock files' locks, go with the last handle
}
