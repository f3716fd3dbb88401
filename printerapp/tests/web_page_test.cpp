// The card status page in a real browser: headless Chromium loads it while
// the device model reports an error and shows the error's texts from the
// status monitor's table and the ribbon level; a screenshot is kept. Through
// chromedriver the browser also presses Clean printer and Save. Over HTTP,
// the settings pages check their forms and, with a login service set, who
// may use them.
#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/errortext/error_texts.h"
#include "common/errortext/remedies.h"
#include "install/order_url.h"
#include "printerapp/stored_ribbon.h"
#include "printerapp/tests/app_fixture.h"
#include "printerapp/tests/http_exchange.h"
#include "printerapp/tests/webdriver.h"
#include "profile/ribbon/ribbon_types.h"
#include "testing/needs_tool.h"

namespace printerapp {
namespace {

constexpr char kChromium[] = "/usr/bin/chromium";

class WebPageTest : public PrinterAppTest {
 protected:
  // A page fetched (GET, or POST of a form body) over HTTP, with the login
  // "user:password" when one is given; the body when the answer is 200 OK.
  std::string Fetch(const std::string& path, const std::string& form = {},
                    const std::string& login = {}) {
    const HttpAnswer answer = HttpExchange(port(), form.empty() ? HTTP_STATE_GET : HTTP_STATE_POST,
                                           path, form, "application/x-www-form-urlencoded", login);
    return answer.status == HTTP_STATUS_OK ? answer.body : std::string();
  }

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
  ORVANE_NEEDS_TOOL(kChromium, "chromium");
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

// The form's session token as the page gives it.
std::string SessionToken(const std::string& page) {
  const std::string marker = "name=\"session\" value=\"";
  const std::size_t at = page.find(marker);
  if (at == std::string::npos) return {};
  const std::size_t start = at + marker.size();
  return page.substr(start, page.find('"', start) - start);
}

TEST_F(WebPageTest, CleanPrinterQueuesTheCleaningOnlyWithTheFormsToken) {
  const std::string page = Fetch("/Orvane/clean");
  const std::string token = SessionToken(page);
  ASSERT_FALSE(token.empty()) << page;
  const auto cleanings = [this] { return sim_->State().value("cleanings", -1); };
  ASSERT_EQ(cleanings(), 0);
  for (const std::string& forged : {std::string(), std::string("session=0123456789abcdef")}) {
    EXPECT_NE(Fetch("/Orvane/clean", forged.empty() ? "x=1" : forged).find("Invalid form data."),
              std::string::npos)
        << forged;
  }
  EXPECT_NE(Fetch("/Orvane/clean", "session=" + token).find("Cleaning queued"), std::string::npos);
  EXPECT_TRUE(e2e::WaitUntil([&] { return cleanings() == 1; }, 60000))
      << "the model ran " << cleanings() << " cleanings";
}

// The value the calibration page shows for setting row 3 (Print Left of
// Form, -17 to 17 on the device model).
std::string LeftOfForm(const std::string& page) {
  const std::string marker = "name=\"s3\" min=\"-17\" max=\"17\" value=\"";
  const std::size_t at = page.find(marker);
  if (at == std::string::npos) return "(not shown)";
  const std::size_t start = at + marker.size();
  return page.substr(start, page.find('"', start) - start);
}

TEST_F(WebPageTest, CalibrationChecksRangesOnTheServerAndConfirmsTheDefaults) {
  const std::string page = Fetch("/Orvane/calibration");
  const std::string token = SessionToken(page);
  ASSERT_FALSE(token.empty()) << page;
  ASSERT_EQ(LeftOfForm(page), "0") << page;
  struct Case {
    std::string form, says, then;
  };
  const Case cases[] = {
      {"action=save&s3=18", "Nothing changed: Print Left of Form", "0"},
      {"action=save&s3=5x", "Nothing changed: Print Left of Form", "0"},
      {"action=save&s3=-5", "The settings are saved in the printer.", "-5"},
      {"action=restore", "Nothing changed: tick the box", "-5"},
      {"action=restore&confirm=yes", "The settings are saved in the printer.", "0"},
  };
  for (const Case& c : cases) {
    const std::string answer = Fetch("/Orvane/calibration", "session=" + token + "&" + c.form);
    EXPECT_NE(answer.find(c.says), std::string::npos) << c.form << "\n" << answer;
    EXPECT_EQ(LeftOfForm(Fetch("/Orvane/calibration")), c.then) << c.form;
  }
  EXPECT_NE(Fetch("/Orvane/calibration", "action=save&s3=1").find("Invalid form data."),
            std::string::npos);
}

// The model's current value of a calibration setting; nothing when it has
// no setting of that name.
std::optional<int> ModelSetting(e2e::SimProcess& sim, const std::string& name) {
  const nlohmann::json state = sim.State();
  if (!state.contains("calibration")) return std::nullopt;
  for (const auto& setting : state["calibration"])
    if (setting.value("name", "") == name) return setting.value("current", 0);
  return std::nullopt;
}

// The screenshots the README shows are kept with the build's output.
std::string ScreenshotPath(const std::string& name) {
  std::filesystem::create_directories(testing_support::BuildDir() + "/screenshots");
  return testing_support::BuildDir() + "/screenshots/" + name;
}

// Chromium, driven through chromedriver, presses the buttons as a user
// would: the forms go with the token PAPPL put in them.
TEST_F(WebPageTest, BrowserCleansThePrinterAndSavesACalibrationValue) {
  ORVANE_NEEDS_TOOL(kChromium, "chromium");
  ORVANE_NEEDS_TOOL("/usr/bin/chromedriver", "chromium-driver");
  WebDriver browser(kChromium, Path("chromedriver.log"));
  ASSERT_TRUE(browser.ok()) << browser.last_error();
  const std::string site = "http://localhost:" + std::to_string(port());

  ASSERT_EQ(sim_->State().value("cleanings", -1), 0);
  ASSERT_TRUE(browser.Open(site + "/Orvane/clean")) << browser.last_error();
  // A click does not wait for the page the form answers with.
  const auto shows = [&](const std::string& text) {
    return e2e::WaitUntil([&] { return browser.Text().find(text) != std::string::npos; }, 30000);
  };
  ASSERT_TRUE(browser.Click("#orvane-clean")) << browser.last_error();
  EXPECT_TRUE(shows("Cleaning queued: it runs after the jobs already queued.")) << browser.Text();
  EXPECT_TRUE(browser.Screenshot(ScreenshotPath("printerapp-clean.png")));
  EXPECT_TRUE(e2e::WaitUntil([&] { return sim_->State().value("cleanings", -1) == 1; }, 60000))
      << "the model ran " << sim_->State().value("cleanings", -1) << " cleanings";

  ASSERT_EQ(ModelSetting(*sim_, "Print Left of Form"), 0) << sim_->State().dump();
  // The settings are read from the printer once the cleaning job has let go
  // of the port; until then the page says they cannot be read now.
  ASSERT_TRUE(e2e::WaitUntil(
      [&] {
        return browser.Open(site + "/Orvane/calibration") &&
               browser.Text().find("cannot be read now") == std::string::npos;
      },
      60000))
      << browser.last_error() << browser.Text();
  ASSERT_TRUE(browser.Type("input[name=s3]", "-5")) << browser.last_error() << browser.Text();
  ASSERT_TRUE(browser.Click("#orvane-save")) << browser.last_error();
  EXPECT_TRUE(shows("The settings are saved in the printer.")) << browser.Text();
  EXPECT_TRUE(browser.Screenshot(ScreenshotPath("printerapp-calibration.png")));
  EXPECT_EQ(ModelSetting(*sim_, "Print Left of Form"), -5);
  EXPECT_EQ(LeftOfForm(Fetch("/Orvane/calibration")), "-5");
}

// The Ribbon page chooses one of the six ribbons or asks the printer, and
// stores the ribbon as the printer's default; values outside the list and
// forms without the page's token change nothing.
TEST_F(WebPageTest, RibbonPageChoosesOrDetectsAndStoresTheRibbon) {
  const std::string page = Fetch("/Orvane/ribbon");
  const std::string token = SessionToken(page);
  ASSERT_FALSE(token.empty()) << page;
  ASSERT_EQ(StoredRibbon("Orvane"), 4);  // KO, as the fixture stored it
  EXPECT_NE(page.find("Ribbon: " + ribbon::ListText(4)), std::string::npos) << page;
  // The model reports the ribbon at list position 2 when asked.
  const auto reported = ribbon::PrinterNumber(ribbon::kFirstCode + 2);
  ASSERT_TRUE(reported);
  ASSERT_TRUE(sim_->Set("ribbon-type=" + std::to_string(*reported)));
  struct Case {
    std::string form, says;
    int then;
  };
  const Case cases[] = {
      {"session=" + token + "&action=choose&ribbon=6", "Nothing changed: choose one", 4},
      {"session=" + token + "&action=choose&ribbon=-1", "Nothing changed: choose one", 4},
      {"session=" + token + "&action=choose&ribbon=1x", "Nothing changed: choose one", 4},
      {"session=" + token + "&action=choose", "Nothing changed: choose one", 4},
      {"action=choose&ribbon=1", "Invalid form data.", 4},
      {"session=" + token + "&action=choose&ribbon=1", "Ribbon set to " + ribbon::ListText(1), 1},
      {"session=0123456789abcdef&action=detect", "Invalid form data.", 1},
      {"session=" + token + "&action=detect", "Ribbon detected: " + ribbon::ListText(2), 2},
  };
  for (const Case& c : cases) {
    const std::string answer = Fetch("/Orvane/ribbon", c.form);
    EXPECT_NE(answer.find(c.says), std::string::npos) << c.form << "\n" << answer;
    EXPECT_EQ(StoredRibbon("Orvane"), c.then) << c.form;
  }
  EXPECT_NE(Fetch("/Orvane/ribbon").find("Ribbon: " + ribbon::ListText(2)), std::string::npos);
}

// With an ordering address set up (`orvane install --order-url`) the status
// page links to it with the ribbon's part number, as E-Order does; without
// one there is no link.
TEST_F(WebPageTest, StatusPageLinksToRibbonOrderingOnlyWhenAnAddressIsSet) {
  const std::string before = Fetch("/Orvane/card");
  ASSERT_NE(before.find("orvane-ribbon"), std::string::npos) << before;
  EXPECT_EQ(before.find("orvane-order"), std::string::npos) << before;
  std::string error;
  ASSERT_TRUE(install::WriteOrderUrl("https://supplies.example/order?shop=1&part=", &error))
      << error;
  const std::string after = Fetch("/Orvane/card");
  // The model's ribbons have part numbers TV-800017-NN; the page escapes
  // the address's "&".
  EXPECT_NE(after.find("<a id=\"orvane-order\" rel=\"noopener\" "
                       "href=\"https://supplies.example/order?shop=1&amp;part=TV-800017-"),
            std::string::npos)
      << after;
}

// With PAPPL's authentication on (a PAM service and an admin group) the
// settings pages refuse requests without a login or with a wrong one, and
// nothing is done.
class AuthenticatedWebPageTest : public WebPageTest {
 protected:
  AuthenticatedWebPageTest() { app_options_ = {"auth-service=other", "admin-group=root"}; }
};

TEST_F(AuthenticatedWebPageTest, SettingsPagesRefuseWithoutAValidLogin) {
  const char* const form = "action=choose&ribbon=1";
  for (const char* page : {"/Orvane/clean", "/Orvane/ribbon", "/Orvane/calibration"}) {
    for (const std::string login : {"", "orvane-nobody:wrong"}) {
      for (const http_state_t method : {HTTP_STATE_GET, HTTP_STATE_POST}) {
        const HttpAnswer answer =
            HttpExchange(port(), method, page, method == HTTP_STATE_POST ? form : "",
                         "application/x-www-form-urlencoded", login);
        EXPECT_EQ(answer.status, HTTP_STATUS_UNAUTHORIZED)
            << page << " " << login << " " << method << "\n"
            << answer.body;
      }
    }
  }
  EXPECT_EQ(StoredRibbon("Orvane"), 4);
  EXPECT_EQ(sim_->State().value("cleanings", -1), 0);
}

// A PAM service of the test's own in /etc/pam.d that accepts every login
// (pam_permit), so that a login reaches PAPPL's group check. The file is
// removed when the test ends, whatever its outcome; a file of that name that
// was already there is left alone.
class PermitAllService {
 public:
  PermitAllService()
      : name_("orvane-test-" + std::to_string(::getpid())), path_("/etc/pam.d/" + name_) {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return;
    created_ = true;
    const std::string text = "auth required pam_permit.so\naccount required pam_permit.so\n";
    ok_ = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok_ = ::close(fd) == 0 && ok_;
  }
  ~PermitAllService() {
    if (created_) ::unlink(path_.c_str());
  }
  PermitAllService(const PermitAllService&) = delete;
  PermitAllService& operator=(const PermitAllService&) = delete;

