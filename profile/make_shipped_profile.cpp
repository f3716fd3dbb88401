// Build-time tool: writes the profile shipped with the driver, a header and
// the model's default record in the narrow form.
//   make_shipped_profile OUTPUT [DRIVER_NAME]
#include <cstdio>
#include <string>

#include "common/devmode/settings_merge.h"
#include "common/devmode/settings_record.h"
#include "profile/profile_file.h"
#include "profile/profile_header.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: make_shipped_profile OUTPUT [DRIVER_NAME]\n");
    return 2;
  }
  const std::string driver = argc == 3 ? argv[2] : "Orvane Card Printer";

  devmode::SettingsRecord record(devmode::Form::Narrow);
  if (!devmode::BuildDefaultSettings(devmode::FormResolver{}, record, u"Orvane")) {
    std::fprintf(stderr, "make_shipped_profile: the model defaults could not be built\n");
    return 1;
  }
  CProfileHeader header;
  header.InitializeHeader(driver);

  orvane::ProfileFile file;
  if (!file.Create(argv[1]) || !header.WriteProfileHeader(file) || !file.WriteAll(record.bytes()) ||
      !file.Close()) {
    std::fprintf(stderr, "make_shipped_profile: cannot write %s (error %u)\n", argv[1],
                 static_cast<unsigned>(file.error()));
    return 1;
  }
  return 0;
}
