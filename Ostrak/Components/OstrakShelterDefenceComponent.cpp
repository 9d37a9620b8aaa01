/*
 * Moves a fortification spot between its three states and keeps what depends on the state in step
 * with it. An event sets State, then the base child's preset and the two static lists are
 * refreshed from it; completion also applies the item's effects to the home and the scene. Adding
 * to a host and loading run the same refresh after SyncBase, which captures or recreates the
 * child. The static queries walk the free list, match spots to an item by template name and test
 * reachability through PathExists.
 */
#include "Ostrak/Components/OstrakShelterDefenceComponent.h"

#include <cstring>

#include "Core/GameConsole.h"
#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakShelter.h"

namespace
{
typedef RTTIPropertyDynarray<RTTIPropertyUnsignedChar> ByteArray;

const char* const BASE_CHILD = "~Base";

void RemoveFrom(DynArray<OstrakShelterDefenceComponent*>& list, OstrakShelterDefenceComponent* component)
{
    // Runs backwards so that a removal never shifts an entry that is still to be checked; a
    // component that is not listed is simply left alone.
    for (int i = list.Size() - 1; i >= 0; --i)
        if (list[i] == component)
            list.Remove(i);
}

bool Contains(const DynArray<OstrakShelterDefenceComponent*>& list, const OstrakShelterDefenceComponent* component)
{
    for (const OstrakShelterDefenceComponent* entry : list)
        if (entry == component)
            return true;
    return false;
}

// Whether the spot's entity was made from the item's shelter template.
bool IsSpotOf(const OstrakShelterDefenceComponent* spot, const OstrakItemElementConfig& item)
{
    Entity* host = spot->GetOwnerEntity();
    if (!host)
        return false;
    // An item's ShelterItemName holds the full template name of the spots it can be built on.
    // strcmp must not be given null, so a missing template name is compared as empty text.
    const char* name = host->GetTemplateFullName(false);
    return std::strcmp(name ? name : "", item.ShelterItemName.GetTextSafe()) == 0;
}
}  // namespace

DynArray<OstrakShelterDefenceComponent*> OstrakShelterDefenceComponent::NotConstructedDefences;
DynArray<OstrakShelterDefenceComponent*> OstrakShelterDefenceComponent::UnfinishedDefences;
bool (*OstrakShelterDefenceComponent::PathExists)(Entity*, Entity*) = &OstrakShelterDefenceComponent::DefaultPathExists;

RTTI_IMPLEMENT_CLASS(OstrakShelterDefenceComponentConfig, OstrakComponentConfig,
                     "A spot of the shelter where a fortification is built")

void OstrakShelterDefenceComponentConfig::RegisterProperties(RTTIPropertyManager* m)
{
    m->AddBoolProperty("LastDefense", &OstrakShelterDefenceComponentConfig::LastDefense, 0, nullptr,
                       "May only be built as the last unfinished defence");
}

OstrakComponent* OstrakShelterDefenceComponentConfig::CreateComponent()
{
    // The component keeps this raw pointer and reads LastDefense through it in FindBuildableSpots,
    // so the config has to outlive it.
    return new OstrakShelterDefenceComponent(this);
}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakShelterDefenceComponent, OstrakComponent,
                              "The construction state of a fortification spot")

void OstrakShelterDefenceComponent::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakShelterDefenceComponent C;
    // Only these three values are reflected. DefenceConfig comes from the constructor, and
    // membership of the lists is worked out again from State by UpdateLists.
    m->AddEnumProperty("State", &C::State, 0, nullptr, "0 not constructed, 1 during construction, 2 constructed");
    m->AddNameStringProperty("BaseTemplate", &C::BaseTemplate, 0, nullptr, "Template of the \"~Base\" child");
    m->AddMemberProperty<ByteArray>("BaseBuffer", &C::BaseBuffer, 0, nullptr, "The \"~Base\" child's own state");
}

OstrakShelterDefenceComponent::OstrakShelterDefenceComponent(OstrakShelterDefenceComponentConfig* config)
    : OstrakComponent(config), DefenceConfig(config)
{
    // The same three ids that HandleEvent treats itself; other events go on to the base class
    // there.
    EventList.Add(OSTRAK_EVENT_BEGINDEFENCECONSTRUCTION);
    EventList.Add(OSTRAK_EVENT_COMPLETEDEFENCECONSTRUCTION);
    EventList.Add(OSTRAK_EVENT_CANCELDEFENCECONSTRUCTION);
}

