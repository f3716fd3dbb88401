// Reading and storing a printer's default settings record through the
// spooler and the driver's user-interface module.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/devmode/settings_layout.h"
#include "common/devmode/settings_record.h"
#include "common/printer/printer_devmode.h"
#include "common/printer/tests/printer_fixture.h"
#include "common/printer/tests/spool_hooks.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/version.h"

namespace {

using devmode::Form;
using Bytes = std::vector<BYTE>;

// A missing count reads as the largest value, which no later count can exceed.
std::uint64_t Changes(const std::string& printer) {
  return platform::spooler::SettingsChangeCount(printer).value_or(~0ull);
}

// The stored record at level 2 or 8 in the wide form; empty for none.
Bytes Stored(const std::string& name, DWORD level) {
  // Opens by the wide name and sizes the info with a first call. The record is copied out by its
  // own dmSize + dmDriverExtra, so two stored records compare byte for byte.
  HANDLE h = nullptr;
  platform::WString wname = platform::ToWide(name);
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  EXPECT_TRUE(OpenPrinterW(wname.c_str(), &h, &defaults));
  DWORD needed = 0;
  GetPrinterW(h, level, nullptr, 0, &needed);
  Bytes info(needed);
  EXPECT_TRUE(GetPrinterW(h, level, info.data(), needed, &needed));
  ClosePrinter(h);
  // Both info levels lead to a pDevMode; any level other than 2 is read as level 8.
  const DEVMODEW* dm = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode
                                  : reinterpret_cast<PRINTER_INFO_8W*>(info.data())->pDevMode;
  if (!dm) return {};
  const auto* p = reinterpret_cast<const BYTE*>(dm);
  return Bytes(p, p + platform::DevmodeSize(dm));
}

// Copies the scratch-buffer record into a SettingsRecord of the form's size, because later calls
// on the same object reuse the scratch buffer, including the validation inside a store.
devmode::SettingsRecord Default(CPrinterDevmode& printer, Form form) {
  const void* dm = form == Form::Wide ? static_cast<const void*>(printer.GetDefaultDevmodeW(false))
                                      : static_cast<const void*>(printer.GetDefaultDevmodeA(false));
  devmode::SettingsRecord r(form);
  EXPECT_NE(dm, nullptr);
  // After a failed read the record stays as constructed and the test is already marked failed.
  if (dm) std::copy_n(static_cast<const BYTE*>(dm), r.size(), r.bytes().begin());
  return r;
}

// Stores the global default too unless told otherwise.
BOOL Store(CPrinterDevmode& printer, Form form, std::span<const BYTE> record, bool global = true) {
  return form == Form::Wide ? printer.SetDefaultDevmodeW(record, global)
                            : printer.SetDefaultDevmodeA(record, global);
}

class DevmodeStore : public ::testing::TestWithParam<Form> {
 protected:
  // Each test gets its own printer named after the test. A parameterised name contains a slash,
  // which becomes a space. Hook counters are cleared so one test's calls never count in another.
  void SetUp() override {
    spool_hooks::Reset();
    name_ = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::replace(name_.begin(), name_.end(), '/', ' ');
    ASSERT_TRUE(printer_test::AddTestPrinter(name_));
  }
  // Undoes any faked system version and hook settings so the next test sees the real system.
  void TearDown() override {
    platform::ResetVersionForTesting();
    spool_hooks::Reset();
  }
  // Stores the current default with another ribbon type.
  BOOL StoreRibbon(std::int32_t ribbon) {
    CPrinterDevmode printer(name_);
    devmode::SettingsRecord r = Default(printer, GetParam());
    r.SetI32(devmode::off::kRibbonType, ribbon);
    return Store(printer, GetParam(), r.bytes());
  }
  std::int32_t Ribbon() {
    CPrinterDevmode printer(name_);
    return Default(printer, GetParam()).I32(devmode::off::kRibbonType);
  }

  std::string name_;
};

// The device field holds a prefix of the printer name; these test names are long enough to fill at
// least 31 characters of it.
TEST_P(DevmodeStore, DefaultRecordHasTheDriversShape) {
  CPrinterDevmode printer(name_);
  devmode::SettingsRecord r = Default(printer, GetParam());
  EXPECT_EQ(r.U16(devmode::off::kSize), devmode::PublicSize(GetParam()));
  EXPECT_EQ(r.U16(devmode::off::kDriverExtra), devmode::kPrivateSize);
  EXPECT_EQ(r.U32(devmode::off::kSignature), devmode::kSignatureValue);
  std::string device = platform::ToUtf8(r.Name(devmode::off::kDeviceName));
  EXPECT_TRUE(name_.starts_with(device)) << device;
  EXPECT_GE(device.size(), 31u);
}

// In this environment the driver's dialog ends cancelled, so every prompting read gives null with
// ERROR_CANCELLED.
TEST_P(DevmodeStore, CancelledPromptGivesNoRecord) {
  CPrinterDevmode printer(name_);
  void* record = GetParam() == Form::Wide ? static_cast<void*>(printer.GetDefaultDevmodeW(true))
                                          : static_cast<void*>(printer.GetDefaultDevmodeA(true));
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANCELLED);

  // The dialog form always prompts, with or without a record to start from.
  devmode::SettingsRecord start = Default(printer, Form::Wide);
  EXPECT_EQ(printer.GetDefaultDevmodeW(reinterpret_cast<const DEVMODEW*>(start.bytes().data())),
            nullptr);
  EXPECT_EQ(printer.GetDefaultDevmodeW(static_cast<const DEVMODEW*>(nullptr)), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANCELLED);
}

