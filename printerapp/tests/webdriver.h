// A headless Chromium driven through chromedriver's WebDriver protocol
// (W3C WebDriver over HTTP with JSON): open a page, press a button, read the
// page's text, keep a screenshot. The browser runs the pages' forms as a user's
// would, session token and all.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "e2e/child_process.h"
#include "printerapp/tests/http_exchange.h"

namespace printerapp {

class WebDriver {
 public:
  // Starts chromedriver on a free loopback port, its log at log_path, and a
  // browser session; ok() tells whether both came up.
  WebDriver(const std::string& chromium, const std::string& log_path);
  ~WebDriver();
  bool ok() const { return !session_.empty(); }

  bool Open(const std::string& url);
  // Clicks the element with this CSS selector; false when it is missing.
  bool Click(const std::string& selector);
  // Replaces the text of the input field with this CSS selector.
  bool Type(const std::string& selector, const std::string& text);
  // The rendered text of the page's body.
  std::string Text();
  // Saves the page as a PNG file.
  bool Screenshot(const std::string& path);
  // The last answer that went wrong, for the test's output.
  const std::string& last_error() const { return last_error_; }

 private:
  // The element's reference, or empty when the page has none such.
  std::string Find(const std::string& selector);
  nlohmann::json Command(http_state_t method, const std::string& path,
                         const nlohmann::json& body = nlohmann::json::object());
  int port_ = 0;
  e2e::ChildProcess driver_;
  std::string session_;
  std::string last_error_;
};

}  // namespace printerapp
