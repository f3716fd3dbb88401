// Starting the despooler as a detached process: the program that queued a
// job must neither wait for it nor be left with a child to reap, so the
// worker is started through an intermediate child that exits at once.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/despooler.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"

extern char** environ;

namespace platform::spooler {

namespace {

// `orvane spool-worker [ARGS...] PRINTER`, detached.
void StartWorker(const std::string& printer, std::vector<std::string> args) {
  std::string program = SpoolWorkerProgram();
  if (program.empty() || program == "none") return;
  if (DespoolerRunning(printer)) return;  // it looks at the queue again before it exits
  // Everything the children need is made before fork: after it only
  // async-signal-safe calls are allowed.
  args.insert(args.begin(), "spool-worker");
  args.push_back(printer);
  std::vector<char*> argv = {program.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = ::fork();
  if (child < 0) return;
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) {
      int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, 0);
        ::dup2(null, 1);
      }
      ::execve(program.c_str(), argv.data(), environ);
      ::_exit(127);
    }
    ::_exit(0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
  }
}

}  // namespace

void StartDespooler(const std::string& printer) { StartWorker(printer, {}); }

void StartStayingDespooler(const std::string& printer, int owner) {
  StartWorker(printer, {"--stay-while", std::to_string(owner)});
}

void EnsureDespooler(const std::string& printer) {
  auto* db = store::Db();
  if (!db) return;
  std::int64_t waiting = 0, printing = 0;
  {
    store::Statement s(db->handle(),
                       "SELECT COUNT(*), COALESCE(MAX(status & ?2), 0) FROM jobs WHERE printer=?1 "
                       "AND queued=1 AND (status & ?3) = 0");
    s.Bind(1, printer).Bind(2, std::int64_t{JOB_STATUS_PRINTING});
    if (!s.Bind(3, std::int64_t{JOB_STATUS_PAUSED}).Step()) return;
    waiting = s.Int(0);
    printing = s.Int(1);
  }
  if (waiting == 0 || DespoolerRunning(printer)) return;
  if (printing)
    log::Warning(printer, 0, "the despooler of a printing job is gone; starting a new one");
  StartDespooler(printer);
}

}  // namespace platform::spooler
