/*
 * Keeps the running state of one location: which scene version is picked, its loot, its characters
 * and the quest modules attached to it. Refresh fills it from the configuration by random draws,
 * while SaveScavengeState reads loot and survivors back from the live scene; both end in
 * UpdateLootDescription, which derives the values and the text shown to the player. Most lookups
 * go through the normal version, and only the two description texts can switch to the alternate
 * one. The state owns its quest modules, so copies clone them and the destructor deletes them.
 */
#include "Ostrak/Data/OstrakLocationStateInfo.h"

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Core/RandomSeed.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/Scene/EntityTemplateRegister.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakItemElementConfig.h"
#include "Ostrak/Data/OstrakLootGenerator.h"
#include "Ostrak/Data/OstrakLootGeneratorListConfig.h"
#include "Ostrak/Data/OstrakQuestModule.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"
#include "Ostrak/Data/OstrakScavengeLocationsConfig.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Visits/OstrakDiary.h"

namespace
{
// Gives the "%s" arguments below a valid string when a name has no text.
const char* Text(const NameString& name) { return name.GetText() ? name.GetText() : ""; }

// The entity of that name when it is a living game entity.
OstrakGameEntity* FindLivingGameEntity(const NameString& name)
{
    // An empty name is never looked up. The type test has to come before the cast below, since the
    // entity found by name may be of another kind.
    Entity* entity = name.IsEmpty() ? nullptr : gEntityManager.FindEntityByName(name.GetText());
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_GAMEENTITY))
        return nullptr;
    OstrakGameEntity* game = static_cast<OstrakGameEntity*>(entity);
    return game->IsDead() ? nullptr : game;
}
}  // namespace

RTTI_IMPLEMENT_RECORD(OstrakCharacterSpawnEntry, "A character rolled for a location")

void OstrakCharacterSpawnEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakCharacterSpawnEntry C;
    m->AddNameStringProperty("SpawnerGroupName", &C::SpawnerGroupName, 0, nullptr, "Spawner group placing it");
    m->AddNameStringProperty("CharacterEntityName", &C::CharacterEntityName, 0, nullptr, "The character's entity");
    m->AddGUIDProperty("EntityGUID", &C::EntityGUID, 0, nullptr, "The spawned entity; zero before");
}

RTTI_IMPLEMENT_RECORD(OstrakLocationCharacterInfo, "What the player is told of a character")

void OstrakLocationCharacterInfo::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLocationCharacterInfo C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "The character entity's name");
    m->AddBoolProperty("Trader", &C::Trader, 0, nullptr, "Trades with the player");
    m->AddEnumProperty("ThreatLevel", &C::ThreatLevel, 0, nullptr, "0 harmless, 1 cautious, 2 danger");
}

OSTRAK_IMPLEMENT_EMBEDDED_CLASS(OstrakLocationStateInfo, 2, "What a running game knows of one scavenge location")

void OstrakLocationStateInfo::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakLocationStateInfo C;
    m->AddBoolProperty("Visited", &C::Visited, 0, nullptr, "The scene has been prepared once");
    m->AddIntProperty("LocationVersionIndex", &C::LocationVersionIndex, 0, nullptr, "Picked scene version");
    m->AddIntProperty("KV1_AlternateLocationVersionIndex", &C::KV1_AlternateLocationVersionIndex, 0, nullptr,
                      "Version whose texts the story pack's alternate state shows");
    // Applies to the property registered last, so it has to stay directly behind the alternate
    // index.
    m->SetLastPropertyVersion(2);
    m->AddMemberProperty<RTTIPropertyUnsignedChar>("Group", &C::Group, 0, nullptr, "The location's group");
    m->AddFloatProperty("InitialTotalValue", &C::InitialTotalValue, 0, nullptr,
                        "Highest loot value counted so far, -1 before the first count");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakLocationConfig>>("Config", &C::Config, 0, nullptr,
                                                                           "The location's configuration");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakSimpleItemListEntry>>(
        "LootItemPool", &C::LootItemPool, 0, nullptr, "The loot of the location");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakCharacterSpawnEntry>>(
        "CharacterSpawns", &C::CharacterSpawns, 0, nullptr, "The characters rolled for the location");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakLocationCharacterInfo>>(
        "CharacterAdditionalInfo", &C::CharacterAdditionalInfo, 0, nullptr, "What the player is told of them");
    m->AddMemberProperty<RTTIPropertyDynarrayOfPolyObjectPointers<OstrakQuestModule>>(
        "QuestModules", &C::QuestModules, 0, nullptr, "Quest logic attached by scripts");
}

