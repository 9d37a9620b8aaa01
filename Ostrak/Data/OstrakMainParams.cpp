/*
 * Holds the game's main tuning parameters and a small set of tag names, describes both to the
 * reflection system, and derives answers from them such as the time scale of the day, the home
 * scene of a new game and the complication tier. RegisterProperties ties property names to members
 * or to offsets inside array members. An OstrakMainParams starts from SetDefaults, and Clear
 * empties its names and sets the defaults again before data is read. Clear and Release find single
 * names through the property manager but handle lists member by member. The home scene choice also
 * uses memory shared by the whole program, which ForgetHomeScenePicks resets.
 */
#include "Ostrak/Data/OstrakMainParams.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/TemplateManager.h"

namespace
{
// The list is handed to the enum property without a count, so the closing nullptr is what marks
// its end. Names carry no values of their own: their position has to agree with the enum in the
// header, so a new kind of step goes in at the same place in both.
const char* const IntroSequenceTypeNames[] = {"Video", "UIText", "Cooldown", "SaveInfo", "Image", nullptr};
// Follows the same scheme as the list above: position stands for value, and nullptr ends the list.
// None comes first, so a stored zero means that no rounding is chosen.
const char* const LevelChangeBehaviourNames[] = {"None", "Floor", "Ceil", nullptr};

// One row per connector, and the row number is the connector's number everywhere below.
// RegisterProperties reaches rows by literal index, for instance 2 for "Ladder Move Cost" and 8
// for "SimpleNonStop Move Cost", so moving a row without changing those indices would let loaded
// costs land on another connector. The fractional column is the move cost: 3 for the ladder and
// both edges, 2 for the hole, 1 for the rest.
const WalkLinkConnectorParam DefaultConnectors[WALKLINK_CONNECTOR_COUNT] = {
    {"Simple", 0, 1, 0, 1.0f, 1, 1},   {"Stairs", 1, 0, 1, 1.0f, 1, 0},   {"Ladder", 1, 0, 0, 3.0f, 0, 0},
    {"EdgeLeft", 1, 0, 0, 3.0f, 0, 0}, {"EdgeRight", 1, 0, 0, 3.0f, 0, 0}, {"Hole", 1, 0, 0, 2.0f, 0, 0},
    {"DoorIn", 0, 0, 0, 1.0f, 1, 0},   {"DoorOut", 0, 0, 0, 1.0f, 1, 0},  {"SimpleNonStop", 0, 0, 0, 1.0f, 1, 0},
};

// Sets every name property of one class level to the empty name.
void EmptyNameProperties(const RTTIPropertyManager* manager, void* object)
{
    // Only properties of the single-name kind are touched; lists of names are different
    // properties, which the callers empty themselves. The type test is also what makes the cast
    // valid, because GetAddress yields an untyped address. The object must be of the class the
    // manager describes, as the addresses are worked out from it. A name member that is registered
    // later is covered without a change here, while one that is never registered keeps its text.
    for (RTTIProperty* property : manager->Properties)
        if (property->GetType() == PROPERTY_NAMESTRING)
            *static_cast<NameString*>(property->GetAddress(object)) = NameString();
}

// ChooseHomeSceneName's memory, kept for the whole run of the program.
int32_t gLastHomeScenePick = -1;
// Counts how many times in a row the last scene has been drawn again. It runs from 0 to 2; at 2
// the next repeat is turned into another scene and the count starts over.
uint32_t gHomeSceneRepeatCount = 0;
}  // namespace

// The entries live inside the IntroSequence list, whose property names this record as its element
// type. What Data means depends on Type: for a video step it is the file name, and
// CollectVideoNames relies on that.
RTTI_IMPLEMENT_RECORD(OstrakIntroSequenceEntry, "One step of a played sequence")

void OstrakIntroSequenceEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakIntroSequenceEntry C;
    // The cast is there because the parameter takes a non-constant array while the name list is
    // constant. Nothing may write through that pointer, since changing a constant object is
    // undefined behaviour.
    m->AddEnumProperty("Type", &C::Type, 128, const_cast<char**>(IntroSequenceTypeNames), "Kind of step");
    m->AddNameStringProperty("Data", &C::Data, 0, nullptr, "Video file name, text id, picture or value of the step");
    m->AddNameStringProperty("Enable only on platform", &C::EnableOnlyOnPlatform, 0, nullptr,
                             "Platform the step is limited to; empty for every platform");
}

// All four values are factors on a speed, so 1.0 leaves the movement unchanged and 0.5 halves it.
// The entries are the elements of EnemyWoundedLevels, which SetDefaults leaves empty; the levels
// therefore have to come from the data.
RTTI_IMPLEMENT_RECORD(OstrakEnemyWoundedLevelEntry, "Speed factors of an enemy at one wound level")

void OstrakEnemyWoundedLevelEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakEnemyWoundedLevelEntry C;
    m->AddFloatProperty("Walk speed multiplier", &C::WalkSpeedMultiplier, 0, nullptr, "Walking speed factor");
    m->AddFloatProperty("Slow walk speed multiplier", &C::SlowWalkSpeedMultiplier, 0, nullptr,
                        "Slow walking speed factor");
    m->AddFloatProperty("Run speed multiplier", &C::RunSpeedMultiplier, 0, nullptr, "Running speed factor");
    m->AddFloatProperty("Special movement multiplier", &C::SpecialMovementMultiplier, 0, nullptr,
                        "Factor of stairs, ladders, edges and holes");
}

// This one record type serves both lists of a night job, the changes of parameter values and the
// changes of parameter levels. The rounding choice is part of every entry, although its
// description speaks of level changes only.
RTTI_IMPLEMENT_RECORD(OstrakDwellerStateElementConfigParameterInfluence, "An influence on a dweller parameter")

void OstrakDwellerStateElementConfigParameterInfluence::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakDwellerStateElementConfigParameterInfluence C;
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Parameter name");
    m->AddFloatProperty("Value", &C::Value, 0, nullptr, "Amount");
    m->AddEnumProperty("Level Change Behaviour", &C::LevelChangeBehaviour, 128,
                       const_cast<char**>(LevelChangeBehaviourNames), "How a level change is rounded");
}

RTTI_IMPLEMENT_RECORD(OstrakNightJobEntry, "A night job and its influences")

void OstrakNightJobEntry::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakNightJobEntry C;
    m->AddNameStringProperty("Night Job Name", &C::NightJobName, 0, nullptr, "Name of the job");
    // Both lists have the same element type, so the compiler can't notice if they are mixed up.
    // The property name and the member given with it are all that keeps changes of values apart
    // from changes of levels.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakDwellerStateElementConfigParameterInfluence>>(
        "Influences", &C::Influences, 0, nullptr, "Influences on parameter values");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakDwellerStateElementConfigParameterInfluence>>(
        "Level Influences", &C::LevelInfluences, 0, nullptr, "Influences on parameter levels");
}

// The reflected class stands directly on RTTIPropertiesBase: the
// configuration base adds operations, not properties.
RTTIPropertyManager* OstrakMainParams::GetPropertyManager() const { return BuildPropertyManager(); }
// The second argument is an empty statement, so no base manager is built first, unlike for
// OstrakNameStringConstants below. The last argument has to be a single macro argument, hence the
// parentheses and the comma operators, which run the steps from left to right: factory
// registration, then the create and destroy functions, then the class version. That version, 3,
// equals the highest version given to a property in RegisterProperties.
RTTI_IMPLEMENT_BUILDER(OstrakMainParams, (void)0, "RTTIPropertiesBase", "The game's main parameters",
                       (manager->ClassFactoryId = ClassFactory::RegisterClass(
                            manager->ClassName, "RTTIPropertiesBase",
                            &RTTIRegistration::CreateForFactory<OstrakMainParams>),
                        manager->CreateFunction = &RTTIRegistration::Create<OstrakMainParams>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakMainParams>,
                        manager->SetClassVersion(3)))

