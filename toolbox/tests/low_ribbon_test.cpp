// The low-ribbon notice: the fields of "RibbonInfo" and "SecurityInfo",
// when the notice is due, its texts and E-Order's address.
#include "toolbox/low_ribbon.h"

#include <QAbstractButton>
#include <climits>

#include "install/order_url.h"
#include "platform/base/errors.h"
#include "platform/store/registry.h"
#include "platform/ui/help_viewer.h"
#include "toolbox/resources.h"
#include "toolbox/tests/toolbox_fixture.h"
#include "toolbox/toolbox_app.h"

namespace toolbox_test {
namespace {

TEST(RibbonFields, PercentRemaining) {
  struct Case {
    const char* text;
    bool found;
    int percent;
  };
  // PercentRemaining counts only when a semicolon closes it; the leading digits are taken, an
  // empty value reads 0, and a number beyond int range stops at INT_MAX.
  const Case cases[] = {
      {"PartNumber=P;OEMPartNumber=O;Grade=G;Type=1;Material=M;PercentRemaining=85;", true, 85},
      {"PercentRemaining=7;", true, 7},
      {"PercentRemaining=12abc;", true, 12},
      {"PercentRemaining=;", true, 0},
      {"PercentRemaining=85", false, 0},  // no semicolon after it
      {"PercentRemaining", false, 0},
      {"Type=1;", false, 0},
      {"", false, 0},
      {"PercentRemaining=99999999999999999;", true, INT_MAX},
  };
  for (const Case& c : cases) {
    // -1 is a sentinel; percent is compared only when the field was found.
    int percent = -1;
    EXPECT_EQ(toolbox::PercentRemainingIn(c.text, &percent), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(percent, c.percent) << c.text;
    }
  }
}

TEST(RibbonFields, PartNumberAndSecurityFields) {
  std::string part;
  // OEMPartNumber runs to the next semicolon, or to the end of the text when no semicolon follows.
  EXPECT_TRUE(toolbox::OemPartNumberIn("PartNumber=P;OEMPartNumber=OR-K1000;Grade=G;", &part));
  EXPECT_EQ(part, "OR-K1000");
  EXPECT_TRUE(toolbox::OemPartNumberIn("OEMPartNumber=to the end", &part));
  EXPECT_EQ(part, "to the end");
  EXPECT_FALSE(toolbox::OemPartNumberIn("PartNumber=P;", &part));

  // With 31 zeros and then 1234, the 31 characters read are all zeros, giving 0; with 29 zeros and
  // then 12, the 31 characters end at 12, giving 12.
  const std::string zeros(31, '0');
  const std::tuple<std::string, bool, int> fields[] = {
      {"OemSupplies=1;", true, 1},
      {"Locked=0;OemSupplies=2;", true, 2},
      {"OemSupplies=0", true, 0},
      {"OemSupplies=", true, 0},
      {"Locked=1;", false, 0},
      // Only the first 31 characters of a longer field are read.
      {"OemSupplies=" + zeros + "1234;", true, 0},
      {"OemSupplies=" + zeros.substr(2) + "12;", true, 12},
  };
  for (auto [text, found, value] : fields) {
    int got = -1;
    EXPECT_EQ(toolbox::SecurityFieldIn(text, "OemSupplies", &got), found) << text;
    if (found) {
      EXPECT_EQ(got, value) << text;
    }
  }
}

TEST(EOrder, TheAddressIsHttpWithThePartNumberEncoded) {
  struct Case {
    const char* start;
    const char* part;
    const char* address;  // nullptr: not opened
  };
  // The start must be http or https in any letter case and must have a host; the part number is
  // percent-encoded, so its space, slash, ampersand, equals and hash cannot alter the address.
  const Case cases[] = {
      {"https://shop.example/order?part=", "OR-K1000", "https://shop.example/order?part=OR-K1000"},
      {"http://shop.example/p/", "OR K/1&x=1#y", "http://shop.example/p/OR%20K%2F1%26x%3D1%23y"},
      {"HTTPS://shop.example/?p=", "Ü", "HTTPS://shop.example/?p=%C3%9C"},
      {"file:///etc/passwd?", "x", nullptr},
      {"javascript:alert(1)//", "x", nullptr},
      {"/usr/bin/xcalc ", "x", nullptr},
      {"https://", "x", nullptr},  // the part number would become the host
      {"", "https://evil.example", nullptr},
  };
  for (const Case& c : cases) {
    auto address = toolbox::EOrderAddress(c.start, c.part);
    if (c.address) {
      ASSERT_TRUE(address.has_value()) << c.start;
      EXPECT_EQ(*address, c.address);
    } else {
      EXPECT_FALSE(address.has_value()) << c.start << " " << *address;
    }
  }
}

// Runs the LowRibbon function for printer Desk and tells whether a dialog appeared by the growth
// of the fixture's seen list.
class LowRibbon : public ToolboxTest {
 protected:
  // The OEMPartNumber here, with its space and slash, is what appears encoded in the E-Order
  // address below.
  void SetPercent(int percent) {
    SetValue("RibbonInfo",
             "PartNumber=OR-K1000;OEMPartNumber=TV 9/1;Grade=Standard;Type=1;"
             "Material=Resin;PercentRemaining=" +
                 std::to_string(percent) + ";");
  }
  // Runs the function once; true when the notice was shown.
  bool Shown() {
    std::size_t before = seen.size();
    CToolboxApp app;
    // A new app object on each run, so nothing held in it carries over from one run to the next.
    EXPECT_EQ(app.Run({"-pDesk", "-fLowRibbon"}), 0);
    // seen grows for each dialog shown, so a larger size means this run showed the notice.
    return seen.size() > before;
  }
  void SetOrderAddress(const std::string& start) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Talvik\\Print Security", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size counts the closing zero byte that a REG_SZ value stores.
    ASSERT_EQ(
        RegSetValueExA(key, "EorderURL", 0, REG_SZ, reinterpret_cast<const BYTE*>(start.c_str()),
                       static_cast<DWORD>(start.size() + 1)),
        ERROR_SUCCESS);
    RegCloseKey(key);
  }
};

TEST_F(LowRibbon, ShownAtTenAndEachEvenPercentageBelowOnce) {
  struct Step {
    int percent;
    bool shown;
  };
  // Traced: 12 and 11 stay quiet, 10 shows, a second 10 does not, 9 does not, 8 shows; after 0 the
  // rise to 100 lets 10 show again.
  const Step falling[] = {
      {0, false},                                            // first run at 0: the default
      {100, false}, {50, false}, {12, false},  {11, false},  // above 10 never
      {10, true},   {10, false},                             // the same percentage once
      {9, false},   {8, true},   {8, false},   {7, false},  {6, true},
      {5, false},   {4, true},   {3, false},   {2, true},   {1, false},
      {0, true},    {0, false},  {100, false}, {10, true},  // a new ribbon starts the sequence
                                                            // again
  };
  for (const Step& step : falling) {
    SetPercent(step.percent);
    EXPECT_EQ(Shown(), step.shown) << step.percent << " %";
  }
  // The entry holds the percentage last shown, 10 from the final step.
  EXPECT_EQ(profile().GetInt(kPrinter, "LowRibbon", -1), 10);
}

TEST_F(LowRibbon, NoPercentageNoNotice) {
  // Neither an unterminated field, a missing field nor an empty text yields a percentage.
  for (const char* text : {"PercentRemaining=10", "Type=1;", ""}) {
    SetValue("RibbonInfo", text);
    EXPECT_FALSE(Shown()) << text;
  }
  DeleteValue("RibbonInfo");
  EXPECT_FALSE(Shown());
  // Without a percentage the function never writes its LowRibbon entry.
  EXPECT_EQ(Entry("LowRibbon"), "(absent)");
}

TEST_F(LowRibbon, TheTextsAndTheEOrderButton) {
  struct Case {
    const char* security;  // nullptr: no "SecurityInfo"
    bool eorder;
  };
  const Case cases[] = {{nullptr, false},
                        {"OemSupplies=0;", false},
                        {"OemSupplies=1;", true},
                        {"OemSupplies=2;", true},
                        {"Locked=1;", false}};
  // Dropping 2 per case gives 10, 8, 6, 4 and 2, each a new even percentage, so every run should
  // show the notice.
  int percent = 10;
  for (const Case& c : cases) {
    if (c.security) {
      SetValue("SecurityInfo", c.security);
    } else {
      DeleteValue("SecurityInfo");
    }
    SetPercent(percent);
    percent -= 2;
    // Starts opposite to the expected value, so the check fails if the dialog callback never ran.
    bool button = !c.eorder;
    std::string text;
    // Runs while the dialog is up: records whether the E-Order button is visible and the order
    // text, then closes with OK.
    act = [&](QDialog& d) {
      button = AsDialog(d).Item(toolbox::IDC_EORDER)->isVisibleTo(&d);
      text = AsDialog(d).ItemText(toolbox::IDC_ORDER_TEXT);
      Press(d, platform::ui::kIdOk);
    };
    ASSERT_TRUE(Shown()) << (c.security ? c.security : "none");
    EXPECT_EQ(seen.back().caption, "Desk - Ribbon Low");
    EXPECT_EQ(button, c.eorder) << (c.security ? c.security : "none");
    // OemSupplies of 1 or 2 gives the online-ordering text and the button; 0, a missing field or
    // no SecurityInfo gives the order-from-label text.
    EXPECT_EQ(text, toolbox::LoadString(c.eorder ? toolbox::IDS_ORDER_ONLINE
                                                 : toolbox::IDS_ORDER_FROM_LABEL));
  }
}

TEST_F(LowRibbon, EOrderOpensTheOrderingPageAndTheNoticeStays) {
  std::vector<std::string> opened;
  // Each address the toolbox asks the desktop to open is collected in opened.
  platform::ui::SetDesktopOpenerForTesting([&](const std::string& address) {
    opened.push_back(address);
    return true;
  });
  SetValue("SecurityInfo", "OemSupplies=1;");
  bool open_after = false;
  act = [&](QDialog& d) {
    Press(d, toolbox::IDC_EORDER);
    // Still visible right after E-Order is pressed means the notice stays open.
    open_after = d.isVisible();
    Press(d, platform::ui::kIdOk);
  };
  // Percentages 10, 8 and 6 make each of the three runs show the notice.
  SetPercent(10);
  ASSERT_TRUE(Shown());  // no address configured: nothing opens
  EXPECT_TRUE(opened.empty());
  // A file address is refused, so pressing E-Order opens nothing.
  SetOrderAddress("file:///etc/passwd#");
  SetPercent(8);
  ASSERT_TRUE(Shown());
  EXPECT_TRUE(opened.empty());
  SetOrderAddress("https://supplies.example/order?part=");
  SetPercent(6);
  ASSERT_TRUE(Shown());
  EXPECT_TRUE(open_after);
  // The part number "TV 9/1" arrives with its space and slash encoded.
  EXPECT_EQ(opened, std::vector<std::string>{"https://supplies.example/order?part=TV%209%2F1"});
  // Resets the hook so later tests no longer record into this test's vector.
  platform::ui::SetDesktopOpenerForTesting(nullptr);
}

// What `orvane install --order-url` stores is what E-Order reads.
TEST_F(LowRibbon, TheInstalledOrderAddressIsTheOneRead) {
  // Nothing is configured before the first install write.
  EXPECT_FALSE(toolbox::ConfiguredOrderAddress().has_value());
  const std::pair<std::string, bool> cases[] = {
      {"https://supplies.example/order?part=", true},
      {"HTTP://supplies.example/", true},
      {"ftp://supplies.example/", false},
      {"supplies.example", false},
      {"https://", false},
      {"https://x.example/" + std::string(250, 'a'), false},  // beyond 259 bytes
  };
  for (const auto& [url, taken] : cases) {
    std::string error;
    EXPECT_EQ(install::WriteOrderUrl(url, &error), taken) << url;
    // An error message is set exactly when the URL is refused.
    EXPECT_EQ(error.empty(), taken) << url;
    if (taken) {
      // Each accepted URL reads back unchanged, upper-case HTTP included.
      EXPECT_EQ(toolbox::ConfiguredOrderAddress().value_or(""), url);
    }
  }
}

}  // namespace
}  // namespace toolbox_test
