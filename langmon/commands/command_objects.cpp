/*
 * Keeps each port's command objects in one map by id and hands them to the callers that turn
 * printer-data value names, spooler buffers and job resets into requests. The base class only
 * finds objects that are already stored. CPrintMonitorOrv creates a missing object on first
 * request through its id switch and stores it for later calls. GetObjectForValue maps a value name
 * to an id and prepares that object with the full name. The Orv monitor also owns the transport,
 * and its job reset reads the line shift from the current settings before handing it to the job
 * object.
 */
#include "langmon/commands/command_objects.h"

#include <new>

#include "common/values/values.h"
#include "langmon/commands/data_commands.h"
#include "langmon/commands/data_queries.h"
#include "langmon/commands/data_settings.h"
#include "langmon/commands/job_data.h"

namespace langmon {

namespace ids = common::values;

CPrintMonitor::~CPrintMonitor() = default;

CData* CPrintMonitor::Find(int id) const {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second.get();
}

// A null object is not stored, so a failed or unknown id is tried again on the next request. The
// returned pointer stays owned by the map.
CData* CPrintMonitor::Keep(int id, std::unique_ptr<CData> object) {
  CData* raw = object.get();
  if (raw) objects_[id] = std::move(object);
  return raw;
}

CDataPrintJob* CPrintMonitor::JobObject() {
  // Gives null when no job object exists or the object is not a CDataPrintJob.
  return dynamic_cast<CDataPrintJob*>(GetObjectById(ids::kPrintJobId));
}

bool CPrintMonitor::IsJobAtBoundary() {
  CDataPrintJob* job = JobObject();
  return !job || job->IsAtPacketBoundary();
}

CData* CPrintMonitor::GetObjectById(int id) { return Find(id); }

CData* CPrintMonitor::GetObjectForValue(platform::WStringView value_name) {
  const int id = IdForValueName(value_name);
  if (id == ids::kNoValue) return nullptr;
  CData* object = GetObjectById(id);
  // Prepare sees the full value name, where parameters are read; if it refuses, the result is
  // none.
  if (!object || !object->Prepare(value_name)) return nullptr;
  return object;
}

// The base monitor has no transport.
CPrinterData* CPrintMonitor::GetTransport() { return nullptr; }

CDataStatus* CPrintMonitor::GetStatusObject() {
  return dynamic_cast<CDataStatus*>(GetObjectById(ids::kStatusId));
}

CDataPrintJob* CPrintMonitor::TakeJobData(std::span<std::uint8_t> bytes) {
  CDataPrintJob* job = JobObject();
  if (!job || !job->TakeBuffer(bytes)) return nullptr;
  return job;
}

bool CPrintMonitor::ResetJob(PortServices&) {
  CDataPrintJob* job = JobObject();
  // Preparing with an empty name resets the job object; the result is false when there is no job
  // object.
  return job && job->Prepare({});
}

bool CPrintMonitor::EndsEarlyWhenQueued() { return false; }

int CPrintMonitor::IdForValueName(platform::WStringView value_name) {
  return ids::IdForValueName(value_name);
}

// ---- CPrintMonitorOrv ---------------------------------------------------------

std::unique_ptr<CData> CPrintMonitorOrv::Create(int id) {
  switch (id) {
    case ids::kCancelId: return std::make_unique<CDataCancel>();
    case ids::kCardCountId: return std::make_unique<CDataCardCount>();
    case ids::kConfigInfoId: return std::make_unique<CDataDeviceInfo>();
    case ids::kRibbonInfoId: return std::make_unique<CDataRibbon>();
    case ids::kSerialNumberId: return std::make_unique<CDataSerialNumber>();
    case ids::kCurrentSettingsId: return std::make_unique<CDataSettingsOrv>();
    case ids::kDefaultSettingsId: return std::make_unique<CDataSettingsOrvDefault>();
    // The settings-init object gets a pointer to the monitor's own transport.
    case ids::kInitializeSettingsId: return std::make_unique<CDataSettingsInitOrv>(&transport_);
    case ids::kStatusId: return std::make_unique<CDataStatus>();
    case ids::kMoveToId: return std::make_unique<CDataMoveTo>();
    case ids::kLcdInfoId: return std::make_unique<CDataLCDDumpOrv>();
    case ids::kSimulateButtonPressId: return std::make_unique<CDataButtonPress>();
    case ids::kMagDataId: return std::make_unique<CDataMagOrv>();
    case ids::kPrintJobId: return std::make_unique<CDataPrintJobOrv>();
    case ids::kUtilityCommandId: return std::make_unique<CDataSendCommand>();
    case ids::kVersionInfoId: return std::make_unique<CDataVersionInfo>();
    case ids::kStatusInfoId: return std::make_unique<CDataStatusInfo>();
    // Unknown ids give null, which Keep does not store.
    default: return nullptr;
  }
}

CData* CPrintMonitorOrv::GetObjectById(int id) {
  if (CData* found = Find(id)) return found;
  // An allocation failure returns none instead of throwing to the caller.
  try {
    return Keep(id, Create(id));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CPrinterData* CPrintMonitorOrv::GetTransport() { return &transport_; }

bool CPrintMonitorOrv::ResetJob(PortServices& port) {
  if (!CPrintMonitor::ResetJob(port)) return false;
  std::int32_t shift = 0;
  // When the settings cannot be read, the shift is 0 and the reset still succeeds.
  if (!ReadLineShift(port, &shift)) shift = 0;
  if (auto* job = dynamic_cast<CDataPrintJobOrv*>(GetObjectById(ids::kPrintJobId))) {
    job->set_line_shift(shift);
  }
  return true;
}

bool CPrintMonitorOrv::ReadLineShift(PortServices& port, std::int32_t* shift) {
  auto* settings = dynamic_cast<CDataSettingsOrv*>(GetObjectById(ids::kCurrentSettingsId));
  // The exchange over transport_ sends the settings query and fills the settings object. If it
  // fails, the result is false and shift is left untouched.
  if (!settings || !transport_.Exchange(port, *settings)) return false;
  std::optional<std::int32_t> value = settings->GetLineShiftSetting();
  if (!value) return false;
  *shift = *value;
  return true;
}

}  // namespace langmon
