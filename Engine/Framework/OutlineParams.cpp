/*
 * Binds each of the record's four colours and two floats to a display name and a description for
 * the RTTI property system. The bindings are pointers to data members, so property access does not
 * pass through the record's setters.
 */
#include "Engine/Framework/OutlineParams.h"

RTTI_IMPLEMENT_RECORD(OutlineParams, "Outline colours and shape")

void OutlineParams::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddColorProperty("Color hostile", &OutlineParams::ColorHostile, 0, nullptr, "Outline of hostile characters");
    m->AddColorProperty("Color friendly", &OutlineParams::ColorFriendly, 0, nullptr, "Outline of friendly characters");
    m->AddColorProperty("Color neutral", &OutlineParams::ColorNeutral, 0, nullptr, "Outline of neutral characters");
    m->AddColorProperty("Color hero", &OutlineParams::ColorHero, 0, nullptr, "Outline of the hero");
    m->AddFloatProperty("Dilatation kernel size", &OutlineParams::DilatationKernelSize, 0, nullptr,
                        "How far the outline reaches");
    m->AddFloatProperty("Softness", &OutlineParams::Softness, 0, nullptr, "Softness of the outline's edge");
}
