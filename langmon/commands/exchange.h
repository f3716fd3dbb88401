// Carries one exchange between a command object and the printer: write the
// command, wait, read the answer and hand it to the object.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "langmon/commands/data.h"
#include "langmon/services/port_services.h"

namespace langmon {

class CPrinterData {
 public:
  CPrinterData() = default;
  CPrinterData(const CPrinterData&) = delete;
  CPrinterData& operator=(const CPrinterData&) = delete;

  virtual ~CPrinterData();
  virtual bool Send(PortServices& port, CData& object);
  virtual bool Receive(PortServices& port, CData& object);

  // Send, then Receive; fails at the first failure with the last error set.
  bool Exchange(PortServices& port, CData& object);
  // A printer-data value of the named printer as text up to its first NUL;
  // none when the printer or the value cannot be read.
  std::optional<std::string> ReadPrinterValue(platform::WStringView printer,
                                              platform::WStringView value_name);

 private:
  std::vector<std::uint8_t> answer_;
};

}  // namespace langmon
