// OstrakMainParams: the game's global tuning record (grid, day and night,
// camera, combat, movement, introduction, menus and debug switches), one
// configuration object loaded from "common/OstrakMainConfig.bin" and read
// directly by the game; scripts reach it as gOstrakMainParams.
// OstrakNameStringConstants: tag names looked up by other parts of the game.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/HDRColor.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"
#include "Ostrak/Data/OstrakConfigBase.h"

// One step of a played sequence (introduction, video triggers).
struct OstrakIntroSequenceEntry
{
    enum
    {
        TYPE_VIDEO = 0,
        TYPE_UITEXT = 1,
        TYPE_COOLDOWN = 2,
        TYPE_SAVEINFO = 3,
        TYPE_IMAGE = 4,
    };
    uint32_t Type = TYPE_VIDEO;
    NameString Data;
    // Platform the step is limited to; empty for every platform.
    NameString EnableOnlyOnPlatform;

    RTTI_DECLARE_RECORD(OstrakIntroSequenceEntry)
};

// Speed factors of an enemy at one wound level.
struct OstrakEnemyWoundedLevelEntry
{
    float RunSpeedMultiplier = 1.0f;
    float SlowWalkSpeedMultiplier = 1.0f;
    float WalkSpeedMultiplier = 1.0f;
    float SpecialMovementMultiplier = 1.0f;

    RTTI_DECLARE_RECORD(OstrakEnemyWoundedLevelEntry)
};

// One influence on a named dweller parameter.
struct OstrakDwellerStateElementConfigParameterInfluence
{
    enum
    {
        LEVEL_CHANGE_NONE = 0,
        LEVEL_CHANGE_FLOOR = 1,
        LEVEL_CHANGE_CEIL = 2,
    };
    NameString Name;
    float Value = 0.0f;
    uint32_t LevelChangeBehaviour = LEVEL_CHANGE_NONE;

    RTTI_DECLARE_RECORD(OstrakDwellerStateElementConfigParameterInfluence)
};

// A night job and its influences on the dweller who does it.
struct OstrakNightJobEntry
{
    NameString NightJobName;
    DynArray<OstrakDwellerStateElementConfigParameterInfluence> Influences;
    DynArray<OstrakDwellerStateElementConfigParameterInfluence> LevelInfluences;

    RTTI_DECLARE_RECORD(OstrakNightJobEntry)
};

// One class of walk-link connector: its name, the flags the walking graph,
// the path search and the movement read, and its move cost.
struct WalkLinkConnectorParam
{
    const char* Name;
    uint8_t Flag1;
    uint8_t Flag2;
    uint8_t Flag3;
    float MoveCost;
    uint8_t Flag4;
    uint8_t Flag5;
};

enum
{
    WALKLINK_CONNECTOR_COUNT = 9,
    MOVING_TARGET_STATE_COUNT = 9,
    WALK_OBSTACLE_COUNT = 7,
};

class OstrakMainParams : public OstrakConfigBase
{
    RTTI_DECLARE_CLASS(OstrakMainParams)
public:
    OstrakMainParams();
    ~OstrakMainParams() override;
    OstrakMainParams(const OstrakMainParams&) = delete;
    OstrakMainParams& operator=(const OstrakMainParams&) = delete;

    const char* GetConfigName() const override { return "OstrakMainConfig"; }
    const char* GetDisplayName() const override { return "Ostrak Main Config"; }
    // Empties every name, then writes the defaults.
    void Clear() override;
    void PreloadTemplates() override;
    // Appends the Data of every introduction step of type "Video", in order.
    void CollectVideoNames(DynArray<NameString>& names) override;
    virtual const char* GetClassName() const { return "OstrakMainParams"; }
    void OnBeforeDeserialize(uint32_t flags) override;

    // Every key's default, the emptied lists and the connector table;
    // DayDurationInSeconds has no default and is left alone.
    void SetDefaults();
    // Empties the names and frees the lists.
    void Release();

    // Game seconds per real second during the day. The span wraps past
    // midnight like the day clock's; a zero span or a duration that is not a
    // positive finite number logs one error and answers 1.
    float GetDayTimeScale() const;
    // A random string id at the localisation path (a string or a group);
    // empty, without drawing, for an empty key or a path with no strings.
    NameString GetRandomLocalizedText(const NameString& key) const;
    // The home scene for a new game; one scene is never picked more than
    // three times in a row during a run of the program.
    NameString ChooseHomeSceneName();
    // Forgets the last home scene pick, as at the start of the program.
    static void ForgetHomeScenePicks();
    // Index of the first threshold above the count, or the number of them.
    uint32_t GetComplicationTier(uint32_t gamesPlayed) const;
    // The largest games-played count inside the tier; 0 past the list.
    uint32_t GetTierMaxGamesPlayed(uint32_t tier) const;

