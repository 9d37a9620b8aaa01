#include "Ostrak/Entities/OstrakItemEntity.h"

#include <cstring>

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
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
bool RegisterTemplateType()
{
    BR_ASSERT(TemplateRegister::GetInstance().GetClassName(OSTRAK_ENTITY_ITEMENTITY) == nullptr &&
              "entry.className==NULL");
    TemplateRegister::GetInstance().Register(OSTRAK_ENTITY_ITEMENTITY, OSTRAK_ENTITY_GAMEENTITY,
                                             "OstrakItemEntityTemplate");
    return true;
}
[[maybe_unused]] const bool OstrakItemEntityTemplateTypeRegistered = RegisterTemplateType();

bool ContainsName(const DynArray<NameString>& names, const NameString& name)
{
    for (const NameString& n : names)
        if (n == name)
            return true;
    return false;
}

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

OstrakItemEntityTemplate::~OstrakItemEntityTemplate()
{
    if (EntityTemplate* held = ActionTreeTemplate.Get())
        held->ReleaseResourceReference();
}

void OstrakItemEntityTemplate::OnAfterDeserialize(uint32_t flags)
{
    OstrakGameEntityTemplate::OnAfterDeserialize(flags);
    if (ItemActionBTreeTemplate.IsEmpty() || !gTemplateManager.IsInitialized())
        return;
    EntityTemplate* found = gTemplateManager.FindTemplateByName(ItemActionBTreeTemplate.GetText(), (flags & 4) == 0);
    if (found && found != ActionTreeTemplate.Get())
    {
        found->AddResourceReference();
        if (EntityTemplate* held = ActionTreeTemplate.Get())
            held->ReleaseResourceReference();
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

OstrakItemEntity::~OstrakItemEntity()
{
    if (gOstrakScene)
    {
        gOstrakScene->RemoveItemEntity(this);
        if (ComfortSource)
            gOstrakScene->RemoveComfortSource(this);
    }
    for (QVOstrakItemAction* action : Actions)
        delete action;
    Actions.Reset();
}

OstrakItemEntityTemplate* OstrakItemEntity::GetItemTemplate() const
{
    if (!Template || !TemplateRegister::GetInstance().IsA(Template->Type, OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntityTemplate*>(Template);
}

int32_t OstrakItemEntity::GetInventorySlots() const
{
    const OstrakItemEntityTemplate* t = GetItemTemplate();
    return t ? t->InventorySlots : -1;
}

const OstrakItemElementConfig* OstrakItemEntity::GetShelterItemDefinition() const
{
    const char* path = Template ? GetTemplateFullName(false) : nullptr;
    return path ? gOstrakItemConfig.GetShelterItemConfigWithName(path) : nullptr;
}

// ---------------------------------------------------------------------------
// Lifecycle

void OstrakItemEntity::FillContainerFromEquipment()
{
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
    BoundingBox4 box(Vector(3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f),
                     Vector(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f));
    box.Expand3D(helper->GetLocalBoundingBox(), helper->GetLocalLocationMatrix());
    PlacementBounds = box;
    PlacementBoundsSet = true;
}

void OstrakItemEntity::Init()
{
    const OstrakItemEntityTemplate* t = GetItemTemplate();
    const bool fresh = !InitializedInThePast;
    if (fresh)
    {
        SetParameterValue(NameString("ShotProbabilityMult"), KEEP_LEVEL, 1.0f);
        SetParameterValue(NameString("WeaponCooldownMult"), KEEP_LEVEL, 1.0f);
        FillContainerFromEquipment();
        if (!IsScavenge())
            if (const OstrakItemElementConfig* definition = GetShelterItemDefinition())
                for (const OstrakShelterItemParameterModifier& modifier : definition->ParamModifiers)
                    if (modifier.ParameterType == OstrakShelterItemParameterModifier::TYPE_CONSTANT)
                    {
                        gOstrakGlobalState.ConstantGlobalItemModifiers.Add(definition->Name);
                        break;
                    }
        EquipmentContainer.SlotCount = GetInventorySlots();
    }
    if (const OstrakItemElementConfig* definition = GetShelterItemDefinition())
    {
        for (const OstrakShelterItemParameterModifier& modifier : definition->ParamModifiers)
        {
            const uint32_t type = modifier.ParameterType;
            if ((type == OstrakShelterItemParameterModifier::TYPE_WORKED ||
                 type == OstrakShelterItemParameterModifier::TYPE_LOCAL ||
                 type == OstrakShelterItemParameterModifier::TYPE_LOCAL_RECOVERY) &&
                (modifier.ModifierRangeMinEnabled || modifier.ModifierRangeMaxEnabled))
                FulfilParameterModifiers = true;
        }
        if (definition->ComfortModifier != 0.0f && gOstrakScene && !ComfortSource)
        {
            gOstrakScene->AddComfortSource(this, definition->ComfortClass);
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
    SafePointer<OstrakItemEntity> self(this);
    OstrakGameEntity::Init();
    if (!self.Get())
        return;
    if (IsInGroups(OSTRAK_GROUP_DWELLER | OSTRAK_GROUP_ENEMY))
        Host.AddComponent(new OstrakAutoEquipComponent());
    EquipmentContainer.SetCharacter(IsInGroups(OSTRAK_GROUP_DWELLER));
    if (GetChildByName("~PlacementHelper"))
        UpdatePlacementBounds();
    if (t && !t->ItemActionBTreeName.IsEmpty())
    {
        Entity* tree = nullptr;
        if (!t->ItemActionBTreeTemplate.IsEmpty() && gTemplateManager.FindTemplateByName(t->ItemActionBTreeTemplate.GetText(), true))
            tree = gEntityManager.CreateEntityInGame(t->ItemActionBTreeTemplate.GetText(), this, Matrix::ONE, 0);
        if (tree)
        {
            ItemActionTreeEntity = tree;
            AddAction("TreeItemAction");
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
    RemoveTag(NameString("RunningSmart"));
    if (fresh && t)
    {
        const DynArray<OstrakItemEntityForcedParameterValueEntry> forced(t->ForcedParameters);
        for (const OstrakItemEntityForcedParameterValueEntry& entry : forced)
            SetParameterValue(entry.ParameterName, KEEP_LEVEL, entry.ParameterValue);
    }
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
    UpdateActions();
}

void OstrakItemEntity::UpdateActions()
{
    SafePointer<OstrakItemEntity> self(this);
    for (int i = Actions.Size() - 1; i >= 0; --i)
        if (!Actions[i])
            Actions.Remove(i);
    // The size is read again each pass: actions added meanwhile run too.
    for (int i = 0; i < Actions.Size(); ++i)
    {
        if (QVOstrakItemAction* action = Actions[i])
            action->OnUpdate();
        if (!self.Get())
            return;
    }
}

void OstrakItemEntity::OnDayBegin()
{
    SafePointer<OstrakItemEntity> self(this);
    OstrakGameEntity::OnDayBegin();
    for (int i = 0; self.Get() && i < Actions.Size(); ++i)
        if (QVOstrakItemAction* action = Actions[i])
            action->CallLua("OnDayBegin", 0);
    if (!self.Get())
        return;
    ShownActionsMask = -1;
    Host.SendEvent(OSTRAK_EVENT_DAYBEGIN, nullptr, false);
    if (self.Get())
        ResetGodModeParameters();
}

void OstrakItemEntity::ResetGodModeParameters()
{
    if (gOstrakMainParams.GodMode && gOstrakScene && IsInGroups(OSTRAK_GROUP_DWELLER))
    {
        GameConsole::Print(1, 0, "GodMode Enabled");
        for (const char* name : {"Hungry", "Sick", "Wounded", "Depressed", "Tired"})
            SetParameterValue(NameString(name), KEEP_LEVEL, 0.0f);
        SolveParameterDependency(false);
    }
    ReceivedWorkEffects.Reset();
}

void OstrakItemEntity::OnAfterDayBegin()
{
    SafePointer<OstrakItemEntity> self(this);
    OstrakGameEntity::OnAfterDayBegin();
    for (int i = 0; self.Get() && i < Actions.Size(); ++i)
        if (QVOstrakItemAction* action = Actions[i])
            action->CallLua("OnAfterDayBegin", 0);
    if (self.Get())
        StoreParametersOnDayBegin();
}

// ---------------------------------------------------------------------------
// Parameters

int OstrakItemEntity::FindParameterIndex(const NameString& name, bool create)
{
    for (int i = 0; i < Parameters.Size(); ++i)
        if (Parameters[i].Name == name)
            return i;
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

float OstrakItemEntity::GetParameterValueAsMultiplier(const NameString& name)
{
    if (!IsParameterSet(name))
        Parameters[FindParameterIndex(name, true)].Value = 1.0f;
    return GetParameterValue(name);
}

float OstrakItemEntity::GetParameterValueOnDayBegin(const NameString& name, int32_t* level, int32_t* previousLevel,
                                                    int32_t* levelChangeId, int32_t* levelChangeDay) const
{
    const OstrakItemParameterEntry* found = nullptr;
    for (const OstrakItemParameterEntry& entry : ParametersOnDayBegin)
        if (entry.Name == name)
            found = &entry;
    return ReadParameter(found, level, previousLevel, levelChangeId, levelChangeDay);
}

float OstrakItemEntity::GetFragmentShare(const NameString& name)
{
    return Parameters[FindParameterIndex(name, true)].FragmentShare;
}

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
    }
    ++ParameterWriteCount;
    OstrakParameterValueChanged changed;
    changed.Name = name;
    changed.Value = value;
    changed.Level = level;
    Host.SendEvent(OSTRAK_EVENT_PARAMETERVALUECHANGED, &changed, true);
}

void OstrakItemEntity::SolveParameterDependency(bool storeLevels)
{
    OstrakSolveParameterDependency solve;
    solve.StoreLevels = storeLevels;
    Host.SendEvent(OSTRAK_EVENT_SOLVEPARAMETERDEPENDENCY, &solve, true);
}

void OstrakItemEntity::StoreParametersOnDayBegin() { ParametersOnDayBegin = Parameters; }

// ---------------------------------------------------------------------------
// Actions

DynArray<SafePointer<OstrakItemEntity>>& OstrakItemEntity::GetRefreshList()
{
    static DynArray<SafePointer<OstrakItemEntity>> list;
    return list;
}

QVOstrakItemAction* OstrakItemEntity::AddAction(const char* luaClassName, const Vector& localPosition)
{
    QVOstrakItemAction* action = new QVOstrakItemAction(this, luaClassName, localPosition);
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
        Actions[i] = nullptr;
        if (action->GetIsRunning())
            action->Interrupt();
        delete action;
    }
}

void OstrakItemEntity::RewriteTimeToItem(float seconds, const NameString& actionName)
{
    if (!(seconds > 0.0f))
        return;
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
// Equipment

bool OstrakItemEntity::IsItemEquipped(const NameString& name) const
{
    return ContainsName(EquippedItemNames, name) || ContainsName(EquippedToolNames, name);
}

bool OstrakItemEntity::IsToolEquipped(const NameString& name) const { return ContainsName(EquippedToolNames, name); }

void OstrakItemEntity::EquipItem(const NameString& name)
{
    EquippedItemNames.Add(name);
    EquipmentContainer.NotifyChangeListeners(1);
}

bool OstrakItemEntity::EquipTool(const NameString& name)
{
    const int index = EquipmentContainer.FindElementIndex(name, false);
    if (index < 0)
        return false;
    OstrakInventoryElement& element = EquipmentContainer.GetElement(index);
    if (element.GetEquippedCount() >= element.GetCount())
        return false;
    element.EquipUnit();
    EquippedToolNames.Add(name);
    return true;
}

void OstrakItemEntity::UnEquipItem(const NameString& name, bool silent)
{
    if (!ContainsName(EquippedItemNames, name))
        return;
    RemoveFirstName(EquippedItemNames, name);
    if (!silent)
        EquipmentContainer.NotifyChangeListeners(1);
}

void OstrakItemEntity::UnEquipTool(const NameString& name)
{
    if (!ContainsName(EquippedToolNames, name))
        return;
    const int index = EquipmentContainer.FindElementIndex(name, false);
    if (index >= 0 && EquipmentContainer.GetElement(index).GetEquippedCount() > 0)
        EquipmentContainer.GetElement(index).UnequipUnit();
    RemoveFirstName(EquippedToolNames, name);
}