// ---------------------------------------------------------------------------
// Construction and copies

OstrakLocationStateInfo::OstrakLocationStateInfo(const NameString& sceneName, const NameString& versionName)
{
    // The configuration has to be loaded first, because the version name is searched in its list.
    // If loading fails, the list is empty, and a given name ends in index -1 and a warning.
    // Without a name no version is chosen here.
    Config.Load(sceneName);
    if (!versionName.IsEmpty())
        SetVersionByName(versionName, VERSION_NORMAL);
}

OstrakLocationStateInfo::~OstrakLocationStateInfo() { DeleteQuestModules(); }

// QuestModules is left out of the initialiser list on purpose: copying the array would copy the
// pointers, and both destructors would then delete the same modules. The body fills it with clones
// instead.
OstrakLocationStateInfo::OstrakLocationStateInfo(const OstrakLocationStateInfo& other)
    : RTTIPropertiesBase(other),
      Visited(other.Visited),
      LocationVersionIndex(other.LocationVersionIndex),
      KV1_AlternateLocationVersionIndex(other.KV1_AlternateLocationVersionIndex),
      Group(other.Group),
      InitialTotalValue(other.InitialTotalValue),
      Config(other.Config),
      LootItemPool(other.LootItemPool),
      CharacterSpawns(other.CharacterSpawns),
      CharacterAdditionalInfo(other.CharacterAdditionalInfo),
      LootDescription(other.LootDescription),
      CurrentTotalValue(other.CurrentTotalValue)
{
    CopyQuestModulesFrom(other);
}

OstrakLocationStateInfo& OstrakLocationStateInfo::operator=(const OstrakLocationStateInfo& other)
{
    // Needed for more than speed: on self-assignment DeleteQuestModules would destroy the very
    // modules that are to be cloned afterwards.
    if (this == &other)
        return *this;
    Visited = other.Visited;
    LocationVersionIndex = other.LocationVersionIndex;
    KV1_AlternateLocationVersionIndex = other.KV1_AlternateLocationVersionIndex;
    Group = other.Group;
    InitialTotalValue = other.InitialTotalValue;
    Config = other.Config;
    LootItemPool = other.LootItemPool;
    CharacterSpawns = other.CharacterSpawns;
    CharacterAdditionalInfo = other.CharacterAdditionalInfo;
    LootDescription = other.LootDescription;
    CurrentTotalValue = other.CurrentTotalValue;
    // The old modules go first, because CopyQuestModulesFrom only appends.
    DeleteQuestModules();
    CopyQuestModulesFrom(other);
    return *this;
}

void OstrakLocationStateInfo::CopyQuestModulesFrom(const OstrakLocationStateInfo& other)
{
    for (const OstrakQuestModule* module : other.QuestModules)
    {
        // A null slot is copied as a null slot, so an index handed out by AddQuestModule means the
        // same module in the copy. That is why the loops over QuestModules test for null.
        OstrakQuestModule* copy = module ? module->Clone() : nullptr;
        if (copy)
            copy->SetOwner(this);
        QuestModules.Add(copy);
    }
}

// Deleting a null slot does nothing, so no test is needed. The reset keeps the freed pointers from
// being used or deleted again.
void OstrakLocationStateInfo::DeleteQuestModules()
{
    for (OstrakQuestModule* module : QuestModules)
        delete module;
    QuestModules.Reset();
}

void OstrakLocationStateInfo::OnAfterDeserialize(uint32_t flags)
{
    RTTIPropertiesBase::OnAfterDeserialize(flags);
    // Modules created by loading have not passed through AddQuestModule, which sets the owner
    // otherwise, so they are tied to this state here.
    for (OstrakQuestModule* module : QuestModules)
        if (module)
            module->SetOwner(this);
}