    float GetChanceToHurt() const { return ChanceToHurt; }
    float GetAddWounds() const { return AddWounds; }
    float GetDontHurtWhenWoundsAbove() const { return DontHurtWhenWoundsLevelAbove; }

    // Set by the game delegate: true when a player is logged in whose game
    // history is empty (the first game then takes the first home scene).
    static bool (*LoggedInProfileHasNoGames)();

    // Keys, in file order.
    float CellSizeX{};
    float CellSizeZ{};
    float RoomWalkDuration{};
    float OnSpeedUpTimeMult{};
    bool DrawPercentageOnScavengeScreen{};
    bool DrawPath{};
    bool DrawAllPaths{};
    bool DrawCells{};
    bool DrawSounds{};
    bool DrawOutdoorCells{};
    bool DrawWalkingGraph{};
    bool DrawRooms{};
    bool DrawSightRange{};
    bool HideEnemyHPBar{};
    float DwellerQueryRange{};
    float ItemQueryRange{};
    float WeaponQueryRange{};
    float EnemyDisappearTime{};
    float GhostVisualizationRange{};
    float ReturnFractureOnSale{};
    float FractureOfHealthOnDevastation{};
    bool DisableSound{};
    bool WeaponDamageDebug{};
    bool AllRoomsDeveloped{};
    float DayStartsAt{};
    float DarknessClamp{};
    bool DwellerAutoFeed{};
    float GroundLevel{};
    NameString ClickableObjectName;
    float OutdoorCellSizeX{};
    float OutdoorCellSizeZ{};
    int32_t OutdoorCellCount{};
    float MoveInputOffset{};
    bool AlwaysDrawDwellerMovementPath{};
    bool ContextMenuOnRightButton{};
    DynArray<NameString> DisableStateIcons;
    bool DisableAllStateIcons{};
    bool HideStaminaBar{};
    bool DisableHideAfterSideCovers{};
    float AmbientEffectTimeInterval{};
    NameString MoveDestinationTemplate;
    NameString RejectMoveDestinationTemplate;
    bool TraditionalPause{};
    Vector DwellerClickableBBoxSize;
    NameString EntitySpawnSoundEntryName;
    bool ShowItemIconsInShelterWithoutFocusedDweller{};
    int32_t ShelterHeatUICap{};
    float FirstEnterCommentDelay{};
    bool ShowHPBarsOnlyInCombatMode{};
    int32_t VisionPointsToSeeTarget{};
    int32_t VisionPointsCount{};
    bool VisionPointsSnaping{};
    int32_t DwellerCap{};
    NameString CharacterLocalizedNamesDirectory;
    float ItemInfluenceMultiplierForKids{};
    int32_t MinDaysToStoreGameHistory{};
    NameString HACKDefaultHomeSceneName;
    DynArray<NameString> HomeSceneNames;
    NameString MenuSceneName;
    NameString AccountMenuSceneName;
    DynArray<uint32_t> ComplicationTierMaxGamesPlayed;
    DynArray<OstrakIntroSequenceEntry> IntroSequence;
    DynArray<NameString> GameplayIntroMessages;
    float IntroMessageDuration{};
    float IntroMessageCooldown{};
    float GameplayIntroMessageDuration{};
    float GameplayIntroNoMessageDuration{};
    bool EnableDebugSetup{};
    NameString DebugLocationPackName;
    NameString DebugShelterSetupName;
    NameString DebugDwellerSetName;
    NameString DebugTimelineName;
    uint32_t DebugGamesPlayedIncrease{};
    float DayDurationInSeconds = 0.0f;
    float DaySecondsToWarning{};
    float ScavengeReturnInDaysMin{};
    float ScavengeReturnInDaysMax{};
    uint32_t DayBeginHour{};
    uint32_t DayEndHour{};
    uint32_t NightEndHour{};
    float NightSecondsPerGameHour{};
    float NightSecondsToWarning{};
    float NightWarningRemindTimeout{};
    uint32_t DayGranularityInMinutes{};
    uint32_t NightGranularityInMinutes{};
    float ScavengeProgressAreaWeight{};
    float ScavengeProgressItemsWeight{};
    float TimeWarningSoundInverval{};
    float FirstDayBeginFadeInTime{};
    float EndScavengeMessageTime{};
    float SkipHoursOnEndDay{};
    NameString BackFromScavengeSpawnPoint;
    NameString LateBackFromScavengeSpawnPoint;
    NameString ProtectorBackFromScavengeSpawnPoint;
    NameString ProtectorBackFromScavengeChildSpawnPoint;
    float CameraDamping{};
    float CameraNearPlane{};
    float CameraFarPlane{};
    float CameraHeight{};
    float CameraFOV{};
    float CameraMaxFOV{};
    float CameraMinFOV{};
    float CameraZoomMult{};
    float CameraZoomLerpSpeed{};
    float HorizontalCameraMoveSpeed{};
    float VerticalCameraMoveSpeed{};
    float HorizontalCameraMoveThreshold{};
    float VerticalCameraMoveThreshold{};
    float IntroCameraMoveTime{};
    float TimePerCharacter{};
    float BlockingSpeechCooldown{};
    float PeepSpeed{};
    float PeepRangeStart{};
    float PeepRangeEnd{};
    float PeepStartWidth{};
    float PeepCompleteWidth{};
    float PeepWidthChangeTime{};
    float HitProbModCoveredTarget{};
    float HitProbModCoveredButLeanedTarget{};
    float DwellersHitProbModBackAttack{};
    float EnemiesHitProbModBackAttack{};
    float HitProbModSideAttack{};
    float HitProbModTopAttack{};
    float HitProbModAttackFromCover{};
    float HitProbModTargetNotInCombat{};
    bool DisplayEnemyHitProbability{};
    float MinHitProb{};
    float MaxHitProb{};
    float BaseDistanceDamage{};
    NameString CriticalHitAnimationName;
    float CriticalHitAnimationTime{};
    NameString HitReactionAnimationName;
    float HitReactionAnimationTime{};
    bool EnableSlowdownOnDwellerHit{};
    float SlowdownOnDwellerHitSpeedMult{};
    float SlowdownOnDwellerHitFadeInTime{};
    float SlowdownOnDwellerHitFadeOutTime{};
    float SlowdownOnDwellerHitDurationTime{};
    NameString SlowdownOnDwellerHitFSETemplate;
    float SlowdownOnDwellerHitFSEFadeInTime{};
    float SlowdownOnDwellerHitFSEFadeOutTime{};
    float DamageMultOnBackAttack{};
    bool EnableToggleWeaponButton{};
    DynArray<NameString> DwellerWeapons;
    float DwellerLeanAnimationSpeedMultiplier{};
    float MinimalTimeToAutoCombatMode{};
    float ProbabilityOfShellCollecting{};
    bool SkullCombatModeEnabled{};
    float SkullCombatModePenaltyOnMove{};
    float SkullCombatModePenaltyOnMoveDistanceThreshold{};
    float SkullCombatModePenaltyOnShoot{};
    float SkullCombatModePenaltyCooldownTime{};
    float SkullCombatModeGraySkullThreshold{};
    float SkullCombatModeHitAnimationThreshold{};
    float SkullCombatModePenaltyOnCoveredTarget{};
    float SkullCombatModePenaltyOnCoveredButLeanedTarget{};
    float SkullCombatModePenaltyOnCrouchTarget{};
    float SkullCombatModeBonusOnCrouch{};
    float SkullCombatModeBonusOnCoveredButLeaned{};
    bool SkullFractureFromMaxWeaponDamage{};
    bool OrangeShockMode{};
    float SkullCombatModeMinimalDamagePercentForCritic{};
    bool MixedCombatMode{};
    float CloseCombatDuration{};
    float CloseCombatDrawProbability{};
    float CloseCombatDrawProbabilityFightersDiffMultiplier{};
    float CloseCombatCooldownOnDraw{};
    float CloseCombatDwellerCooldownOnWin{};
    float CloseCombatDwellerCooldownOnLoose{};
    float CloseCombatEnemyCooldownOnWin{};
    float CloseCombatEnemyCooldownOnLoose{};
    float CloseCombatBaseDamage{};
    float CloseCombatRange{};
    float CloseCombatAnimationRange{};
    float CloseCombatBackAttackAnimationRange{};
    float CloseCombatInitialPushAnimationRange{};
    float CloseCombatProbabilityAddFromDominance{};
    float CloseCombatProbabilityMultiplierFromDamage{};
    float DwellerCloseCombatRange{};
    float DwellerCloseCombatRangeInCover{};
    float CloseCombatStaminaCostOnWin{};
    float CloseCombatStaminaCostOnLoose{};
    float CloseCombatPushDownRange{};
    float CloseCombatPullUpRange{};
    float CloseCombatProbabilityPowerForDamage{};
    float CloseCombatAttackFromShadowRange{};
    float CloseCombatAttackFromShadowProbMultiplier{};
    float CloseCombatAttackFromShadowDuration{};
    float CloseCombatBackAttackMaxRange{};
    float CloseCombatBackAttackMiminalTimeSinceDwellerInSight{};
    float CloseCombatBackAttackDamageMultiplier{};
    float CloseCombatBackAttackInstantKillProbabilityThreshold{};
    float WeakCloseCombatThreshold{};
    bool DrawFieldOfVision{};
    bool DrawFieldOfVisionInShelter{};
    HDRColor BlurColor;
    HDRColor DarkColor;
    float IconInactiveDistanceDweller{};
    float IconInvisibleDistanceDweller{};
    float IconInactiveDistanceCursor{};
    float IconInvisibleDistanceCursor{};
    float TargeterHeight{};
    float TargeterLoadMinScale{};
    float TargeterLoadMaxScale{};
    float RunWeightInterpolationTimeForDweller{};
    float RunWeightInterpolationTimeForOthers{};
    float DepthOfMovement{};
    float DwellerRunningTagDuration{};
    bool PreferKnownPath{};
    float MaxDwellerPathMultiplier{};
    float MinDwellerPathToUseMultiplier{};
    float EnemyWoundedMaxValue{};
    DynArray<OstrakEnemyWoundedLevelEntry> EnemyWoundedLevels;
    DynArray<OstrakNightJobEntry> NightJobs;
    float BaseDwellerDefense{};
    float SleepingDwellerDefenseMult{};
    float DefenseFromWeaponMult{};
    float DefenseFromMeleeWeaponMult{};
    float MinDefenseAmmunition{};
    float MaxDefenseAmmunition{};
    DynArray<NameString> DefenseWeapons;
    DynArray<NameString> DefenseMeleeWeapons;
    int32_t InstantSleepLevelTired{};
    NameString TextsContainer;
    bool DebugDrawDwellerClickableBBoxes{};
    bool DebugPrintShelterParams{};
    bool DebugDisplayTradeItemValues{};
    bool DebugDisplayConstructionSpots{};
    bool DebugDisplayLOS{};
    bool DebugSaveGameData{};
    bool DebugContainersEquipment{};
    bool DebugAddAllItemsToShelter{};
    bool DebugDisableOutlines{};
    bool DisableDwellerResolvingPosition{};
    bool GodMode{};
    uint32_t TextEventsValidThru{};
    float DepressionCorrelationAdd{};
    float DepressionCorrelationSub{};
    Vector GamepadCameraOffset;
    float GamepadCameraLookRange{};
    float GamepadTurnBackOnStairsAngle{};
    NameString GamepadPlacementHelperName;
    float GamepadRotationTimeMultiplier{};
    float GamepadCameraZoomMult{};
    float GamepadCoverSpeedMultiplier{};
    float GamepadVibrationDwellerDamageStrength{};
    float GamepadVibrationDwellerDamageDuration{};
    float GamepadVibrationDwellerAttacksStrength{};
    float GamepadVibrationDwellerAttacksDuration{};
    float GamepadVibrationDwellerCloseCombatDelay{};
    float GamepadVibrationDwellerFallStrength{};
    float GamepadVibrationDwellerFallDuration{};
    float GamepadVibrationDwellerSlamDoorStrength{};
    float GamepadVibrationDwellerSlamDoorDuration{};
    float GamepadCursorSpeedMultiplier{};
    float GamepadTimeToCursorMode{};
    DynArray<NameString> DieAnimations;
    DynArray<NameString> DieInCloseCombatAnimations;
    float ChanceToPutHandsIntoPockets{};
    float ChanceToHurt{};
    float AddWounds{};
    float DontHurtWhenWoundsLevelAbove{};
    DynArray<NameString> DwellerTagsToRemove;