OstrakShelterDefenceComponent::~OstrakShelterDefenceComponent()
{
    // A component destroyed without leaving its host never stays listed.
    LeaveLists();
}

Entity* OstrakShelterDefenceComponent::GetOwnerEntity() const
{
    // Null while the component is on no host. IsSpotOf rejects such a spot, which is why the
    // queries can use the owner afterwards without a check of their own.
    return GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
}

const char* OstrakShelterDefenceComponent::GetPresetName(uint32_t state)
{
    switch (state)
    {
        case OSTRAK_DEFENCESTATE_CONSTRUCTED:
            return "Complete";
        case OSTRAK_DEFENCESTATE_DURINGCONSTRUCTION:
            return "Crafting";
        case OSTRAK_DEFENCESTATE_NOTCONSTRUCTED:
            return "Default";
        default:
            return "";
    }
}

void OstrakShelterDefenceComponent::UpdateLists()
{
    // A free spot also counts as unfinished, so it stands in both lists. State 0 gives both, 1
    // only UnfinishedDefences, 2 neither; a cancelled construction (1 back to 0) therefore rejoins
    // the free list while staying in the other. The Contains checks make repeated calls harmless.
    const bool free = State == OSTRAK_DEFENCESTATE_NOTCONSTRUCTED;
    const bool unfinished = State < OSTRAK_DEFENCESTATE_CONSTRUCTED;
    if (free && !Contains(NotConstructedDefences, this))
        NotConstructedDefences.Add(this);
    if (!free)
        RemoveFrom(NotConstructedDefences, this);
    if (unfinished && !Contains(UnfinishedDefences, this))
        UnfinishedDefences.Add(this);
    if (!unfinished)
        RemoveFrom(UnfinishedDefences, this);
}

void OstrakShelterDefenceComponent::LeaveLists()
{
    RemoveFrom(NotConstructedDefences, this);
    RemoveFrom(UnfinishedDefences, this);
}

// ---------------------------------------------------------------------------
// Lifecycle

void OstrakShelterDefenceComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    // SyncBase goes first because it may create the child, and the preset can only be set on a
    // child that exists. All these steps reach the entity through GetMyHost, so they follow the
    // base class call.
    SyncBase();
    UpdateBaseAppearance();
    UpdateLists();
    if (auto* owner = dynamic_cast<OstrakGameEntity*>(GetOwnerEntity()))
        owner->SetSavable(true);
}

void OstrakShelterDefenceComponent::OnRemoveFromHost(OstrakComponentHost* host)
{
    // Unlisted before the base class handles the removal, so the static queries no longer meet the
    // spot while it is being detached.
    LeaveLists();
    OstrakComponent::OnRemoveFromHost(host);
}

void OstrakShelterDefenceComponent::OnAfterDeserialize(uint32_t flags)
{
    OstrakComponent::OnAfterDeserialize(flags);
    // State loaded without a host stays as plain data; OnAddToHost makes the same three updates
    // once there is an entity to work on.
    if (!GetMyHost())
        return;
    SyncBase();
    UpdateLists();
    UpdateBaseAppearance();
}

void OstrakShelterDefenceComponent::SyncBase()
{
    Entity* host = GetOwnerEntity();
    if (!host)
        return;
    // A child already present takes precedence over the stored data: its current state replaces
    // BaseBuffer and BaseTemplate, even just after a load. Only a host without the child is
    // rebuilt from them.
    if (Entity* base = host->GetChildByName(BASE_CHILD))
    {
        // The first call, with a null buffer, only yields the size; the second writes into the
        // buffer once it has been resized to fit.
        const uint32_t size = base->SolidSerialize(nullptr, 1);
        BaseBuffer.Resize(static_cast<int>(size));
        if (size > 0)
            base->SolidSerialize(reinterpret_cast<char*>(BaseBuffer.GetData()), 1);
        const char* name = base->GetTemplateFullName(false);
        BaseTemplate = NameString(name ? name : "");
        return;
    }
    // Neither a child nor a recorded template: the spot has no base, and the appearance update
    // then does nothing.
    if (BaseTemplate.IsEmpty())
        return;
    // The child is made from its template first, then the captured state is laid over it. With an
    // empty buffer it stays as the template made it.
    Entity* base = gEntityManager.CreateEntityInGame(BaseTemplate.GetText(), host, Matrix::ONE, 0);
    if (base && BaseBuffer.Size() > 0)
    {
        const char* data = reinterpret_cast<const char*>(BaseBuffer.GetData());
        base->SolidDeserialize(data, data + BaseBuffer.Size(), 1);
    }
}

