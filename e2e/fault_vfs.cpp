#include "e2e/fault_vfs.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace e2e {
namespace {

std::atomic<bool> g_armed{false};
std::atomic<StoreFault> g_fault{StoreFault::kIoError};
std::atomic<int> g_countdown{0};
std::atomic<bool> g_fired{false};
std::atomic<int> g_syncs{0};

sqlite3_vfs* g_real = nullptr;

struct FaultFile {
  sqlite3_file base;
  sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<FaultFile*>(f)->real; }

// Counts a fault point of the armed kind; true when this one fails. A busy
// fault, once fired, keeps refusing until disarmed, as another writer would.
bool Fails(bool is_lock) {
  if (!g_armed) return false;
  if (is_lock != (g_fault == StoreFault::kBusy)) return false;
  const bool stays = is_lock || g_fault == StoreFault::kDiskStaysFull;
  if (g_fired) return stays;
  if (--g_countdown > 0) return false;
  g_fired = true;
  return true;
}

bool DiskFull() {
  return g_fault == StoreFault::kDiskFull || g_fault == StoreFault::kDiskStaysFull;
}

// The errno SQLite reads back (sqlite3_system_errno) is the one a real
// failure would leave.
int WriteError() {
  errno = DiskFull() ? ENOSPC : EIO;
  return DiskFull() ? SQLITE_FULL : SQLITE_IOERR_WRITE;
}

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 at) {
  return Real(f)->pMethods->xRead(Real(f), b, n, at);
}
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 at) {
  return Fails(false) ? WriteError() : Real(f)->pMethods->xWrite(Real(f), b, n, at);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  return Fails(false) ? WriteError() : Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  // A full disk still syncs what it holds.
  const bool fails = g_fault != StoreFault::kDiskStaysFull && Fails(false);
  if (fails) return SQLITE_IOERR_FSYNC;
  ++g_syncs;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
  if (level >= SQLITE_LOCK_RESERVED && Fails(true)) return SQLITE_BUSY;
  return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReserved(sqlite3_file* f, int* out) {
  return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int Characteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  // Growing the shared memory takes disk space, as its file is written.
  if (extend && g_fault == StoreFault::kDiskStaysFull && Fails(false)) {
    errno = ENOSPC;
    return SQLITE_IOERR_SHMSIZE;
  }
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  const bool write_lock = (flags & SQLITE_SHM_LOCK) && (flags & SQLITE_SHM_EXCLUSIVE);
  if (write_lock && Fails(true)) return SQLITE_BUSY;
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); }
int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), at, n, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) {
  return Real(f)->pMethods->xUnfetch(Real(f), at, p);
}

const sqlite3_io_methods kMethods = {
    3,        Close,         Read,        Write,      Truncate,        Sync,   FileSize, Lock,
    Unlock,   CheckReserved, FileControl, SectorSize, Characteristics, ShmMap, ShmLock,  ShmBarrier,
    ShmUnmap, Fetch,         Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  auto* f = reinterpret_cast<FaultFile*>(file);
  f->real = reinterpret_cast<sqlite3_file*>(f + 1);
  f->base.pMethods = nullptr;
  const int rc = g_real->xOpen(g_real, name, f->real, flags, out_flags);
  // The layer needs the real file's version-3 methods; a file without them
  // (none of the default layer's) would get no fault layer.
  if (f->real->pMethods) f->base.pMethods = &kMethods;
  return rc;
}

// The busy wait sleeps through this; a refused lock need not cost its time.
int SleepUs(sqlite3_vfs*, int us) { return g_armed ? us : g_real->xSleep(g_real, us); }

}  // namespace

void InstallFaultVfs() {
  static std::once_flag once;
  std::call_once(once, [] {
    g_real = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs vfs = *g_real;
    vfs.zName = "orvane-fault";
    vfs.szOsFile = static_cast<int>(sizeof(FaultFile)) + g_real->szOsFile;
    vfs.xOpen = Open;
    vfs.xSleep = SleepUs;
    vfs.pNext = nullptr;
    sqlite3_vfs_register(&vfs, 1);
  });
}

void ArmStoreFault(StoreFault fault, int nth) {
  g_fault = fault;
  g_countdown = nth;
  g_fired = false;
  g_armed = true;
}

bool DisarmStoreFault() {
  g_armed = false;
  return g_fired.exchange(false);
}

int StoreSyncs() { return g_syncs.load(); }

}  // namespace e2e