void OstrakMainParams::RegisterProperties(RTTIPropertyManager* m)
{
    // The first argument of each call is the property's own name and need not match the member:
    // "Time per character" stands for TimePerCharacter and "Chance To Hurt <0,1>" for
    // ChanceToHurt. Renaming a member is therefore harmless to the property name, while editing
    // the string is a change of the property itself. Spellings such as "Miminal" and "Inverval"
    // are part of those names.
    typedef OstrakMainParams C;
    m->AddFloatProperty("CellSizeX", &C::CellSizeX, 0, nullptr, "width (x) of one cell of the shelter grid, in world units; maps positions to grid cells");
    m->AddFloatProperty("CellSizeZ", &C::CellSizeZ, 0, nullptr, "depth (z) of one cell of the shelter grid");
    m->AddFloatProperty("RoomWalkDuration", &C::RoomWalkDuration, 0, nullptr, "time of the walk through a room");
    m->AddFloatProperty("OnSpeedUpTimeMult", &C::OnSpeedUpTimeMult, 0, nullptr, "time multiplier of the speed-up mode");
    m->AddBoolProperty("DrawPercentageOnScavengeScreen", &C::DrawPercentageOnScavengeScreen, 0, nullptr, "show the progress percentage on the scavenge screen");
    // The version goes to the property added last, here DrawPercentageOnScavengeScreen. Each such
    // call must stay directly behind its property; a line slipped in between would take over the
    // version. This is the only property with version 3, the class version set in the builder.
    m->SetLastPropertyVersion(3);
    m->AddBoolProperty("DrawPath", &C::DrawPath, 0, nullptr, "debug drawing of the selected character's path");
    m->AddBoolProperty("DrawAllPaths", &C::DrawAllPaths, 0, nullptr, "debug drawing of every character's path");
    m->AddBoolProperty("DrawCells", &C::DrawCells, 0, nullptr, "debug drawing of the shelter grid cells");
    m->AddBoolProperty("DrawSounds", &C::DrawSounds, 0, nullptr, "debug drawing of sounds");
    m->AddBoolProperty("DrawOutdoorCells", &C::DrawOutdoorCells, 0, nullptr, "debug drawing of the outdoor cells");
    m->AddBoolProperty("DrawWalkingGraph", &C::DrawWalkingGraph, 0, nullptr, "debug drawing of the walking graph");
    m->AddBoolProperty("DrawRooms", &C::DrawRooms, 0, nullptr, "debug drawing of the rooms");
    m->AddBoolProperty("DrawSightRange", &C::DrawSightRange, 0, nullptr, "debug drawing of sight ranges");
    m->AddBoolProperty("HideEnemyHPBar", &C::HideEnemyHPBar, 0, nullptr, "no health bar over enemies");
    m->AddFloatProperty("DwellerQueryRange", &C::DwellerQueryRange, 0, nullptr, "range of the query for dwellers near a point");
    m->AddFloatProperty("ItemQueryRange", &C::ItemQueryRange, 0, nullptr, "range of the query for items near a point");
    m->AddFloatProperty("WeaponQueryRange", &C::WeaponQueryRange, 0, nullptr, "range of the query for weapons near a point");
    m->AddFloatProperty("EnemyDisappearTime", &C::EnemyDisappearTime, 0, nullptr, "seconds in which an enemy out of sight disappears");
    m->AddFloatProperty("GhostVisualizationRange", &C::GhostVisualizationRange, 0, nullptr, "distance from a dweller within which an enemy that is not seen is shown as a ghost");
    m->AddFloatProperty("ReturnFractureOnSale", &C::ReturnFractureOnSale, 0, nullptr, "fraction of an item's value returned on sale");
    m->AddFloatProperty("FractureOfHealthOnDevastation", &C::FractureOfHealthOnDevastation, 0, nullptr, "fraction of health kept on devastation");
    m->AddBoolProperty("DisableSound", &C::DisableSound, 0, nullptr, "switch sound off after initialisation");
    m->AddBoolProperty("WeaponDamageDebug", &C::WeaponDamageDebug, 0, nullptr, "debug output of weapon damage");
    m->AddBoolProperty("AllRoomsDeveloped", &C::AllRoomsDeveloped, 0, nullptr, "treat every room as developed");
    m->AddFloatProperty("DayStartsAt", &C::DayStartsAt, 0, nullptr, "start of the day for scripts");
    m->AddFloatProperty("DarknessClamp", &C::DarknessClamp, 0, nullptr, "clamp of the darkness");
    m->AddBoolProperty("DwellerAutoFeed", &C::DwellerAutoFeed, 0, nullptr, "dwellers feed themselves");
    m->AddFloatProperty("GroundLevel", &C::GroundLevel, 0, nullptr, "height of the ground level");
    m->AddNameStringProperty("ClickableObjectName", &C::ClickableObjectName, 0, nullptr, "template of the marker of a clickable object; prefetched");
    m->AddFloatProperty("OutdoorCellSizeX", &C::OutdoorCellSizeX, 0, nullptr, "width of one outdoor cell");
    m->AddFloatProperty("OutdoorCellSizeZ", &C::OutdoorCellSizeZ, 0, nullptr, "depth of one outdoor cell");
    m->AddIntProperty("OutdoorCellCount", &C::OutdoorCellCount, 0, nullptr, "number of outdoor cells");
    m->AddFloatProperty("MoveInputOffset", &C::MoveInputOffset, 0, nullptr, "offset applied to the touched position of a move order");
    m->AddBoolProperty("AlwaysDrawDwellerMovementPath", &C::AlwaysDrawDwellerMovementPath, 0, nullptr, "draw the selected dweller's path at all times");
    m->AddBoolProperty("ContextMenuOnRightButton", &C::ContextMenuOnRightButton, 0, nullptr, "open the context menu with the right button");
    // The element kind is given as a template argument, so the list holds plain names without a
    // record type. Lists like this one are not seen by EmptyNameProperties, which is why each has
    // its own line in Release.
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("DisableStateIcons", &C::DisableStateIcons, 0, nullptr,
                                                                       "state icons that are not shown");
    m->AddBoolProperty("DisableAllStateIcons", &C::DisableAllStateIcons, 0, nullptr, "show no state icon");
    m->AddBoolProperty("HideStaminaBar", &C::HideStaminaBar, 0, nullptr, "no stamina bar");
    m->AddBoolProperty("DisableHideAfterSideCovers", &C::DisableHideAfterSideCovers, 0, nullptr, "switch of the sight test that concerns side covers");
    m->AddFloatProperty("AmbientEffectTimeInterval", &C::AmbientEffectTimeInterval, 0, nullptr, "seconds between ambient effects in the scene's tick");
    m->AddNameStringProperty("MoveDestinationTemplate", &C::MoveDestinationTemplate, 0, nullptr, "template shown at the destination of a move order; prefetched");
    m->AddNameStringProperty("RejectMoveDestinationTemplate", &C::RejectMoveDestinationTemplate, 0, nullptr, "template shown when a move order is rejected");
    m->AddBoolProperty("TraditionalPause", &C::TraditionalPause, 0, nullptr, "pause mode switch read by the HUD and the game delegate");
    m->AddVectorProperty("DwellerClickableBBoxSize", &C::DwellerClickableBBoxSize, 0, nullptr, "size of the box around a dweller that takes touches");
    m->AddNameStringProperty("EntitySpawnSoundEntryName", &C::EntitySpawnSoundEntryName, 0, nullptr, "sound entry played when an entity is spawned");
    m->AddBoolProperty("ShowItemIconsInShelterWithoutFocusedDweller", &C::ShowItemIconsInShelterWithoutFocusedDweller, 0, nullptr, "item icons in the shelter also without a focused dweller");
    m->AddIntProperty("ShelterHeatUICap", &C::ShelterHeatUICap, 0, nullptr, "largest shelter heat the interface shows");
    m->AddFloatProperty("FirstEnterCommentDelay", &C::FirstEnterCommentDelay, 0, nullptr, "delay of the comment on the first entry");
    m->AddBoolProperty("ShowHPBarsOnlyInCombatMode", &C::ShowHPBarsOnlyInCombatMode, 0, nullptr, "health bars only in combat mode");
    // This count is compared with the number of points tested, so it should not exceed
    // VisionPointsCount, or no target could ever be seen. The defaults ask for 2 out of 3.
    m->AddIntProperty("VisionPointsToSeeTarget", &C::VisionPointsToSeeTarget, 0, nullptr, "number of tested points of a target that a sensor must see to see the target");
    m->AddIntProperty("VisionPointsCount", &C::VisionPointsCount, 0, nullptr, "number of points tested on a target");
    m->AddBoolProperty("VisionPointsSnaping", &C::VisionPointsSnaping, 0, nullptr, "snap a line-of-sight ray to the edge of the vision cone when its angle lies outside the cone");
    m->AddIntProperty("DwellerCap", &C::DwellerCap, 0, nullptr, "most dwellers the shelter holds");
    m->AddNameStringProperty("CharacterLocalizedNamesDirectory", &C::CharacterLocalizedNamesDirectory, 0, nullptr, "localisation group of the character names");
    m->AddFloatProperty("ItemInfluenceMultiplierForKids", &C::ItemInfluenceMultiplierForKids, 0, nullptr, "multiplier of item influences on children");
    // Belongs to ItemInfluenceMultiplierForKids. It has to come before the group call that
    // follows, because a group is added as a property too and would otherwise become the last one.
    m->SetLastPropertyVersion(2);
    // A group takes no member, as it holds no value; it stands at the head of the properties
    // registered after it. The place of a property in this function therefore decides its group,
    // and moving a line across a group call moves the property to another heading.
    m->AddGroupProperty("Game Config", 0, 0, "");
    m->AddIntProperty("MinDaysToStoreGameHistory", &C::MinDaysToStoreGameHistory, 0, nullptr, "fewest days a game must last to enter the profile's game history");
    m->AddNameStringProperty("HACKDefaultHomeSceneName", &C::HACKDefaultHomeSceneName, 0, nullptr, "home scene when `HomeSceneNames` is empty");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("HomeSceneNames", &C::HomeSceneNames, 0, nullptr,
                                                                       "home scenes for new games (`OstrakMainParams::ChooseHomeSceneName`)");
    m->AddNameStringProperty("MenuSceneName", &C::MenuSceneName, 0, nullptr, "scene of the main menu");
    m->AddNameStringProperty("AccountMenuSceneName", &C::AccountMenuSceneName, 0, nullptr, "scene of the account menu");
    m->SetLastPropertyVersion(2);
    // The thresholds must ascend, since GetComplicationTier stops at the first one above the count
    // of games. They should also be at least 1, because GetTierMaxGamesPlayed subtracts one from
    // an unsigned value.
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyUnsigned>>("ComplicationTierMaxGamesPlayed", &C::ComplicationTierMaxGamesPlayed, 0, nullptr,
                                                                     "games-played thresholds of the complication tiers, ascending");
    m->AddGroupProperty("Introductions", 0, 0, "");
    // The elements are whole OstrakIntroSequenceEntry records held in the list, so their own
    // registration above decides which fields a step has. The order of the list is the order of
    // play.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakIntroSequenceEntry>>(
        "IntroSequence", &C::IntroSequence, 0, nullptr, "steps of the introduction, played by the \"Cinematics\" panel; on this platform the panel removes the steps of type \"Video\" from the list before playing, logging \"OstrakUIPanelCinematics: ClearVideoSequencesOnMobile %d\"");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("GameplayIntroMessages", &C::GameplayIntroMessages, 0, nullptr,
                                                                       "text ids shown one after another when the war starts");
    m->AddFloatProperty("IntroMessageDuration", &C::IntroMessageDuration, 0, nullptr, "seconds an introduction message stays");
    m->AddFloatProperty("IntroMessageCooldown", &C::IntroMessageCooldown, 0, nullptr, "seconds between introduction messages");
    m->AddFloatProperty("GameplayIntroMessageDuration", &C::GameplayIntroMessageDuration, 0, nullptr, "seconds a gameplay introduction message stays");
    m->AddFloatProperty("GameplayIntroNoMessageDuration", &C::GameplayIntroNoMessageDuration, 0, nullptr, "pause between gameplay introduction messages");
    m->AddGroupProperty("Randomisation Debug", 0, 0, "");
    m->AddBoolProperty("EnableDebugSetup", &C::EnableDebugSetup, 0, nullptr, "debug setup switch; the game setup sets it to false at the start of every new game");
    m->AddNameStringProperty("DebugLocationPackName", &C::DebugLocationPackName, 0, nullptr, "debug setup: location pack");
    m->AddNameStringProperty("DebugShelterSetupName", &C::DebugShelterSetupName, 0, nullptr, "debug setup: initial shelter setup");
    m->AddNameStringProperty("DebugDwellerSetName", &C::DebugDwellerSetName, 0, nullptr, "debug setup: initial dweller set");
    m->AddNameStringProperty("DebugTimelineName", &C::DebugTimelineName, 0, nullptr, "debug setup: timeline");
    // An enum property without a name list serves here as the property kind for a plain unsigned
    // number. The hours, the minute granularities and TextEventsValidThru are registered in the
    // same way.
    m->AddEnumProperty("DebugGamesPlayedIncrease", &C::DebugGamesPlayedIncrease, 0, nullptr, "debug increase of the games-played count");
    m->AddGroupProperty("Day and night", 0, 0, "");
    m->AddFloatProperty("DayDurationInSeconds", &C::DayDurationInSeconds, 0, nullptr, "real seconds the day phase lasts, from `DayBeginHour` to `DayEndHour`");
    m->AddFloatProperty("DaySecondsToWarning", &C::DaySecondsToWarning, 0, nullptr, "seconds of the end-of-day warning");
    m->AddFloatProperty("ScavengeReturnInDaysMin", &C::ScavengeReturnInDaysMin, 0, nullptr, "lower bound of a scavenger's return delay, in days");
    m->AddFloatProperty("ScavengeReturnInDaysMax", &C::ScavengeReturnInDaysMax, 0, nullptr, "upper bound of a scavenger's return delay, in days");
    m->AddEnumProperty("DayBeginHour", &C::DayBeginHour, 0, nullptr, "clock hour at which the day phase begins");
    // An end hour below the begin hour means that the day runs past midnight. GetDayTimeScale
    // applies the same rule of adding 24, so the clock and the scale agree on the length of the
    // day.
    m->AddEnumProperty("DayEndHour", &C::DayEndHour, 0, nullptr, "clock hour at which the day phase ends; the day clock adds 24 to it in the record when it is below `DayBeginHour`");
    m->AddEnumProperty("NightEndHour", &C::NightEndHour, 0, nullptr, "clock hour at which the night ends");
    m->AddFloatProperty("NightSecondsPerGameHour", &C::NightSecondsPerGameHour, 0, nullptr, "real seconds per game hour at night");
    m->AddFloatProperty("NightSecondsToWarning", &C::NightSecondsToWarning, 0, nullptr, "from this many seconds before the night's end a random dweller urges the scavenger home (\"SpecialSpeeches/ScavengeHurryUp\")");
    m->AddFloatProperty("NightWarningRemindTimeout", &C::NightWarningRemindTimeout, 0, nullptr, "seconds between two such reminders");
    m->AddEnumProperty("DayGranularityInMinutes", &C::DayGranularityInMinutes, 0, nullptr, "the day clock shows minutes rounded down to a multiple of this");
    m->AddEnumProperty("NightGranularityInMinutes", &C::NightGranularityInMinutes, 0, nullptr, "the same for the night clock");
    m->AddFloatProperty("ScavengeProgressAreaWeight", &C::ScavengeProgressAreaWeight, 0, nullptr, "weight of the explored area in a location's scavenge progress");
    m->AddFloatProperty("ScavengeProgressItemsWeight", &C::ScavengeProgressItemsWeight, 0, nullptr, "weight of the collected items in a location's scavenge progress");
    m->AddFloatProperty("TimeWarningSoundInverval", &C::TimeWarningSoundInverval, 0, nullptr, "seconds between the ticks of the time warning sound");
    m->AddFloatProperty("FirstDayBeginFadeInTime", &C::FirstDayBeginFadeInTime, 0, nullptr, "fade-in seconds at the beginning of the first day");
    m->AddFloatProperty("EndScavengeMessageTime", &C::EndScavengeMessageTime, 0, nullptr, "seconds the end-of-scavenge message stays");
    m->AddFloatProperty("SkipHoursOnEndDay", &C::SkipHoursOnEndDay, 0, nullptr, "game hours skipped when the player ends the day");
    m->AddNameStringProperty("BackFromScavengeSpawnPoint", &C::BackFromScavengeSpawnPoint, 0, nullptr, "spawn point of a dweller back from scavenging");
    m->AddNameStringProperty("LateBackFromScavengeSpawnPoint", &C::LateBackFromScavengeSpawnPoint, 0, nullptr, "spawn point of a dweller back late");
    m->AddNameStringProperty("ProtectorBackFromScavengeSpawnPoint", &C::ProtectorBackFromScavengeSpawnPoint, 0, nullptr, "spawn point of a protector back from scavenging");
    // Goes with ProtectorBackFromScavengeSpawnPoint above. The child's spawn point below has a
    // version call of its own, so the two can't share one.
    m->SetLastPropertyVersion(2);
    m->AddNameStringProperty("ProtectorBackFromScavengeChildSpawnPoint", &C::ProtectorBackFromScavengeChildSpawnPoint, 0, nullptr, "spawn point of the child that comes back with its protector");
    m->SetLastPropertyVersion(2);
    m->AddGroupProperty("Camera", 0, 0, "");
    m->AddFloatProperty("CameraDamping", &C::CameraDamping, 0, nullptr, "damping of the shelter camera's motion");
    m->AddFloatProperty("CameraNearPlane", &C::CameraNearPlane, 0, nullptr, "near clipping plane");
    m->AddFloatProperty("CameraFarPlane", &C::CameraFarPlane, 0, nullptr, "far clipping plane");
    m->AddFloatProperty("CameraHeight", &C::CameraHeight, 0, nullptr, "height of the camera");
    m->AddFloatProperty("CameraFOV", &C::CameraFOV, 0, nullptr, "starting field of view");
    m->AddFloatProperty("CameraMaxFOV", &C::CameraMaxFOV, 0, nullptr, "widest field of view (zoomed out)");
    m->AddFloatProperty("CameraMinFOV", &C::CameraMinFOV, 0, nullptr, "narrowest field of view (zoomed in)");
    m->AddFloatProperty("CameraZoomMult", &C::CameraZoomMult, 0, nullptr, "factor of a zoom gesture");
    m->AddFloatProperty("CameraZoomLerpSpeed", &C::CameraZoomLerpSpeed, 0, nullptr, "speed at which the zoom follows its target");
    m->AddFloatProperty("HorizontalCameraMoveSpeed", &C::HorizontalCameraMoveSpeed, 0, nullptr, "horizontal panning speed");
    m->AddFloatProperty("VerticalCameraMoveSpeed", &C::VerticalCameraMoveSpeed, 0, nullptr, "vertical panning speed");
    m->AddFloatProperty("HorizontalCameraMoveThreshold", &C::HorizontalCameraMoveThreshold, 0, nullptr, "horizontal drag below which the camera does not pan");
    m->AddFloatProperty("VerticalCameraMoveThreshold", &C::VerticalCameraMoveThreshold, 0, nullptr, "vertical drag below which the camera does not pan");
    m->AddFloatProperty("IntroCameraMoveTime", &C::IntroCameraMoveTime, 0, nullptr, "seconds of the camera move of the introduction");
    m->AddGroupProperty("Speech", 0, 0, "");
    m->AddFloatProperty("Time per character", &C::TimePerCharacter, 0, nullptr, "seconds a speech bubble stays per character of its text");
    m->AddFloatProperty("Blocking Speech Cooldown", &C::BlockingSpeechCooldown, 0, nullptr, "pause after a blocking speech");
    m->SetLastPropertyVersion(2);
    m->AddGroupProperty("Peep", 0, 0, "");
    m->AddFloatProperty("PeepSpeed", &C::PeepSpeed, 0, nullptr, "speed of peeking");
    m->AddFloatProperty("PeepRangeStart", &C::PeepRangeStart, 0, nullptr, "start of the peek range");
    m->AddFloatProperty("PeepRangeEnd", &C::PeepRangeEnd, 0, nullptr, "end of the peek range");
    m->AddFloatProperty("PeepStartWidth", &C::PeepStartWidth, 0, nullptr, "width of the peek view when it starts");
    m->AddFloatProperty("PeepCompleteWidth", &C::PeepCompleteWidth, 0, nullptr, "width of the peek view when complete");
    m->AddFloatProperty("PeepWidthChangeTime", &C::PeepWidthChangeTime, 0, nullptr, "seconds of the change of width");
    m->AddGroupProperty("Combat", 0, 0, "");
    m->AddFloatProperty("HitProbMod Covered Target", &C::HitProbModCoveredTarget, 0, nullptr, "added when the target is behind cover");
    m->AddFloatProperty("HitProbMod Covered But Leaned Target", &C::HitProbModCoveredButLeanedTarget, 0, nullptr, "added when the target is behind cover and leaning out");
    // A single array element can't be named by a pointer to member, so its offset is computed: the
    // start of the array plus the index times the size of a float. The index is the movement state
    // of the target, 0 for walking, 1 for running and 2 for slow movement. The calls follow
    // another order than the array, so the index and not the position of the line tells which
    // element is meant.
    m->AddFloatProperty("Dwellers HitProbMod Running Target", RTTIMemberOffset(&C::DwellersHitProbModMovingTarget) + 1 * sizeof(float), 0, nullptr,
                        "dweller shooting, running target (state 1)");
    m->AddFloatProperty("Dwellers HitProbMod Walking Target", RTTIMemberOffset(&C::DwellersHitProbModMovingTarget) + 0 * sizeof(float), 0, nullptr,
                        "dweller shooting, walking target (state 0)");
    m->AddFloatProperty("Dwellers HitProbMod Slowly Moving Target", RTTIMemberOffset(&C::DwellersHitProbModMovingTarget) + 2 * sizeof(float), 0, nullptr,
                        "dweller shooting, slowly moving target (state 2)");
    // The enemy array uses the same state numbers as the dweller array. Changing the meaning of a
    // state means changing the index in both sets of three calls.
    m->AddFloatProperty("Enemies HitProbMod Running Target", RTTIMemberOffset(&C::EnemiesHitProbModMovingTarget) + 1 * sizeof(float), 0, nullptr,
                        "enemy shooting, running target");
    m->AddFloatProperty("Enemies HitProbMod Walking Target", RTTIMemberOffset(&C::EnemiesHitProbModMovingTarget) + 0 * sizeof(float), 0, nullptr,
                        "enemy shooting, walking target");
    m->AddFloatProperty("Enemies HitProbMod Slowly Moving Target", RTTIMemberOffset(&C::EnemiesHitProbModMovingTarget) + 2 * sizeof(float), 0, nullptr,
                        "enemy shooting, slowly moving target");
    m->AddFloatProperty("Dwellers HitProbMod Back Attack", &C::DwellersHitProbModBackAttack, 0, nullptr, "dweller shooting a target from behind");
    m->AddFloatProperty("Enemies HitProbMod Back Attack", &C::EnemiesHitProbModBackAttack, 0, nullptr, "enemy shooting a target from behind");
    m->AddFloatProperty("HitProbMod Side Attack", &C::HitProbModSideAttack, 0, nullptr, "shot at the target's side");
    m->AddFloatProperty("HitProbMod Top Attack", &C::HitProbModTopAttack, 0, nullptr, "shot from above");
    m->AddFloatProperty("HitProbMod Attack From Cover", &C::HitProbModAttackFromCover, 0, nullptr, "shooter in cover");
    m->AddFloatProperty("HitProbMod Target Not In Combat", &C::HitProbModTargetNotInCombat, 0, nullptr, "target not in combat");
    m->AddBoolProperty("Display Enemy Hit Probability", &C::DisplayEnemyHitProbability, 0, nullptr, "show the hit probability against enemies");
    // The lower clamp has to stay below the upper one, and both are probabilities between 0 and 1.
    // With the defaults a sum of 1.2 ends at 0.95 and a sum of -0.1 at 0.05.
    m->AddFloatProperty("Min HitProb", &C::MinHitProb, 0, nullptr, "lower clamp of the hit probability");
    m->AddFloatProperty("Max HitProb", &C::MaxHitProb, 0, nullptr, "upper clamp of the hit probability");
    m->AddFloatProperty("Base Distance Damage", &C::BaseDistanceDamage, 0, nullptr, "base of the damage, scaled by the shooter's damage multiplier");
    m->AddNameStringProperty("CriticalHitAnimationName", &C::CriticalHitAnimationName, 0, nullptr, "animation of a critical hit");
    m->AddFloatProperty("CriticalHitAnimationTime", &C::CriticalHitAnimationTime, 0, nullptr, "its duration");
    m->AddNameStringProperty("HitReactionAnimationName", &C::HitReactionAnimationName, 0, nullptr, "animation of a hit reaction");
    m->AddFloatProperty("HitReactionAnimationTime", &C::HitReactionAnimationTime, 0, nullptr, "its duration");
    m->AddBoolProperty("EnableSlowdownOnDwellerHit", &C::EnableSlowdownOnDwellerHit, 0, nullptr, "slow motion when a dweller is hit");
    m->AddFloatProperty("SlowdownOnDwellerHitSpeedMult", &C::SlowdownOnDwellerHitSpeedMult, 0, nullptr, "time factor of that slow motion");
    m->AddFloatProperty("SlowdownOnDwellerHitFadeInTime", &C::SlowdownOnDwellerHitFadeInTime, 0, nullptr, "its fade-in seconds");
    m->AddFloatProperty("SlowdownOnDwellerHitFadeOutTime", &C::SlowdownOnDwellerHitFadeOutTime, 0, nullptr, "its fade-out seconds");
    m->AddFloatProperty("SlowdownOnDwellerHitDurationTime", &C::SlowdownOnDwellerHitDurationTime, 0, nullptr, "its duration");
    m->AddNameStringProperty("SlowdownOnDwellerHitFSETemplate", &C::SlowdownOnDwellerHitFSETemplate, 0, nullptr, "full-screen effect template shown with it");
    m->AddFloatProperty("SlowdownOnDwellerHitFSEFadeInTime", &C::SlowdownOnDwellerHitFSEFadeInTime, 0, nullptr, "fade-in of the full-screen effect");
    m->AddFloatProperty("SlowdownOnDwellerHitFSEFadeOutTime", &C::SlowdownOnDwellerHitFSEFadeOutTime, 0, nullptr, "fade-out of the full-screen effect");
    m->AddFloatProperty("DamageMultOnBackAttack", &C::DamageMultOnBackAttack, 0, nullptr, "damage factor of an attack from behind");
    m->AddBoolProperty("EnableToggleWeaponButton", &C::EnableToggleWeaponButton, 0, nullptr, "show the button that toggles the weapon");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("DwellerWeapons", &C::DwellerWeapons, 0, nullptr,
                                                                       "item names that count as dwellers' weapons");
    m->AddFloatProperty("DwellerLeanAnimationSpeedMultiplier", &C::DwellerLeanAnimationSpeedMultiplier, 0, nullptr, "speed factor of the dwellers' lean animation");
    m->AddFloatProperty("MinimalTimeToAutoCombatMode", &C::MinimalTimeToAutoCombatMode, 0, nullptr, "seconds before combat mode switches on by itself");
    m->AddFloatProperty("ProbabilityOfShellCollecting", &C::ProbabilityOfShellCollecting, 0, nullptr, "chance to collect a spent shell");
    m->AddGroupProperty("SkullCombatMode", 0, 0, "");
    m->AddBoolProperty("SkullCombatModeEnabled", &C::SkullCombatModeEnabled, 0, nullptr, "switches the skull combat rules on");
    m->AddFloatProperty("SkullCombatMode Penalty On Move", &C::SkullCombatModePenaltyOnMove, 0, nullptr, "penalty after moving");
    m->AddFloatProperty("SkullCombatMode Penalty On Move Distance Threshold", &C::SkullCombatModePenaltyOnMoveDistanceThreshold, 0, nullptr, "distance from which moving counts");
    m->AddFloatProperty("SkullCombatMode Penalty On Shoot", &C::SkullCombatModePenaltyOnShoot, 0, nullptr, "penalty after shooting");
    m->AddFloatProperty("SkullCombatMode Penalty Cooldown Time", &C::SkullCombatModePenaltyCooldownTime, 0, nullptr, "seconds over which a penalty fades");
    m->AddFloatProperty("SkullCombatMode Gray Skull Threshold", &C::SkullCombatModeGraySkullThreshold, 0, nullptr, "threshold of the grey skull");
    m->AddFloatProperty("SkullCombatMode Hit Animation Threshold", &C::SkullCombatModeHitAnimationThreshold, 0, nullptr, "threshold of the hit animation");
    m->AddFloatProperty("SkullCombatMode Penalty On Covered Target", &C::SkullCombatModePenaltyOnCoveredTarget, 0, nullptr, "penalty against a target in cover");
    m->AddFloatProperty("SkullCombatMode Penalty On Covered But Leaned Target", &C::SkullCombatModePenaltyOnCoveredButLeanedTarget, 0, nullptr, "penalty against a leaning target in cover");
    m->AddFloatProperty("SkullCombatMode Penalty On Crouch Target", &C::SkullCombatModePenaltyOnCrouchTarget, 0, nullptr, "penalty against a crouching target");
    m->AddFloatProperty("SkullCombatMode Bonus On Crouch", &C::SkullCombatModeBonusOnCrouch, 0, nullptr, "bonus when crouching");
    m->AddFloatProperty("SkullCombatMode Bonus On Covered But Leaned", &C::SkullCombatModeBonusOnCoveredButLeaned, 0, nullptr, "bonus when leaning out of cover");
    m->AddBoolProperty("Skull Fracture From Max Weapon Damage", &C::SkullFractureFromMaxWeaponDamage, 0, nullptr, "skull fraction taken from the weapon's maximum damage");
    m->AddBoolProperty("Orange Shock Mode", &C::OrangeShockMode, 0, nullptr, "switch of the orange shock mode");
    m->AddFloatProperty("SkullCombatMode Minimal Damage Percent For Critic", &C::SkullCombatModeMinimalDamagePercentForCritic, 0, nullptr, "smallest damage fraction of a critical hit");
    m->AddBoolProperty("Mixed Combat Mode", &C::MixedCombatMode, 0, nullptr, "switch of the mixed combat mode");
    m->AddGroupProperty("CloseCombat", 0, 0, "");
    m->AddFloatProperty("CloseCombat Duration", &C::CloseCombatDuration, 0, nullptr, "seconds of a close fight");
    m->AddFloatProperty("CloseCombat Draw Probability", &C::CloseCombatDrawProbability, 0, nullptr, "chance of a draw");
    m->AddFloatProperty("CloseCombat Draw Probability FightersDiff Multiplier", &C::CloseCombatDrawProbabilityFightersDiffMultiplier, 0, nullptr, "factor of the fighters' difference on the draw chance");
    m->AddFloatProperty("CloseCombat Cooldown On Draw", &C::CloseCombatCooldownOnDraw, 0, nullptr, "pause after a draw");
    m->AddFloatProperty("CloseCombat Dweller Cooldown On Win", &C::CloseCombatDwellerCooldownOnWin, 0, nullptr, "dweller's pause after winning");
    m->AddFloatProperty("CloseCombat Dweller Cooldown On Loose", &C::CloseCombatDwellerCooldownOnLoose, 0, nullptr, "dweller's pause after losing");
    m->AddFloatProperty("CloseCombat Enemy Cooldown On Win", &C::CloseCombatEnemyCooldownOnWin, 0, nullptr, "enemy's pause after winning");
    m->AddFloatProperty("CloseCombat Enemy Cooldown On Loose", &C::CloseCombatEnemyCooldownOnLoose, 0, nullptr, "enemy's pause after losing");
    m->AddFloatProperty("CloseCombat Base Damage", &C::CloseCombatBaseDamage, 0, nullptr, "base damage of a close fight");
    m->AddFloatProperty("CloseCombat Range", &C::CloseCombatRange, 0, nullptr, "range at which a close fight starts");
    m->AddFloatProperty("CloseCombat Animation Range", &C::CloseCombatAnimationRange, 0, nullptr, "distance of the fight animation");
    m->AddFloatProperty("CloseCombat Back Attack Animation Range", &C::CloseCombatBackAttackAnimationRange, 0, nullptr, "distance of the back attack animation");
    m->AddFloatProperty("CloseCombat Initial Push Animation Range", &C::CloseCombatInitialPushAnimationRange, 0, nullptr, "distance of the initial push animation");
    m->AddFloatProperty("CloseCombat Probability Add From Dominance", &C::CloseCombatProbabilityAddFromDominance, 0, nullptr, "chance added by dominance");
    m->AddFloatProperty("CloseCombat Probability Multiplier From Damage", &C::CloseCombatProbabilityMultiplierFromDamage, 0, nullptr, "factor of the damage taken on the chance");
    m->AddFloatProperty("Dweller Close Combat Range", &C::DwellerCloseCombatRange, 0, nullptr, "dweller's close combat range");
    m->AddFloatProperty("Dweller Close Combat Range In Cover", &C::DwellerCloseCombatRangeInCover, 0, nullptr, "dweller's close combat range in cover");
    m->AddFloatProperty("CloseCombat Stamina Cost On Win", &C::CloseCombatStaminaCostOnWin, 0, nullptr, "stamina cost of winning");
    m->AddFloatProperty("CloseCombat Stamina Cost On Loose", &C::CloseCombatStaminaCostOnLoose, 0, nullptr, "stamina cost of losing");
    m->AddFloatProperty("CloseCombat Push Down Range", &C::CloseCombatPushDownRange, 0, nullptr, "distance of the push down");
    m->AddFloatProperty("CloseCombat Pull Up Range", &C::CloseCombatPullUpRange, 0, nullptr, "distance of the pull up");
    m->AddFloatProperty("CloseCombat Probability Power For Damage", &C::CloseCombatProbabilityPowerForDamage, 0, nullptr, "exponent of the damage in the chance");
    m->AddFloatProperty("CloseCombat Attack From Shadow Range", &C::CloseCombatAttackFromShadowRange, 0, nullptr, "range of an attack from the shadow");
    m->AddFloatProperty("CloseCombat Attack From Shadow Prob Multiplier", &C::CloseCombatAttackFromShadowProbMultiplier, 0, nullptr, "factor of its chance");
    m->AddFloatProperty("CloseCombat Attack From Shadow Duration", &C::CloseCombatAttackFromShadowDuration, 0, nullptr, "its duration");
    m->AddFloatProperty("CloseCombat Back Attack Max Range", &C::CloseCombatBackAttackMaxRange, 0, nullptr, "largest range of a back attack");
    m->AddFloatProperty("CloseCombat Back Attack Miminal Time Since Dweller In Sight", &C::CloseCombatBackAttackMiminalTimeSinceDwellerInSight, 0, nullptr, "least time since the dweller was last in sight");
    m->AddFloatProperty("CloseCombat Back Attack Damage Multiplier", &C::CloseCombatBackAttackDamageMultiplier, 0, nullptr, "damage factor of a back attack");
    m->AddFloatProperty("CloseCombat Back Attack Instant Kill Probability Threshold", &C::CloseCombatBackAttackInstantKillProbabilityThreshold, 0, nullptr, "threshold of an instant kill by a back attack");
    m->AddFloatProperty("Weak Close Combat Threshold", &C::WeakCloseCombatThreshold, 0, nullptr, "threshold of a weak close fight");
    m->AddGroupProperty("Field of vision", 0, 0, "");
    m->AddBoolProperty("DrawFieldOfVision", &C::DrawFieldOfVision, 0, nullptr, "draw the field-of-vision overlay");
    m->AddBoolProperty("DrawFieldOfVision In Shelter", &C::DrawFieldOfVisionInShelter, 0, nullptr, "draw it also in the shelter");
    m->AddColorProperty("Blur color", &C::BlurColor, 0, nullptr, "colour of the blurred area");
    m->AddColorProperty("Dark color", &C::DarkColor, 0, nullptr, "colour of the dark area");
    m->AddFloatProperty("Icon inactive distance (dweller)", &C::IconInactiveDistanceDweller, 0, nullptr, "distance from the dweller at which an icon turns inactive");
    m->AddFloatProperty("Icon invisible distance (dweller)", &C::IconInvisibleDistanceDweller, 0, nullptr, "distance from the dweller at which an icon disappears");
    m->AddFloatProperty("Icon inactive distance (cursor)", &C::IconInactiveDistanceCursor, 0, nullptr, "the same from the cursor");
    m->AddFloatProperty("Icon invisible distance (cursor)", &C::IconInvisibleDistanceCursor, 0, nullptr, "the same from the cursor");
    m->AddGroupProperty("Targeter UI", 0, 0, "");
    m->AddFloatProperty("TargeterHeight", &C::TargeterHeight, 0, nullptr, "height of the targeter above the target");
    m->AddFloatProperty("TargeterLoadMinScale", &C::TargeterLoadMinScale, 0, nullptr, "scale of the targeter's load indicator at its start");
    m->AddFloatProperty("TargeterLoadMaxScale", &C::TargeterLoadMaxScale, 0, nullptr, "scale of the load indicator at its end");
    m->AddGroupProperty("Movement", 0, 0, "");
    // The offset has three parts: the start of the array, the row number times the size of a row,
    // and the place of MoveCost inside a row. Only the cost is registered; the remaining fields of
    // a row have no property here and keep what SetDefaults copied from DefaultConnectors.
    m->AddFloatProperty("Simple Move Cost", RTTIMemberOffset(&C::WalkLinkConnectorParams) + 0 * sizeof(WalkLinkConnectorParam) + RTTIMemberOffset(&WalkLinkConnectorParam::MoveCost), 0, nullptr,
                        "cost of connector 0");
    // Connector 8 comes second in the registration although it is the last row of the table. The
    // factor 8 selects the row, so the order of these calls is free.
    m->AddFloatProperty("SimpleNonStop Move Cost", RTTIMemberOffset(&C::WalkLinkConnectorParams) + 8 * sizeof(WalkLinkConnectorParam) + RTTIMemberOffset(&WalkLinkConnectorParam::MoveCost), 0, nullptr,
                        "cost of connector 8");
    m->AddFloatProperty("Stairs Move Cost", RTTIMemberOffset(&C::WalkLinkConnectorParams) + 1 * sizeof(WalkLinkConnectorParam) + RTTIMemberOffset(&WalkLinkConnectorParam::MoveCost), 0, nullptr,
                        "cost of connector 1");
    m->AddFloatProperty("Ladder Move Cost", RTTIMemberOffset(&C::WalkLinkConnectorParams) + 2 * sizeof(WalkLinkConnectorParam) + RTTIMemberOffset(&WalkLinkConnectorParam::MoveCost), 0, nullptr,
                        "cost of connector 2");
    m->AddFloatProperty("Edge Left Move Cost", RTTIMemberOffset(&C::WalkLinkConnectorParams) + 3 * sizeof(WalkLinkConnectorParam) + RTTIMemberOffset(&WalkLinkConnectorParam::MoveCost), 0, nullptr,
                        "cost of connector 3");
    m->AddFloatProperty("Edge Right Move Cost", RTTIMemberOffset(&C::WalkLinkConnectorParams) + 4 * sizeof(WalkLinkConnectorParam) + RTTIMemberOffset(&WalkLinkConnectorParam::MoveCost), 0, nullptr,
                        "cost of connector 4");
    m->AddFloatProperty("Hole Move Cost", RTTIMemberOffset(&C::WalkLinkConnectorParams) + 5 * sizeof(WalkLinkConnectorParam) + RTTIMemberOffset(&WalkLinkConnectorParam::MoveCost), 0, nullptr,
                        "cost of connector 5");
    m->AddFloatProperty("Door In Move Cost", RTTIMemberOffset(&C::WalkLinkConnectorParams) + 6 * sizeof(WalkLinkConnectorParam) + RTTIMemberOffset(&WalkLinkConnectorParam::MoveCost), 0, nullptr,
                        "cost of connector 6");
    m->AddFloatProperty("Door Out Move Cost", RTTIMemberOffset(&C::WalkLinkConnectorParams) + 7 * sizeof(WalkLinkConnectorParam) + RTTIMemberOffset(&WalkLinkConnectorParam::MoveCost), 0, nullptr,
                        "cost of connector 7");
    m->AddFloatProperty("RunWeightInterpolationTimeForDweller", &C::RunWeightInterpolationTimeForDweller, 0, nullptr, "seconds over which a dweller's running weight blends");
    m->AddFloatProperty("RunWeightInterpolationTimeForOthers", &C::RunWeightInterpolationTimeForOthers, 0, nullptr, "the same for other characters");
    m->AddFloatProperty("DepthOfMovement", &C::DepthOfMovement, 0, nullptr, "depth of movement");
    m->AddFloatProperty("DwellerRunningTagDuration", &C::DwellerRunningTagDuration, 0, nullptr, "duration of a dweller's running tag");
    // The indices are obstacle kinds: 0 is an open door, 1 a closed one, 2 a locked one, 3 a
    // blocked one, 5 a crate and 6 blocking rubble. No property is registered for index 4, so that
    // factor holds the 1.0 from SetDefaults whatever the data says. A new kind must not take over
    // one of these numbers, or stored factors would change their meaning.
    m->AddFloatProperty("WalkClosedDoorCostMultiplier", RTTIMemberOffset(&C::WalkObstacleCostMultipliers) + 1 * sizeof(float), 0, nullptr,
                        "path cost factor of a closed door");
    m->AddFloatProperty("WalkLockedDoorCostMultiplier", RTTIMemberOffset(&C::WalkObstacleCostMultipliers) + 2 * sizeof(float), 0, nullptr,
                        "path cost factor of a locked door");
    m->AddFloatProperty("WalkBlockedDoorCostMultiplier", RTTIMemberOffset(&C::WalkObstacleCostMultipliers) + 3 * sizeof(float), 0, nullptr,
                        "path cost factor of a blocked door");
    m->AddFloatProperty("WalkOpenDoorCostMultiplier", RTTIMemberOffset(&C::WalkObstacleCostMultipliers) + 0 * sizeof(float), 0, nullptr,
                        "path cost factor of an open door");
    m->AddFloatProperty("WalkBlockingRubbleCostMultiplier", RTTIMemberOffset(&C::WalkObstacleCostMultipliers) + 6 * sizeof(float), 0, nullptr,
                        "path cost factor of blocking rubble");
    m->AddFloatProperty("WalkCrateCostMultiplier", RTTIMemberOffset(&C::WalkObstacleCostMultipliers) + 5 * sizeof(float), 0, nullptr,
                        "path cost factor of a crate");
    m->AddBoolProperty("PreferKnownPath", &C::PreferKnownPath, 0, nullptr, "prefer paths the dweller knows");
    m->AddFloatProperty("MaxDwellerPathMultiplier", &C::MaxDwellerPathMultiplier, 0, nullptr, "largest multiplier of a dweller's path");
    m->AddFloatProperty("MinDwellerPathToUseMultiplier", &C::MinDwellerPathToUseMultiplier, 0, nullptr, "least path length at which that multiplier is used");
    m->AddGroupProperty("Enemy Wounded Params", 0, 0, "");
    m->AddFloatProperty("EnemyWoundedMaxValue", &C::EnemyWoundedMaxValue, 0, nullptr, "largest wound value of an enemy");
    // One entry per wound level, each with four factors. Clear empties the list, so loading
    // doesn't add to the levels of an earlier load.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakEnemyWoundedLevelEntry>>(
        "EnemyWoundedLevels", &C::EnemyWoundedLevels, 0, nullptr, "speed factors per wound level");
    m->AddGroupProperty("Night Jobs & Guard", 0, 0, "");
    // Nests lists in a list: every job holds two lists of influences. Clearing or resetting
    // NightJobs is therefore enough to drop the influences with it, and neither SetDefaults nor
    // Release mentions them.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakNightJobEntry>>(
        "NightJobs", &C::NightJobs, 0, nullptr, "the night jobs and their influences");
    m->AddFloatProperty("BaseDwellerDefense", &C::BaseDwellerDefense, 0, nullptr, "base defence value of a guarding dweller");
    m->AddFloatProperty("SleepingDwellerDefenseMult", &C::SleepingDwellerDefenseMult, 0, nullptr, "factor for a sleeping dweller");
    m->AddFloatProperty("DefenseFromWeaponMult", &C::DefenseFromWeaponMult, 0, nullptr, "factor for a firearm");
    m->AddFloatProperty("DefenseFromMeleeWeaponMult", &C::DefenseFromMeleeWeaponMult, 0, nullptr, "factor for a melee weapon");
    m->AddFloatProperty("MinDefenseAmmunition", &C::MinDefenseAmmunition, 0, nullptr, "least ammunition used in a defence");
    m->AddFloatProperty("MaxDefenseAmmunition", &C::MaxDefenseAmmunition, 0, nullptr, "most ammunition used in a defence");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("DefenseWeapons", &C::DefenseWeapons, 0, nullptr,
                                                                       "items that count as firearms in a defence");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("DefenseMeleeWeapons", &C::DefenseMeleeWeapons, 0, nullptr,
                                                                       "items that count as melee weapons in a defence");
    m->AddGroupProperty("Instant Sleep", 0, 0, "");
    // The value is signed because -1 stands for no level at all, which is also the default. Levels
    // count from 0, so 0 can't serve as the value that switches the rule off.
    m->AddIntProperty("Instant Sleep Level (Tired)", &C::InstantSleepLevelTired, 0, nullptr, "tiredness level at which a dweller falls asleep at once; -1 for none");
    m->AddNameStringProperty("Texts Container", &C::TextsContainer, 0, nullptr, "text container of the instant sleep");
    m->AddGroupProperty("Global Entities Settings", 0, 0, "");
    // These factors are kept in an array apart from the costs registered under "Movement", but use
    // the same connector numbers. A factor of 1.0 leaves the cost alone: for the ladder, a cost of
    // 3 with a factor of 2 would give 6.
    m->AddFloatProperty("Simple Move Cost Mult", RTTIMemberOffset(&C::ConnectorCostMultipliers) + 0 * sizeof(float), 0, nullptr,
                        "factor on the cost of connector 0");
    m->AddFloatProperty("Stairs Move Cost Mult", RTTIMemberOffset(&C::ConnectorCostMultipliers) + 1 * sizeof(float), 0, nullptr,
                        "factor on the cost of connector 1");
    m->AddFloatProperty("Ladder Move Cost Mult", RTTIMemberOffset(&C::ConnectorCostMultipliers) + 2 * sizeof(float), 0, nullptr,
                        "factor on the cost of connector 2");
    m->AddFloatProperty("Edge Left Move Cost Mult", RTTIMemberOffset(&C::ConnectorCostMultipliers) + 3 * sizeof(float), 0, nullptr,
                        "factor on the cost of connector 3");
    m->AddFloatProperty("Edge Right Move Cost Mult", RTTIMemberOffset(&C::ConnectorCostMultipliers) + 4 * sizeof(float), 0, nullptr,
                        "factor on the cost of connector 4");
    m->AddFloatProperty("Hole Move Cost Mult", RTTIMemberOffset(&C::ConnectorCostMultipliers) + 5 * sizeof(float), 0, nullptr,
                        "factor on the cost of connector 5");
    m->AddFloatProperty("Door In Move Cost Mult", RTTIMemberOffset(&C::ConnectorCostMultipliers) + 6 * sizeof(float), 0, nullptr,
                        "factor on the cost of connector 6");
    // The factors end with connector 7. Connector 8, SimpleNonStop, has a cost property but no
    // factor property, so its factor remains the 1.0 set by SetDefaults.
    m->AddFloatProperty("Door Out Move Cost Mult", RTTIMemberOffset(&C::ConnectorCostMultipliers) + 7 * sizeof(float), 0, nullptr,
                        "factor on the cost of connector 7");
    m->AddGroupProperty("Debug", 0, 0, "");
    m->AddBoolProperty("DebugDrawDwellerClickableBBoxes", &C::DebugDrawDwellerClickableBBoxes, 0, nullptr, "debug drawing of the dwellers' touch boxes");
    m->AddBoolProperty("DebugPrintShelterParams", &C::DebugPrintShelterParams, 0, nullptr, "debug print of shelter parameters");
    m->AddBoolProperty("DebugDisplayTradeItemValues", &C::DebugDisplayTradeItemValues, 0, nullptr, "debug display of item values in trading");
    m->AddBoolProperty("DebugDisplayConstructionSpots", &C::DebugDisplayConstructionSpots, 0, nullptr, "debug display of construction spots");
    m->AddBoolProperty("DebugDisplayLOS", &C::DebugDisplayLOS, 0, nullptr, "debug display of lines of sight");
    m->AddBoolProperty("DebugSaveGameData", &C::DebugSaveGameData, 0, nullptr, "debug switch for saved game data");
    m->AddBoolProperty("DebugContainersEquipment", &C::DebugContainersEquipment, 0, nullptr, "debug switch for containers' equipment");
    m->AddBoolProperty("DebugAddAllItemsToShelter", &C::DebugAddAllItemsToShelter, 0, nullptr, "debug: scripts add every item to the shelter");
    m->AddBoolProperty("DebugDisableOutlines", &C::DebugDisableOutlines, 0, nullptr, "no character outlines");
    m->AddBoolProperty("DisableDwellerResolvingPosition", &C::DisableDwellerResolvingPosition, 0, nullptr, "dwellers' overlapping positions are not resolved");
    m->AddBoolProperty("GodMode", &C::GodMode, 0, nullptr, "at each day begin every dweller's \"Hungry\", \"Sick\", \"Wounded\", \"Depressed\" and \"Tired\" are set to 0, with the log line \"GodMode Enabled\"");
    m->AddGroupProperty("EmotionalEventsConfig", 0, 0, "");
    m->AddEnumProperty("Text events valid thru", &C::TextEventsValidThru, 0, nullptr, "how long emotional text events stay valid");
    m->AddFloatProperty("Depression correlation add", &C::DepressionCorrelationAdd, 0, nullptr, "correlation term of depression increases");
    m->AddFloatProperty("Depression correlation sub", &C::DepressionCorrelationSub, 0, nullptr, "correlation term of depression decreases");
    m->AddGroupProperty("Gamepad", 0, 0, "");
    m->AddVectorProperty("Gamepad camera offset", &C::GamepadCameraOffset, 64, nullptr, "offset of the camera in gamepad mode");
    m->AddFloatProperty("Gamepad camera look range", &C::GamepadCameraLookRange, 0, nullptr, "range of the camera's look-around");
    m->AddFloatProperty("Gamepad Turn Back On Stairs Angle", &C::GamepadTurnBackOnStairsAngle, 0, nullptr, "stick angle that turns a character back on stairs");
    m->AddNameStringProperty("Gamepad Placement Helper Name", &C::GamepadPlacementHelperName, 0, nullptr, "template shown to aid placing objects with the gamepad; prefetched");
    m->AddFloatProperty("Gamepad Rotation Time Multiplier", &C::GamepadRotationTimeMultiplier, 0, nullptr, "factor of rotation times");
    m->AddFloatProperty("Gamepad Camera Zoom Mult", &C::GamepadCameraZoomMult, 0, nullptr, "factor of zooming");
    m->AddFloatProperty("Gamepad CoverSpeed Multiplier", &C::GamepadCoverSpeedMultiplier, 0, nullptr, "speed factor of moving into cover");
    m->AddFloatProperty("GamepadVibration DwellerDamage Strength", &C::GamepadVibrationDwellerDamageStrength, 0, nullptr, "vibration strength when a dweller is damaged");
    m->AddFloatProperty("GamepadVibration DwellerDamage Duration", &C::GamepadVibrationDwellerDamageDuration, 0, nullptr, "its seconds");
    m->AddFloatProperty("GamepadVibration DwellerAttacks Strength", &C::GamepadVibrationDwellerAttacksStrength, 0, nullptr, "vibration strength when a dweller attacks");
    m->AddFloatProperty("GamepadVibration DwellerAttacks Duration", &C::GamepadVibrationDwellerAttacksDuration, 0, nullptr, "its seconds");
    m->AddFloatProperty("GamepadVibration DwellerCloseCombatDelay", &C::GamepadVibrationDwellerCloseCombatDelay, 0, nullptr, "delay of the vibration in close combat");
    // Refers to the close combat delay above, not to the fall vibration below. The two fall
    // properties carry no version call, unlike both slam door properties.
    m->SetLastPropertyVersion(2);
    m->AddFloatProperty("GamepadVibration DwellerFall Strength", &C::GamepadVibrationDwellerFallStrength, 0, nullptr, "vibration strength when a dweller falls");
    m->AddFloatProperty("GamepadVibration DwellerFall Duration", &C::GamepadVibrationDwellerFallDuration, 0, nullptr, "its seconds");
    m->AddFloatProperty("GamepadVibration DwellerSlamDoor Strength", &C::GamepadVibrationDwellerSlamDoorStrength, 0, nullptr, "vibration strength when a dweller slams a door");
    m->SetLastPropertyVersion(2);
    m->AddFloatProperty("GamepadVibration DwellerSlamDoor Duration", &C::GamepadVibrationDwellerSlamDoorDuration, 0, nullptr, "its seconds");
    m->SetLastPropertyVersion(2);
    m->AddFloatProperty("Gamepad CursorSpeedMultiplier", &C::GamepadCursorSpeedMultiplier, 0, nullptr, "speed factor of the gamepad cursor");
    m->SetLastPropertyVersion(2);
    m->AddFloatProperty("Gamepad TimeToCursorMode", &C::GamepadTimeToCursorMode, 0, nullptr, "seconds before the gamepad switches to cursor mode");
    m->SetLastPropertyVersion(2);
    m->AddGroupProperty("Animations", 0, 0, "");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("DieAnimations", &C::DieAnimations, 0, nullptr,
                                                                       "death animations to choose from");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("DieInCloseCombatAnimations", &C::DieInCloseCombatAnimations, 0, nullptr,
                                                                       "death animations in close combat");
    m->AddFloatProperty("Chance To Put Hands Into Pockets", &C::ChanceToPutHandsIntoPockets, 0, nullptr, "chance that a character puts its hands into its pockets");
    m->AddGroupProperty("Hurt during remove blockade", 0, 0, "");
    m->AddFloatProperty("Chance To Hurt <0,1>", &C::ChanceToHurt, 0, nullptr, "chance between 0 and 1 of getting hurt while removing a blockade");
    m->AddFloatProperty("Add Wounds", &C::AddWounds, 0, nullptr, "value added to the wounds when hurt (the property's description: \"value will be added to wounds\")");
    m->AddFloatProperty("Dont Hurt When Wounds Level Above", &C::DontHurtWhenWoundsLevelAbove, 0, nullptr, "no hurt when the wounds level is above this");
    m->AddGroupProperty("AI", 0, 0, "");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("DwellerTagsToRemove", &C::DwellerTagsToRemove, 0, nullptr,
                                                                       "tags removed from dwellers by the dweller logic");
    // Marks DwellerTagsToRemove. A property added at the end has to follow this call, not precede
    // it.
    m->SetLastPropertyVersion(2);
}

