// Printer-data requests through the monitor's entry point.
#pragma once

#include <string>

#include "langmon/tests/port_fixture.h"

namespace langmon::testing {

class ValueFixture : public PortFixture {
 protected:
  void SetUp() override { port = Open(); }

  struct Reply {
    bool ok;
    DWORD error;
    DWORD returned;
    std::string text;
  };
  // The buffer is pre-filled with 0x7f and the last error is cleared, so text and error reflect
  // only this call. Text is kept only on success when returned fits the buffer, and it is read up
  // to the first NUL.
  Reply Request(std::u16string name, DWORD out_size = 4096) {
    std::string out(out_size, '\x7f');
    Reply r{};
    SetLastError(0);
    r.ok = GetPrinterDataFromPort(port, 0, name.data(), nullptr, 0,
                                  reinterpret_cast<WCHAR*>(out.data()), out_size, &r.returned);
    r.error = GetLastError();
    if (r.ok && r.returned <= out_size) r.text = std::string(out.c_str());
    return r;
  }

  HANDLE port = nullptr;
};

}  // namespace langmon::testing