    // Tables whose entries are partly keys.
    float DwellersHitProbModMovingTarget[MOVING_TARGET_STATE_COUNT];
    float EnemiesHitProbModMovingTarget[MOVING_TARGET_STATE_COUNT];
    WalkLinkConnectorParam WalkLinkConnectorParams[WALKLINK_CONNECTOR_COUNT];
    // Entries 0..7 are keys; the last ("SimpleNonStop") stays 1.
    float ConnectorCostMultipliers[WALKLINK_CONNECTOR_COUNT];
    // Open, closed, locked, blocked door, an unnamed entry, crate, rubble.
    float WalkObstacleCostMultipliers[WALK_OBSTACLE_COUNT];
    // Stepped 0, 1, 2 by the main menu's debug button; not stored.
    uint32_t DebugMode = 0;
};

extern OstrakMainParams gOstrakMainParams;

// Tag names other parts of the game look up; not loaded from a file.
class OstrakNameStringConstants : public RTTIPropertiesBase
{
    RTTI_DECLARE_CLASS(OstrakNameStringConstants)
public:
    static void SetDefaults();
    // Empties every name property.
    static void Clear();

    NameString HeaterTag;
    NameString SleepInBedTag;
    NameString JustFocusedWithGamepadTag;
    NameString UseItemTag;
    NameString ShelterExitDoorTag;
};

extern OstrakNameStringConstants gOstrakNameStringConstants;
