// The vector plugin's text: what text_layout.h promises, done with pango.
#pragma once

#include "platform/gdi/vector_plugin.h"

namespace platform::gdi {

extern const TextFunctions kPangoText;

}  // namespace platform::gdi
