// Each port's command objects, created on first use and kept for the life of
// the port, found by id or by printer-data value name.
#pragma once

#include <map>
#include <memory>

#include "langmon/commands/data.h"
#include "langmon/commands/exchange.h"

namespace langmon {

class CDataPrintJob;
class CDataStatus;

class CPrintMonitor {
 public:
  CPrintMonitor() = default;
  CPrintMonitor(const CPrintMonitor&) = delete;
  CPrintMonitor& operator=(const CPrintMonitor&) = delete;

  virtual ~CPrintMonitor();
  // True when there is no job object or it is between blocks.
  virtual bool IsJobAtBoundary();
  virtual CData* GetObjectById(int id);
  // Looks up the name's id, gets the object and prepares it with the full
  // name (where parameters are read); none on any failure.
  virtual CData* GetObjectForValue(platform::WStringView value_name);
  virtual CPrinterData* GetTransport();
  virtual CDataStatus* GetStatusObject();
  // Hands a spooler buffer to the job object; none when there is no job
  // object or it refuses the buffer.
  virtual CDataPrintJob* TakeJobData(std::span<std::uint8_t> bytes);
  virtual bool ResetJob(PortServices& port);
  virtual bool EndsEarlyWhenQueued();
  virtual int IdForValueName(platform::WStringView value_name);

 protected:
  // The object of an id when it exists already.
  CData* Find(int id) const;
  CData* Keep(int id, std::unique_ptr<CData> object);
  CDataPrintJob* JobObject();

 private:
  std::map<int, std::unique_ptr<CData>> objects_;
};

class CPrintMonitorOrv : public CPrintMonitor {
 public:
  CData* GetObjectById(int id) override;
  CPrinterData* GetTransport() override;
  bool ResetJob(PortServices& port) override;
  // "Print Left of Form" from the settings query alone; false when the
  // settings cannot be read.
  virtual bool ReadLineShift(PortServices& port, std::int32_t* shift);

 private:
  std::unique_ptr<CData> Create(int id);
  CPrinterData transport_;
};

}  // namespace langmon
