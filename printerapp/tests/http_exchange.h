// One HTTP request to a server on this machine and its answer, through the
// CUPS HTTP client: the pages of the printer application and chromedriver's
// WebDriver protocol both go this way.
#pragma once

#include <cups/cups.h>

#include <string>

namespace printerapp {

struct HttpAnswer {
  http_status_t status = HTTP_STATUS_ERROR;
  std::string body;
};

// GET (empty body), POST or DELETE of path at localhost:port; a POST sends
// body with the content type given. A login, when given, goes as HTTP Basic
// authorization.
HttpAnswer HttpExchange(int port, http_state_t method, const std::string& path,
                        const std::string& body = {},
                        const char* content_type = "application/x-www-form-urlencoded",
                        const std::string& user_password = {});

}  // namespace printerapp