// A hook that lets ChooseHomeSceneName ask about the profile without depending on the profile
// code. It is null until somebody sets it, and the caller tests for that. The null is a constant
// initialiser, in place before any constructor of a global object runs, so a hook installed by
// such a constructor is not overwritten.
bool (*OstrakMainParams::LoggedInProfileHasNoGames)() = nullptr;

// Gives a new object usable values even when no data is ever loaded. The lists are already
// constructed at this point, so SetDefaults may clear them.
OstrakMainParams::OstrakMainParams() { SetDefaults(); }

// Release walks the property manager, so the manager has to be alive when an object is destroyed.
// For the global object this means at the end of the program.
OstrakMainParams::~OstrakMainParams() { Release(); }

void OstrakMainParams::SetDefaults()
{
    // These values hold for every property that the data leaves out. The function doesn't empty
    // any names, which is why Clear does that first; called by itself it leaves a name without a
    // default, such as MenuSceneName, as it was. A new member needs a line here, or Clear will let
    // its old value pass through.
    CellSizeX = 1.0f;
    CellSizeZ = 1.0f;
    RoomWalkDuration = 1.0f;
    OnSpeedUpTimeMult = 3.0f;
    DrawPercentageOnScavengeScreen = true;
    DrawPath = true;
    DrawAllPaths = false;
    DrawCells = true;
    DrawSounds = false;
    DrawOutdoorCells = false;
    DrawWalkingGraph = false;
    DrawRooms = false;
    DrawSightRange = false;
    HideEnemyHPBar = false;
    DwellerQueryRange = 1.5f;
    ItemQueryRange = 1.5f;
    WeaponQueryRange = 1.5f;
    EnemyDisappearTime = 2.0f;
    GhostVisualizationRange = 15.0f;
    ReturnFractureOnSale = 0.5f;
    FractureOfHealthOnDevastation = 0.5f;
    DisableSound = false;
    WeaponDamageDebug = false;
    AllRoomsDeveloped = false;
    DayStartsAt = 3.0f;
    DarknessClamp = 0.0f;
    DwellerAutoFeed = false;
    GroundLevel = -20.0f;
    OutdoorCellSizeX = 4.0f;
    OutdoorCellSizeZ = 4.0f;
    OutdoorCellCount = 10;
    MoveInputOffset = -1.5f;
    AlwaysDrawDwellerMovementPath = false;
    ContextMenuOnRightButton = false;
    DisableAllStateIcons = false;
    HideStaminaBar = false;
    DisableHideAfterSideCovers = false;
    AmbientEffectTimeInterval = 5.0f;
    TraditionalPause = false;
    DwellerClickableBBoxSize = Vector(1.0f, 1.0f, 2.0f, 1.0f);
    ShowItemIconsInShelterWithoutFocusedDweller = false;
    ShelterHeatUICap = 24;
    FirstEnterCommentDelay = 3.0f;
    ShowHPBarsOnlyInCombatMode = true;
    // Two of the three tested points must be visible, so a target with one point showing past an
    // obstacle stays unseen.
    VisionPointsToSeeTarget = 2;
    VisionPointsCount = 3;
    VisionPointsSnaping = true;
    DwellerCap = 4;
    CharacterLocalizedNamesDirectory = NameString("Names");
    ItemInfluenceMultiplierForKids = 2.0f;
    MinDaysToStoreGameHistory = 10;
    // Returned by ChooseHomeSceneName when HomeSceneNames is empty, so that a new game gets a
    // scene name even without any list in the data. Clear empties this name for a moment and then
    // gets it back from here.
    HACKDefaultHomeSceneName = NameString("!CURRENT/0_home_shelter_nu3");
    AccountMenuSceneName = NameString("AccountMenu");
    IntroMessageDuration = 7.0f;
    IntroMessageCooldown = 1.0f;
    GameplayIntroMessageDuration = 1.0f;
    GameplayIntroNoMessageDuration = 0.25f;
    EnableDebugSetup = false;
    DebugGamesPlayedIncrease = 0u;
    // The warning has to be shorter than the day phase itself, DayDurationInSeconds, to fall
    // inside it.
    DaySecondsToWarning = 90.0f;
    ScavengeReturnInDaysMin = 0.5f;
    ScavengeReturnInDaysMax = 2.5f;
    // From 7 to 21 the day phase covers 14 game hours, the span that GetDayTimeScale works with.
    // The night then runs from 21 to 6, which is 9 hours.
    DayBeginHour = 7u;
    DayEndHour = 21u;
    NightEndHour = 6u;
    // At 90 real seconds per game hour, the 9 hours of the default night take 810 seconds. The
    // warning value below is also 90 seconds, so the reminders begin one game hour before the end,
    // at 5 o'clock, and recur every 10 seconds.
    NightSecondsPerGameHour = 90.0f;
    NightSecondsToWarning = 90.0f;
    NightWarningRemindTimeout = 10.0f;
    // The clock rounds down to multiples of 5, so 13 minutes past the hour are shown as 10. The
    // value divides the hour and must not be 0.
    DayGranularityInMinutes = 5u;
    NightGranularityInMinutes = 5u;
    // The two weights add up to 1, so a location with all its area explored and half of its items
    // collected would stand at 0.75. Changing one of them calls for changing the other.
    ScavengeProgressAreaWeight = 0.5f;
    ScavengeProgressItemsWeight = 0.5f;
    TimeWarningSoundInverval = 0.6f;
    FirstDayBeginFadeInTime = 5.0f;
    EndScavengeMessageTime = 3.0f;
    SkipHoursOnEndDay = 2.0f;
    CameraDamping = 1.0f;
    CameraNearPlane = 10.0f;
    CameraFarPlane = 2000.0f;
    CameraHeight = 25.0f;
    // The starting field of view lies between the two limits, 30 and 50. A smaller angle shows
    // less of the scene, so the minimum is the limit for zooming in.
    CameraFOV = 40.0f;
    CameraMaxFOV = 50.0f;
    CameraMinFOV = 30.0f;
    CameraZoomMult = 0.3f;
    CameraZoomLerpSpeed = 200.0f;
    HorizontalCameraMoveSpeed = 10.0f;
    VerticalCameraMoveSpeed = 10.0f;
    HorizontalCameraMoveThreshold = 0.05f;
    VerticalCameraMoveThreshold = 0.05f;
    IntroCameraMoveTime = 5.0f;
    // The time grows with the length of the text: at 0.2 seconds per character, 50 characters stay
    // for 10 seconds.
    TimePerCharacter = 0.2f;
    BlockingSpeechCooldown = 3.0f;
    PeepSpeed = 1.0f;
    PeepRangeStart = 0.4f;
    PeepRangeEnd = 1.0f;
    PeepStartWidth = 0.01f;
    PeepCompleteWidth = 0.05f;
    PeepWidthChangeTime = 3.0f;
    // The modifiers are amounts to be added, so their sign gives the direction: cover lowers the
    // chance to hit by 0.1, and attacks from behind, the side or above raise it by 0.1. They are
    // fractions, not percentages.
    HitProbModCoveredTarget = -0.1f;
    HitProbModCoveredButLeanedTarget = -0.1f;
    DwellersHitProbModBackAttack = 0.1f;
    EnemiesHitProbModBackAttack = 0.1f;
    HitProbModSideAttack = 0.1f;
    HitProbModTopAttack = 0.1f;
    HitProbModAttackFromCover = 0.1f;
    HitProbModTargetNotInCombat = 0.1f;
    DisplayEnemyHitProbability = false;
    // The margins of 0.05 on both sides keep a shot from being certain or hopeless, whatever the
    // modifiers add up to.
    MinHitProb = 0.05f;
    MaxHitProb = 0.95f;
    BaseDistanceDamage = 1.0f;
    CriticalHitAnimationTime = 2.0f;
    HitReactionAnimationTime = 2.0f;
    EnableSlowdownOnDwellerHit = false;
    // A time factor of 0.5 runs the game at half speed. These values matter only with
    // EnableSlowdownOnDwellerHit, which is off by default.
    SlowdownOnDwellerHitSpeedMult = 0.5f;
    SlowdownOnDwellerHitFadeInTime = 0.25f;
    SlowdownOnDwellerHitFadeOutTime = 0.25f;
    SlowdownOnDwellerHitDurationTime = 1.0f;
    SlowdownOnDwellerHitFSEFadeInTime = 0.5f;
    SlowdownOnDwellerHitFSEFadeOutTime = 0.5f;
    DamageMultOnBackAttack = 2.0f;
    EnableToggleWeaponButton = false;
    DwellerLeanAnimationSpeedMultiplier = 4.0f;
    MinimalTimeToAutoCombatMode = 2.0f;
    ProbabilityOfShellCollecting = 0.5f;
    // The switch is off by default, so the skull values that follow wait for data that turns it
    // on. They are set all the same, so that the data may contain the switch alone.
    SkullCombatModeEnabled = false;
    SkullCombatModePenaltyOnMove = 0.3f;
    SkullCombatModePenaltyOnMoveDistanceThreshold = 2.0f;
    SkullCombatModePenaltyOnShoot = 0.3f;
    SkullCombatModePenaltyCooldownTime = 3.0f;
    SkullCombatModeGraySkullThreshold = 0.3f;
    SkullCombatModeHitAnimationThreshold = 0.5f;
    SkullCombatModePenaltyOnCoveredTarget = 0.5f;
    SkullCombatModePenaltyOnCoveredButLeanedTarget = 0.2f;
    SkullCombatModePenaltyOnCrouchTarget = 0.0f;
    SkullCombatModeBonusOnCrouch = 0.0f;
    SkullCombatModeBonusOnCoveredButLeaned = 0.0f;
    SkullFractureFromMaxWeaponDamage = false;
    OrangeShockMode = false;
    SkullCombatModeMinimalDamagePercentForCritic = 0.25f;
    MixedCombatMode = false;
    CloseCombatDuration = 3.0f;
    CloseCombatDrawProbability = 0.5f;
    CloseCombatDrawProbabilityFightersDiffMultiplier = 0.2f;
    CloseCombatCooldownOnDraw = 1.5f;
    // The loser of a close fight pauses for 3 seconds and the winner for half a second, which
    // leaves the winner 2.5 seconds ahead. A draw gives both sides 1.5 seconds. Dwellers and
    // enemies have the same defaults but separate values.
    CloseCombatDwellerCooldownOnWin = 0.5f;
    CloseCombatDwellerCooldownOnLoose = 3.0f;
    CloseCombatEnemyCooldownOnWin = 0.5f;
    CloseCombatEnemyCooldownOnLoose = 3.0f;
    CloseCombatBaseDamage = 3.0f;
    CloseCombatRange = 2.0f;
    CloseCombatAnimationRange = 1.0f;
    CloseCombatBackAttackAnimationRange = 1.0f;
    CloseCombatInitialPushAnimationRange = 1.1f;
    CloseCombatProbabilityAddFromDominance = 0.2f;
    // The factor is negative, so damage taken lowers the chance instead of raising it.
    CloseCombatProbabilityMultiplierFromDamage = -0.1f;
    DwellerCloseCombatRange = 2.0f;
    DwellerCloseCombatRangeInCover = 2.0f;
    CloseCombatStaminaCostOnWin = 0.0f;
    CloseCombatStaminaCostOnLoose = 0.0f;
    CloseCombatPushDownRange = 1.0f;
    CloseCombatPullUpRange = 1.0f;
    // As an exponent, 0 turns any amount of damage into 1, so by default the size of the damage
    // makes no difference through this value.
    CloseCombatProbabilityPowerForDamage = 0.0f;
    CloseCombatAttackFromShadowRange = 1.0f;
    CloseCombatAttackFromShadowProbMultiplier = 1.5f;
    CloseCombatAttackFromShadowDuration = 2.0f;
    CloseCombatBackAttackMaxRange = 10.0f;
    CloseCombatBackAttackMiminalTimeSinceDwellerInSight = 10.0f;
    CloseCombatBackAttackDamageMultiplier = 2.0f;
    CloseCombatBackAttackInstantKillProbabilityThreshold = 0.4f;
    WeakCloseCombatThreshold = 0.4f;
    DrawFieldOfVision = false;
    DrawFieldOfVisionInShelter = false;
    BlurColor = HDRColor(255, 255, 255, 255, 1.0f);
    DarkColor = HDRColor(0, 0, 0, 255, 1.0f);
    // An icon turns inactive first and disappears farther away, so in each pair the inactive
    // distance has to be the smaller one: 3 and 6 measured from the dweller, 4 and 10 from the
    // cursor.
    IconInactiveDistanceDweller = 3.0f;
    IconInvisibleDistanceDweller = 6.0f;
    IconInactiveDistanceCursor = 4.0f;
    IconInvisibleDistanceCursor = 10.0f;
    TargeterHeight = 1.6f;
    TargeterLoadMinScale = 0.3f;
    TargeterLoadMaxScale = 1.0f;
    RunWeightInterpolationTimeForDweller = 1.25f;
    RunWeightInterpolationTimeForOthers = 1.25f;
    DepthOfMovement = 0.0f;
    DwellerRunningTagDuration = 3.0f;
    PreferKnownPath = true;
    MaxDwellerPathMultiplier = 20.0f;
    MinDwellerPathToUseMultiplier = 0.0f;
    EnemyWoundedMaxValue = 120.0f;
    BaseDwellerDefense = 20.0f;
    SleepingDwellerDefenseMult = 0.5f;
    DefenseFromWeaponMult = 1.0f;
    DefenseFromMeleeWeaponMult = 1.4f;
    MinDefenseAmmunition = 1.0f;
    MaxDefenseAmmunition = 2.0f;
    // Stands for no level, so a dweller doesn't fall asleep at once by default, however tired.
    InstantSleepLevelTired = -1;
    DebugDrawDwellerClickableBBoxes = false;
    DebugPrintShelterParams = false;
    DebugDisplayTradeItemValues = false;
    DebugDisplayConstructionSpots = false;
    DebugDisplayLOS = false;
    DebugSaveGameData = false;
    DebugContainersEquipment = false;
    DebugAddAllItemsToShelter = false;
    DebugDisableOutlines = false;
    DisableDwellerResolvingPosition = false;
    GodMode = false;
    TextEventsValidThru = 5u;
    DepressionCorrelationAdd = 0.0f;
    DepressionCorrelationSub = 0.0f;
    // A camera offset of 4 on the third axis only; the fourth component stays 0.
    GamepadCameraOffset = Vector(0.0f, 0.0f, 4.0f, 0.0f);
    GamepadCameraLookRange = 5.0f;
    GamepadTurnBackOnStairsAngle = 100.0f;
    GamepadRotationTimeMultiplier = 0.66f;
    GamepadCameraZoomMult = 0.4f;
    GamepadCoverSpeedMultiplier = 3.0f;
    GamepadVibrationDwellerDamageStrength = 0.8f;
    GamepadVibrationDwellerDamageDuration = 0.3f;
    GamepadVibrationDwellerAttacksStrength = 0.3f;
    GamepadVibrationDwellerAttacksDuration = 0.1f;
    GamepadVibrationDwellerCloseCombatDelay = 0.7f;
    GamepadVibrationDwellerFallStrength = 0.4f;
    GamepadVibrationDwellerFallDuration = 0.1f;
    GamepadVibrationDwellerSlamDoorStrength = 0.7f;
    GamepadVibrationDwellerSlamDoorDuration = 0.3f;
    GamepadCursorSpeedMultiplier = 10.0f;
    GamepadTimeToCursorMode = 1.0f;
    ChanceToPutHandsIntoPockets = 0.0f;
    // With a chance of 0, removing a blockade does not hurt anyone until the data gives a higher
    // value. AddWounds and the level limit below have no effect on their own.
    ChanceToHurt = 0.0f;
    AddWounds = 0.0f;
    DontHurtWhenWoundsLevelAbove = 0.0f;

    // These eight lists become empty with every call, and so with every Clear. The remaining lists
    // of the class are not touched here and are emptied in Release.
    DisableStateIcons.Clear();
    EnemyWoundedLevels.Clear();
    NightJobs.Clear();
    DwellerWeapons.Clear();
    DefenseMeleeWeapons.Clear();
    IntroSequence.Clear();
    GameplayIntroMessages.Clear();
    DwellerTagsToRemove.Clear();

    // Sets both arrays in one statement, the enemies' value first and then the dwellers' from it.
    // A moving target is harder to hit by 0.1 in each of the three states until the data tells
    // them apart.
    for (int i = 0; i < MOVING_TARGET_STATE_COUNT; ++i)
        DwellersHitProbModMovingTarget[i] = EnemiesHitProbModMovingTarget[i] = -0.1f;
    for (int i = 0; i < WALKLINK_CONNECTOR_COUNT; ++i)
    {
        // Copies the whole row and not just the cost, so the fields without a property are
        // restored as well. The table itself is constant and is not altered by loading, which is
        // what allows this to be repeated at every Clear.
        WalkLinkConnectorParams[i] = DefaultConnectors[i];
        // A factor of 1 keeps the connector's cost, so the costs above count unchanged until the
        // data scales them. The loop also covers connector 8, for which no factor property exists.
        ConnectorCostMultipliers[i] = 1.0f;
    }
    // Covers the whole array by its own length, including the index that has no property. With 1.0
    // everywhere, an obstacle doesn't make a path more costly by itself.
    for (float& factor : WalkObstacleCostMultipliers)
        factor = 1.0f;
}

