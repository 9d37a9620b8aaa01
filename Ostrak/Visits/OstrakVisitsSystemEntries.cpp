/*
 * Runs single visits at the shelter door, from arrival to the last diary entry. A visit starts
 * waiting, Update spawns its visitors at the arrival hour, BeginVisit marks them as at the door,
 * and OnVisitAction opens the menu whose answers arrive through OnAccept, OnWait, OnExit,
 * OnCantHelp and OnPostpone. The answers travel to the visitor through its AI blackboard, and
 * State decides what Update and OnDayEnd still have to do. Derived entries change what accepting
 * means: giving or taking items, lending a dweller, gaining one, or ending the game. A lent
 * dweller is stored as data and rebuilt on a later morning by OnDayBegin.
 */
#include "Ostrak/Visits/OstrakVisitsSystemEntries.h"

#include <algorithm>
#include <cstdlib>

#include "Core/ClassFactory.h"
#include "Core/GameConsole.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/RandomSeed.h"
#include "Engine/Behaviour/BehaviourTreeEntity.h"
#include "Engine/Scene/EntityLayer.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Engine/Scene/TemplateManager.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakGameEntityTemplate.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakScavengeReturnSystem.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Tasks/OstrakAIBlackboardRecords.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakUIPanelVisit.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Ostrak/Visits/OstrakVisitsSystem.h"
#include "Ostrak/Visits/OstrakVisitsSystemConfig.h"

// A visit class creatable by name whose own level carries a class version.
#define OSTRAK_IMPLEMENT_VISIT_CLASS(Cls, Super, Version, Description)                                  \
    RTTIPropertyManager* Cls::GetPropertyManager() const { return BuildPropertyManager(); }              \
    RTTI_IMPLEMENT_BUILDER(Cls, Super::BuildPropertyManager(), #Super, Description,                      \
                           (manager->ClassFactoryId = ClassFactory::RegisterClass(                       \
                                manager->ClassName, #Super, &RTTIRegistration::CreateForFactory<Cls>),   \
                            manager->CreateFunction = &RTTIRegistration::Create<Cls>,                     \
                            manager->DestroyFunction = &RTTIRegistration::Destroy<Cls>,                   \
                            manager->SetClassVersion(Version)))

// The order is fixed by the visit type values, since OstrakVisitTypeName uses the type as an
// index. The closing null ends the list for code that walks it without a count.
const char* const OstrakVisitTypeNames[] = {"Helper", "Trader", "Dweller", "Quest", nullptr};

// Any value from the type count upwards gives a question mark instead of a read past the names.
const char* OstrakVisitTypeName(uint32_t type) { return type < OSTRAK_VISIT_TYPE_COUNT ? OstrakVisitTypeNames[type] : "?"; }

namespace
{
// The position of a text is the ChildDependency value that IsAvailable switches on, so both must
// change together.
const char* const kChildDependencyNames[] = {"None", "Only when child present", "Only when child NOT present",
                                             "Only when child WAS NEVER present", nullptr};

void* Names(const char* const* names) { return const_cast<void*>(static_cast<const void*>(names)); }

const uint32_t VISIT_DIARY_FLAGS = 0;

// The check that has to come before a static_cast from Entity. It goes through the template
// register by type id, and a null entity is simply no match, so results of a failed creation can
// be passed in directly.
bool IsA(const Entity* entity, uint32_t type)
{
    return entity && TemplateRegister::GetInstance().IsA(entity->GetTypeId(), type);
}

OstrakItemEntity* AsItemEntity(Entity* entity)
{
    return IsA(entity, OSTRAK_ENTITY_ITEMENTITY) ? static_cast<OstrakItemEntity*>(entity) : nullptr;
}

// The day clock as hours with the minutes as a fraction.
float ClockHours()
{
    // Puts the clock on the same scale as the arrival and exit hours: 8:30 becomes 8.5, which is
    // past a fixed hour of 8 but before one of 9.
    return float(gOstrakCurrentDateTime.Time.Hours) + float(gOstrakCurrentDateTime.Time.Minutes) / 60.0f;
}

// Without a scene the answer is zero, which makes the visits that ask for a dweller impossible to
// help.
int LivingAdults() { return gOstrakScene ? gOstrakScene->GetLivingAdultDwellerCount() : 0; }

// (word >> 16) / 65536 from the shared generator, the word before the step.
float DrawQuarterUnit() { return float(gRandomSeed.CongruentialRandom16()) / 65536.0f; }

const OstrakPersonalInfo* DiaryCharacter(const SimpleGUID& guid) { return gOstrakDiary.FindCharacterByGuid(guid); }

// The diary is asked instead of the scene, so this also works for a child who has died or left. A
// GUID the diary does not know counts as no kid.
bool IsKidByGuid(const SimpleGUID& guid)
{
    const OstrakPersonalInfo* info = DiaryCharacter(guid);
    return info && info->IsKid;
}
}  // namespace

// ---------------------------------------------------------------------------
// The base entry

OSTRAK_IMPLEMENT_VISIT_CLASS(OstrakVisitEntry, RTTIPropertiesBase, 4, "One visit at the shelter door")

void OstrakVisitEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakVisitEntry C;
    typedef RTTIPropertyDynarray<RTTIPropertyNameString> Names_;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Unique name of the visit");
    m->AddEnumProperty("Type", &C::Type, PROP_HASVALUENAMES, Names(OstrakVisitTypeNames),
                       "The type whose daily points bring the visit");
    m->AddNameStringProperty("VisitTitle", &C::VisitTitle, 0, nullptr, "Title key of the visitor menu");
    m->AddNameStringProperty("VisitDescription", &C::VisitDescription, 0, nullptr, "Text key of the visitor menu");
    m->AddMemberProperty<Names_>("TemplatesToSpawn", &C::TemplatesToSpawn, 0, nullptr, "One visitor per template");
    m->AddMemberProperty<Names_>("TagsForSawnedEntities", &C::TagsForSawnedEntities, 0, nullptr,
                                 "Tags of every visitor");
    m->AddMemberProperty<Names_>("SpeechTagsForSawnedEntities", &C::SpeechTagsForSawnedEntities, 0, nullptr,
                                 "Speech tags of every visitor");
    m->AddNameStringProperty("SpeechVariantForSawnedEntities", &C::SpeechVariantForSawnedEntities, 0, nullptr,
                             "Speech variant of every visitor");
    m->AddNameStringProperty("PortraitTextureName", &C::PortraitTextureName, 0, nullptr,
                             "Portrait of the visitor menu");
    m->AddVectorProperty("PortraitTextureTileData", &C::PortraitTextureTileData, 0, nullptr,
                         "Tile rectangle of the portrait");
    m->AddEnumProperty("State", &C::State, 0, nullptr, "Run-time state");
    m->AddEnumProperty("ChildDependency", &C::ChildDependency, PROP_HASVALUENAMES, Names(kChildDependencyNames),
                       "Availability by the shelter's children");
    m->SetLastPropertyVersion(2);
    m->AddBoolProperty("isImportant", &C::isImportant, 0, nullptr, "A missed visit comes again");
    m->SetLastPropertyVersion(4);
    m->AddBoolProperty("isRepetable", &C::isRepetable, 0, nullptr, "A finished visit can come again");
    m->SetLastPropertyVersion(4);
    m->AddIntProperty("FixedSpawnHour", &C::FixedSpawnHour, 0, nullptr, "Arrival hour; -1 the day's");
    m->SetLastPropertyVersion(4);
    m->AddIntProperty("FixedExitHour", &C::FixedExitHour, 0, nullptr, "Hour to leave; -1 never");
    m->SetLastPropertyVersion(4);
    // The number is the count of properties that follow in the group, from CanBePostponed to
    // PostponedVisitTitle. Adding or removing one means changing it; the Story group below works
    // the same way with its four.
    m->AddGroupProperty("Postpone", 6, 0, "");
    m->AddBoolProperty("CanBePostponed", &C::CanBePostponed, 0, nullptr, "The menu may offer to postpone");
    m->AddBoolProperty("NeverendingPostpone", &C::NeverendingPostpone, 0, nullptr,
                       "Postponing stays offered after a postponement");
    m->SetLastPropertyVersion(3);
    m->AddIntProperty("FixedDaysPostpone", &C::FixedDaysPostpone, 0, nullptr,
                      "Days until a postponed visit comes back; -1 the next postponed-visit day");
    m->SetLastPropertyVersion(3);
    m->AddBoolProperty("Postponed", &C::Postponed, 0, nullptr, "Run-time: the visit was postponed");
    m->AddNameStringProperty("PostponedVisitDescription", &C::PostponedVisitDescription, 0, nullptr,
                             "Menu text while postponed");
    m->AddNameStringProperty("PostponedVisitTitle", &C::PostponedVisitTitle, 0, nullptr,
                             "Menu title while postponed");
    m->AddGroupProperty("Story", 4, 0, "");
    m->AddBoolProperty("StoryEnabled", &C::StoryEnabled, 0, nullptr, "Part of a story line");
    m->AddBoolProperty("InitialVisit", &C::InitialVisit, 0, nullptr, "Opens its story line by itself");
    m->AddNameStringProperty("PositiveNextVisitName", &C::PositiveNextVisitName, 0, nullptr,
                             "Story visit after a positive answer");
    m->AddNameStringProperty("NegativeNextVisitName", &C::NegativeNextVisitName, 0, nullptr,
                             "Story visit after a negative answer");
}

