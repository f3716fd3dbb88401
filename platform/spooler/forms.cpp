// The system's paper forms. Their order follows the standard paper numbers
// (form i is paper number i + 1), because drivers map a settings record's
// paper number to a form by that position; the two reserved numbers keep
// their place with an empty size.
#include <string_view>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/spooler/packer.h"
#include "platform/spooler/printer_store.h"
#include "platform/spooler/spooler.h"

namespace {

// One form as the table keeps it. The two LONG sizes are copied unchanged into FORM_INFO_1W's Size
// and ImageableArea, so callers see them in the form record's own unit, thousandths of a
// millimetre.
struct Form {
  std::string_view name;
  LONG width_um;
  LONG length_um;
};

// The contract is the position of each entry. Inserting, removing or reordering an entry shifts
// the paper number of every entry after it. The table is constexpr, so EnumFormsW takes its length
// n at compile time.
constexpr Form kForms[] = {
    {"Letter", 215900, 279400},
    {"Letter Small", 215900, 279400},
    {"Tabloid", 279400, 431800},
    {"Ledger", 431800, 279400},
    {"Legal", 215900, 355600},
    {"Statement", 139700, 215900},
    {"Executive", 184150, 266700},
    {"A3", 297000, 420000},
    {"A4", 210000, 297000},
    {"A4 Small", 210000, 297000},
    {"A5", 148000, 210000},
    {"B4 (JIS)", 257000, 364000},
    {"B5 (JIS)", 182000, 257000},
    {"Folio", 215900, 330200},
    {"Quarto", 215000, 275000},
    {"10x14", 254000, 355600},
    {"11x17", 279400, 431800},
    {"Note", 215900, 279400},
    {"Envelope #9", 98425, 225425},
    {"Envelope #10", 104775, 241300},
    {"Envelope #11", 114300, 263525},
    {"Envelope #12", 120650, 279400},
    {"Envelope #14", 127000, 292100},
    {"C size sheet", 431800, 558800},
    {"D size sheet", 558800, 863600},
    {"E size sheet", 863600, 1117600},
    {"Envelope DL", 110000, 220000},
    {"Envelope C5", 162000, 229000},
    {"Envelope C3", 324000, 458000},
    {"Envelope C4", 229000, 324000},
    {"Envelope C6", 114000, 162000},
    {"Envelope C65", 114000, 229000},
    {"Envelope B4", 250000, 353000},
    {"Envelope B5", 176000, 250000},
    {"Envelope B6", 176000, 125000},
    {"Envelope", 110000, 230000},
    {"Envelope Monarch", 98425, 190500},
    {"6 3/4 Envelope", 92075, 165100},
    {"US Std Fanfold", 377825, 279400},
    {"German Std Fanfold", 215900, 304800},
    {"German Legal Fanfold", 215900, 330200},
    {"B4 (ISO)", 250000, 353000},
    {"Japanese Postcard", 100000, 148000},
    {"9x11", 228600, 279400},
    {"10x11", 254000, 279400},
    {"15x11", 381000, 279400},
    {"Envelope Invite", 220000, 220000},
    {"Reserved48", 0, 0},
    {"Reserved49", 0, 0},
    {"Letter Extra", 241300, 304800},
    {"Legal Extra", 241300, 381000},
    {"Tabloid Extra", 304800, 457200},
    {"A4 Extra", 235458, 322326},
    {"Letter Transverse", 209550, 279400},
    {"A4 Transverse", 210000, 297000},
    {"Letter Extra Transverse", 241300, 304800},
    {"Super A", 227000, 356000},
    {"Super B", 305000, 487000},
    {"Letter Plus", 215900, 322326},
    {"A4 Plus", 210000, 330000},
    {"A5 Transverse", 148000, 210000},
    {"B5 (JIS) Transverse", 182000, 257000},
    {"A3 Extra", 322000, 445000},
    {"A5 Extra", 174000, 235000},
    {"B5 (ISO) Extra", 201000, 276000},
    {"A2", 420000, 594000},
    {"A3 Transverse", 297000, 420000},
    {"A3 Extra Transverse", 322000, 445000},
    {"Japanese Double Postcard", 200000, 148000},
    {"A6", 105000, 148000},
};

}  // namespace

// Lists every entry of kForms as a built-in FORM_INFO_1W in one packed buffer. The fixed records
// take the first n * sizeof(FORM_INFO_1W) bytes. The lambda hands each name to the packer with
// p.Str and each record with p.Put at its index.
extern "C" BOOL EnumFormsW(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed,
                           DWORD* returned) {
  if (!platform::spooler::CheckHandle(printer)) return FALSE;
  // needed and returned are required even when the caller only asks for the size.
  if (!needed || !returned) return platform::Fail(ERROR_INVALID_PARAMETER);
  *returned = 0;
  // returned is already zero here, so a call rejected for its level still reports no forms.
  if (level != 1) return platform::Fail(ERROR_INVALID_LEVEL);
  constexpr std::size_t n = std::size(kForms);
  BOOL ok =
      platform::spooler::PackInto(buffer, size, needed, n * sizeof(FORM_INFO_1W), [](auto& p) {
        for (std::size_t i = 0; i < n; ++i) {
          const Form& f = kForms[i];
          FORM_INFO_1W info{};
          // Every form is marked built-in, because the list is fixed.
          info.Flags = FORM_BUILTIN;
          info.pName = p.template Str<WCHAR>(f.name);
          info.Size = {f.width_um, f.length_um};
          // The printable area is the whole sheet: A4 gives {0, 0, 210000, 297000}, and a reserved
          // entry gives all zeros.
          info.ImageableArea = {0, 0, f.width_um, f.length_um};
          p.Put(i, info);
        }
      });
  // returned is set only when packing succeeded, so a buffer that is too small leaves it at 0.
  if (ok) *returned = static_cast<DWORD>(n);
  return ok;
}