void OstrakMainParams::Clear()
{
    // The names have to be emptied before the defaults are set. In the opposite order the three
    // names that have defaults, among them the fallback home scene, would be wiped again. Emptying
    // is needed at all because SetDefaults writes only those three and would leave the other names
    // from the previous data.
    EmptyNameProperties(GetPropertyManager(), this);
    // Restores the numbers, switches and the names with defaults, which leaves the object close to
    // its state after construction.
    SetDefaults();
}

void OstrakMainParams::Release()
{
    // Drops the references to names before the lists go. Numbers and switches keep their values,
    // so a released object is not a default one; Clear is needed before it is used again.
    EmptyNameProperties(GetPropertyManager(), this);
    // Every registered list has a line here, thirteen in all. Nothing finds them automatically, so
    // a new list property needs a line of its own. Some of these, such as HomeSceneNames and
    // DefenseWeapons, are not emptied by SetDefaults but only here.
    DisableStateIcons.Reset();
    HomeSceneNames.Reset();
    ComplicationTierMaxGamesPlayed.Reset();
    IntroSequence.Reset();
    GameplayIntroMessages.Reset();
    DwellerWeapons.Reset();
    EnemyWoundedLevels.Reset();
    NightJobs.Reset();
    DefenseWeapons.Reset();
    DefenseMeleeWeapons.Reset();
    DieAnimations.Reset();
    DieInCloseCombatAnimations.Reset();
    DwellerTagsToRemove.Reset();
}

