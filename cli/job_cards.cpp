#include "cli/job_cards.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "common/protocol/command_prefix.h"
#include "platform/base/byte_order.h"

namespace cli {
namespace {

namespace protocol = common::protocol;

// A block whose content starts a card: the card start command, after the
// second card size's command when there is one.
bool StartsCard(const std::uint8_t* content, std::size_t size) {
  auto command = [&](std::size_t at, const char* letters) {
    const std::size_t n = std::strlen(letters);
    return at + 3 + n <= size && std::memcmp(content + at, protocol::kCommandPrefix, 3) == 0 &&
           std::memcmp(content + at + 3, letters, n) == 0;
  };
  return command(0, "XZ") || (command(0, "R") && command(4, "XZ"));
}

}  // namespace

std::vector<std::uint64_t> CardBounds(int file) {
  const off_t end = ::lseek(file, 0, SEEK_END);
  const std::uint64_t size = end > 0 ? static_cast<std::uint64_t>(end) : 0;
  const std::vector<std::uint64_t> whole = {0, size};
  std::vector<std::uint64_t> bounds = {0};
  bool first_card = true;
  std::uint64_t at = 0;
  while (at < size) {
    // The header and the first bytes of the content, enough for the card start.
    std::uint8_t head[protocol::kBlockHeaderSize + 16] = {};
    const ssize_t n = ::pread(file, head, sizeof head, static_cast<off_t>(at));
    if (n < static_cast<ssize_t>(protocol::kBlockHeaderSize) ||
        std::memcmp(head, protocol::kBlockIntroducer, sizeof protocol::kBlockIntroducer) != 0)
      return whole;
    const std::uint64_t length = platform::LoadBE32(head + 4);
    const std::size_t seen = static_cast<std::size_t>(n) - protocol::kBlockHeaderSize;
    if (StartsCard(head + protocol::kBlockHeaderSize,
                   std::min<std::size_t>(seen, static_cast<std::size_t>(length)))) {
      if (!first_card) bounds.push_back(at);
      first_card = false;
    }
    at += protocol::kBlockHeaderSize + length;
  }
  if (at != size) return whole;
  bounds.push_back(size);
  return bounds;
}

}  // namespace cli
