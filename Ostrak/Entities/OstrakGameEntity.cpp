/*
 * Runs a game entity from set-up to removal. Init builds components from the template, the
 * entity's own list and the archetype chain, then starts the behaviour trees; Update sends events
 * to the components, ticks the trees at a limited rate and calls the Lua script; Destroy goes
 * through Deinitialize, which stops the AI before the components go. Components are reached by
 * events sent through Host, while trees and sensing share data through Blackboard. Scripts and
 * event listeners may destroy the entity, so methods that carry on after such a call check a
 * SafePointer to it first.
 */
#include "Ostrak/Entities/OstrakGameEntity.h"

#include <strings.h>

#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Framework/Game.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Engine/Meshes/MeshEntity.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/EntityTriggerSupport.h"
#include "Ostrak/Data/OstrakArchetypesConfig.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Shelter/OstrakRoomEntity.h"
#include "Ostrak/Shelter/OstrakShelter.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"

namespace
{
// Name of the child that holds the main tree. StartAI finds the tree by it, and StopAI uses it to
// tell that child from the instances it has to destroy. Built on first use, then shared.
const NameString& TreeChildName()
{
    static const NameString name("~BTree");
    return name;
}

// A null entity gives false, so results of GetChildByName can be passed in unchecked.
bool IsTreeEntity(const Entity* entity)
{
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), ENTITY_BEHAVIOUR_TREE);
}

bool ContainsNoCase(const DynArray<NameString>& names, const NameString& name)
{
    for (const NameString& n : names)
        if (n.EqualsNoCase(name))
            return true;
    return false;
}

// Whether the class or one of its ancestors has a property of the name
// (ignoring letter case).
bool ClassHasProperty(const RTTIPropertyManager* manager, const char* name)
{
    // The walk goes from the class up through its parents, so inherited properties count too. A
    // null manager gives false.
    for (; manager; manager = manager->GetParent())
        for (const RTTIProperty* property : manager->Properties)
            if (property->GetName() && strcasecmp(property->GetName(), name) == 0)
                return true;
    return false;
}

// Does nothing while the Lua state is closed. The script may destroy the entity, so a caller that
// touches its members afterwards must hold a SafePointer and test it.
void CallLua(OstrakGameEntity* entity, const char* method)
{
    if (!gLua.IsOpen())
        return;
    // The script class of game entities derives from the compound entity's;
    // declaring it is a no-op once the state knows it.
    gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
    gLua.CallEntityMethod(entity, method, 0, 0);
}
}  // namespace

// ---------------------------------------------------------------------------
// Gameplay delegate

OstrakGameEntityDelegate::OstrakGameEntityDelegate(OstrakGameEntity* entity) : GameEntity(entity)
{
    Owner = entity;
}

// The entity can go before its delegate does; the volume is then 1.0 instead of a read through a
// dead pointer.
float OstrakGameEntityDelegate::GetSoundVolume() const
{
    const OstrakGameEntity* entity = GameEntity.Get();
    return entity ? entity->GetSoundVolume() : 1.0f;
}

// ---------------------------------------------------------------------------
// Reflection

RTTIPropertyManager* OstrakGameEntity::GetPropertyManager() const { return BuildPropertyManager(); }

RTTI_IMPLEMENT_BUILDER(OstrakGameEntity, CompoundEntity::BuildPropertyManager(), "CompoundEntity", nullptr,
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakGameEntity>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakGameEntity>))