// Runs before the properties are read, so one that is absent from the data gets its default and
// not the value of an earlier load. The argument is not used: data of any version starts from the
// same state.
void OstrakMainParams::OnBeforeDeserialize(uint32_t) { Clear(); }

void OstrakMainParams::PreloadTemplates()
{
    // None of these three names has a default, so before the data has been read they are empty and
    // the function does nothing. It has to be called after loading to have an effect. Pointers are
    // collected so that the names are not copied just for the loop.
    const NameString* names[] = {&ClickableObjectName, &MoveDestinationTemplate, &GamepadPlacementHelperName};
    // An empty name means that the template is not configured, so it is passed over and no request
    // with an empty text reaches the template manager.
    for (const NameString* name : names)
        if (!name->IsEmpty())
            gTemplateManager.PrefetchTemplate(name->GetText());
}

void OstrakMainParams::CollectVideoNames(DynArray<NameString>& names)
{
    // Names are appended: what the caller's list already holds stays there, and a video used by
    // two steps is added twice. Data is taken from video steps only, as in other steps it holds a
    // text id, a picture or a value. EnableOnlyOnPlatform is not consulted, so videos limited to
    // another platform are included.
    for (const OstrakIntroSequenceEntry& entry : IntroSequence)
        if (entry.Type == OstrakIntroSequenceEntry::TYPE_VIDEO)
            names.Add(entry.Data);
}

