#include "engine/models/sa_rotation.h"

#include <cmath>
#include <memory>

#include "engine/math/deterministic.h"

namespace qor::sa {

SASinCos AngleSinCos(uint32_t angle) {
    // NaN marks an angle not yet computed; sin of a finite angle never is.
    static const std::unique_ptr<SASinCos[]> table = [] {
        auto t = std::make_unique<SASinCos[]>(65536);
        for (int i = 0; i < 65536; ++i) t[i] = SASinCos{NAN, NAN};
        return t;
    }();
    SASinCos& entry = table[angle & 0xFFFFu];
    if (std::isnan(entry.sin)) {
        const float a = math::AngleToRadians(static_cast<int32_t>(angle & 0xFFFFu));
        entry = SASinCos{math::Sin(a), math::Cos(a)};
    }
    return entry;
}

}  // namespace qor::sa