// ---------------------------------------------------------------------------
// Versions and texts

void OstrakLocationStateInfo::SetVersionByName(const NameString& name, Which which)
{
    // The reference lets one search serve both indices. It is set to -1 before the search, so a
    // failed search leaves no earlier choice behind.
    int32_t& index = which == VERSION_ALTERNATE ? KV1_AlternateLocationVersionIndex : LocationVersionIndex;
    index = -1;
    if (name.IsEmpty())
    {
        // An empty name asks for a random version and gives no warning, even if the draw returns
        // -1.
        index = Config.PickRandomVersionIndex();
        return;
    }
    // Searches the full list, additional versions included, which the random draw leaves out. With
    // 3 scene versions and 2 additional ones, indices 3 and 4 can be reached by name only. The
    // loop does not stop at a match, so of two versions with the same name the later one is taken.
    for (int32_t i = 0; i < Config.GetVersionCount(); ++i)
        if (Config.GetVersion(i)->VersionName == name)
            index = i;
    if (index == -1)
        GameConsole::PrintWarning(4, "WARNING!: scene version [%s] not found on scene [%s]!", Text(name),
                                  Text(Config.SceneName));
}

void OstrakLocationStateInfo::PickRandomVersion(Which which)
{
    (which == VERSION_ALTERNATE ? KV1_AlternateLocationVersionIndex : LocationVersionIndex) =
        Config.PickRandomVersionIndex();
}

// The alternate version applies only while the timeline is "KV_Story1" and the diary returns -1
// for the event; otherwise the normal one does. Either index may be -1, in which case the result
// is null and the callers fall back to the configuration's texts.
const OstrakLocationVersionDef* OstrakLocationStateInfo::GetActiveVersion() const
{
    const char* timeline = gOstrakGameDelegate.GetTimelineName();
    if (timeline && NameString(timeline) == NameString("KV_Story1") &&
        gOstrakDiary.GetDaysFromEvent(NameString("KV_Story1_Shelter_events"), NameString("KV_Story1_Memory_hole")) ==
            -1)
        return Config.GetVersion(KV1_AlternateLocationVersionIndex);
    return Config.GetVersion(LocationVersionIndex);
}

namespace
{
// The version's text when it has one, else the configuration's.
NameString VersionOr(const OstrakLocationVersionDef* version, NameString OstrakLocationVersionDef::*field,
                     const NameString& fallback)
{
    // The member pointer names the text to read, so the four getters below share one fallback
    // rule. A null version and an empty text are treated alike.
    return version && !(version->*field).IsEmpty() ? version->*field : fallback;
}
}  // namespace

NameString OstrakLocationStateInfo::GetActiveVersionText() const
{
    return VersionOr(GetActiveVersion(), &OstrakLocationVersionDef::Description, Config.Description);
}

NameString OstrakLocationStateInfo::GetActiveVersionBigText() const
{
    return VersionOr(GetActiveVersion(), &OstrakLocationVersionDef::BigDescription, Config.BigDescription);
}

NameString OstrakLocationStateInfo::GetAmbientEntryName() const
{
    // Uses the normal version, not the active one: ambient sound, spoken comment, music, setup and
    // loot stay the same while the alternate texts are shown.
    return VersionOr(GetNormalVersion(), &OstrakLocationVersionDef::AmbientEntryName, Config.AmbientEntryName);
}

NameString OstrakLocationStateInfo::GetSpokenComment() const
{
    return VersionOr(GetNormalVersion(), &OstrakLocationVersionDef::SpokenComment, Config.SpokenComment);
}

const DynArray<NameString>* OstrakLocationStateInfo::GetMusicList() const
{
    const OstrakLocationVersionDef* version = GetNormalVersion();
    // Points into the version itself, so the result must not be kept across a change of the
    // configuration. Null means that no version is picked, which differs from an empty list.
    return version ? &version->MusicList : nullptr;
}

NameString OstrakLocationStateInfo::GetLocationVersionName() const
{
    const OstrakLocationVersionDef* version = GetNormalVersion();
    return version ? version->VersionName : NameString();
}

