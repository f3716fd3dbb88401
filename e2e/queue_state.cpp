#include "e2e/queue_state.h"

#include <vector>

#include "e2e/child_process.h"
#include "platform/base/types.h"
#include "platform/spooler/spooler.h"

namespace e2e {

QueueState QueueOf(const std::string& printer) {
  QueueState state;
  HANDLE h = nullptr;
  if (!OpenPrinterA(printer.c_str(), &h, nullptr)) return {-1, false};
  DWORD needed = 0, returned = 0;
  EnumJobsW(h, 0, 64, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  if (needed > 0 && EnumJobsW(h, 0, 64, 1, buffer.data(), needed, &needed, &returned)) {
    const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    state.jobs = static_cast<int>(returned);
    for (DWORD i = 0; i < returned; ++i) {
      state.spooling |= (jobs[i].Status & JOB_STATUS_SPOOLING) != 0;
    }
  }
  ClosePrinter(h);
  return state;
}

bool WaitQueued(const std::string& printer, int jobs, int max_ms) {
  return WaitUntil(
      [&] {
        const QueueState q = QueueOf(printer);
        return q.jobs == jobs && !q.spooling;
      },
      max_ms);
}

}  // namespace e2e
