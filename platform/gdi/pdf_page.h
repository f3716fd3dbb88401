// The vector plugin's PDF pages: an image source for one page of a PDF file.
#pragma once

#include <memory>
#include <string>

#include "platform/gdi/image_source.h"

namespace platform::gdi::poppler_pdf {

// page is 0-based. Null with a message in *error.
std::unique_ptr<ImageSource> Open(const std::string& path, int page, std::string* error);

}  // namespace platform::gdi::poppler_pdf