OstrakVisitEntry::OstrakVisitEntry() : PortraitTextureTileData(0.0f, 0.0f, 1.0f, 1.0f) {}

OstrakVisitEntry::~OstrakVisitEntry() = default;

// Clears what the last run left behind so that the same object can serve again. Weak pointers to
// this entry are cut first, so that a holder from the earlier run does not mistake the reused
// visit for the old one. State and Postponed are left as they are.
void OstrakVisitEntry::PrepareForReuse()
{
    // Without a node no weak reference was ever taken (the entries do not
    // extend the invalidation).
    if (HasSafePointerNode())
        InvalidateSafePointers();
    Missed = false;
    NextStoryVisit.Reset();
    SpawnedEntities.Clear();
    Visitor.Reset();
    Dweller.Reset();
}

bool OstrakVisitEntry::IsSpawnedVisitor(const Entity* entity) const
{
    // Needed for correctness: a reference to a destroyed visitor also reads as null, so a null
    // argument would otherwise match it.
    if (!entity)
        return false;
    for (const SafePointer<OstrakGameEntity>& spawned : SpawnedEntities)
        if (spawned.Get() == entity)
            return true;
    return false;
}

void OstrakVisitEntry::DropDeadVisitors()
{
    // Walks from the back, so a removal does not move elements that are still to be checked.
    for (int i = SpawnedEntities.Size() - 1; i >= 0; --i)
        if (!SpawnedEntities[i].Get())
            SpawnedEntities.Remove(i);
}

void OstrakVisitEntry::LogVisitor(OstrakGameEntity* character, int result, const NameString& name)
{
    gOstrakDiary.LogVisitor(character, result, name, VISIT_DIARY_FLAGS);
}

void OstrakVisitEntry::HideVisitorText()
{
    if (OstrakHudScreen* hud = gOstrakGameDelegate.GetGameHud())
        hud->ShowVisitorText(false, 1.0f);
}

// Stores a weak reference to the follow-up visit and starts nothing by itself. For entries outside
// a story the name is ignored.
void OstrakVisitEntry::LinkStory(const NameString& next)
{
    if (StoryEnabled)
        NextStoryVisit = gOstrakVisitsSystem.FindVisitByName(next);
}

