// Envelope templates and entities: a template holds one keyed curve of
// colours (ColorEnvelopeTemplate, ENTITY_COLOR_ENVELOPE) or of vectors
// (VectorEnvelopeTemplate, ENTITY_VECTOR_ENVELOPE); each entity of it is an
// independent playback head on that shared curve. Scripts advance an entity
// by their time step and read the value at its time. Game thread only.
#pragma once

#include <cstdint>

#include "Core/Envelope.h"
#include "Engine/Scene/Entity.h"
#include "Engine/Scene/EntityTemplate.h"

class ColorEnvelopeTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(ColorEnvelopeTemplate)
public:
    // Entity type 12; enabled, no keys, constant value white.
    ColorEnvelopeTemplate();
    ~ColorEnvelopeTemplate() override = default;

    const char* GetClassName() const override { return "ColorEnvelopeTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "ColorEnvelopeEntity"; }

    TEnvelopeHDRColor Curve;
};

class VectorEnvelopeTemplate : public EntityTemplate
{
    RTTI_DECLARE_CLASS(VectorEnvelopeTemplate)
public:
    // Entity type 13; enabled, no keys, constant value (1, 1, 1, 1).
    VectorEnvelopeTemplate();
    ~VectorEnvelopeTemplate() override = default;

    const char* GetClassName() const override { return "VectorEnvelopeTemplate"; }
    Entity* CreateEntity() override;
    const char* GetEntityClassName() const override { return "VectorEnvelopeEntity"; }

    TEnvelopeVector Curve;
};

class ColorEnvelopeEntity : public Entity
{
    RTTI_DECLARE_CLASS(ColorEnvelopeEntity)
public:
    ColorEnvelopeEntity() { SetTypeId(ENTITY_COLOR_ENVELOPE); }
    ~ColorEnvelopeEntity() override = default;

    // Restarts playback against the (new) template.
    void ApplyTemplateOverrides() override;

    // Moves the time on by `seconds`, wrapping inside the first loop not
    // exited; true once the time is past the last key (at once without keys
    // or template).
    bool Advance(float seconds);
    // Time 0, first key, no loop exited.
    void Reset();
    // The colour at the current time in linear form (HDRColor::ToLinearVector);
    // white without a template.
    void GetLinearColor(Vector& out) const;

    const EnvelopeState& GetState() const { return State; }

private:
    const TEnvelopeHDRColor* GetCurve() const;

    EnvelopeState State;
};

class VectorEnvelopeEntity : public Entity
{
    RTTI_DECLARE_CLASS(VectorEnvelopeEntity)
public:
    VectorEnvelopeEntity() { SetTypeId(ENTITY_VECTOR_ENVELOPE); }
    ~VectorEnvelopeEntity() override = default;

    void ApplyTemplateOverrides() override;

    // As ColorEnvelopeEntity::Advance and Reset.
    bool Advance(float seconds);
    void Reset();
    // The vector at the current time; (1, 1, 1, 1) without a template.
    void GetVector(Vector& out) const;

    const EnvelopeState& GetState() const { return State; }

private:
    const TEnvelopeVector* GetCurve() const;

    EnvelopeState State;
};
