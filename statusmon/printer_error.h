// The "PrinterError" text the language monitor stores, read as the printer's
// error code, and the string ids of the texts the pop-up shows for it.
#pragma once

#include <string>

#include "platform/base/types.h"

class CPrinterError {
 public:
  explicit CPrinterError(std::string text = {}) : text_(std::move(text)) {}
  virtual ~CPrinterError() = default;

  std::string& Text() { return text_; }
  const std::string& Text() const { return text_; }

  // The text as a decimal number read the way strtol reads it (leading
  // blanks and a sign allowed, stops at the first non-digit); false when no
  // digit was read.
  bool Parse(long* code) const;
  // A number other than 1 (1 is "no error").
  bool IsError() const;
  // The number 100: the print password is wrong or missing.
  bool IsPasswordError() const;

  // String ids of a code's texts: the group base n gives the title n, the
  // description n + 200, the remedy n + 400 and the help topic n + 600.
  struct Ids {
    UINT title, description, remedy, help_topic;
  };
  virtual Ids Lookup(long code) const;

 private:
  std::string text_;
};
