// A list of names with a maximum size: the console history of the engine
// configuration. Nothing adds to it here; the maximum is carried through the
// data only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"

struct StringHistoryContainer
{
    DynArray<NameString> History;
    uint32_t MaximumSize = 32;

    RTTI_DECLARE_RECORD(StringHistoryContainer)
};
