// OstrakItemElementConfig: one item type of the game (name, class, value,
// icons, stack and durability, equipment and weapon values, influences,
// crafting and its recipes, the shelter object it becomes). Read from the
// item configuration's data and never written by the game.
// OstrakItemElementCraftingRecipe and its ingredients: the ways to make one.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/RTTIRegistration.h"
#include "Core/Vector.h"
#include "Ostrak/Items/OstrakItemEntityRecords.h"

struct OstrakEquipmentItemEntryCraftingIngredient
{
    NameString Item;
    bool ItemUpgrade = false;
    // Units needed per craft.
    float Count = 1.0f;
    // The recipe is listed only while a unit of this ingredient is available.
    bool RequiredToShow = false;

    RTTI_DECLARE_RECORD(OstrakEquipmentItemEntryCraftingIngredient)
};

struct OstrakItemElementCraftingRecipe
{
    enum
    {
        SEASON_ALWAYS = 0,
        SEASON_WINTER = 1,
        SEASON_SUMMER = 2,
    };
    // Not stored: set after every load of the item configuration to the Name
    // of the item whose recipe this is.
    NameString ResultItemName;
    float CraftTimeInHours = 1.0f;
    float CraftWaitInHours = 0.0f;
    uint32_t CraftingAtOnceLimit = 0;
    uint32_t ResipeValiditySeason = SEASON_ALWAYS;
    DynArray<OstrakEquipmentItemEntryCraftingIngredient> Ingredients;
    NameString CrafterDevice;
    NameString CrafterOperator;
    int32_t CraftingResultItemsCount = 1;
    bool CrafterAcceptNoIngredients = false;
    bool CraftTimeRandom = false;
    bool OnlyWhenChildInShelter = false;
    bool OnlyForChildren = false;
    NameString TeachingDialogueTag;

    RTTI_DECLARE_RECORD(OstrakItemElementCraftingRecipe)
};

struct OstrakItemElementConfig
{
    enum
    {
        SLOT_NONE = 0,
        SLOT_GUN = 1,
        SLOT_MEELEE = 2,
        SLOT_TORSO = 3,
        SLOT_HEAD = 4,
        SLOT_BAG = 5,
    };
    enum
    {
        DEPLOY_INVENTORY = 0,
        DEPLOY_COLLECT = 1,
        DEPLOY_CONSUME = 2,
        DEPLOY_SHELTER = 3,
        DEPLOY_UPGRADE = 4,
        DEPLOY_SHELTER_DEFENCE = 5,
    };

    NameString Name;
    NameString Class;
    NameString CraftingGroup;
    NameString StringName;
    NameString StringDescription;
    float Value = 1.0f;
    uint32_t StackSize = 4;
    uint32_t IconIndex = 0;
    NameString IconTextureName;
    DynArray<OstrakItemElementConfigParameterInfluence> Influences;
    DynArray<OstrakItemElementConfigParameterInfluence> LevelInfluences;
    DynArray<NameString> ExcludedItems;
    float PreserveCountFractureAfterEnemyDeath = 1.0f;
    bool CanBeConsumedOnScavenge = false;
    bool OneUsePerDay = false;
    NameString CraftingAnimation;
    NameString CraftingWaitSpeech;
    uint32_t DeploymentMode = DEPLOY_INVENTORY;
    NameString DeploymentTag;
    int32_t TakeCraftedIconIndex = -1;
    NameString TakeCraftedIconTextureName;
    DynArray<OstrakItemElementCraftingRecipe> CraftingRecipes;
    int32_t UseCrafterIconIndex = -1;
    NameString UseCrafterIconTextureName;
    NameString ShelterItemName;
    NameString IncompleteShelterItemName;
    DynArray<OstrakShelterItemParameterModifier> ParamModifiers;
    int32_t MaxCountInShelter = -1;
    NameString Template;
    NameString Mount;
    NameString SoundId;
    NameString SFXTemplate;
    NameString AnimationTag;
    Vector MountPosition;
    Vector MountRotation;
    uint32_t Slot = SLOT_NONE;
    DynArray<OstrakEquipmentPassiveMultiplierEntry> PassiveMultipliers;
    DynArray<OstrakEquipmentPassiveMultiplierEntry> PassiveToolMultipliers;
    DynArray<OstrakEquipmentPassiveAddModifierEntry> PassiveAddModifiers;
    NameString UseItemAnimationId;
    DynArray<NameString> UseItemSpecialAnimations;
    DynArray<NameString> Tags;
    NameString FuelResourceItem;
    int32_t FuelResourceCount = 0;
    float FuelTimeAmount = -1.0f;
    bool LooseFuelOnBreak = false;
    NameString FuelResourceIconTextureName;
    int32_t FuelResourceIconIndex = 0;
    NameString ItemToDeactivate;
    NameString PrimaryCategory;
    NameString SecondaryCategory;
    // A colour number for tools; XML form only, so the game always sees 27.
    uint32_t BarColor = 27;
    uint32_t BulletsPerShot = 0;
    float BulletTimeInterval = 0.3f;
    float CombatSinA = 0.0f;
    float CombatSinB = 0.0f;
    float CombatSinC = 0.0f;
    float CombatSinMax = 0.0f;
    float CooldownTime = 1.0f;
    float HitReactionTime = 0.0f;
    float DamageBoostMaxDistance = -1.0f;
    float DamageBoostMultiplier = 1.0f;
    uint32_t WeaponIconIndex = 0;
    uint32_t WeaponAlternativeIconIndex = 0;
    uint32_t CriticalWeaponIconIndex = 0;
    uint32_t CriticalWeaponAlternativeIconIndex = 0;
    float WeaponDwellerCloseCombatRange = 2.0f;
    uint32_t WeaponImageIndex = 0;
    uint32_t WeaponAlternativeImageIndex = 0;
    float WeaponRange = -1.0f;
    // Location group "A".."Z" as 0..25.
    uint8_t MinLootLocationGroup = 0;
    bool DamageOnUsage = false;
    float HP = -1.0f;
    NameString BrokenItemName;
    NameString SpeakOnBrokenItem;
    bool UnFocusDwellerOnOrder = false;
    NameString ShellName;
    float ConsumeTime = 0.0f;
    float CollectTime = 0.0f;
    bool DestroyOnUse = false;
    NameString TakeSound = NameString("UI_ButtonTake");
    int32_t SpeakPackageId = -1;
    int32_t AddSlotsToContainer = 0;
    bool DisableTradeWhenEquiped = false;
    NameString ComfortClass;
    float ComfortModifier = 0.0f;
    int32_t DefenseBoost = 0;
    bool ChildCanBeTaught = false;
    float TeachingTimeMult = 1.0f;
    float ChildCraftingTimeMult = 1.0f;

    // True when every tag of the query is among Tags (an empty query matches).
    bool HasAllTags(const DynArray<NameString>& tags) const;

    RTTI_DECLARE_RECORD(OstrakItemElementConfig)
};

// The value names of a location group byte ("A".."Z"), shared by the records
// that store one.
extern const char* const OstrakLocationGroupNames[];