float OstrakMainParams::GetDayTimeScale() const
{
    // A day that passes midnight gets its end moved to the next day: from 22 to 2, the end becomes
    // 26 and the span 4 hours. Equal hours are not read as a full day; they give a span of 0,
    // which is treated as an error below.
    const uint32_t end = DayEndHour < DayBeginHour ? DayEndHour + 24u : DayEndHour;
    // The subtraction is unsigned and depends on the line above having raised the end to at least
    // the begin hour. That holds for clock hours from 0 to 24; far larger begin hours would wrap
    // around to a huge span.
    const uint32_t span = end - DayBeginHour;
    // The finite test comes first because a NaN fails every comparison and would slip past the
    // test against 0. An infinite duration would give a scale of 0 and stop the clock, and a
    // duration of 0 would be a division by zero.
    if (span == 0 || !std::isfinite(DayDurationInSeconds) || DayDurationInSeconds <= 0.0f)
    {
        // Said once for the values read, not at every query (each frame's
        // clock asks).
        static std::atomic<uint64_t> reported{~uint64_t(0)};
        // The bits of the float are compared, not its value. A NaN never equals itself, so with a
        // comparison of floats a NaN duration would be reported at every query. Copying with
        // memcpy is the defined way to read those bits.
        uint32_t bits = 0;
        std::memcpy(&bits, &DayDurationInSeconds, sizeof(bits));
        // Packs both values into one number, the span in the upper half and the duration's bits in
        // the lower, so that a single atomic can remember the pair. A span of 0 with a duration of
        // 0 gives key 0, which differs from the initial value of all ones, so even that case is
        // reported the first time.
        const uint64_t key = (uint64_t(span) << 32) | bits;
        // The exchange stores the new key and returns the old one in a single step, so two threads
        // that meet the same bad values print one message between them. Only the latest key is
        // remembered: after new values are loaded the message may appear again, and going back to
        // earlier bad values reports them once more.
        if (reported.exchange(key) != key)
            GameConsole::PrintError(2, "OstrakMainParams: day of %u hours in %g seconds has no time scale, using 1",
                                    span, static_cast<double>(DayDurationInSeconds));
        // With a scale of 1 the game clock runs at the speed of real time, so callers always get a
        // positive, finite number to multiply with.
        return 1.0f;
    }
    // The result is game seconds per real second. The default day from 7 to 21 has 14 times 3600,
    // or 50400, game seconds; spread over 600 real seconds that makes a scale of 84.
    return static_cast<float>(span) * 3600.0f / DayDurationInSeconds;
}

