// libFuzzer target: any bytes as a settings text from the printer, through
// Parse and every entry and field access the editor makes, and as the
// ribbon and security values the low-ribbon notice reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "toolbox/printer_settings.h"
#include "toolbox/ribbon_info.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CPrinterSettings settings("");
  Check(settings.Parse(text));
  int last_index = -1;
  for (const auto& setting : settings.Settings()) {
    Check(setting->index > last_index);
    last_index = setting->index;
    std::string entry, name, value;
    Check(settings.GetEntry(text, setting->index, &entry));
    Check(entry.find(';') == std::string::npos);
    Check(settings.GetName(entry, &name) && name == setting->name);
    Check(settings.GetValueText(entry, &value));
  }
  std::string entry;
  for (int n = 0; settings.GetEntry(text, n, &entry); ++n) {
    int field = 0;
    std::string name, value;
    settings.GetName(entry, &name);
    settings.GetValueText(entry, &value);
    for (int k = 0; k < 5; ++k) settings.GetField(entry, k, &field);
  }
  int number = 0;
  std::string part;
  toolbox::PercentRemainingIn(text, &number);
  toolbox::OemPartNumberIn(text, &part);
  toolbox::SecurityFieldIn(text, "OemSupplies", &number);
  return 0;
}