NameString OstrakLocationStateInfo::GetInitialSetupName() const
{
    const OstrakLocationVersionDef* version = GetNormalVersion();
    return version ? version->InitialSetupName : NameString();
}

const OstrakLootGeneratorConfig* OstrakLocationStateInfo::GetLootGenerator() const
{
    const OstrakLocationVersionDef* version = GetNormalVersion();
    return version ? gOstrakLootGeneratorListConfig.GetGeneratorByName(version->LootGeneratorName) : nullptr;
}

// ---------------------------------------------------------------------------
// Filling and reporting

void OstrakLocationStateInfo::Refresh()
{
    GenerateLoot();
    RollCharacterSpawns();
    BuildCharacterInfo();
    UpdateLootDescription();
}

void OstrakLocationStateInfo::GenerateLoot()
{
    // Without a picked version, or when its generator name is not found, the pool stays as it is.
    if (const OstrakLootGeneratorConfig* generator = GetLootGenerator())
        OstrakLootGenerator(generator, Group).Generate(LootItemPool);
}

void OstrakLocationStateInfo::RollCharacterSpawns()
{
    const OstrakLocationVersionDef* version = GetNormalVersion();
    const OstrakLocationCharacterSetDef* set = version ? Config.FindCharacterSet(version->CharacterSetName) : nullptr;
    if (!set)
        return;
    for (const OstrakLocationCharacterSpawnDef& spawn : set->CharacterSpawnList)
    {
        // The number is drawn before the candidate list is tested, so each entry uses up one draw
        // even when it places nobody. With a probability of 0.25, a draw of 0.1 places a character
        // and a draw of 0.4 skips the entry.
        const float r = gRandomSeed.CongruentialRandom();
        if (r > spawn.OccuranceProbability || spawn.Characters.Size() == 0)
            continue;
        // The size test above also keeps this modulo from dividing by zero. With 5 candidates, a
        // draw of 17 picks index 2.
        const uint32_t pick = gRandomSeed.MultiplyCarryRandom() % uint32_t(spawn.Characters.Size());
        OstrakCharacterSpawnEntry entry;
        entry.SpawnerGroupName = spawn.SpawnerGroupName;
        entry.CharacterEntityName = spawn.Characters[int(pick)];
        CharacterSpawns.Add(entry);
    }
}

// Spawned characters that the set has no information on are passed over, so
// CharacterAdditionalInfo can be shorter than CharacterSpawns.
void OstrakLocationStateInfo::AppendSpawnedCharacterInfo(const OstrakLocationCharacterSetDef& set)
{
    for (const OstrakCharacterSpawnEntry& spawn : CharacterSpawns)
        if (const OstrakLocationCharacterInfoDef* info = OstrakLocationConfig::FindCharacterInfo(set, spawn.CharacterEntityName))
            CharacterAdditionalInfo.Add(OstrakLocationCharacterInfo(*info));
}

void OstrakLocationStateInfo::BuildCharacterInfo()
{
    const OstrakLocationVersionDef* version = GetNormalVersion();
    const OstrakLocationCharacterSetDef* set = version ? Config.FindCharacterSet(version->CharacterSetName) : nullptr;
    if (!set)
        return;
    AppendSpawnedCharacterInfo(*set);
    // Characters that are part of the scene are not rolled and have no spawn entry, so they are
    // taken from the set. Whether they are alive is not asked here, unlike in
    // RefreshCharacterInfo.
    for (const OstrakLocationCharacterInfoDef& info : set->CharacterAdditionalInfo)
        if (info.PlacedOnScene)
            CharacterAdditionalInfo.Add(OstrakLocationCharacterInfo(info));
}

