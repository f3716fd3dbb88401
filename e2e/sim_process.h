// The device model as its own process on sockets in a test's folder, with
// its control socket for reading its state and injecting faults.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "e2e/child_process.h"

namespace e2e {

class SimProcess {
 public:
  // Starts build/bin/orvane-printer-sim with its sockets, state file and
  // card folder in dir, printing each card at once or taking print_ms for
  // each. ok() tells whether it answers.
  explicit SimProcess(const std::string& dir, int print_ms = 0);

  bool ok() const { return ok_; }
  std::string port() const { return "sim:" + socket_; }
  const std::string& out_dir() const { return out_; }

  // The model's reply to "get" ("ok" false when it did not answer).
  nlohmann::json Get();
  // Its state: counters, faults, "receiving_card", "held_cards"; empty
  // when it did not answer.
  nlohmann::json State();
  // "set KEY=VALUE..."; false when the model refused.
  bool Set(const std::string& changes);
  // Card descriptions written to the card folder, one per printed card.
  int CardFiles() const;
  // The description of the card printed last (empty when none), and whether
  // its back was printed.
  nlohmann::json LastCard() const;
  bool LastCardHasBack() const;
  // The same of the card with that number (the model's counter when it
  // printed it).
  nlohmann::json Card(int number) const;
  bool CardHasBack(int number) const;
  // The card counter the model keeps.
  int CardCount();

 private:
  nlohmann::json Request(const std::string& line);

  std::string dir_, socket_, control_, out_;
  ChildProcess process_;
  bool ok_ = false;
};

}  // namespace e2e
