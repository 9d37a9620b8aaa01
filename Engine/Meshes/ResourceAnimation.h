// ResourceAnimation: the animation resource (class 2), one file named after
// the animation with the extension "bin" in "Animations". Loading reads the
// file's curves and keys into its XSIFileAnimation.
#pragma once

#include <cstdint>

#include "Engine/Meshes/XSIFileAnimation.h"
#include "Engine/Scene/Resource.h"

class ResourceAnimation : public Resource
{
public:
    explicit ResourceAnimation(const char* name) : Resource(name) {}
    ~ResourceAnimation() override = default;

    uint32_t GetResourceClass() const override { return RESOURCECLASS_ANIMATION; }
    void Preheat() override;
    // False when the file does not open, its magic is wrong or its data is
    // short or inconsistent (one error line then).
    bool Load() override;

    const XSIFileAnimation& GetAnimation() const { return Animation; }
    // Tool and test access: the curves and keys to fill in place.
    XSIFileAnimation& GetAnimationForUpdate() { return Animation; }
    uint64_t GetStamp() const { return Stamp; }

private:
    XSIFileAnimation Animation;
    uint64_t Stamp = 0;
};