// Tells whether the visit may be chosen at all. Story visits that do not open their line are
// refused here, since they are reached through the link a previous visit made. Derived kinds call
// this first and then add their own limits.
bool OstrakVisitEntry::IsAvailable()
{
    if (StoryEnabled && !InitialVisit)
        return false;
    // Without a scene no child counts as alive, so mode 1 is refused and mode 2 is allowed.
    const bool childAlive = gOstrakScene && gOstrakScene->IsAnyChildAlive();
    switch (ChildDependency)
    {
    case 0:
        return true;
    case 1:
        return childAlive;
    case 2:
        return !childAlive;
    // This mode needs more than the present state, so it leaves the switch and goes on to search
    // the diary below.
    case 3:
        break;
    // An unknown value is treated as having no dependency.
    default:
        return true;
    }
    if (childAlive)
        return false;
    // No living child does not prove that there never was one. The diary still knows those who
    // left, here through trauma entries, and those who died, in the loop further down.
    DynArray<OstrakDiaryEntry*> entries;
    gOstrakDiary.CollectEntriesOfKind(entries, OSTRAK_DIARY_TRAUMA);
    for (OstrakDiaryEntry* entry : entries)
    {
        const NameString sub(entry->GetSubId());
        // This entry is proof by itself, whereas the two kinds below are checked against the
        // person concerned: an adult who left the shelter does not rule the visit out.
        if (sub == NameString("ChildLeft"))
            return false;
        if ((sub == NameString("LeftShelter") || sub == NameString("LeftAndRobbedShelter")) &&
            IsKidByGuid(entry->DwellerGuid))
            return false;
    }
    // Deaths can be stored under two entry kinds, so both are searched. The list is emptied before
    // each, which keeps entries of the previous kind out of the check.
    for (int kind : {int(OSTRAK_DIARY_DWELLERDIED), int(OSTRAK_DIARY_KV1_DWELLERDIED)})
    {
        entries.Reset();
        gOstrakDiary.CollectEntriesOfKind(entries, kind);
        for (OstrakDiaryEntry* entry : entries)
            if (IsKidByGuid(entry->DwellerGuid))
                return false;
    }
    return true;
}

// Meant to be called repeatedly through the day. It handles three moments: the arrival, the hour
// to leave, and the departure of the last visitor while the visit is still open.
void OstrakVisitEntry::Update()
{
    const float now = ClockHours();
    if (State == OSTRAK_VISIT_WAITING)
    {
        // Zero is a valid fixed hour; only negative values fall back to the hour all such visits
        // share for the day. With -1 and a day's hour of 8.5, the visitors appear at 8:30.
        const float arrival = FixedSpawnHour >= 0 ? float(FixedSpawnHour) : gOstrakVisitsSystem.SpawnHour;
        if (now >= arrival)
        {
            // Leaving the waiting state makes the spawn happen once; later updates pass this
            // branch by.
            State = OSTRAK_VISIT_ARRIVING;
            SpawnVisitors();
        }
        return;
    }
    // Does not look at State, so visitors who linger after an answer are sent off as well. The tag
    // is only a signal: the entities stay until something else removes them. Testing for it first
    // keeps repeated updates from adding it again.
    if (FixedExitHour >= 0 && now >= float(FixedExitHour) && !SpawnedEntities.IsEmpty())
    {
        const NameString leave("LeaveShelter");
        for (const SafePointer<OstrakGameEntity>& spawned : SpawnedEntities)
            if (OstrakGameEntity* visitor = spawned.Get())
                if (!visitor->HasTag(leave))
                    visitor->AddTag(leave);
    }
    // From here on only an open visit matters. An answered one has left this state, so it gets no
    // second diary entry when its visitors walk away.
    if (State != OSTRAK_VISIT_AT_DOOR)
        return;
    // One living visitor is enough to keep the visit open. Once all references are dead, the visit
    // is closed as failed, or as impossible if CanBeHelped says the shelter could not have helped.
    for (const SafePointer<OstrakGameEntity>& spawned : SpawnedEntities)
        if (spawned.Get())
            return;
    HideVisitorText();
    LogVisitor(nullptr, CanBeHelped() ? OSTRAK_VISIT_RESULT_FAILED : OSTRAK_VISIT_RESULT_CANTMAKEIT, GetDiaryName());
    State = OSTRAK_VISIT_FINISHED;
}

// Creates one entity per template, all at the same spot. If no spawn point is named or it cannot
// be found, the identity matrix places them at the origin.
void OstrakVisitEntry::SpawnVisitors()
{
    Matrix placement = Matrix::ONE;
    const NameString& pointName = gOstrakVisitsSystemConfig.SpawnPointEntityName;
    if (!pointName.IsEmpty())
        if (Entity* point = gEntityManager.FindEntityByName(pointName.GetText()))
            placement = point->GetGlobalLocationMatrix();
    for (const NameString& path : TemplatesToSpawn)
    {
        Entity* created = path.IsEmpty() ? nullptr : gEntityManager.CreateEntityInGame(path.GetText(), nullptr, placement, 0);
        // Covers an empty path and a failed creation as well, because null is no game entity. A
        // visit can thus end up with fewer visitors than templates, or with none.
        if (!IsA(created, OSTRAK_ENTITY_GAMEENTITY))
            continue;
        OstrakGameEntity* visitor = static_cast<OstrakGameEntity*>(created);
        visitor->AddTag(NameString("Visitor"));
        // OnDayEnd removes just those visitors that still carry this tag, so the tag decides who
        // stays in the scene overnight.
        visitor->AddTag(NameString("Guest"));
        for (const NameString& tag : TagsForSawnedEntities)
            visitor->AddTag(tag);
        if (Postponed)
            visitor->AddTag(NameString("PostponedVisit"));
        // Tags are set and the scene knows the visitor before the spawn event goes out, so
        // handlers of that event find both in place.
        if (gOstrakScene)
            gOstrakScene->AddEntity(visitor);
        visitor->GetHost().SendEvent(OSTRAK_EVENT_ONSPAWNEDONSCENE, nullptr, true);
        // Traders do not get this action; for them the visit menu is not opened through it.
        if (Type != OSTRAK_VISIT_TRADER)
            if (OstrakItemEntity* item = AsItemEntity(visitor))
                item->AddAction("VisitAction");
        // From this point BeginVisit and OnVisitAction accept the entity as belonging to this
        // visit.
        SpawnedEntities.Add(SafePointer<OstrakGameEntity>(visitor));
        for (const NameString& tag : SpeechTagsForSawnedEntities)
        {
            // The event takes a pointer to data a handler could change, so it gets a local copy
            // and the configured tag stays untouched.
            NameString speechTag = tag;
            visitor->GetHost().SendEvent(OSTRAK_EVENT_ADDSPEECHTAG, &speechTag, true);
        }
        if (!SpeechVariantForSawnedEntities.IsEmpty())
        {
            NameString variant = SpeechVariantForSawnedEntities;
            visitor->GetHost().SendEvent(OSTRAK_EVENT_SETSPEECHVARIANT, &variant, true);
        }
        if (gOstrakVisitsSystemConfig.DebugMode)
            for (const SafePointer<BehaviourTreeEntity>& tree : visitor->GetBehaviourTrees())
                if (BehaviourTreeEntity* t = tree.Get())
                    t->SetDebug(true);
    }
}

