#include "Engine/Effects/SFXEntity.h"

#include <tinyxml.h>

#include "Core/RTTIPropertyManager.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "Engine/Scene/EntityTemplateRegister.h"

namespace
{
[[maybe_unused]] const bool SFXTypeRegistered =
    (TemplateRegister::GetInstance().Register(ENTITY_SFX, ENTITY_NULL, "SFXTemplate"), true);
}  // namespace

RTTI_IMPLEMENT_CLASS(SFXTemplate, EntityTemplate, "Template of placed effects")

const char* const SFXTemplate::ActivityTimerNames[] = {"Gameplay", "System", "Game", nullptr};

void SFXTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef SFXTemplate C;
    m->AddByteEnumProperty("Activity timer", &C::ActivityTimer, PROP_HASVALUENAMES,
                           const_cast<void*>(static_cast<const void*>(ActivityTimerNames)), "Clock of the effect");
    m->AddBoolProperty("Offscreen processing", &C::OffscreenProcessing, 0, nullptr,
                       "The effect runs on while it is not drawn");
    m->AddFloatProperty("Activation at start delay", &C::ActivationAtStartDelay, 0, nullptr,
                        "Seconds between initialisation and the start");
    m->AddBoolProperty("Constant BoundingBox Update Enabled", &C::ConstantBoundingBoxUpdateEnabled, 0, nullptr,
                       "The bounds keep following the running effect");
    m->AddBoolProperty("Use FSE SFX Color Multiplier", &C::UseSFXColorMultiplier, 0, nullptr,
                       "Elements may take the scene's effect colour");
}

SFXTemplate::SFXTemplate()
{
    Type = ENTITY_SFX;
    WireframeColor = HDRColor(255, 0, 255, 255, 1.0f);
}

SFXTemplate::~SFXTemplate()
{
    // Running effects read the elements on the render thread.
    if (gBrenilRenderer.IsThreadInterfaceInitialized())
        gBrenilRenderer.FlushTasks(true);
    Definition.ForEachElementDefinition(true);
}

void SFXTemplate::AddResourceFlags(uint32_t flags)
{
    EntityTemplate::AddResourceFlags(flags);
    Definition.AddResourceFlags(flags);
}

uint32_t SFXTemplate::GetContextFlags() const
{
    static const uint32_t Clocks[] = {4, 8, 0};
    uint32_t flags = ActivityTimer < 3 ? Clocks[ActivityTimer] : 0;
    if (!OffscreenProcessing)
        flags |= 16;
    return flags;
}

uint32_t SFXTemplate::SolidSerialize(char* buffer, uint32_t flags)
{
    const uint32_t own = EntityTemplate::SolidSerialize(buffer, flags);
    return own + Definition.SolidSerialize(buffer ? buffer + own : nullptr, flags);
}

uint32_t SFXTemplate::SolidDeserialize(const char* buffer, const char* end, uint32_t flags)
{
    const uint32_t own = EntityTemplate::SolidDeserialize(buffer, end, flags);
    if (own == RTTI_READ_FAILED)
        return RTTI_READ_FAILED;
    const uint32_t definition = Definition.SolidDeserialize(buffer ? buffer + own : nullptr, end, flags);
    return definition == RTTI_READ_FAILED ? RTTI_READ_FAILED : own + definition;
}

void SFXTemplate::WriteXML(TiXmlElement* element, uint32_t flags)
{
    EntityTemplate::WriteXML(element, flags);
    auto* child = new TiXmlElement("SFXDefinition");
    Definition.WriteXML(child, flags);
    element->LinkEndChild(child);
}

void SFXTemplate::ReadXML(TiXmlElement* element, uint32_t flags)
{
    EntityTemplate::ReadXML(element, flags);
    if (TiXmlElement* child = element ? element->FirstChildElement("SFXDefinition") : nullptr)
        Definition.ReadXML(child, flags);
}

Entity* SFXTemplate::CreateEntity() { return new SFXEntity(); }

RTTI_IMPLEMENT_CLASS(SFXEntity, Entity, "Placed effect")

void SFXEntity::RegisterProperties(RTTIPropertyManager*) {}
