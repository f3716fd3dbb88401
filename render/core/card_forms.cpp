/*
 * Reads and writes the printer's card list, matches a paper request to one card, and turns the
 * result into dot geometry. The list is stored as two printer-data pairs, each a 4-byte size and
 * then that many data bytes: n 32-byte records followed by n 64-byte UTF-16 names. ResolveForm
 * tries a custom size, a paper number, a form name and finally cardSizeIndex, in that order, each
 * through MatchCardForm, which writes the chosen card into the settings record; it then rewrites
 * the public paper fields from the match. ComputeGeometry reruns ResolveForm, clips the requested
 * area to the card's area and converts micrometres to dots.
 */
#include "render/core/card_forms.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/base/byte_order.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"

namespace render {
namespace {

using namespace devmode;

// Cards whose width and length each differ from a request by at most this many micrometres count
// as the same size.
constexpr std::int32_t kSizeTolerance = 353;  // micrometres
// Upper bound on a stored size value, checked before the data buffer is allocated.
constexpr std::uint32_t kMaxListBytes = 1 << 20;

// Reads a size value (4 bytes) and then its data value of that many bytes.
bool ReadPair(FormSource& source, const std::u16string& size_name, const std::u16string& data_name,
              std::vector<std::uint8_t>& data) {
  std::uint8_t size_bytes[4] = {};
  std::uint32_t needed = 0;
  if (std::uint32_t err = source.GetPrinterData(size_name, size_bytes, &needed);
      err != ERROR_SUCCESS) {
    return platform::Fail(err);
  }
  // The first read fills only 4 bytes; the little-endian size they hold fixes the buffer for the
  // data value.
  std::uint32_t size = platform::LoadLE32(size_bytes);
  if (size > kMaxListBytes) return platform::Fail(ERROR_INVALID_DATA);
  data.assign(size, 0);
  if (std::uint32_t err = source.GetPrinterData(data_name, data, &needed); err != ERROR_SUCCESS) {
    return platform::Fail(err);
  }
  // A value shorter than its stated size is cut to the bytes the source reports.
  if (needed < size) data.resize(needed);
  return true;
}

void WriteForm(SettingsRecord& s, const CardForm& f, std::size_t size_at, std::size_t area_at) {
  s.SetI32(size_at, f.width);
  s.SetI32(size_at + 4, f.length);
  s.SetI32(area_at, f.left);
  s.SetI32(area_at + 4, f.top);
  s.SetI32(area_at + 8, f.right);
  s.SetI32(area_at + 12, f.bottom);
}

CardForm ReadForm(const SettingsRecord& s, std::size_t size_at, std::size_t area_at) {
  CardForm f;
  f.width = s.I32(size_at);
  f.length = s.I32(size_at + 4);
  f.left = s.I32(area_at);
  f.top = s.I32(area_at + 4);
  f.right = s.I32(area_at + 8);
  f.bottom = s.I32(area_at + 12);
  return f;
}

void SetPaperLengths(SettingsRecord& s) {
  // Public paper width and length are in tenths of a millimetre, so micrometres divide by 100:
  // 54018 becomes 540.
  s.SetI16(off::kPaperWidth, static_cast<std::int16_t>(s.I32(off::kFormWidth) / 100));
  s.SetI16(off::kPaperLength, static_cast<std::int16_t>(s.I32(off::kFormLength) / 100));
}

std::int32_t Dots(std::int32_t microns, std::int32_t dpi) {
  // There are 25400 micrometres per inch; the 64-bit product cannot overflow and the result
  // truncates, so 54018 at 300 dpi gives 638.
  return static_cast<std::int32_t>(std::int64_t{microns} * dpi / 25400);
}

}  // namespace

bool ReadCardList(FormSource& source, std::vector<CardForm>& out) {
  std::vector<std::uint8_t> data, count_bytes;
  if (!ReadPair(source, u"FormsSize", u"FormsData", data)) return false;
  if (!ReadPair(source, u"FormsCountSize", u"FormsCountData", count_bytes)) return false;
  platform::ByteReader count_reader(count_bytes);
  std::uint32_t n = count_reader.LE32(0);
  if (!count_reader.ok() || n > data.size() / (kFormRecordSize + kFormNameSize)) {
    return platform::Fail(ERROR_INVALID_DATA);
  }
  platform::ByteReader r(data);
  std::vector<CardForm> forms(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    // Records come first and names follow all of them: with n = 2, the records sit at 0 and 32 and
    // the names at 64 and 128.
    std::size_t at = kFormRecordSize * i;
    CardForm& f = forms[i];
    // Bytes 4-7 of each record are not read; the size and area follow from 8 on as signed values.
    f.flags = r.LE32(at);
    f.width = r.LE32s(at + 8);
    f.length = r.LE32s(at + 12);
    f.left = r.LE32s(at + 16);
    f.top = r.LE32s(at + 20);
    f.right = r.LE32s(at + 24);
    f.bottom = r.LE32s(at + 28);
    std::size_t name_at = kFormRecordSize * n + kFormNameSize * i;
    // A name is at most 32 UTF-16 units and ends at the first zero.
    for (std::size_t c = 0; c < kFormNameSize / 2; ++c) {
      char16_t ch = r.LE16(name_at + 2 * c);
      if (ch == 0) break;
      f.name.push_back(ch);
    }
  }
  // The reader's state is checked once, after all reads, and out is replaced only on success.
  if (!r.ok()) return platform::Fail(ERROR_INVALID_DATA);
  out = std::move(forms);
  return true;
}

std::vector<std::uint8_t> EncodeCardList(std::span<const CardForm> forms) {
  // The buffer is zero-filled, so the pointer bytes at 4 and every unwritten name unit stay 0.
  std::vector<std::uint8_t> out(forms.size() * (kFormRecordSize + kFormNameSize), 0);
  for (std::size_t i = 0; i < forms.size(); ++i) {
    const CardForm& f = forms[i];
    std::uint8_t* p = out.data() + kFormRecordSize * i;
    const std::int32_t values[] = {f.width, f.length, f.left, f.top, f.right, f.bottom};
    platform::StoreLE32(p, f.flags);  // the name pointer at 4 stays 0
    for (std::size_t v = 0; v < 6; ++v)
      platform::StoreLE32(p + 8 + 4 * v, static_cast<std::uint32_t>(values[v]));
    std::uint8_t* name = out.data() + kFormRecordSize * forms.size() + kFormNameSize * i;
    // At most 31 units are written, so every stored name keeps a zero terminator; longer names are
    // cut.
    for (std::size_t c = 0; c < f.name.size() && c < kFormNameSize / 2 - 1; ++c) {
      platform::StoreLE16(name + 2 * c, f.name[c]);
    }
  }
  return out;
}

std::vector<CardForm> ShippedCardList() {
  // The list positions 0 and 1 are the card indexes that ResolveForm stores and checks.
  return {{2, u"CR-80", 54018, 85937, 170, 170, 53849, 85768},
          {2, u"CR-79", 52409, 84413, 170, 170, 52240, 84244}};
}

std::vector<PrinterDataValue> ShippedCardListValues() {
  std::vector<CardForm> forms = ShippedCardList();
  std::vector<std::uint8_t> data = EncodeCardList(forms);
  auto u32 = [](std::uint32_t v) {
    std::vector<std::uint8_t> b(4);
    platform::StoreLE32(b.data(), v);
    return b;
  };
  // FormsCountSize holds 4, the byte length of FormsCountData, which ReadPair reads first to size
  // that value.
  return {{u"FormsSize", u32(static_cast<std::uint32_t>(data.size()))},
          {u"FormsData", data},
          {u"FormsCountSize", u32(4)},
          {u"FormsCountData", u32(static_cast<std::uint32_t>(forms.size()))}};
}

MemoryFormSource::MemoryFormSource() {
  for (auto& v : ShippedCardListValues()) values[v.name] = v.bytes;
}

std::uint32_t MemoryFormSource::GetPrinterData(const std::u16string& name,
                                               std::span<std::uint8_t> buffer,
                                               std::uint32_t* needed) {
  // A missing name gives ERROR_FILE_NOT_FOUND. Otherwise needed is set before the size check, so a
  // short buffer still learns the full size along with ERROR_MORE_DATA.
  auto it = values.find(name);
  if (it == values.end()) return ERROR_FILE_NOT_FOUND;
  *needed = static_cast<std::uint32_t>(it->second.size());
  if (buffer.size() < it->second.size()) return ERROR_MORE_DATA;
  std::copy(it->second.begin(), it->second.end(), buffer.begin());
  return ERROR_SUCCESS;
}

bool MemoryFormSource::EnumForms(std::vector<CardForm>& out) {
  out = systemForms;
  return true;
}

bool MatchCardForm(std::span<const CardForm> cards, const CardForm& request, bool nameOnly,
                   SettingsRecord& s) {
  // The search order is an exact name match, then the first card within kSizeTolerance on both
  // sides, then the card that holds the request with the least added width plus length.
  const CardForm* match = nullptr;
  if (!request.name.empty()) {
    auto it = std::find_if(cards.begin(), cards.end(),
                           [&](const CardForm& c) { return c.name == request.name; });
    if (it != cards.end()) match = &*it;
  }
  // A name-only request with flag 0x2 skips the size searches. Its sizes are zero, so the
  // smallest-card search would otherwise accept a card every time.
  if (!match && !(nameOnly && (request.flags & 0x2))) {
    for (const CardForm& c : cards) {
      if (std::abs(c.width - request.width) <= kSizeTolerance &&
          std::abs(c.length - request.length) <= kSizeTolerance) {
        match = &c;
        break;
      }
    }
    std::int64_t best = -1;
    // When the tolerance search has already found a card, this loop runs over an empty span.
    // Example: a 53000 x 85000 request is more than 353 off CR-80, and CR-79 is too narrow, so
    // CR-80 wins with an excess of 1018 + 937.
    for (const CardForm& c : match ? std::span<const CardForm>() : cards) {
      if (c.width < request.width || c.length < request.length) continue;
      std::int64_t excess = std::int64_t{c.width} - request.width + c.length - request.length;
      if (best < 0 || excess < best) {
        best = excess;
        match = &c;
      }
    }
  }
  if (!match) return false;
  s.SetU32(off::kFormFlags, match->flags);
  s.SetWText(off::kFormNamePrivate, kNameChars, match->name);
  // The index is the match's position in cards; later steps use it as the card index and as the
  // offset of the card's paper number.
  s.SetU32(off::kFormIndex, static_cast<std::uint32_t>(match - cards.data()));
  WriteForm(s, *match, off::kFormWidth, off::kFormArea);
  // The request goes to the requested fields as given, so its area can differ from the card's.
  WriteForm(s, request, off::kRequestedWidth, off::kRequestedArea);
  return true;
}

bool ResolveForm(FormSource& source, SettingsRecord& s) {
  std::vector<CardForm> cards;
  if (!ReadCardList(source, cards)) return false;
  const std::uint32_t fields = s.U32(off::kFields);
  const std::int16_t paper = s.I16(off::kPaperSize);
  bool found = false, by_custom = false, list_matched = false, name_kept = false;

  // 1: a custom size.
  const std::int16_t w = s.I16(off::kPaperWidth), l = s.I16(off::kPaperLength);
  // Custom width and length are in tenths of a millimetre; times 100 they give a micrometre
  // request whose area is the whole size.
  if ((fields & DM_PAPERLENGTH) && (fields & DM_PAPERWIDTH) && w > 0 && l > 0) {
    CardForm req{0, u"", w * 100, l * 100, 0, 0, w * 100, l * 100};
    found = by_custom = MatchCardForm(cards, req, false, s);
  }
  // 2: a paper number, of the card list above 256, else of the system forms.
  if (!found && (fields & DM_PAPERSIZE) && paper != 0) {
    std::vector<CardForm> system;
    const CardForm* rec = nullptr;
    // Numbers above 256 index the card list from kFirstCardPaper, and others index the system
    // forms from 1. The size_t cast turns a negative difference into a huge index that fails the
    // bound.
    if (paper > 256) {
      if (static_cast<std::size_t>(paper - kFirstCardPaper) < cards.size())
        rec = &cards[paper - kFirstCardPaper];
    } else if (paper > 0 && source.EnumForms(system) &&
               static_cast<std::size_t>(paper - 1) < system.size()) {
      rec = &system[paper - 1];
    }
    if (rec && MatchCardForm(cards, *rec, false, s)) {
      found = list_matched = true;
      SetPaperLengths(s);
    }
  }
  // 3: a form name, first among the cards by name only, then the system forms.
  const std::u16string name = s.Name(off::kFormName);
  if (!found && (fields & DM_FORMNAME) && !name.empty()) {
    CardForm req{2, name, 0, 0, 0, 0, 0, 0};
    if (MatchCardForm(cards, req, true, s)) {
      // The request carried no size, so the requested fields take the matched card's own size and
      // area; the flags are cleared and the paper number becomes the card's.
      WriteForm(s, ReadForm(s, off::kFormWidth, off::kFormArea), off::kRequestedWidth,
                off::kRequestedArea);
      s.SetU32(off::kFormFlags, 0);
      s.SetI16(off::kPaperSize,
               static_cast<std::int16_t>(s.U32(off::kFormIndex) + kFirstCardPaper));
      found = list_matched = name_kept = true;
    } else {
      std::vector<CardForm> system;
      if (source.EnumForms(system)) {
        // Only a system form with the same name that also matches a card by size counts. The first
        // such form ends the loop, and its 1-based position becomes the paper number.
        for (std::size_t i = 0; i < system.size() && !found; ++i) {
          if (system[i].name != name || !MatchCardForm(cards, system[i], false, s)) continue;
          s.SetI16(off::kPaperSize, static_cast<std::int16_t>(i + 1));
          found = list_matched = true;
        }
      }
    }
    if (found) SetPaperLengths(s);
  }
  // 4: the card cardSizeIndex names.
  if (!found) {
    // Index values above 1 fall back to card 0.
    std::uint32_t index = s.U32(off::kCardSizeIndex) > 1 ? 0 : s.U32(off::kCardSizeIndex);
    if (index >= cards.size() || !MatchCardForm(cards, cards[index], false, s)) {
      return platform::Fail(ERROR_INVALID_DATA);
    }
    s.SetI16(off::kPaperSize, static_cast<std::int16_t>(index + kFirstCardPaper));
    SetPaperLengths(s);
    list_matched = true;
  }
  // 5: the public fields describe the card now in effect.
  s.SetU32(off::kFields, s.U32(off::kFields) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH));
  // With the custom-size bits just cleared, a later ResolveForm on this record skips step 1. The
  // index is the card MatchCardForm last wrote.
  const std::uint32_t index = s.U32(off::kFormIndex);
  // Steps 2-4 have already set a paper number; a custom size gets the matched card's number.
  if (!list_matched) s.SetI16(off::kPaperSize, static_cast<std::int16_t>(index + kFirstCardPaper));
  // Unless step 3 matched the record's own name among the cards, the public name becomes the
  // matched card's name.
  if (!name_kept) s.SetName(off::kFormName, s.WText(off::kFormNamePrivate, kNameChars));
  s.SetU32(off::kCardSizeIndex, index);
  // 6: size and area straight from the list record.
  if (index > 1 || index >= cards.size()) return platform::Fail(ERROR_INVALID_DATA);
  // Only indexes 0 and 1 that exist in the list reach here; the card's size and area overwrite the
  // form fields.
  WriteForm(s, cards[index], off::kFormWidth, off::kFormArea);
  // After a list match whose paper number is above 256, the requested fields also become the
  // card's own; a custom size keeps its requested area.
  if (list_matched && s.I16(off::kPaperSize) > 256) {
    WriteForm(s, cards[index], off::kRequestedWidth, off::kRequestedArea);
  }
  // 7
  if (!by_custom) SetPaperLengths(s);
  return true;
}

