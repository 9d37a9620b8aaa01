// ResourceAnimation: the animation resource (class 2), one file named after
// the animation with the extension "bin" in "Animations". It holds the file's
// bytes, from which the animation reader builds its curves.
#pragma once

#include <cstdint>

#include "Engine/Scene/Resource.h"

class ResourceAnimation : public Resource
{
public:
    explicit ResourceAnimation(const char* name) : Resource(name) {}
    ~ResourceAnimation() override;

    uint32_t GetResourceClass() const override { return RESOURCECLASS_ANIMATION; }
    void Preheat() override;
    // False when the file does not open or is empty.
    bool Load() override;

    const uint8_t* GetData() const { return Data; }
    uint32_t GetDataSize() const { return DataSize; }

private:
    uint8_t* Data = nullptr;  // CountedMalloc
    uint32_t DataSize = 0;
};