  bool ok() const { return ok_; }
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }

 private:
  std::string name_, path_;
  bool created_ = false, ok_ = false;
};

// Whether the user's groups (primary and supplementary) hold gid; nothing
// when there is no such user.
std::optional<bool> InGroup(const char* user, gid_t gid) {
  const passwd* entry = ::getpwnam(user);
  if (!entry) return std::nullopt;
  std::vector<gid_t> groups(64);
  int count = static_cast<int>(groups.size());
  if (::getgrouplist(user, entry->pw_gid, groups.data(), &count) < 0) {
    groups.resize(static_cast<std::size_t>(count));
    if (::getgrouplist(user, entry->pw_gid, groups.data(), &count) < 0) return std::nullopt;
  }
  groups.resize(static_cast<std::size_t>(count));
  return std::find(groups.begin(), groups.end(), gid) != groups.end();
}

// PAPPL's authentication through a PAM service that accepts any password,
// with group root as the admin group: `daemon` logs in but is not in the
// group, `root` is.
class AdminGroupWebPageTest : public WebPageTest {
 protected:
  void SetUp() override {
    // Without root this is a property of the machine, not a missing package.
    if (::geteuid() != 0) GTEST_SKIP() << "a PAM service for the test's logins needs root";
    ORVANE_NEEDS_TOOL(PAM_PERMIT, "libpam-modules");
    if (::access("/etc/pam.d", W_OK) != 0) {
      if (std::getenv("ORVANE_REQUIRE_TOOLS")) GTEST_FAIL() << "/etc/pam.d is not writable";
      GTEST_SKIP() << "/etc/pam.d is not writable";
    }
    service_.emplace();
    ASSERT_TRUE(service_->ok()) << "cannot write " << service_->path();
    const group* admin = ::getgrnam("root");
    ASSERT_NE(admin, nullptr);
    ASSERT_EQ(InGroup("root", admin->gr_gid), true);
    ASSERT_EQ(InGroup("daemon", admin->gr_gid), false) << "the user daemon is missing or in root";
    app_options_ = {"auth-service=" + service_->name(), "admin-group=root"};
    WebPageTest::SetUp();
  }

