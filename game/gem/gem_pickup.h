#pragma once
#include <cstdint>

#include "game/game_host.h"

namespace game {

class PlayerContext;

// What collecting a gem gives: points for the player's AddScore and the
// sound it asks for.
struct GemPickup {
    enum Sound : int32_t { kNone = 0, kCrystal = 19, kGold = 20 };
    int64_t score = 0;
    Sound sound = kNone;
};

// A gem of `type` collected: a crystal raises the gem counter (capped, with
// its peak) and scores its type's points; gold scores the gold base times
// the counter times its tier. The values are read from `mode`'s table at
// each pickup. Types outside 0..10 give nothing.
GemPickup PickUpGem(PlayerContext& player, const GameHost* host, int32_t mode, int32_t type);

}  // namespace game
