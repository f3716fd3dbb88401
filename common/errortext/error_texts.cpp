/*
 * Turns a printer status code into the title, message and help page shown for it. A code is first
 * mapped to a group through kCodeToGroup, and then the first kGroups entry with that group is
 * returned. A code not in the map goes to group 0, the general error. Most codes map to the group
 * of the same number, but a few do not: 6 gives group 1, 4 gives group 91, and 42 and 43 give each
 * other's group.
 */
#include "common/errortext/error_texts.h"

#include <array>
#include <utility>

namespace common::errortext {
namespace {

// (printer code, group), searched from the last pair to the first.
constexpr std::array<std::pair<int, int>, 36> kCodeToGroup = {{
    {10, 10},   {11, 11},   {20, 20},   {21, 21},   {22, 22},   {23, 23}, {24, 24},   {25, 25},
    {6, 1},     {30, 30},   {31, 31},   {40, 40},   {41, 41},   {42, 43}, {43, 42},   {44, 44},
    {45, 45},   {46, 46},   {47, 47},   {48, 48},   {49, 49},   {50, 50}, {60, 60},   {61, 61},
    {62, 62},   {70, 70},   {80, 80},   {90, 90},   {100, 100}, {4, 91},  {110, 110}, {111, 111},
    {112, 112}, {113, 113}, {114, 114}, {115, 115},
}};

// Texts and help pages shared by several groups are named once here.
constexpr char kGeneralHelp[] = "TS_LOOKUP/Error_General.htm";
constexpr char kJamHelp[] = "TS_LOOKUP/Card_Jam.htm";
constexpr char kSecurityHelp[] = "TS_LOOKUP/Ribbon_Security.htm";
constexpr char kInvalidRibbon[] = "Invalid Ribbon";
constexpr char kWrongRibbon[] = "An incorrect Print Ribbon has been installed in the Printer.";
constexpr char kWrongLaminate[] =
    "An incorrect Overlaminate has been installed, or a Driver setting is incorrect.";

// Entries are ordered by group number with group 0 first, which Lookup also falls back on. Group
// 91 has an empty title, message and help page.
constexpr std::array<ErrorText, 38> kGroups = {{
    {0, "General Error", "A general Printer error has occurred.", kGeneralHelp},
    {1, "Cover Open", "The Printer cannot start printing because the Cover is open",
     "TS_LOOKUP/Cover_Error.htm"},
    {10, "Card Hopper Empty", "The Card Hopper is empty.", kGeneralHelp},
    {11, "Card Output Hopper Full", "The Card Output Hopper is Full", kGeneralHelp},
    {20, "Unable to Feed Card", "The Printer is unable to feed a card from the Input Hopper.",
     "TS_LOOKUP/Card_Feed.htm"},
    {21, "Card Jam", "A Card has become jammed in the Printer.", kJamHelp},
    {22, "Card Jam (Encoder)", "A Card has become jammed in the Printer's Encoding station.",
     kJamHelp},
    {23, "Card Jam (Flipper)", "A Card has become jammed in the Printer's Flipper table.",
     "TS_LOOKUP/Card_Flip_Jam.htm"},
    {24, "Card Jam (Laminator)", "A Card has become jammed in the Printer's Lamination Module.",
     kJamHelp},
    {25, "Card Eject Error", "The Printer is unable to eject a card.", "TS_LOOKUP/Card_Eject.htm"},
    {30, "Flipper Jam",
     "The Flipper Table has jammed while either aligning itself or flipping a card.",
     "TS_LOOKUP/Flipper_Jam.htm"},
    {31, "No Flipper", "The Printer does not have flipping capabilities",
     "TS_LOOKUP/Flipper_None.htm"},
    {40, "Ribbon RFID Error", "The ribbon tag information is corrupted or incorrect.",
     "TS_LOOKUP/Ribbon_RFID.htm"},
    {41, "Wrong Ribbon Installed",
     "An incorrect ribbon has been installed, or a driver setting is incorrect.",
     "TS_LOOKUP/Ribbon_Type.htm"},
    {42, "Ribbon Out", "The Print Ribbon installed in the printer is empty.",
     "TS_LOOKUP/Ribbon_Out.htm"},
    {43, "No Ribbon Installed", "No Print Ribbon is installed in the Printer.",
     "TS_LOOKUP/Ribbon_None.htm"},
    {44, "Ribbon Break/Jam", "A Ribbon break/jam has been detected inside the Printer.",
     "TS_LOOKUP/Ribbon_Break.htm"},
    {45, "Ribbon Sensor Error", "The Printer cannot find the next panel on the Print Ribbon.",
     "TS_LOOKUP/Ribbon_Sensor.htm"},
    {46, kInvalidRibbon, kWrongRibbon, "TS_LOOKUP/Ribbon_Grade.htm"},
    {47, kInvalidRibbon,
     "The ribbon installed does not match the Glyphseal configuration of the printer.",
     kSecurityHelp},
    {48, kInvalidRibbon, kWrongRibbon, kSecurityHelp},
    {49, kInvalidRibbon, kWrongRibbon, kSecurityHelp},
    {50, kInvalidRibbon, kWrongRibbon, kSecurityHelp},
    {60, "No Magnetic Encoder Installed",
     "A print job with Magnetic encoding was sent with no Magnetic encoder installed in the "
     "printer.",
     "TS_LOOKUP/Mag_None.htm"},
    {61, "Mag Verify Error", "The printer is unable to verify encoded data.",
     "TS_LOOKUP/Mag_Verifier.htm"},
    {62, "No Mag Strip Present", "The Printer is unable to find a Magnetic stripe on the card.",
     "TS_LOOKUP/Mag_No_Data.htm"},
    {70, "No Smart Card Encoder", "No Smart Card Encoder is installed in the printer.",
     "TS_LOOKUP/Smart_None.htm"},
    {80, "No Prox Card Encoder", "No Proximity Card Encoder is installed in the printer.",
     "TS_LOOKUP/Prox_none.htm"},
    {90, "Headlift Error", "The Headlift Sensor is not detecting movement from the Headlift Cam.",
     "TS_LOOKUP/Headlift_error.htm"},
    {91, "", "", ""},
    {100, "Invalid Password", "The Password entered is not a valid password.", kGeneralHelp},
    {110, "Laminator (General Error)", "The Laminator has reported a general fault.", kGeneralHelp},
    {111, "Laminator (Check Power)", "The Laminator's power is OFF.", kGeneralHelp},
    {112, "Laminator (Heater Off)", "The Laminator's Heater is OFF.", kGeneralHelp},
    {113, "Laminator (Heater Timed Out)",
     "The Laminator cannot reach the desired operating temperature.", kGeneralHelp},
    {114, "Wrong Overlaminate Installed", kWrongLaminate, kGeneralHelp},
    {115, "Check Lamination Material", kWrongLaminate, kGeneralHelp},
}};

}  // namespace

// A view of the static table, valid for the whole program.
std::span<const ErrorText> Groups() { return kGroups; }

// A linear search from the end of the map. Each code appears once, so the order only decides which
// pair wins if a code is ever listed twice.
int GroupForCode(int printer_code) {
  for (auto it = kCodeToGroup.rbegin(); it != kCodeToGroup.rend(); ++it)
    if (it->first == printer_code) return it->second;
  // Any code not listed, including a negative one, falls to the general group.
  return 0;
}

// Two linear searches: code to group, then the first entry with that group. For code 42 the map
// gives group 43, so the result is titled No Ribbon Installed; for code 4 it is the entry with
// empty texts.
ErrorText Lookup(int printer_code) {
  const int group = GroupForCode(printer_code);
  for (const ErrorText& t : kGroups)
    if (t.group == group) return t;
  // Reached only for a group with no entry; the first entry is group 0.
  return kGroups.front();
}

}  // namespace common::errortext
