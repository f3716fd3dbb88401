#include "platform/spooler/despool_steps.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/log.h"
#include "platform/base/sleep_record.h"
#include "platform/base/text.h"
#include "platform/spooler/despool_test_hook.h"
#include "platform/spooler/job_delivery.h"
#include "platform/spooler/printer_values.h"
#include "platform/spooler/queue_signal.h"
#include "platform/spooler/spooler.h"
#include "platform/store/database.h"

namespace platform::spooler {

namespace {

using store::Db;
using store::Statement;

// Writes refused in a row before the try is ended and the port opened anew.
constexpr int kRefusedWrites = 30;
constexpr DWORD kRefusedPauseMs = 1000;
// Writes that must find the connection gone before the try is ended, and
// the pause between them.
constexpr int kLostWrites = 3;
constexpr DWORD kLostPauseMs = 100;
constexpr std::size_t kChunk = 64 * 1024;

void MarkJob(DWORD id, DWORD set, DWORD clear) {
  Statement(Db()->handle(), "UPDATE jobs SET status = (status | ?2) & ~?3 WHERE id=?1")
      .Bind(1, std::int64_t{id})
      .Bind(2, std::int64_t{set})
      .Bind(3, std::int64_t{clear})
      .Run();
}

void ForgetStored(const std::string& printer, const char* name) {
  Statement(Db()->handle(), "DELETE FROM printer_data WHERE printer=?1 AND name=?2")
      .Bind(1, printer)
      .Bind(2, name)
      .Run();
}

bool StartDocument(const PortSession& port, const std::string& printer, const SpoolJob& job) {
  WString printer_name = ToWide(printer), doc = ToWide(job.document),
          datatype = ToWide(job.datatype);
  DOC_INFO_1W info{doc.data(), nullptr, datatype.data()};
  // The job is the port's from the document start on: a delete from now
  // must reach the monitor, which looks for it in the queue.
  MarkJob(job.id, JOB_STATUS_PRINTING, 0);
  SetLastError(ERROR_SUCCESS);
  // The monitor's sleeps inside a port call are the waits the printer's
  // protocol asks for; the record of sleeps tells them from ours.
  PrinterWaits printer_waits;
  if (port.table().pfnStartDocPort(port.handle(), printer_name.data(), job.id, 1,
                                   reinterpret_cast<BYTE*>(&info)))
    return true;
  MarkJob(job.id, 0, JOB_STATUS_PRINTING);
  return false;
}

void EndDocument(const PortSession& port) {
  PrinterWaits printer_waits;
  port.table().pfnEndDocPort(port.handle());
}

// A write that took nothing and left a write fault behind: the language
// monitor reports such writes as successful with nothing consumed, and the
// connection under it is gone.
bool LostPort(BOOL ok, DWORD written) {
  return ok && written == 0 && GetLastError() == ERROR_WRITE_FAULT;
}

// Offers the bytes until the port has taken all of them or the job is
// deleted; `taken` hears of each step. A port that keeps refusing, or whose
// connection is lost, ends the feed (and the try), with `trouble` saying why.
template <class Taken>
FeedResult Feed(const PortSession& port, DWORD id, BYTE* data, std::size_t size, Taken taken,
                std::string* trouble) {
  std::size_t done = 0;
  int refused = 0, lost = 0;
  while (done < size) {
    if (JobDeleted(id)) return FeedResult::kDeleted;
    DWORD written = 0;
    SetLastError(ERROR_SUCCESS);
    BOOL ok = [&] {
      PrinterWaits printer_waits;
      return port.table().pfnWritePort(port.handle(), data + done, static_cast<DWORD>(size - done),
                                       &written);
    }();
    if (LostPort(ok, written)) {
      // A few in a row, so one refused write of a live port is not taken
      // for a lost connection.
      if (++lost >= kLostWrites) {
        *trouble = "the connection to the printer was lost";
        return FeedResult::kPortTrouble;
      }
      Sleep(kLostPauseMs);
      continue;
    }
    lost = 0;
    if (!ok) {
      if (++refused >= kRefusedWrites) {
        *trouble = std::string("the port refuses data: ") + ErrorText(GetLastError());
        return FeedResult::kPortTrouble;
      }
      Sleep(kRefusedPauseMs);
      continue;
    }
    refused = 0;
    done += written;
    if (written) taken(done);
  }
  return FeedResult::kDone;
}

}  // namespace

bool JobDeleted(DWORD id) {
  Statement s(Db()->handle(), "SELECT status FROM jobs WHERE id=?1");
  if (!s.Bind(1, std::int64_t{id}).Step()) return true;
  return (s.Int(0) & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) != 0;
}

void Waiting(const std::string& printer, DWORD job, const std::string& why) {
  MarkJob(job, JOB_STATUS_ERROR, JOB_STATUS_PRINTING);
  if (JobStatusText(job) != why) log::Warning(printer, job, why + "; trying again");
  SetJobStatusText(job, why);
  SignalQueueChange(printer);
}

void Going(const std::string& printer, DWORD job) {
  MarkJob(job, 0, JOB_STATUS_ERROR);
  SetJobStatusText(job, "");
  SignalQueueChange(printer);
}

std::optional<std::int64_t> ReadCardCount(const PortSession& port) {
  if (!port.table().pfnGetPrinterDataFromPort) return std::nullopt;
  WString name = ToWide("CardCount");
  char answer[64] = {};
  DWORD returned = 0;
  PrinterWaits printer_waits;
  if (!port.table().pfnGetPrinterDataFromPort(port.handle(), 0, name.data(), nullptr, 0,
                                              reinterpret_cast<WCHAR*>(answer), sizeof answer - 1,
                                              &returned))
    return std::nullopt;
  const std::size_t n = std::min<std::size_t>(returned, sizeof answer - 1);
  std::int64_t value = 0;
  std::size_t i = 0;
  for (; i < n && answer[i] >= '0' && answer[i] <= '9' && i < 12; ++i)
    value = value * 10 + (answer[i] - '0');
  if (i == 0 || (i < n && answer[i] != 0)) return std::nullopt;
  return value;
}

std::string StoredDeviceError(const std::string& printer) {
  auto stored = ReadStoredValue(printer, "DeviceError");
  if (!stored) return {};
  // Decimal text, with its NUL.
  std::string error(stored->bytes.begin(), stored->bytes.end());
  error = error.substr(0, error.find('\0'));
  return error == "0" ? std::string() : error;
}

Settled Settle(const PortSession& port, const std::string& printer, const SpoolJob& job,
               std::optional<std::int64_t>* count, std::string* printer_error) {
  // A second question for an answer that came too late to the first.
  *count = ReadCardCount(port);
  if (!*count) *count = ReadCardCount(port);
  if (!*count) return Settled::kUnknown;  // the printer cannot tell: no need to wait for it
  ForgetStored(printer, "DeviceError");
  if (!StartDocument(port, printer, job)) return Settled::kPortTrouble;
  EndDocument(port);
  if (const std::string error = StoredDeviceError(printer); !error.empty()) {
    *printer_error =
        "waiting for the printer to clear its error (device error " + error + ") before sending";
    return Settled::kPrinterError;
  }
  *count = ReadCardCount(port);
  return *count ? Settled::kCounted : Settled::kUnknown;
}

FeedResult SendCards(const PortSession& port, const std::string& printer, const SpoolJob& job,
                     int file, const std::vector<std::uint64_t>& bounds, int first,
                     std::string* trouble) {
  if (!StartDocument(port, printer, job)) {
    *trouble = ErrorText(GetLastError());
    return FeedResult::kPortTrouble;
  }
  Going(printer, job.id);
  const int cards = static_cast<int>(bounds.size()) - 1;
  std::vector<BYTE> buffer(kChunk);
  FeedResult result = FeedResult::kDone;
  for (int card = first; card < cards && result == FeedResult::kDone; ++card) {
    MarkSending(job.id, card);
    std::uint64_t offset = bounds[card];
    const std::uint64_t end = bounds[card + 1];
    while (offset < end && result == FeedResult::kDone) {
      const std::size_t want =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - offset));
      ssize_t n = ::pread(file, buffer.data(), want, static_cast<off_t>(offset));
      if (n <= 0) break;  // the file is shorter than it was: send what there is
      const std::uint64_t chunk_at = offset;
      result = Feed(
          port, job.id, buffer.data(), static_cast<std::size_t>(n),
          [&](std::size_t d) {
            if (chunk_at + d < end) DespoolTestHook("mid-card", card);
          },
          trouble);
      offset += static_cast<std::uint64_t>(n);
    }
    if (result == FeedResult::kDone) DespoolTestHook("card-end", card);
  }
  if (result == FeedResult::kDone) {
    MarkAccepted(job.id);
    DespoolTestHook("accepted", cards - 1);
  }
  EndDocument(port);
  return result;
}

}  // namespace platform::spooler
