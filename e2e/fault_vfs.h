// SQLite errors on demand for the store, from outside it: a file layer over
// the default one that fails the n-th write (an I/O error or a full disk),
// refuses every write lock from the n-th on (busy), or fails every write and
// every growth of the log's shared memory from the n-th on (a disk that
// stays full), with the busy wait's sleeps skipped; it counts the syncs.
// Everything else passes straight through.
#pragma once

namespace e2e {

enum class StoreFault { kBusy, kIoError, kDiskFull, kDiskStaysFull };

// Makes the fault layer the process's default; connections opened after this
// use it. Idempotent.
void InstallFaultVfs();
// The n-th fault point from now (1 = the next) fails.
void ArmStoreFault(StoreFault fault, int nth);
// Back to passing everything through; true when the armed fault fired.
bool DisarmStoreFault();
// How many syncs of the store's files reached the disk since the layer was
// installed: a commit that must outlive a power cut makes at least one.
int StoreSyncs();

}  // namespace e2e
