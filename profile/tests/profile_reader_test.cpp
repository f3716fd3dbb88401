// Which bytes of a profile file become the settings record, and the reader
// over thousands of damaged files.
#include "profile/profile_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/devmode/settings_merge.h"
#include "common/devmode/settings_record.h"
#include "fuzz/profile/profile_reader_check.h"
#include "platform/base/byte_order.h"
#include "profile/profile_header.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Built by the merge code's defaulting with an empty resolver, so the bytes are a default record
// in the given form.
Bytes DefaultRecord(devmode::Form form) {
  devmode::SettingsRecord r(form);
  devmode::BuildDefaultSettings(devmode::FormResolver{}, r, u"Orvane");
  return {r.bytes().begin(), r.bytes().end()};
}

// A valid header with the default record behind it; only the wide form sets offset 4 to 1, which
// InitializeHeader leaves at zero.
Bytes Profile(devmode::Form form) {
  CProfileHeader h;
  h.InitializeHeader("Orvane");
  if (form == devmode::Form::Wide) platform::StoreLE32(&h.bytes()[4], 1);
  Bytes file(h.bytes().begin(), h.bytes().end());
  Bytes record = DefaultRecord(form);
  file.insert(file.end(), record.begin(), record.end());
  return file;
}

TEST(SplitProfile, HeaderOrBareRecord) {
  Bytes narrow = Profile(devmode::Form::Narrow);
  Bytes wide = Profile(devmode::Form::Wide);
  Bytes bad_trailer = narrow;
  // Flipping a bit in byte 45 spoils the trailing signature, so the whole 1324-byte file is taken
  // as a bare record.
  bad_trailer[45] ^= 1;
  Bytes bare = DefaultRecord(devmode::Form::Narrow);
  Bytes bare_flagged = bare;
  platform::StoreLE32(&bare_flagged[4], 1);  // device name bytes that read as 1
  // Exactly 48 bytes with both signatures is a header with an empty record; at 47 bytes there is
  // no header and all 47 become the record.
  Bytes header_only(narrow.begin(), narrow.begin() + 48);
  Bytes short_header(narrow.begin(), narrow.begin() + 47);
  struct Case {
    const char* what;
    const Bytes& file;
    bool header;
    bool wide;
    std::size_t record_size;
  };
  // The narrow record is 1276 bytes and the wide one 1340; a file failing the header test keeps
  // all its bytes, 48 + 1276 = 1324.
  for (const Case& c : {Case{"narrow profile", narrow, true, false, 1276},
                        Case{"wide profile", wide, true, true, 1340},
                        Case{"wrong trailing signature", bad_trailer, false, false, 1324},
                        Case{"bare record", bare, false, false, 1276},
                        Case{"bare record reading as wide", bare_flagged, false, true, 1276},
                        Case{"48-byte file", header_only, true, false, 0},
                        Case{"47-byte file", short_header, false, false, 47}}) {
    orvane::ProfileContents got = orvane::SplitProfile(c.file);
    EXPECT_EQ(got.has_header, c.header) << c.what;
    EXPECT_EQ(got.wide, c.wide) << c.what;
    EXPECT_EQ(got.record.size(), c.record_size) << c.what;
    // The record points into the caller's buffer at offset 48 or 0, so it is valid only while the
    // file bytes are.
    EXPECT_EQ(got.record.data(), c.file.data() + (c.header ? 48 : 0)) << c.what;
  }
}

TEST(SplitProfile, UsableRecordsFollowTheirLengths) {
  Bytes narrow = Profile(devmode::Form::Narrow);
  Bytes wide = Profile(devmode::Form::Wide);
  Bytes trailing = narrow;
  trailing.resize(narrow.size() + 40, 0xAA);
  Bytes claims_more = narrow;
  // 156 public bytes plus 1121 private make 1277, one more than the 1276 the record holds.
  platform::StoreLE16(&claims_more[48 + 38], 1121);  // dmDriverExtra one past the data
  struct Case {
    const char* what;
    Bytes file;
    bool used;
  };
  // Extra bytes after the record are accepted but lengths beyond the file are not; a header
  // calling a narrow record wide is refused too.
  const Case cases[] = {
      {"narrow", narrow, true},
      {"wide", wide, true},
      {"bytes after the record", trailing, true},
      {"48-byte file", Bytes(narrow.begin(), narrow.begin() + 48), false},
      {"narrow public part cut", Bytes(narrow.begin(), narrow.begin() + 48 + 155), false},
      {"private part cut", Bytes(narrow.begin(), narrow.end() - 1), false},
      {"lengths claim more than the file", claims_more, false},
      {"wide flag on a narrow record",
       [&] {
         Bytes b = narrow;
         platform::StoreLE32(&b[4], 1);
         return b;
       }(),
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(profile_check::CheckProfile(c.file), c.used) << c.what;
}

// Damaged files from the shipped shapes: every cut is refused, damage behind
// the length fields is left to the driver's merge, and nothing the reader
// does may break the checker's rules (it aborts).
TEST(SplitProfile, SurvivesThousandsOfDamagedFiles) {
  // A fixed seed makes every run build the same 4000 files, so a failure repeats.
  std::mt19937 rng(20261216);
  const Bytes seeds[] = {Profile(devmode::Form::Narrow), Profile(devmode::Form::Wide),
                         DefaultRecord(devmode::Form::Narrow)};
  int used = 0;
  int refused = 0;
  for (int i = 0; i < 4000; ++i) {
    // i % 3 cycles through the narrow profile, the wide profile and the bare narrow record.
    Bytes file = seeds[i % 3];
    bool cut = false;
    switch (rng() % 4) {
      case 0:  // cut short
        // rng() % size is always below the current size, so the file always gets shorter, possibly
        // empty, and must be refused.
        file.resize(rng() % file.size());
        cut = true;
        break;
      case 1:  // random bytes anywhere
        // Eight random bytes at random places, which may land in the header, the lengths or
        // anywhere else.
        for (int n = 0; n < 8; ++n) file[rng() % file.size()] = static_cast<std::uint8_t>(rng());
        break;
      case 2:  // random length fields
        // 36 from the record start, or 68 for the wide seed, and the record starts at 48 except
        // for the bare seed at 0: seed 1 gives 48 + 68 = 116.
        platform::StoreLE32(&file[(i % 3 == 2 ? 0 : 48) + (i % 3 == 1 ? 68 : 36)], rng());
        break;
      default:  // extra bytes at the end
        // Up to 299 extra bytes of one random value.
        file.resize(file.size() + rng() % 300, static_cast<std::uint8_t>(rng()));
        break;
    }
    // Only cut files have a fixed expectation; the others may go either way.
    bool ok = profile_check::CheckProfile(file);
    if (cut) {
      EXPECT_FALSE(ok) << "cut to " << file.size() << " bytes, seed " << i % 3;
    }
    (ok ? used : refused)++;
  }
  // Both counts must pass 500, so the mix exercises accepted and refused files alike.
  EXPECT_GT(used, 500);
  EXPECT_GT(refused, 500);
}

}  // namespace