void OstrakShelterDefenceComponent::UpdateBaseAppearance()
{
    Entity* host = GetOwnerEntity();
    Entity* base = host ? host->GetChildByName(BASE_CHILD) : nullptr;
    // The type test guards the static_cast below, since a base child need not be a mesh entity;
    // any other kind keeps its look.
    if (!base || !TemplateRegister::GetInstance().IsA(base->GetTypeId(), ENTITY_MESH))
        return;
    static_cast<MeshEntity*>(base)->SetShaderPreset(GetPresetName(State));
}

// ---------------------------------------------------------------------------
// Construction

void OstrakShelterDefenceComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data,
                                                void* result)
{
    // A transition whose condition fails is reported and made all the same.
    switch (eventId)
    {
        case OSTRAK_EVENT_BEGINDEFENCECONSTRUCTION:
            AssertionCheck(State == OSTRAK_DEFENCESTATE_NOTCONSTRUCTED, "State == OSTRAK_DEFENCESTATE_NOTCONSTRUCTED",
                           __FILE__, __LINE__);
            // State has to change before the two updates, because both read it. The other
            // transitions follow the same order.
            State = OSTRAK_DEFENCESTATE_DURINGCONSTRUCTION;
            UpdateBaseAppearance();
            UpdateLists();
            break;
        case OSTRAK_EVENT_CANCELDEFENCECONSTRUCTION:
            AssertionCheck(State == OSTRAK_DEFENCESTATE_DURINGCONSTRUCTION,
                           "State == OSTRAK_DEFENCESTATE_DURINGCONSTRUCTION", __FILE__, __LINE__);
            State = OSTRAK_DEFENCESTATE_NOTCONSTRUCTED;
            UpdateBaseAppearance();
            UpdateLists();
            break;
        case OSTRAK_EVENT_COMPLETEDEFENCECONSTRUCTION:
            AssertionCheck(State == OSTRAK_DEFENCESTATE_DURINGCONSTRUCTION,
                           "State == OSTRAK_DEFENCESTATE_DURINGCONSTRUCTION", __FILE__, __LINE__);
            State = OSTRAK_DEFENCESTATE_CONSTRUCTED;
            UpdateBaseAppearance();
            // Called from this event alone. Loading or re-adding a constructed spot does not come
            // through here, so it does not raise the home's value a second time.
            ApplyCompletionEffects();
            UpdateLists();
            break;
        default:
            OstrakComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}

void OstrakShelterDefenceComponent::ApplyCompletionEffects()
{
    Entity* host = GetOwnerEntity();
    const char* templateName = host ? host->GetTemplateFullName(false) : nullptr;
    // The way back from spot to item: the host's template name is looked up among the items'
    // shelter templates. Without a matching item the spot still becomes constructed, but has no
    // further effect.
    const OstrakItemElementConfig* item = gOstrakItemConfig.GetShelterItemConfigWithName(templateName ? templateName : "");
    if (!item)
        return;
    if (gOstrakScene)
        if (auto* home = dynamic_cast<OstrakItemEntity*>(gOstrakScene->GetHomeEntity()))
        {
            const NameString defense("Defense");
            // The boost is added to the current value, so several defences accumulate: a home at
            // 10 that gains a DefenseBoost of 5 and then one of 3 ends at 18. The dependent
            // parameters are solved after the new value is set.
            const float value = home->GetParameterValue(defense, nullptr);
            home->SetParameterValue(defense, 2147483647, value + static_cast<float>(item->DefenseBoost));
            home->SolveParameterDependency(false);
        }
    if (item->ItemToDeactivate.IsEmpty())
        return;
    DynArray<Entity*> named;
    gEntityManager.FindEntitiesContainingName(item->ItemToDeactivate.GetText(), named);
    for (Entity* entity : named)
    {
        // The search also returns names that merely contain the text: looking for "Window1" can
        // bring up "Window10" too. Only an exact match is deactivated, and the loop ends after the
        // first one.
        if (std::strcmp(entity->GetNameText(), item->ItemToDeactivate.GetText()) != 0)
            continue;
        if (auto* deactivated = dynamic_cast<OstrakItemEntity*>(entity))
            deactivated->SetCollidingWithConstruction(false);
        if (gOstrakScene)
        {
            if (auto* game = dynamic_cast<OstrakGameEntity*>(entity))
                gOstrakScene->ScheduleKill(game);
            gOstrakScene->UpdateRoomOccupation();
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// Spot queries

bool OstrakShelterDefenceComponent::DefaultPathExists(Entity* from, Entity* to)
{
    // Without a scene, a shelter or either entity no path can be asked for, and the spot counts as
    // unreachable.
    Ostrak* shelter = gOstrakScene ? gOstrakScene->GetShelter() : nullptr;
    if (!shelter || !from || !to)
        return false;
    DynArray<OstrakPathPoint> path;
    // Runs from one entity's position to the other's (v[3] is the matrix's translation). The path
    // itself is dropped; only whether it was found matters.
    return shelter->FindPath(from->GetGlobalLocationMatrix().v[3], to->GetGlobalLocationMatrix().v[3], path, 0, false,
                             nullptr, 1.0f, nullptr, -1, nullptr);
}

int32_t OstrakShelterDefenceComponent::FindBuildableSpots(const OstrakItemElementConfig& item, Entity* dweller,
                                                          bool* noSpot)
{
    int32_t sum = 0;
    if (noSpot)
        *noSpot = true;
    for (int i = 0; i < NotConstructedDefences.Size(); ++i)
    {
        OstrakShelterDefenceComponent* spot = NotConstructedDefences[i];
        if (!IsSpotOf(spot, item))
            continue;
        // The spot is itself unfinished, so a count of 1 means that it is the only one left. With
        // 2 or more the answer is 0 at once, whatever was summed before, and noSpot false tells
        // the caller that a spot exists but has to wait.
        if (spot->DefenceConfig && spot->DefenceConfig->LastDefense && UnfinishedDefences.Size() > 1)
        {
            if (noSpot)
                *noSpot = false;
            return 0;
        }
        // Counts the reachable spots: of three matching spots with two reachable the result is 2.
        // If none is reachable, noSpot keeps its initial true.
        sum += PathExists(dweller, spot->GetOwnerEntity()) ? 1 : 0;
    }
    if (sum != 0 && noSpot)
        *noSpot = false;
    return sum;
}

// Counts by template alone; neither reachability nor the LastDefense rule is considered, so the
// result can be above zero where FindBuildableSpots returns 0.
uint32_t OstrakShelterDefenceComponent::CountNotConstructed(const OstrakItemElementConfig& item)
{
    uint32_t count = 0;
    for (const OstrakShelterDefenceComponent* spot : NotConstructedDefences)
        if (IsSpotOf(spot, item))
            ++count;
    return count;
}

Entity* OstrakShelterDefenceComponent::FindNearestSpot(const OstrakItemElementConfig& item, Entity* dweller)
{
    Entity* best = nullptr;
    for (int i = 0; i < NotConstructedDefences.Size(); ++i)
    {
        OstrakShelterDefenceComponent* spot = NotConstructedDefences[i];
        Entity* host = spot->GetOwnerEntity();
        // IsSpotOf comes first: it is cheaper than a path search and rules out a null host before
        // PathExists and the name comparison use it.
        if (!IsSpotOf(spot, item) || !PathExists(dweller, host))
            continue;
        // Plain text order, so "Spot10" comes before "Spot2". The choice does not depend on the
        // order in which the spots joined the list, except that among equal names the earlier
        // entry stays.
        if (!best || std::strcmp(host->GetNameText(), best->GetNameText()) < 0)
            best = host;
    }
    return best;
}
