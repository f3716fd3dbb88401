/*
 * Builds the bytes for the commands that only write. Cancel reuses one frame that is built on
 * first use. The UtilityCommand, button and move objects read the text after the first "/" of the
 * value name in Prepare, then choose a frame from it in BuildCommand. Prepare must therefore run
 * before BuildCommand. A Prepare without "/" returns false and leaves any earlier parameter in
 * place.
 */
#include "langmon/commands/data_commands.h"

#include <string>

namespace langmon {
namespace {

// The digits of a parameter are ASCII; anything else ends the number anyway.
std::string Narrow(platform::WStringView text) {
  std::string out;
  out.reserve(text.size());
  // A non-ASCII unit becomes '?' rather than being cut to a low byte that could read as a digit.
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

constexpr std::size_t kMaxParameterDigits = 31;

}  // namespace

std::span<const std::uint8_t> CDataCancel::BuildCommand() {
  static const protocol::Bytes kCancel = protocol::CancelCommand();
  return kCancel;
}

bool CDataSendCommand::Prepare(platform::WStringView full_value_name) {
  CData::Prepare(full_value_name);
  const std::size_t slash = full_value_name.find(u'/');
  if (slash == platform::WStringView::npos) return false;
  parameter_ = platform::WString(full_value_name.substr(slash + 1));
  return true;
}

int CDataSendCommand::GetReadMethod() { return kReadNone; }

std::int32_t CDataSendCommand::GetParameter(int k) const {
  std::size_t start = 0;
  // For "1/22/3" and k = 1, one slash is skipped, start becomes 2 and the number read is 22. With
  // k = 3 the loop runs out of slashes and returns -1. A negative k skips nothing, just like 0.
  for (int skipped = 0; skipped < k; ++skipped) {
    const std::size_t slash = parameter_.find(u'/', start);
    if (slash == platform::WString::npos) return -1;
    start = slash + 1;
  }
  platform::WStringView rest = platform::WStringView(parameter_).substr(start);
  // With no further slash, find gives npos, and the minimum caps the digits at 31.
  rest = rest.substr(0, std::min(rest.find(u'/'), kMaxParameterDigits));
  return protocol::ParseDecimal(Narrow(rest));
}

std::int32_t CDataSendCommand::WholeParameter() const {
  return protocol::ParseDecimal(Narrow(parameter_));
}

std::span<const std::uint8_t> CDataSendCommand::BuildCommand() {
  // Only the first number counts, so "1/5" still selects TRT. Any other value leaves command_
  // empty, and Send writes nothing for an empty command.
  switch (GetParameter(0)) {
    case 1: command_ = protocol::Frame("TRT"); break;
    case 2: command_ = protocol::Frame("TCT"); break;
    default: command_.clear();
  }
  return command_;
}

std::span<const std::uint8_t> CDataButtonPress::BuildCommand() {
  switch (WholeParameter()) {
    case 0:
    case 1:
    case 3: command_ = protocol::Frame("B1"); break;
    case 2:
    case 4: command_ = protocol::Frame("B2"); break;
    default: command_.clear();
  }
  return command_;
}

std::span<const std::uint8_t> CDataMoveTo::BuildCommand() {
  command_ = protocol::MoveSequence(WholeParameter());
  return command_;
}

}  // namespace langmon
