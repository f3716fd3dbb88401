/*
 * Feed appends each read to buf_ and calls ParseOne until it needs more bytes; each complete item
 * goes to the sink and is consumed by advancing pos_. A block header opens a block whose length
 * Consume counts down, and ParseOne reports the block's end once that count reaches zero. For a
 * bad item, Fail reports it and drops block tracking, Feed steps one byte past it, and Resync
 * skips to the next ESC that starts a header or command. Parsed bytes are erased from the front of
 * buf_ from time to time, so pos_ is an offset into what remains.
 */
#include "sim/stream_parser.h"

#include <cstdio>
#include <string_view>

#include "platform/base/byte_order.h"

namespace sim {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kPrefixSize = 3;
// Longest text argument (setting writes, panel start) before its terminator.
constexpr std::size_t kMaxTextArgument = 32;

// A signed decimal: optional "-", 1 to 6 digits.
bool ParseInt(std::string_view s, std::size_t& at, int& value) {
  // Parsing stops after six digits and leaves any further digit unread, so the caller's next
  // Expect fails and v stays within 999999. For "-12," value becomes -12 and at stops on the
  // comma; a lone "-" advances at but returns false.
  bool negative = at < s.size() && s[at] == '-';
  if (negative) ++at;
  std::size_t digits = 0;
  int v = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9' && digits < 6) {
    v = v * 10 + (s[at++] - '0');
    ++digits;
  }
  value = negative ? -v : v;
  return digits > 0;
}

bool Expect(std::string_view s, std::size_t& at, char c) {
  if (at >= s.size() || s[at] != c) return false;
  ++at;
  return true;
}

std::string Hex(std::uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", b);
  return text;
}

}  // namespace

void StreamParser::Reset() {
  buf_.clear();
  pos_ = 0;
  in_block_ = false;
  block_left_ = 0;
  resyncing_ = false;
}

void StreamParser::Feed(std::span<const std::uint8_t> bytes) {
  buf_.insert(buf_.end(), bytes.begin(), bytes.end());
  for (;;) {
    // A pending resync runs before the next parse. If it cannot yet tell whether an ESC starts an
    // item, the loop waits for more bytes with resyncing_ still set.
    if (resyncing_ && !Resync()) break;
    Step s = ParseOne();
    if (s == Step::kNeedMore) break;
    if (s == Step::kBad) {
      // Past the item that failed, so resync cannot land on it again.
      ++pos_;
      resyncing_ = true;
    }
  }
  // Drop what has been parsed once it is worth moving the tail.
  if (pos_ > 0 && (pos_ == buf_.size() || pos_ >= 4096)) {
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(pos_));
    pos_ = 0;
  }
}

void StreamParser::Consume(std::size_t n) {
  pos_ += n;
  // Only bytes taken through Consume count against the block. Block headers advance pos_ directly,
  // and for a header met inside a block, Fail has already cleared in_block_.
  if (in_block_) block_left_ -= static_cast<std::uint32_t>(n);
}

void StreamParser::Fail(const std::string& why) {
  // Leaving the block makes Resync scan the rest of a broken block as top-level bytes instead of
  // counting it as block content.
  in_block_ = false;
  block_left_ = 0;
  sink_.OnMalformed(why);
}

// Skips to the next ESC that begins a block header or a command; false when
// more bytes are needed to tell.
bool StreamParser::Resync() {
  while (pos_ < buf_.size()) {
    if (buf_[pos_] != kEsc) {
      ++pos_;
      continue;
    }
    // Four bytes are needed to check the header form, so an ESC 00 02 command at the very end of
    // the buffer also waits for one more byte.
    if (buf_.size() - pos_ < 4) return false;
    const std::uint8_t* p = buf_.data() + pos_;
    if ((p[1] == '_' && p[2] == '0' && p[3] == '0') || (p[1] == 0x00 && p[2] == 0x02)) {
      resyncing_ = false;
      return true;
    }
    ++pos_;
  }
  return false;
}