// Entities that this visit did not spawn are ignored. The visitor and the dweller are remembered
// because the answers come later: SetRequestResult writes to this visitor, and lending a dweller
// uses this dweller.
void OstrakVisitEntry::OnVisitAction(OstrakGameEntity* visitor, OstrakGameEntity* dweller)
{
    if (!IsSpawnedVisitor(visitor))
        return;
    Visitor = visitor;
    Dweller = dweller;
    AIBlackboard& board = visitor->GetBlackboard();
    if (AINPCRequestState* state = board.GetNPCRequestState(NameString("LastNPCRequestState")))
        state->State = 1;
    board.SetBool(NameString("WasNPCRequest"), true);
    // The parameters live on the stack and carry the entry itself, so the panel can show its texts
    // and report the answer to it.
    OstrakUIPanelVisitParams params;
    params.Visitor = visitor;
    params.Dweller = dweller;
    params.Entry = this;
    gOstrakGameDelegate.OpenUIPanel("Visit", &params, false);
}

// Accepts the step from arriving to at the door and no other. With several visitors the first one
// to report makes the change and the rest have no effect, and a late report cannot reopen a
// finished or postponed visit.
void OstrakVisitEntry::BeginVisit(Entity* entity)
{
    if (State == OSTRAK_VISIT_ARRIVING && IsSpawnedVisitor(entity))
        State = OSTRAK_VISIT_AT_DOOR;
}

// Hands the answer to the visitor's behaviour through its blackboard. If the visitor is gone, or
// the records do not exist, nothing is written; callers still finish their own state and diary
// work.
void OstrakVisitEntry::SetRequestResult(uint32_t result)
{
    OstrakGameEntity* visitor = Visitor.Get();
    if (!visitor)
        return;
    AIBlackboard& board = visitor->GetBlackboard();
    if (AINPCRequestState* state = board.GetNPCRequestState(NameString("LastNPCRequestState")))
        state->Fresh = 1;
    if (AINPCRequestResult* answer = board.GetNPCRequestResult(NameString("LastNPCRequestResult")))
        answer->Value = result;
}

// The common ending of an accepted visit. Derived kinds that move items do so first and call this
// last; those that log a different character or name repeat the steps themselves.
void OstrakVisitEntry::OnAccept()
{
    SetRequestResult(OSTRAK_VISIT_ANSWER_OK);
    LogVisitor(nullptr, OSTRAK_VISIT_RESULT_SUCCEEDED, GetDiaryName());
    State = OSTRAK_VISIT_FINISHED;
    HideVisitorText();
    LinkStory(PositiveNextVisitName);
}

// State does not change, so the visit stays open and the menu can be opened again.
void OstrakVisitEntry::OnWait() { SetRequestResult(OSTRAK_VISIT_ANSWER_WAIT); }

// Records the story branch at once but leaves State alone. The visit is closed later, by Update
// when the visitors are gone or by OnDayEnd, and the diary entry is written there.
void OstrakVisitEntry::OnExit()
{
    SetRequestResult(OSTRAK_VISIT_ANSWER_EXIT);
    LinkStory(NegativeNextVisitName);
}

// Unlike OnExit, this closes the visit right away and logs it as impossible, so no failed result
// follows when the visitors leave.
void OstrakVisitEntry::OnCantHelp()
{
    SetRequestResult(OSTRAK_VISIT_ANSWER_CANTHELP);
    LogVisitor(nullptr, OSTRAK_VISIT_RESULT_CANTMAKEIT, GetDiaryName());
    State = OSTRAK_VISIT_FINISHED;
    HideVisitorText();
    LinkStory(NegativeNextVisitName);
}

// Writes no diary entry and links no story visit, since the matter is still open. The Postponed
// flag makes the next SpawnVisitors mark its visitors as returning ones.
void OstrakVisitEntry::OnPostpone()
{
    SetRequestResult(OSTRAK_VISIT_ANSWER_POSTPONE);
    State = OSTRAK_VISIT_POSTPONED;
    Postponed = true;
    HideVisitorText();
}

// First clears the scene, then settles a visit that got no answer. Visitors who lost their guest
// tag stay in the scene, but this entry drops its references to them too.
void OstrakVisitEntry::OnDayEnd()
{
    if (gOstrakScene)
    {
        DropDeadVisitors();
        const NameString guest("Guest");
        for (const SafePointer<OstrakGameEntity>& spawned : SpawnedEntities)
            if (OstrakGameEntity* visitor = spawned.Get())
                if (visitor->HasTag(guest))
                    gOstrakScene->RemoveEntity(visitor);
        SpawnedEntities.Reset();
    }
    switch (State)
    {
    // The arrival hour never came, so the visit counts as missed and leaves no trace in the diary.
    case OSTRAK_VISIT_WAITING:
        Missed = true;
        State = OSTRAK_VISIT_FINISHED;
        break;
    // Visitors came but BeginVisit was not reached. The visit counts as missed here too, with the
    // difference that the diary notes it as ignored.
    case OSTRAK_VISIT_ARRIVING:
        LogVisitor(nullptr, OSTRAK_VISIT_RESULT_IGNORED, NameString::Null);
        State = OSTRAK_VISIT_FINISHED;
        Missed = true;
        break;
    case OSTRAK_VISIT_AT_DOOR:
        LogVisitor(nullptr, CanBeHelped() ? OSTRAK_VISIT_RESULT_FAILED : OSTRAK_VISIT_RESULT_CANTMAKEIT,
                   GetDiaryName());
        State = OSTRAK_VISIT_FINISHED;
        break;
    // Finished, postponed and away visits keep their state overnight; a lent dweller depends on
    // this to be counted in OnDayBegin.
    default:
        break;
    }
}

