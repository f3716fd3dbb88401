// The device model's stream parsing under libFuzzer: the input is fed in
// pieces (sizes from its first byte) through the whole model, so parser,
// card builder, magnetic decoder and answers all see it. No card files.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/printer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  sim::Printer printer(sim::PrinterState{}, {"", "", 0});
  const std::size_t piece = 1 + data[0] % 64;
  std::span<const std::uint8_t> rest(data + 1, size - 1);
  while (!rest.empty()) {
    const std::size_t n = std::min(piece, rest.size());
    printer.Receive(rest.first(n));
    printer.TakeOutput();
    rest = rest.subspan(n);
  }
  printer.Describe();
  return 0;
}
