#pragma once
#include "game/common/node_list.h"
#include "game/state_hash.h"

namespace game {

// A bullet pattern an enemy's script started: the enemy owns it in a list,
// updates it once a frame after its own movement and deletes it when it has
// fired all its volleys, when a phase ends or when the enemy dies. The
// bullets themselves are the bullet seam's (see stage_seams.h).
class EnemyBulletGenerator : public NodeListHook {
public:
    virtual ~EnemyBulletGenerator() = default;
    // One frame; bullets leave only when `mayFire` (the timing advances
    // either way).
    virtual void Update(bool mayFire) = 0;
    // All of the pattern's volleys are out.
    virtual bool IsFinished() const = 0;
    virtual void HashState(StateHasher&) const {}
};

}  // namespace game
