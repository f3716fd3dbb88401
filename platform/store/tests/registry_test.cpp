/*
 * Tests the registry calls against a fresh temporary home: values round-tripping with size queries
 * and short buffers, names that ignore case, conversion between narrow and wide text, the type
 * filter of RegGetValueW, not-found results, bad handles and parameters that leave the store
 * unchanged, and a value written by another process. The fixture opens one nested key for each
 * test and closes it afterwards.
 */
#include "platform/store/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/store/tests/child_process.h"
#include "testing/temp_home.h"

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // Runs after home_ is built, so the key is created in this test's own store.
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Talvik\\Drivers\\Orvane", 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  // Closes the handle even when the test deleted the key under it.
  void TearDown() override { RegCloseKey(key_); }

  // Declared before key_ so that it exists before SetUp opens anything.
  testing_support::TempHome home_;
  HKEY key_ = nullptr;
};

// The UTF-16 bytes of s including its terminating NUL: (length + 1) × 2. For example, u"ab" gives
// 6 bytes, in the machine's byte order.
std::vector<BYTE> Wide(const char16_t* s) {
  auto* p = reinterpret_cast<const BYTE*>(s);
  return std::vector<BYTE>(p, p + (std::char_traits<char16_t>::length(s) + 1) * 2);
}

// Each case is set, then sized with a null data pointer, then read into a buffer one byte short,
// then into one 4 bytes too large. This checks the reported type and size, ERROR_MORE_DATA, and
// the exact size returned.
TEST_F(RegistryTest, ValuesRoundTripWithSizeQueryAndMoreData) {
  struct Case {
    const char16_t* name;
    DWORD type;
    std::vector<BYTE> bytes;
  };
  // An empty REG_BINARY value has size 0, so the short-buffer step is skipped for it.
  const Case cases[] = {
      {u"Path", REG_SZ, Wide(u"C:\\Program Files\\Orvane")},
      {u"Blob", REG_BINARY, {1, 0, 2, 0, 0xFF}},
      {u"Count", REG_DWORD, {0x78, 0x56, 0x34, 0x12}},
      {u"Empty", REG_BINARY, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    ASSERT_EQ(
        RegSetValueExW(key_, c.name, 0, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size())),
        ERROR_SUCCESS);
    // 99 matches no type, so the check below proves that the size query wrote the type.
    DWORD type = 99, size = 0;
    ASSERT_EQ(RegQueryValueExW(key_, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    ASSERT_EQ(size, c.bytes.size());
    if (size > 0) {
      // Filled with 0xEE, so any byte copied on ERROR_MORE_DATA would show.
      std::vector<BYTE> small(size - 1, 0xEE);
      DWORD small_size = size - 1;
      EXPECT_EQ(RegQueryValueExW(key_, c.name, nullptr, nullptr, small.data(), &small_size),
                ERROR_MORE_DATA);
      EXPECT_EQ(small_size, size);
      EXPECT_EQ(small, std::vector<BYTE>(size - 1, 0xEE)) << "nothing copied on MORE_DATA";
    }
    // Four spare bytes check that out_size comes back as the value's size, not the buffer's.
    std::vector<BYTE> out(size + 4, 0xEE);
    DWORD out_size = static_cast<DWORD>(out.size());
    ASSERT_EQ(RegQueryValueExW(key_, c.name, nullptr, &type, out.data(), &out_size), ERROR_SUCCESS);
    EXPECT_EQ(out_size, size);
    out.resize(out_size);
    EXPECT_EQ(out, c.bytes);
  }
}

TEST_F(RegistryTest, NamesIgnoreCaseAndNarrowTextsConvert) {
  // In UTF-8 the ü and ß each take two bytes, so sizeof text is 7 + 1 = 8. As UTF-16 the text is 5
  // units plus NUL, 12 bytes.
  const char text[] = "Grüße";
  ASSERT_EQ(
      RegSetValueExA(key_, "Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
      ERROR_SUCCESS);
  HKEY again = nullptr;
  // The same path in other letter cases opens the same key.
  ASSERT_EQ(
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\talvik\\DRIVERS\\orvane", 0, KEY_READ, &again),
      ERROR_SUCCESS);
  std::vector<BYTE> wide(64);
  DWORD size = static_cast<DWORD>(wide.size());
  // The value was stored through the narrow call yet reads back as UTF-16 text, and the value name
  // also ignores case.
  ASSERT_EQ(RegQueryValueExW(again, u"GREETING", nullptr, nullptr, wide.data(), &size),
            ERROR_SUCCESS);
  wide.resize(size);
  EXPECT_EQ(wide, Wide(u"Grüße"));
  char narrow[32] = {};
  size = sizeof narrow;
  ASSERT_EQ(
      RegQueryValueExA(again, "greeting", nullptr, nullptr, reinterpret_cast<BYTE*>(narrow), &size),
      ERROR_SUCCESS);
  // Read narrow again, the size is the original 8 bytes.
  EXPECT_EQ(size, sizeof text);
  EXPECT_STREQ(narrow, text);
  RegCloseKey(again);
}

// Reading a REG_BINARY value with the DWORD filter must fail with ERROR_UNSUPPORTED_TYPE. The type
// must be reported as REG_BINARY, and value must stay 0 because nothing was copied.
TEST_F(RegistryTest, WrongTypeIsReportedWithItsType) {
  const BYTE blob[] = {1, 2, 3};
  ASSERT_EQ(RegSetValueExW(key_, u"Blob", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);
  DWORD type = 0, value = 0, size = sizeof value;
  EXPECT_EQ(RegGetValueW(key_, nullptr, u"Blob", RRF_RT_REG_DWORD, &type, &value, &size),
            ERROR_UNSUPPORTED_TYPE);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(value, 0u);
  BYTE out[3] = {};
  size = sizeof out;
  // The same value is read from the root key through its sub-key path with the matching filter.
  EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, u"Software\\Talvik\\Drivers\\Orvane", u"Blob",
                         RRF_RT_REG_BINARY, &type, out, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(out[2], 3);
}

// A missing key leaves the result handle null, and querying or deleting a missing value gives
// ERROR_FILE_NOT_FOUND.
TEST_F(RegistryTest, MissingKeysAndValuesAreNotFound) {
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Nobody", 0, KEY_READ, &key),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key, nullptr);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key_, u"Missing", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteValueW(key_, u"Missing"), ERROR_FILE_NOT_FOUND);
  // A parent with a sub-key stays; the leaf goes with its values.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Talvik"), ERROR_ACCESS_DENIED);
  const BYTE one[] = {1};
  // Gives the leaf a value so the delete below must take it along.
  ASSERT_EQ(RegSetValueExW(key_, u"V", 0, REG_BINARY, one, 1), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Talvik\\Drivers\\Orvane"), ERROR_SUCCESS);
  EXPECT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Talvik\\Drivers\\Orvane", 0, KEY_READ, &key),
      ERROR_FILE_NOT_FOUND);
  // The still-open handle key_ sees the value gone once its key is deleted.
  EXPECT_EQ(RegQueryValueExW(key_, u"V", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

// Every call here must fail: a closed handle, a made-up handle, a 300-character name (over the 255
// limit), a value one byte over the size limit, and a write through a read-only handle. The final
// query proves none of them stored V.
TEST_F(RegistryTest, BadInputChangesNothing) {
  const BYTE one[] = {1};
  HKEY closed = nullptr;
  // A null sub-key opens a second handle to the same key.
  ASSERT_EQ(RegOpenKeyExW(key_, nullptr, 0, KEY_ALL_ACCESS, &closed), ERROR_SUCCESS);
  ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(closed, u"V", 0, REG_BINARY, one, 1), ERROR_INVALID_HANDLE);
  // Closing a handle twice is reported, not ignored.
  EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
  auto bogus = reinterpret_cast<HKEY>(std::uintptr_t{0x1234});
  EXPECT_EQ(RegSetValueExW(bogus, u"V", 0, REG_BINARY, one, 1), ERROR_INVALID_HANDLE);

  std::u16string long_name(300, u'x');
  EXPECT_EQ(RegSetValueExW(key_, long_name.c_str(), 0, REG_BINARY, one, 1),
            ERROR_INVALID_PARAMETER);
  std::vector<BYTE> huge(platform::store::kMaxValueBytes + 1);
  EXPECT_EQ(RegSetValueExW(key_, u"V", 0, REG_BINARY, huge.data(), static_cast<DWORD>(huge.size())),
            ERROR_INVALID_PARAMETER);
  HKEY reader = nullptr;
  ASSERT_EQ(RegOpenKeyExW(key_, nullptr, 0, KEY_READ, &reader), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(reader, u"V", 0, REG_BINARY, one, 1), ERROR_ACCESS_DENIED);
  RegCloseKey(reader);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key_, u"V", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

// The child creates a new key and writes 42 (exit 1 if the key fails, 2 if the write fails). The
// parent, after reaping it, must read the value through its own connection.
TEST_F(RegistryTest, AnotherProcessSeesValuesAtOnce) {
  testing_support::ChildProcess writer([] {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Talvik\\Print Security", 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
      return 1;
    DWORD v = 42;
    return RegSetValueExW(key, u"Answer", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4) ==
                   ERROR_SUCCESS
               ? 0
               : 2;
  });
  ASSERT_EQ(writer.Wait(), 0);
  HKEY key = nullptr;
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Talvik\\Print Security", 0, KEY_READ, &key),
      ERROR_SUCCESS);
  DWORD type = 0, value = 0, size = sizeof value;
  ASSERT_EQ(
      RegQueryValueExW(key, u"Answer", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
      ERROR_SUCCESS);
  EXPECT_EQ(type, REG_DWORD);
  EXPECT_EQ(value, 42u);
  RegCloseKey(key);
}

}  // namespace
