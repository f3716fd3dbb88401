// A printer's data as a map, for resolving forms without a spooler; it can
// also miss values or fail reads on purpose.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "platform/base/errors.h"
#include "render/core/card_forms.h"

namespace render::testing {

class FakeFormSource : public FormSource {
 public:
  FakeFormSource() {
    for (auto& v : ShippedCardListValues()) values[v.name] = v.bytes;
  }
  DWORD GetPrinterData(const std::u16string& name, std::span<std::uint8_t> buffer,
                       DWORD* needed) override {
    auto it = values.find(name);
    if (it == values.end()) return ERROR_FILE_NOT_FOUND;
    *needed = static_cast<DWORD>(it->second.size());
    if (buffer.size() < it->second.size()) return ERROR_MORE_DATA;
    std::copy(it->second.begin(), it->second.end(), buffer.begin());
    return ERROR_SUCCESS;
  }
  bool EnumForms(std::vector<CardForm>& out) override {
    out = systemForms;
    return true;
  }

  std::map<std::u16string, std::vector<std::uint8_t>> values;
  std::vector<CardForm> systemForms = {
      {1, u"Letter", 215900, 279400, 0, 0, 215900, 279400},
      {1, u"Card Small", 50000, 80000, 0, 0, 50000, 80000},
  };
};

}  // namespace render::testing