StreamParser::Step StreamParser::ParseOne() {
  // A block's end is reported as a step of its own as soon as its count reaches zero, before any
  // byte after it is examined.
  if (in_block_ && block_left_ == 0) {
    in_block_ = false;
    sink_.OnBlockEnd();
    return Step::kDone;
  }
  const std::size_t avail = buf_.size() - pos_;
  if (avail == 0) return Step::kNeedMore;
  const std::uint8_t* p = buf_.data() + pos_;
  // An item that needs more than its block holds can never complete.
  auto need = [&](std::size_t size) {
    // Inside a block, an item larger than what is left is bad at once, before its bytes arrive.
    // Example: a 386-byte line record with 100 block bytes left.
    if (in_block_ && size > block_left_) return Step::kBad;
    return avail < size ? Step::kNeedMore : Step::kDone;
  };
  Step s;
  switch (p[0]) {
    case 0x00:  // padding: the zero block, the zeros before a cancel
      Consume(1);
      return Step::kDone;
    case 0x82:
    case 0x84:
      if ((s = need(1)) != Step::kDone) break;
      Consume(1);
      sink_.OnSingleByte(p[0]);
      return Step::kDone;
    case 0x8C:
      if ((s = need(kLineRecordSize)) != Step::kDone) break;
      // The repeat count is the byte after 0x8C plus one, so a byte of 0 means 1 and 255 means
      // 256. The dots are the next 384 bytes, and the sink receives them before they are consumed.
      sink_.OnLineRecord(p[1] + 1, std::span(p + 2, kLineDataSize));
      Consume(kLineRecordSize);
      return Step::kDone;
    case kEsc: {
      if (avail < 2) return Step::kNeedMore;
      if (p[1] == '_') {
        if (avail < kHeaderSize) return Step::kNeedMore;
        if (p[2] != '0' || p[3] != '0') {
          Fail("bad block header");
          return Step::kBad;
        }
        // This failure is only reported. The new header still parses and replaces the old block,
        // and the step is not bad, so no resync follows.
        if (in_block_) Fail("block header inside a block");
        const std::uint32_t length = platform::LoadBE32(p + 4);
        if (length > kMaxBlockLength) {
          Fail("block length " + std::to_string(length) + " too large");
          return Step::kBad;
        }
        pos_ += kHeaderSize;
        // A zero-length header opens no block and gives the sink neither a start nor an end.
        if (length > 0) {
          in_block_ = true;
          block_left_ = length;
          sink_.OnBlockStart(length);
        }
        return Step::kDone;
      }
      if (p[1] != 0x00) {
        Fail("ESC followed by " + Hex(p[1]));
        return Step::kBad;
      }
      if (avail < kPrefixSize) return Step::kNeedMore;
      if (p[2] != 0x02) {
        Fail("bad command prefix");
        return Step::kBad;
      }
      std::size_t used = 0;
      Command c;
      s = ParseCommand(used, c);
      if (s == Step::kDone) s = need(used);
      // If every byte left in the block is already buffered and the command is still incomplete,
      // the command would cross the block's end. It is therefore bad instead of waiting.
      if (s == Step::kNeedMore && in_block_ && avail >= block_left_) s = Step::kBad;
      if (s != Step::kDone) break;
      Consume(used);
      // A cancel ends whatever block it landed in: the rest of that block
      // will never come.
      if (c.name == "XC") in_block_ = false;
      sink_.OnCommand(c, in_block_);
      return Step::kDone;
    }
    default: Fail("unexpected byte " + Hex(p[0])); return Step::kBad;
  }
  // This point is reached only through break, with s either need-more or bad, and only bad is
  // reported.
  if (s == Step::kBad) Fail("command or record cut short or malformed");
  return s;
}

