// What the profile reader must hold for any file: the record it takes lies
// inside the file, a record is only used when its own lengths fit, and what
// the driver makes of a used record keeps its signature, capability words
// and lengths. Shared by the libFuzzer target and the mutation unit test;
// a broken rule aborts.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>

#include "common/devmode/settings_merge.h"
#include "common/devmode/settings_record.h"
#include "common/printer/record_fit.h"
#include "profile/profile_reader.h"

namespace profile_check {

inline void Require(bool rule) {
  if (!rule) std::abort();
}

// Returns whether the file's record would be handed to the driver: it fits
// its own lengths and its private part has the installed driver's size.
inline bool CheckProfile(std::span<const std::uint8_t> file) {
  if (file.size() > orvane::kMaxProfileBytes) return false;
  orvane::ProfileContents c = orvane::SplitProfile(file);
  Require(c.record.data() + c.record.size() == file.data() + file.size());
  Require(c.record.size() == file.size() - (c.has_header ? 48 : 0));
  if (!orvane::RecordFits(c.wide, c.record)) return false;
  const std::size_t size_field = c.wide ? 68 : 36;
  if (platform::LoadLE16(c.record.data() + size_field + 2) != devmode::kPrivateSize) return false;

  const devmode::Form form = c.wide ? devmode::Form::Wide : devmode::Form::Narrow;
  devmode::SettingsRecord target(form);
  devmode::BuildDefaultSettings(devmode::FormResolver{}, target, u"Orvane");
  const devmode::SettingsRecord defaults = target;
  devmode::MergeSettings(devmode::FormResolver{}, target, c.record);
  for (std::size_t offset : {devmode::off::kSize, devmode::off::kDriverExtra}) {
    Require(target.U16(offset) == defaults.U16(offset));
  }
  for (std::size_t offset :
       {devmode::off::kSignature, devmode::off::kModelCaps, devmode::off::kModelCaps2,
        devmode::off::kModelCaps3, devmode::off::kModelCaps4}) {
    Require(target.U32(offset) == defaults.U32(offset));
  }
  return true;
}

}  // namespace profile_check
