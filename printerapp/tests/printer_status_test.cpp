// The printer's error codes as IPP state reasons, and the monitor's fielded
// values read by name.
#include "printerapp/printer_status.h"

#include <gtest/gtest.h>

namespace printerapp {
namespace {

TEST(PrinterStatus, ErrorCodesBecomeTheirReasons) {
  struct Case {
    int code;
    pappl_preason_t reasons;
  };
  const Case cases[] = {
      {1, PAPPL_PREASON_NONE},
      {6, PAPPL_PREASON_COVER_OPEN},
      {10, PAPPL_PREASON_MEDIA_EMPTY},
      {20, PAPPL_PREASON_MEDIA_JAM},
      {21, PAPPL_PREASON_MEDIA_JAM},
      {23, PAPPL_PREASON_MEDIA_JAM},
      {30, PAPPL_PREASON_MEDIA_JAM},
      // 43 is shown as "Ribbon Out", 42 as "No Ribbon Installed".
      {43, PAPPL_PREASON_MARKER_SUPPLY_EMPTY},
      {42, PAPPL_PREASON_OTHER},
      {41, PAPPL_PREASON_OTHER},
      {0, PAPPL_PREASON_OTHER},
      {999, PAPPL_PREASON_OTHER},
  };
  for (const Case& c : cases) EXPECT_EQ(ReasonsForError(c.code), c.reasons) << c.code;
}

TEST(PrinterStatus, FieldsAreFoundByTheirWholeName) {
  const std::string info = "PartNumber=P1;Type=5;PercentRemaining=85;";
  EXPECT_EQ(Field(info, "PercentRemaining"), "85");
  EXPECT_EQ(Field(info, "Type"), "5");
  EXPECT_EQ(Field(info, "Percent"), "");
  EXPECT_EQ(Field("Type=;", "Type"), "");
  EXPECT_EQ(Field("", "Type"), "");
}

}  // namespace
}  // namespace printerapp
