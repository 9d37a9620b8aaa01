// CPU skinning of a mesh's collision vertices, so that line-of-sight and
// collision queries see the animated pose the GPU draws. Game thread only.
#pragma once

#include <cstdint>

#include "Core/Vector.h"

// Writes `count` skinned positions (x, y, z; 12 bytes each) to `output`.
// `vertexType` must carry MESHVERTEX_INFLUENCES; positions are three floats
// (bit 0x1) or four snorm16 values scaled by the position box (bit 0x4);
// any other combination writes nothing. `palette` holds `boneCount` 3x4
// matrices (rows of four floats). Each vertex sums its weights (byte / 255)
// up to the first zero weight after the first; a bone index at or above
// `boneCount` weighs the unskinned position.
void SkinVertices(uint32_t vertexType, const uint8_t* vertices, uint32_t stride, uint32_t count, const float* palette,
                  uint32_t boneCount, const Vector& positionOffset, const Vector& positionScale, float* output);
