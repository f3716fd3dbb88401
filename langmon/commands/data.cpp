/*
 * Default behaviour shared by all command objects: they write and read through the port, take no
 * parameters and wait the protocol's answer delay. An answer goes through TakeResponse, which
 * stores the text up to its first NUL, parses it, then formats it by turning commas into
 * semicolons and naming each field. Any failure in that chain restores the previous text.
 * FindValue and GetIntValue then read values out of the named text.
 */
#include "langmon/commands/data.h"

#include <algorithm>
#include <cstring>

#include "langmon/protocol/frames.h"

namespace langmon {

CData::~CData() = default;

bool CData::Prepare(platform::WStringView) { return true; }

std::uint32_t CData::GetResponseDelay() { return protocol::kAnswerDelayMs; }

void CData::ClearText() { text_.clear(); }

int CData::GetWriteMethod() { return kWritePort; }

void CData::OnWritten(std::size_t) {}

int CData::GetReadMethod() { return kReadPort; }

bool CData::FormatText() {
  std::replace(text_.begin(), text_.end(), ',', ';');
  // Naming stops at the first null field name. With fields A and B, "12,34" becomes "12;34", then
  // "A=12;34", then "A=12;B=34".
  for (int n = 0; const char* name = GetFieldName(n); ++n) {
    if (!InsertFieldName(n, name)) return false;
  }
  return true;
}

bool CData::StoreText(const std::uint8_t* bytes, std::size_t length) {
  // The answer ends at its first NUL, but never beyond the bytes handed in.
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(bytes, 0, length));
  text_.assign(reinterpret_cast<const char*>(bytes), end ? end - bytes : length);
  return true;
}

bool CData::ParseText() { return true; }

const char* CData::GetFieldName(int) { return nullptr; }

bool CData::InsertFieldName(int n, const char* name) {
  std::size_t at = 0;
  if (n > 0) {
    std::size_t pos = std::string::npos;
    for (int seen = 0; seen < n; ++seen) {
      // Finds the n-th semicolon; for n = 1 in "A=12;34", it is at index 4 and the name goes in at
      // index 5.
      pos = text_.find(';', pos == std::string::npos ? 0 : pos + 1);
      if (pos == std::string::npos) return false;
    }
    // A semicolon at the very end has no field after it, so naming fails.
    if (pos + 1 >= text_.size()) return false;
    at = pos + 1;
  }
  text_.insert(at, std::string(name) + "=");
  return true;
}

bool CData::TakeResponse(const std::uint8_t* bytes, std::size_t length) {
  // A rejected answer leaves the last good text for the next request.
  std::string previous = text_;
  if (StoreText(bytes, length) && ParseText() && FormatText()) return true;
  text_ = std::move(previous);
  return false;
}

std::optional<std::string> CData::FindValue(std::string_view key) const {
  const std::size_t at = text_.find(key);
  if (at == std::string::npos) return std::nullopt;
  // In "A=12;B=34;", key "A" starts the value at index 2, skipping the one character after the
  // key, and ends it at index 4, giving "12".
  const std::size_t start = at + key.size() + 1;
  if (start > text_.size()) return std::nullopt;
  const std::size_t end = text_.find_first_of(",;", start);
  if (end == std::string::npos) return std::nullopt;
  return text_.substr(start, end - start);
}

std::optional<std::int32_t> CData::GetIntValue(std::string_view key) const {
  std::optional<std::string> value = FindValue(key);
  if (!value) return std::nullopt;
  return protocol::ParseDecimal(*value);
}

// "OK:ready" with prefix ":" leaves "ready".
bool CData::StripThrough(std::string_view prefix) {
  const std::size_t at = text_.find(prefix);
  if (at == std::string::npos) return false;
  text_.erase(0, at + prefix.size());
  return true;
}

// The second prefix is only tried when the first one is missing.
bool CData::StripThroughEither(std::string_view first, std::string_view second) {
  return StripThrough(first) || StripThrough(second);
}

}  // namespace langmon
