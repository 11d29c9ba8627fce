#pragma once
// game::HitCircle lives below the game, with the hit-shape overlay that
// draws it; the stage's objects reach it here.
#include "debug/hit_circle.h"