void OstrakVisitEntry::PrefetchTemplates()
{
    for (const NameString& path : TemplatesToSpawn)
        if (!path.IsEmpty())
            gTemplateManager.PrefetchTemplate(path.GetText());
}

// Reports just the portrait. The templates go through PrefetchTemplates instead.
void OstrakVisitEntry::CollectResourceNames(DynArray<NameString>& names)
{
    if (!PortraitTextureName.IsEmpty())
        names.Add(PortraitTextureName);
}

// ---------------------------------------------------------------------------
// Give items

OSTRAK_IMPLEMENT_VISIT_CLASS(OstrakGiveItemsVisitEntry, OstrakVisitEntry, 0, "A visitor who gives items")

void OstrakGiveItemsVisitEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakGiveItemsVisitEntry C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSimpleItemListEntry>>(
        "ItemsToGive", &C::ItemsToGive, 0, nullptr, "Items the visitor hands over");
}

// Turns the item names into indices once after loading, so the item configuration has to be loaded
// before this one.
void OstrakGiveItemsVisitEntry::OnAfterDeserialize(uint32_t flags)
{
    OstrakVisitEntry::OnAfterDeserialize(flags);
    for (OstrakSimpleItemListEntry& item : ItemsToGive)
        item.Index = gOstrakItemConfig.GetEntryIndexByName(item.Name);
}

void OstrakGiveItemsVisitEntry::GetOfferedItems(DynArray<OstrakSimpleItemListEntry>& list)
{
    for (const OstrakSimpleItemListEntry& item : ItemsToGive)
        list.Add(item);
}

// The items are handed over before the base step, which closes the visit and links the story.
void OstrakGiveItemsVisitEntry::OnAccept()
{
    for (const OstrakSimpleItemListEntry& item : ItemsToGive)
        gOstrakGlobalState.GlobalInventory.AddItems(item.Name, int(item.Count));
    OstrakVisitEntry::OnAccept();
}

// ---------------------------------------------------------------------------
// Demand items

RTTI_IMPLEMENT_RECORD(OstrakVisitItemSetEntry, "One set of demanded items")

void OstrakVisitItemSetEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakVisitItemSetEntry C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSimpleItemListEntry>>("Items", &C::Items, 0,
                                                                                           nullptr, "The items");
}

OSTRAK_IMPLEMENT_VISIT_CLASS(OstrakDemandItemsVisitEntry, OstrakVisitEntry, 2, "A visitor who asks for items")

void OstrakDemandItemsVisitEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDemandItemsVisitEntry C;
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakVisitItemSetEntry>>(
        "Demands", &C::Demands, 0, nullptr, "Alternative sets; the first payable one is demanded");
    m->AddBoolProperty("alms mode", &C::AlmsMode, 0, nullptr, "An unpayable demand shows can't-help answers");
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSimpleItemListEntry>>(
        "Reward", &C::Reward, 0, nullptr, "Items given for a paid demand");
    m->SetLastPropertyVersion(2);
}

// Returns the index of the first set the inventory can pay in full, or -1. List order is therefore
// the order of preference, and a set without items is always payable.
int OstrakFindPayableItemSet(const DynArray<OstrakVisitItemSetEntry>& sets, OstrakInventoryContainer& inventory)
{
    for (int set = 0; set < sets.Size(); ++set)
    {
        bool payable = true;
        for (const OstrakSimpleItemListEntry& item : sets[set].Items)
        {
            const int index = inventory.FindElementIndex(item.Name, false);
            if (index < 0)
            {
                payable = false;
                break;
            }
            const OstrakInventoryElement& element = inventory.GetElement(index);
            // Equipped pieces cannot be given away. With 5 owned, 3 of them equipped, and 3
            // demanded, 5 - 3 = 2 is too few and the set fails. The 64-bit type keeps the
            // subtraction from wrapping around.
            if (int64_t(element.GetCount()) - element.GetEquippedCount() < int64_t(item.Count))
            {
                payable = false;
                break;
            }
        }
        if (payable)
            return set;
    }
    return -1;
}

int OstrakDemandItemsVisitEntry::FindPayableDemandSet() const
{
    return OstrakFindPayableItemSet(Demands, gOstrakGlobalState.GlobalInventory);
}

// Shows the set that would be paid now. If none is payable, the index -1 is raised to 0 and the
// first set is shown, so the player still sees what is wanted; the empty check above makes index 0
// valid.
void OstrakDemandItemsVisitEntry::GetOfferedItems(DynArray<OstrakSimpleItemListEntry>& list)
{
    if (Demands.IsEmpty())
        return;
    for (const OstrakSimpleItemListEntry& item : Demands[std::max(FindPayableDemandSet(), 0)].Items)
        list.Add(item);
}

void OstrakDemandItemsVisitEntry::OnAccept()
{
    // The OK answer belongs to a payable demand; without one nothing changes.
    const int set = FindPayableDemandSet();
    // The visit stays open in this case: no answer, no diary entry and no change of State.
    if (set < 0)
        return;
    // The set index was found before anything is removed and must not be looked up again, because
    // the payment changes what is payable. The reward comes after the payment, so it cannot help
    // to pay.
    for (const OstrakSimpleItemListEntry& item : Demands[set].Items)
        gOstrakGlobalState.GlobalInventory.RemoveItems(item.Name, int(item.Count), true);
    for (const OstrakSimpleItemListEntry& item : Reward)
        gOstrakGlobalState.GlobalInventory.AddItems(item.Name, int(item.Count));
    OstrakVisitEntry::OnAccept();
}

// ---------------------------------------------------------------------------
// Demand character

OSTRAK_IMPLEMENT_VISIT_CLASS(OstrakDemandCharacterVisitEntry, OstrakVisitEntry, 0,
                             "A visitor who takes a dweller away for some days")

void OstrakDemandCharacterVisitEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDemandCharacterVisitEntry C;
    m->AddIntProperty("BackAfterDays", &C::BackAfterDays, 0, nullptr, "Days until the dweller comes back");
    m->AddIntProperty("DayCounter", &C::DayCounter, 0, nullptr, "Run-time: days since the dweller left");
    // These are pools, not fixed items: their content is rolled when the dweller returns, not when
    // the visit is accepted.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemPoolItemEntry>>(
        "Reward", &C::Reward, 0, nullptr, "Item pools rolled when the dweller comes back alive");
    m->AddMemberProperty<RTTIPropertyEmbeddedRecord<OstrakGameStateEntityState>>(
        "DwellerState", &C::DwellerState, 0, nullptr, "Run-time: the dweller who left");
}