// Parses the command at pos_ (after checking its prefix). used is the whole
// command's length, prefix included.
StreamParser::Step StreamParser::ParseCommand(std::size_t& used, Command& c) {
  const std::size_t q = pos_ + kPrefixSize;
  // at returns -1 past the buffered bytes, which lets each case tell an unfinished command (need
  // more) from a wrong byte (bad).
  auto at = [&](std::size_t i) -> int { return q + i < buf_.size() ? buf_[q + i] : -1; };
  auto text_until = [&](std::size_t from, char end, std::string& out) -> Step {
    // The terminator must come within 32 bytes of from, and used then covers the prefix, the
    // letters, the text and the terminator. With no terminator in that span the command is bad,
    // even if more bytes might still come.
    for (std::size_t i = from; i < from + kMaxTextArgument; ++i) {
      int ch = at(i);
      if (ch < 0) return Step::kNeedMore;
      if (ch == end) {
        out.assign(buf_.begin() + static_cast<std::ptrdiff_t>(q + from),
                   buf_.begin() + static_cast<std::ptrdiff_t>(q + i));
        used = kPrefixSize + i + 1;
        return Step::kDone;
      }
    }
    return Step::kBad;
  };
  // Position numbers: an optional "-" and exactly four digits.
  auto number = [&](std::size_t from) -> Step {
    std::size_t i = from;
    bool negative = at(i) == '-';
    if (negative) ++i;
    int v = 0;
    for (std::size_t k = 0; k < 4; ++k, ++i) {
      int ch = at(i);
      if (ch < 0) return Step::kNeedMore;
      if (ch < '0' || ch > '9') return Step::kBad;
      v = v * 10 + (ch - '0');
    }
    c.a = negative ? -v : v;
    // Example: "A5-0012" sets a to -12 and used to 3 + 7 = 10, and "O0100" sets a to 100 and used
    // to 8.
    used = kPrefixSize + i;
    return Step::kDone;
  };
  auto pair = [&](int second, std::string_view allowed, std::string name_prefix) -> Step {
    if (second < 0) return Step::kNeedMore;
    if (allowed.find(static_cast<char>(second)) == std::string_view::npos) return Step::kBad;
    c.name = name_prefix + static_cast<char>(second);
    used = kPrefixSize + 2;
    return Step::kDone;
  };

  const int letter = at(0);
  if (letter < 0) return Step::kNeedMore;
  switch (letter) {
    case 'N': return pair(at(1), "rRMVL0EeFf", "N");
    case 'B': return pair(at(1), "12", "B");
    case 'X': return pair(at(1), "CZ", "X");
    case 'S': return pair(at(1), "1", "S");
    case 'P':
      if (at(1) < 0 || at(2) < 0) return Step::kNeedMore;
      if (at(1) != '1' || at(2) != 'L') return Step::kBad;
      c.name = "P1L";
      used = kPrefixSize + 3;
      return Step::kDone;
    case 'T': {
      const int second = at(1);
      if (second < 0) return Step::kNeedMore;
      if (second == 'R' || second == 'C') {
        if (at(2) < 0) return Step::kNeedMore;
        if (at(2) != 'T') return Step::kBad;
        c.name = second == 'R' ? "TRT" : "TCT";
        used = kPrefixSize + 3;
        return Step::kDone;
      }
      if (second != 'E' && second != 'F') return Step::kBad;
      std::string text;
      // Example: ESC 00 02 "TE3,-17T" followed by a carriage return gives a = 3, b = -17 and used
      // = 12. The terminator sits at index 8 of the letters, so used is 3 + 8 + 1.
      if (Step s = text_until(2, '\r', text); s != Step::kDone) return s;
      std::size_t i = 0;
      if (!ParseInt(text, i, c.a) || !Expect(text, i, ',') || !ParseInt(text, i, c.b) ||
          !Expect(text, i, 'T') || i != text.size()) {
        return Step::kBad;
      }
      c.name = second == 'E' ? "TE" : "TF";
      return Step::kDone;
    }
    case 'A':
      if (at(1) < 0) return Step::kNeedMore;
      if (at(1) != '5') return Step::kBad;
      c.name = "A5";
      return number(2);
    case 'O':
    case 'o': c.name = std::string(1, static_cast<char>(letter)); return number(1);
    case 'J':
      if (at(1) < 0 || at(2) < 0) return Step::kNeedMore;
      c.name = "J";
      c.a = at(1);
      c.b = at(2);
      used = kPrefixSize + 3;
      return Step::kDone;
    case 'm': {
      if (at(1) < 0 || at(2) < 0 || at(3) < 0) return Step::kNeedMore;
      if (at(1) < '1' || at(1) > '3') return Step::kBad;
      // The third byte after m is the data length n, from 0 to 255, so the whole command is 7 + n
      // bytes. The density byte and the data are taken raw, and an ESC among them stays part of
      // the command.
      const std::size_t n = static_cast<std::size_t>(at(3));
      used = kPrefixSize + 4 + n;
      if (buf_.size() - pos_ < used) return Step::kNeedMore;
      c.name = "m";
      c.a = at(1) - '0';
      c.b = at(2);
      c.data.assign(buf_.begin() + static_cast<std::ptrdiff_t>(q + 4),
                    buf_.begin() + static_cast<std::ptrdiff_t>(q + 4 + n));
      return Step::kDone;
    }
    case 'C': {
      std::string text;
      if (Step s = text_until(1, ';', text); s != Step::kDone) return s;
      std::size_t i = 1;
      // After the letter come the panel character and ",heat,offset,0". Example: "Y,50,-3,0"
      // before the semicolon gives panel Y, a = 50 and b = -3.
      if (text.empty() || !Expect(text, i, ',') || !ParseInt(text, i, c.a) ||
          !Expect(text, i, ',') || !ParseInt(text, i, c.b) || !Expect(text, i, ',') ||
          !Expect(text, i, '0') || i != text.size()) {
        return Step::kBad;
      }
      c.name = "C";
      c.panel = text[0];
      return Step::kDone;
    }
    case 'R':
    case 'Q':
    case '>':
    case 'W':
    case 'w':
    case 'e':
    case 'i':
    case 'r':
    case 'F':
    case 'c':
    case 'j':
      // These commands take no argument, so each is four bytes with its prefix.
      c.name = std::string(1, static_cast<char>(letter));
      used = kPrefixSize + 1;
      return Step::kDone;
    default: return Step::kBad;
  }
}

}  // namespace sim
