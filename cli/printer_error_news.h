// Which printer errors a waiting `orvane print` announces, from the values
// the status polls store: each error once while the job waits on it.
#pragma once

#include <optional>
#include <string>

namespace cli {

class PrinterErrorNews {
 public:
  // The line to write for the stored "PrinterError" code and "DeviceError"
  // number now (either may be missing: not stored yet, or forgotten by the
  // despooler before it asks again), if there is news. `job_waits` is true
  // while the despooler says it waits for the printer: each new try ends
  // its probe with a "no error" stored for a moment, which is no news.
  std::optional<std::string> Next(std::optional<long> code, std::optional<long> device_error,
                                  bool job_waits);

 private:
  long shown_ = 1;  // the code last announced; 1: no error
};

}  // namespace cli
