/*
 * Moves one command object's bytes to the port and its answer back. Send takes the bytes from
 * BuildCommand, writes them as the object's write method says, and reports the accepted count
 * through OnWritten. Receive waits the object's delay, reads by its read method into a reusable
 * buffer, NUL-terminates the answer and hands it to TakeResponse. Failures return false; the ones
 * decided here go through platform::Fail with an error code.
 */
#include "langmon/commands/exchange.h"

#include <algorithm>
#include <cstring>

#include "langmon/protocol/frames.h"
#include "langmon/services/spooler_access.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace langmon {

CPrinterData::~CPrinterData() = default;

bool CPrinterData::Send(PortServices& port, CData& object) {
  std::span<const std::uint8_t> command = object.BuildCommand();
  // An empty command counts as success, with no write and no OnWritten.
  if (command.empty()) return true;
  std::size_t accepted = command.size();
  switch (object.GetWriteMethod()) {
    case CData::kWriteNone: break;
    case CData::kWritePort: {
      std::size_t written = 0;
      if (!port.Write(command, &written)) return false;
      // A partial write reports only the bytes the port took, which the job object uses to advance
      // its pending span.
      accepted = written;
      break;
    }
    default: return platform::Fail(ERROR_INVALID_FUNCTION);
  }
  object.OnWritten(accepted);
  return true;
}

bool CPrinterData::Receive(PortServices& port, CData& object) {
  if (const std::uint32_t delay = object.GetResponseDelay()) Sleep(delay);
  // One byte beyond kMaxAnswer is kept, so a full read still has room for the terminator.
  if (answer_.size() < protocol::kMaxAnswer + 1) answer_.resize(protocol::kMaxAnswer + 1);
  std::size_t length = 0;
  switch (object.GetReadMethod()) {
    case CData::kReadNone: return true;
    case CData::kReadPort:
      if (!port.TimedRead(std::span(answer_.data(), protocol::kMaxAnswer), &length,
                          protocol::kAnswerTimeoutMs)) {
        return false;
      }
      break;
    case CData::kReadDeviceId: {
      // Zero-filling plus a query one byte shorter than that leaves a NUL. The length is then the
      // text up to the first zero, at most kMaxAnswer - 1.
      std::fill_n(answer_.begin(), protocol::kMaxAnswer, 0);
      std::size_t got = 0;
      if (!port.QueryDeviceId(std::span(answer_.data(), protocol::kMaxAnswer - 1), &got)) {
        return false;
      }
      length = static_cast<std::size_t>(
          std::find(answer_.begin(), answer_.begin() + protocol::kMaxAnswer - 1, 0) -
          answer_.begin());
      break;
    }
    default: return platform::Fail(ERROR_INVALID_FUNCTION);
  }
  // An empty answer succeeds without calling TakeResponse.
  if (length == 0) return true;
  answer_[length] = 0;
  // The length passed includes the terminator.
  if (!object.TakeResponse(answer_.data(), length + 1)) return platform::Fail(ERROR_INVALID_DATA);
  return true;
}

bool CPrinterData::Exchange(PortServices& port, CData& object) {
  return Send(port, object) && Receive(port, object);
}

std::optional<std::string> CPrinterData::ReadPrinterValue(platform::WStringView printer,
                                                          platform::WStringView value_name) {
  return langmon::ReadPrinterValue(printer, value_name);
}

}  // namespace langmon