void OstrakGameEntity::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakGameEntity C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakComponentConfig>>(
        "AdditionalComponents", &C::AdditionalComponents, 0, nullptr, nullptr);
    m->AddBoolProperty("InitializedInThePast", &C::InitializedInThePast, 0x2, nullptr, nullptr);
    m->AddBoolProperty("DebugBTTree", &C::DebugBTTree, 0, nullptr, nullptr);
    m->AddBoolProperty("WatchBTTree", &C::WatchBTTree, 0, nullptr, nullptr);
    m->AddBoolProperty("Draw Walk Path", &C::DrawWalkPath, 0, nullptr, nullptr);
    m->AddBoolProperty("Debug Tags", &C::DebugTags, 0, nullptr, nullptr);
    m->AddBoolProperty("DynamicOccluderEnabled", &C::DynamicOccluderEnabled, 0, nullptr, nullptr);
    m->AddBoolProperty("SavableFlag", &C::SavableFlag, 0x2, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Tags", &C::Tags, 0x2, nullptr, nullptr);
    // Only a carrier for saving: OnBeforeSerialize fills it from the children and
    // OnAfterDeserialize applies it to them. Between the two it does not follow later Hide or Show
    // calls.
    m->AddEnumProperty("ChildrenInvisibilityFlags", &C::ChildrenInvisibilityFlags, 0x2, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakAIConstantEntry>>("AIConstants", &C::AIConstants,
                                                                                       0, nullptr, nullptr);
    m->AddBoolProperty("Use spawn points", &C::UseSpawnPoints, 0, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakTagEntry>>("AdditionalTags", &C::AdditionalTags,
                                                                                0x100000, nullptr, nullptr);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakPreservedAIValueEntry>>(
        "PreservedAIValues", &C::PreservedAIValues, 0x2, nullptr, nullptr);
}

Time OstrakGameEntity::DefaultGameplayNow() { return gGame.GameplayTimer.GetGameTime(); }

// Update reads the time through this pointer, so another clock can be put in place of the game
// timer without changing the tick logic.
Time (*OstrakGameEntity::GameplayNow)() = &OstrakGameEntity::DefaultGameplayNow;

// ---------------------------------------------------------------------------
// Construction and entity hooks

OstrakGameEntity::OstrakGameEntity()
{
    // Other methods test OSTRAK_GROUP_GAMEENTITY before a static_cast to OstrakGameEntity, so an
    // entity of another class must not carry this group.
    GroupMask |= OSTRAK_GROUP_GAMEENTITY | OSTRAK_GROUP_VISIBLETOSENSORS;
    Host.SetOwnerEntity(this);
}

OstrakGameEntity::~OstrakGameEntity()
{
    // Destroy has de-initialised the entity; what is left is owned data.
    Host.RemoveAllComponents();
    // The configs are owned by the entity. They are deleted after the components made from them,
    // because a component can still hand out its config through GetConfig.
    for (OstrakComponentConfig* config : AdditionalComponents)
        delete config;
    AdditionalComponents.Reset();
}

// The type is checked before the cast, so the result is null both without a template and with one
// of another kind. Callers have to handle null.
OstrakGameEntityTemplate* OstrakGameEntity::GetGameTemplate() const
{
    if (!Template || !TemplateRegister::GetInstance().IsA(Template->Type, OSTRAK_ENTITY_GAMEENTITY))
        return nullptr;
    return static_cast<OstrakGameEntityTemplate*>(Template);
}

void OstrakGameEntity::OnBeforeDeserialize(uint32_t flags)
{
    CompoundEntity::OnBeforeDeserialize(flags);
    // Leaves no constants from before the load. Names of the template that the load does not bring
    // back are added again by SyncAIConstants in OnAfterDeserialize, with empty values.
    AIConstants.Clear();
}

void OstrakGameEntity::OnAfterDeserialize(uint32_t flags)
{
    CompoundEntity::OnAfterDeserialize(flags);
    // Bit i stands for child i, so the order of the children must be the same as when the mask was
    // written. A mask of 5 (binary 101) hides children 0 and 2 and shows the others. The mask has
    // 32 bits, so children from index 32 on are left as they are, and a larger shift would be
    // undefined.
    for (int i = 0; i < Children.Size() && i < 32; ++i)
    {
        if (ChildrenInvisibilityFlags & (1u << i))
            Children[i]->Hide(false);
        else
            Children[i]->Show(false);
    }
    SyncAIConstants();
}

void OstrakGameEntity::OnBeforeSerialize(uint32_t flags)
{
    CompoundEntity::OnBeforeSerialize(flags);
    // Built anew from zero on each save, so a child shown since the last save loses its bit.
    ChildrenInvisibilityFlags = 0;
    for (int i = 0; i < Children.Size() && i < 32; ++i)
        if (Children[i]->IsHidden())
            ChildrenInvisibilityFlags |= 1u << i;
}

void OstrakGameEntity::SetTemplate(EntityTemplate* entityTemplate, uint32_t creationFlags)
{
    CompoundEntity::SetTemplate(entityTemplate, creationFlags);
    // Runs after the base call, since the names are taken from the template that is now in place.
    SyncAIConstants();
}

void OstrakGameEntity::ChangeTemplate(EntityTemplate* entityTemplate)
{
    CompoundEntity::ChangeTemplate(entityTemplate);
    SyncAIConstants();
}

void OstrakGameEntity::AddChild(Entity* child)
{
    CompoundEntity::AddChild(child);
    // Keeps the tree of hosts in step with the tree of entities. The group test makes the cast
    // valid; other children have no host to link.
    if (child && child->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        Host.AddChildHost(&static_cast<OstrakGameEntity*>(child)->Host);
}

void OstrakGameEntity::RemoveChild(Entity* child)
{
    // Found by its owner, not by a cast: a child leaving from its own
    // destructor is no longer a game entity.
    if (child)
        for (OstrakComponentHost* h : Host.GetChildHosts())
            if (h->GetOwnerEntity() == child)
            {
                Host.RemoveChildHost(h);
                break;
            }
    CompoundEntity::RemoveChild(child);
}

void OstrakGameEntity::Destroy()
{
    Deinitialize();
    // The parent forgets this entity's host while both are whole.
    Entity* parent = GetParent();
    if (parent && parent->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
        static_cast<OstrakGameEntity*>(parent)->Host.RemoveChildHost(&Host);
    CompoundEntity::Destroy();
}

void OstrakGameEntity::Deinitialize()
{
    // A stop still pending from MarkDeadAndStopAI is carried out first, as it reads the blackboard
    // and sends an event to the components, and both are emptied further down.
    if (Dead && PendingAIStop)
        RunPendingAIStop();
    // The script's Deinit comes before StopAI, so it can still read the blackboard, the tags and
    // the components.
    CallLua(this, "Deinit");
    StopAI();
    Tags.Clear();
    EntityTriggerSupport::DestroyTriggerHelper(this);
    // Has to follow StopAI, which sends OSTRAK_EVENT_ONSTOPAI to these components.
    Host.RemoveAllComponents();
    // The cell is left only while the scene and its shelter exist; when they are already gone, the
    // pointer is just dropped.
    if (OccupiedCell && gOstrakScene && gOstrakScene->GetShelter())
        gOstrakScene->GetShelter()->LeaveCell(this, static_cast<OstrakCellDescriptor*>(OccupiedCell));
    OccupiedCell = nullptr;
    BR_ASSERT(!OccupiedCell || !gOstrakScene);
}

// ---------------------------------------------------------------------------
// Lifecycle

void OstrakGameEntity::Init()
{
    OstrakGameEntityTemplate* t = GetGameTemplate();
    SavableFlag = t && t->Savable;
    // Tags of the template and of the entity itself are added only on the first Init; an entity
    // that was initialised before does not get them a second time. No check for duplicates is made
    // here, which is why RemoveTag takes out every copy.
    if (!InitializedInThePast)
    {
        if (t)
            for (const OstrakTagEntry& entry : t->AdditionalTags)
                Tags.Add(entry.Tag);
        for (const OstrakTagEntry& entry : AdditionalTags)
            Tags.Add(entry.Tag);
    }
    // The order decides which component wins: the template's come first, then the entity's own,
    // and ApplyArchetype adds only kinds that neither has supplied. Null configs are skipped.
    if (t)
        for (OstrakComponentConfig* config : t->Components)
            if (config)
                Host.AddComponent(config->CreateComponent());
    for (OstrakComponentConfig* config : AdditionalComponents)
        if (config)
            Host.AddComponent(config->CreateComponent());
    ApplyArchetype();
    // Needs the components in place, because they are sent OSTRAK_EVENT_ONSTARTAI at its end.
    StartAI();
    if (!InitializedInThePast)
        Host.SendEvent(OSTRAK_EVENT_ONFIRSTINIT, nullptr, true);
    Host.SendEvent(OSTRAK_EVENT_ONAFTERINIT, nullptr, true);
    // A loaded switch reaches the scene's occluders of this entity.
    EnableDynamicOccluder(DynamicOccluderEnabled);
    if (!InitializedInThePast)
        CallLua(this, "FirstTimeInit");
    CallLua(this, "Init");
    // Set after the last test of the flag, so that the first-init event and the script's
    // FirstTimeInit both run in the same Init.
    InitializedInThePast = true;
    // Update turns these children back to the identity rotation, so they do not rotate with the
    // entity. If a child of that name is absent, the empty pointer is pruned in Update.
    TrackedEntities.Add(SafePointer<Entity>(GetChildByName("~LIGHT")));
    TrackedEntities.Add(SafePointer<Entity>(GetChildByName("~SELECTED")));
    if (!GameplayDelegate.Get())
    {
        OstrakGameEntityDelegate* gameplay = new OstrakGameEntityDelegate(this);
        SetGameplayDelegate(gameplay, true);
        // Children share the entity's delegate, but one that already has its own keeps it.
        for (Entity* child : Children)
            if (!child->GetGameplayDelegate())
                child->SetGameplayDelegate(gameplay, false);
    }
}

void OstrakGameEntity::AfterInit()
{
    SafePointer<OstrakGameEntity> self(this);
    CallLua(this, "AfterInit");
    // The script's AfterInit may have destroyed the entity; no member may be touched before this
    // test.
    if (!self.Get())
        return;
    if (!IsInGroups(OSTRAK_GROUP_DWELLER))
    {
        SetMeshChildrenOutlines(false, nullptr);
        return;
    }
    // Reduces the counter to an index of 0 or 1: a HighlightCounter of 3 gives 1, and 0 gives 0.
    // Entities outside the dweller group have returned above with their outlines off.
    OutlineState = HighlightCounter != 0 ? 1 : 0;
    SetMeshChildrenOutlines(true, &OutlineState);
}

// Reaches direct children that are meshes, not deeper ones. A null index leaves each mesh's
// outline index unchanged, and the global switch overrides a request to turn outlines on.
void OstrakGameEntity::SetMeshChildrenOutlines(bool on, const int32_t* index)
{
    const TemplateRegister& types = TemplateRegister::GetInstance();
    for (int i = 0; i < GetChildrenCount(); ++i)
    {
        Entity* child = GetChild(i);
        if (!child || !types.IsA(child->GetTypeId(), ENTITY_MESH))
            continue;
        MeshEntity* mesh = static_cast<MeshEntity*>(child);
        mesh->SetEntityOutlineState(on && !MeshEntity::AreEntityOutlinesDisabled());
        if (index)
            mesh->SetEntityOutlineIndex(*index);
    }
}

void OstrakGameEntity::Update()
{
    SafePointer<OstrakGameEntity> self(this);
    Host.SendEvent(OSTRAK_EVENT_UPDATE, nullptr, true);
    if (!self.Get())
        return;
    const OstrakGameEntityTemplate* t = GetGameTemplate();
    const Time now = GameplayNow();
    const float interval = t ? t->MinAITickTimeInterval : 0.0f;
    // The first update ticks at once because AITicked is still false. With an interval of 0.5 s
    // and a tick at 10.0, an update at 10.4 is skipped and one at 10.6 ticks; the next is due from
    // 11.1, as the time is counted from the actual tick. Without a game template the interval is 0
    // and the trees tick on every update.
    if (!AITicked || (now - LastAITickTime).ToSeconds() >= interval)
    {
        // Goes by index and reads the size anew on each pass, because a tick may stop the AI and
        // so empty the list.
        for (int i = 0; i < BehaviourTrees.Size(); ++i)
            if (BehaviourTreeEntity* tree = BehaviourTrees[i].Get())
                tree->Tick();
        LastAITickTime = now;
        AITicked = true;
    }
    // Comes after the trees, so a shooter added before this update can be seen by a tick before it
    // ages.
    AgeShooters();
    if (!IsInGroups(OSTRAK_GROUP_ROOM))
        CallLua(this, "Update");
    if (!self.Get())
        return;
    // Empty pointers are removed first, from the back so that the remaining indices stay valid;
    // the loop below can then use Get() without a test.
    for (int i = TrackedEntities.Size() - 1; i >= 0; --i)
        if (!TrackedEntities[i].Get())
            TrackedEntities.Remove(i);
    for (const SafePointer<Entity>& tracked : TrackedEntities)
        tracked.Get()->SetGlobalRotation(Vector(0.0f, 0.0f, 0.0f, 1.0f));
    // The address of the delete function identifies the type of the stored object, so it must
    // match before the cast. The same test guards the other direct reads of blackboard objects
    // here.
    if (const AIBlackboard::Variable* v = Blackboard.FindVariable(NameString("LastNPCRequestState")))
        if (v->Kind == AIBlackboard::KIND_OBJECT && v->Delete == &AIBlackboard::DeleteObject<AINPCRequestState>)
        {
            AINPCRequestState* state = static_cast<AINPCRequestState*>(v->Value.Object);
            if (state && state->Fresh)
                state->State = state->Fresh = 0;
        }
    // Done at the end of the update, so a tree that marks its own entity dead during a tick is not
    // cleared while it is still running.
    if (Dead && PendingAIStop)
        RunPendingAIStop();
}

void OstrakGameEntity::OnDayBegin()
{
    SafePointer<OstrakGameEntity> self(this);
    CallLua(this, "OnDayBegin");
    // On day 1 the tag stays; from day 2 on it is removed. The pointer is tested first because the
    // script's OnDayBegin may have destroyed the entity.
    if (self.Get() && gOstrakGlobalState.CurrentDay >= 2)
        RemoveTag(NameString("NewItem"));
}

void OstrakGameEntity::OnAfterDayBegin() { CallLua(this, "OnAfterDayBegin"); }

void OstrakGameEntity::SkipTime(const OstrakSkipTimeInfo& info)
{
    SafePointer<OstrakGameEntity> self(this);
    // Listeners get a copy they may write to, so the script below still receives the caller's
    // values.
    OstrakSkipTimeInfo record = info;
    Host.SendEvent(OSTRAK_EVENT_SKIPTIME, &record, true);
    if (!self.Get() || !gLua.IsOpen())
        return;
    gLua.RegisterClass("OstrakGameEntity", "CompoundEntity");
    // The three pushes must match the argument count of 3 and the parameter order of the script's
    // OnSkipTime. They come after the early return, so nothing is left on the Lua stack when it is
    // taken.
    gLua.PushFloat(info.Seconds);
    gLua.PushUnsigned(info.Hours);
    gLua.PushBool(info.Flag);
    gLua.CallEntityMethod(this, "OnSkipTime", 3, 0);
}

void OstrakGameEntity::RunPendingAIStop()
{
    // The trees are cleared but stay in BehaviourTrees, and the blackboard keeps its content;
    // StopAI does the full clean-up later.
    for (int i = 0; i < BehaviourTrees.Size(); ++i)
        if (BehaviourTreeEntity* tree = BehaviourTrees[i].Get())
            tree->ClearTree();
    const AIBlackboard::Variable* v = Blackboard.FindVariable(NameString("CarriedItem"));
    // The request is sent only if an item with a config is really being carried.
    if (v && v->Kind == AIBlackboard::KIND_OBJECT && v->Delete == &AIBlackboard::DeleteObject<AICarriedItem> &&
        v->Value.Object && static_cast<AICarriedItem*>(v->Value.Object)->ItemConfig)
    {
        OstrakCarryItemRequest request;
        request.Flag = 1;
        Host.SendEvent(OSTRAK_EVENT_CARRYITEM, &request, true);
    }
    PendingAIStop = false;
}

void OstrakGameEntity::MarkDeadAndStopAI()
{
    // Only sets the flags. The trees are cleared by RunPendingAIStop, at the end of Update or at
    // the start of Deinitialize, whichever comes first.
    Dead = true;
    PendingAIStop = true;
}

void OstrakGameEntity::OnAfterSceneInit() { Host.SendEvent(OSTRAK_EVENT_ONAFTERSCENEINIT, nullptr, true); }

// ---------------------------------------------------------------------------
// Tags

void OstrakGameEntity::AddTag(const NameString& tag)
{
    // Empty tags and tags already present, in whatever letter case, are ignored.
    if (!tag.IsEmpty() && !HasTag(tag))
        Tags.Add(tag);
}

void OstrakGameEntity::RemoveTag(const NameString& tag)
{
    for (int i = Tags.Size() - 1; i >= 0; --i)
        if (Tags[i].EqualsNoCase(tag))
            Tags.Remove(i);
}

bool OstrakGameEntity::HasTag(const NameString& tag) const { return ContainsNoCase(Tags, tag); }

// ---------------------------------------------------------------------------
// AI

bool OstrakGameEntity::AddTreeInstance(Entity* treeChild, const NameString& treeName)
{
    // Makes another tree entity from the template of the given child, which must not be null.
    Entity* created =
        gEntityManager.CreateEntityInGame(treeChild->GetTemplate(), this, Matrix::ONE, 0);
    if (!created)
        return false;
    // A caller may pass a child that is no behaviour tree, as AddArchetypeTreesOf checks only for
    // null. The entity made from it is then destroyed again before it can be cast.
    if (!IsTreeEntity(created))
    {
        gEntityManager.DestroyEntity(created);
        return false;
    }
    BehaviourTreeEntity* tree = static_cast<BehaviourTreeEntity*>(created);
    tree->SetTree(treeName.GetTextSafe());
    BehaviourTrees.Add(SafePointer<BehaviourTreeEntity>(tree));
    if (DebugBTTree)
        tree->SetDebug(true);
    return true;
}

void OstrakGameEntity::StartAI()
{
    // A filled list means the AI is running, so a second call changes nothing. StopAI empties the
    // list, which lets StartAI work again.
    if (BehaviourTrees.Size() > 0)
        return;
    Blackboard.SetBool(NameString("WasNPCRequest"), false);
    // StopAI clears the blackboard, so the preserved values are written back on each start, before
    // a tree is set.
    for (const OstrakPreservedAIValueEntry& entry : PreservedAIValues)
        SetAIBlackboardValue(entry.Name, entry.Value);
    const OstrakGameEntityTemplate* t = GetGameTemplate();
    Entity* treeChild = GetChildByName(TreeChildName().GetText());
    // The template's additional trees depend on the main one: without a tree child or a main tree
    // name they are not started. Archetype trees are handled separately below.
    if (t && IsTreeEntity(treeChild) && !t->BehaviourTreeName.IsEmpty())
    {
        BehaviourTreeEntity* main = static_cast<BehaviourTreeEntity*>(treeChild);
        main->SetTree(t->BehaviourTreeName.GetTextSafe());
        if (DebugBTTree)
            main->SetDebug(true);
        BehaviourTrees.Add(SafePointer<BehaviourTreeEntity>(main));
        for (const NameString& name : t->AdditionalBehaviourTreeNames)
            AddTreeInstance(treeChild, name);
    }
    StartArchetypeAI();
    Host.SendEvent(OSTRAK_EVENT_ONSTARTAI, nullptr, true);
}

void OstrakGameEntity::StopAI()
{
    Host.SendEvent(OSTRAK_EVENT_ONSTOPAI, nullptr, true);
    // Destroying a tree entity only removes it from the children.
    for (const SafePointer<BehaviourTreeEntity>& pointer : BehaviourTrees)
    {
        BehaviourTreeEntity* tree = pointer.Get();
        if (!tree)
            continue;
        tree->ClearTree();
        // The main tree's entity is a child that StartAI looks up again by name, so it is only
        // cleared. The other trees were created by AddTreeInstance and are destroyed.
        if (tree->GetName() != TreeChildName())
            gEntityManager.DestroyEntity(tree);
    }
    BehaviourTrees.Reset();
    if (const AIBlackboard::Variable* v = Blackboard.FindVariable(NameString("SightTargets")))
        if (v->Kind == AIBlackboard::KIND_OBJECT && v->Delete == &AIBlackboard::DeleteObject<AISightTargetList> &&
            v->Value.Object)
            for (AISightTarget& target : *static_cast<AISightTargetList*>(v->Value.Object))
                if (target.TrulyInSight)
                {
                    target.TrulyInSight = 0;
                    if (Entity* seen = target.Target.Get())
                        if (seen->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
                            static_cast<OstrakGameEntity*>(seen)->RemoveObserver(this);
                }
    // Must come last, since the sight targets above are read from the blackboard.
    Blackboard.Clear();
}

void OstrakGameEntity::PauseAI()
{
    for (const SafePointer<BehaviourTreeEntity>& tree : BehaviourTrees)
        if (tree.Get())
            tree.Get()->Pause();
}

void OstrakGameEntity::ResumeAI()
{
    for (const SafePointer<BehaviourTreeEntity>& tree : BehaviourTrees)
        if (tree.Get())
            tree.Get()->Resume();
}

NameString OstrakGameEntity::GetAIConstant(const NameString& name) const
{
    // An empty value means that the template's value applies. If the entity has "Speed" with an
    // empty value and the template has "Speed" = "fast", the result is "fast". A name missing from
    // the entity's list gives an empty string without a look at the template, so this relies on
    // SyncAIConstants having listed the template's names.
    for (const OstrakAIConstantEntry& entry : AIConstants)
    {
        if (entry.Name != name)
            continue;
        if (!entry.Value.IsEmpty())
            return entry.Value;
        if (const OstrakGameEntityTemplate* t = GetGameTemplate())
            for (const OstrakAIConstantEntry& own : t->AIConstants)
                if (own.Name == name)
                    return own.Value;
        return NameString();
    }
    return NameString();
}

void OstrakGameEntity::SyncAIConstants()
{
    const OstrakGameEntityTemplate* t = GetGameTemplate();
    if (!t)
        return;
    // Makes the entity's names match the template's and keeps the values already set. With "Speed"
    // and "Home" in the template and "Home" = "3" and "Old" = "1" here, the result is "Home" = "3"
    // and "Speed" with an empty value.
    for (const OstrakAIConstantEntry& own : t->AIConstants)
    {
        bool found = false;
        for (const OstrakAIConstantEntry& entry : AIConstants)
            if (entry.Name == own.Name)
            {
                found = true;
                break;
            }
        if (!found)
        {
            OstrakAIConstantEntry added;
            added.Name = own.Name;
            AIConstants.Add(added);
        }
    }
    // Runs backwards, so that a removal does not shift entries still to be checked.
    for (int i = AIConstants.Size() - 1; i >= 0; --i)
    {
        bool found = false;
        for (const OstrakAIConstantEntry& own : t->AIConstants)
            if (own.Name == AIConstants[i].Name)
            {
                found = true;
                break;
            }
        if (!found)
            AIConstants.Remove(i);
    }
}

void OstrakGameEntity::SetPreservedAIValue(const NameString& name, const NameString& value)
{
    // Replacing the value of an existing entry keeps names unique, which lets
    // RemovePreservedAIValue stop at its first match. The blackboard itself is not touched; the
    // value reaches it at the next StartAI.
    for (OstrakPreservedAIValueEntry& entry : PreservedAIValues)
        if (entry.Name == name)
        {
            entry.Value = value;
            return;
        }
    OstrakPreservedAIValueEntry added;
    added.Name = name;
    added.Value = value;
    PreservedAIValues.Add(added);
}

void OstrakGameEntity::RemovePreservedAIValue(const NameString& name)
{
    for (int i = 0; i < PreservedAIValues.Size(); ++i)
        if (PreservedAIValues[i].Name == name)
        {
            PreservedAIValues.Remove(i);
            return;
        }
}

void OstrakGameEntity::SetAIBlackboardValue(const NameString& name, const NameString& value)
{
    // If the blackboard yields no NameString for the name, the value is dropped without a message.
    if (NameString* slot = Blackboard.GetObject<NameString>(name))
        *slot = value;
}

NameString OstrakGameEntity::GetAIBlackboardValue(const NameString& name)
{
    const NameString* slot = Blackboard.GetObject<NameString>(name);
    return slot ? *slot : NameString();
}

void OstrakGameEntity::SetItemTreeToRun(const NameString& treeName, const NameString& secondName, Entity* entity)
{
    // Every walk a tree starts passes here: the key is interned once.
    static const NameString key("ItemTree");
    if (AIItemTree* record = Blackboard.GetItemTree(key))
    {
        // There is one record, so a new request replaces the previous one.
        record->TreeName = treeName;
        record->SecondName = secondName;
        record->Target = SafePointer<Entity>(entity);
    }
}

void OstrakGameEntity::RememberEntityInBlackboard(Entity* entity, const NameString& alias)
{
    if (!entity)
        return;
    // The movement component answers in the record it is sent.
    int32_t linkIndex = -1;
    Host.SendEvent(OSTRAK_EVENT_GETCURRENTLINKINDEX, &linkIndex, true);
    RememberedEnemyList* list = Blackboard.GetRememberedEnemies(NameString("RememberedEnemies"));
    if (!list)
        return;
    OstrakStopPositionQuery query;
    // Starts as the entity's own position, which stays in use if the entity is no game entity or
    // no component answers with another.
    query.Position = entity->GetGlobalPosition();
    query.LinkIndex = linkIndex;
    auto askStopPosition = [&]() {
        if (entity->IsInGroups(OSTRAK_GROUP_GAMEENTITY))
            static_cast<OstrakGameEntity*>(entity)->Host.SendEvent(OSTRAK_EVENT_GETPOTENTIALSTOPPOSITION, &query,
                                                                   true);
    };
    // An empty alias matches any record of this entity, while a given alias must match the
    // record's name as well. The same enemy can therefore be held under several aliases; only the
    // first match is updated, and its name stays.
    for (AIRememberedEnemy& record : *list)
        if (record.Target.Get() == entity && (alias.IsEmpty() || record.Name == alias))
        {
            askStopPosition();
            record.Position = query.Position;
            record.LinkIndex = linkIndex;
            return;
        }
    askStopPosition();
    AIRememberedEnemy record;
    record.Target = SafePointer<Entity>(entity);
    record.Position = query.Position;
    record.LinkIndex = linkIndex;
    record.Name = alias;
    list->Add(record);
    GameConsole::Print(0, 0, "Remembering enemy with name: %s as: %s at: %f %f %f", entity->GetNameText(),
                       alias.GetTextSafe(), static_cast<double>(query.Position.x),
                       static_cast<double>(query.Position.y), static_cast<double>(query.Position.z));
}

void OstrakGameEntity::AddObserver(OstrakGameEntity* observer)
{
    int index = -1;
    for (int i = 0; i < Observers.Size(); ++i)
        if (Observers[i].Get() == observer)
            index = i;
    // An observer may be added only once; whoever adds it must take it out with RemoveObserver
    // before adding it again.
    BR_ASSERT(index < 0 && "Observers.Find(observer) < 0");
    Observers.Add(SafePointer<OstrakGameEntity>(observer));
}

void OstrakGameEntity::RemoveObserver(OstrakGameEntity* observer)
{
    for (int i = Observers.Size() - 1; i >= 0; --i)
        if (Observers[i].Get() == observer)
            Observers.Remove(i);
}

void OstrakGameEntity::OnBeingShot(Entity* shooter)
{
    // Recorded before the event goes out, so components that react to it already find the shooter
    // in the blackboard.
    if (AIShooterList* list = Blackboard.GetShooters(NameString("Shooters")))
    {
        AIShooter entry;
        entry.Shooter = SafePointer<Entity>(shooter);
        list->Add(entry);
    }
    Host.SendEvent(OSTRAK_EVENT_ONBEINGSHOT, shooter, true);
}

void OstrakGameEntity::AgeShooters()
{
    const AIBlackboard::Variable* v = Blackboard.FindVariable(NameString("Shooters"));
    if (!v || v->Kind != AIBlackboard::KIND_OBJECT || v->Delete != &AIBlackboard::DeleteObject<AIShooterList> ||
        !v->Value.Object)
        return;
    AIShooterList& list = *static_cast<AIShooterList*>(v->Value.Object);
    for (int i = 0; i < list.Size();)
    {
        // The age is compared before it is raised: an entry of age 0 stays and becomes 1, and the
        // next call removes it. The index moves on only when nothing was removed, since a removal
        // brings the next entry to the same place.
        if (list[i].Age++ > 0)
            list.Remove(i);
        else
            ++i;
    }
}

// ---------------------------------------------------------------------------
// Archetypes

template <class Step>
void OstrakGameEntity::WalkArchetypes(const NameString& name, DynArray<NameString>& path, Step step)
{
    if (name.IsEmpty())
        return;
    // The path holds the names from the start of the walk down to the current one and is used to
    // detect loops. If "Guard" is a child of "Soldier" and "Soldier" of "Guard", both are visited
    // once, then the error is printed and the walk turns back.
    path.Add(name);
    DynArray<OstrakArchetypeData*>& records = gOstrakArchetypesConfig.Archetypes;
    // Records added by a step are not visited, and the second test in the loop guards against a
    // list that has become shorter.
    const int count = records.Size();
    for (int i = 0; i < count && i < records.Size(); ++i)
    {
        OstrakArchetypeData* record = records[i];
        if (!record || !record->ArchetypeName.EqualsNoCase(name))
            continue;
        // The step runs on the record before its parent is walked, so a child archetype's
        // components are in place first and win over the parent's. All records sharing the name
        // are visited.
        step(*record);
        if (record->ChildOf.IsEmpty())
            continue;
        if (ContainsNoCase(path, record->ChildOf))
        {
            GameConsole::PrintError(0, "Archetype %s: its Child Of chain loops back to %s", name.GetTextSafe(),
                                    record->ChildOf.GetTextSafe());
            continue;
        }
        WalkArchetypes(record->ChildOf, path, step);
    }
    // Takes off the name added above, so the path again describes just the caller's chain and
    // another record may reach the same parent.
    path.Remove(path.Size() - 1);
}

bool OstrakGameEntity::HasComponentLike(const OstrakComponentConfig* config) const
{
    const RTTIPropertyManager* manager = config->GetPropertyManager();
    if (!manager)
        return false;
    // The first property the config's class declares itself serves as the mark of its kind. A
    // component counts as alike if its config's class has that property, even by inheritance, so a
    // derived config also blocks its base kind. A class with no properties of its own is compared
    // by class name instead.
    const char* firstOwn = manager->Properties.Size() > 0 ? manager->Properties[0]->GetName() : nullptr;
    for (const OstrakComponent* component : Host.GetComponents())
    {
        const OstrakComponentConfig* other = component ? component->GetConfig() : nullptr;
        if (!other)
            continue;
        if (firstOwn)
        {
            if (ClassHasProperty(other->GetPropertyManager(), firstOwn))
                return true;
        }
        else if (strcasecmp(other->GetClassName(), config->GetClassName()) == 0)
            return true;
    }
    return false;
}

void OstrakGameEntity::AddArchetypeComponentsOf(const NameString& name, DynArray<NameString>& path)
{
    WalkArchetypes(name, path, [this](OstrakArchetypeData& record) {
        for (OstrakComponentConfig* config : record.Components)
            if (config && !HasComponentLike(config))
                Host.AddComponent(config->CreateComponent());
    });
}

void OstrakGameEntity::AddArchetypeTagsOf(const NameString& name, DynArray<NameString>& path)
{
    WalkArchetypes(name, path, [this](OstrakArchetypeData& record) {
        for (const OstrakTagEntry& entry : record.AdditionalTags)
            if (!entry.Tag.IsEmpty() && !ContainsNoCase(Tags, entry.Tag))
                Tags.Add(entry.Tag);
    });
}

void OstrakGameEntity::AddArchetypeTreesOf(const NameString& name, DynArray<NameString>& path)
{
    const OstrakGameEntityTemplate* t = GetGameTemplate();
    WalkArchetypes(name, path, [this, t](OstrakArchetypeData& record) {
        for (const NameString& treeName : record.AdditionalBehaviourTreeNames)
        {
            // Trees that the template names itself are left to StartAI, so that they do not run
            // twice.
            if (t && ContainsNoCase(t->AdditionalBehaviourTreeNames, treeName))
                continue;
            Entity* treeChild = GetChildByName(TreeChildName().GetText());
            if (!treeChild)
                continue;
            AddTreeInstance(treeChild, treeName);
        }
    });
}

void OstrakGameEntity::AddArchetypeComponents(const NameString& name)
{
    DynArray<NameString> path;
    AddArchetypeComponentsOf(name, path);
}

void OstrakGameEntity::AddArchetypeTags(const NameString& name)
{
    DynArray<NameString> path;
    AddArchetypeTagsOf(name, path);
}

void OstrakGameEntity::AddArchetypeBehaviourTrees(const NameString& name)
{
    DynArray<NameString> path;
    AddArchetypeTreesOf(name, path);
}

void OstrakGameEntity::ApplyArchetype()
{
    const OstrakGameEntityTemplate* t = GetGameTemplate();
    if (!t || t->ArchetypeName.IsEmpty())
        return;
    // Only components and tags are applied here. Archetype trees are added from StartAI through
    // StartArchetypeAI, because StopAI destroys them and each new start has to create them again.
    AddArchetypeComponents(t->ArchetypeName);
    AddArchetypeTags(t->ArchetypeName);
}

void OstrakGameEntity::StartArchetypeAI()
{
    const OstrakGameEntityTemplate* t = GetGameTemplate();
    if (t && !t->ArchetypeName.IsEmpty())
        AddArchetypeBehaviourTrees(t->ArchetypeName);
}

void OstrakGameEntity::SpeakTextList(const DynArray<NameString>& texts)
{
    // The request lives only until this method returns, so a listener must copy the texts it wants
    // to keep.
    SpeechRequest request;
    request.Texts = texts;
    Host.SendEvent(OSTRAK_EVENT_SPEAK, &request, true);
}
