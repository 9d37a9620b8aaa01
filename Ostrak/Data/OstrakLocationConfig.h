// OstrakLocationConfig: the configuration of one scavenge location, read
// from "scenes/<scene>.bin": its texts, its night look, its character sets
// and its scene versions. A location state (OstrakLocationStateInfo) keeps
// one by value and saves it with the game; the scene preprocessor keeps one
// per scene file it lists. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/HDRColor.h"
#include "Core/NameString.h"
#include "Core/RTTIPropertiesBase.h"
#include "Core/RTTIRegistration.h"

// One variant of a location: its loot, inhabitants, texts and music.
struct OstrakLocationVersionDef
{
    NameString VersionName;
    NameString LootGeneratorName;
    NameString CharacterSetName;
    NameString InitialSetupName;
    NameString BigDescription;
    NameString VersionTitle;  // since version 2
    NameString Description;
    NameString SpokenComment;
    NameString AmbientEntryName;
    DynArray<NameString> MusicList;
    bool DisplayGamepadCombatUI = false;  // since version 2

    RTTI_DECLARE_RECORD(OstrakLocationVersionDef)
};

// One possible character of a set: the candidates, the chance that it
// appears at all and the spawner group that places it.
struct OstrakLocationCharacterSpawnDef
{
    DynArray<NameString> Characters;
    float OccuranceProbability = 1.0f;
    NameString SpawnerGroupName;

    RTTI_DECLARE_RECORD(OstrakLocationCharacterSpawnDef)
};

// Threat levels of a character, as the player is told.
enum OstrakThreatLevel : uint32_t
{
    OSTRAK_THREAT_HARMLESS = 0,
    OSTRAK_THREAT_CAUTIOUS = 1,
    OSTRAK_THREAT_DANGER = 2,
};

// What the game tells the player of one character of a set.
struct OstrakLocationCharacterInfoDef
{
    static const char* const ThreatLevelNames[];

    NameString EntityName;
    bool Trader = false;
    bool PlacedOnScene = false;
    uint32_t ThreatLevel = OSTRAK_THREAT_HARMLESS;

    RTTI_DECLARE_RECORD(OstrakLocationCharacterInfoDef)
};

struct OstrakLocationCharacterSetDef
{
    NameString Name;
    DynArray<OstrakLocationCharacterSpawnDef> CharacterSpawnList;
    DynArray<OstrakLocationCharacterInfoDef> CharacterAdditionalInfo;

    RTTI_DECLARE_RECORD(OstrakLocationCharacterSetDef)
};

class OstrakLocationConfig : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakLocationConfig)
public:
    OstrakLocationConfig() = default;
    ~OstrakLocationConfig() override = default;
    // Copies every member, Loaded and the All versions list included.
    OstrakLocationConfig(const OstrakLocationConfig&) = default;
    OstrakLocationConfig& operator=(const OstrakLocationConfig&) = default;

    // Reads "scenes/<sceneName>.bin" (bounded; a damaged file changes
    // nothing and logs one error); Loaded tells whether it was read.
    // SceneName becomes the given name either way.
    bool Load(const NameString& sceneName);
    // All versions rebuilt: SceneVersions, then AdditionalSceneVersions.
    void OnAfterDeserialize(uint32_t flags) override;
    // Empties both version lists, All versions and the character sets.
    void Clear();

    // The entry of All versions at the index, or null outside the list.
    const OstrakLocationVersionDef* GetVersion(int32_t index) const;
    int32_t GetVersionCount() const { return AllVersions.Size(); }
    // -1 when not loaded or without SceneVersions; else a multiply-with-carry
    // draw modulo the number of SceneVersions (additional ones never).
    int32_t PickRandomVersionIndex() const;
    const OstrakLocationCharacterSetDef* FindCharacterSet(const NameString& name) const;
    static const OstrakLocationCharacterInfoDef* FindCharacterInfo(const OstrakLocationCharacterSetDef& set,
                                                                   const NameString& entityName);
    bool IsLoaded() const { return Loaded; }

    NameString SceneName;
    NameString Description;
    NameString BigDescription;
    NameString ShortDescription;
    NameString SpokenComment;
    HDRColor FOVSummerDarkenColor{0, 0, 0, 0, 0.0f};
    HDRColor FOVWinterDarkenColor{0, 0, 0, 0, 0.0f};
    float ScavengeTime = 30.0f;
    NameString CharactersLayer;
    NameString AmbientEntryName;
    DynArray<OstrakLocationCharacterSetDef> CharacterSets;
    DynArray<OstrakLocationVersionDef> SceneVersions;
    DynArray<OstrakLocationVersionDef> AdditionalSceneVersions;  // since version 3
    bool DisplayGamepadCombatUI = false;                         // since version 2

private:
    // Not stored.
    bool Loaded = false;
    DynArray<OstrakLocationVersionDef> AllVersions;
};
