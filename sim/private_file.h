// Files of the model's output that only their owner may read: the card
// pictures and their descriptions carry what was printed and encoded on the
// card (names, faces, ID numbers on the magnetic tracks).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

namespace sim {

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;

// Creates or truncates path for writing with mode 0600, whatever the umask
// and whatever mode an earlier file of that name had. Null on failure.
File CreatePrivateFile(const std::string& path);

}  // namespace sim