void OstrakLocationStateInfo::RefreshCharacterInfo()
{
    // Emptied before the set is looked up, so a location without a character set ends up with no
    // information instead of stale entries.
    CharacterAdditionalInfo.Reset();
    const OstrakLocationVersionDef* version = GetNormalVersion();
    const OstrakLocationCharacterSetDef* set = version ? Config.FindCharacterSet(version->CharacterSetName) : nullptr;
    if (!set)
        return;
    // Spawned characters are not tested for being alive here; the caller has to drop the dead from
    // CharacterSpawns first, as SaveScavengeState does.
    AppendSpawnedCharacterInfo(*set);
    for (const OstrakLocationCharacterInfoDef& info : set->CharacterAdditionalInfo)
        if (info.PlacedOnScene && FindLivingGameEntity(info.EntityName))
            CharacterAdditionalInfo.Add(OstrakLocationCharacterInfo(info));
}

void OstrakLocationStateInfo::UpdateLootDescription()
{
    LootDescription.Reset();
    const OstrakLocationDescriptionConfig& description = gOstrakScavengeLocationsConfig.DescriptionConfig;

    // Each pool entry's definition once (unknown names are reported once).
    DynArray<const OstrakItemElementConfig*> definitions;
    // One definition is added per pool entry, null included, so that index i means the same item
    // in both arrays.
    for (const OstrakSimpleItemListEntry& entry : LootItemPool)
        definitions.Add(gOstrakItemConfig.GetEntryByName(entry.Name));

    struct CategoryCount
    {
        NameString Tag;
        int32_t Count;
    };
    DynArray<CategoryCount> counts;
    float total = 0.0f;
    for (const OstrakLocationDescriptionItemCategoryDef& category : description.Categories)
    {
        int32_t count = 0;
        float value = 0.0f;
        for (int i = 0; i < LootItemPool.Size(); ++i)
        {
            const OstrakItemElementConfig* item = definitions[i];
            // An item counts in each category whose tag it carries. Three pieces worth 2 add 3 to
            // the count and 6 to the value of such a category; an item without a category tag adds
            // nothing to the total.
            if (!item || !item->Tags.Contains(category.CategoryTag))
                continue;
            count += int32_t(LootItemPool[i].Count);
            value += float(LootItemPool[i].Count) * item->Value;
        }
        counts.Add(CategoryCount{category.CategoryTag, count});
        total += value;
    }
    // Keeps the highest total seen. Starting from -1, a total of 40 sets it to 40; a later 25
    // leaves it at 40 while CurrentTotalValue becomes 25; a later 60 raises it to 60.
    if (InitialTotalValue < 0.0f || InitialTotalValue < total)
        InitialTotalValue = total;
    CurrentTotalValue = total;

    for (const CategoryCount& c : counts)
        description.AppendCategoryLine(LootDescription, c.Tag, c.Count);
    // Each category line ends in a line break. The last one is taken off here, and the lines below
    // put one in front of themselves, so the finished text has no break left over at its end.
    if (LootDescription.Size() > 0)
        LootDescription.Remove(LootDescription.Size() - 1);

    bool trader = false;
    // Only the highest threat level among the characters is told, and one trader is enough for the
    // trader line. Level 0 stands for harmless and writes no line.
    uint32_t threat = 0;
    for (const OstrakLocationCharacterInfo& info : CharacterAdditionalInfo)
    {
        trader = trader || info.Trader;
        if (info.ThreatLevel > threat)
            threat = info.ThreatLevel;
    }
    if (trader)
    {
        if (LootDescription.Size() > 0)
            LootDescription.Add(u'\n');
        description.AppendTraderLine(LootDescription);
    }
    if (threat > 0)
    {
        if (LootDescription.Size() > 0)
            LootDescription.Add(u'\n');
        description.AppendThreatLine(LootDescription, int32_t(threat));
    }
    // Ends the text so that GetLootDescription can hand out the raw array. It counts towards Size,
    // so nothing may be appended afterwards without the Reset at the top.
    LootDescription.Add(u'\0');
}

const char16_t* OstrakLocationStateInfo::GetLootDescription() const
{
    static const char16_t empty[1] = {0};
    // Before the first UpdateLootDescription the array has no terminator to point at, so a static
    // empty string stands in. A pointer into LootDescription is valid only until the text is
    // rebuilt.
    return LootDescription.Size() > 0 ? LootDescription.GetData() : empty;
}

