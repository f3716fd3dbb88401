// `orvane serve` as an administrator runs it: the login it is given for the
// settings pages holds for printers `orvane install` adds meanwhile and for
// later starts, until `--no-login`; logins it cannot use are refused before
// anything starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/child_process.h"
#include "install/installer.h"
#include "printerapp/tests/app_fixture.h"
#include "printerapp/tests/http_exchange.h"
#include "testing/temp_home.h"

namespace printerapp {
namespace {

// Fixture for running `orvane serve`. Each test starts with printer "Orvane" installed as the
// default, printing to a file in the test's home, and with a free loopback port chosen for
// `serve`.
class ServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install::InstallOptions options;
    options.printer_name = "Orvane";
    options.port = "file:" + home_.path() + "/orvane.out";
    options.make_default = true;
    std::string error;
    ASSERT_TRUE(install::InstallPrinter(
        install::PathsFromBinDir(testing_support::BuildDir() + "/bin"), options, nullptr, &error))
        << error;
    // A port of 0 means none was found, so the test stops here.
    port_ = FreeLoopbackPort();
    ASSERT_NE(port_, 0);
  }
  // Stops the server even when a test failed partway, so it does not outlive the test. The exit
  // status is ignored because nothing may be running.
  void TearDown() override { Orvane({"serve", "--stop"}); }

  // `orvane ARGS` in the test's state directory; its exit status.
  int Orvane(const std::vector<std::string>& args) {
    // Each run writes its own log, numbered by runs_: the third run writes orvane-3.log.
    // last_output_ then holds only that run's output.
    e2e::ChildProcess run(testing_support::BuildDir() + "/bin/orvane", args,
                          home_.path() + "/orvane-" + std::to_string(++runs_) + ".log");
    const int status = run.Wait(60000);
    last_output_ = run.Log();
    return status;
  }
  // The login flags follow the port: Serve({"--no-login"}) runs `orvane serve --port N
  // --no-login`.
  int Serve(const std::vector<std::string>& login) {
    std::vector<std::string> args = {"serve", "--port", std::to_string(port_)};
    args.insert(args.end(), login.begin(), login.end());
    return Orvane(args);
  }
  // The answer shows the login state: 401 when a login is required, 200 when the page is open, and
  // HTTP_STATUS_ERROR when nothing is listening on the port.
  http_status_t CleanPage(const std::string& printer) {
    return HttpExchange(port_, HTTP_STATE_GET, "/" + printer + "/clean").status;
  }

  testing_support::TempHome home_;
  std::string last_output_;
  int port_ = 0;
  int runs_ = 0;
};

TEST_F(ServeTest, TheLoginHoldsForNewPrintersAndLaterStartsUntilDropped) {
  ASSERT_EQ(Serve({"--auth-service", "other", "--admin-group", "root"}), 0) << last_output_;
  EXPECT_EQ(CleanPage("Orvane"), HTTP_STATUS_UNAUTHORIZED);
  // This printer is installed while the server runs, and it must get the same login.
  ASSERT_EQ(
      Orvane({"install", "--printer", "Second", "--port", "file:" + home_.path() + "/second.out"}),
      0)
      << last_output_;
  EXPECT_EQ(CleanPage("Second"), HTTP_STATUS_UNAUTHORIZED);
  // The running application keeps the login it started with.
  EXPECT_EQ(Serve({"--no-login"}), 1);
  EXPECT_NE(last_output_.find("orvane serve: cannot change the login"), std::string::npos)
      << last_output_;
  EXPECT_EQ(CleanPage("Orvane"), HTTP_STATUS_UNAUTHORIZED);

  ASSERT_EQ(Orvane({"serve", "--stop"}), 0) << last_output_;
  // A start with no login flags keeps the login that was set before.
  ASSERT_EQ(Serve({}), 0) << last_output_;
  EXPECT_EQ(CleanPage("Orvane"), HTTP_STATUS_UNAUTHORIZED);
  EXPECT_EQ(CleanPage("Second"), HTTP_STATUS_UNAUTHORIZED);

  ASSERT_EQ(Orvane({"serve", "--stop"}), 0) << last_output_;
  // Only an explicit --no-login on a stopped server removes the login, and a plain start
  // afterwards stays without one.
  ASSERT_EQ(Serve({"--no-login"}), 0) << last_output_;
  EXPECT_EQ(CleanPage("Orvane"), HTTP_STATUS_OK);
  ASSERT_EQ(Orvane({"serve", "--stop"}), 0) << last_output_;
  ASSERT_EQ(Serve({}), 0) << last_output_;
  EXPECT_EQ(CleanPage("Orvane"), HTTP_STATUS_OK);
}

TEST_F(ServeTest, RefusesALoginItCannotUseAndStartsNothing) {
  struct Case {
    std::vector<std::string> login;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"--auth-service", "orvane-no-such-service"}, 1, "there is no login service"},
      {{"--auth-service", "../passwd"}, 1, "there is no login service"},
      {{"--auth-service", ".."}, 1, "there is no login service"},
      {{"--admin-group", "orvane-no-such-group"}, 1, "there is no group"},
      {{"--auth-service", ""}, 2, "--auth-service and --admin-group need a name"},
      {{"--no-login", "--admin-group", "root"}, 2, "--no-login cannot go with"},
  };
  // Names that cannot be found exit with 1; empty or conflicting flags exit with 2. In every case
  // the page stays unreachable, which shows that no server started.
  for (const Case& c : cases) {
    EXPECT_EQ(Serve(c.login), c.status) << c.login.front() << " " << c.login.back();
    EXPECT_NE(last_output_.find("orvane serve: " + c.message), std::string::npos) << last_output_;
    EXPECT_EQ(CleanPage("Orvane"), HTTP_STATUS_ERROR) << "it started with " << c.login.back();
  }
}

}  // namespace
}  // namespace printerapp
