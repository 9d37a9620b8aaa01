/*
 * Makes template type 769 known to the engine, publishes the template's fields and its list
 * records as named properties, and keeps live entities in step with its AI constants. Registration
 * runs during static initialisation, before any template is built. A load passes through
 * OnBeforeDeserialize, which empties three of the lists, and ends in OnAfterDeserialize, which
 * pushes the constants to entities already alive; a property edit reaches the same push through
 * OnPropertyChanged. The component configurations are held as raw pointers that the template owns,
 * so the methods that walk them allow for null entries.
 */
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"

#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Entities/OstrakGameEntity.h"

namespace
{
// Drops the const so that a name table fits the untyped, non-const argument of AddEnumProperty.
void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

// Returns a bool only so that the constant below can be initialised by calling it. The assertion
// requires that no other class has claimed the type number yet.
bool RegisterTemplateType()
{
    BR_ASSERT(TemplateRegister::GetInstance().GetClassName(OSTRAK_ENTITY_GAMEENTITY) == nullptr &&
              "entry.className==NULL");
    TemplateRegister::GetInstance().Register(OSTRAK_ENTITY_GAMEENTITY, ENTITY_COMPOUND, "OstrakGameEntityTemplate");
    return true;
}
[[maybe_unused]] const bool OstrakGameEntityTemplateTypeRegistered = RegisterTemplateType();
}  // namespace

// ---------------------------------------------------------------------------
// Records

RTTI_IMPLEMENT_RECORD(OstrakTagEntry, nullptr)

void OstrakTagEntry::RegisterProperties(RTTIPropertyManager* m)
{
    m->Inline = true;
    m->AddNameStringProperty("Tag", &OstrakTagEntry::Tag, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakAIConstantEntry, nullptr)

void OstrakAIConstantEntry::RegisterProperties(RTTIPropertyManager* m)
{
    m->Inline = true;
    m->AddNameStringProperty("Name", &OstrakAIConstantEntry::Name, 0, nullptr, nullptr);
    m->AddNameStringProperty("Value", &OstrakAIConstantEntry::Value, 0, nullptr, nullptr);
}

RTTI_IMPLEMENT_RECORD(OstrakPreservedAIValueEntry, nullptr)

void OstrakPreservedAIValueEntry::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddNameStringProperty("Name", &OstrakPreservedAIValueEntry::Name, 0, nullptr, nullptr);
    m->AddNameStringProperty("Value", &OstrakPreservedAIValueEntry::Value, 0, nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Template

const char* const OstrakGameEntityTemplate::MoraleEntityNames[] = {
    "Unknown", "Soldier", "Bandit", "Civilian", "DefencelessVictim", "Quest", "MAX", nullptr};

RTTI_IMPLEMENT_CLASS(OstrakGameEntityTemplate, CompoundTemplate, nullptr)

void OstrakGameEntityTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakGameEntityTemplate C;
    m->AddNameStringProperty("Archetype Name", &C::ArchetypeName, 0, nullptr, nullptr);
    m->AddNameStringProperty("BehaviourTreeName", &C::BehaviourTreeName, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "AdditionalBehaviourTreeNames", &C::AdditionalBehaviourTreeNames, 0, nullptr, nullptr);
    m->AddBoolProperty("Savable", &C::Savable, 0, nullptr, nullptr);
    m->AddBoolProperty("SavableInShelter", &C::SavableInShelter, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakComponentConfig>>("Components", &C::Components,
                                                                                           0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTagEntry>>("AdditionalTags", &C::AdditionalTags,
                                                                                0x100000, nullptr, nullptr);
    m->AddBoolProperty("DestroyOnDeath", &C::DestroyOnDeath, 0, nullptr, nullptr);
    // OnPropertyChanged compares against this exact property name, so the two strings must change
    // together.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakAIConstantEntry>>("AIConstants", &C::AIConstants,
                                                                                       0, nullptr, nullptr);
    // The name table follows the order of OstrakMoraleEntity: index 2 is "Bandit" and
    // OSTRAK_MORALE_BANDIT is 2. A new category needs an entry at the same position in both, ahead
    // of the closing nullptr.
    m->AddEnumProperty("Morale Entity", &C::MoraleEntity, PROP_HASVALUENAMES, Names(MoraleEntityNames), nullptr);
    m->AddFloatProperty("MinAITickTimeInterval", &C::MinAITickTimeInterval, 0, nullptr, nullptr);
}

OstrakGameEntityTemplate::OstrakGameEntityTemplate()
{
    Type = OSTRAK_ENTITY_GAMEENTITY;
    ClearOwnedLists();
}

OstrakGameEntityTemplate::~OstrakGameEntityTemplate()
{
    ClearOwnedLists();
    // ClearOwnedLists does not touch this array, so it is emptied separately.
    AdditionalBehaviourTreeNames.Reset();
}

void OstrakGameEntityTemplate::ClearOwnedLists()
{
    // The array holds plain pointers, so the objects must be deleted before Reset drops the last
    // record of them. Deleting a null entry does nothing.
    for (OstrakComponentConfig* config : Components)
        delete config;
    Components.Reset();
    AdditionalTags.Reset();
    AIConstants.Reset();
}

void OstrakGameEntityTemplate::InvalidateSafePointers()
{
    CompoundTemplate::InvalidateSafePointers();
    for (OstrakComponentConfig* config : Components)
        if (config)
            config->InvalidateSafePointers();
}

void OstrakGameEntityTemplate::CheckInvalidated()
{
    CompoundTemplate::CheckInvalidated();
    for (OstrakComponentConfig* config : Components)
        if (config)
            config->CheckInvalidated();
}

void OstrakGameEntityTemplate::OnPropertyChanged(const char* propertyName)
{
    CompoundTemplate::OnPropertyChanged(propertyName);
    // A null name counts as a change to everything. A change to "Savable", for example, stops here
    // without visiting any entity.
    if (!propertyName || NameString(propertyName) == NameString("AIConstants"))
        SyncEntitiesAIConstants();
}

void OstrakGameEntityTemplate::OnBeforeDeserialize(uint32_t flags)
{
    CompoundTemplate::OnBeforeDeserialize(flags);
    // Deletes the current configurations, so a pointer to one must not be kept across a load.
    ClearOwnedLists();
}

void OstrakGameEntityTemplate::OnAfterDeserialize(uint32_t flags)
{
    CompoundTemplate::OnAfterDeserialize(flags);
    // Has to follow the load, since entities would otherwise synchronise against the list emptied
    // beforehand.
    SyncEntitiesAIConstants();
}

Entity* OstrakGameEntityTemplate::CreateEntity() { return new OstrakGameEntity(); }

void OstrakGameEntityTemplate::LoadDependencies()
{
    CompoundTemplate::LoadDependencies();
    for (OstrakComponentConfig* config : Components)
        if (config)
            config->PrefetchDependencies();
}

void OstrakGameEntityTemplate::SyncEntitiesAIConstants()
{
    // With no references counted, the walk over all live entities is skipped.
    if (ReferenceCount <= 0)
        return;
    // The walk covers entities of every template, so its cost grows with the whole live list. The
    // cast relies on CreateEntity making an OstrakGameEntity for this template.
    for (Entity* e = gEntityManager.GetFirstLiveEntity(); e; e = e->GetNextLive())
        if (e->GetTemplate() == this)
            static_cast<OstrakGameEntity*>(e)->SyncAIConstants();
}
