#pragma once
#include <cstdint>

namespace qor::sa {

struct SASinCos {
    float sin;
    float cos;
};

// Sine and cosine of a 16-bit angle (the low 16 bits of `angle`), exactly as
// math::Sin and math::Cos of its radians give them. Evaluation turns child
// offsets by their parents' angles every frame; each of the 65536 angles is
// computed once and remembered.
SASinCos AngleSinCos(uint32_t angle);

}  // namespace qor::sa
