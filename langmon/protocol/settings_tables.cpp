/*
 * Holds the constant setting tables for the printer and the flipper module and hands them out as
 * spans over static storage, so callers may keep the spans for the program's life. Each entry
 * pairs a key equal to its position with a name, an inclusive range and a shown value of 0 or 1.
 */
#include "langmon/protocol/settings_tables.h"

namespace langmon {
namespace {

// Entry 3, "Print Left of Form", is the line-shift entry, and its range is only -17 to 17.
constexpr SettingEntry kPrinter[] = {
    {0, "Image Darkness", -128, 127, 1},
    {1, "Print Top of Form", -128, 127, 1},
    {2, "Print End of Form", -128, 127, 1},
    {3, "Print Left of Form", -17, 17, 1},
    {4, "Mag Hi-Co Voltage Offset", -55, 55, 1},
    {5, "Mag Lo-Co Voltage Offset", -55, 55, 1},
    {6, "Mag Top of Form", -128, 127, 1},
    {7, "Mag End of Form", -128, 127, 0},
    {8, "BlueLED", -128, 127, 0},
    {9, "YellowLED", -128, 127, 0},
    {10, "RibbonOffset", -128, 127, 0},
    {11, "FeedPWM", -128, 127, 0},
    {12, "Ribbon Tension", -128, 127, 1},
    {13, "HeadLiftPWM", -128, 127, 0},
    {14, "ReWinderPWM", -128, 127, 0},
    {15, "StepperPWM", -128, 127, 0},
    {16, "LCD Contrast", -128, 127, 1},
    {17, "RibYellowOnly", -128, 127, 0},
    {18, "Resin Heat Adjust", -128, 127, 1},
};

constexpr SettingEntry kFlipper[] = {
    {0, "Flipper Home Offset", -5, 5, 1},           {1, "Flipper Center Offset", -128, 127, 1},
    {2, "Flipper Smart Angle Offset", -5, 5, 1},    {3, "Flipper Prox Offset", -128, 127, 1},
    {4, "Flipper Prox Angle Offset", -128, 127, 1},
};

}  // namespace

std::span<const SettingEntry> PrinterSettingsTable() { return kPrinter; }
std::span<const SettingEntry> FlipperSettingsTable() { return kFlipper; }

}  // namespace langmon