void OstrakDemandCharacterVisitEntry::PrepareForReuse()
{
    OstrakVisitEntry::PrepareForReuse();
    ReturningCharacter.Reset();
}

// More than one adult is needed so that someone stays behind. The result also picks the diary
// entry of an unanswered visit: with a single adult it reads as impossible, not as failed.
bool OstrakDemandCharacterVisitEntry::CanBeHelped() { return LivingAdults() > 1; }

// Repeats the base steps instead of calling them, because the diary entry has to name the dweller
// who goes.
void OstrakDemandCharacterVisitEntry::OnAccept()
{
    // Without a second adult, or with the answering dweller gone, nobody
    // can go: nothing changes.
    OstrakGameEntity* dweller = Dweller.Get();
    if (LivingAdults() < 2 || !dweller)
        return;
    SetRequestResult(OSTRAK_VISIT_ANSWER_OK);
    LogVisitor(dweller, OSTRAK_VISIT_RESULT_SUCCEEDED, GetDiaryName());
    State = OSTRAK_VISIT_FINISHED;
    HideVisitorText();
    LinkStory(PositiveNextVisitName);
    dweller->GetHost().SendEvent(OSTRAK_EVENT_LEAVESHELTER, nullptr, true);
    // The stored state is what the dweller is rebuilt from later. It is taken after the leave
    // event, so changes made by its handlers are included.
    gOstrakGlobalState.CaptureEntityState(DwellerState, dweller);
    // The entity is still in the scene at this point. The reference lets OnDayEnd or
    // OnGameFinished take it out.
    ReturningCharacter = dweller;
    OstrakFocusData* focus = gOstrakGameDelegate.GetFocusData();
    // The dweller who answered is leaving, so the selection moves on to another one.
    focus->Clear();
    focus->SelectNext(1);
    // Set last, over the finished state from above, because this is what OnDayBegin looks for.
    // Without it the dweller would not come back.
    State = OSTRAK_VISIT_AWAY;
}

// Removes the dweller who left during the day; the stored state keeps what is needed for the
// return. This happens before the base step settles the visit.
void OstrakDemandCharacterVisitEntry::OnDayEnd()
{
    if (OstrakGameEntity* character = ReturningCharacter.Get())
        if (gOstrakScene)
            gOstrakScene->RemoveEntity(character);
    OstrakVisitEntry::OnDayEnd();
}

void OstrakDemandCharacterVisitEntry::OnDayBegin()
{
    if (State != OSTRAK_VISIT_AWAY)
        return;
    // Counts mornings. With BackAfterDays at 2, the first morning gives 1 and returns early, and
    // the second gives 2 and brings the dweller back. Values of 1 or less mean the next morning.
    ++DayCounter;
    if (DayCounter < BackAfterDays)
        return;
    ReturningCharacter = RestoreCharacter();
    if (OstrakGameEntity* character = ReturningCharacter.Get())
        character->GetHost().SendEvent(OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION, nullptr, true);
    // The derived kind decides here what happened on the way. It works on ReturningCharacter,
    // which therefore has to be set first; the overrides do nothing if the rebuild failed.
    OnCharacterReturned();
    State = OSTRAK_VISIT_FINISHED;
    // Must be dropped now: the dweller lives in the shelter again, and OnDayEnd would otherwise
    // remove the entity behind this reference.
    ReturningCharacter = nullptr;
}

// Rebuilds the stored dweller in steps that depend on each other: a fresh entity from its
// template, the saved data on top, the old GUID, the scene, then the component states. Returns
// null if the entity could not be made or has the wrong type.
OstrakGameEntity* OstrakDemandCharacterVisitEntry::RestoreCharacter()
{
    Entity* entity = gEntityManager.CreateEntityInGame(DwellerState.TemplateGUID, nullptr, Matrix::ONE, 0);
    if (!entity)
        return nullptr;
    if (!DwellerState.StateData.IsEmpty())
    {
        const char* data = reinterpret_cast<const char*>(DwellerState.StateData.GetData());
        // A failed read is reported and the dweller still returns, with whatever the template and
        // the partial read provide.
        if (entity->SolidDeserialize(data, data + DwellerState.StateData.Size(), 1) == RTTI_READ_FAILED)
            GameConsole::Print(3, 0, "Stored state of the returning dweller could not be read");
    }
    // Gives the dweller the old identity back, by which the diary finds its characters.
    entity->SetGUID(DwellerState.GUID);
    if (EntityLayerSystem* layers = gEntityManager.GetLayerSystem())
        if (EntityLayer* layer = layers->Root.FindLayerByName("Default"))
            entity->SetLayer(layer->GetId());
    if (!IsA(entity, OSTRAK_ENTITY_GAMEENTITY))
    {
        DwellerState.Clear();
        return nullptr;
    }
    OstrakGameEntity* character = static_cast<OstrakGameEntity*>(entity);
    if (gOstrakScene)
        gOstrakScene->AddEntity(character);
    gOstrakGlobalState.RestoreComponentStates(DwellerState, character);
    // The state is used up; clearing it keeps the same dweller from being rebuilt from it a second
    // time.
    DwellerState.Clear();
    // A count of one means the shelter was empty before, so the returning dweller is selected at
    // once.
    if (gOstrakScene && gOstrakScene->GetDwellerCount() == 1)
        gOstrakGameDelegate.GetFocusData()->Select(character, 0, false);
    return character;
}

// Brings the dweller home early when the game ends, whatever the day counter says, and without
// wounds, sniper or rewards. The diary gets a return with an empty item list.
void OstrakDemandCharacterVisitEntry::OnGameFinished()
{
    // If the visit was accepted on this same day, the old entity is still in the scene. It goes
    // first, or the dweller would appear twice.
    if (OstrakGameEntity* character = ReturningCharacter.Get())
        if (gOstrakScene)
            gOstrakScene->RemoveEntity(character);
    ReturningCharacter = RestoreCharacter();
    if (OstrakGameEntity* character = ReturningCharacter.Get())
    {
        character->GetHost().SendEvent(OSTRAK_EVENT_PLACE_IN_RANDOM_POSITION, nullptr, true);
        gOstrakDiary.LogReturnFromVisit(character, GetDiaryName(), DynArray<OstrakSimpleItemListEntry>(),
                                        VISIT_DIARY_FLAGS);
    }
}

