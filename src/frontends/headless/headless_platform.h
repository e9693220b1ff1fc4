#pragma once
// The platform as the headless front-end presents it: nothing is shown or
// heard, and every service call becomes a trace event.

#include "engine/traced_platform.h"

namespace frontends::headless {

using HeadlessPlatform = engine::TracedPlatform;

}  // namespace frontends::headless
