/*
 * Plays colour and vector curves: the template holds the shared curve, and an entity made from it
 * holds its own playback state. Advance moves that state, and GetLinearColor and GetVector
 * evaluate the curve at it, so entities sharing a curve can stand at different points. The curve
 * is looked up through the template on each call, with a fixed fallback when there is none. The
 * colour and vector halves mirror each other, so a change to one usually belongs in the other.
 */
#include "Engine/Scene/EnvelopeEntity.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
// Returns a value only so that it can initialise the constants below, which makes the registration
// run during static initialisation.
bool RegisterTemplateType(uint32_t type, const char* className)
{
    BR_ASSERT(TemplateRegister::GetInstance().GetClassName(type) == nullptr && "entry.className==NULL");
    TemplateRegister::GetInstance().Register(type, ENTITY_NULL, className);
    return true;
}
[[maybe_unused]] const bool ColorEnvelopeTypeRegistered =
    RegisterTemplateType(ENTITY_COLOR_ENVELOPE, "ColorEnvelopeTemplate");
[[maybe_unused]] const bool VectorEnvelopeTypeRegistered =
    RegisterTemplateType(ENTITY_VECTOR_ENVELOPE, "VectorEnvelopeTemplate");

// The cast is unchecked, so the id is tested first and null covers both a missing template and one
// of another kind. Callers must pass the id that belongs to TTemplate. Types registered beneath
// that id pass too, so their template classes must derive from TTemplate.
template <class TTemplate>
const TTemplate* TemplateOf(const Entity& entity, uint32_t type)
{
    const EntityTemplate* t = entity.GetTemplate();
    if (!t || !TemplateRegister::GetInstance().IsA(t->GetType(), type))
        return nullptr;
    return static_cast<const TTemplate*>(t);
}
}  // namespace

// ---------------------------------------------------------------------------
// Templates

RTTI_IMPLEMENT_CLASS(ColorEnvelopeTemplate, EntityTemplate, "Template of a colour curve played by its entities")

void ColorEnvelopeTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef ColorEnvelopeTemplate C;
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<TEnvelopeHDRColor>>("Envelope", &C::Curve, 0,
                                                                        reinterpret_cast<void*>(1), "");
}

ColorEnvelopeTemplate::ColorEnvelopeTemplate()
{
    // TemplateOf tests this id; left at the base's 0, the entities would not find their curve.
    Type = ENTITY_COLOR_ENVELOPE;
    // The same white that GetLinearColor falls back to when there is no curve.
    Curve.ConstantValue = HDRColor(255, 255, 255, 255, 1.0f);
}

Entity* ColorEnvelopeTemplate::CreateEntity() { return new ColorEnvelopeEntity(); }

RTTI_IMPLEMENT_CLASS(VectorEnvelopeTemplate, EntityTemplate, "Template of a vector curve played by its entities")

void VectorEnvelopeTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef VectorEnvelopeTemplate C;
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<TEnvelopeVector>>("Envelope", &C::Curve, 0, nullptr, "");
}

VectorEnvelopeTemplate::VectorEnvelopeTemplate()
{
    Type = ENTITY_VECTOR_ENVELOPE;
    Curve.ConstantValue = Vector(1.0f, 1.0f, 1.0f, 1.0f);
}

Entity* VectorEnvelopeTemplate::CreateEntity() { return new VectorEnvelopeEntity(); }

// ---------------------------------------------------------------------------
// Colour entity

RTTIPropertyManager* ColorEnvelopeEntity::GetPropertyManager() const { return BuildPropertyManager(); }

RTTI_IMPLEMENT_BUILDER(ColorEnvelopeEntity, Entity::BuildPropertyManager(), "Entity", "Playback of a colour curve",
                       (manager->CreateFunction = &RTTIRegistration::Create<ColorEnvelopeEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<ColorEnvelopeEntity>))

void ColorEnvelopeEntity::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

const TEnvelopeHDRColor* ColorEnvelopeEntity::GetCurve() const
{
    const ColorEnvelopeTemplate* t = TemplateOf<ColorEnvelopeTemplate>(*this, ENTITY_COLOR_ENVELOPE);
    return t ? &t->Curve : nullptr;
}

void ColorEnvelopeEntity::ApplyTemplateOverrides()
{
    Entity::ApplyTemplateOverrides();
    // Comes after the base has applied the template, so that the state is set up for the curve now
    // in use. Playback therefore restarts whenever the overrides are applied.
    Reset();
}

bool ColorEnvelopeEntity::Advance(float seconds)
{
    const TEnvelopeHDRColor* curve = GetCurve();
    // Without a curve the state stays untouched and the result is true.
    return curve ? curve->Advance(State, seconds) : true;
}

void ColorEnvelopeEntity::Reset()
{
    // The curve is shared and const, so it writes the starting state into this entity's State and
    // keeps nothing itself.
    if (const TEnvelopeHDRColor* curve = GetCurve())
        curve->ResetState(State);
    else
        State = EnvelopeState();
}

void ColorEnvelopeEntity::GetLinearColor(Vector& out) const
{
    HDRColor color(255, 255, 255, 255, 1.0f);
    if (const TEnvelopeHDRColor* curve = GetCurve())
        curve->Evaluate(State, color);
    // Converted after the evaluation, so the white fallback goes through the same conversion as a
    // curve's colour.
    out = color.ToLinearVector();
}

// ---------------------------------------------------------------------------
// Vector entity

RTTIPropertyManager* VectorEnvelopeEntity::GetPropertyManager() const { return BuildPropertyManager(); }

RTTI_IMPLEMENT_BUILDER(VectorEnvelopeEntity, Entity::BuildPropertyManager(), "Entity", "Playback of a vector curve",
                       (manager->CreateFunction = &RTTIRegistration::Create<VectorEnvelopeEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<VectorEnvelopeEntity>))

void VectorEnvelopeEntity::RegisterProperties(RTTIPropertyManager* m) { (void)m; }

const TEnvelopeVector* VectorEnvelopeEntity::GetCurve() const
{
    const VectorEnvelopeTemplate* t = TemplateOf<VectorEnvelopeTemplate>(*this, ENTITY_VECTOR_ENVELOPE);
    return t ? &t->Curve : nullptr;
}

void VectorEnvelopeEntity::ApplyTemplateOverrides()
{
    Entity::ApplyTemplateOverrides();
    Reset();
}

bool VectorEnvelopeEntity::Advance(float seconds)
{
    const TEnvelopeVector* curve = GetCurve();
    return curve ? curve->Advance(State, seconds) : true;
}

void VectorEnvelopeEntity::Reset()
{
    // As in the colour entity, a missing curve still leaves a defined, default state.
    if (const TEnvelopeVector* curve = GetCurve())
        curve->ResetState(State);
    else
        State = EnvelopeState();
}

void VectorEnvelopeEntity::GetVector(Vector& out) const
{
    // Set before the lookup so that the caller gets all ones when there is no curve. Unlike the
    // colour entity, the evaluated value is handed out without conversion.
    out = Vector(1.0f, 1.0f, 1.0f, 1.0f);
    if (const TEnvelopeVector* curve = GetCurve())
        curve->Evaluate(State, out);
}