void OstrakDemandCharacterVisitEntry::OnCharacterReturned()
{
    // A negated string literal is always false, so reaching this line trips the assertion. A new
    // kind of lending visit has to override the method.
    BR_ASSERT(!"the demand-character kinds are the wounds and sniper visits");
}

// The overrides call this last, after any harm is done, because it tests whether the dweller is
// alive. A dead one brings no items and gets no return entry, but the comfort event and the
// parameter ticks below still run.
void OstrakDemandCharacterVisitEntry::GrantReturnRewards()
{
    OstrakGameEntity* character = ReturningCharacter.Get();
    if (!character)
        return;
    if (!character->IsDead())
    {
        // All pools add to one list, and that list goes to both the inventory and the diary, so
        // the two agree.
        DynArray<OstrakSimpleItemListEntry> items;
        for (const OstrakItemPoolItemEntry& pool : Reward)
            pool.GenerateItems(items);
        for (const OstrakSimpleItemListEntry& item : items)
            gOstrakGlobalState.GlobalInventory.AddItems(item.Name, int(item.Count));
        gOstrakDiary.LogReturnFromVisit(character, GetDiaryName(), items, VISIT_DIARY_FLAGS);
    }
    int32_t comfort = 2;
    character->GetHost().SendEvent(OSTRAK_EVENT_SETCOMFORTSTATE, &comfort, true);
    if (OstrakItemEntity* item = AsItemEntity(character))
        item->TickParameters(false);
    character->GetHost().SendEvent(OSTRAK_EVENT_TICK_ACTIVATED_ITEMS, nullptr, true);
}

OSTRAK_IMPLEMENT_VISIT_CLASS(OstrakWoundsVisitEntry, OstrakDemandCharacterVisitEntry, 0,
                             "A dweller taken away who comes back wounded")

void OstrakWoundsVisitEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakWoundsVisitEntry C;
    m->AddIntProperty("MinWounds", &C::MinWounds, 0, nullptr, "Least wounds before the guard's share");
    m->AddIntProperty("MaxWounds", &C::MaxWounds, 0, nullptr, "Most wounds before the guard's share");
    m->AddIntProperty("SubWounds", &C::SubWounds, 0, nullptr, "Wounds taken off at the end");
}

// Rolls the wounds, lessens them by the guard multiplier and applies them as damage. With bounds
// of 10 and 30, a draw of 0.5, a multiplier of 2 and SubWounds of 4, the result is 20 / 2 - 4 = 6.
void OstrakWoundsVisitEntry::OnCharacterReturned()
{
    OstrakGameEntity* character = ReturningCharacter.Get();
    if (!character)
        return;
    // The handler writes its answer into this variable. If none answers, the value of 1 leaves the
    // wounds unchanged.
    float multiplier = 1.0f;
    character->GetHost().SendEvent(OSTRAK_EVENT_GET_GUARD_MULTIPLIER, &multiplier, true);
    // A guard share that is not positive would give no or negative wounds.
    if (!(multiplier > 0.0f))
        multiplier = 1.0f;
    const float r = DrawQuarterUnit();
    const float wounds =
        std::max(0.0f, (float(MinWounds) + r * float(MaxWounds - MinWounds)) / multiplier - float(SubWounds));
    OstrakHPInfo hp;
    character->GetHost().SendEvent(OSTRAK_EVENT_GETHP, &hp, true);
    // Wounds equal to the remaining health already kill: with 6 wounds, 7 health survives and 6
    // does not.
    if (wounds < hp.Current)
    {
        OstrakHitRecord hit;
        hit.Damage = wounds;
        character->GetHost().SendEvent(OSTRAK_EVENT_REDUCEHP, &hit, true);
    }
    else
        character->Die(NameString("KilledDuringVisit"));
    GrantReturnRewards();
}

OSTRAK_IMPLEMENT_VISIT_CLASS(OstrakSniperVisitEntry, OstrakDemandCharacterVisitEntry, 0,
                             "A dweller taken away who may be shot")

void OstrakSniperVisitEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakSniperVisitEntry C;
    m->AddFloatProperty("ChanceOfKillBySniper", &C::ChanceOfKillBySniper, 0, nullptr, "Chance to die on the way");
}

void OstrakSniperVisitEntry::OnCharacterReturned()
{
    OstrakGameEntity* character = ReturningCharacter.Get();
    if (!character)
        return;
    // The draw stays below 1, so a chance of 1 always kills, and a chance of 0.25 kills in about a
    // quarter of the visits.
    if (DrawQuarterUnit() <= ChanceOfKillBySniper)
        character->Die(NameString("KilledDuringVisit"));
    GrantReturnRewards();
}

// ---------------------------------------------------------------------------
// Joining dweller

OSTRAK_IMPLEMENT_VISIT_CLASS(OstrakJoiningDwellerVisitEntry, OstrakVisitEntry, 2,
                             "A person who asks to join the shelter")

void OstrakJoiningDwellerVisitEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakJoiningDwellerVisitEntry C;
    m->AddIntProperty("NeededFreeDwellerSlots", &C::NeededFreeDwellerSlots, 0, nullptr,
                      "Carried with the data; one free place is asked for");
    m->SetLastPropertyVersion(2);
}

// Needs one free place under the dweller cap. People who are scavenging or held by a visit keep
// their place: with a cap of 4, two in the scene and one scavenging leave room, while one more
// held by a visit fills it.
bool OstrakJoiningDwellerVisitEntry::IsAvailable()
{
    if (!OstrakVisitEntry::IsAvailable())
        return false;
    int count = gOstrakScavengeReturnSystem.GetCount() + int(gOstrakVisitsSystem.CountVisitsHoldingCharacters());
    if (gOstrakScene)
        count += gOstrakScene->GetDwellerCount();
    return count < gOstrakMainParams.DwellerCap;
}