void OstrakLocationStateInfo::CollectLootFromScene()
{
    // The pool is replaced by what the scene holds now, so loot taken out of its containers
    // disappears from it.
    LootItemPool.Reset();
    DynArray<Entity*> entities;
    gEntityManager.CollectLiveEntitiesByIndex(entities);
    for (Entity* entity : entities)
    {
        // Only item entities have the container read below, so the type test guards the cast.
        // Entities mounted to a bone are left out, and their contents do not count as loot of the
        // location.
        if (!TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY) ||
            (entity->GetStateFlags() & ENTITYSTATE_MOUNTEDTOBONE))
            continue;
        const OstrakInventoryContainer& store = static_cast<OstrakItemEntity*>(entity)->EquipmentContainer;
        for (int i = 0; i < store.GetElementCount(); ++i)
        {
            const OstrakInventoryElement& element = store.GetElement(i);
            // Merges by name across containers: 3 pieces in one and 2 in another become a single
            // entry of 5.
            AddLoot(element.Name, uint32_t(element.GetCount()));
        }
    }
}

void OstrakLocationStateInfo::SaveScavengeState()
{
    // The modules are called before the scene is read, so changes they make to it now are still
    // recorded by the steps below.
    for (OstrakQuestModule* module : QuestModules)
        if (module)
            module->OnBeforeSave();
    CollectLootFromScene();
    // Runs backwards because a removal moves the later entries down. A character that is dead, or
    // not found in the scene, loses its spawn entry.
    for (int i = CharacterSpawns.Size() - 1; i >= 0; --i)
        if (!FindLivingGameEntity(CharacterSpawns[i].CharacterEntityName))
            CharacterSpawns.Remove(i);
    RefreshCharacterInfo();
    for (const OstrakSimpleItemListEntry& entry : LootItemPool)
        GameConsole::PrintWarning(2, "[%s]\t[%u]", Text(entry.Name), entry.Count);
    // Comes last, since it reads the pool and the character information rebuilt above.
    UpdateLootDescription();
}

void OstrakLocationStateInfo::AddLoot(const NameString& itemName, uint32_t count)
{
    for (OstrakSimpleItemListEntry& entry : LootItemPool)
        if (entry.Name == itemName)
        {
            entry.Count += count;
            return;
        }
    LootItemPool.Add(OstrakSimpleItemListEntry(itemName, count));
}

