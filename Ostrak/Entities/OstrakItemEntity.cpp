/*
 * Implements the item entity of the shelter and scavenge scenes, and the template it is made from.
 * An entity keeps a list of named parameters, an inventory container, script-driven actions and
 * the workers using it. Parameter rules live in components: the methods here change a value or
 * send an event through Host, then send the solve event so that dependent levels follow. Config
 * definitions, looked up by item name or template path, drive consumed items, work modifiers and
 * night jobs. Events and script calls can destroy the entity, so methods hold a SafePointer to it
 * and stop when that becomes empty. Progress depends on being called in time: Init before use,
 * Update for actions, TickModifiers for work, and the day methods for daily resets.
 */
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Entities/OstrakItemEntity.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Components/OstrakAutoEquipComponent.h"
#include "Ostrak/Components/QVOstrakItemAction.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Engine/Framework/StringManager.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Psyche/OstrakStimulantsConfig.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakNewMovementCompoment.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakUIPanelInventory.h"

namespace
{
// The assertion demands that the type has no class name yet, so a second registration of the same
// type id is caught. The id is registered beneath OSTRAK_ENTITY_GAMEENTITY, and the IsA checks
// further down go by this register.
bool RegisterTemplateType()
{
    BR_ASSERT(TemplateRegister::GetInstance().GetClassName(OSTRAK_ENTITY_ITEMENTITY) == nullptr &&
              "entry.className==NULL");
    TemplateRegister::GetInstance().Register(OSTRAK_ENTITY_ITEMENTITY, OSTRAK_ENTITY_GAMEENTITY,
                                             "OstrakItemEntityTemplate");
    return true;
}
// Initialising this constant is what runs the registration, before main or when the module loads.
// Nothing reads the value, hence the attribute; removing the constant would leave the type
// unregistered.
[[maybe_unused]] const bool OstrakItemEntityTemplateTypeRegistered = RegisterTemplateType();

bool ContainsName(const DynArray<NameString>& names, const NameString& name)
{
    for (const NameString& n : names)
        if (n == name)
            return true;
    return false;
}

// Takes out one entry and leaves later repeats in place. ExcludedItems depends on this: two active
// items may exclude the same name, and ending one of them must not lift the exclusion made by the
// other.
void RemoveFirstName(DynArray<NameString>& names, const NameString& name)
{
    for (int i = 0; i < names.Size(); ++i)
        if (names[i] == name)
        {
            names.Remove(i);
            return;
        }
}

bool IsScavenge() { return gOstrakGameDelegate.IsScavenge(); }

void RemoveAllNames(DynArray<NameString>& names, const NameString& name)
{
    // Walks backwards because Remove shifts the later elements down; a forward walk would skip the
    // element that follows each removed one.
    for (int i = names.Size() - 1; i >= 0; --i)
        if (names[i] == name)
            names.Remove(i);
}

// Returns the index of the first influence whose name matches without regard to case, or -1 when
// there is none.
int FindInfluenceNoCase(const DynArray<OstrakItemElementConfigParameterInfluence>& list, const NameString& name)
{
    for (int i = 0; i < list.Size(); ++i)
        if (list[i].Name.EqualsNoCase(name))
            return i;
    return -1;
}

// A stepped effect's share may fall short of 1 by float rounding (twelve
// twelfths add up to 0.99999988).
constexpr float kWholeShare = 1.0f - 1e-5f;

// Turns an engine entity into an item entity after a check against the template register. Null and
// entities of other types both give null, so callers need one test before they use the result.
OstrakItemEntity* AsItem(Entity* entity)
{
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(entity);
}

typedef OstrakShelterItemParameterModifier Modifier;

// The sign of modifier.Value decides which bound is the goal: the maximum for a rising modifier,
// the minimum for a falling one. With Value 5 and a maximum of 80, a parameter at 79 is not
// fulfilled and one at 80 is. A modifier whose goal bound is disabled counts as fulfilled, because
// it has nothing left to reach.
bool IsFulfilled(const Modifier& modifier, const OstrakItemEntity& entity)
{
    const float value = entity.GetParameterValue(modifier.ParameterName);
    if (modifier.Value > 0.0f)
        return !(modifier.ModifierRangeMaxEnabled && value < modifier.ModifierActiveRangeMax);
    return !(modifier.ModifierRangeMinEnabled && value > modifier.ModifierActiveRangeMin);
}

// Tells whether the bound that IsFulfilled looks at exists at all. TickModifiers needs this to
// keep unbounded modifiers, which IsFulfilled reports as fulfilled, out of its "finished" result.
bool HasDirectionBound(const Modifier& modifier)
{
    return modifier.Value > 0.0f ? modifier.ModifierRangeMaxEnabled : modifier.ModifierRangeMinEnabled;
}

// Adds to the value and leaves the level alone, then has the dependency rules solved so that
// levels derived from the value catch up. Both steps send events, so callers must not rely on
// references into lists that the rules can change.
void AddToParameter(OstrakItemEntity& entity, const NameString& name, float amount)
{
    entity.SetParameterValue(name, OstrakItemEntity::KEEP_LEVEL, entity.GetParameterValue(name) + amount);
    entity.SolveParameterDependency(false);
}

// The worker's own template scales the effect, not the place where the work is done. The first
// entry for the parameter counts; a worker without an item template or without an entry gets 1,
// which leaves the effect as it is.
float WorkerMultiplier(const OstrakItemEntity& worker, const NameString& name)
{
    if (const OstrakItemEntityTemplate* t = worker.GetItemTemplate())
        for (const OstrakItemWorkerModifierMultiplierEntry& entry : t->WorkerMultipliers)
            if (entry.ParameterName == name)
                return entry.Multiplier;
    return 1.0f;
}

// Drops neighbouring repeats, so the first of each run stays: A A B A becomes A B A. The lists
// passed here collect one speech for each target, which puts the repeats of one modifier next to
// each other.
void DropRepeats(DynArray<NameString>& names)
{
    for (int i = names.Size() - 1; i > 0; --i)
        if (names[i] == names[i - 1])
            names.Remove(i);
}
}  // namespace

// ---------------------------------------------------------------------------
// Template

RTTI_IMPLEMENT_CLASS(OstrakItemEntityTemplate, OstrakGameEntityTemplate, nullptr)

