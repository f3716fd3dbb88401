/*
 * Holds the remedy sentence for each text group and builds the final text on request. Each
 * kRemedies row pairs a group with its own sentence and a Closing value. Remedy finds the row by a
 * linear scan and appends the matching kClosing sentence after one space, so the shared cancel
 * instructions are written only once. Groups absent from the table, such as 91, yield no remedy.
 */
#include "common/errortext/remedies.h"

#include <array>

namespace common::errortext {
namespace {

// The closing sentences many remedies end with, after one blank.
enum Closing { kNone, kT1, kT2, kT3, kT4 };

// Indexed directly by Closing, so the order of these strings must follow the enum's order. Slot 0
// (kNone) is never read, because Remedy skips the append for kNone. kT1 and kT2 differ only by the
// word "located".
constexpr std::array<std::string_view, 5> kClosing = {
    "",
    "To cancel the print, press the Cancel Print button from the Driver's display dialog and the "
    "Cancel button located on the Printer's LCD display.",
    "To cancel the print, press the Cancel Print button from the Driver's display dialog and the "
    "Cancel button on the Printer's LCD display.",
    "To cancel the Lamination, press the Cancel Print button from the Driver's display dialog and "
    "the Cancel button located on the Laminator's Front Panel.",
    "To cancel the print, press the Cancel Print button from the Driver's display dialog.",
};

// One table row: group is the lookup key, text is the remedy body, and closing selects the
// sentence appended after the body.
struct RemedyText {
  int group;
  std::string_view text;
  // Any value other than kNone causes an append, and the value itself is the kClosing index.
  Closing closing;
};

// Each group appears once, so the first match Remedy finds is the only one. The declared count of
// 36 must match the rows. More rows fail to compile. Fewer rows leave value-initialized rows with
// group 0 and empty text after the real group-0 row, where the scan never reaches them. Some
// groups share identical text (46 and 47, 61 and 62, 70 and 80, 114 and 115). Groups 21 and 31
// spell their cancel sentence inline and use kNone.
constexpr std::array<RemedyText, 36> kRemedies = {{
    {0, "Press retry on printer or click on Cancel Print.", kNone},
    {1, "Close cover to continue printing.", kNone},
    {10,
     "Reload the card hopper and press the Resume button located on the Printer's LCD display to "
     "continue printing.",
     kNone},
    {11,
     "Remove the cards and press the Resume button located on the Printer's LCD display to "
     "continue printing.",
     kNone},
    {20,
     "Ensure that cards are available and loaded correctly, press the Resume button located on the "
     "Printer's LCD display to continue printing.",
     kT1},
    {21,
     "Open the Printer’s Front Cover and remove the Ribbon. Clear any cards in the printer by "
     "using the Forward and/or Reverse Buttons located on the printer’s Top Cover. Re-insert the "
     "Ribbon and Close the Printer’s Front Cover. Press the Resume Button on the Printer’s Top "
     "Cover to Continue Printing. To Cancel the print, Press the Cancel Print Button from the "
     "Driver’s Display Dialog.",
     kNone},
    {22,
     "Open the Printer's Top Cover and remove the Print Ribbon. Clear any cards in the Encoding "
     "Module by using the Forward and/or Reverse buttons located on the Printer's LCD display. "
     "Re-insert the Print Ribbon and close the Printer's Top Cover. Press the Resume button "
     "located on the Printer's LCD display to continue printing.",
     kT1},
    {23,
     "Open the Printer's Top Cover and remove the Print Ribbon. Clear any cards in the Flipper "
     "Table by using the Forward and/or Reverse buttons located on the Printer's LCD display. "
     "Re-insert the Print Ribbon and close the printer's Top Cover. Press the Resume button "
     "located on the Printer's LCD display to continue printing.",
     kT2},
    {24,
     "Open the Printer's Lamination Cover and remove the Overlaminate. Clear any cards in the "
     "Laminator's Module by using the Forward Arrow and/or Reverse Arrow buttons located on the "
     "Laminator's Front Panel. Re-insert the Overlaminate and close the Laminator's Top Cover. "
     "Press the Resume button located on the Laminator's Front Panel to continue laminating.",
     kT3},
    {25,
     "Please check Printer for a card jam or other obstruction and press the Resume button located "
     "on the Printer's LCD display to continue printing.",
     kT1},
    {30,
     "Open the Printer's Flipping Module Cover. Clear any cards in the Flipping Module by using "
     "the Forward and/or Reverse buttons located on the Printer's Top Cover. Ensure that the "
     "Flipper Module can rotate freely. Close the Printer's Flipping Module Cover. Press the "
     "Resume button on the Printer's Top Cover to continue printing.",
     kT4},
    {31,
     "Verify the Printer has flipper capabilities via the LCD Menu. If Flipper capabilities are "
     "present, ensure that the Print Both Sides option in the driver is set correctly. Press the "
     "Resume button on the Printer’s Top Cover to continue printing. To cancel the print, press "
     "the Cancel Print button from the Driver’s display dialog ",
     kNone},
    {40,
     "Replace the Print Ribbon and press the Resume button located on the Printer's LCD display to "
     "continue printing.",
     kT2},
    {41,
     "Ensure that the appropriate Print Ribbon is installed and press the Resume button located on "
     "the Printer's LCD display to continue printing.",
     kT1},
    {42,
     "Install a new Print Ribbon and press the Resume button located on the Printer's LCD display "
     "to continue printing.",
     kT1},
    {43,
     "Install a Talvik Certified Print Ribbon and press the Resume button located on the Printer's "
     "LCD display to continue printing.",
     kT1},
    {44,
     "Open the Printer's Top Cover and remove the Print Ribbon. Clear any cards in the printer by "
     "using the Forward and/or Reverse buttons located on the Printer's LCD display. Tape the ends "
     "of the Ribbon together and wind any excess onto the Take-up Spool of the Print Ribbon. "
     "Re-install the Print Ribbon, close the Printer's Top Cover and Press the Resume button "
     "located on the Printer's LCD display to continue printing.",
     kT1},
    {45,
     "Check that the Ribbon is installed properly and press resume. To cancel, click on Cancel "
     "Print.",
     kNone},
    {46,
     "Check that the ribbon is correct for the printer and retry. To cancel, click on Cancel "
     "Print.",
     kNone},
    {47,
     "Check that the ribbon is correct for the printer and retry. To cancel, click on Cancel "
     "Print.",
     kNone},
    {48,
     "A non-Glyphseal Ribbon is installed in a Glyphseal Printer. Replace with the appropriate "
     "Glyphseal Ribbon and press the Resume button located on the Printer's LCD display to "
     "continue printing.",
     kT1},
    {49,
     "The printer has reported an incorrect Glyphseal ribbon ID. Replace with the correct "
     "Glyphseal Ribbon and press the Resume button located on the Printer's LCD display to "
     "continue printing.",
     kT1},
    {50,
     "A Glyphseal Ribbon is installed in a non-Glyphseal Printer. Replace with the appropriate "
     "Ribbon and press the Resume button located on the Printer's LCD display to continue "
     "printing.",
     kT1},
    {60, "Ensure that no encoding data is being sent with the print job and reprint the card.",
     kNone},
    {61, "Check the Cards and click on Cancel Print.", kNone},
    {62, "Check the Cards and click on Cancel Print.", kNone},
    {70, "To cancel, click on Cancel Printer.", kNone},
    {80, "To cancel, click on Cancel Printer.", kNone},
    {90, "Reboot the Printer by cycling power. To cancel, press the Cancel Print button.", kNone},
    {100, "Press OK to enter another password. To cancel, press the Cancel Print button.", kNone},
    {110,
     "Ensure that the laminate material is properly installed. Clear any cards in the Laminator "
     "Module by using the Forward Arrow and/or Reverse Arrow buttons located on the Laminator's "
     "Front Panel. Ensure that the lamination swing arm is properly latched. Press the Resume "
     "button located on the Laminator's Front Panel to continue laminating.",
     kT3},
    {111,
     "Ensure that the laminator's power cord is properly connected, cycle power and press the "
     "Resume button located on the Laminator's Front Panel to continue printing.",
     kT3},
    {112, "Press the Resume button located on the Laminator's Front Panel to continue.", kT3},
    {113,
     "Reboot the Printer by cycling power. Check the Laminator settings in the Printer Driver. "
     "Click on the Default button located on the Lamination Tab of the driver to set the Laminator "
     "settings to the factory default. Resend the print job.",
     kT3},
    {114,
     "Ensure that the appropriate laminate is installed and press the Resume button located on the "
     "Laminators Front Panel to continue printing.",
     kT3},
    {115,
     "Ensure that the appropriate laminate is installed and press the Resume button located on the "
     "Laminators Front Panel to continue printing.",
     kT3},
}};

}  // namespace

// Returns a newly built string rather than a view into the table, because a closing may be
// appended. For example, Remedy(40) yields the group-40 sentence, then a space, then the kT2
// sentence. Remedy(1) yields its sentence unchanged, because its closing is kNone.
std::optional<std::string> Remedy(int group) {
  for (const RemedyText& r : kRemedies) {
    // The scan runs in table order and relies on no sorting of groups; correctness rests only on
    // each group being unique.
    if (r.group != group) continue;
    std::string text(r.text);
    // Example: group 110 carries kT3, so its body is followed by a space and slot 3, the
    // lamination cancel sentence.
    if (r.closing != kNone) text.append(" ").append(kClosing[r.closing]);
    return text;
  }
  // Reached for any group not in the table. This includes negative values, values between listed
  // groups, and group 91, which error_texts.h gives code 4.
  return std::nullopt;
}

}  // namespace common::errortext
