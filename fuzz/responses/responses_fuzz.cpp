// Random printer answers handed to every command object, and to each object
// of its chain, the way the monitor hands them over after a command.
// Input: byte 0 picks the object, the rest is a list of answers split at
// 0xFF. Checks: a rejected answer leaves the text as it was, the text never
// holds a NUL, and it stays within a bound of the answer's size.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "langmon/commands/data.h"
#include "langmon/commands/data_commands.h"
#include "langmon/commands/data_queries.h"
#include "langmon/commands/data_settings.h"
#include "langmon/commands/job_data.h"

namespace {

using namespace langmon;

// The flipper queries want the module query before them in their chain.
struct FlipperChain {
  static std::unique_ptr<CData> Make(bool defaults) {
    auto modules = std::make_unique<CDataDeviceInfo>();
    CDataDeviceInfo* raw = modules.get();
    if (defaults) {
      modules->set_next(std::make_unique<CDataSettingsFlipDefault>(raw));
    } else {
      modules->set_next(std::make_unique<CDataSettingsFlip>(raw));
    }
    return modules;
  }
};

const std::vector<std::function<std::unique_ptr<CData>()>>& Makers() {
  static const std::vector<std::function<std::unique_ptr<CData>()>> makers = {
      [] { return std::make_unique<CDataCancel>(); },
      [] { return std::make_unique<CDataSendCommand>(); },
      [] { return std::make_unique<CDataButtonPress>(); },
      [] { return std::make_unique<CDataMoveTo>(); },
      [] { return std::make_unique<CDataStatus>(); },
      [] { return std::make_unique<CDataCardCount>(); },
      [] { return std::make_unique<CDataRibbon>(); },
      [] { return std::make_unique<CDataDeviceInfo>(); },
      [] { return std::make_unique<CDataVersionInfo>(); },
      [] { return std::make_unique<CDataLCDDump>(); },
      [] { return std::make_unique<CDataLCDDumpOrv>(); },
      [] { return std::make_unique<CDataMag>(); },
      [] { return std::make_unique<CDataMagOrv>(); },
      [] { return std::make_unique<CDataSerialNumber>(); },
      [] { return std::make_unique<CDataSettingsOrv>(); },
      [] { return std::make_unique<CDataSettingsOrvDefault>(); },
      [] { return FlipperChain::Make(false); },
      [] { return FlipperChain::Make(true); },
      [] { return std::make_unique<CDataSettingsInitOrv>(nullptr); },
      [] { return std::make_unique<CDataSettingsInitFlip>(nullptr); },
      [] { return std::make_unique<CDataPrintJobOrv>(); },
  };
  return makers;
}

void Require(bool rule) {
  if (!rule) std::abort();
}

void Answer(CData& object, std::span<const std::uint8_t> answer) {
  object.BuildCommand();
  const std::string before = object.text();
  if (!object.TakeResponse(answer.data(), answer.size())) {
    Require(object.text() == before);
    return;
  }
  Require(object.text().find('\0') == std::string::npos);
  Require(object.text().size() <= 4 * answer.size() + 8192);
  object.FindValue("Count");
  object.GetCount();
  if (auto* status = dynamic_cast<CDataStatus*>(&object)) {
    status->IsPrinting();
    status->IsBusy();
    status->GetError();
    status->GetPrintState();
    status->GetPrinterErrorCode();
    status->GetPrinterStatusCode();
  }
  if (auto* modules = dynamic_cast<CDataDeviceInfo*>(&object)) {
    modules->HasMagModule();
    modules->HasFlipperModule();
  }
  if (auto* settings = dynamic_cast<CDataSettingsOrv*>(&object)) settings->GetLineShiftSetting();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  std::unique_ptr<CData> root = Makers()[data[0] % Makers().size()]();
  root->Prepare(u"Fuzz");
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  // Answers go to the chain's members in turn, round and round.
  CData* object = root.get();
  while (true) {
    std::size_t cut = 0;
    while (cut < rest.size() && rest[cut] != 0xFF) ++cut;
    Answer(*object, rest.first(cut));
    object = object->next() ? object->next() : root.get();
    if (cut == rest.size()) break;
    rest = rest.subspan(cut + 1);
  }
  return 0;
}
