/*
 * Keeps a counter per GL function and the table of extension pointers that the inline wrappers in
 * the header use. LoadExtensionFunctions fills the pointers through the platform's resolver, and
 * HasFunction then tells which were found.
 */
#include "Engine/Graphics/OpenGLCalls.h"

#include <cstring>

namespace GL
{
uint32_t gCallCounts[FUNCTION_COUNT] = {};

namespace Extension
{
#define BR_GL_EXTENSION_DEFINITION(ret, name, params, args, missing) name##Function name = nullptr;
BR_GL_EXTENSION_FUNCTIONS(BR_GL_EXTENSION_DEFINITION)
#undef BR_GL_EXTENSION_DEFINITION
}  // namespace Extension

void ResetCallCounts() { std::memset(gCallCounts, 0, sizeof(gCallCounts)); }

// An id outside the table reads as 0 instead of indexing past its end.
uint32_t GetCallCount(Function function) { return function < FUNCTION_COUNT ? gCallCounts[function] : 0; }

uint32_t GetTotalCallCount()
{
    uint32_t total = 0;
    for (uint32_t count : gCallCounts)
        total += count;
    return total;
}

void LoadExtensionFunctions(ProcAddressResolver resolver)
{
// A null resolver clears the pointers, so the wrappers fall back to their missing values.
#define BR_GL_EXTENSION_LOAD(ret, name, params, args, missing) \
    Extension::name = resolver ? reinterpret_cast<Extension::name##Function>(resolver("gl" #name)) : nullptr;
    BR_GL_EXTENSION_FUNCTIONS(BR_GL_EXTENSION_LOAD)
#undef BR_GL_EXTENSION_LOAD
}

bool HasFunction(Function function)
{
    // Core functions have no pointer to test and count as present.
    switch (function)
    {
#define BR_GL_EXTENSION_PRESENT(ret, name, params, args, missing) \
    case FUNCTION_##name: return Extension::name != nullptr;
        BR_GL_EXTENSION_FUNCTIONS(BR_GL_EXTENSION_PRESENT)
#undef BR_GL_EXTENSION_PRESENT
    default: return function < FUNCTION_COUNT;
    }
}
}  // namespace GL
