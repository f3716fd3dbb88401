#include "langmon/monitor/port_hooks.h"

#include <cstring>
#include <new>
#include <string>

#include "common/values/values.h"
#include "langmon/commands/data_queries.h"
#include "langmon/commands/job_data.h"
#include "langmon/monitor/job_queue.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace langmon {

namespace values = common::values;

CMonitor::CMonitor(std::unique_ptr<CPrintMonitor> registry) : registry_(std::move(registry)) {}

CMonitor::~CMonitor() = default;

std::unique_ptr<CMonitor> MakePortHooks() {
  try {
    return std::make_unique<CMonitor>(std::make_unique<CPrintMonitorOrv>());
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// ---- stored values --------------------------------------------------------------

void CMonitor::StoreBytes(PortServices& port, std::string_view name,
                          std::span<const std::uint8_t> bytes) {
  // A refused store is not worth failing the document for.
  platform::KeepLastError keep;
  port.StoreValue(name, bytes);
}

void CMonitor::StoreNumber(PortServices& port, std::string_view name, std::int64_t value) {
  const std::string text = std::to_string(value);
  // Numbers are stored as text with their NUL.
  StoreBytes(port, name,
             std::span(reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1));
}

void CMonitor::StoreCardCount(PortServices& port, const CDataStatus& status) {
  if (std::optional<std::int32_t> count = status.GetCount()) {
    StoreNumber(port, values::kCardCount, *count);
  }
}

// ---- exchanges ------------------------------------------------------------------

bool CMonitor::ExchangeChain(PortServices& port, CData& object) {
  CPrinterData* transport = registry_->GetTransport();
  if (!transport) return platform::Fail(ERROR_NOT_SUPPORTED);
  for (CData* o = &object; o; o = o->next()) {
    if (!transport->Exchange(port, *o)) return GetLastError() == ERROR_NOT_SUPPORTED;
  }
  return true;
}

bool CMonitor::CancelPrinterJob(PortServices& port) {
  CData* cancel = registry_->GetObjectById(values::kCancelId);
  CPrinterData* transport = registry_->GetTransport();
  if (!cancel || !transport) return true;
  return transport->Exchange(port, *cancel);
}

bool CMonitor::RefreshRibbonInfo(PortServices& port) {
  CData* ribbon = registry_->GetObjectById(values::kRibbonInfoId);
  if (!ribbon || !ExchangeChain(port, *ribbon)) return false;
  const std::string& text = ribbon->text();
  StoreBytes(port, values::kRibbonInfo,
             std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  return true;
}

CDataStatus* CMonitor::PollStatus(PortServices& port, bool* ready) {
  *ready = true;
  CDataStatus* status = registry_->GetStatusObject();
  if (!status || !ExchangeChain(port, *status)) return nullptr;
  std::optional<std::int32_t> error = status->GetError();
  if (!error) return status;
  const int code = status->GetPrinterErrorCode();
  if (code != values::kNoPrinterError || status->IsBusy()) *ready = false;
  StoreNumber(port, values::kPrinterStatus, status->GetPrinterStatusCode());
  // The printer's own number first: whoever reads a new error code then
  // finds the number that goes with it, not the one before.
  StoreNumber(port, values::kDeviceError, *error);
  StoreNumber(port, values::kPrinterError, code);
  StoreCardCount(port, *status);
  return status;
}

// ---- printer-data requests --------------------------------------------------------

bool CMonitor::GetValue(PortServices& port, platform::WStringView value_name,
                        std::span<std::uint8_t> out, std::uint32_t* returned) {
  *returned = 0;
  // A port that never answers would only run each exchange into its time-out.
  if (port.IsOneWay()) return platform::Fail(ERROR_NOT_SUPPORTED);
  // The channel comes first: it is what keeps a request off the objects a
  // printing document is using, and preparing an object changes it.
  if (!port.OpenChannel()) return false;
  CData* first = registry_->GetObjectForValue(value_name);
  bool ok = first ? ExchangeChain(port, *first) : platform::Fail(ERROR_INVALID_PARAMETER);
  std::size_t total = 0;
  if (ok) {
    for (CData* o = first; o; o = o->next()) total += o->text().size();
    ok = total > 0 || platform::Fail(ERROR_INVALID_DATA);
  }
  if (ok) {
    *returned = static_cast<std::uint32_t>(total + 1);
    if (out.size() >= total + 1) {
      std::size_t at = 0;
      for (CData* o = first; o; o = o->next()) {
        std::memcpy(out.data() + at, o->text().data(), o->text().size());
        at += o->text().size();
      }
      out[at] = 0;
    }
  }
  platform::KeepLastError keep;
  port.CloseChannel();
  return ok;
}

// ---- the document -----------------------------------------------------------------

bool CMonitor::OnStartDoc(PortServices& port) {
  current_ = nullptr;
  // Nothing can be asked of a one-way port: no settings for the line shift,
  // no ribbon, no status between blocks. The job goes through unchanged.
  one_way_ = port.IsOneWay();
  if (one_way_) return true;
  const bool reset = registry_->ResetJob(port);
  RefreshRibbonInfo(port);
  return reset;
}

bool CMonitor::OnWrite(PortServices& port, std::span<std::uint8_t> bytes, std::size_t* consumed) {
  *consumed = 0;
  if (one_way_) return port.Write(bytes, consumed);
  if (!current_) {
    CDataPrintJob* job = registry_->TakeJobData(bytes);
    if (!job) {
      if (registry_->GetObjectById(values::kPrintJobId)) return false;
      // Without a job object the data goes straight to the port.
      return port.Write(bytes, consumed);
    }
    current_ = job;
    if (job->send_count() == 0) {
      // Nothing can be sent yet: the bytes wait in the carry store, so the
      // buffer is used up and the next one may complete them.
      *consumed = job->TakeConsumed();
      current_ = nullptr;
    }
    return true;
  }
  if (current_->send_count() > 0) return ExchangeChain(port, *current_);
  bool ready = true;
  if (registry_->IsJobAtBoundary() && PollStatus(port, &ready) && !ready) {
    Sleep(kHoldMs);
    return true;
  }
  *consumed = current_->TakeConsumed();
  current_ = nullptr;
  return true;
}

bool CMonitor::FlushCarried(PortServices& port) {
  auto* job = dynamic_cast<CDataPrintJob*>(registry_->GetObjectById(values::kPrintJobId));
  if (!job) return true;
  std::span<const std::uint8_t> rest = job->TakeCarried();
  while (!rest.empty()) {
    std::size_t written = 0;
    if (!port.Write(rest, &written) || written == 0) {
      return false;
    }
    rest = rest.subspan(std::min<std::size_t>(written, rest.size()));
  }
  return true;
}

void CMonitor::FinishOnPrinter(PortServices& port) {
  CPrintJob jobs(port);
  // A document that ended inside an incomplete header, line or command still
  // owes the printer those bytes; a deleted job owes it nothing.
  if (!jobs.IsFirstJobCancelling()) FlushCarried(port);
  for (;;) {
    if (jobs.IsFirstJobCancelling()) {
      CancelPrinterJob(port);
      break;
    }
    if (registry_->EndsEarlyWhenQueued() && jobs.HasSeveralJobs()) break;
    bool ready = true;
    CDataStatus* status = PollStatus(port, &ready);
    if (!status || !status->IsPrinting()) break;
    Sleep(kHoldMs);
  }
}

bool CMonitor::OnEndDoc(PortServices& port) {
  current_ = nullptr;
  if (!one_way_) FinishOnPrinter(port);
  one_way_ = false;
  StoreNumber(port, values::kPrinterError, values::kNoPrinterError);
  return true;
}

}  // namespace langmon
