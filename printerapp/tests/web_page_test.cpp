// The card status page in a real browser: headless Chromium loads it while
// the device model reports an error and shows the error's texts from the
// status monitor's table and the ribbon level; a screenshot is kept.
#include <filesystem>
#include <string>

#include "common/errortext/error_texts.h"
#include "common/errortext/remedies.h"
#include "printerapp/tests/app_fixture.h"

namespace printerapp {
namespace {

constexpr char kChromium[] = "/usr/bin/chromium";

class WebPageTest : public PrinterAppTest {
 protected:
  // Chromium's answer for the page: the document as it rendered (--dump-dom)
  // or a screenshot file.
  std::string Browse(const std::string& page, const std::vector<std::string>& what) {
    std::vector<std::string> args = {
        "--headless",        "--no-sandbox",           "--disable-gpu",
        "--hide-scrollbars", "--window-size=1000,700", "--user-data-dir=" + Path("chromium")};
    args.insert(args.end(), what.begin(), what.end());
    args.push_back("http://localhost:" + std::to_string(port()) + page);
    e2e::ChildProcess browser(kChromium, args, Path("chromium.out"));
    EXPECT_EQ(browser.Wait(120000), 0) << browser.Log();
    return browser.Log();
  }
};

TEST_F(WebPageTest, StatusPageShowsThePrintersErrorAndTheRibbon) {
  if (!std::filesystem::exists(kChromium)) GTEST_SKIP() << "chromium is missing";
  // The model's error 21 is the printer's error 41, shown with its texts.
  ASSERT_TRUE(sim_->Set("error=21"));
  ASSERT_TRUE(
      Ipptool("error-state.test",
              {{"filetype", "image/png"}, {"reason", "other"}, {"title", "Wrong Ribbon Installed"}},
              std::string(PRINT_TESTDATA) + "/red_blue.png"));
  const auto text = common::errortext::Lookup(41);
  const std::string dom = Browse("/Orvane/card", {"--dump-dom"});
  EXPECT_NE(dom.find(std::string(text.title)), std::string::npos) << dom;
  EXPECT_NE(dom.find(std::string(text.description)), std::string::npos) << dom;
  const auto remedy = common::errortext::Remedy(text.group);
  ASSERT_TRUE(remedy);
  std::string escaped_remedy;  // as the page writes it
  for (char c : *remedy)
    escaped_remedy += c == '&' ? "&amp;" : c == '"' ? "&quot;" : std::string(1, c);
  EXPECT_NE(dom.find(escaped_remedy.substr(0, 40)), std::string::npos) << *remedy << "\n" << dom;
  EXPECT_NE(dom.find("Printer error 41."), std::string::npos) << dom;
  EXPECT_NE(dom.find("Remaining: 100%"), std::string::npos) << dom;

  const std::string shot = testing_support::BuildDir() + "/screenshots/printerapp-status.png";
  std::filesystem::create_directories(testing_support::BuildDir() + "/screenshots");
  Browse("/Orvane/card", {"--screenshot=" + shot});
  EXPECT_GT(std::filesystem::file_size(shot), 1000u);
  ASSERT_TRUE(sim_->Set("clear"));
  EXPECT_TRUE(Ipptool("error-cleared.test"));
}

}  // namespace
}  // namespace printerapp
