// The settings of one card job: the friendly choices (ribbon, dither, card)
// as settings-field assignments, the printer's base settings record, and the
// assignments written into it with the merge's own checks.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/devmode/field_assign.h"
#include "common/devmode/settings_record.h"

namespace cardjob {

// A friendly value and the field assignment it stands for.
using ChoiceTable = std::vector<std::pair<std::string, std::string>>;

// The ribbons by short name, then by number.
ChoiceTable RibbonChoices();
// "graphics" and "photo": the resin dither.
ChoiceTable DitherChoices();
// The two cards of the card list by name; the setting is the list index.
ChoiceTable CardChoices();

// The assignment for value, or nothing when the table does not know it.
std::optional<std::string> Lookup(const std::string& value, const ChoiceTable& table);
// "a, b, c": the names a table accepts, for messages.
std::string Names(const ChoiceTable& table);
// The assignments that pick card-list entry index ahead of any stored form.
std::vector<std::string> CardAssignments(int index);

// The printer's stored default record (empty when it has none) when it is
// one of ours, else the model defaults; nothing with a message when neither
// can be made.
std::optional<devmode::SettingsRecord> BaseSettings(std::span<const std::uint8_t> stored,
                                                    const std::u16string& name, std::string* error);

// The assignments ("field[.index]=value") in order; nothing, with the
// message, when one names no field or holds a value of the wrong shape.
std::optional<std::vector<devmode::FieldAssignment>> ParseAssignments(
    const std::vector<std::string>& texts, std::string* error);

// What each assignment the merged record does not hold was refused for, with
// the field's range and the value that stays ("ribbonType=9 refused:
// ribbonType accepts 0..5; it stays 1"). A field element given more than
// once counts with its last value, as it was written last.
std::vector<std::string> Refused(const std::vector<std::string>& texts,
                                 const std::vector<devmode::FieldAssignment>& assignments,
                                 const devmode::SettingsRecord& merged);

enum class Applied {
  kAll,         // every assignment holds
  kUnreadable,  // one could not be parsed (one message)
  kUnmerged,    // the driver's merge failed (one message)
  kRefused,     // the merge would refuse values (one message per refused
                // value, with the field's range and the value that stays)
};

// Writes the assignments ("field[.index]=value") into the record and merges
// it as the driver will take it into *merged, when given. A field element
// assigned more than once counts with its last value. Unless all of them
// hold, the record is not to be printed.
Applied ApplySettings(const std::vector<std::string>& texts, const std::u16string& name,
                      devmode::SettingsRecord& record, std::vector<std::string>* problems,
                      devmode::SettingsRecord* merged = nullptr);

}  // namespace cardjob
