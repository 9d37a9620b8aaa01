// Texture descriptors: the per-texture conversion settings that the tools
// keep beside the texture sources (distribution formats and scales per
// platform, alpha mode, resolution mode). The game only carries the classes;
// on the device nothing reads or writes them.
#pragma once

#include <cstdint>

#include "Core/CriticalSection.h"
#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

struct ResourceTextureDescriptor
{
    RTTI_DECLARE_RECORD(ResourceTextureDescriptor)
    typedef void DynArrayClassElementTag;

    static const char* const DistroFormatNames[];
    static const char* const DistroScaleNames[];
    static const char* const AlphaModeNames[];
    static const char* const TextureResolutionModeNames[];

    NameString Name;
    uint8_t PCDistroFormat = 0;
    uint8_t IOSDistroFormat = 0;
    uint8_t AndroidDistroFormat = 0;
    uint8_t PCDistroScale = 0;
    uint8_t IOSDistroScale = 0;
    uint8_t AndroidDistroScale = 0;
    uint8_t AlphaMode = 0;
    uint8_t TextureResolutionMode = 0;
    uint8_t ModificationTime[8] = {};  // 64-bit stamp of the source
};

class ResourceTextureDescriptorContainer : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(ResourceTextureDescriptorContainer)

public:
    ResourceTextureDescriptorContainer() = default;

    // Held by whoever reads, writes or edits the descriptors. (The binary
    // writer runs no after-serialise hook and nothing runs a hook before an
    // edit, so the hooks cannot hold it.)
    CriticalSection& GetLock() { return Lock; }

    // Called at engine start-up and shutdown outside binary-data mode; the
    // descriptors are kept by the tools, so there is nothing to do here.
    void Load() {}
    void Save() {}

    DynArray<ResourceTextureDescriptor> Descriptors;

private:
    CriticalSection Lock;
};

extern ResourceTextureDescriptorContainer gResourceTextureDescriptors;
