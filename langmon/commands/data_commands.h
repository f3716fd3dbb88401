// The command objects: cancel, and the commands chosen by a parameter after
// the value name's "/". None of them but the cancel reads an answer.
#pragma once

#include "langmon/commands/data.h"
#include "langmon/protocol/frames.h"

namespace langmon {

class CDataCancel : public CData {
 public:
  std::span<const std::uint8_t> BuildCommand() override;
};

// "UtilityCommand/<n>": 1 runs "TRT", 2 runs "TCT".
class CDataSendCommand : public CData {
 public:
  std::span<const std::uint8_t> BuildCommand() override;
  bool Prepare(platform::WStringView full_value_name) override;
  int GetReadMethod() override;

  // The k-th "/"-separated number of the parameter; -1 when there are fewer.
  virtual std::int32_t GetParameter(int k) const;

 protected:
  // The whole parameter as one number.
  std::int32_t WholeParameter() const;
  protocol::Bytes command_;

 private:
  platform::WString parameter_;
};

// "SimulateButtonPress/<n>": 0, 1, 3 press button 1; 2, 4 press button 2.
class CDataButtonPress : public CDataSendCommand {
 public:
  std::span<const std::uint8_t> BuildCommand() override;
};

// "MoveTo/<n>": the card move sequence of position n (0-6).
class CDataMoveTo : public CDataSendCommand {
 public:
  std::span<const std::uint8_t> BuildCommand() override;
};

}  // namespace langmon
