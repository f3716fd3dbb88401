// A printer's data as a map for resolving forms without a spooler: the
// shipped card list and two system forms, one of them larger than any card.
#pragma once

#include "render/core/card_forms.h"

namespace render::testing {

class FakeFormSource : public MemoryFormSource {
 public:
  FakeFormSource() {
    systemForms = {
        {1, u"Letter", 215900, 279400, 0, 0, 215900, 279400},
        {1, u"Card Small", 50000, 80000, 0, 0, 50000, 80000},
    };
  }
};

}  // namespace render::testing
