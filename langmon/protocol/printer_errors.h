// The printer's error numbers as the codes the user programs show.
#pragma once

#include <cstdint>

namespace langmon {

inline constexpr int kNoPrinterErrorCode = 1;
inline constexpr int kPrintStateAttention = 29;
inline constexpr int kAttentionErrorCode = 6;

// The code of a listed error number, or 1 (no error) for any other number.
int LookUpPrinterError(std::int32_t error_number);

// The code stored as "PrinterError": a listed error number's code; else 6
// while the print state is 29; else 1.
int PrinterErrorCode(std::int32_t error_number, std::int32_t print_state);

// "PrinterStatus": 1 for error 71, 2 for error 92, -1 otherwise.
int PrinterStatusCode(std::int32_t error_number);

}  // namespace langmon
