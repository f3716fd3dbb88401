/*
 * Maps printer error numbers to the codes stored for the user programs, through a table of
 * inclusive number ranges that each carry one code. LookUpPrinterError scans the ranges in order
 * and returns the first match. PrinterErrorCode falls back to the attention code when the number
 * is unlisted and the print state asks for attention. PrinterStatusCode singles out two numbers.
 */
#include "langmon/protocol/printer_errors.h"

#include <array>
#include <cstddef>

namespace langmon {
namespace {

// One inclusive span of error numbers, first to last, that all report code.
struct ErrorRange {
  std::int16_t first;
  std::int16_t last;
  std::int16_t code;
};

// 149 error numbers, grouped by the code they report.
constexpr ErrorRange kErrors[] = {
    {1, 1, 2},      {3, 12, 2},     {34, 35, 2},    {38, 43, 2},    {46, 46, 2},    {64, 67, 2},
    {71, 71, 2},    {87, 89, 2},    {92, 92, 2},    {98, 98, 2},    {107, 107, 2},  {114, 117, 2},
    {120, 120, 2},  {129, 129, 2},  {139, 140, 2},  {142, 144, 2},  {148, 148, 2},  {150, 150, 2},
    {36, 37, 3},    {47, 47, 4},    {106, 106, 4},  {147, 147, 4},  {136, 136, 5},  {137, 137, 6},
    {76, 76, 10},   {79, 80, 10},   {146, 146, 11}, {14, 14, 20},   {73, 73, 20},   {75, 75, 20},
    {77, 78, 20},   {81, 81, 20},   {13, 13, 21},   {17, 20, 21},   {49, 49, 21},   {68, 70, 21},
    {72, 72, 21},   {83, 83, 21},   {110, 110, 21}, {112, 113, 21}, {138, 138, 21}, {82, 82, 22},
    {85, 86, 22},   {15, 16, 23},   {74, 74, 23},   {84, 84, 23},   {50, 51, 24},   {53, 53, 24},
    {55, 55, 24},   {145, 145, 24}, {118, 118, 25}, {44, 44, 30},   {130, 135, 30}, {45, 45, 31},
    {100, 101, 40}, {124, 126, 40}, {21, 21, 41},   {93, 93, 41},   {25, 25, 42},   {24, 24, 43},
    {27, 28, 43},   {90, 91, 43},   {99, 99, 44},   {108, 109, 44}, {119, 119, 44}, {22, 23, 45},
    {26, 26, 45},   {29, 29, 45},   {97, 97, 45},   {128, 128, 45}, {141, 141, 45}, {121, 121, 46},
    {122, 123, 47}, {94, 94, 48},   {95, 95, 49},   {96, 96, 50},   {31, 31, 60},   {30, 30, 61},
    {127, 127, 62}, {33, 33, 70},   {32, 32, 80},   {2, 2, 90},     {102, 105, 90}, {111, 111, 90},
    {52, 52, 110},  {54, 54, 110},  {56, 57, 110},  {60, 61, 110},  {48, 48, 111},  {62, 62, 112},
    {59, 59, 113},  {63, 63, 114},  {58, 58, 115},
};

// Sums the widths of all ranges at compile time, so the static_assert below fails the build
// whenever the listed count changes from 149.
constexpr std::size_t CountListed() {
  std::size_t n = 0;
  for (const ErrorRange& r : kErrors) n += static_cast<std::size_t>(r.last - r.first + 1);
  return n;
}
static_assert(CountListed() == 149, "the error table lists 149 numbers");

}  // namespace

int LookUpPrinterError(std::int32_t error_number) {
  // This is a linear scan in which the first range containing the number wins. For example, 40
  // falls in {38, 43, 2} and gives 2.
  for (const ErrorRange& r : kErrors) {
    if (error_number >= r.first && error_number <= r.last) return r.code;
  }
  return kNoPrinterErrorCode;
}

int PrinterErrorCode(std::int32_t error_number, std::int32_t print_state) {
  const int code = LookUpPrinterError(error_number);
  // A listed number wins over the print state. Error 47 with state 29 still gives 4, while the
  // unlisted 0 with state 29 gives 6.
  if (code != kNoPrinterErrorCode) return code;
  return print_state == kPrintStateAttention ? kAttentionErrorCode : kNoPrinterErrorCode;
}

int PrinterStatusCode(std::int32_t error_number) {
  if (error_number == 71) return 1;
  if (error_number == 92) return 2;
  return -1;
}

}  // namespace langmon