// The result points into CharacterSpawns and is no longer valid once an entry is added or removed.
OstrakCharacterSpawnEntry* OstrakLocationStateInfo::FindCharacterSpawn(const NameString& entityName)
{
    for (OstrakCharacterSpawnEntry& entry : CharacterSpawns)
        if (entry.CharacterEntityName == entityName)
            return &entry;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Items and value

bool OstrakLocationStateInfo::HasAnyItemOf(const DynArray<int32_t>& itemIndices) const
{
    for (const OstrakSimpleItemListEntry& entry : LootItemPool)
        if (itemIndices.Contains(entry.Index))
            return true;
    return false;
}

float OstrakLocationStateInfo::GetValueOfItemsWithTags(const DynArray<NameString>& tags) const
{
    DynArray<int32_t> matching;
    // The matching indices come from the item configuration itself, so an entry that passes the
    // test below can index Entries directly. Four pieces worth 2.5 add 10.
    gOstrakItemConfig.GetEntryIndicesWithTags(tags, matching);
    float value = 0.0f;
    for (const OstrakSimpleItemListEntry& entry : LootItemPool)
        if (entry.Index >= 0 && matching.Contains(entry.Index))
            value += gOstrakItemConfig.Entries[entry.Index].Value * float(entry.Count);
    return value;
}

// Takes random single pieces of the listed items until their value reaches the budget or none are
// left, and returns the removed value rounded down. The last piece may overshoot: with a budget of
// 3 and pieces worth 2, two are taken and 4 is returned. A budget of 0 takes nothing.
uint32_t OstrakLocationStateInfo::RemoveVanishingItems(const DynArray<int32_t>& itemIndices, uint32_t valueBudget)
{
    // The removed value accumulates as a float: items worth less than 1
    // still count towards the budget.
    float removed = 0.0f;
    uint32_t removedWhole = 0;
    if (valueBudget != 0)
    {
        // Holds positions in LootItemPool, so no pool entry may be removed while the loop runs;
        // used-up entries are dropped at the end.
        DynArray<int> candidates;
        for (int i = 0; i < LootItemPool.Size(); ++i)
            if (itemIndices.Contains(LootItemPool[i].Index))
                candidates.Add(i);
        while (candidates.Size() > 0)
        {
            // Each entry has the same chance whatever its count, and one piece goes per pass. The
            // order of the candidates does not matter to the draw, which allows RemoveFast below.
            const uint32_t position = gRandomSeed.MultiplyCarryRandom() % uint32_t(candidates.Size());
            OstrakSimpleItemListEntry& entry = LootItemPool[candidates[int(position)]];
            // An entry without a valid index can still vanish, but it adds nothing to the removed
            // value.
            const float value = entry.Index >= 0 && entry.Index < gOstrakItemConfig.Entries.Size()
                                    ? gOstrakItemConfig.Entries[entry.Index].Value
                                    : 0.0f;
            // The count is unsigned, so taking one from 0 would wrap around to a huge number.
            if (entry.Count > 0)
                --entry.Count;
            GameConsole::PrintWarning(0, "ITEM VANISHING:: Location = [%s] Removing item = [%s], value = [%f]",
                                      Text(Config.SceneName), Text(entry.Name), double(value));
            if (entry.Count < 1)
                candidates.RemoveFast(int(position));
            removed += value;
            // Pieces worth 0.4 with a budget of 1 give 0.4, 0.8 and 1.2, so the third one ends the
            // loop. The test for above zero keeps a negative sum out of the conversion to
            // unsigned, which would be undefined.
            removedWhole = removed > 0.0f ? uint32_t(removed) : 0u;
            if (removedWhole >= valueBudget)
                break;
        }
    }
    // Also runs with a budget of 0, so the pool holds no entry with count 0 when the method
    // returns.
    for (int i = LootItemPool.Size() - 1; i >= 0; --i)
        if (LootItemPool[i].Count < 1)
            LootItemPool.Remove(i);
    return removedWhole;
}

// ---------------------------------------------------------------------------
// Quest modules

int32_t OstrakLocationStateInfo::AddQuestModule(const char* className)
{
    OstrakQuestModule* module = OstrakQuestModule::CreateByName(className);
    if (!module)
    {
        GameConsole::PrintWarning(0, "Quest module [%s] not found!", className ? className : "");
        return -1;
    }
    // From here on the state owns the module and deletes it. The returned index stays valid, since
    // single modules are not removed, only all of them together.
    module->SetOwner(this);
    QuestModules.Add(module);
    return QuestModules.Size() - 1;
}

OstrakQuestModule* OstrakLocationStateInfo::GetQuestModuleByIndex(int32_t index) const
{
    return index >= 0 && index < QuestModules.Size() ? QuestModules[index] : nullptr;
}

void OstrakLocationStateInfo::OnContainerOpened(Entity* container)
{
    if (container && TemplateRegister::GetInstance().IsA(container->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
    {
        OstrakInventoryContainer& store = static_cast<OstrakItemEntity*>(container)->EquipmentContainer;
        // Empty stacks are cleared before the modules hear of the opening, so they see the
        // container without them. The loop runs backwards because a removal moves the later
        // elements.
        for (int i = store.GetElementCount() - 1; i >= 0; --i)
            if (store.GetElement(i).GetCount() == 0)
                store.RemoveItemsAt(i, 0, false);
    }
    // The modules are told of each opening, also when the container is null or no item entity.
    for (OstrakQuestModule* module : QuestModules)
        if (module)
            module->OnContainerOpened(container);
}

// The modules run in the order they were added and share itemsStolen, so a later one sees what an
// earlier one wrote. It is not set here; the caller has to give it a starting value.
void OstrakLocationStateInfo::OnContainerClosed(Entity* container, bool& itemsStolen)
{
    for (OstrakQuestModule* module : QuestModules)
        if (module)
            module->OnContainerClosed(container, itemsStolen);
}
