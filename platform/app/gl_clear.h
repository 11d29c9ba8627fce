#pragma once
#include "platform/app/backend.h"

namespace platform::app {

// The device's clear on the current OpenGL surface: only the viewport's
// rectangle is touched, and the colour, depth and stencil write masks do not
// hold it back. Scissor and mask state are put back afterwards.
// This folds into the full drawing device once that exists.
void GlClear(const ClearRequest& request);

}  // namespace platform::app
