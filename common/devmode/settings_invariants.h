// What must hold for every record the merge produces, whatever came in: the
// signature and capability words are the model's, every ranged field is in
// its range, and the derived form fields agree with the paper fields. Used
// by the fuzz target and the randomised tests.
#pragma once

#include <string>

#include "common/devmode/settings_record.h"

namespace devmode {

// Empty when the record is sound, else what is wrong.
std::string CheckSettingsInvariants(const SettingsRecord& record);

}  // namespace devmode