bool ComputeGeometry(FormSource& source, SettingsRecord& s, Geometry& g) {
  if (!ResolveForm(source, s)) return false;
  // After resolution, the form fields hold the card and the requested fields hold the request.
  CardForm form = ReadForm(s, off::kFormWidth, off::kFormArea);
  CardForm req = ReadForm(s, off::kRequestedWidth, off::kRequestedArea);
  // The requested area is intersected with the card's area and written back. Example: a custom
  // 54000 x 86000 request spans 0-54000 across and becomes 170-53849 against CR-80.
  req.left = std::max(req.left, form.left);
  req.top = std::max(req.top, form.top);
  req.right = std::min(req.right, form.right);
  req.bottom = std::min(req.bottom, form.bottom);
  WriteForm(s, req, off::kRequestedWidth, off::kRequestedArea);
  if (req.left >= req.right || req.top >= req.bottom) return platform::Fail(ERROR_INVALID_DATA);

  // The print quality field serves as the horizontal dots per inch, and the y-resolution field as
  // the vertical.
  const std::int32_t x = s.I16(off::kPrintQuality), y = s.I16(off::kYResolution);
  g.requestedWidthDots = Dots(req.width, x);
  g.requestedLengthDots = Dots(req.length, y);
  g.printableDots = {Dots(req.left, x), Dots(req.top, y), Dots(req.right, x), Dots(req.bottom, y)};
  g.cardWidthDots = Dots(form.width, x);
  g.cardLengthDots = Dots(form.length, y);
  g.formAreaDots = {Dots(form.left, x), Dots(form.top, y), Dots(form.right, x),
                    Dots(form.bottom, y)};
  g.formAreaDotsCopy = g.formAreaDots;
  // An area that holds no whole dot, or one too wide to measure in 32 bits,
  // cannot size a surface: a card list from printer data may hold either.
  const std::int64_t width = std::int64_t{req.right} - req.left;
  const std::int64_t length = std::int64_t{req.bottom} - req.top;
  // An area narrower than one dot truncates to zero width, so it fails here too.
  if (g.printableWidth() <= 0 || g.printableLength() <= 0 || width > INT32_MAX ||
      length > INT32_MAX)
    return platform::Fail(ERROR_INVALID_DATA);
  // The micrometre sizes are stored only after the 32-bit check, so these casts keep their values.
  g.printableWidthMicrons = static_cast<std::int32_t>(width);
  g.printableLengthMicrons = static_cast<std::int32_t>(length);
  return true;
}

}  // namespace render
