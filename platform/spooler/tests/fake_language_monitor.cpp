// A language monitor for tests: it sits on the port monitor it is given and
// passes documents through, taking at most kStep bytes per write and every
// other write none at all (as a monitor holding data does), and answers a
// value request with the text "answer:" and the value name, or with the
// content of the file of that name in $ORVANE_FAKE_ANSWERS when there is
// one (an empty file: no answer). Names starting with "Fail" are refused.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/ports/monitor.h"

namespace {

constexpr DWORD kStep = 1000;

struct Port {
  MONITOR port_monitor;
  HANDLE inner = nullptr;
  unsigned writes = 0;
};

std::mutex g_mu;
std::vector<std::unique_ptr<Port>> g_ports;

Port* Find(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_mu);
  for (auto& p : g_ports)
    if (p.get() == h) return p.get();
  return nullptr;
}

BOOL OpenPortEx(WCHAR* port_name, WCHAR*, HANDLE* handle, MONITOR* port_monitor) {
  auto port = std::make_unique<Port>();
  port->port_monitor = *port_monitor;
  if (!port_monitor->pfnOpenPort(port_name, &port->inner)) return FALSE;
  std::lock_guard<std::mutex> lock(g_mu);
  *handle = port.get();
  g_ports.push_back(std::move(port));
  return TRUE;
}

BOOL StartDocPort(HANDLE h, WCHAR* printer, DWORD job, DWORD level, BYTE* info) {
  Port* p = Find(h);
  return p && p->port_monitor.pfnStartDocPort(p->inner, printer, job, level, info);
}

BOOL WritePort(HANDLE h, BYTE* data, DWORD size, DWORD* written) {
  *written = 0;
  Port* p = Find(h);
  if (!p) return platform::Fail(ERROR_INVALID_PARAMETER);
  if (p->writes++ % 2 == 0) return TRUE;  // held this time; the spooler calls again
  DWORD n = size < kStep ? size : kStep;
  DWORD done = 0;
  while (done < n) {
    DWORD w = 0;
    if (!p->port_monitor.pfnWritePort(p->inner, data + done, n - done, &w) || w == 0) break;
    done += w;
  }
  *written = done;
  return TRUE;
}

BOOL ReadPort(HANDLE h, BYTE* data, DWORD size, DWORD* read) {
  Port* p = Find(h);
  return p && p->port_monitor.pfnReadPort(p->inner, data, size, read);
}

BOOL EndDocPort(HANDLE h) {
  Port* p = Find(h);
  return p && p->port_monitor.pfnEndDocPort(p->inner);
}

BOOL ClosePort(HANDLE h) {
  Port* p = Find(h);
  if (!p) return platform::Fail(ERROR_INVALID_PARAMETER);
  BOOL ok = p->port_monitor.pfnClosePort(p->inner);
  std::lock_guard<std::mutex> lock(g_mu);
  std::erase_if(g_ports, [h](const auto& q) { return q.get() == h; });
  return ok;
}

BOOL GetPrinterDataFromPort(HANDLE h, DWORD control, WCHAR* name, WCHAR*, DWORD, WCHAR* out,
                            DWORD out_size, DWORD* returned) {
  *returned = 0;
  if (!Find(h) || control != 0 || !name) return platform::Fail(ERROR_INVALID_PARAMETER);
  std::string text = "answer:" + platform::ToUtf8(name);
  if (text.rfind("answer:Fail", 0) == 0) return platform::Fail(ERROR_INVALID_PARAMETER);
  if (const char* dir = std::getenv("ORVANE_FAKE_ANSWERS")) {
    std::ifstream given(std::string(dir) + "/" + platform::ToUtf8(name), std::ios::binary);
    if (given) text.assign(std::istreambuf_iterator<char>(given), {});
    if (text.empty()) return platform::Fail(ERROR_INVALID_PARAMETER);
  }
  *returned = static_cast<DWORD>(text.size() + 1);
  if (out && out_size >= *returned) std::memcpy(out, text.c_str(), *returned);
  return TRUE;
}

MONITOREX g_table = {sizeof(MONITOR),
                     {nullptr, nullptr, OpenPortEx, StartDocPort, WritePort, ReadPort, EndDocPort,
                      ClosePort, nullptr, nullptr, nullptr, nullptr, GetPrinterDataFromPort,
                      nullptr, nullptr, nullptr, nullptr}};

}  // namespace

extern "C" __attribute__((visibility("default"))) MONITOREX* InitializePrintMonitor(
    WCHAR* registry_root) {
  if (!registry_root || !*registry_root) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return &g_table;
}
