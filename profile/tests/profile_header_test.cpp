// The profile header's layout and the rules that decide between a header and
// a bare record.
#include "profile/profile_header.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/base/version.h"
#include "profile/profile_file.h"
#include "testing/temp_home.h"

namespace {

// A header as InitializeHeader leaves it, copied out byte by byte.
std::vector<std::uint8_t> HeaderBytes(std::string_view driver) {
  CProfileHeader h;
  h.InitializeHeader(driver);
  return {h.bytes().begin(), h.bytes().end()};
}

TEST(ProfileHeader, LayoutOfAFreshHeader) {
  std::vector<std::uint8_t> b = HeaderBytes("Orvane");
  ASSERT_EQ(b.size(), 48u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "TPVK");
  EXPECT_EQ(std::string(b.begin() + 44, b.end()), "TPVK");
  EXPECT_EQ(platform::LoadLE32(&b[4]), 0u);  // always written narrow
  EXPECT_EQ(platform::LoadLE32(&b[8]), 1u);  // NT family
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[12])), "Orvane");
  // The byte right after the six characters of the name is zero, so the name is stored terminated.
  EXPECT_EQ(b[12 + 6], 0);
}

TEST(ProfileHeader, OldFamilyWritesZeroAtEight) {
  // The forced version changes the value written at offset 8; it is reset right after building the
  // header so later tests see the real version.
  platform::SetVersionForTesting({4, 10, false});
  std::vector<std::uint8_t> b = HeaderBytes("x");
  platform::ResetVersionForTesting();
  EXPECT_EQ(platform::LoadLE32(&b[8]), 0u);
}

TEST(ProfileHeader, DriverNameKeepsThirtyOneCharacters) {
  struct Case {
    std::string name;
    std::string stored;
  };
  const std::string n31(31, 'a');
  // Names of 31, 32 and 80 characters and an empty one: everything past 31 characters is dropped.
  for (const Case& c : {Case{n31, n31}, Case{n31 + "b", n31},
                        Case{std::string(80, 'c'), std::string(31, 'c')}, Case{"", ""}}) {
    CProfileHeader h;
    h.InitializeHeader(c.name);
    EXPECT_EQ(h.DriverName(), c.stored) << c.name.size();
    // Offset 12 + 31 = 43 stays zero, the last byte before the trailing signature at 44.
    EXPECT_EQ(h.bytes()[12 + 31], 0) << "terminator";
    EXPECT_TRUE(h.ValidateHeader()) << "the name must not run into the trailing signature";
  }
}

TEST(ProfileHeader, ValidationChecksBothSignaturesOnly) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::uint32_t value;
    bool valid;
  };
  // Each case overwrites four bytes of a valid header; only changes at 0 and 44 make it invalid,
  // so flags and name are not checked.
  for (const Case& c : {Case{"leading", 0, 0x4B565055, false}, Case{"trailing", 44, 0, false},
                        Case{"wide flag", 4, 7, true}, Case{"nt flag", 8, 0xFFFFFFFF, true},
                        Case{"driver name", 12, 0x41414141, true}}) {
    CProfileHeader h;
    h.InitializeHeader("Orvane");
    platform::StoreLE32(&h.bytes()[c.offset], c.value);
    EXPECT_EQ(h.ValidateHeader(), c.valid) << c.what;
  }
}

TEST(ProfileHeader, WideFlagIsExactlyOne) {
  // Any value other than exactly 1, including 2, 0x100 and all bits set, reads as narrow.
  for (std::uint32_t value : {0u, 1u, 2u, 0x100u, 0xFFFFFFFFu}) {
    CProfileHeader h;
    h.InitializeHeader("Orvane");
    platform::StoreLE32(&h.bytes()[4], value);
    EXPECT_EQ(h.WideForm(), value == 1) << value;
  }
}