  std::optional<PermitAllService> service_;
};

TEST_F(AdminGroupWebPageTest, SettingsPagesAreForTheAdminGroupOnly) {
  const std::string admin = "root:any password", user = "daemon:any password";
  const std::string token = SessionToken(Fetch("/Orvane/clean", {}, admin));
  ASSERT_FALSE(token.empty()) << "root cannot open Clean printer";

  // A user who logs in but is not in the group is refused each page and a
  // form that carries a good token: nothing is queued, chosen or saved.
  struct Submit {
    const char* page;
    std::string form;
  };
  const Submit submits[] = {{"/Orvane/clean", "session=" + token},
                            {"/Orvane/ribbon", "session=" + token + "&action=choose&ribbon=1"},
                            {"/Orvane/calibration", "session=" + token + "&action=save&s3=-5"}};
  for (const Submit& s : submits) {
    for (const http_state_t method : {HTTP_STATE_GET, HTTP_STATE_POST}) {
      const HttpAnswer answer =
          HttpExchange(port(), method, s.page, method == HTTP_STATE_POST ? s.form : "",
                       "application/x-www-form-urlencoded", user);
      EXPECT_EQ(answer.status, HTTP_STATUS_FORBIDDEN) << s.page << " " << method << "\n"
                                                      << answer.body;
      EXPECT_NE(answer.body.find("Forbidden"), std::string::npos) << s.page << "\n" << answer.body;
      EXPECT_EQ(answer.body.find("name=\"session\""), std::string::npos) << s.page;
    }
  }
  EXPECT_EQ(StoredRibbon("Orvane"), 4);
  EXPECT_EQ(ModelSetting(*sim_, "Print Left of Form"), 0) << sim_->State().dump();

  // The status page is for everybody, with or without a login.
  for (const std::string& login : {std::string(), user})
    EXPECT_NE(Fetch("/Orvane/card", {}, login).find("orvane-ribbon"), std::string::npos) << login;

  // root is let in, and its forms do what they say.
  EXPECT_NE(Fetch("/Orvane/ribbon", "session=" + token + "&action=choose&ribbon=1", admin)
                .find("Ribbon set to " + ribbon::ListText(1)),
            std::string::npos);
  EXPECT_EQ(StoredRibbon("Orvane"), 1);
  EXPECT_NE(Fetch("/Orvane/clean", "session=" + token, admin).find("Cleaning queued"),
            std::string::npos);
  const auto cleanings = [this] { return sim_->State().value("cleanings", -1); };
  EXPECT_TRUE(e2e::WaitUntil([&] { return cleanings() >= 1; }, 60000));
  // The settings can be read once the cleaning has let go of the port; by
  // then a cleaning daemon had queued before root's would have run too.
  std::string saved;
  EXPECT_TRUE(e2e::WaitUntil(
      [&] {
        saved = Fetch("/Orvane/calibration", "session=" + token + "&action=save&s3=-5", admin);
        return saved.find("cannot be read now") == std::string::npos;
      },
      60000))
      << saved;
  EXPECT_NE(saved.find("The settings are saved in the printer."), std::string::npos) << saved;
  EXPECT_EQ(ModelSetting(*sim_, "Print Left of Form"), -5);
  EXPECT_EQ(cleanings(), 1) << "a cleaning ran for daemon's form";
}

}  // namespace
}  // namespace printerapp
