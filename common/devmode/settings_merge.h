// Building and merging settings records. Every incoming record is merged field
// by field onto fresh defaults; a field that fails its rule keeps the target's
// value. The card-form part of the resolution belongs to the rendering driver,
// which passes it in as a resolver; without one the form fields are left as
// they are.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "common/devmode/settings_record.h"

namespace devmode {

// Resolves the card form into the record's form and paper fields. Returns
// false (with the last error set) when no usable card form is found.
using FormResolver = std::function<bool(SettingsRecord&)>;

inline constexpr std::size_t kPictureControlCount = 18;
using PictureControls = std::span<std::int16_t, kPictureControlCount>;
using ConstPictureControls = std::span<const std::int16_t, kPictureControlCount>;

// Clears the whole record, fills every field with the model default, names the
// device (at most 32 characters) and resolves the result.
bool BuildDefaultSettings(const FormResolver& resolve, SettingsRecord& target,
                          std::u16string_view device_name);

// Takes each valid field of `incoming` (a record of the target's form, given
// as its bytes) into `target`, then resolves the target. Fails with
// ERROR_INVALID_PARAMETER when the incoming record is missing or too short to
// carry its own size fields, and then changes nothing.
bool MergeSettings(const FormResolver& resolve, SettingsRecord& target,
                   std::span<const std::uint8_t> incoming);

// Form resolution, then the model's resolution and no colour management.
bool ResolveSettings(const FormResolver& resolve, SettingsRecord& record);

void ValidatePictureControls(PictureControls target, ConstPictureControls incoming);
void DefaultPictureControls(PictureControls block);

// The picture-control block of a record, read and written as a whole.
void ReadPictureControls(const SettingsRecord& record, PictureControls out);
void WritePictureControls(SettingsRecord& record, ConstPictureControls block);

// The system colour-adjustment default at the end of the private part.
void DefaultColorAdjustment(SettingsRecord& record);

}  // namespace devmode
