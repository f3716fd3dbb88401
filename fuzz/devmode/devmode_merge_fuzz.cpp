// Feeds arbitrary bytes as an incoming settings record to the merge, in the
// wide and the narrow form, and checks what every merged record must hold.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "render/core/settings_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (devmode::Form form : {devmode::Form::Wide, devmode::Form::Narrow}) {
    std::string fault = render::MergeAndCheck(form, std::span(data, size));
    if (!fault.empty()) {
      std::fprintf(stderr, "invariant broken: %s\n", fault.c_str());
      std::abort();
    }
  }
  return 0;
}
