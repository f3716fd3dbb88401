// Answers turned into text, and the registry of command objects.
#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

#include "common/values/values.h"
#include "langmon/commands/command_objects.h"
#include "langmon/commands/data_commands.h"
#include "langmon/commands/data_queries.h"
#include "langmon/commands/data_settings.h"
#include "langmon/commands/job_data.h"

namespace langmon {
namespace {

// Feeds the text to the object as raw bytes and returns whether it took the answer. The view's
// length is passed, so no terminator is sent.
bool Take(CData& object, std::string_view answer) {
  return object.TakeResponse(reinterpret_cast<const std::uint8_t*>(answer.data()), answer.size());
}

// A bare CData with two field names, X and Y. Returning nullptr for index 2 ends the list of
// names. BuildCommand is empty because only the answer side is tested.
class TwoFields : public CData {
 public:
  std::span<const std::uint8_t> BuildCommand() override { return {}; }
  const char* GetFieldName(int n) override { return n == 0 ? "X" : n == 1 ? "Y" : nullptr; }
};

// Each comma-separated value gets the next name, so "A,B" becomes "X=A;Y=B". Once the names run
// out, the rest is kept as it stands: "A,B,C;" keeps "C;". Fewer values than names fail and leave
// the text empty.
TEST(Fielding, NamesEachFieldAndKeepsWhatFollows) {
  struct Case {
    const char* answer;
    bool ok;
    const char* text;
  } cases[] = {
      {"A,B", true, "X=A;Y=B"}, {"A,B,", true, "X=A;Y=B;"}, {"A,B,C;", true, "X=A;Y=B;C;"},
      {"A", false, ""},         {"A,", false, ""},
  };
  for (const Case& c : cases) {
    TwoFields object;
    EXPECT_EQ(Take(object, c.answer), c.ok) << c.answer;
    EXPECT_EQ(object.text(), c.text) << c.answer;
  }
}

// The answer is found after "ERR:" even behind leading noise, as the second case shows. Its six
// fields are Busy, Error, Status, Print, Secure and Count. A last field with no trailing comma
// yields no Count, though the earlier fields still parse. A missing colon or too few fields fails
// the whole answer and leaves every value empty.
TEST(Status, AnswerFields) {
  struct Case {
    const char* answer;
    bool ok;
    std::optional<std::int32_t> busy, error, print, count;
    bool printing;
  } cases[] = {
      {"ERR:0,0,0,0,0,17,", true, 0, 0, 0, 17, false},
      {"\r\n\x01garbage ERR:1,43,S,29,X,9,", true, 1, 43, 29, 9, true},
      {"ERR:0,0,0,32,0,17", true, 0, 0, 32, std::nullopt, false},
      {"ERR 0,0,0,0,0,1,", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
      {"ERR:0,0,0,", false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    CDataStatus status;
    EXPECT_EQ(Take(status, c.answer), c.ok) << c.answer;
    EXPECT_EQ(status.GetIntValue("Busy"), c.busy) << c.answer;
    EXPECT_EQ(status.GetError(), c.error) << c.answer;
    EXPECT_EQ(status.GetPrintState(), c.print) << c.answer;
    EXPECT_EQ(status.GetCount(), c.count) << c.answer;
    // Among these cases only the print state 29 counts as printing.
    EXPECT_EQ(status.IsPrinting(), c.printing) << c.answer;
    // A missing Busy counts as not busy, since value_or(0) is compared.
    EXPECT_EQ(status.IsBusy(), c.busy.value_or(0) > 0) << c.answer;
  }
}

// Each row builds an answer from an error and a print field and checks the two derived codes.
// Error 71 gives error code 2 and status 1, and 92 gives 2 and 2. Error 24 gives 43 even with
// print state 29. Print 29 with error 0 gives 6, and all zeros give 1.
TEST(Status, CodesForTheStatusMonitor) {
  struct Case {
    int error, print, error_code, status_code;
  } cases[] = {{71, 0, 2, 1},    {92, 0, 2, 2},    {0, 29, 6, -1}, {0, 0, 1, -1},
               {24, 29, 43, -1}, {149, 29, 6, -1}, {137, 0, 6, -1}};
  for (const Case& c : cases) {
    CDataStatus status;
    ASSERT_TRUE(Take(
        status, "ERR:0," + std::to_string(c.error) + ",0," + std::to_string(c.print) + ",0,1,"));
    EXPECT_EQ(status.GetPrinterErrorCode(), c.error_code) << c.error;
    EXPECT_EQ(status.GetPrinterStatusCode(), c.status_code) << c.error;
  }
}

// FindValue returns a field's text without the comma that follows it, and an unknown name gives
// nullopt. GetIntValue turns the same lookup into a number, here Secure at 1.
TEST(FindValue, FindsPrintAndStopsAtTheSeparator) {
  CDataStatus status;
  ASSERT_TRUE(Take(status, "ERR:0,3,7,29,1,17,"));
  EXPECT_EQ(status.FindValue("Print"), "29");
  EXPECT_EQ(status.FindValue("Status"), "7");
  EXPECT_EQ(status.FindValue("Nothing"), std::nullopt);
  EXPECT_EQ(status.GetIntValue("Secure"), 1);
}

// The query objects shape similar answers differently. The card-count object reduces a complete
// status answer to the count alone, but keeps the full field text when the final comma is missing.
// The status-info object appends the derived PrinterError and PrinterStatus codes.
TEST(Objects, TextsOfTheQueries) {
  struct Case {
    std::unique_ptr<CData> object;
    const char* answer;
    const char* text;
  } cases[] = {
      {std::make_unique<CDataCardCount>(), "ERR:0,0,0,0,0,17,", "17"},
      {std::make_unique<CDataCardCount>(), "ERR:0,0,0,0,0,17",
       "Busy=0;Error=0;Status=0;Print=0;Secure=0;Count=17"},
      // The codes a poll would store: error 24 is code 43; print state 29
      // without a listed error is code 6; error 71 gives status 1.
      {std::make_unique<CDataStatusInfo>(), "ERR:0,24,0,0,0,17,",
       "Busy=0;Error=24;Status=0;Print=0;Secure=0;Count=17;PrinterError=43;PrinterStatus=-1;"},
      {std::make_unique<CDataStatusInfo>(), "ERR:1,0,0,29,0,3",
       "Busy=1;Error=0;Status=0;Print=29;Secure=0;Count=3;PrinterError=6;PrinterStatus=-1;"},
      {std::make_unique<CDataStatusInfo>(), "ERR:0,71,0,0,0,9,",
       "Busy=0;Error=71;Status=0;Print=0;Secure=0;Count=9;PrinterError=2;PrinterStatus=1;"},
      {std::make_unique<CDataRibbon>(), "Ribbon Info:P,O,G,T,M,85,",
       "PartNumber=P;OEMPartNumber=O;Grade=G;Type=T;Material=M;PercentRemaining=85;"},
      {std::make_unique<CDataDeviceInfo>(), "Module Status:1,0,extra",
       "MagModule=1;FlipperModule=0;extra"},
      {std::make_unique<CDataVersionInfo>(), "Ver:1.2.3,", "Firmware=1.2.3;"},
      {std::make_unique<CDataLCDDumpOrv>(), "LCD:READY;Cards,17;", "READY\r\nCards,17\r\n"},
      {std::make_unique<CDataMagOrv>(), "MAG:%A?,;1?,,", "Track1=%A?;Track2=;Track3=1?;;"},
  };
  // The LCD dump turns each ';' into a CRLF line end. The magnetic object names three tracks, an
  // empty one included, and keeps the trailing ';'.
  for (Case& c : cases) {
    EXPECT_TRUE(Take(*c.object, c.answer)) << c.answer;
    EXPECT_EQ(c.object->text(), c.text) << c.answer;
  }
}

// Module flags are empty before any answer. After "1,2," the value 1 reads as true and 2 reads as
// false, not as unknown.
TEST(Objects, ModuleFlags) {
  CDataDeviceInfo modules;
  EXPECT_EQ(modules.HasFlipperModule(), std::nullopt);
  ASSERT_TRUE(Take(modules, "Module Status:1,2,"));
  EXPECT_EQ(modules.HasMagModule(), true);
  EXPECT_EQ(modules.HasFlipperModule(), false);
}

// Prepare needs a slash after the name and reads numbers from the parts after it. Leading spaces
// are skipped and trailing letters ignored, so " 7x" gives 7. An empty part gives 0, and a second
// number that is missing gives -1.
TEST(SendCommand, Parameters) {
  struct Case {
    const char16_t* name;
    bool prepared;
    std::int32_t first, second;
  } cases[] = {
      {u"UtilityCommand/1/2", true, 1, 2},  {u"UtilityCommand/1", true, 1, -1},
      {u"UtilityCommand/ 7x/", true, 7, 0}, {u"UtilityCommand/", true, 0, -1},
      {u"UtilityCommand", false, 0, 0},
  };
  for (const Case& c : cases) {
    CDataSendCommand command;
    ASSERT_EQ(command.Prepare(c.name), c.prepared);
    if (!c.prepared) continue;
    EXPECT_EQ(command.GetParameter(0), c.first);
    EXPECT_EQ(command.GetParameter(1), c.second);
  }
}

// Each built command is ESC 00 02 followed by the letters the parameter selects. Values out of
// range build nothing: utility 3, button -1 or 5, move 7. Buttons 0 and 3 both give B1 while 4
// gives B2. MoveTo sends two frames, and a non-numeric MoveTo still builds the "e" frame. None of
// these objects reads an answer.
TEST(SendCommand, CommandsChosenByTheParameter) {
  const std::string_view esc("\x1b\x00\x02", 3);
  auto frame = [&](std::string_view letters) { return std::string(esc) + std::string(letters); };
  struct Case {
    std::unique_ptr<CDataSendCommand> object;
    const char16_t* name;
    std::string bytes;
  } cases[] = {
      {std::make_unique<CDataSendCommand>(), u"UtilityCommand/1", frame("TRT")},
      {std::make_unique<CDataSendCommand>(), u"UtilityCommand/2/9", frame("TCT")},
      {std::make_unique<CDataSendCommand>(), u"UtilityCommand/3", ""},
      {std::make_unique<CDataButtonPress>(), u"SimulateButtonPress/0", frame("B1")},
      {std::make_unique<CDataButtonPress>(), u"SimulateButtonPress/3", frame("B1")},
      {std::make_unique<CDataButtonPress>(), u"SimulateButtonPress/4", frame("B2")},
      {std::make_unique<CDataButtonPress>(), u"SimulateButtonPress/-1", ""},
      {std::make_unique<CDataButtonPress>(), u"SimulateButtonPress/5", ""},
      {std::make_unique<CDataMoveTo>(), u"MoveTo/2", frame("i") + frame("S1")},
      {std::make_unique<CDataMoveTo>(), u"MoveTo/ 6", frame("i") + frame("r")},
      {std::make_unique<CDataMoveTo>(), u"MoveTo/7", ""},
      {std::make_unique<CDataMoveTo>(), u"MoveTo/x", frame("e")},
  };
  for (Case& c : cases) {
    ASSERT_TRUE(c.object->Prepare(c.name));
    std::span<const std::uint8_t> bytes = c.object->BuildCommand();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
    EXPECT_EQ(c.object->GetReadMethod(), CData::kReadNone);
  }
}

// Each listed id must give a non-null object of the expected class, the same object on a second
// lookup, and an object no other id returns. Exact typeid checks guard the three base classes, so
// a subclass instance would fail where dynamic_cast would pass.
TEST(Registry, EveryIdHasItsOwnObjectOfItsClass) {
  namespace ids = common::values;
  CPrintMonitorOrv registry;
  struct Case {
    int id;
    bool (*is)(CData*);
  } cases[] = {
      {ids::kCancelId, [](CData* o) { return dynamic_cast<CDataCancel*>(o) != nullptr; }},
      {ids::kCardCountId, [](CData* o) { return dynamic_cast<CDataCardCount*>(o) != nullptr; }},
      {ids::kConfigInfoId, [](CData* o) { return dynamic_cast<CDataDeviceInfo*>(o) != nullptr; }},
      {ids::kRibbonInfoId, [](CData* o) { return dynamic_cast<CDataRibbon*>(o) != nullptr; }},
      {ids::kSerialNumberId,
       [](CData* o) { return dynamic_cast<CDataSerialNumber*>(o) != nullptr; }},
      {ids::kCurrentSettingsId, [](CData* o) { return typeid(*o) == typeid(CDataSettingsOrv); }},
      {ids::kDefaultSettingsId,
       [](CData* o) { return dynamic_cast<CDataSettingsOrvDefault*>(o) != nullptr; }},
      {ids::kInitializeSettingsId,
       [](CData* o) { return dynamic_cast<CDataSettingsInitOrv*>(o) != nullptr; }},
      {ids::kStatusId, [](CData* o) { return typeid(*o) == typeid(CDataStatus); }},
      {ids::kMoveToId, [](CData* o) { return dynamic_cast<CDataMoveTo*>(o) != nullptr; }},
      {ids::kLcdInfoId, [](CData* o) { return dynamic_cast<CDataLCDDumpOrv*>(o) != nullptr; }},
      {ids::kSimulateButtonPressId,
       [](CData* o) { return dynamic_cast<CDataButtonPress*>(o) != nullptr; }},
      {ids::kMagDataId, [](CData* o) { return dynamic_cast<CDataMagOrv*>(o) != nullptr; }},
      {ids::kPrintJobId, [](CData* o) { return dynamic_cast<CDataPrintJobOrv*>(o) != nullptr; }},
      {ids::kUtilityCommandId, [](CData* o) { return typeid(*o) == typeid(CDataSendCommand); }},
      {ids::kVersionInfoId, [](CData* o) { return dynamic_cast<CDataVersionInfo*>(o) != nullptr; }},
      {ids::kStatusInfoId, [](CData* o) { return dynamic_cast<CDataStatusInfo*>(o) != nullptr; }},
  };
  std::set<CData*> seen;
  for (const Case& c : cases) {
    CData* object = registry.GetObjectById(c.id);
    ASSERT_NE(object, nullptr) << c.id;
    EXPECT_TRUE(c.is(object)) << c.id;
    EXPECT_EQ(registry.GetObjectById(c.id), object) << c.id;
    EXPECT_TRUE(seen.insert(object).second) << c.id;
  }
  // Ids outside the registry, zero and negative included, give nullptr.
  for (int id : {0, 5, 11, 17, 19, 22, 23, 29, -1}) EXPECT_EQ(registry.GetObjectById(id), nullptr);
}

// Value names match without regard to case and ignore anything after a slash. MoveTo,
// UtilityCommand and SimulateButtonPress given bare are refused like unknown names, and so are
// Password and HopperSelect. A fresh registry is at a job boundary, and its status object is the
// one with id 16.
TEST(Registry, ValueNamesFindPreparedObjects) {
  CPrintMonitorOrv registry;
  EXPECT_EQ(registry.GetObjectForValue(u"cardcount"), registry.GetObjectById(2));
  EXPECT_EQ(registry.GetObjectForValue(u"CardCount/x"), registry.GetObjectById(2));
  for (const char16_t* refused : {u"Password", u"HopperSelect", u"Nonsense", u"MoveTo",
                                  u"UtilityCommand", u"SimulateButtonPress"}) {
    EXPECT_EQ(registry.GetObjectForValue(refused), nullptr);
  }
  EXPECT_TRUE(registry.IsJobAtBoundary());
  EXPECT_EQ(registry.GetStatusObject(), registry.GetObjectById(16));
}

}  // namespace
}  // namespace langmon
