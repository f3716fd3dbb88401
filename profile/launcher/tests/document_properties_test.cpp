// The user-interface module's document-properties entries, loaded from the
// built library as the spooler loads them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/devmode/settings_merge.h"
#include "common/devmode/settings_record.h"
#include "common/printer/tests/printer_fixture.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/spooler/ui_module.h"

namespace {

using devmode::Form;
namespace off = devmode::off;

// RTLD_NOW makes any symbol the library cannot bind fail the load itself. RTLD_LOCAL keeps its
// symbols out of later lookups by others. The unique_ptr calls dlclose only for a non-null handle.
struct Module {
  struct Close {
    void operator()(void* lib) const { ::dlclose(lib); }
  };
  std::unique_ptr<void, Close> lib{::dlopen(
      (testing_support::BuildDir() + "/lib/libOvqNTui.so").c_str(), RTLD_NOW | RTLD_LOCAL)};
  // Each accessor looks up its entry by exported name on every call. A missing export gives
  // nullptr, which SetUp checks.
  PFN_DrvDocumentPropertiesW wide() const {
    return reinterpret_cast<PFN_DrvDocumentPropertiesW>(
        ::dlsym(lib.get(), kDrvDocumentPropertiesW));
  }
  PFN_DrvDocumentPropertiesA narrow() const {
    return reinterpret_cast<PFN_DrvDocumentPropertiesA>(
        ::dlsym(lib.get(), kDrvDocumentPropertiesA));
  }
};

class DocumentProperties : public ::testing::TestWithParam<Form> {
 protected:
  void SetUp() override {
    ASSERT_NE(module_.lib, nullptr) << ::dlerror();
    ASSERT_NE(module_.wide(), nullptr);
    ASSERT_NE(module_.narrow(), nullptr);
    name_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A parameterized test's name ends in "/Narrow" or "/Wide". Cutting at '/' and appending " A"
    // or " W" gives each test and form a printer of its own, e.g. "SizeQuery W".
    name_ = name_.substr(0, name_.find('/')) + (GetParam() == Form::Wide ? " W" : " A");
    ASSERT_TRUE(printer_test::AddTestPrinter(name_));
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterA(name_.c_str(), &printer_, &defaults));
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
  }

  // The wide entry gets the device name converted to wide text. Both entries receive no parent
  // window, with the buffers cast to their form's record type.
  LONG Call(std::uint8_t* out, const std::uint8_t* in, DWORD mode) {
    if (GetParam() == Form::Wide) {
      platform::WString device = platform::ToWide(name_);
      return module_.wide()(nullptr, printer_, device.c_str(), reinterpret_cast<DEVMODEW*>(out),
                            reinterpret_cast<const DEVMODEW*>(in), mode);
    }
    return module_.narrow()(nullptr, printer_, name_.c_str(), reinterpret_cast<DEVMODEA*>(out),
                            reinterpret_cast<const DEVMODEA*>(in), mode);
  }
  devmode::SettingsRecord Out(const std::uint8_t* in, DWORD mode) {
    devmode::SettingsRecord r(GetParam());
    // The record starts out sized for its form, so the call can write a full record into it.
    EXPECT_EQ(Call(r.bytes().data(), in, mode), IDOK);
    return r;
  }
  // Stores a narrow record with this ribbon as the printer's default.
  void StoreNarrowDefault(std::int32_t ribbon) {
    devmode::SettingsRecord narrow(Form::Narrow);
    ASSERT_TRUE(devmode::BuildDefaultSettings({}, narrow, u"x"));
    narrow.SetI32(off::kRibbonType, ribbon);
    DWORD needed = 0;
    // The first call only learns the size the level-2 data needs; the second call fills it.
    GetPrinterA(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterA(printer_, 2, info.data(), needed, &needed));
    // Only the record pointer in the level-2 data is swapped; `narrow` stays alive until
    // SetPrinterA has stored it.
    reinterpret_cast<PRINTER_INFO_2A*>(info.data())->pDevMode =
        reinterpret_cast<DEVMODEA*>(narrow.bytes().data());
    ASSERT_TRUE(SetPrinterA(printer_, 2, info.data(), 0));
  }

  Module module_;
  std::string name_;
  HANDLE printer_ = nullptr;
};

