// The base of every printer request and printer command: it knows its command
// bytes, how its answer is read, checked and turned into text, and which
// object follows it in its chain.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/text.h"

namespace langmon {

class CData {
 public:
  enum WriteMethod { kWriteNone = 0, kWritePort = 1 };
  enum ReadMethod { kReadNone = 0, kReadPort = 1, kReadDeviceId = 3 };

  CData() = default;
  CData(const CData&) = delete;
  CData& operator=(const CData&) = delete;

  // Destroying an object destroys its chain successor with it.
  virtual ~CData();
  // The command bytes; empty when the object sends nothing.
  virtual std::span<const std::uint8_t> BuildCommand() = 0;
  virtual bool Prepare(platform::WStringView full_value_name);
  virtual std::uint32_t GetResponseDelay();
  virtual void ClearText();
  virtual int GetWriteMethod();
  virtual void OnWritten(std::size_t count);
  virtual int GetReadMethod();
  virtual bool FormatText();
  virtual bool StoreText(const std::uint8_t* bytes, std::size_t length);
  virtual bool ParseText();
  virtual const char* GetFieldName(int n);
  virtual bool InsertFieldName(int n, const char* name);

  // StoreText, ParseText, FormatText; the first failure stops.
  bool TakeResponse(const std::uint8_t* bytes, std::size_t length);
  // The value after key and one more character, up to the next comma or
  // semicolon; none without the key or the separator.
  std::optional<std::string> FindValue(std::string_view key) const;
  std::optional<std::int32_t> GetIntValue(std::string_view key) const;
  std::optional<std::int32_t> GetCount() const { return GetIntValue("Count"); }

  const std::string& text() const { return text_; }
  CData* next() const { return next_.get(); }
  void set_next(std::unique_ptr<CData> next) { next_ = std::move(next); }

 protected:
  // Removes the text through the first occurrence of prefix; false when the
  // prefix is missing.
  bool StripThrough(std::string_view prefix);
  bool StripThroughEither(std::string_view first, std::string_view second);
  std::string& mutable_text() { return text_; }

 private:
  std::string text_;
  std::unique_ptr<CData> next_;
};

}  // namespace langmon
