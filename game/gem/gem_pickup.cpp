#include "game/gem/gem_pickup.h"

#include <algorithm>

#include "app/param_table.h"
#include "game/player_context.h"

namespace game {

GemPickup PickUpGem(PlayerContext& player, const GameHost* host, int32_t mode, int32_t type) {
    auto param = [&](int32_t row) -> int64_t { return host ? host->GetGameParam(mode, row) : 0; };
    GemPickup out;
    if (type >= 0 && type <= 2) {
        // In 64 bits, so a damaged table's points cannot wrap the counter.
        const int64_t counter = static_cast<int64_t>(player.gemCounter) + param(GPARAM_GEM_CRYSTAL_POINT_00 + type);
        player.gemCounter = static_cast<int32_t>(std::clamp<int64_t>(counter, 0, PlayerContext::kMaxGemCounter));
        player.peakGemCounter = std::max(player.peakGemCounter, player.gemCounter);
        out.score = param(GPARAM_SCORE_CRYSTAL_00 + type);
        out.sound = GemPickup::kCrystal;
    } else if (type >= 3 && type <= 10) {
        // 99999 gems times tier 8 leaves 32 bits once the base passes 2684.
        out.score = param(GPARAM_SCORE_GOLD_BASE) * static_cast<int64_t>(player.gemCounter) * (type - 2);
        out.sound = GemPickup::kGold;
    }
    return out;
}

}  // namespace game