NameString OstrakMainParams::GetRandomLocalizedText(const NameString& key) const
{
    // The string manager is a pointer that may be null, for example before the texts are set up,
    // so this case ends in an empty name just like an empty key.
    if (key.IsEmpty() || !gStringManager)
        return NameString();
    DynArray<NameString> ids;
    // The key is used to collect a set of string ids, and the draw is made among those ids.
    gStringManager->CollectStringIds(key.GetText(), ids);
    // Without this test the remainder below would be taken by 0, which is undefined. An empty
    // result tells the caller that there was nothing to choose from.
    if (ids.IsEmpty())
        return NameString();
    // Returns one of the collected ids, not the text that belongs to it. The remainder brings the
    // random number into the range of the list: with 5 ids, a random 17 picks index 2. The cast
    // makes the division unsigned, so the index can't be negative.
    return ids[static_cast<int>(gRandomSeed.MultiplyCarryRandom() % static_cast<uint32_t>(ids.Size()))];
}

NameString OstrakMainParams::ChooseHomeSceneName()
{
    // An empty list must be dealt with before anything else, because the code below indexes the
    // list and divides by its size.
    const int count = HomeSceneNames.Size();
    if (count == 0)
        return HACKDefaultHomeSceneName;
    // The hook is tested before it is called, since it may not be set. A profile without any games
    // gets the first scene of the list every time, so the first entry should be the one meant for
    // beginners. This return comes before the draw and leaves the remembered pick and the repeat
    // count as they are.
    if (LoggedInProfileHasNoGames && LoggedInProfileHasNoGames())
        return HomeSceneNames[0];

    // Drawn once and then compared with rising limits, so each scene has an equal share of the
    // range from 0 to 1.
    const float r = gRandomSeed.CongruentialRandom();
    // Serves as a fallback if the loop finds no limit that fits. The last limit is exactly 1, so
    // this matters only for a random value above 1.
    int pick = count - 1;
    for (int i = 0; i < count; ++i)
        if (r <= static_cast<float>(i + 1) / static_cast<float>(count))
        {
            // Takes the first limit that is not below the random number. With 4 scenes the limits
            // are 0.25, 0.5, 0.75 and 1, so 0.6 gives index 2, and a value of exactly 0.25 still
            // belongs to index 0.
            pick = i;
            break;
        }
    // At the first call the remembered index is -1, which equals no pick, so the first scene
    // doesn't count as a repeat. Indices are compared, not names, so after a change of
    // HomeSceneNames the memory refers to positions in the new list.
    if (pick == gLastHomeScenePick)
    {
        // Two repeats are let through, which allows the same scene three times in a row. If index
        // 1 is drawn four times, the count goes 0, 1, 2, and the fourth draw is moved on to index
        // 2.
        if (gHomeSceneRepeatCount < 2)
            ++gHomeSceneRepeatCount;
        else
        {
            // The scene that takes over is a new one, so its own repeats are counted from the
            // beginning.
            gHomeSceneRepeatCount = 0;
            // The remainder leads from the last scene back to the first. In a list with a single
            // scene, the step ends at index 0 again, so that scene is still returned.
            pick = (pick + 1) % count;
        }
    }
    else
        gHomeSceneRepeatCount = 0;
    // Stores the pick after a possible shift, so that the next call compares with the scene really
    // handed out and not with the one drawn.
    gLastHomeScenePick = pick;
    return HomeSceneNames[pick];
}