TEST_P(DocumentProperties, SizeQuery) {
  // Mode 0 with no buffers asks for the record size of the form.
  EXPECT_EQ(Call(nullptr, nullptr, 0), static_cast<LONG>(devmode::RecordSize(GetParam())));
}

TEST_P(DocumentProperties, PromptIsCancelledAndWritesNothing) {
  // The 0xCC filling shows whether any byte was written.
  std::vector<std::uint8_t> out(devmode::RecordSize(GetParam()), 0xCC);
  EXPECT_EQ(Call(out.data(), nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), IDCANCEL);
  EXPECT_EQ(out, std::vector<std::uint8_t>(out.size(), 0xCC));
}

TEST_P(DocumentProperties, OutputWithoutBufferFails) {
  // The last error is cleared first, so the check sees only what the call set.
  SetLastError(ERROR_SUCCESS);
  EXPECT_LT(Call(nullptr, nullptr, DM_OUT_BUFFER), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_P(DocumentProperties, FreshPrinterGetsTheModelDefaults) {
  devmode::SettingsRecord expected(GetParam());
  ASSERT_TRUE(devmode::BuildDefaultSettings({}, expected, platform::ToWide(name_)));
  EXPECT_TRUE(Out(nullptr, DM_OUT_BUFFER) == expected);
}

TEST_P(DocumentProperties, IncomingRecordIsMergedInPlace) {
  devmode::SettingsRecord r = Out(nullptr, DM_OUT_BUFFER);
  r.SetI16(off::kCopies, 5);
  r.SetI32(off::kRibbonType, 9);        // out of range: default kept
  r.SetI32(off::kVerticalOffset, -40);  // in range
  r.SetU32(off::kModelCaps, 0);         // fixed: never taken
  // The same buffer serves as both input and output, so the merge is read and written in place.
  EXPECT_EQ(Call(r.bytes().data(), r.bytes().data(), DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(r.I16(off::kCopies), 5);
  EXPECT_EQ(r.I32(off::kRibbonType), 1);
  EXPECT_EQ(r.I32(off::kVerticalOffset), -40);
  // The fixed capability field comes back as the model's value, even though 0 was sent.
  EXPECT_EQ(r.U32(off::kModelCaps), 0x60018500u);
}

TEST_P(DocumentProperties, OlderIncomingRecordKeepsItsPrivatePartOut) {
  // A record of another driver: only the public part with no private part.
  devmode::SettingsRecord r = Out(nullptr, DM_OUT_BUFFER);
  r.SetI16(off::kCopies, 7);
  // A DriverExtra of 0 tells the module that no private part follows, so the ribbon value written
  // there is never read.
  r.SetU16(off::kDriverExtra, 0);
  r.SetI32(off::kRibbonType, 3);  // beyond the record's own length: ignored
  devmode::SettingsRecord out = Out(r.bytes().data(), DM_IN_BUFFER | DM_OUT_BUFFER);
  EXPECT_EQ(out.I16(off::kCopies), 7);
  EXPECT_EQ(out.I32(off::kRibbonType), 1);
  // The output still carries a full private part of kPrivateSize bytes, with the ribbon taken from
  // the base.
  EXPECT_EQ(out.U16(off::kDriverExtra), devmode::kPrivateSize);
}

TEST_P(DocumentProperties, StoredDefaultIsTheBase) {
  StoreNarrowDefault(4);  // the spooler hands it out in either form
  // The stored narrow default also comes back through the wide entry, with ribbon 4 in place of
  // the model's 1.
  EXPECT_EQ(Out(nullptr, DM_OUT_BUFFER).I32(off::kRibbonType), 4);
  devmode::SettingsRecord in = Out(nullptr, DM_OUT_BUFFER);
  in.SetI16(off::kCopies, 2);
  devmode::SettingsRecord merged = Out(in.bytes().data(), DM_IN_BUFFER | DM_OUT_BUFFER);
  // The merge starts from the stored default: the ribbon stays 4, while the incoming copies count
  // wins.
  EXPECT_EQ(merged.I32(off::kRibbonType), 4);
  EXPECT_EQ(merged.I16(off::kCopies), 2);
}

INSTANTIATE_TEST_SUITE_P(Forms, DocumentProperties, ::testing::Values(Form::Narrow, Form::Wide),
                         [](const auto& info) {
                           return info.param == Form::Wide ? "Wide" : "Narrow";
                         });

}  // namespace