class ProfileHeaderFile : public ::testing::Test {
 protected:
  // Every call writes the same p.prf and replaces what was there.
  std::string Write(const std::vector<std::uint8_t>& bytes) {
    std::string path = home_.path() + "/p.prf";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  testing_support::TempHome home_;
};

TEST_F(ProfileHeaderFile, ReadNeedsFortyEightBytesAndBothSignatures) {
  std::vector<std::uint8_t> good = HeaderBytes("Orvane");
  // 152 filler bytes after the header; bytes behind the header do not affect reading it.
  std::vector<std::uint8_t> with_record = good;
  with_record.resize(200, 0x5A);
  std::vector<std::uint8_t> short_file(good.begin(), good.begin() + 47);
  std::vector<std::uint8_t> bad_trailer = with_record;
  // Changing the last byte of the trailing signature is enough to refuse the header.
  bad_trailer[47] = 'X';
  struct Case {
    const char* what;
    const std::vector<std::uint8_t>& bytes;
    bool header;
  };
  for (const Case& c :
       {Case{"header only", good, true}, Case{"header and record", with_record, true},
        Case{"47 bytes", short_file, false}, Case{"trailing signature", bad_trailer, false}}) {
    orvane::ProfileFile file;
    // Opening succeeds even for the 47-byte file; only ReadProfileHeader's result differs.
    ASSERT_TRUE(file.OpenForRead(Write(c.bytes))) << c.what;
    CProfileHeader h;
    EXPECT_EQ(h.ReadProfileHeader(file), c.header) << c.what;
  }
}

TEST_F(ProfileHeaderFile, WriteThenReadRoundTrips) {
  std::string path = home_.path() + "/w.prf";
  CProfileHeader written;
  written.InitializeHeader("Some Driver");
  {
    orvane::ProfileFile file;
    ASSERT_TRUE(file.Create(path));
    ASSERT_TRUE(written.WriteProfileHeader(file));
    ASSERT_TRUE(file.Close());
  }
  orvane::ProfileFile file;
  ASSERT_TRUE(file.OpenForRead(path));
  CProfileHeader read;
  ASSERT_TRUE(read.ReadProfileHeader(file));
  // All 48 bytes survive the trip, not only the name.
  EXPECT_EQ(read.bytes(), written.bytes());
  EXPECT_EQ(read.DriverName(), "Some Driver");
}

TEST_F(ProfileHeaderFile, OpenErrorsCarryTheirCodes) {
  orvane::ProfileFile file;
  EXPECT_FALSE(file.OpenForRead(home_.path() + "/missing.prf"));
  EXPECT_EQ(file.error(), 2u);  // ERROR_FILE_NOT_FOUND
  // The same ProfileFile is reused; error() reports the latest failed open.
  EXPECT_FALSE(file.OpenForRead(home_.path()));
  EXPECT_EQ(file.error(), 5u);  // a directory: ERROR_ACCESS_DENIED
  EXPECT_FALSE(file.Create(home_.path() + "/no/such/dir/x.prf"));
  EXPECT_EQ(file.error(), 3u);  // ERROR_PATH_NOT_FOUND
}

TEST_F(ProfileHeaderFile, ReadersShareTheFileAndAWriterSharesItWithNobody) {
  std::string path = Write(HeaderBytes("Orvane"));
  orvane::ProfileFile first, second;
  ASSERT_TRUE(first.OpenForRead(path));
  ASSERT_TRUE(second.OpenForRead(path)) << "two installs read the shipped profile at once";
  CProfileHeader h;
  EXPECT_TRUE(h.ReadProfileHeader(second));
  // Both readers are closed first, because an open reader makes Create fail.
  first.Close();
  second.Close();

  orvane::ProfileFile writer;
  ASSERT_TRUE(writer.Create(path));
  orvane::ProfileFile reader;
  // While the writer is open, a reader is refused with ERROR_BUSY.
  EXPECT_FALSE(reader.OpenForRead(path)) << "a half-written profile must not be read";
  EXPECT_EQ(reader.error(), 170u);  // ERROR_BUSY
}

TEST_F(ProfileHeaderFile, OpenFileIsNotShared) {
  std::string path = Write(HeaderBytes("Orvane"));
  orvane::ProfileFile first;
  ASSERT_TRUE(first.OpenForRead(path));
  orvane::ProfileFile second;
  // Create on a file open for reading is refused, and the size check after closing shows the
  // refusal comes before any truncation.
  EXPECT_FALSE(second.Create(path));
  EXPECT_EQ(second.error(), 170u);  // ERROR_BUSY
  first.Close();
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  EXPECT_EQ(in.tellg(), 48) << "a refused writer must not truncate the file";
}

}  // namespace
