/*
 * Sums comfort from placed items, direct amounts and the global inventory into per-class states,
 * then into one shelter total. The entry points change a class's uncapped sources, call Update on
 * that state to refresh its capped value, and finish with RecomputeShelterComfort, which reads
 * just the capped values. That order matters: a source changed without Update would leave the
 * total stale. Inventory comfort is rebuilt from scratch on a change, while placed items are added
 * and subtracted one by one.
 */
#include "Ostrak/Shelter/OstrakSceneComfort.h"

#include "Core/GameConsole.h"
#include "Ostrak/Data/OstrakComfortConfig.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Flow/OstrakAchievementTracker.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Items/OstrakInventoryElement.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
// Comfort (without that of these classes) at which the achievement unlocks.
constexpr float COMFORT_ACHIEVEMENT_LEVEL = 27.0f;

// The item definition of a placed item when it gives comfort.
const OstrakItemElementConfig* ComfortDefinition(const OstrakGameEntity* item)
{
    const char* path = item ? item->GetTemplateFullName(false) : nullptr;
    const OstrakItemElementConfig* definition = path ? gOstrakItemConfig.GetShelterItemConfigWithName(path) : nullptr;
    // A zero modifier counts as no definition, so adding and removing skip the same items.
    return definition && definition->ComfortModifier != 0.0f ? definition : nullptr;
}
}  // namespace

void OstrakComfortClassState::Update()
{
    // The sources stay uncapped so that a removal comes out right. With a cap of 10, 8 from items
    // and 5 from the inventory give 10; taking away an item worth 4 then gives 4 + 5 = 9, not 6.
    Comfort = FromItems + FromInventory;
    if (const OstrakComfortClassEntry* entry = gOstrakComfortConfig.FindComfortClass(ClassName))
        if (Comfort > static_cast<float>(entry->MaxComfort))
            Comfort = static_cast<float>(entry->MaxComfort);
}

int OstrakComfortClassState::FindItem(const OstrakGameEntity* item) const
{
    for (int i = 0; i < Items.Size(); ++i)
        if (Items[i].Key == item)
            return i;
    return -1;
}

OstrakComfortInventoryListener::~OstrakComfortInventoryListener()
{
    if (Registered)
        gOstrakGlobalState.GlobalInventory.RemoveChangeListener(this);
}

void OstrakComfortInventoryListener::Register()
{
    if (Registered)
        return;
    gOstrakGlobalState.GlobalInventory
        .AddChangeListener<OstrakComfortInventoryListener, &OstrakComfortInventoryListener::OnInventoryChanged>(this);
    Registered = true;
}

void OstrakComfortInventoryListener::OnInventoryChanged(int) { Scene->RecountInventoryComfort(); }

// ---- The scene's side.

OstrakComfortClassState* OstrakScene::FindComfortClassState(const NameString& className)
{
    for (OstrakComfortClassState& state : ComfortClasses)
        if (state.ClassName == className)
            return &state;
    return nullptr;
}

OstrakComfortClassState& OstrakScene::GetOrAddComfortClassState(const NameString& className)
{
    if (OstrakComfortClassState* state = FindComfortClassState(className))
        return *state;
    OstrakComfortClassState state;
    state.ClassName = className;
    ComfortClasses.Add(state);
    // Returns the stored element, since the local copy dies here. Callers finish with the
    // reference before asking for another class, which may grow the array.
    return ComfortClasses[ComfortClasses.Size() - 1];
}

void OstrakScene::AddComfortItem(OstrakGameEntity* item)
{
    const OstrakItemElementConfig* definition = ComfortDefinition(item);
    if (!definition)
        return;
    OstrakComfortClassState& state = GetOrAddComfortClassState(definition->ComfortClass);
    // An item already listed adds nothing, so repeated calls for one item are harmless to the sum.
    if (state.FindItem(item) < 0)
    {
        OstrakComfortItem entry;
        entry.Item = item;
        entry.Key = item;
        state.Items.Add(entry);
        state.FromItems += definition->ComfortModifier;
        state.Update();
    }
    RecomputeShelterComfort();
}

void OstrakScene::RemoveComfortItem(OstrakGameEntity* item)
{
    const OstrakItemElementConfig* definition = ComfortDefinition(item);
    OstrakComfortClassState* state = definition ? FindComfortClassState(definition->ComfortClass) : nullptr;
    const int index = state ? state->FindItem(item) : -1;
    if (index < 0)
        return;
    // The entry goes together with its modifier, so a second removal finds no index and subtracts
    // nothing.
    state->Items.Remove(index);
    state->FromItems -= definition->ComfortModifier;
    state->Update();
    RecomputeShelterComfort();
}

void OstrakScene::AddComfort(const NameString& className, float amount)
{
    OstrakComfortClassState& state = GetOrAddComfortClassState(className);
    // Leaves no entry in Items, so repeated calls add up and RemoveComfortItem can't take the
    // amount back; a negative amount lowers the sum.
    state.FromItems += amount;
    state.Update();
    RecomputeShelterComfort();
}

void OstrakScene::RecountInventoryComfort()
{
    for (OstrakComfortClassState& state : ComfortClasses)
    {
        // States outlive their items, so all are zeroed first; otherwise a class whose last
        // element left the inventory would keep its old comfort.
        state.FromInventory = 0.0f;
        state.Update();
    }
    const OstrakInventoryContainer& inventory = gOstrakGlobalState.GlobalInventory;
    for (int i = 0; i < inventory.Elements.Size(); ++i)
    {
        const OstrakInventoryElement& element = inventory.GetElement(i);
        const OstrakItemElementConfig* definition = element.GetDefinition();
        if (!definition || definition->ComfortModifier == 0.0f)
            continue;
        OstrakComfortClassState& state = GetOrAddComfortClassState(definition->ComfortClass);
        // A stack counts per piece: 3 pieces with a modifier of 2 add 6. The cap applies to
        // Comfort in Update, not to this sum.
        state.FromInventory += static_cast<float>(element.GetCount()) * definition->ComfortModifier;
        state.Update();
    }
    RecomputeShelterComfort();
}

void OstrakScene::RecomputeShelterComfort()
{
    static const NameString quena("Quena"), child("Child");
    const float old = ShelterComfort;
    float total = 0.0f, excluded = 0.0f;
    for (const OstrakComfortClassState& state : ComfortClasses)
    {
        total += state.Comfort;
        if (state.ClassName == quena || state.ClassName == child)
            excluded += state.Comfort;
    }
    ShelterComfort = total;
    if (ShelterComfort != old)
        GameConsole::Print(0, 0, "New Shelter COMFORT: %f", static_cast<double>(ShelterComfort));
    // The two classes count towards the shelter but not here: a total of 30 with 4 from them
    // leaves 26, below the level.
    if (ShelterComfort - excluded >= COMFORT_ACHIEVEMENT_LEVEL)
        gOstrakAchievementTracker.UnlockAchievement("ACHIEVE_COMFORT_LEVEL");
}

void OstrakScene::StartInventoryComfort()
{
    if (!ComfortListener)
        ComfortListener = new OstrakComfortInventoryListener(this);
    // Register ignores repeats, so this method may run again. The recount after it picks up what
    // the inventory held before the listener joined.
    ComfortListener->Register();
    RecountInventoryComfort();
}
