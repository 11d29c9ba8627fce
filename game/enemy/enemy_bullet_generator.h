#pragma once
#include <cstdint>

#include "game/common/node_list.h"
#include "game/common/vector2.h"
#include "game/stage_data.h"
#include "game/state_hash.h"

namespace game {

class EnemyTask;

// How far a pattern may reach. The generator computes its layout in 64 bits
// and fires at most kMaxVolleyBullets bullets a volley (no pool holds more);
// the assembler refuses patterns beyond these bounds, so only a damaged or
// foreign file meets the runtime limits.
namespace bullet_pattern {

inline constexpr int64_t kMaxVolleyBullets = 65536;

// Bullets per position: k = 0, 1, 2, ... while k < the stack count as
// floats; counted up to kMaxVolleyBullets + 1.
int64_t StackSteps(float stackCount);
// Rows x columns x stack steps; kMaxVolleyBullets + 1 for anything more.
int64_t VolleyBullets(const BulletPattern& pattern, const BulletDefinition& definition);
// (gap + columns) x rows - gap, held within the int range.
int32_t Positions(const BulletPattern& pattern);
// trunc((positions - 1) x step x -0.5) for positions above 0, else 0: the
// offset that centres the fan on the generator's angle.
int32_t Centring(int32_t positions, int32_t step);
// interval x 2 - 2 frames between volleys, held within the int range.
int32_t VolleyWait(int32_t interval);
// What the assembler says of a pattern beyond the bounds, or null.
const char* BoundsError(const BulletPattern& pattern, const BulletDefinition& definition);

}  // namespace bullet_pattern

// A bullet pattern an enemy's script started (script command Bullet): each
// frame it counts down to its next volley and fires it from a model node of
// its enemy through the bullet manager. Its timing runs on while the enemy
// may not fire; the volleys are then silent. The enemy owns it in a list,
// updates it after its own movement and deletes it once all volleys are
// counted, when a phase ends or when the enemy dies.
class EnemyBulletGenerator : public NodeListHook {
public:
    // `node` is the muzzle's model node, `baseAngle` the thread's heading
    // (16-bit units, 0 = +y).
    EnemyBulletGenerator(EnemyTask* owner, const BulletPattern& pattern, const BulletDefinition& definition,
                         int32_t node, int32_t baseAngle);
    virtual ~EnemyBulletGenerator() = default;

    // The random spread (one draw of the stage's generator, whether or not
    // the enemy may fire), the first aim, and the fan's layout.
    void Init();
    // One frame: counts the wait down or fires a volley, then turns for the
    // next one.
    void Update(bool mayFire);
    bool IsFinished() const { return volleys_ >= pattern_.volleys; }

    // The 16-bit angle from the muzzle to the ship; 0 when the ship stands
    // on the muzzle.
    int32_t AimAtPlayer() const;
    Vector2 GetMuzzlePosition() const;

    int32_t GetNode() const { return node_; }
    int32_t GetAngle() const { return angle_; }
    int32_t GetVolleys() const { return volleys_; }
    int32_t GetWait() const { return wait_; }
    int32_t GetPositions() const { return positions_; }
    int32_t GetCentring() const { return centring_; }
    const BulletPattern& GetPattern() const { return pattern_; }
    void HashState(StateHasher& h) const;

private:
    void FireVolley();

    EnemyTask* owner_;
    BulletPattern pattern_;
    BulletDefinition definition_;
    int32_t node_;
    int32_t angle_;
    int32_t volleys_ = 0;
    int32_t wait_ = 0;
    int32_t positions_ = 0;
    int32_t centring_ = 0;
};

}  // namespace game
