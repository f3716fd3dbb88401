/*
 * Builds the printer's text answers to query commands from the printer state, the status and the
 * magnetic tracks decoded last. QueryAnswer picks a helper by the exact query name. Most answers
 * are formatted by Fields or ValueList, so each field ends with a comma; the display answer is the
 * exception. Ribbon looks the reported ribbon type up in a fixed table and falls back to
 * placeholder names. Factory collects the factory value of each row of a settings table for the
 * defaults queries. DeviceIdText is a fixed identification text with the serial appended.
 */
#include "sim/answers.h"

#include "sim/printer.h"

namespace sim {
namespace {

// One row per known ribbon type. Ribbon prints its fields in this order: part, reseller part,
// grade, type number, material, then the remaining percent.
struct RibbonFacts {
  int type;
  const char* part;
  const char* oem_part;  // the number the ribbon's reseller orders it by
  const char* grade;
  const char* material;
};

// Ribbon type numbers as the printer reports them in "Type"; the same
// numbers are the ribbon command's codes.
constexpr RibbonFacts kRibbons[] = {
    {1, "OR-K1000", "TV-800017-01", "Standard", "Resin"},
    {2, "OR-K1500", "TV-800017-02", "Premium", "Resin"},
    {3, "OR-C1000", "TV-800017-03", "Standard", "Coloured Resin"},
    {4, "OR-M1000", "TV-800017-04", "Standard", "Metallic Resin"},
    {5, "OR-KO500", "TV-800017-05", "Premium", "Resin/Overlay"},
    {9, "OR-BO500", "TV-800017-09", "Standard", "Dye-Sub Black/Overlay"},
};

// Every field gets a trailing comma, the last one included, so Fields("Ver:", {"2.1.4"}) gives
// "Ver:2.1.4,". An empty list gives only the prefix.
std::string Fields(const char* prefix, std::initializer_list<std::string> fields) {
  std::string s = prefix;
  for (const auto& f : fields) s += f + ",";
  return s;
}

template <typename Values>
std::string ValueList(const char* prefix, const Values& values) {
  std::string s = prefix;
  for (int v : values) s += std::to_string(v) + ",";
  return s;
}

// The table must be a std::array (tuple_size_v needs one) whose rows have a factory field; the
// result holds one int per row, in table order.
template <typename Table>
std::array<int, std::tuple_size_v<Table>> Factory(const Table& table) {
  std::array<int, std::tuple_size_v<Table>> out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = table[i].factory;
  return out;
}

std::string Ribbon(const PrinterState& s) {
  // An unlisted type still reports its own number, with placeholder names and "0" for the reseller
  // part.
  RibbonFacts facts{s.ribbon_type, "OR-UNKNOWN", "0", "Unknown", "Unknown"};
  for (const auto& r : kRibbons) {
    if (r.type == s.ribbon_type) facts = r;
  }
  return Fields("Ribbon Info:",
                {facts.part, facts.oem_part, facts.grade, std::to_string(facts.type),
                 facts.material, std::to_string(s.RibbonPercent())});
}

std::string Display(const PrinterState& s, const Status& st) {
  // The order of the tests sets the priority: an error code wins over cover open, and cover open
  // wins over any other nonzero print state. With error 0, print 0 and 12 cards the answer is
  // "LCD:READY;CARDS 12;", which is semicolon-separated and not in the comma form.
  std::string first = st.error != 0                 ? "ERROR " + std::to_string(st.error)
                      : st.print == kPrintCoverOpen ? std::string("COVER OPEN")
                      : st.print != 0               ? std::string("PRINTING")
                                                    : std::string("READY");
  return "LCD:" + first + ";CARDS " + std::to_string(s.card_count) + ";";
}

std::string Magnetic(const std::vector<DecodedTrack>& tracks) {
  std::string t[3];
  for (const auto& d : tracks) {
    // Tracks outside 1..3 are ignored, and a later entry for the same track replaces an earlier
    // one. Missing tracks stay empty, so the answer always has three fields, e.g. "MAG:,,,".
    if (d.track >= 1 && d.track <= 3) t[d.track - 1] = d.text;
  }
  return Fields("MAG:", {t[0], t[1], t[2]});
}

}  // namespace

std::optional<std::string> QueryAnswer(const std::string& name, const PrinterState& state,
                                       const Status& st,
                                       const std::vector<DecodedTrack>& last_tracks) {
  // Names compare case-sensitively, so "Nr" (status) and "NR" (ribbon) are different queries.
  if (name == "Nr") {
    return Fields("ERR:",
                  {std::to_string(st.busy), std::to_string(st.error), std::to_string(st.status),
                   std::to_string(st.print), std::to_string(st.secure), std::to_string(st.count)});
  }
  if (name == "NR") return Ribbon(state);
  if (name == "NM") {
    return Fields("Module Status:", {state.mag ? "1" : "0", state.flipper ? "1" : "0"});
  }
  if (name == "NV") return Fields("Ver:", {kFirmwareVersion});
  if (name == "NL") return Display(state, st);
  if (name == "N0") return Magnetic(last_tracks);
  if (name == "NE") return ValueList("EEprom Settings:", state.settings);
  if (name == "Ne") return ValueList("EEprom Defaults:", Factory(kSettings));
  if (name == "NF") return ValueList("Flipper EE Settings:", state.flipper_settings);
  if (name == "Nf") return ValueList("Flipper EE Defaults:", Factory(kFlipperSettings));
  // Any other name gets no answer here; the caller decides what to do with it.
  return std::nullopt;
}

std::string DeviceIdText(const PrinterState& state) {
  return "MFG:Talvik;MDL:Orvane;CMD:ORVANE;CLS:PRINTER;DES:Talvik Orvane ID Card Printer;SN:" +
         state.serial + ";";
}

}  // namespace sim
