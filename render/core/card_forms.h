// Card forms: the printer's card list (stored as printer data), resolving
// whatever paper an application asks for to one card of that list, and the
// printable area in dots that follows from it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "common/devmode/settings_record.h"

namespace render {

using devmode::SettingsRecord;

// A form as the list records describe it; sizes in micrometres.
struct CardForm {
  std::uint32_t flags = 0;
  std::u16string name;
  std::int32_t width = 0, length = 0;
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Where the card list and the system forms come from: the device's printer
// through the engine, or a fake in tests.
class FormSource {
 public:
  // Printer-data read: ERROR_SUCCESS, or the error. `needed` gets the size.
  virtual std::uint32_t GetPrinterData(const std::u16string& name, std::span<std::uint8_t> buffer,
                                       std::uint32_t* needed) = 0;
  // The spooler's forms (level 1). False with the last error set.
  virtual bool EnumForms(std::vector<CardForm>& out) = 0;

 protected:
  ~FormSource() = default;
};

inline constexpr std::size_t kFormRecordSize = 32;
inline constexpr std::size_t kFormNameSize = 64;

// Reads "FormsSize"/"FormsData" and "FormsCountSize"/"FormsCountData". False
// with the last error set: the spooler's code for a failed read,
// ERROR_INVALID_DATA for a list that does not hold its records and names.
bool ReadCardList(FormSource& source, std::vector<CardForm>& out);

// The card list as stored: n records, then n names.
std::vector<std::uint8_t> EncodeCardList(std::span<const CardForm> forms);
std::vector<CardForm> ShippedCardList();

// The four printer-data values an installed printer needs, with their bytes.
// ShippedCardListValues() gives them for the shipped list.
struct PrinterDataValue {
  std::u16string name;
  std::vector<std::uint8_t> bytes;
};
std::vector<PrinterDataValue> ShippedCardListValues();

// Printer data held in memory: the shipped card list unless changed, and
// the system forms given. For a stream made without an installed printer,
// and for tests (which can also take values away to make reads fail).
class MemoryFormSource : public FormSource {
 public:
  MemoryFormSource();
  std::uint32_t GetPrinterData(const std::u16string& name, std::span<std::uint8_t> buffer,
                               std::uint32_t* needed) override;
  bool EnumForms(std::vector<CardForm>& out) override;

  std::map<std::u16string, std::vector<std::uint8_t>> values;
  std::vector<CardForm> systemForms;
};

// Matches a request against the card list and writes the match into the
// record's form fields. False when nothing matches.
bool MatchCardForm(std::span<const CardForm> cards, const CardForm& request, bool nameOnly,
                   SettingsRecord& s);

// Resolves the record's paper request to a card form (form fields and public
// paper fields). False with the last error set.
bool ResolveForm(FormSource& source, SettingsRecord& s);

struct Geometry {
  std::int32_t cardWidthDots = 0, cardLengthDots = 0;
  std::array<std::int32_t, 4> formAreaDots{};  // left, top, right, bottom
  std::array<std::int32_t, 4> formAreaDotsCopy{};
  std::int32_t requestedWidthDots = 0, requestedLengthDots = 0;
  std::array<std::int32_t, 4> printableDots{};
  std::int32_t printableWidthMicrons = 0, printableLengthMicrons = 0;

  std::int32_t printableWidth() const { return printableDots[2] - printableDots[0]; }
  std::int32_t printableLength() const { return printableDots[3] - printableDots[1]; }
};

// Resolves the form again and computes the geometry; fails (ERROR_INVALID_DATA)
// when the effective printable area is empty.
bool ComputeGeometry(FormSource& source, SettingsRecord& s, Geometry& g);

}  // namespace render
