// The per-port hooks: document start, job data, document end, and
// printer-data requests. They run on whichever thread holds the port's
// document or channel.
#pragma once

#include <memory>
#include <span>

#include "langmon/commands/command_objects.h"
#include "langmon/services/port_services.h"
#include "platform/base/text.h"

namespace langmon {

class CDataPrintJob;
class CDataStatus;

inline constexpr std::uint32_t kHoldMs = 1000;

class CMonitor {
 public:
  explicit CMonitor(std::unique_ptr<CPrintMonitor> registry);
  CMonitor(const CMonitor&) = delete;
  CMonitor& operator=(const CMonitor&) = delete;

  virtual ~CMonitor();
  // Waits until the printer has finished, cancels a deleted job, and leaves
  // "PrinterError" at 1.
  virtual bool OnEndDoc(PortServices& port);
  // Answers a value name with the texts of its command chain; *returned is
  // the size needed, the text is copied only when it fits.
  virtual bool GetValue(PortServices& port, platform::WStringView value_name,
                        std::span<std::uint8_t> out, std::uint32_t* returned);
  virtual bool OnStartDoc(PortServices& port);
  // Works off one spooler buffer over several calls; *consumed stays 0
  // until the buffer is sent and the printer may take more.
  virtual bool OnWrite(PortServices& port, std::span<std::uint8_t> bytes, std::size_t* consumed);
  virtual bool CancelPrinterJob(PortServices& port);
  virtual bool RefreshRibbonInfo(PortServices& port);
  virtual void StoreCardCount(PortServices& port, const CDataStatus& status);
  // Exchanges the object and each chain successor; a successor the port
  // cannot serve (ERROR_NOT_SUPPORTED) ends the chain without failing.
  virtual bool ExchangeChain(PortServices& port, CData& object);
  // Polls the status and stores the status values; *ready is false while
  // the printer reports an error or is busy.
  virtual CDataStatus* PollStatus(PortServices& port, bool* ready);

  CPrintMonitor& registry() { return *registry_; }

 private:
  void StoreNumber(PortServices& port, std::string_view name, std::int64_t value);
  void StoreBytes(PortServices& port, std::string_view name, std::span<const std::uint8_t> bytes);
  bool FlushCarried(PortServices& port);
  // Sends what the job still owes, then waits while the printer prints, or
  // cancels the job on the printer when the user deleted it.
  void FinishOnPrinter(PortServices& port);

  std::unique_ptr<CPrintMonitor> registry_;
  CDataPrintJob* current_ = nullptr;
  // The document's port cannot answer: its data goes through as it comes.
  bool one_way_ = false;
};

// The hooks of a newly opened port; nullptr when they cannot be created.
std::unique_ptr<CMonitor> MakePortHooks();

}  // namespace langmon