// The offer is pointless once a dweller made from one of the visit's templates lives in the
// shelter. The comparison is by template name and covers dwellers in the scene, not those who are
// away.
bool OstrakJoiningDwellerVisitEntry::IsObsolete()
{
    if (!gOstrakScene)
        return false;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        const OstrakGameEntity* dweller = gOstrakScene->GetDweller(i);
        const char* path = dweller ? dweller->GetTemplateFullName(true) : nullptr;
        if (!path)
            continue;
        const NameString name(path);
        for (const NameString& spawned : TemplatesToSpawn)
            if (spawned == name)
                return true;
    }
    return false;
}

void OstrakJoiningDwellerVisitEntry::SpawnVisitors()
{
    // The base step has to run first, because the initial states are set on the entities it
    // creates.
    OstrakVisitEntry::SpawnVisitors();
    ApplyInitialStates();
}

void OstrakJoiningDwellerVisitEntry::ApplyInitialStates()
{
    DropDeadVisitors();
    const NameString kid("Kid");
    // One kid among the visitors is enough to leave the whole group as the templates made it,
    // adults included.
    for (const SafePointer<OstrakGameEntity>& spawned : SpawnedEntities)
        if (OstrakItemEntity* item = AsItemEntity(spawned.Get()))
            if (item->HasTag(kid))
                return;
    const NameString wounded("Wounded"), sick("Sick"), depressed("Depressed");
    for (const SafePointer<OstrakGameEntity>& spawned : SpawnedEntities)
    {
        OstrakItemEntity* item = AsItemEntity(spawned.Get());
        if (!item)
            continue;
        const OstrakJoiningDwellerInitialStateEntry* entry =
            gOstrakVisitsSystemConfig.FindInitialState(int32_t(gOstrakGlobalState.CurrentDay));
        // Also protects the modulo below from a variant count of zero. Such a visitor keeps all
        // template values, since the default depression is skipped as well.
        if (!entry || entry->Variants.IsEmpty())
            continue;
        // Each visitor gets a pick of its own. It comes from the C library's generator, so the
        // shared one used for daily points does not advance.
        const OstrakJoiningDwellerInitialStateVariantEntry& variant =
            entry->Variants[std::rand() % entry->Variants.Size()];
        for (const OstrakJoiningDwellerInitialStateVariantParamEntry& param : variant.Params)
        {
            // Remembers that someone came wounded or sick, which OnDayEnd uses when the visitors
            // are left unanswered. A value of zero does not count.
            if (param.ParamValue > 0.0f && (param.Param == wounded || param.Param == sick))
                JoinsHurt = true;
            item->SetParameterValue(param.Param, 2147483647, param.ParamValue);
        }
        // Set after the variant's values, so it replaces a depression value the variant may have
        // given.
        item->SetParameterValue(depressed, 2147483647, float(gOstrakVisitsSystemConfig.DefaultDepression));
        // Comes after all values are in, so that dependencies between parameters are worked out
        // from the complete set.
        item->SolveParameterDependency(false);
    }
}

void OstrakJoiningDwellerVisitEntry::PrepareForReuse()
{
    OstrakVisitEntry::PrepareForReuse();
    // Without this, a reused visit with healthy visitors would be treated as a hurt one that was
    // turned away.
    JoinsHurt = false;
}

void OstrakJoiningDwellerVisitEntry::OnAccept()
{
    // Leaves living visitors only, so the first element used for the diary below is a real
    // character whenever one is left.
    DropDeadVisitors();
    OstrakFocusData* focus = gOstrakGameDelegate.GetFocusData();
    for (const SafePointer<OstrakGameEntity>& spawned : SpawnedEntities)
    {
        OstrakGameEntity* visitor = spawned.Get();
        if (!visitor)
            continue;
        visitor->AddTag(NameString("VisitDisabled"));
        visitor->AddTag(NameString("DwellerJoined"));
        // Clears the selection and sets the same one again, so the player's choice is unchanged
        // when the loop ends.
        OstrakGameEntity* previous = focus->GetSelected();
        focus->Clear();
        if (previous)
            focus->Select(previous, 0, false);
    }
    SetRequestResult(OSTRAK_VISIT_ANSWER_OK);
    // The diary names the newcomer and uses a fixed name in place of the visit's own, which is why
    // the base method is not called.
    LogVisitor(SpawnedEntities.IsEmpty() ? nullptr : SpawnedEntities[0].Get(), OSTRAK_VISIT_RESULT_SUCCEEDED,
               NameString("DwellerVisit"));
    State = OSTRAK_VISIT_FINISHED;
    HideVisitorText();
    LinkStory(PositiveNextVisitName);
}

void OstrakJoiningDwellerVisitEntry::OnDayEnd()
{
    // Has to come before the base call, which moves the visit out of the arriving state and
    // empties the visitor list. Ignoring hurt people gets a diary entry of its own here.
    if (JoinsHurt && State == OSTRAK_VISIT_ARRIVING)
    {
        if (gOstrakScene)
        {
            DropDeadVisitors();
            const NameString guest("Guest");
            for (const SafePointer<OstrakGameEntity>& spawned : SpawnedEntities)
                if (OstrakGameEntity* visitor = spawned.Get())
                    if (visitor->HasTag(guest))
                        gOstrakScene->RemoveEntity(visitor);
        }
        LogVisitor(nullptr, OSTRAK_VISIT_RESULT_IGNORED, NameString("DwellerIgnored"));
    }
    OstrakVisitEntry::OnDayEnd();
}

// ---------------------------------------------------------------------------
// End of war

OSTRAK_IMPLEMENT_VISIT_CLASS(OstrakEndWarVisitEntry, OstrakVisitEntry, 0, "The visit that ends the war")

void OstrakEndWarVisitEntry::RegisterProperties(RTTIPropertyManager*) {}

// Ends the game directly. Unlike the other kinds it gives the visitor no answer, writes no diary
// entry and leaves State as it is.
void OstrakEndWarVisitEntry::OnAccept()
{
    GameConsole::Print(1, 0, "End game: Escape");
    gOstrakGameDelegate.EndGame(OstrakGameDelegate::ENDGAME_ESCAPE);
}