void OstrakItemEntityTemplate::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemEntityTemplate C;
    m->SetClassVersion(2);
    m->AddBoolProperty("Climbable", &C::Climbable, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemEntityEquipmentEntry>>(
        "Equipment", &C::Equipment, 0, nullptr, "Starting contents of every entity made from this template");
    m->AddVectorProperty("Sound position offset", &C::SoundPositionOffset, 0x40, nullptr, nullptr);
    m->AddBoolProperty("CollidesWithConstruction", &C::CollidesWithConstruction, 0, nullptr, nullptr);
    m->AddBoolProperty("EnableRelocation", &C::EnableRelocation, 0, nullptr, nullptr);
    m->AddIntProperty("InventorySlots", &C::InventorySlots, 0, nullptr, "Container slots; -1 is unlimited");
    m->AddFloatProperty("LootFractureOnScavenge", &C::LootFractureOnScavenge, 0, nullptr, nullptr);
    m->AddNameStringProperty("ItemActionBTreeTemplate", &C::ItemActionBTreeTemplate, 0, nullptr, nullptr);
    m->AddNameStringProperty("ItemActionBTreeName", &C::ItemActionBTreeName, 0, nullptr, nullptr);
    m->AddBoolProperty("ReservableItemActionBTree", &C::ReservableItemActionBTree, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemEntityForcedParameterValueEntry>>(
        "ForcedParameters", &C::ForcedParameters, 0, nullptr, "Parameter values of fresh entities");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemWorkerModifierMultiplierEntry>>(
        "WorkerMultipliers", &C::WorkerMultipliers, 0, nullptr, "Multipliers of work effects");
    m->SetLastPropertyVersion(2);
}

OstrakItemEntityTemplate::OstrakItemEntityTemplate() { Type = OSTRAK_ENTITY_ITEMENTITY; }

// Gives back the reference that OnAfterDeserialize took on the action tree template.
OstrakItemEntityTemplate::~OstrakItemEntityTemplate()
{
    if (ActionTreeTemplate)
        ActionTreeTemplate->ReleaseResourceReference();
}

void OstrakItemEntityTemplate::OnAfterDeserialize(uint32_t flags)
{
    OstrakGameEntityTemplate::OnAfterDeserialize(flags);
    if (ItemActionBTreeTemplate.IsEmpty() || !gTemplateManager.IsInitialized())
        return;
    // The lookup's second argument is true unless bit 4 is set in the flags. A lookup that finds
    // nothing leaves the template held so far in place.
    EntityTemplate* found = gTemplateManager.FindTemplateByName(ItemActionBTreeTemplate.GetText(), (flags & 4) == 0);
    if (found && found != ActionTreeTemplate)
    {
        // The new template is referenced before the old one is released, and the same template
        // found again is skipped above. The object therefore holds exactly one reference however
        // often it is deserialized, which is what the destructor gives back.
        found->AddResourceReference();
        if (ActionTreeTemplate)
            ActionTreeTemplate->ReleaseResourceReference();
        ActionTreeTemplate = found;
    }
}

Entity* OstrakItemEntityTemplate::CreateEntity() { return new OstrakItemEntity(); }

// ---------------------------------------------------------------------------
// Entity reflection

RTTI_IMPLEMENT_CLASS(OstrakItemEntity, OstrakGameEntity, nullptr)

void OstrakItemEntity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemEntity C;
    typedef OstrakItemParameterEntry P;
    m->SetClassVersion(3);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemEntityEquipmentEntry>>(
        "Equipment", &C::Equipment, 0, nullptr, "Starting contents of this entity");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakInventoryContainer>>("EquipmentContainer",
                                                                                &C::EquipmentContainer, 2, nullptr,
                                                                                "The entity's own inventory");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<P>>("Parameters", &C::Parameters, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<P>>("ParametersOnDayBegin", &C::ParametersOnDayBegin,
                                                                    0, nullptr, nullptr);
    m->AddNameStringProperty("Story string", &C::StoryString, 0, nullptr, nullptr);
    m->AddNameStringProperty("Story image", &C::StoryImage, 0, nullptr, nullptr);
    m->SetLastPropertyVersion(3);
    m->AddBoolProperty("AlternateStoryItemIcon", &C::AlternateStoryItemIcon, 0, nullptr, nullptr);
    m->SetLastPropertyVersion(3);
    m->AddIntProperty("MaxUseCount", &C::MaxUseCount, 0, nullptr, nullptr);
    m->SetLastPropertyVersion(3);
    m->AddNameStringProperty("ReqTag", &C::ReqTag, 0, nullptr, nullptr);
    m->SetLastPropertyVersion(3);
    m->AddNameStringProperty("AddTagAfterUse", &C::AddTagAfterUse, 0, nullptr, nullptr);
    m->SetLastPropertyVersion(3);
    m->AddIntProperty("UseCount", &C::UseCount, 2, nullptr, nullptr);
    m->SetLastPropertyVersion(3);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Story Treasure Entities",
                                                                        &C::StoryTreasureEntities, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemEntityConsumptionMarker>>(
        "ConsumptionMarkers", &C::ConsumptionMarkers, 2, nullptr, nullptr);
    m->AddFloatProperty("Fuel", &C::Fuel, 2, nullptr, nullptr);
    m->AddFloatProperty("MaxFuel", &C::MaxFuel, 2, nullptr, nullptr);
    m->AddIntProperty("MaxReservations", &C::MaxReservations, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemStateEntry>>(
        "Activated Items", &C::ActivatedItems, 2, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("LockedStates", &C::LockedStates, 2, nullptr,
                                                                        nullptr);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Excluded items", &C::ExcludedItems, 2,
                                                                        nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemParameterModifierEntry>>(
        "ParameterModifiers", &C::ParameterModifiers, 2, nullptr, nullptr);
    m->AddBoolProperty("TurnedOn", &C::TurnedOn, 0, nullptr, nullptr);
    m->AddBoolProperty("ShelterSpecialDoor", &C::ShelterSpecialDoor, 0, nullptr, nullptr);
    m->AddBoolProperty("NearestActionIconMode", &C::NearestActionIconMode, 2, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("EquippedItems", &C::EquippedItems, 2, nullptr,
                                                                        nullptr);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("EquippedTools", &C::EquippedTools, 2, nullptr,
                                                                        nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakActionProgressEntry>>(
        "ActionsProgressArray", &C::ActionsProgressArray, 2, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyUnsignedShort>>("Story string Raw", &C::StoryStringRaw, 2,
                                                                           nullptr, "Raw story text, UTF-16");
    m->SetLastPropertyVersion(2);
}

// ---------------------------------------------------------------------------
// Construction and destruction

OstrakItemEntity::OstrakItemEntity()
{
    GroupMask |= OSTRAK_GROUP_ITEM;
    EquipmentContainer.SetOwner(this);
}

// Destroys an entity that nobody else holds. An entity with a parent, or the root itself, belongs
// to the entity manager and is left alone, so letting go of a script object cannot pull a live
// entity out of the scene.
void OstrakItemEntity::CollectLuaObject(OstrakItemEntity* entity)
{
    // Entities the manager holds hang in its tree (the root has no parent).
    if (!entity || entity->GetParent() || entity == gEntityManager.GetRootEntity())
        return;
    entity->Destroy();
}

// The scene's lists are cleared of this entity first, since they would otherwise keep a pointer to
// freed memory. The actions are owned here and deleted one by one; a slot may be null after
// RemoveAction, which delete accepts.
OstrakItemEntity::~OstrakItemEntity()
{
    if (gOstrakScene)
    {
        gOstrakScene->RemoveItemEntity(this);
        if (ComfortSource)
            gOstrakScene->RemoveComfortItem(this);
    }
    HideContextMenu();
    for (QVOstrakItemAction* action : Actions)
        delete action;
    Actions.Reset();
    SetStoryString(NameString());
}

// Template is held as a general pointer, so its type is checked before the cast. The result is
// null for an entity without a template or with one of another type, and the callers here test for
// that.
OstrakItemEntityTemplate* OstrakItemEntity::GetItemTemplate() const
{
    if (!Template || !TemplateRegister::GetInstance().IsA(Template->Type, OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntityTemplate*>(Template);
}

// An entity without an item template gets -1, the same value that means unlimited slots in a
// template.
int32_t OstrakItemEntity::GetInventorySlots() const
{
    const OstrakItemEntityTemplate* t = GetItemTemplate();
    return t ? t->InventorySlots : -1;
}

// The definition is looked up by the full name of the template, so entities made from one template
// share one definition. Without a template there is no path and the result is null; work,
// switching and time methods treat that as having no modifiers.
const OstrakItemElementConfig* OstrakItemEntity::GetShelterItemDefinition() const
{
    const char* path = Template ? GetTemplateFullName(false) : nullptr;
    return path ? gOstrakItemConfig.GetShelterItemConfigWithName(path) : nullptr;
}

// ---------------------------------------------------------------------------
// Lifecycle

void OstrakItemEntity::FillContainerFromEquipment()
{
    // The container is emptied first, so this rebuilds the contents instead of adding to them. The
    // entity's own entries go in before those of the template, and neither list replaces the
    // other.
    EquipmentContainer.Elements.Reset();
    AddEquipmentEntries(Equipment);
    if (const OstrakItemEntityTemplate* t = GetItemTemplate())
        AddEquipmentEntries(t->Equipment);
}

void OstrakItemEntity::AddEquipmentEntries(const DynArray<OstrakItemEntityEquipmentEntry>& entries)
{
    // Copied first: the list may be this entity's own and scripts may run.
    const DynArray<OstrakItemEntityEquipmentEntry> list(entries);
    for (const OstrakItemEntityEquipmentEntry& entry : list)
    {
        // An entry with a class draws one random item of that class, and the whole count goes to
        // that one item: a count of 3 gives three of the same thing, not three draws.
        const NameString item = entry.Class.IsEmpty() ? entry.Name : gOstrakItemConfig.GetRandomEntryOfClass(entry.Class);
        EquipmentContainer.AddItems(item, entry.Count);
    }
}

void OstrakItemEntity::AddItemsToContainer(const NameString& item, int count) { EquipmentContainer.AddItems(item, count); }

void OstrakItemEntity::UpdatePlacementBounds()
{
    const Entity* helper = GetChildByName("~PlacementHelper");
    if (!helper)
        return;
    // The box starts inside out, with its minimum at the largest float and its maximum at the
    // smallest, so the first expansion sets both corners. Starting from a zero box would wrongly
    // include the origin.
    BoundingBox4 box(Vector(3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f),
                     Vector(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f));
    box.Expand3D(helper->GetLocalBoundingBox(), helper->GetLocalLocationMatrix());
    PlacementBounds = box;
    PlacementBoundsSet = true;
}

// Sets up both new and loaded entities. The fresh-only steps fill in starting values and contents
// that a loaded entity already carries, while registration with the scene, the action tree and the
// final solve run for both.
void OstrakItemEntity::Init()
{
    const OstrakItemEntityTemplate* t = GetItemTemplate();
    // Read once, before the base Init runs, so the two fresh-only blocks act on the same answer
    // even if the base changes the flag in between.
    const bool fresh = !InitializedInThePast;
    if (fresh)
    {
        // A parameter that is not set reads as 0, which as a multiplier would wipe out what it
        // scales. Fresh entities therefore start with both multipliers at 1.
        SetParameterValue(NameString("ShotProbabilityMult"), KEEP_LEVEL, 1.0f);
        SetParameterValue(NameString("WeaponCooldownMult"), KEEP_LEVEL, 1.0f);
        FillContainerFromEquipment();
        if (!IsScavenge())
            if (const OstrakItemElementConfig* definition = GetShelterItemDefinition())
                for (const OstrakShelterItemParameterModifier& modifier : definition->ParamModifiers)
                    if (modifier.ParameterType == OstrakShelterItemParameterModifier::TYPE_CONSTANT)
                    {
                        // One constant modifier is enough to enter the item, and the break keeps a
                        // definition with several of them from being entered more than once for
                        // this entity. Entities that were initialised before skip this block.
                        gOstrakGlobalState.AddConstantGlobalItem(definition->Name);
                        break;
                    }
        EquipmentContainer.SlotCount = GetInventorySlots();
    }
    if (const OstrakItemElementConfig* definition = GetShelterItemDefinition())
    {
        for (const OstrakShelterItemParameterModifier& modifier : definition->ParamModifiers)
        {
            // Marks entities with at least one bounded work modifier, the kind that can reach a
            // goal. Triggered, constant and instant modifiers do not count here.
            const uint32_t type = modifier.ParameterType;
            if ((type == OstrakShelterItemParameterModifier::TYPE_WORKED ||
                 type == OstrakShelterItemParameterModifier::TYPE_LOCAL ||
                 type == OstrakShelterItemParameterModifier::TYPE_LOCAL_RECOVERY) &&
                (modifier.ModifierRangeMinEnabled || modifier.ModifierRangeMaxEnabled))
                FulfilParameterModifiers = true;
        }
        // ComfortSource records that the scene holds this entity as a comfort item. It keeps a
        // repeated Init from adding it twice, and the destructor reads it to know whether to take
        // it out again.
        if (definition->ComfortModifier != 0.0f && gOstrakScene && !ComfortSource)
        {
            gOstrakScene->AddComfortItem(this);
            ComfortSource = true;
        }
    }
    if (gLua.IsOpen())
    {
        // Item entities answer to the game entities' script class unless
        // the scripts give them more.
        gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
        gLua.RegisterClass("OstrakItemEntity", "OstrakGameEntity");
    }
    // The base Init can run scripts that destroy the entity. The SafePointer turns null in that
    // case, and the return keeps the rest of the method from touching freed members.
    SafePointer<OstrakItemEntity> self(this);
    OstrakGameEntity::Init();
    if (!self.Get())
        return;
    if (IsInGroups(OSTRAK_GROUP_DWELLER | OSTRAK_GROUP_ENEMY))
        Host.AddComponent(new OstrakAutoEquipComponent());
    EquipmentContainer.SetCharacter(IsInGroups(OSTRAK_GROUP_DWELLER));
    if (GetChildByName("~PlacementHelper"))
        UpdatePlacementBounds();
    // The action tree needs both names in the template: one finds the tree entity's template, the
    // other picks the tree inside it. The lookup comes before the creation so that a missing
    // template ends in the error message below.
    if (t && !t->ItemActionBTreeName.IsEmpty())
    {
        Entity* tree = nullptr;
        if (!t->ItemActionBTreeTemplate.IsEmpty() && gTemplateManager.FindTemplateByName(t->ItemActionBTreeTemplate.GetText(), true))
            tree = gEntityManager.CreateEntityInGame(t->ItemActionBTreeTemplate.GetText(), this, Matrix::ONE, 0);
        if (tree)
        {
            ItemActionTreeEntity = tree;
            AddAction("TreeItemAction");
            // SetTree exists on behaviour tree entities alone, so the type is checked before the
            // cast. A tree entity of another type still counts as the item's tree and gets the
            // action and the tag.
            if (TemplateRegister::GetInstance().IsA(tree->GetTypeId(), ENTITY_BEHAVIOUR_TREE))
                static_cast<BehaviourTreeEntity*>(tree)->SetTree(t->ItemActionBTreeName.GetText());
            AddTag(NameString("SmartItem"));
        }
        else
            GameConsole::PrintError(0, "ItemActionBTree from template: %s not found! In entity: %s",
                                    t->ItemActionBTreeTemplate.GetTextSafe(), GetName().GetTextSafe());
    }
    CollidingWithConstruction = t && t->CollidesWithConstruction;
    if (gOstrakScene)
    {
        gOstrakScene->AddItemEntity(this);
        InScene = true;
    }
    // A loaded entity may have been saved while its smart action ran. No action is running yet at
    // this point, so the tag is cleared.
    RemoveTag(NameString("RunningSmart"));
    if (fresh && t)
    {
        // Written late on purpose, so that the template has the last word over earlier values: a
        // forced ShotProbabilityMult of 0.5 replaces the 1 set at the top. The list is copied
        // because each write sends an event whose handlers may run other code.
        const DynArray<OstrakItemEntityForcedParameterValueEntry> forced(t->ForcedParameters);
        for (const OstrakItemEntityForcedParameterValueEntry& entry : forced)
            SetParameterValue(entry.ParameterName, KEEP_LEVEL, entry.ParameterValue);
    }
    // Values written above have not yet moved any levels. Solving brings the levels in line, and
    // morale is updated after that so that it sees the solved state.
    OstrakSolveParameterDependency solve;
    Host.SendEvent(OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY, &solve, true);
    Host.SendEvent(OSTRAK_EVENT_UPDATEMORALE, nullptr, true);
}

void OstrakItemEntity::Update()
{
    SafePointer<OstrakItemEntity> self(this);
    OstrakGameEntity::Update();
    if (!self.Get())
        return;
    // Actions run after the base update, and only if the entity survived it.
    UpdateActions();
}

void OstrakItemEntity::UpdateActions()
{
    SafePointer<OstrakItemEntity> self(this);
    // RemoveAction leaves a null slot instead of shrinking the list, so a loop that is in the
    // middle of Actions keeps its place. The empty slots are closed up here, where no pass of this
    // method has begun.
    for (int i = Actions.Size() - 1; i >= 0; --i)
        if (!Actions[i])
            Actions.Remove(i);
    // The size is read again each pass: actions added meanwhile run too.
    for (int i = 0; i < Actions.Size(); ++i)
    {
        if (QVOstrakItemAction* action = Actions[i])
            action->OnUpdate();
        // An action may destroy its own item. The check comes before the loop condition reads
        // Actions.Size() again, which would otherwise touch a freed object.
        if (!self.Get())
            return;
    }
}

void OstrakItemEntity::Die(const NameString& cause, int32_t a, int32_t b, float c)
{
    // Unequipping sends the entity through further code, so the loop tests before each slot
    // whether it still exists. The base Die comes first; slots are emptied and the menu refreshed
    // if the entity outlives it.
    SafePointer<OstrakItemEntity> self(this);
    OstrakGameEntity::Die(cause, a, b, c);
    for (uint32_t slot = 0; self.Get() && slot < uint32_t(OstrakCarriedItems::SLOT_COUNT); ++slot)
        UnequipSlot(slot);
    if (self.Get())
        RefreshContextMenu(false, false);
}

void OstrakItemEntity::Destroy()
{
    // Focus is given up while the entity is still whole, before the base class starts to take it
    // apart.
    if (Focused)
        SetFocus(false);
    OstrakGameEntity::Destroy();
}

void OstrakItemEntity::OnDayBegin()
{
    // The order is base class, action scripts, context menu, day event, then the daily reset of
    // parameters. Each stage can destroy the entity, so each is followed by a check before the
    // next one uses a member.
    SafePointer<OstrakItemEntity> self(this);
    OstrakGameEntity::OnDayBegin();
    for (int i = 0; self.Get() && i < Actions.Size(); ++i)
        if (QVOstrakItemAction* action = Actions[i])
            action->CallLua("OnDayBegin", 0);
    if (!self.Get())
        return;
    ShownActionsMask = -1;
    RefreshContextMenu(true, true);
    if (!self.Get())
        return;
    Host.SendEvent(OSTRAK_EVENT_DAYBEGIN, nullptr, false);
    if (self.Get())
        ResetGodModeParameters();
}

// Does two things, and the second does not depend on god mode. God mode sets the five bad states
// of a dweller to 0 and solves once for all of them.
void OstrakItemEntity::ResetGodModeParameters()
{
    if (gOstrakMainParams.GodMode && gOstrakScene && IsInGroups(OSTRAK_GROUP_DWELLER))
    {
        GameConsole::Print(1, 0, "GodMode Enabled");
        for (const char* name : {"Hungry", "Sick", "Wounded", "Depressed", "Tired"})
            SetParameterValue(NameString(name), KEEP_LEVEL, 0.0f);
        SolveParameterDependency(false);
    }
    // Runs on each call, god mode or not. Clearing the list lets each place give its instant work
    // effect to this worker again on the new day; see GiveWorkEffect.
    ReceivedWorkEffects.Reset();
}

void OstrakItemEntity::SkipTime(const OstrakSkipTimeInfo& info)
{
    SafePointer<OstrakItemEntity> self(this);
    OstrakGameEntity::SkipTime(info);
    for (int i = 0; self.Get() && i < Actions.Size(); ++i)
        if (QVOstrakItemAction* action = Actions[i])
        {
            // The arguments are pushed straight onto the script stack, so the scripts must be open
            // before the first push. The order of seconds, hours and flag is the order in which
            // the script function receives them, and the 3 in the call must match the number of
            // pushes.
            if (!gLua.IsOpen())
                break;
            gLua.PushFloat(info.Seconds);
            gLua.PushUnsigned(info.Hours);
            gLua.PushBool(info.Flag);
            action->CallLua("OnSkipTime", 3);
        }
}

void OstrakItemEntity::OnAfterDayBegin()
{
    SafePointer<OstrakItemEntity> self(this);
    OstrakGameEntity::OnAfterDayBegin();
    for (int i = 0; self.Get() && i < Actions.Size(); ++i)
        if (QVOstrakItemAction* action = Actions[i])
            action->CallLua("OnAfterDayBegin", 0);
    // The snapshot is taken after the base class and the action scripts, so changes they make at
    // the start of the day belong to the day's starting values.
    if (self.Get())
        StoreParametersOnDayBegin();
}

// ---------------------------------------------------------------------------
// Parameters

int OstrakItemEntity::FindParameterIndex(const NameString& name, bool create)
{
    // Names are compared exactly and the first match counts. With create set, the result is always
    // a valid index, which is why callers use it directly in Parameters[...] without a test.
    for (int i = 0; i < Parameters.Size(); ++i)
        if (Parameters[i].Name == name)
            return i;
    // Creating an entry can move the list to new memory. A reference to another parameter taken
    // before such a call must not be used after it.
    if (!create)
        return -1;
    // One record more, no doubling: parameter lists stay short.
    Parameters.SetMaxSize(Parameters.Size() + 1);
    OstrakItemParameterEntry entry;
    entry.Name = name;
    Parameters.Add(entry);
    return Parameters.Size() - 1;
}

bool OstrakItemEntity::IsParameterSet(const NameString& name) const
{
    for (const OstrakItemParameterEntry& entry : Parameters)
        if (entry.Name == name)
            return true;
    return false;
}

namespace
{
// Fills whichever outputs the caller asked for; null pointers are skipped. A missing entry gives 0
// for the value and for all outputs, so an unset parameter looks the same as one that is set to 0.
float ReadParameter(const OstrakItemParameterEntry* entry, int32_t* level, int32_t* previousLevel,
                    int32_t* levelChangeId, int32_t* levelChangeDay)
{
    if (level)
        *level = entry ? entry->Level : 0;
    if (previousLevel)
        *previousLevel = entry ? entry->PreviousLevel : 0;
    if (levelChangeId)
        *levelChangeId = entry ? entry->LevelChangeId : 0;
    if (levelChangeDay)
        *levelChangeDay = entry ? entry->LevelChangeDay : 0;
    return entry ? entry->Value : 0.0f;
}
}  // namespace

// Reads without creating the parameter. Since a missing one reads as 0, use IsParameterSet where
// the difference matters.
float OstrakItemEntity::GetParameterValue(const NameString& name, int32_t* level, int32_t* previousLevel,
                                          int32_t* levelChangeId, int32_t* levelChangeDay) const
{
    const OstrakItemParameterEntry* found = nullptr;
    for (const OstrakItemParameterEntry& entry : Parameters)
        if (entry.Name == name)
        {
            found = &entry;
            break;
        }
    return ReadParameter(found, level, previousLevel, levelChangeId, levelChangeDay);
}

// Takes a plain C string, and compares text so that no NameString has to be made. A null name and
// an unknown one both give level 0.
int32_t OstrakItemEntity::GetParameterLevel(const char* name) const
{
    if (!name)
        return 0;
    for (const OstrakItemParameterEntry& entry : Parameters)
        if (std::strcmp(entry.Name.GetTextSafe(), name) == 0)
            return entry.Level;
    return 0;
}

int32_t OstrakItemEntity::GetParameterLevelByNameString(const NameString& name) const
{
    int32_t level = 0;
    GetParameterValue(name, &level);
    return level;
}

// A multiplier that was never set must read as 1, not 0, so the entry is created with 1 on first
// use. The value is stored directly, without SetParameterValue, so this read sends no change event
// and does not raise ParameterWriteCount.
float OstrakItemEntity::GetParameterValueAsMultiplier(const NameString& name)
{
    if (!IsParameterSet(name))
        Parameters[FindParameterIndex(name, true)].Value = 1.0f;
    return GetParameterValue(name);
}

// Reads the snapshot made by StoreParametersOnDayBegin. A parameter created since then is not in
// it and reads as 0.
float OstrakItemEntity::GetParameterValueOnDayBegin(const NameString& name, int32_t* level, int32_t* previousLevel,
                                                    int32_t* levelChangeId, int32_t* levelChangeDay) const
{
    const OstrakItemParameterEntry* found = nullptr;
    for (const OstrakItemParameterEntry& entry : ParametersOnDayBegin)
        if (entry.Name == name)
            found = &entry;
    return ReadParameter(found, level, previousLevel, levelChangeId, levelChangeDay);
}

// Not const, because asking for the share of an unknown parameter creates its entry, with the
// default share.
float OstrakItemEntity::GetFragmentShare(const NameString& name)
{
    return Parameters[FindParameterIndex(name, true)].FragmentShare;
}

// Value and level are separate: the value is stored as given, and the level moves only when it is
// passed and differs. Going from level 2 to 3 stores 2 as the previous level, raises LevelChangeId
// by one and notes the day; passing 3 again changes none of these. Levels do not follow the value
// here; call SolveParameterDependency after the write for that.
void OstrakItemEntity::SetParameterValue(const NameString& name, int32_t level, float value)
{
    OstrakItemParameterEntry& entry = Parameters[FindParameterIndex(name, true)];
    entry.Value = value;
    if (level != KEEP_LEVEL && level != entry.Level)
    {
        entry.PreviousLevel = entry.Level;
        entry.Level = level;
        entry.LevelChangeId += 1;
        entry.LevelChangeDay = static_cast<int32_t>(gOstrakGlobalState.CurrentDay);
        // Logged for a step from level 0 or above to exactly -1. Going on from -1 to -2, or coming
        // up from -2 to -1, makes no entry, so one decline is noted once.
        if (level == -1 && entry.PreviousLevel >= 0 && std::strcmp(name.GetTextSafe(), "Hungry") == 0)
            LogStarvationInDiary();
    }
    // The count and the event come last, when the entry is complete, so handlers that read the
    // parameter see the new state. The event goes out even if the value did not change, and it
    // carries the level as passed, which may be KEEP_LEVEL.
    ++ParameterWriteCount;
    OstrakParameterValueChanged changed;
    changed.Name = name;
    changed.Value = value;
    changed.Level = level;
    Host.SendEvent(OSTRAK_EVENT_PARAMETERVALUECHANGED, &changed, true);
}

// Hands the work to the components: they work out which levels and parameters follow from the
// current values. Call it after a group of writes instead of after each one when nothing in
// between needs the result.
void OstrakItemEntity::SolveParameterDependency(bool storeLevels)
{
    OstrakSolveParameterDependency solve;
    solve.StoreLevels = storeLevels;
    Host.SendEvent(OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY, &solve, true);
}

// Copies the entire list, levels and change records included, and replaces the snapshot of the day
// before.
void OstrakItemEntity::StoreParametersOnDayBegin() { ParametersOnDayBegin = Parameters; }

void OstrakItemEntity::LogStarvationInDiary()
{
    // Stamp 32: the dweller is no longer well fed.
    gOstrakDiary.LogStamp(this, 32, 0);
}

// Walks the level to the target one step at a time through the same event as ordinary changes, so
// the rules tied to single steps run for each level passed. The result can fall short of the
// target; the warnings below report that.
void OstrakItemEntity::SetParameterLevel(const NameString& name, int32_t target)
{
    // Makes sure the entry exists, for its effect alone; the returned index is not needed.
    FindParameterIndex(name, true);
    OstrakParameterQuery maximum;
    maximum.Name = name;
    Host.SendEvent(OSTRAK_EVENT_GET_MAX_LEVEL, &maximum, true);
    SafePointer<OstrakItemEntity> self(this);
    int32_t level = GetParameterLevelByNameString(name);
    // Each step must move the level by one; a rule that does not would loop
    // for ever, so the walk is bounded.
    const int64_t distance = static_cast<int64_t>(target) - level;
    // One step more than the distance: from level 1 to 4 the distance is 3 and four steps are
    // allowed. The subtraction is done in 64 bits so that far apart levels cannot overflow.
    int64_t stepsLeft = (distance < 0 ? -distance : distance) + 1;
    // The target must lie below the maximum that the components reported. Otherwise no step is
    // made at all, and the method goes straight to the solve at the end.
    while (level != target && target < maximum.Result)
    {
        if (stepsLeft-- <= 0)
        {
            GameConsole::PrintWarning(0, "SetParameterLevel: %s of %s stopped at level %d short of %d",
                                      name.GetTextSafe(), GetName().GetTextSafe(), level, target);
            break;
        }
        IncreaseParameterLevel(name, 0, target > level ? 1.0f : -1.0f);
        if (!self.Get())
            return;
        const int32_t stepped = GetParameterLevelByNameString(name);
        // A step that changed nothing would change nothing the next time either, so the walk ends
        // here before it uses up its allowance.
        if (stepped == level)
        {
            GameConsole::PrintWarning(0, "SetParameterLevel: a level step left %s of %s at %d short of %d",
                                      name.GetTextSafe(), GetName().GetTextSafe(), level, target);
            break;
        }
        level = stepped;
    }
    SolveParameterDependency(false);
}

// Changes nothing by itself; the components answer the event and decide what the amount and the
// behaviour do to the level. A negative amount asks for a decrease, as SetParameterLevel does with
// -1.
void OstrakItemEntity::IncreaseParameterLevel(const NameString& name, uint32_t behaviour, float amount)
{
    OstrakIncreaseParameterLevel increase;
    increase.Name = name;
    increase.Amount = amount;
    increase.Behaviour = behaviour;
    Host.SendEvent(OSTRAK_EVENT_INCREASEPARAMETERLEVEL, &increase, true);
}

// Switching on adds to the share already there, so calls with 0.25 lead from 0 to 0.25 and then to
// 0.5. Switching off ignores the amount and puts the share back to 0.
void OstrakItemEntity::SetFragmented(const NameString& name, bool on, float amount)
{
    OstrakItemParameterEntry& entry = Parameters[FindParameterIndex(name, true)];
    entry.FragmentedState = on;
    entry.FragmentShare = on ? entry.FragmentShare + amount : 0.0f;
}

void OstrakItemEntity::TickParameters(bool flag)
{
    // The list is handed over as it stands; the rules only read it.
    const DynArray<NameString> locked(LockedStates);
    // The record points at the local copy, so handlers may read the list during the event but must
    // not keep the pointer. The copy also stays the same if a rule leads to a change of
    // LockedStates meanwhile.
    OstrakTickParameters tick;
    tick.Flag = flag;
    tick.LockedStates = &locked;
    SafePointer<OstrakItemEntity> self(this);
    Host.SendEvent(OSTRAK_EVENT_TICKPARAMETERS, &tick, true);
    if (self.Get())
        Host.SendEvent(OSTRAK_EVENT_SYNCTOOWNERSTATEPARAMS, nullptr, true);
}

void OstrakItemEntity::RewriteShelterParams(Entity* source)
{
    OstrakRewriteShelterParams rewrite;
    rewrite.Source = source;
    Host.SendEvent(OSTRAK_EVENT_REWRITESHELTERPARAMS, &rewrite, true);
}

void OstrakItemEntity::SetStaminaParams(float a, float b, float c, float d, float e, float f)
{
    // The event's record holds seven floats; the slow-walk drain, which
    // scripts do not give, stays 0.
    float values[7] = {a, b, c, d, e, f, 0.0f};
    Host.SendEvent(OSTRAK_EVENT_SETSTAMINAPARAMS, values, true);
}

void OstrakItemEntity::SetMovementSpeedMultipliers(float a, float b, float c, float d)
{
    float values[4] = {a, b, c, d};
    Host.SendEvent(OSTRAK_EVENT_SETMOVEMENTSPEEDMULTIPLIERS, values, true);
}

// The component fills the array: the stamina first, its fraction second. Both start at 0, which is
// also the result when no component answers.
float OstrakItemEntity::GetStamina(float* fraction)
{
    float values[2] = {0.0f, 0.0f};
    Host.SendEvent(OSTRAK_EVENT_GETSTAMINA, values, true);
    if (fraction)
        *fraction = values[1];
    return values[0];
}

// Tiredness limits running in the shelter alone, and only for entities that have the parameter.
// With a sleep level of 3, level 2 may run and level 3 may not, unless the entity carries the
// BackFromScavenge tag.
bool OstrakItemEntity::IsAllowedToRun() const
{
    static const NameString tired("Tired");
    // A negative setting (-1) means the game has no instant-sleep level.
    const int32_t sleepLevel = gOstrakMainParams.InstantSleepLevelTired;
    if (IsScavenge() || !IsParameterSet(tired) || sleepLevel < 0)
        return true;
    if (GetParameterLevelByNameString(tired) < sleepLevel)
        return true;
    return HasTag(NameString("BackFromScavenge"));
}

// Scales an influence for entities with the Kid tag; the stored influence itself stays unscaled.
// Value and level influences of activated items both pass through here, so the two follow the same
// rule.
float OstrakItemEntity::GetEffectiveInfluence(const OstrakItemElementConfigParameterInfluence& influence) const
{
    static const NameString kid("Kid");
    return HasTag(kid) ? influence.Value * gOstrakMainParams.ItemInfluenceMultiplierForKids : influence.Value;
}

// Applies a consumed item to this entity and returns whether it was accepted. Effects that are due
// take hold at once; delayed or stepped ones stay in ActivatedItems and are carried on by later
// ApplyActivatedItems calls. It does not remove the item from any container, which is left to the
// caller.
bool OstrakItemEntity::ActivateItem(const OstrakItemElementConfig& definition)
{
    // Checked before anything is changed, so a refused item leaves no trace.
    if (ContainsName(ExcludedItems, definition.Name))
        return false;
    // Names are added without looking for repeats. ReleaseInfluence takes out one entry for each
    // name, so the repeats act as a count of the exclusions in force.
    for (const NameString& excluded : definition.ExcludedItems)
        ExcludedItems.Add(excluded);
    int index = -1;
    // An item without influences needs no record. For the others the index found or created here
    // tells ApplyActivatedItems which record to start.
    if (definition.Influences.Size() + definition.LevelInfluences.Size() > 0)
    {
        for (int i = 0; i < ActivatedItems.Size(); ++i)
            if (ActivatedItems[i].ItemName.EqualsNoCase(definition.Name))
            {
                index = i;
                break;
            }
        if (index < 0)
        {
            OstrakItemStateEntry state;
            state.ItemName = definition.Name;
            state.Influences = definition.Influences;
            state.LevelInfluences = definition.LevelInfluences;
            ActivatedItems.Add(state);
            index = ActivatedItems.Size() - 1;
        }
        else
        {
            // A pending record keeps its counters; influences it lacks join it.
            OstrakItemStateEntry& state = ActivatedItems[index];
            for (const OstrakItemElementConfigParameterInfluence& influence : definition.Influences)
                if (FindInfluenceNoCase(state.Influences, influence.Name) < 0)
                    state.Influences.Add(influence);
            for (const OstrakItemElementConfigParameterInfluence& influence : definition.LevelInfluences)
                if (FindInfluenceNoCase(state.LevelInfluences, influence.Name) < 0)
                    state.LevelInfluences.Add(influence);
        }
    }
    SafePointer<OstrakItemEntity> self(this);
    ApplyActivatedItems(true, index);
    // The item did take effect, so the answer is true even though its consumer is gone. The marker
    // below is a member and can no longer be written.
    if (!self.Get())
        return true;
    OstrakItemEntityConsumptionMarker* marker = nullptr;
    for (OstrakItemEntityConsumptionMarker& existing : ConsumptionMarkers)
        if (existing.ItemName == definition.Name)
            marker = &existing;
    // One marker is kept for each item name, with separate days for scavenging and the shelter.
    // Use in one of them does not overwrite the day noted for the other, and CanConsumedItem reads
    // the matching one.
    if (!marker)
    {
        OstrakItemEntityConsumptionMarker added;
        added.ItemName = definition.Name;
        ConsumptionMarkers.Add(added);
        marker = &ConsumptionMarkers[ConsumptionMarkers.Size() - 1];
    }
    (IsScavenge() ? marker->Night : marker->Day) = gOstrakGlobalState.CurrentDay;
    return true;
}

// Undoes what starting an influence did: the parameter ticks again, its share is back at 0, and
// one exclusion for each name the item excludes is lifted.
void OstrakItemEntity::ReleaseInfluence(const NameString& parameter, const OstrakItemElementConfig& definition)
{
    RemoveAllNames(LockedStates, parameter);
    SetFragmented(parameter, false, 0.0f);
    for (const NameString& excluded : definition.ExcludedItems)
        RemoveFirstName(ExcludedItems, excluded);
}

// Carries item influences forward. With activate set, records are started: locks and first shares
// are put in place, but delays do not run. Without it, a pass takes one from the delays. In both
// cases an influence that has no delay left and no share outstanding is applied and removed, and a
// record with no influences left is dropped.
void OstrakItemEntity::ApplyActivatedItems(bool activate, int index)
{
    SafePointer<OstrakItemEntity> self(this);
    // An index has a meaning together with activate only; in all other cases the whole list is
    // walked.
    const bool single = activate && index >= 0;
    if (single && index >= ActivatedItems.Size())
        return;
    // The count is fixed at the start, so records added by rules during the walk do not lengthen
    // it. The position moves on separately, because removing a record brings the next one to the
    // same place.
    const int total = single ? 1 : ActivatedItems.Size();
    int position = single ? index : 0;
    for (int done = 0; done < total && position < ActivatedItems.Size(); ++done)
    {
        const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(ActivatedItems[position].ItemName);
        if (!definition)
        {
            // A record whose item has no definition is kept as it is and passed over.
            ++position;
            continue;
        }
        // Worked on as a copy: the writes below run the parameter rules.
        OstrakItemStateEntry record = ActivatedItems[position];
        const bool hadInfluences = record.Influences.Size() + record.LevelInfluences.Size() > 0;
        // The index goes up only when an influence stays; removing one brings the next to the same
        // index.
        for (int j = 0; j < record.Influences.Size();)
        {
            OstrakItemElementConfigParameterInfluence& influence = record.Influences[j];
            // With DelayTimeDays 2, activation applies nothing, the first later pass leaves 1, and
            // the second reaches 0 and applies the value. The test for 0 keeps the counter from
            // going below it.
            if (!activate && influence.DelayTimeDays != 0)
                influence.DelayTimeDays -= 1;
            // A stepped influence that stops ticks locks its parameter and begins with one share:
            // four times give 0.25. It is held back below until the parameter's share is whole.
            if (activate && influence.FullInfluenceTimes > 1 && influence.StopTicks)
            {
                LockedStates.Add(influence.Name);
                SetFragmented(influence.Name, true, 1.0f / static_cast<float>(influence.FullInfluenceTimes));
            }
            if (static_cast<int32_t>(influence.DelayTimeDays) >= 1 ||
                (influence.FullInfluenceTimes > 1 && GetFragmentShare(influence.Name) < kWholeShare))
            {
                ++j;
                continue;
            }
            // Copied because the reference points into the list, and Remove takes the influence
            // away before the name is used for the last time.
            const NameString name = influence.Name;
            // The full effect is added in one go when the influence falls due; the shares decide
            // when that is, not how much is given.
            SetParameterValue(name, KEEP_LEVEL, GetParameterValue(name) + GetEffectiveInfluence(influence));
            if (!self.Get())
                return;
            record.Influences.Remove(j);
            ReleaseInfluence(name, *definition);
        }
        for (int j = 0; j < record.LevelInfluences.Size();)
        {
            OstrakItemElementConfigParameterInfluence& influence = record.LevelInfluences[j];
            // At 0 the subtraction passes below zero, and the int32_t cast used further down reads
            // that as -1, which is not above 0. The influence thus stays due while it waits for
            // its share.
            if (!activate)
                influence.DelayTimeDays -= 1;  // may pass 0: elapsed
            const float effective = GetEffectiveInfluence(influence);
            const float times = static_cast<float>(influence.FullInfluenceTimes < 1 ? 1 : influence.FullInfluenceTimes);
            // Steps of at least a whole level are given at once.
            const bool wholeSteps = effective != 0.0f && std::fabs(times / effective) <= 1.0f;
            if (activate && !wholeSteps && influence.StopTicks)
            {
                LockedStates.Add(influence.Name);
                SetFragmented(influence.Name, true, 1.0f / times);
            }
            if (static_cast<int32_t>(influence.DelayTimeDays) > 0 ||
                (!wholeSteps && GetFragmentShare(influence.Name) < kWholeShare))
            {
                ++j;
                continue;
            }
            const NameString name = influence.Name;
            const uint32_t behaviour = influence.LevelChangeBehaviour;
            // A whole-step influence passes its effect divided by the steps, so 4 over 2 times
            // asks for 2 levels. One that was built up from shares passes its full effect.
            IncreaseParameterLevel(name, behaviour, wholeSteps ? effective / times : effective);
            if (!self.Get())
                return;
            record.LevelInfluences.Remove(j);
            ReleaseInfluence(name, *definition);
        }
        // Solving waits until all influences of the record are in, so the rules see the item's
        // combined effect. The synchronisation follows because it passes on the solved state.
        if (hadInfluences)
        {
            SolveParameterDependency(false);
            if (!self.Get())
                return;
            Host.SendEvent(OSTRAK_EVENT_SYNCTOOWNERSTATEPARAMS, nullptr, true);
            if (!self.Get())
                return;
        }
        // The record may have moved while the rules ran.
        int at = position < ActivatedItems.Size() && ActivatedItems[position].ItemName == record.ItemName ? position : -1;
        for (int i = 0; at < 0 && i < ActivatedItems.Size(); ++i)
            if (ActivatedItems[i].ItemName == record.ItemName)
                at = i;
        // The rules removed the record themselves, so the working copy is dropped. The position
        // stays, since another record may now stand there.
        if (at < 0)
            continue;
        if (record.Influences.Size() + record.LevelInfluences.Size() == 0)
            ActivatedItems.Remove(at);
        else
        {
            ActivatedItems[at] = record;
            position = at + 1;
        }
    }
    // Comes after the walk because it looks across records: several items may by now have
    // half-given steps for one parameter.
    ConsolidateSteppedLevelInfluences();
}

// Merges stepped level influences of different items that act on the same parameter. The shares
// given so far are added up for each parameter; once they exceed one whole, the influences behind
// them are removed and their mean goes out as one level change. This is done so that several
// unfinished effects do not keep their parameter locked together.
void OstrakItemEntity::ConsolidateSteppedLevelInfluences()
{
    struct Total
    {
        NameString Name;
        float Value = 0.0f;
    };
    // The share of a stepped influence already given, times its effect.
    auto givenShare = [this](const OstrakItemElementConfigParameterInfluence& stored,
                             const OstrakItemElementConfig& definition) {
        const int match = FindInfluenceNoCase(definition.LevelInfluences, stored.Name);
        if (match < 0)
            return 0.0f;
        const float definitionTimes = static_cast<float>(definition.LevelInfluences[match].FullInfluenceTimes);
        if (definitionTimes <= 0.0f)
            return 0.0f;
        // With 4 steps defined and 3 stored, the share is (4 - 3 + 1) / 4 = 0.5; an effect of -1
        // then counts as -0.5. The 1 stands for the share given when the influence started. The
        // definition supplies the original number of steps, as the stored one may have been
        // counted down.
        const float share = (definitionTimes - static_cast<float>(stored.FullInfluenceTimes) + 1.0f) / definitionTimes;
        return share * GetEffectiveInfluence(stored);
    };
    DynArray<Total> totals;
    for (const OstrakItemStateEntry& record : ActivatedItems)
    {
        const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(record.ItemName);
        if (!definition)
            continue;
        for (const OstrakItemElementConfigParameterInfluence& influence : record.LevelInfluences)
        {
            // Influences still waiting out their delay, and those given in a single step, have no
            // partial share to add.
            if (static_cast<int32_t>(influence.DelayTimeDays) >= 1 || influence.FullInfluenceTimes <= 1)
                continue;
            int t = 0;
            while (t < totals.Size() && !(totals[t].Name == influence.Name))
                ++t;
            if (t == totals.Size())
            {
                Total added;
                added.Name = influence.Name;
                totals.Add(added);
            }
            // Sizes are added without their signs, so an influence of +0.6 and one of -0.6 make
            // 1.2 and are merged, instead of cancelling out and going unnoticed.
            totals[t].Value += std::fabs(givenShare(influence, *definition));
        }
    }
    SafePointer<OstrakItemEntity> self(this);
    for (Total& total : totals)
    {
        if (!(total.Value > 1.0f))
            continue;
        float sum = 0.0f;
        int count = 0;
        uint32_t behaviour = 0;
        // Starts with the latest record and stops once the total is used up, so older influences
        // may stay. Going backwards also keeps the index right when an emptied record is removed.
        for (int r = ActivatedItems.Size() - 1; r >= 0 && total.Value > 0.0f; --r)
        {
            OstrakItemStateEntry& record = ActivatedItems[r];
            const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(record.ItemName);
            if (!definition)
                continue;
            for (int j = 0; j < record.LevelInfluences.Size(); ++j)
            {
                const OstrakItemElementConfigParameterInfluence influence = record.LevelInfluences[j];
                if (!(influence.Name == total.Name) || influence.FullInfluenceTimes <= 1)
                    continue;
                // Computed before the removal, while the influence still stands in its record.
                // ReleaseInfluence below does not change ActivatedItems, so the record reference
                // stays good until the record itself is removed.
                const float given = givenShare(influence, *definition);
                total.Value -= std::fabs(given);
                sum += given;
                ++count;
                behaviour = influence.LevelChangeBehaviour;
                record.LevelInfluences.Remove(j);
                ReleaseInfluence(total.Name, *definition);
                // At most one influence for the parameter is taken from each record. The break
                // also keeps the loop from going on with an index that Remove has shifted.
                break;
            }
            if (record.Influences.Size() + record.LevelInfluences.Size() == 0)
                ActivatedItems.Remove(r);
        }
        if (count == 0)
            continue;
        // The mean of the shares, with their signs. Shares of 0.5 and 0.75 make a total of 1.25;
        // both are taken, and 1.25 / 2 = 0.625 is passed on with the behaviour of the influence
        // taken last.
        IncreaseParameterLevel(total.Name, behaviour, sum / static_cast<float>(count));
        if (!self.Get())
            return;
        SolveParameterDependency(false);
        if (!self.Get())
            return;
    }
}

// Starts the stepped effects over: locks are dropped, shares go back to 0 and the stored step
// counts are set to those of the definition. Delays are left alone, so an effect waiting for a
// later day keeps its date.
void OstrakItemEntity::ResetDailyFragments()
{
    LockedStates.Reset();
    for (OstrakItemParameterEntry& entry : Parameters)
    {
        entry.FragmentedState = false;
        entry.FragmentShare = 0.0f;
    }
    for (OstrakItemStateEntry& record : ActivatedItems)
    {
        const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(record.ItemName);
        if (!definition)
            continue;
        // The last matching influence of the definition gives the steps.
        auto restart = [](DynArray<OstrakItemElementConfigParameterInfluence>& stored,
                          const DynArray<OstrakItemElementConfigParameterInfluence>& defined) {
            for (OstrakItemElementConfigParameterInfluence& influence : stored)
                for (const OstrakItemElementConfigParameterInfluence& d : defined)
                    if (influence.Name.EqualsNoCase(d.Name))
                        influence.FullInfluenceTimes = d.FullInfluenceTimes;
        };
        restart(record.Influences, definition->Influences);
        restart(record.LevelInfluences, definition->LevelInfluences);
    }
}

// The name under which a recovery note is filed: the modifier's own recovery name if it has one,
// else the parameter. Adding and removing must both use this, as RemoveRecoveryInfo finds notes by
// name and text.
static const NameString& RecoveryName(const OstrakShelterItemParameterModifier& modifier)
{
    return modifier.RecoveryStringParameter.IsEmpty() ? modifier.ParameterName : modifier.RecoveryStringParameter;
}

// Switches the item and its triggered modifiers. Calling it with the state it already has does
// nothing, which keeps modifier entries from being added twice. While scavenging, the flag alone
// changes.
void OstrakItemEntity::TurnOn(bool on)
{
    if (TurnedOn == on)
        return;
    TurnedOn = on;
    if (IsScavenge())
        return;
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    if (!BR_CHECK(definition && "cfg"))
        return;
    if (on)
    {
        for (int i = 0; i < definition->ParamModifiers.Size(); ++i)
        {
            const uint32_t type = definition->ParamModifiers[i].ParameterType;
            OstrakItemParameterModifierEntry entry;
            entry.ModifierIndex = i;
            if (type == Modifier::TYPE_TRIGGERED)
                ParameterModifiers.Add(entry);
            else if (type == Modifier::TYPE_TRIGGERED_CUMULATIVE)
            {
                OstrakItemParameterModifierEntry* existing = nullptr;
                for (OstrakItemParameterModifierEntry& e : ParameterModifiers)
                    if (e.ModifierIndex == i)
                    {
                        existing = &e;
                        break;
                    }
                if (existing)
                {
                    // The entry was still winding down, so it is used again and keeps its
                    // cumulated value. If 3 had built up and 1 has been taken back, it goes on
                    // from 2, and the targets are not given the first part twice. The timer starts
                    // a new interval.
                    existing->TurnedOn = true;
                    existing->Timer = 0.0f;
                }
                else
                    ParameterModifiers.Add(entry);
            }
        }
        return;
    }
    // Off: triggered modifiers stop; the cumulative one winds down.
    for (int i = ParameterModifiers.Size() - 1; i >= 0; --i)
    {
        const int index = ParameterModifiers[i].ModifierIndex;
        // Entries are stored with the entity while the definition comes from the config, so an
        // index may no longer fit. Such an entry is passed over.
        if (index < 0 || index >= definition->ParamModifiers.Size())
            continue;
        const uint32_t type = definition->ParamModifiers[index].ParameterType;
        if (type == Modifier::TYPE_TRIGGERED)
            ParameterModifiers.Remove(i);
        else if (type == Modifier::TYPE_TRIGGERED_CUMULATIVE)
        {
            // The entry stays in the list, marked as off. TickModifiers then takes back what was
            // added, interval by interval, and removes the entry when nothing is left.
            ParameterModifiers[i].TurnedOn = false;
            ParameterModifiers[i].Timer = 0.0f;
            break;
        }
    }
}

// Files a note that a recovery is under way. Work with an instant effect sets the flag and gradual
// recovery does not; DescribeParameterNotes shows only flagged notes when asked for recoveries
// alone.
void OstrakItemEntity::AddRecoveryInfo(const NameString& name, const NameString& text, bool flag)
{
    RecoveryInfo info;
    info.Name = name;
    info.Text = text;
    info.Flag = flag;
    Recovery.Add(info);
}

// Removes each note with this name and text, so equal notes from two modifiers disappear together.
void OstrakItemEntity::RemoveRecoveryInfo(const NameString& name, const NameString& text)
{
    for (int i = Recovery.Size() - 1; i >= 0; --i)
        if (Recovery[i].Name == name && Recovery[i].Text == text)
            Recovery.Remove(i);
}

// Gives a worker the instant effect of this place, once until the worker's list is cleared at the
// start of a day. The list belongs to the worker, so two workers can each receive the effect from
// the same place.
void OstrakItemEntity::GiveWorkEffect(OstrakItemEntity& worker, const OstrakShelterItemParameterModifier& modifier)
{
    for (const SafePointer<OstrakItemEntity>& place : worker.ReceivedWorkEffects)
        if (place.Get() == this)
            return;
    // Entered before the writes below: their events run other code, and if that led back here the
    // effect would be given a second time.
    worker.ReceivedWorkEffects.Add(SafePointer<OstrakItemEntity>(this));
    SafePointer<OstrakItemEntity> alive(&worker);
    worker.SetParameterValue(modifier.ParameterName, KEEP_LEVEL,
                             worker.GetParameterValue(modifier.ParameterName) + modifier.Value);
    if (alive.Get())
        worker.SolveParameterDependency(false);
    if (alive.Get())
        worker.Host.SendEvent(OSTRAK_EVENT_UPDATEMORALE, nullptr, true);
}

// The first worker to arrive starts the modifiers of the place; later ones just join. Worked,
// local and recovery modifiers get an entry for TickModifiers, while an instant one acts on the
// worker right away.
void OstrakItemEntity::BeginWork(OstrakItemEntity* worker)
{
    if (!worker)
        return;
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    if (!IsScavenge() && Workers.Size() == 0 && definition)
    {
        SafePointer<OstrakItemEntity> alive(worker);
        for (int i = 0; alive.Get() && i < definition->ParamModifiers.Size(); ++i)
        {
            const Modifier& modifier = definition->ParamModifiers[i];
            OstrakItemParameterModifierEntry entry;
            entry.ModifierIndex = i;
            switch (modifier.ParameterType)
            {
            case Modifier::TYPE_LOCAL_RECOVERY:
                worker->AddRecoveryInfo(RecoveryName(modifier), modifier.RecoveryString, false);
                ParameterModifiers.Add(entry);
                break;
            case Modifier::TYPE_WORKED:
            case Modifier::TYPE_LOCAL:
                ParameterModifiers.Add(entry);
                break;
            case Modifier::TYPE_INSTANT:
                GiveWorkEffect(*worker, modifier);
                if (alive.Get())
                    worker->AddRecoveryInfo(RecoveryName(modifier), modifier.RecoveryString, true);
                break;
            case Modifier::TYPE_INSTANT_ON_COMPLETE:
                worker->AddRecoveryInfo(RecoveryName(modifier), modifier.RecoveryString, true);
                break;
            default:
                break;
            }
        }
        if (!alive.Get())
            return;
    }
    // Added last, because the test above for an empty place must not count the new worker. Whoever
    // was destroyed by an instant effect is not added.
    Workers.Add(SafePointer<OstrakItemEntity>(worker));
}

// Counterpart of BeginWork. The modifiers stay while others still work here; the last worker to
// leave ends them and receives what is settled at the end.
void OstrakItemEntity::EndWork(OstrakItemEntity* worker, bool interrupted)
{
    int found = -1;
    for (int i = 0; i < Workers.Size() && found < 0; ++i)
        if (Workers[i].Get() == worker)
            found = i;
    // The null test matters even after a match: a destroyed worker's SafePointer also gives null
    // and would match a null argument.
    if (found < 0 || !worker)
        return;
    Workers.Remove(found);
    // Workers that are gone no longer hold the place.
    for (int i = Workers.Size() - 1; i >= 0; --i)
        if (!Workers[i].Get())
            Workers.Remove(i);
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    if (IsScavenge() || Workers.Size() > 0 || !definition)
        return;
    SafePointer<OstrakItemEntity> alive(worker);
    // Removes the entry of one modifier and can hand out a copy first, since recovery needs its
    // timer after it has left the list. The result tells whether there was an entry.
    auto removeEntry = [this](int index, OstrakItemParameterModifierEntry* out) {
        for (int i = 0; i < ParameterModifiers.Size(); ++i)
            if (ParameterModifiers[i].ModifierIndex == index)
            {
                if (out)
                    *out = ParameterModifiers[i];
                ParameterModifiers.Remove(i);
                return true;
            }
        return false;
    };
    for (int j = 0; alive.Get() && j < definition->ParamModifiers.Size(); ++j)
    {
        const Modifier& modifier = definition->ParamModifiers[j];
        switch (modifier.ParameterType)
        {
        case Modifier::TYPE_WORKED:
        case Modifier::TYPE_LOCAL:
            removeEntry(j, nullptr);
            break;
        case Modifier::TYPE_LOCAL_RECOVERY:
        {
            OstrakItemParameterModifierEntry entry;
            if (!removeEntry(j, &entry))
                break;
            OstrakApplyRecovery recovery;
            recovery.Name = modifier.ParameterName;
            // Recovery is paid for the time spent, in parts of an interval too: 3 hours with an
            // interval of 2 and a value of -10 give -15. The timer was limited to MaxRecoveryHours
            // while it ran, which limits the amount as well. Without an interval there is nothing
            // to divide by, and the amount is 0.
            recovery.Amount =
                modifier.TimeInterval > 0.0f ? entry.Timer / modifier.TimeInterval * modifier.Value : 0.0f;
            worker->Host.SendEvent(OSTRAK_EVENT_APPLYRECOVERY, &recovery, true);
            if (alive.Get())
                worker->RemoveRecoveryInfo(RecoveryName(modifier), modifier.RecoveryString);
            break;
        }
        case Modifier::TYPE_INSTANT:
            worker->RemoveRecoveryInfo(RecoveryName(modifier), modifier.RecoveryString);
            break;
        case Modifier::TYPE_INSTANT_ON_COMPLETE:
            // Interrupted work gives no effect, but the note filed by BeginWork is removed in
            // either case.
            if (!interrupted)
                GiveWorkEffect(*worker, modifier);
            if (alive.Get())
                worker->RemoveRecoveryInfo(RecoveryName(modifier), modifier.RecoveryString);
            break;
        default:
            break;
        }
    }
    if (alive.Get() && definition->DestroyOnUse)
    {
        // The worker's state is reset before the item is marked for destruction, so that no one is
        // left using an item about to go.
        worker->Host.SendEvent(OSTRAK_EVENT_RESET_DWELLER_STATE, nullptr, true);
        ScheduleDestructionAfterUse();
    }
}

QVOstrakItemAction* OstrakItemEntity::GetActionWithTag(const char* tag) const
{
    for (QVOstrakItemAction* action : Actions)
        if (action && action->HasTag(tag))
            return action;
    return nullptr;
}

// Asks whether somebody else is using the item: a running action whose user is the given entity
// does not count.
bool OstrakItemEntity::HasAnyRunningAction(const Entity* entity) const
{
    for (QVOstrakItemAction* action : Actions)
        if (action && action->GetIsRunning() && action->GetUser() != entity)
            return true;
    return false;
}

bool OstrakItemEntity::HasRunningActionOfDweller() const
{
    for (QVOstrakItemAction* action : Actions)
        if (action && action->GetIsRunning() && action->GetUser() &&
            action->GetUser()->IsInGroups(OSTRAK_GROUP_DWELLER))
            return true;
    return false;
}

bool OstrakItemEntity::HasAnyReservedAction(const Entity* entity) const
{
    for (QVOstrakItemAction* action : Actions)
        if (action && action->GetReservedUserCount() > 0 && action->GetReservedUser(0) != entity)
            return true;
    return false;
}

// Counts reservations by others over all actions, so one entity holding two actions counts twice.
// With MaxReservations 1, a single reservation by another refuses the request, while the entity's
// own reservations do not stand in its way.
bool OstrakItemEntity::CanBeReservedBy(const Entity* entity) const
{
    int others = 0;
    for (QVOstrakItemAction* action : Actions)
        if (action)
            for (int i = 0; i < action->GetReservedUserCount(); ++i)
                if (action->GetReservedUser(i) != entity)
                    ++others;
    return others < MaxReservations;
}

int OstrakItemEntity::GetRunningActionCount() const
{
    int count = 0;
    for (QVOstrakItemAction* action : Actions)
        if (action && action->GetIsRunning())
            ++count;
    return count;
}

// Hands the entity to the scene's kill list instead of destroying it here, as callers such as
// EndWork are still running inside it. Without a scene nothing happens.
void OstrakItemEntity::ScheduleDestructionAfterUse()
{
    if (!gOstrakScene)
        return;
    GameConsole::Print(1, 0, "%s is used up", GetName().GetTextSafe());
    gOstrakScene->ScheduleKill(this);
}

// The targets of effects that reach the whole shelter: its dwellers and the home entity. The list
// is added to and not cleared, so callers reset it first.
void OstrakItemEntity::CollectSceneTargets(DynArray<OstrakItemEntity*>& targets)
{
    if (!gOstrakScene)
        return;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        if (OstrakItemEntity* dweller = AsItem(gOstrakScene->GetDweller(i)))
            targets.Add(dweller);
    if (OstrakItemEntity* home = AsItem(gOstrakScene->GetHomeEntity()))
        targets.Add(home);
}

// Collects the live workers that are dwellers, as plain pointers good for immediate use. Workers
// destroyed meanwhile and those of other groups are left out.
void OstrakItemEntity::CollectWorkers(DynArray<OstrakItemEntity*>& workers) const
{
    for (const SafePointer<OstrakItemEntity>& worker : Workers)
        if (OstrakItemEntity* live = worker.Get())
            if (live->IsInGroups(OSTRAK_GROUP_DWELLER))
                workers.Add(live);
}

// Advances the running modifiers by dt seconds. Returns true in the tick in which the work reaches
// its goal: some target fell short before, and none does now. Later ticks find everything
// fulfilled from the start and return false, so the speeches at the end are spoken once.
bool OstrakItemEntity::TickModifiers(float dt, bool active)
{
    // Converts real seconds to game hours: with a day time scale of 60, 30 seconds are 1800 game
    // seconds or 0.5 hours. Timers and intervals of modifiers are in these hours.
    const float hours = gOstrakMainParams.GetDayTimeScale() * dt / 3600.0f;
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    if (!definition || ParameterModifiers.Size() == 0)
        return false;
    SafePointer<OstrakItemEntity> self(this);
    bool fulfilledBefore = true, fulfilledAfter = true;
    DynArray<NameString> speeches;
    DynArray<OstrakItemEntity*> targets;
    for (int i = ParameterModifiers.Size() - 1; i >= 0; --i)
    {
        // The rules run below can remove entries, so the index may lie past the end by the time
        // the loop comes back.
        if (i >= ParameterModifiers.Size())
            continue;
        OstrakItemParameterModifierEntry& entry = ParameterModifiers[i];
        const int index = entry.ModifierIndex;
        if (index < 0 || index >= definition->ParamModifiers.Size())
        {
            GameConsole::PrintError(0, "%s: parameter modifier %d of %d is out of range", GetName().GetTextSafe(),
                                    index, definition->ParamModifiers.Size());
            continue;
        }
        const Modifier& modifier = definition->ParamModifiers[index];
        const uint32_t type = modifier.ParameterType;
        // Relies on the order of the type values: those from TYPE_TRIGGERED to TYPE_LOCAL_RECOVERY
        // run over time, the others have no timer.
        if (type < Modifier::TYPE_TRIGGERED || type > Modifier::TYPE_LOCAL_RECOVERY)
            continue;
        if (type == Modifier::TYPE_LOCAL_RECOVERY)
        {
            if (!active)
                continue;
            // Recovery just gathers time here, up to the limit; EndWork turns the timer into an
            // amount. The parameter does not change during the tick, so one check serves as both
            // the state before and the state after.
            entry.Timer = std::min(entry.Timer + hours, static_cast<float>(modifier.MaxRecoveryHours));
            targets.Reset();
            CollectWorkers(targets);
            for (OstrakItemEntity* worker : targets)
            {
                const bool fulfilled = IsFulfilled(modifier, *worker);
                fulfilledAfter = fulfilledAfter && fulfilled;
                fulfilledBefore = fulfilledBefore && fulfilled;
            }
            continue;
        }
        // A cumulative modifier goes on when the item is not active, because after being switched
        // off it still has to take back what it gave.
        const bool cumulative = type == Modifier::TYPE_TRIGGERED_CUMULATIVE;
        if (!active && !cumulative)
            continue;
        // Written so that zero, negative and not-a-number intervals are all turned away before the
        // division.
        if (!(modifier.TimeInterval > 0.0f))
        {
            GameConsole::PrintWarning(0, "%s: parameter modifier %d has no time interval", GetName().GetTextSafe(),
                                      index);
            continue;
        }
        entry.Timer += hours;
        // Only whole intervals count and the rest is carried over: a timer of 2.5 with an interval
        // of 1 gives 2 intervals and keeps 0.5. A long tick thus has the same effect as several
        // short ones.
        const float intervals = std::trunc(entry.Timer / modifier.TimeInterval);
        if (intervals == 0.0f)
            continue;
        entry.Timer -= intervals * modifier.TimeInterval;
        // Copied: the writes below run the parameter rules.
        OstrakItemParameterModifierEntry state = entry;
        targets.Reset();
        if (type == Modifier::TYPE_LOCAL)
            CollectWorkers(targets);
        else
            CollectSceneTargets(targets);
        if (cumulative)
        {
            const float old = state.CumulatedValue;
            float total = old + (state.TurnedOn ? modifier.Value : -modifier.Value) * intervals;
            // The total is held between 0 and the bound in the modifier's direction. With Value 2,
            // a maximum of 10 and 5 built up, 3 intervals reach 11 and are cut to 10. Switched off
            // at 3, two intervals would reach -1 and stop at 0, so no more is taken back than was
            // given.
            if (modifier.Value > 0.0f)
                total = !state.TurnedOn ? std::max(total, 0.0f)
                        : modifier.ModifierRangeMaxEnabled ? std::min(total, modifier.ModifierActiveRangeMax)
                                                           : total;
            else
                total = !state.TurnedOn ? std::min(total, 0.0f)
                        : modifier.ModifierRangeMinEnabled ? std::max(total, modifier.ModifierActiveRangeMin)
                                                           : total;
            state.CumulatedValue = total;
            // Targets receive the change since the last time and not the total: going from 5 to 10
            // adds 5.
            for (OstrakItemEntity* target : targets)
                AddToParameter(*target, modifier.ParameterName, total - old);
        }
        else
            for (OstrakItemEntity* target : targets)
            {
                float amount = modifier.Value * intervals;
                if (type == Modifier::TYPE_LOCAL)
                    amount *= WorkerMultiplier(*target, modifier.ParameterName);
                // Must be read before the write, since the crossing is found by comparing the two.
                // Triggered modifiers have no goal and count as fulfilled, which keeps them out of
                // the result.
                const bool before = type == Modifier::TYPE_TRIGGERED || IsFulfilled(modifier, *target);
                AddToParameter(*target, modifier.ParameterName, amount);
                if (type == Modifier::TYPE_TRIGGERED)
                    continue;
                const bool after = IsFulfilled(modifier, *target);
                // A target that reaches the bound in this tick adds a speech. The other branch
                // concerns bounded modifiers alone, as one without a bound would say nothing about
                // progress.
                if (!before && after)
                    speeches.Add(modifier.InterruptSpeech);
                else if (HasDirectionBound(modifier))
                    fulfilledAfter = fulfilledAfter && after;
                fulfilledBefore = fulfilledBefore && before;
            }
        if (!self.Get())
            return false;
        // The index is checked again and the value written back by index, because the rules may
        // have changed the list and the reference from before can no longer be used.
        if (i < ParameterModifiers.Size())
        {
            ParameterModifiers[i].CumulatedValue = state.CumulatedValue;
            // A cumulative modifier that is off and back at about 0 has returned all it gave. The
            // small tolerance allows for rounding left over from the additions.
            if (cumulative && !state.TurnedOn && std::fabs(state.CumulatedValue) < 0.0001f)
                ParameterModifiers.Remove(i);
        }
    }
    // Both flags start as true, so a tick in which no interval ran out also ends here.
    if (fulfilledBefore || !fulfilledAfter)
        return false;
    DropRepeats(speeches);
    targets.Reset();
    CollectWorkers(targets);
    for (OstrakItemEntity* worker : targets)
        worker->SpeakTextList(speeches);
    return true;
}

// Estimates the game hours until the target reaches the modifier's bound, assuming that only this
// modifier acts. Returns 0 when the bound is missing or already reached, and when the index does
// not fit the definition.
float OstrakItemEntity::GetTimeToFulfilModifier(OstrakItemEntity* target,
                                                const OstrakItemParameterModifierEntry& entry) const
{
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    if (!target || !definition || entry.ModifierIndex < 0 || entry.ModifierIndex >= definition->ParamModifiers.Size())
        return 0.0f;
    const Modifier& modifier = definition->ParamModifiers[entry.ModifierIndex];
    const float value = target->GetParameterValue(modifier.ParameterName);
    float gap = 0.0f, step = 0.0f;
    if (modifier.Value > 0.0f)
    {
        if (!modifier.ModifierRangeMaxEnabled || value >= modifier.ModifierActiveRangeMax)
            return 0.0f;
        gap = modifier.ModifierActiveRangeMax - value;
        step = modifier.Value;
    }
    else
    {
        if (!modifier.ModifierRangeMinEnabled || value <= modifier.ModifierActiveRangeMin)
            return 0.0f;
        gap = value - modifier.ModifierActiveRangeMin;
        step = -modifier.Value;
    }
    if (!(step > 0.0f))
        return 0.0f;
    // Effects come in whole intervals, so a part of one is rounded up. From 20 to 50 in steps of
    // 20 takes 2 intervals; with an interval of 1 hour and 0.25 already on the timer, that is 0.75
    // + 1 = 1.75 hours.
    const float intervals = std::ceil(gap / step);
    if (intervals <= 0.0f)
        return 0.0f;
    return std::max(0.0f, (modifier.TimeInterval - entry.Timer) + (intervals - 1.0f) * modifier.TimeInterval);
}

// The slowest pair of modifier and target decides, as they all run side by side. Local and
// recovery modifiers look at the given entity, worked ones at the whole shelter.
float OstrakItemEntity::CountTimeToFullfillParamModifiers(OstrakItemEntity* entity) const
{
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    if (!BR_CHECK(definition && "cfg"))
        return 0.0f;
    float hours = 0.0f;
    DynArray<OstrakItemEntity*> targets;
    for (const OstrakItemParameterModifierEntry& entry : ParameterModifiers)
    {
        if (entry.ModifierIndex < 0 || entry.ModifierIndex >= definition->ParamModifiers.Size())
            continue;
        const uint32_t type = definition->ParamModifiers[entry.ModifierIndex].ParameterType;
        targets.Reset();
        if (type == Modifier::TYPE_LOCAL || type == Modifier::TYPE_LOCAL_RECOVERY)
            targets.Add(entity);
        else if (type == Modifier::TYPE_WORKED)
            CollectSceneTargets(targets);
        for (OstrakItemEntity* target : targets)
            hours = std::max(hours, GetTimeToFulfilModifier(target, entry));
    }
    const float scale = gOstrakMainParams.GetDayTimeScale();
    // Game hours back to real seconds, the reverse of the conversion in TickModifiers: 2 hours at
    // a scale of 60 are 120 seconds. A scale of 0 would mean time stands still, and the result is
    // 0.
    return scale > 0.0f ? hours * 3600.0f / scale : 0.0f;
}

// Tells whether work here would have nothing left to do. One target short of its goal makes the
// answer false; a place without a definition or work modifiers is fulfilled. The entity speaks its
// reasons to decline only if all goals are met and speak is set.
bool OstrakItemEntity::AreParamModifiersFullfilled(OstrakItemEntity* entity, bool speak)
{
    const OstrakItemElementConfig* definition = GetShelterItemDefinition();
    if (!definition)
        return true;
    bool fulfilled = true;
    DynArray<NameString> speeches;
    DynArray<OstrakItemEntity*> targets;
    for (const Modifier& modifier : definition->ParamModifiers)
    {
        targets.Reset();
        if (modifier.ParameterType == Modifier::TYPE_LOCAL || modifier.ParameterType == Modifier::TYPE_LOCAL_RECOVERY)
        {
            if (entity)
                targets.Add(entity);
        }
        else if (modifier.ParameterType == Modifier::TYPE_WORKED)
            CollectSceneTargets(targets);
        for (OstrakItemEntity* target : targets)
        {
            if (IsFulfilled(modifier, *target))
                speeches.Add(modifier.ResignSpeech);
            else
                fulfilled = false;
        }
    }
    DropRepeats(speeches);
    if (fulfilled && speak && entity && speeches.Size() > 0)
        entity->SpeakTextList(speeches);
    return fulfilled;
}

namespace
{
// The position in this list is the state number reported by the dweller, so the order must not
// change: 2 and 3 are the two guard jobs that ApplyGuardJobsToHome tests for by number.
const char* const kNightJobNames[] = {"Sleep", "SleepInBed", "Guard", "WeaponGuard", "Scavenge", "None"};

// Expects a state from 0 to 5, as GetNightJobState returns it. The entry is copied out, and out
// stays untouched when the settings have no job of that name.
bool FindNightJob(int32_t state, OstrakNightJobEntry& out)
{
    const char* name = kNightJobNames[state];
    for (const OstrakNightJobEntry& entry : gOstrakMainParams.NightJobs)
        if (std::strcmp(entry.NightJobName.GetTextSafe(), name) == 0)
        {
            out = entry;
            return true;
        }
    return false;
}
}  // namespace

int32_t OstrakItemEntity::GetNightJobState()
{
    int32_t state = -1;
    Host.SendEvent(OSTRAK_EVENT_GET_DWELLER_STATE_INFO, &state, true);
    // If no component answers, the state is still -1. That and other values outside the table
    // become 5, "None", so the result can be used as an index into the names.
    return state >= 0 && state <= 5 ? state : 5;
}

// Applies a job's effects to this entity, level influences first. Solving after each one lets the
// next build on the result of the one before. Returns false once the entity is gone, which tells
// the caller to stop.
bool OstrakItemEntity::ApplyNightJobInfluences(const OstrakNightJobEntry& job, float multiplier)
{
    SafePointer<OstrakItemEntity> self(this);
    for (const OstrakDwellerStateElementConfigParameterInfluence& influence : job.LevelInfluences)
    {
        IncreaseParameterLevel(influence.Name, influence.LevelChangeBehaviour, influence.Value);
        if (self.Get())
            SolveParameterDependency(false);
        if (!self.Get())
            return false;
    }
    for (const OstrakDwellerStateElementConfigParameterInfluence& influence : job.Influences)
    {
        SetParameterValue(influence.Name, KEEP_LEVEL, GetParameterValue(influence.Name) + influence.Value * multiplier);
        if (self.Get())
            SolveParameterDependency(false);
        if (!self.Get())
            return false;
    }
    return true;
}

void OstrakItemEntity::ApplyNightJob()
{
    const int32_t state = GetNightJobState();
    OstrakNightJobEntry job;
    // Covers the four jobs from sleeping to guarding. Scavenging and having no job bring no
    // influence here.
    if (state <= 3 && FindNightJob(state, job))
        ApplyNightJobInfluences(job, 1.0f);
}

// Called on the home entity: the effects of each guarding dweller go to this entity, not to the
// dweller. Two guards therefore apply their jobs twice.
void OstrakItemEntity::ApplyGuardJobsToHome()
{
    if (!gOstrakScene)
        return;
    for (int d = 0; d < gOstrakScene->GetDwellerCount(); ++d)
    {
        OstrakItemEntity* dweller = AsItem(gOstrakScene->GetDweller(d));
        if (!dweller)
            continue;
        const int32_t state = dweller->GetNightJobState();
        OstrakNightJobEntry job;
        if ((state != 2 && state != 3) || !FindNightJob(state, job))
            continue;
        // The dweller's components may change the multiplier through the event; it stays 1 if none
        // answers.
        float multiplier = 1.0f;
        dweller->Host.SendEvent(OSTRAK_EVENT_GET_GUARD_MULTIPLIER, &multiplier, true);
        // Level influences are not scaled; value influences are.
        if (!ApplyNightJobInfluences(job, multiplier))
            return;
    }
}

// Decides which parameters are shown in the status list. Morale gives way while the entity is
// drunk, and bad sleep while it has a hangover, so that one condition is not listed twice in
// different words.
bool OstrakItemEntity::IsParameterListed(const NameString& parameter) const
{
    const char* name = parameter.GetTextSafe();
    if (std::strcmp(name, "Sleepy") == 0)
        return false;
    if (std::strcmp(name, "Morale") == 0 && GetParameterValue(NameString("Drunk")) > 0.0f)
        return false;
    if (std::strcmp(name, "BadSleep") == 0 && GetParameterValue(NameString("Hangover")) > 0.0f)
        return false;
    return true;
}

// Looks up a text for this entity's gender and appends it. Returns false, with the text unchanged,
// when the id is empty or no string is found.
bool OstrakItemEntity::AppendStatusText(DynArray<char16_t>& text, const NameString& id, bool bare)
{
    if (id.IsEmpty() || !gStringManager)
        return false;
    OstrakPersonalInfo info;
    Host.SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
    const int gender = info.IsMale ? 0 : 1;
    const char16_t* found = gStringManager->GetStringForLanguage(id.GetText(), gender, 2, 14, nullptr, true, false);
    if (!found)
        return false;
    std::u16string piece(found);
    if (bare)
    {
        // A recovery text without its opening and closing characters.
        piece = piece.size() >= 2 ? piece.substr(1, piece.size() - 2) : std::u16string();
    }
    // The text may end with its terminator; pieces go before it.
    const bool terminated = text.Size() > 0 && text[text.Size() - 1] == 0;
    // With "Ill" and its terminator in the list, adding "tired" gives "Ill tired" and one
    // terminator at the end. Adding after the old terminator would hide the new piece from anyone
    // who reads up to the first zero.
    if (terminated)
        text.Remove(text.Size() - 1);
    if (!bare)
        text.Add(u' ');
    for (char16_t unit : piece)
        text.Add(unit);
    if (terminated)
        text.Add(0);
    return true;
}

bool OstrakItemEntity::DescribeParameterNotes(DynArray<char16_t>& text, const NameString& parameter, bool recoveryOnly)
{
    // Below, the append call stands on the left of the "or" for a reason: once a note had been
    // added, the other order would skip the call and leave the remaining notes out.
    bool added = false;
    if (!recoveryOnly)
    {
        const DynArray<OstrakItemStateEntry> records(ActivatedItems);
        // Notes about effects still to come: only influences with days left on their delay are
        // described.
        for (const OstrakItemStateEntry& record : records)
            for (const auto* list : {&record.Influences, &record.LevelInfluences})
                for (const OstrakItemElementConfigParameterInfluence& influence : *list)
                    if (influence.Name == parameter && influence.DelayTimeDays != 0)
                        added = AppendStatusText(text, influence.DelayedStateNote, false) || added;
    }
    const DynArray<RecoveryInfo> recovery(Recovery);
    for (const RecoveryInfo& info : recovery)
    {
        if (!(info.Name == parameter) || (recoveryOnly && !info.Flag))
            continue;
        // When recoveries alone are wanted, the text is added bare, without its enclosing
        // characters and the space in front.
        added = AppendStatusText(text, info.Text, recoveryOnly) || added;
    }
    return added;
}

// Picks the note about a missing stimulant for levels 1 to 3, or an empty name when none applies.
// If both are missing, the combined text is preferred, then the cigarette text, then the coffee
// text. If one was had, the note names the other.
NameString OstrakItemEntity::ChooseStimulantNote(const NameString& parameter)
{
    static const NameString cheer("DuringCheer");
    const int32_t level = GetParameterLevelByNameString(parameter);
    if (HasTag(cheer) || level < 1 || level > 3)
        return NameString();
    OstrakStimulantsInfo info;
    Host.SendEvent(OSTRAK_EVENT_GET_STIMULANTS_INFO, &info, true);
    const OstrakStimulantsConfig& config = gOstrakStimulantsConfig;
    if (!info.HadCoffee && !info.HadCigarette)
    {
        if (!config.NeedCigaretteAndCoffeeText.IsEmpty())
            return config.NeedCigaretteAndCoffeeText;
        return config.NeedCigaretteText.IsEmpty() ? config.NeedCoffeeText : config.NeedCigaretteText;
    }
    if (info.HadCoffee && info.HadCigarette)
        return NameString();
    return info.HadCoffee ? config.NeedCigaretteText : config.NeedCoffeeText;
}

// An empty choice needs no test here, since AppendStatusText refuses an empty id and returns
// false.
bool OstrakItemEntity::DescribeStimulantNote(DynArray<char16_t>& text, const NameString& parameter)
{
    return AppendStatusText(text, ChooseStimulantNote(parameter), false);
}

bool OstrakItemEntity::ActivateItemFromContainer(OstrakInventoryContainer& container, int index)
{
    if (index < 0 || index >= container.GetElementCount())
        return false;
    // Copied because the element can move or vanish while the effects run, and the name is needed
    // afterwards to find it again.
    const NameString name = container.GetElement(index).Name;
    const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(name);
    if (!definition || !ActivateItem(*definition))
        return false;
    // The element may have moved while the item's effects ran.
    if (index >= container.GetElementCount() || !(container.GetElement(index).Name == name))
        index = container.FindElementIndex(name, false);
    // One unit is removed after the activation succeeded, so a refused item stays in the
    // container. If the effects already took it away, the index is -1 and there is nothing to
    // remove.
    if (index >= 0)
        container.RemoveItemsAt(index, 1, false);
    return true;
}

// Always returns false, so a check can speak its reason and refuse in one statement. With quiet
// set, or without a text, it refuses in silence.
bool OstrakItemEntity::RefuseWith(const NameString& text, bool quiet)
{
    if (!quiet && !text.IsEmpty())
    {
        DynArray<NameString> texts;
        texts.Add(text);
        SpeakTextList(texts);
    }
    return false;
}

// Checks whether this entity may use the item now: first exclusions, then the daily limit, then
// the ranges of its influences. The first reason found is spoken unless quiet is set. Nothing
// about the entity's parameters changes.
bool OstrakItemEntity::CanConsumedItem(const NameString& name, bool quiet)
{
    const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(name);
    if (!definition)
        return false;
    char id[1024];
    std::snprintf(id, sizeof(id), "SpeechesItems/SecondUsageSameDay/%s", name.GetTextSafe());
    if (ContainsName(ExcludedItems, name))
        return RefuseWith(NameString(id), quiet);
    if (definition->OneUsePerDay)
        for (const OstrakItemEntityConsumptionMarker& marker : ConsumptionMarkers)
            if (marker.ItemName == name)
            {
                // The scavenge and the shelter days are kept apart, so use in one does not block
                // use in the other. A marker from day 4 refuses the item on day 4 and allows it on
                // day 5.
                const uint32_t day = IsScavenge() ? marker.Night : marker.Day;
                if (day >= gOstrakGlobalState.CurrentDay)
                    return RefuseWith(NameString(id), quiet);
                if (quiet)
                    return true;
                break;
            }
    for (const OstrakItemElementConfigParameterInfluence& influence : definition->Influences)
    {
        const float value = GetParameterValue(influence.Name);
        // The bounds themselves are already out of range: with a maximum of 80, a value of 80 is
        // refused and 79.9 is accepted. The level influences below follow the same rule with
        // levels.
        if (influence.RangeMaxEnabled && value >= influence.ActiveRangeMax)
            return RefuseWith(influence.TextOnOutOfRangeMax, quiet);
        if (influence.RangeMinEnabled && value <= influence.ActiveRangeMin)
            return RefuseWith(influence.TextOnOutOfRange, quiet);
    }
    for (const OstrakItemElementConfigParameterInfluence& influence : definition->LevelInfluences)
    {
        const float level = static_cast<float>(GetParameterLevelByNameString(influence.Name));
        if (influence.RangeMaxEnabled && level >= influence.ActiveRangeMax)
            return RefuseWith(influence.TextOnOutOfRangeMax, quiet);
        if (influence.RangeMinEnabled && level <= influence.ActiveRangeMin)
            return RefuseWith(influence.TextOnOutOfRange, quiet);
    }
    return true;
}

void OstrakItemEntity::ConsumeStimulant(int32_t kind, int32_t value)
{
    OstrakStimulantConsumption consumption;
    consumption.Kind = kind;
    consumption.Value = value;
    Host.SendEvent(OSTRAK_EVENT_CONSUME_STIMULANT, &consumption, true);
}

// Hands over this entity's contents in one of two ways. A receiver that is not a dweller gets a
// share of the stacks moved at once; for a dweller the inventory panel opens, or a speech says
// that nothing was found.
void OstrakItemEntity::GiveAllEquipmentElementsTo(OstrakItemEntity* receiver)
{
    if (!receiver)
        return;
    auto stacksOf = [](const OstrakInventoryElement& element) {
        const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(element.Name);
        const int size = definition ? static_cast<int>(definition->StackSize) : 0;
        // Rounds up, as a part-filled stack takes a full slot: 7 units at a stack size of 5 are 2
        // stacks. An item without a definition or stack size counts as 0, which also avoids a
        // division by zero.
        return size > 0 ? (element.GetCount() + size - 1) / size : 0;
    };
    if (!receiver->IsInGroups(OSTRAK_GROUP_DWELLER))
    {
        int stacks = 0;
        for (const OstrakInventoryElement& element : EquipmentContainer.Elements)
            stacks += stacksOf(element);
        const OstrakItemEntityTemplate* t = receiver->GetItemTemplate();
        const float fracture = t ? t->LootFractureOnScavenge : 0.5f;
        // The share is cut to whole stacks: half of 5 stacks is 2. At least one stack may be
        // taken, so a single stack is not rounded away.
        int left = std::max(1, static_cast<int>(fracture * static_cast<float>(stacks)));
        const int slots = receiver->GetInventorySlots();
        // Goes from the last element to the first, since a transfer can remove the element it
        // empties. The test inside covers the case that more than one has gone.
        for (int i = EquipmentContainer.GetElementCount() - 1; i >= 0 && left > 0; --i)
        {
            if (i >= EquipmentContainer.GetElementCount())
                continue;
            const OstrakInventoryElement& element = EquipmentContainer.GetElement(i);
            const NameString name = element.Name;
            const OstrakItemElementConfig* definition = gOstrakItemConfig.GetEntryByName(name);
            const int stackSize = definition ? static_cast<int>(definition->StackSize) : 0;
            const int taken = std::min(left, stacksOf(element));
            // Stacks are turned back into units: with 2 stacks left to take, an element of 12
            // units at size 5 offers 10, and one of 7 units offers all 7.
            const int offered = std::min(element.GetCount(), taken * stackSize);
            // Counted anew for each element, because the transfer before may have filled some of
            // the receiver's slots.
            int receiverStacks = 0;
            for (const OstrakInventoryElement& held : receiver->EquipmentContainer.Elements)
                receiverStacks += stacksOf(held);
            // Unlimited slots take every unit of the item.
            const int accepted =
                slots < 0 ? element.GetCount() : std::min(offered, (slots - receiverStacks) * stackSize);
            // Nothing more fits, or the item has no stack size; the transfer ends here and the
            // remaining elements stay.
            if (accepted <= 0)
                break;
            // The name was copied earlier because the transfer changes the container that the
            // element reference points into.
            receiver->EquipmentContainer.TransferItemsFrom(EquipmentContainer, name, accepted);
            left -= taken;
        }
        return;
    }
    if (EquipmentContainer.GetElementCount() == 0 || EquipmentContainer.GetTotalItemCount() == 0)
    {
        SpeechRequest request;
        request.Queued = true;
        request.Texts.Add(NameString("SpecialSpeeches/ScavengedNothingCommon"));
        // The second line depends on what was searched: an entity with the Enemy tag is a body,
        // anything else a container.
        request.Texts.Add(NameString(HasTag(NameString("Enemy")) ? "SpecialSpeeches/ScavengedNothingBody"
                                                                   : "SpecialSpeeches/ScavengedNothingContainer"));
        receiver->Host.SendEvent(OSTRAK_EVENT_SPEAK, &request, true);
    }
    else if (gOstrakCurrentDateTime.Progress < 1.0f)
    {
        // Nothing is moved here; the panel receives the receiver's stock and this entity's
        // container and works on them directly. It opens only while the day's progress is below 1.
        OstrakInventoryPanelParams params;
        params.Receiver = receiver;
        params.Giver = this;
        params.ReceiverStock = &receiver->GetUsableStock();
        params.GiverContainer = &EquipmentContainer;
        params.InShelter = !IsScavenge();
        gOstrakGameDelegate.OpenUIPanel("Inventory", &params, false);
    }
}

// Tells the components the new health, then derives the Wounded value from the share that is
// missing. With 25 of 100 health and a WoundedMaxValue of 80, Wounded becomes 0.75 * 80 = 60. It
// is set and not added to, so repeated calls with the same health give the same value.
void OstrakItemEntity::SetHealth(float hp, float maxHp)
{
    float health[2] = {hp, maxHp};
    SafePointer<OstrakItemEntity> self(this);
    Host.SendEvent(OSTRAK_EVENT_HPBROADCAST, health, true);
    if (!self.Get())
        return;
    // Without a maximum there is no share of health to speak of.
    if (maxHp > 0.0f)
    {
        const NameString wounded("Wounded");
        SetParameterValue(wounded, KEEP_LEVEL, (1.0f - hp / maxHp) * GetParameterValue(NameString("WoundedMaxValue")));
    }
    if (self.Get())
        SolveParameterDependency(false);
}

// ---------------------------------------------------------------------------
// Actions

DynArray<SafePointer<OstrakItemEntity>>& OstrakItemEntity::GetRefreshList()
{
    // One list for all item entities, built on first use. It holds SafePointers, so a destroyed
    // entity leaves an empty entry instead of a dangling one.
    static DynArray<SafePointer<OstrakItemEntity>> list;
    return list;
}

// Creates an action, runs its script setup and hands back progress saved under its name. Returns
// null when the setup destroyed the action or this entity, so callers must test the result before
// using it.
QVOstrakItemAction* OstrakItemEntity::AddAction(const char* luaClassName, const Vector& localPosition)
{
    QVOstrakItemAction* action = new QVOstrakItemAction(this, luaClassName, localPosition);
    // Name and list entry come before OnInit: the name is still needed if the script removes the
    // action, and the script can already find the action on its item.
    const NameString name = action->GetName();
    Actions.Add(action);
    SafePointer<QVOstrakItemAction> alive(action);
    SafePointer<OstrakItemEntity> self(this);
    action->OnInit();
    if (!self.Get())
        return nullptr;
    for (int i = 0; alive.Get() && i < ActionsProgressArray.Size(); ++i)
        if (ActionsProgressArray[i].ActionName == name)
        {
            // Saved progress is used once. It is taken out of the list before the script runs, so
            // another action of the same name does not receive it again.
            const float progress = ActionsProgressArray[i].Progress;
            ActionsProgressArray.Remove(i);
            if (gLua.IsOpen())
            {
                gLua.PushFloat(progress);
                action->CallLua("RewriteTimeToAction", 1);
            }
            break;
        }
    if (self.Get() && !RegisteredForRefresh)
    {
        GetRefreshList().Add(SafePointer<OstrakItemEntity>(this));
        // Keeps the entity from entering the shared list a second time when it gets further
        // actions.
        RegisteredForRefresh = true;
    }
    return alive.Get();
}

void OstrakItemEntity::RemoveAction(const NameString& name)
{
    for (int i = 0; i < Actions.Size(); ++i)
    {
        QVOstrakItemAction* action = Actions[i];
        if (!action || !action->GetName().EqualsNoCase(name))
            continue;
        // The slot is emptied before the interruption, so code run by it no longer finds the
        // action on the item, and no second removal can delete it. The slot itself is closed up
        // later by UpdateActions. The loop goes on, as further actions may bear the name.
        Actions[i] = nullptr;
        if (action->GetIsRunning())
            action->Interrupt();
        delete action;
    }
    RefreshContextMenu(true, false);
}

// Asks each action's script to store its remaining time. The times end up in ActionsProgressArray,
// a registered property, and AddAction gives them back when an action of that name is created
// again.
void OstrakItemEntity::RewriteActionTimesToItem()
{
    SafePointer<OstrakItemEntity> self(this);
    for (int i = 0; self.Get() && i < Actions.Size(); ++i)
        if (QVOstrakItemAction* action = Actions[i])
            action->CallLua("RewriteTimeToItem", 0);
}

void OstrakItemEntity::RewriteTimeToItem(float seconds, const NameString& actionName)
{
    // Zero, negative and not-a-number times are ignored, and a time stored earlier stays as it
    // was.
    if (!(seconds > 0.0f))
        return;
    // Each action name has one record, so a repeated call replaces the time instead of adding a
    // second one.
    for (OstrakActionProgressEntry& entry : ActionsProgressArray)
        if (entry.ActionName == actionName)
        {
            entry.Progress = seconds;
            return;
        }
    OstrakActionProgressEntry entry;
    entry.ActionName = actionName;
    entry.Progress = seconds;
    ActionsProgressArray.Add(entry);
}

// ---------------------------------------------------------------------------
// Orders

void OstrakItemEntity::Block(bool block)
{
    // The flag travels to the components as a number, 1 to block and 0 to release; how the entity
    // is blocked is up to them.
    OstrakBlockEntityRecord request;
    request.Block = block ? 1 : 0;
    Host.SendEvent(OSTRAK_EVENT_BLOCKENTITY, &request, true);
}
