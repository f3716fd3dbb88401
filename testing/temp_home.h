// A fresh state directory for one test: $ORVANE_HOME points at it while the
// object lives, and it is removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testing_support {

class TempHome {
 public:
  TempHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
    if (const char* old = std::getenv("ORVANE_HOME")) old_ = old;
    ::setenv("ORVANE_HOME", path_.c_str(), 1);
  }
  ~TempHome() {
    if (old_.empty()) {
      ::unsetenv("ORVANE_HOME");
    } else {
      ::setenv("ORVANE_HOME", old_.c_str(), 1);
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string old_;
};

// The build tree, for tests that load built libraries or run built programs.
inline std::string BuildDir() {
  const char* dir = std::getenv("ORVANE_BUILD_DIR");
  return dir ? dir : "build";
}

}  // namespace testing_support