// A ribbon type the driver accepts survives the merge, while an out-of-range offset is reset. The
// change counter rises, and the global default equals the printer's default byte for byte.
TEST_P(DevmodeStore, StoredRecordIsMergedAndAnnounced) {
  CPrinterDevmode printer(name_);
  devmode::SettingsRecord r = Default(printer, GetParam());
  r.SetI32(devmode::off::kRibbonType, 4);
  r.SetI32(devmode::off::kHorizontalOffset, 500);  // out of range: the driver keeps 0
  std::uint64_t before = Changes(name_);
  ASSERT_TRUE(Store(printer, GetParam(), r.bytes())) << GetLastError();
  EXPECT_GT(Changes(name_), before);

  devmode::SettingsRecord back = Default(printer, GetParam());
  EXPECT_EQ(back.I32(devmode::off::kRibbonType), 4);
  EXPECT_EQ(back.I32(devmode::off::kHorizontalOffset), 0);
  Bytes global = Stored(name_, 8);
  ASSERT_FALSE(global.empty());
  EXPECT_EQ(global, Stored(name_, 2));
}

// The span points into the scratch buffer itself. This works because Store copies the record
// before its validation reuses that buffer.
TEST_P(DevmodeStore, RecordInTheScratchBufferCanBeStoredAsItIs) {
  CPrinterDevmode printer(name_);
  BYTE* record = GetParam() == Form::Wide
                     ? reinterpret_cast<BYTE*>(printer.GetDefaultDevmodeW(false))
                     : reinterpret_cast<BYTE*>(printer.GetDefaultDevmodeA(false));
  ASSERT_NE(record, nullptr);
  std::span<const BYTE> bytes(record, devmode::RecordSize(GetParam()));
  EXPECT_TRUE(Store(printer, GetParam(), bytes));
  EXPECT_FALSE(Stored(name_, 2).empty());
}

// After a known default is stored, each bad record must fail with ERROR_INVALID_DATA and leave the
// counter and both stored levels as they were.
TEST_P(DevmodeStore, RefusedRecordsChangeNothing) {
  ASSERT_TRUE(StoreRibbon(2));
  CPrinterDevmode printer(name_);
  const Bytes level2 = Stored(name_, 2);
  const Bytes level8 = Stored(name_, 8);
  const std::uint64_t changes = Changes(name_);

  const std::size_t pub = devmode::PublicSize(GetParam());
  devmode::SettingsRecord r = Default(printer, GetParam());
  r.SetI32(devmode::off::kRibbonType, 5);
  Bytes full(r.bytes().begin(), r.bytes().end());
  Bytes other_driver = full;  // a private part of another size, wholly present
  other_driver.resize(pub + 1000);
  devmode::SettingsRecord other_rec(GetParam());
  std::copy(other_driver.begin(), other_driver.end(), other_rec.bytes().begin());
  // The patched length field is copied back. The pub + 1000 byte buffer then holds exactly what
  // the record claims, so only the check against the installed driver's private size can refuse
  // it.
  other_rec.SetU16(devmode::off::kDriverExtra, 1000);
  std::copy_n(other_rec.bytes().begin(), other_driver.size(), other_driver.begin());
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // The last three fail the length check before any field is trusted: one byte short of dmSize +
  // dmDriverExtra, one byte short of the public part, and no bytes at all.
  const Case cases[] = {
      {"different private size", other_driver},
      {"shorter than its lengths", Bytes(full.begin(), full.end() - 1)},
      {"shorter than the public part", Bytes(full.begin(), full.begin() + pub - 1)},
      {"empty", Bytes()},
  };
  for (const Case& c : cases) {
    // Cleared first so the expected error can only come from this store.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(Store(printer, GetParam(), c.bytes)) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA) << c.what;
    EXPECT_EQ(Changes(name_), changes) << c.what << ": announced";
    EXPECT_EQ(Stored(name_, 2), level2) << c.what;
    EXPECT_EQ(Stored(name_, 8), level8) << c.what;
  }
}

// With the version faked to 4.0, Store skips the level-8 set. That leaves one set call in all and
// the global default as the first store left it, while the default read back shows the new ribbon.
TEST_P(DevmodeStore, OldSystemStoresLevelTwoOnly) {
  ASSERT_TRUE(StoreRibbon(2));
  const Bytes global = Stored(name_, 8);
  platform::SetVersionForTesting({4, 0, true});
  spool_hooks::Reset();
  ASSERT_TRUE(StoreRibbon(3));
  EXPECT_EQ(spool_hooks::Get().set_calls, 1);
  EXPECT_EQ(Stored(name_, 8), global);
  EXPECT_EQ(Ribbon(), 3);
}

// The hook fails the level-8 set. Store then writes the previous level-2 record back and returns
// that set's error, so the default keeps ribbon 0.
TEST_P(DevmodeStore, FailedGlobalStoreLeavesTheOldDefault) {
  ASSERT_TRUE(StoreRibbon(0));
  const Bytes level2 = Stored(name_, 2);
  spool_hooks::Get().fail_set_level = 8;
  EXPECT_FALSE(StoreRibbon(5));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  spool_hooks::Get().fail_set_level = 0;
  EXPECT_EQ(Stored(name_, 2), level2);
  EXPECT_EQ(Ribbon(), 0);
}

// Runs every test for both record forms, with the suffix Narrow or Wide.
INSTANTIATE_TEST_SUITE_P(Forms, DevmodeStore, ::testing::Values(Form::Narrow, Form::Wide),
                         [](const auto& info) {
                           return info.param == Form::Wide ? "Wide" : "Narrow";
                         });

}  // namespace
