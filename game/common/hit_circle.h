#pragma once
// The circle lives with the hit-shape overlay, below the game layer, so the
// overlay can draw what the stage objects keep.
#include "debug/hit_circle.h"
