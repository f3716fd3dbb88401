// The engine boundary of the shipped library.
#pragma once

#include "render/driver/engine.h"

namespace render {

Engine* EngEngineInstance();

}  // namespace render
