/*
 * Runs chromedriver as a child process and drives one browser session through JSON over loopback
 * HTTP. The constructor starts the driver, waits for its status page, then opens the session whose
 * id every later command's path carries; the destructor ends it. Every request goes through
 * Command, which unwraps the reply's "value" or records the failure in last_error_. The page
 * actions look up their element through Find first.
 */
#include "printerapp/tests/webdriver.h"

#include <fstream>
#include <vector>

#include "printerapp/tests/app_fixture.h"

namespace printerapp {
namespace {

// The key under which WebDriver returns an element's reference.
constexpr char kElementKey[] = "element-6066-11e4-a52e-4f735466cecf";

}  // namespace

WebDriver::WebDriver(const std::string& chromium, const std::string& log_path) {
  port_ = FreeLoopbackPort();
  driver_ =
      e2e::ChildProcess("/usr/bin/chromedriver", {"--port=" + std::to_string(port_)}, log_path);
  // Polls /status until it answers 200; on timeout session_ stays empty, so ok() is false and the
  // destructor sends nothing.
  if (!e2e::WaitUntil(
          [this] {
            return HttpExchange(port_, HTTP_STATE_GET, "/status").status == HTTP_STATUS_OK;
          },
          20000))
    return;
  // The fixed window size gives every screenshot the same dimensions.
  const nlohmann::json options = {{"binary", chromium},
                                  {"args",
                                   {"--headless", "--no-sandbox", "--disable-gpu",
                                    "--hide-scrollbars", "--window-size=1000,1300"}}};
  const nlohmann::json answer =
      Command(HTTP_STATE_POST, "/session",
              {{"capabilities", {{"alwaysMatch", {{"goog:chromeOptions", options}}}}}});
  // A reply without a session id also leaves ok() false.
  if (answer.is_object() && answer.contains("sessionId"))
    session_ = answer["sessionId"].get<std::string>();
}

WebDriver::~WebDriver() {
  if (ok()) Command(HTTP_STATE_DELETE, "/session/" + session_);
}

nlohmann::json WebDriver::Command(http_state_t method, const std::string& path,
                                  const nlohmann::json& body) {
  // Only POST carries the JSON body; other methods send an empty one.
  const HttpAnswer answer =
      HttpExchange(port_, method, path, method == HTTP_STATE_POST ? body.dump() : std::string(),
                   "application/json");
  // Parsing without exceptions turns a malformed body into a discarded value, which is not an
  // object and so takes the error path below.
  const nlohmann::json reply = nlohmann::json::parse(answer.body, nullptr, false);
  if (answer.status != HTTP_STATUS_OK || !reply.is_object() || !reply.contains("value")) {
    last_error_ = path + ": HTTP " + std::to_string(answer.status) + " " + answer.body;
    // Callers get a null, which fails their is_object or is_string checks.
    return nullptr;
  }
  return reply["value"];
}

bool WebDriver::Open(const std::string& url) {
  // Cleared first so the result speaks only for this navigation.
  last_error_.clear();
  if (ok()) Command(HTTP_STATE_POST, "/session/" + session_ + "/url", {{"url", url}});
  return ok() && last_error_.empty();
}

std::string WebDriver::Find(const std::string& selector) {
  const nlohmann::json element = Command(HTTP_STATE_POST, "/session/" + session_ + "/element",
                                         {{"using", "css selector"}, {"value", selector}});
  if (!element.is_object() || !element.contains(kElementKey)) return {};
  return element[kElementKey].get<std::string>();
}

bool WebDriver::Click(const std::string& selector) {
  const std::string id = Find(selector);
  // A failed lookup leaves last_error_ as Find's command set it.
  if (id.empty()) return false;
  last_error_.clear();
  Command(HTTP_STATE_POST, "/session/" + session_ + "/element/" + id + "/click");
  return last_error_.empty();
}

bool WebDriver::Type(const std::string& selector, const std::string& text) {
  const std::string id = Find(selector);
  if (id.empty()) return false;
  last_error_.clear();
  const std::string element = "/session/" + session_ + "/element/" + id;
  // Both commands run even when clearing fails; clearing last_error_ beforehand makes either
  // failure return false.
  Command(HTTP_STATE_POST, element + "/clear");
  Command(HTTP_STATE_POST, element + "/value", {{"text", text}});
  return last_error_.empty();
}

std::string WebDriver::Text() {
  const std::string body = Find("body");
  if (body.empty()) return {};
  const nlohmann::json text =
      Command(HTTP_STATE_GET, "/session/" + session_ + "/element/" + body + "/text");
  return text.is_string() ? text.get<std::string>() : std::string();
}

bool WebDriver::Screenshot(const std::string& path) {
  const nlohmann::json shot = Command(HTTP_STATE_GET, "/session/" + session_ + "/screenshot");
  if (!shot.is_string()) return false;
  const std::string encoded = shot.get<std::string>();
  std::vector<char> png(encoded.size());
  // size goes in as the buffer's capacity and comes back as the decoded length, which is never
  // more than the length of the base64 text.
  int size = static_cast<int>(png.size());
  if (!httpDecode64_2(png.data(), &size, encoded.c_str()) || size <= 0) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(png.data(), size);
  // False when opening or writing the file failed.
  return static_cast<bool>(out);
}

}  // namespace printerapp
