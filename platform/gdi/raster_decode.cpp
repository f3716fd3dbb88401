#include "platform/gdi/raster_decode.h"

#include <cstdio>
#include <memory>

namespace platform::gdi {
namespace {

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool RunRasterReader(RasterReader read, const std::string& path, RasterInfo* info,
                     const RowTarget* target, const RasterInfo* expected, std::string* error) {
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = "cannot read " + path;
    return false;
  }
  char message[256] = {};
  if (!read(file.get(), info, target, expected, message, sizeof message)) {
    *error = path + ": " + message;
    return false;
  }
  return true;
}

}  // namespace platform::gdi
