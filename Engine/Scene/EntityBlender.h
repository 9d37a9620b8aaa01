// EntityBlender: fades and tints one entity. It blends a value over time
// along a curve on the smooth game clock and, every frame while it runs,
// hands the entity's rendering context the entity's local colour times a
// colour multiplier times that value. Running blenders sit in one global
// list that UpdateColorAnimators walks once per frame. The blender holds its
// entity weakly and does nothing once the entity is gone. Game thread only.
#pragma once

#include <cstdint>

#include "Core/SafePointer.h"
#include "Core/Vector.h"
#include "Engine/Framework/FloatTransition.h"

class Entity;

// The curves a script blends along (the float transition's curves).
enum : uint32_t
{
    INTERPOLATION_LINEAR = FLOATTRANSITION_LINEAR,
    INTERPOLATION_HALFSINE = FLOATTRANSITION_SINE_EASEOUT,
    INTERPOLATION_INVHALFSINE = FLOATTRANSITION_SINE_EASEIN,
    INTERPOLATION_SINE = FLOATTRANSITION_SINE_EASEINOUT,
};

void UpdateColorAnimators();

class EntityBlender
{
public:
    explicit EntityBlender(Entity* entity = nullptr);
    // Copies every field; the copy is linked when the source was.
    EntityBlender(const EntityBlender& other);
    EntityBlender& operator=(const EntityBlender& other);
    // Unlinks at once.
    ~EntityBlender();

    // Blends from the current value to the target over the duration (at once
    // for a duration <= 0) and links the blender. Scripts call it as
    // Blend(target, duration, curve).
    void Blend(uint32_t curve, float target, float duration);
    // Replaces the multiplier and links the blender, so the colour is applied
    // in the next frame.
    void SetColorMultiplier(const Vector& color);

    // One frame: true while the blender must stay linked.
    bool Update();

    float GetValue() const { return Transition.Current; }
    const Vector& GetColorMultiplier() const { return ColorMultiplier; }
    const FloatTransition& GetTransition() const { return Transition; }
    Entity* GetTarget() const { return Target.Get(); }
    bool IsInActiveList() const { return InActiveList; }

    // The first linked blender (the most recently linked), or null.
    static EntityBlender* GetFirstActive();
    EntityBlender* GetNextActive() const { return Next; }

private:
    friend void UpdateColorAnimators();
    void Link();
    void Unlink();

    Vector ColorMultiplier = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    SafePointer<Entity> Target;
    FloatTransition Transition;
    EntityBlender* Previous = nullptr;
    EntityBlender* Next = nullptr;
    bool InActiveList = false;
};

// Once per frame, from Game::Tick after the logic steps: updates every linked
// blender and unlinks those whose transition has ended.
void UpdateColorAnimators();
