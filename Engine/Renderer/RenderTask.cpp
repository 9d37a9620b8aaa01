/*
 * Looks up how many payload bytes follow a render task's opcode; the table is indexed by opcode,
 * so its entries must keep the enum's order.
 */
#include "Engine/Renderer/RenderTask.h"

namespace
{
const int32_t V = RENDERTASK_SIZE_VARIABLE;
const int32_t U = RENDERTASK_SIZE_UNKNOWN;

// Payload bytes per opcode, in opcode order.
const int32_t kPayloadSizes[RENDERTASK_COUNT] = {
    0,   0,   6,   0,   0,   0,   108, 36,  8,   0,    // 0-9
    8,   0,   0,   10,  4,   1,   0,   36,  9,   0,    // 10-19
    4,   5,   40,  4,   5,   13,  4,   288, 16,  4,    // 20-29
    4,   1,   8,   4,   40,  12,  32,  V,   V,   8,    // 30-39
    V,   0,   20,  8,   8,   U,   0,   4,   112, 114,  // 40-49
    80,  81,  88,  92,  92,  80,  65,  80,  81,  193,  // 50-59
    V,   88,  V,   120, 12,  1,   0,                   // 60-66
};
}  // namespace

int32_t GetRenderTaskPayloadSize(uint32_t opcode)
{
    // The range check guards the table read: 67 and above never index it.
    return opcode < RENDERTASK_COUNT ? kPayloadSizes[opcode] : RENDERTASK_SIZE_UNKNOWN;
}
