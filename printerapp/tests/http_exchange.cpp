/*
 * Sends one request to a server on localhost and collects its answer. The request sets the Host
 * header and, when a login is given, a Basic Authorization header, then sends a GET, POST or
 * DELETE. It then waits past Continue statuses and reads the whole body. If the connection cannot
 * be made, the answer is empty with HTTP_STATUS_ERROR; if sending fails, the status is
 * HTTP_STATUS_ERROR and no body is read.
 */
#include "printerapp/tests/http_exchange.h"

namespace printerapp {

HttpAnswer HttpExchange(int port, http_state_t method, const std::string& path,
                        const std::string& body, const char* content_type,
                        const std::string& user_password) {
  HttpAnswer answer;
  // The connection uses IPv4 only and is blocking, with a 120-second timeout.
  http_t* http = httpConnect2("localhost", port, nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                              120000, nullptr);
  if (!http) return answer;
  httpClearFields(http);
  httpSetField(http, HTTP_FIELD_HOST, ("localhost:" + std::to_string(port)).c_str());
  if (!user_password.empty()) {
    char encoded[1024];
    httpEncode64_2(encoded, sizeof encoded, user_password.data(),
                   static_cast<int>(user_password.size()));
    // httpSetAuthString alone does not put the header on the request.
    httpSetField(http, HTTP_FIELD_AUTHORIZATION, (std::string("Basic ") + encoded).c_str());
  }
  bool sent = false;
  if (method == HTTP_STATE_POST) {
    httpSetField(http, HTTP_FIELD_CONTENT_TYPE, content_type);
    // The length is set before the POST is sent so that the header announces the body. An empty
    // body is announced but never written.
    httpSetLength(http, body.size());
    sent = httpPost(http, path.c_str()) == 0 &&
           (body.empty() ||
            httpWrite2(http, body.data(), body.size()) == static_cast<ssize_t>(body.size()));
  } else if (method == HTTP_STATE_DELETE) {
    sent = httpDelete(http, path.c_str()) == 0;
  } else {
    sent = httpGet(http, path.c_str()) == 0;
  }
  http_status_t status = HTTP_STATUS_CONTINUE;
  // httpUpdate is called until it returns a status other than Continue, which becomes the answer's
  // status.
  while (sent && (status = httpUpdate(http)) == HTTP_STATUS_CONTINUE) {
  }
  answer.status = sent ? status : HTTP_STATUS_ERROR;
  char buffer[8192];
  // Reading goes on until the server sends nothing more or an error occurs.
  for (ssize_t n; sent && (n = httpRead2(http, buffer, sizeof buffer)) > 0;)
    answer.body.append(buffer, static_cast<std::size_t>(n));
  httpClose(http);
  return answer;
}

}  // namespace printerapp
