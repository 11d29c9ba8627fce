#pragma once
#include <cstdint>

#include "platform/gfx/device.h"

namespace platform::gfx {

// The states a new device starts in, before the engine's state cache
// applies its own. Render states not listed start at 0.
struct RenderStateValue {
    RenderState state;
    uint32_t value;
};
// clang-format off
inline constexpr RenderStateValue kDefaultRenderStates[] = {
    {RenderState::ZEnable, value::kTrue},
    {RenderState::FillMode, value::kFillSolid},
    {RenderState::ZWriteEnable, value::kTrue},
    {RenderState::SrcBlend, value::kBlendOne},
    {RenderState::DestBlend, value::kBlendZero},
    {RenderState::CullMode, value::kCullCcw},
    {RenderState::ZFunc, value::kCmpLessEqual},
    {RenderState::AlphaFunc, value::kCmpAlways},
    {RenderState::StencilFail, value::kStencilKeep},
    {RenderState::StencilZFail, value::kStencilKeep},
    {RenderState::StencilPass, value::kStencilKeep},
    {RenderState::StencilFunc, value::kCmpAlways},
    {RenderState::StencilMask, 0xffffffff},
    {RenderState::StencilWriteMask, 0xffffffff},
    {RenderState::CcwStencilFail, value::kStencilKeep},
    {RenderState::CcwStencilZFail, value::kStencilKeep},
    {RenderState::CcwStencilPass, value::kStencilKeep},
    {RenderState::CcwStencilFunc, value::kCmpAlways},
    {RenderState::BlendOp, value::kBlendOpAdd},
    {RenderState::BlendOpAlpha, value::kBlendOpAdd},
    {RenderState::SrcBlendAlpha, value::kBlendOne},
    {RenderState::DestBlendAlpha, value::kBlendZero},
    {RenderState::BlendFactor, 0xffffffff},
};
// clang-format on

// The texture stage states, of stage 0 and of every other stage: stage 0
// modulates texture and diffuse colour and takes the texture's alpha; the
// other stages are off.
struct StageStateValue {
    TextureStageState state;
    uint32_t stage0;
    uint32_t others;
};
// clang-format off
inline constexpr StageStateValue kDefaultStageStates[] = {
    {TextureStageState::ColorOp,   value::kTopModulate,   value::kTopDisable},
    {TextureStageState::ColorArg1, value::kArgTexture,    value::kArgTexture},
    {TextureStageState::ColorArg2, value::kArgCurrent,    value::kArgCurrent},
    {TextureStageState::AlphaOp,   value::kTopSelectArg1, value::kTopDisable},
    {TextureStageState::AlphaArg1, value::kArgTexture,    value::kArgTexture},
    {TextureStageState::AlphaArg2, value::kArgCurrent,    value::kArgCurrent},
};
// clang-format on

// A device's stage table (stages 0..7, states 0..6) as a new device has it.
inline void SetDefaultStageStates(uint32_t (&states)[8][7]) {
    for (uint32_t stage = 0; stage < 8; ++stage)
        for (const StageStateValue& s : kDefaultStageStates)
            states[stage][uint32_t(s.state)] = stage == 0 ? s.stage0 : s.others;
}

}  // namespace platform::gfx