void OstrakMainParams::ForgetHomeScenePicks()
{
    // An index of -1 matches no scene, so the next choice can't be a repeat. Both variables have
    // to be reset together, or an old count would cut the next run of repeats short. They belong
    // to the program and not to one object, so this affects every OstrakMainParams.
    gLastHomeScenePick = -1;
    gHomeSceneRepeatCount = 0;
}

uint32_t OstrakMainParams::GetComplicationTier(uint32_t gamesPlayed) const
{
    // Each threshold is an exclusive upper limit, and the index of the first one above the count
    // is the tier. With thresholds 3 and 6, the counts 0 to 2 give tier 0, 3 to 5 give tier 1, and
    // 6 or more pass the whole loop. In a list that doesn't ascend, an early large value would
    // hide the later ones.
    for (int i = 0; i < ComplicationTierMaxGamesPlayed.Size(); ++i)
        if (ComplicationTierMaxGamesPlayed[i] > gamesPlayed)
            return static_cast<uint32_t>(i);
    // A count that reaches every threshold falls into one more tier behind the last, so there is
    // one tier more than there are thresholds. With an empty list everybody is in tier 0.
    return static_cast<uint32_t>(ComplicationTierMaxGamesPlayed.Size());
}

uint32_t OstrakMainParams::GetTierMaxGamesPlayed(uint32_t tier) const
{
    // The tier behind the last threshold has no upper limit, and 0 stands for that. The test also
    // keeps the index below within the list, whatever number is passed.
    if (tier >= static_cast<uint32_t>(ComplicationTierMaxGamesPlayed.Size()))
        return 0;
    // Turns the exclusive limit into the largest count still inside the tier: a threshold of 3
    // gives 2, and GetComplicationTier puts 2 in that same tier. A threshold of 1 gives 0, the
    // same as the answer for no limit. The subtraction is unsigned, so a threshold of 0 would wrap
    // to the largest value.
    return ComplicationTierMaxGamesPlayed[static_cast<int>(tier)] - 1u;
}

// Its constructor runs before main and already creates names, so NameString has to work during
// static initialisation. Objects in one source file are constructed in the order of their
// definition, so this one must stay below DefaultConnectors, which SetDefaults reads.
OstrakMainParams gOstrakMainParams;

RTTIPropertyManager* OstrakNameStringConstants::GetPropertyManager() const { return BuildPropertyManager(); }
// Builds the base class's manager first, through the second argument. The class is given create
// and destroy functions but no factory id, unlike OstrakMainParams. Version 2 is the version of
// its newest property, ShelterExitDoorTag.
RTTI_IMPLEMENT_BUILDER(OstrakNameStringConstants, RTTIPropertiesBase::BuildPropertyManager(), "RTTIPropertiesBase",
                       "Tag names looked up by the game",
                       (manager->CreateFunction = &RTTIRegistration::Create<OstrakNameStringConstants>,
                        manager->DestroyFunction = &RTTIRegistration::Destroy<OstrakNameStringConstants>,
                        manager->SetClassVersion(2)))

void OstrakNameStringConstants::RegisterProperties(RTTIPropertyManager* m)
{
    // All members are single names, so EmptyNameProperties alone can empty the whole class. A
    // property of any other kind added here would need its own line in Clear.
    typedef OstrakNameStringConstants C;
    m->AddNameStringProperty("HeaterTag", &C::HeaterTag, 0, nullptr, "Tag of the heaters");
    m->AddNameStringProperty("SleepInBedTag", &C::SleepInBedTag, 0, nullptr, "Tag of the beds");
    m->AddNameStringProperty("JustFocusedWithGamepadTag", &C::JustFocusedWithGamepadTag, 0, nullptr, "");
    m->AddNameStringProperty("UseItemTag", &C::UseItemTag, 0, nullptr, "");
    m->AddNameStringProperty("ShelterExitDoorTag", &C::ShelterExitDoorTag, 0, nullptr,
                             "Where returning scavengers are placed");
    // Applies to ShelterExitDoorTag, the only property of this class with a version call.
    m->SetLastPropertyVersion(2);
}

// SetDefaults and Clear work on this one object by name, so they affect it regardless of where
// they are called from.
OstrakNameStringConstants gOstrakNameStringConstants;

void OstrakNameStringConstants::SetDefaults()
{
    // Fills the global object, not an object passed in. Four tags get a text here, while
    // ShelterExitDoorTag is left as it stands, so a value it already has survives this call.
    gOstrakNameStringConstants.HeaterTag = NameString("Heater");
    gOstrakNameStringConstants.SleepInBedTag = NameString("SleepInBed");
    gOstrakNameStringConstants.JustFocusedWithGamepadTag = NameString("JustFocusedWithGamepad");
    gOstrakNameStringConstants.UseItemTag = NameString("UseItem");
}

void OstrakNameStringConstants::Clear()
{
    // Empties all five tags, including the one without a default, and doesn't set the defaults
    // again, unlike OstrakMainParams::Clear. To have the tags back, SetDefaults must be called
    // afterwards; the other order would leave every tag empty.
    EmptyNameProperties(BuildPropertyManager(), &gOstrakNameStringConstants);
}
