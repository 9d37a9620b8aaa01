// The outline colours of the four character classes with the kernel and
// softness of the outline pass: a 40-byte record that the project settings
// carry and the renderer copies.
#pragma once

#include "Core/HDRColor.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"

struct OutlineParams
{
    RTTI_DECLARE_RECORD(OutlineParams)

    // Colours given as floats in gamma space, packed with their intensity.
    void SetHostileColor(const Vector& color) { ColorHostile = HDRColor::FromVector(color); }
    void SetFriendlyColor(const Vector& color) { ColorFriendly = HDRColor::FromVector(color); }
    void SetNeutralColor(const Vector& color) { ColorNeutral = HDRColor::FromVector(color); }
    void SetHeroColor(const Vector& color) { ColorHero = HDRColor::FromVector(color); }
    void SetKernelSize(float size) { DilatationKernelSize = size; }
    void SetSoftness(float softness) { Softness = softness; }

    HDRColor ColorHostile{255, 0, 0, 255, 1.0f};
    HDRColor ColorFriendly{0, 255, 0, 255, 1.0f};
    HDRColor ColorNeutral{0, 0, 255, 255, 1.0f};
    HDRColor ColorHero{255, 255, 255, 255, 1.0f};
    float DilatationKernelSize = 1.0f;
    float Softness = 0.5f;
};

static_assert(sizeof(OutlineParams) == 40, "the renderer copies the record as 40 bytes");
