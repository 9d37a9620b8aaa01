/*
 * Ties the members of the item, recipe and ingredient structs to named properties, so that the
 * RTTI property code can fill them from the item configuration's data, and answers tag queries on
 * a filled item. The three records nest: an item holds a list of recipes and a recipe holds a list
 * of ingredients, so the inner types are registered before the outer ones. Each registration
 * function runs on the type and describes members through member pointers, without touching an
 * item. HasAllTags works on the Tags list that one of these properties fills.
 */
#include "Ostrak/Data/OstrakItemElementConfig.h"

#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyArrays.h"
#include "Core/RTTIPropertyKinds.h"
#include "Core/RTTIPropertyManager.h"
#include "Ostrak/Data/OstrakRecordRegistration.h"

// The position in the table is the stored value: 0 reads "A", 2 reads "C" and 25 reads "Z". No
// length travels with the pointer, so the closing nullptr marks the end and must stay last. A
// const array at namespace scope would normally be private to this source file; the extern
// declaration in the included header is what lets other records link to it.
const char* const OstrakLocationGroupNames[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                                "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
                                                nullptr};

namespace
{
// The order repeats the SEASON_ constants of the recipe struct, 0 to 2. Reordering the names
// without the constants would make a recipe marked "WINTER" load as another season.
const char* const SeasonNames[] = {"ALWAYS", "WINTER", "SUMMER", nullptr};
// Indexed by the SLOT_ constants, so "Torso" gives 3, equal to SLOT_TORSO. The spelling "Meelee"
// is the name belonging to value 2 and has to match the data as it stands.
const char* const SlotNames[] = {"None", "Gun", "Meelee", "Torso", "Head", "Bag", nullptr};
// Indexed by the DEPLOY_ constants: "Shelter" is 3 and "ShelterDefence" is 5. A new mode belongs
// before the nullptr, with a constant of the same number in the header.
const char* const DeploymentModeNames[] = {"Inventory", "Collect", "Consume", "Shelter", "Upgrade", "ShelterDefence",
                                           nullptr};
}  // namespace

// The ingredient registers first: the recipe's list refers to it.
RTTI_IMPLEMENT_RECORD(OstrakEquipmentItemEntryCraftingIngredient, "An ingredient of a crafting recipe")

void OstrakEquipmentItemEntryCraftingIngredient::RegisterProperties(RTTIPropertyManager* m)
{
    // The short alias keeps the member pointers below readable. A property's text name and its
    // member pointer are separate arguments, so nothing but this pairing links the two.
    typedef OstrakEquipmentItemEntryCraftingIngredient C;
    m->AddNameStringProperty("Item", &C::Item, 0, nullptr, "Ingredient item");
    m->AddBoolProperty("ItemUpgrade", &C::ItemUpgrade, 0, nullptr, "The ingredient is an item upgrade");
    // Count is a float, so a fraction such as 0.5 of a unit can be stored, unlike the whole number
    // of units a craft yields in CraftingResultItemsCount.
    m->AddFloatProperty("Count", &C::Count, 0, nullptr, "Units needed per craft");
    m->AddBoolProperty("RequiredToShow", &C::RequiredToShow, 0, nullptr,
                       "Recipe listed only while a unit of this ingredient is available");
}

// The number 2 is the record's version and equals the highest version mark set on its properties
// below. A property added with a higher mark needs this number raised with it.
OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakItemElementCraftingRecipe, 2, "A way to craft an item")

void OstrakItemElementCraftingRecipe::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemElementCraftingRecipe C;
    // Registration order is independent of member order: CrafterDevice comes first here but is the
    // seventh member of the struct. ResultItemName is the one member without an entry, so reading
    // a recipe's properties does not set it.
    m->AddNameStringProperty("CrafterDevice", &C::CrafterDevice, 0, nullptr, "Device the recipe is made on");
    m->AddNameStringProperty("CrafterOperator", &C::CrafterOperator, 0, nullptr,
                             "Tag the working character must carry; empty for anybody");
    m->AddFloatProperty("CraftTimeInHours", &C::CraftTimeInHours, 0, nullptr, "Working time, game hours");
    m->AddFloatProperty("CraftWaitInHours", &C::CraftWaitInHours, 0, nullptr, "Waiting time after the work");
    m->AddBoolProperty("CraftTimeRandom", &C::CraftTimeRandom, 0, nullptr,
                       "Random value is between <0,CraftWaitInHours)*24h");
    // The kind of property follows the member's type in this file: uint32_t members go through
    // AddEnumProperty even when they are plain counts, int32_t members through AddIntProperty, and
    // the one uint8_t member through AddByteEnumProperty. An enum property without value names
    // passes nullptr for the table.
    m->AddEnumProperty("CraftingAtOnceLimit", &C::CraftingAtOnceLimit, 0, nullptr, "Crafts ordered at once");
    m->AddIntProperty("CraftingResultItemsCount", &C::CraftingResultItemsCount, 0, nullptr, "Units per craft");
    m->AddBoolProperty("CrafterAcceptNoIngredients", &C::CrafterAcceptNoIngredients, 0, nullptr,
                       "Craftable without ingredients");
    // The fourth argument hands over the name table, and enum properties in this file that pass
    // one also pass 128 as the flag. The cast removes const only to fit the parameter; the table
    // is a constant and must not be written through that pointer.
    m->AddEnumProperty("Resipe Validity Season", &C::ResipeValiditySeason, 128, const_cast<char**>(SeasonNames),
                       "Season in which the recipe can be used");
    m->AddBoolProperty("OnlyWhenChildInShelter", &C::OnlyWhenChildInShelter, 0, nullptr,
                       "Only while a child lives in the shelter");
    // The call names no property: it marks the one registered just before it, here
    // OnlyWhenChildInShelter. A new property inserted between the two lines would take the mark
    // away from it, so a property and its mark have to be moved together.
    m->SetLastPropertyVersion(2);
    m->AddBoolProperty("OnlyForChildren", &C::OnlyForChildren, 0, nullptr, "Only a child can use it");
    m->SetLastPropertyVersion(2);
    // An array of records names the record type as its template argument, and the elements are
    // described by that record's own RegisterProperties. This entry has no version mark, although
    // the properties on both sides of it carry version 2.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakEquipmentItemEntryCraftingIngredient>>(
        "Ingredients", &C::Ingredients, 0, nullptr, "What one craft consumes");
    m->AddNameStringProperty("TeachingDialogueTag", &C::TeachingDialogueTag, 0, nullptr,
                             "Dialogue tag of teaching a child the recipe");
    m->SetLastPropertyVersion(2);
}

// Version 3 is the highest mark used below, set on ItemToDeactivate alone. The crafting and
// teaching properties marked 2 belong to the step before it, and the unmarked ones have no version
// set here.
OSTRAK_IMPLEMENT_VERSIONED_RECORD(OstrakItemElementConfig, 3, "One item type")

void OstrakItemElementConfig::RegisterProperties(RTTIPropertyManager* m)
{
    typedef OstrakItemElementConfig C;
    m->AddEnumProperty("Bar color", &C::BarColor, PROP_DONOTSERIALIZEBINARY, nullptr, "Colour number for tools");
    // A group entry takes no member pointer and stores nothing in the item. It stands ahead of the
    // properties that belong under its title, so a property moved past the next group entry
    // changes its group. "Bar color" is registered ahead of the first group.
    m->AddGroupProperty("Item", 0, 0, "");
    m->AddNameStringProperty("Name", &C::Name, 0, nullptr, "Unique item name");
    m->AddNameStringProperty("Class", &C::Class, 0, nullptr, "Inventory class");
    m->AddFloatProperty("Value", &C::Value, 0, nullptr, "Trade value of one unit");
    m->AddNameStringProperty("IconTextureName", &C::IconTextureName, 0, nullptr, "Texture of the icon");
    m->AddEnumProperty("IconIndex", &C::IconIndex, 0, nullptr, "Icon in that texture");
    m->AddNameStringProperty("StringName", &C::StringName, 0, nullptr, "Text key of the display name");
    m->AddNameStringProperty("StringDescription", &C::StringDescription, 0, nullptr, "Text key of the description");
    m->AddBoolProperty("OneUsePerDay", &C::OneUsePerDay, 0, nullptr, "A character may use it once a day");
    // HP starts at -1 in the header, as do WeaponRange, FuelTimeAmount and DamageBoostMaxDistance.
    // Code that reads these values can meet a negative number and must test for it before using
    // one as an amount or a distance.
    m->AddFloatProperty("HP", &C::HP, 0, nullptr, "Hit points of a new unit");
    m->AddNameStringProperty("BrokenItemName", &C::BrokenItemName, 0, nullptr, "Item replacing a broken unit");
    m->AddBoolProperty("DamageOnUsage", &C::DamageOnUsage, 0, nullptr, "Units lose hit points when used");
    m->AddNameStringProperty("SpeakOnBrokenItem", &C::SpeakOnBrokenItem, 0, nullptr, "Comment when it breaks");
    // An array of plain values names the property kind of its elements, here a name string, where
    // arrays of structs name the struct. HasAllTags searches this list, and the order of the tags
    // does not change its answer.
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Tags", &C::Tags, 0, nullptr, "Item tags");
    m->AddBoolProperty("Destroy On Use", &C::DestroyOnUse, 0, nullptr, "The unit is removed when used");
    m->AddIntProperty("Speak package Id", &C::SpeakPackageId, 0, nullptr, "Speech package of the comment");
    m->AddNameStringProperty("TakeSound", &C::TakeSound, 0, nullptr, "Sound entry played when taken");
    // The member is a single byte, hence the byte variant: the four-byte enum property would not
    // fit a uint8_t member. The table is the shared one with external linkage, so other records
    // that store such a byte show the same letters.
    m->AddByteEnumProperty("MinLootLocationGroup", &C::MinLootLocationGroup, 128,
                           const_cast<char**>(OstrakLocationGroupNames), "Earliest location group of its loot");
    m->AddGroupProperty("InventoryItem", 0, 0, "");
    m->AddEnumProperty("StackSize", &C::StackSize, 0, nullptr, "Units per stack");
    m->AddFloatProperty("PreserveCountFractureAfterEnemyDeath", &C::PreserveCountFractureAfterEnemyDeath, 0, nullptr,
                        "Share of a killed enemy's units that remains");
    m->AddNameStringProperty("PrimaryCategory", &C::PrimaryCategory, 0, nullptr, "Category of item lists");
    m->AddNameStringProperty("SecondaryCategory", &C::SecondaryCategory, 0, nullptr, "Second sort key");
    m->AddGroupProperty("EquipmentItem", 0, 0, "");
    m->AddBoolProperty("CanBeConsumedOnScavenge", &C::CanBeConsumedOnScavenge, 0, nullptr,
                       "May be consumed while scavenging");
    m->AddNameStringProperty("Template", &C::Template, 0, nullptr, "Template of the carried model");
    m->AddNameStringProperty("Mount", &C::Mount, 0, nullptr, "Mount point of the carrier");
    m->AddNameStringProperty("Animation Tag", &C::AnimationTag, 0, nullptr, "Animation tag while equipped");
    m->AddVectorProperty("Mount position", &C::MountPosition, 0, nullptr, "Offset of the mounted model");
    m->AddVectorProperty("Mount rotation", &C::MountRotation, 0, nullptr, "Rotation of the mounted model");
    m->AddNameStringProperty("Sound id", &C::SoundId, 0, nullptr, "Sound entry of the item");
    m->AddNameStringProperty("SFX template", &C::SFXTemplate, 0, nullptr, "Effect template");
    m->AddEnumProperty("Slot", &C::Slot, 128, const_cast<char**>(SlotNames), "Equipment slot");
    // PassiveMultipliers and PassiveToolMultipliers have the same element type, so exchanging
    // their member pointers would still compile and would load each list into the other. Check the
    // name against the pointer when editing either entry.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakEquipmentPassiveMultiplierEntry>>(
        "PassiveMultipliers", &C::PassiveMultipliers, 0, nullptr, "Multipliers while equipped");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakEquipmentPassiveAddModifierEntry>>(
        "PassiveAddModifiers", &C::PassiveAddModifiers, 0, nullptr, "Additions while equipped");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakEquipmentPassiveMultiplierEntry>>(
        "PassiveToolMultipliers", &C::PassiveToolMultipliers, 0, nullptr, "Multipliers while equipped as a tool");
    m->AddEnumProperty("BulletsPerShot", &C::BulletsPerShot, 0, nullptr, "Shots in one attack");
    m->AddFloatProperty("BulletTimeInterval", &C::BulletTimeInterval, 0, nullptr, "Time between shots");
    m->AddFloatProperty("CombatSinA", &C::CombatSinA, 0, nullptr, "Hit-chance falloff");
    m->AddFloatProperty("CombatSinB", &C::CombatSinB, 0, nullptr, "Hit-chance falloff");
    m->AddFloatProperty("CombatSinC", &C::CombatSinC, 0, nullptr, "Hit-chance falloff");
    m->AddFloatProperty("CombatSinMax", &C::CombatSinMax, 0, nullptr, "Hit-chance falloff cap");
    m->AddFloatProperty("CooldownTime", &C::CooldownTime, 0, nullptr, "Time between two attacks");
    m->AddFloatProperty("HitReactionTime", &C::HitReactionTime, 0, nullptr, "Reaction time of the hit character");
    // The header starts this factor at 1, which leaves a product unchanged, and the distance that
    // goes with it at -1, which is below any real distance.
    m->AddFloatProperty("DamageBoostMultiplier", &C::DamageBoostMultiplier, 0, nullptr,
                        "Damage multiplier at short range");
    m->AddFloatProperty("DamageBoostMaxDistance", &C::DamageBoostMaxDistance, 0, nullptr,
                        "Largest distance of the damage multiplier");
    m->AddFloatProperty("ConsumeTime", &C::ConsumeTime, 0, nullptr, "Time spent consuming");
    m->AddFloatProperty("CollectTime", &C::CollectTime, 0, nullptr, "Time spent collecting");
    m->AddEnumProperty("WeaponIconIndex", &C::WeaponIconIndex, 0, nullptr, "Weapon button icon");
    m->AddEnumProperty("WeaponAlternativeIconIndex", &C::WeaponAlternativeIconIndex, 0, nullptr,
                       "Alternative weapon icon");
    m->AddEnumProperty("CriticalWeaponIconIndex", &C::CriticalWeaponIconIndex, 0, nullptr, "Critical-state icon");
    m->AddEnumProperty("CriticalWeaponAlternativeIconIndex", &C::CriticalWeaponAlternativeIconIndex, 0, nullptr,
                       "Alternative critical-state icon");
    m->AddEnumProperty("WeaponImageIndex", &C::WeaponImageIndex, 0, nullptr, "Weapon picture in the HUD");
    m->AddEnumProperty("WeaponAlternativeImageIndex", &C::WeaponAlternativeImageIndex, 0, nullptr,
                       "Alternative weapon picture");
    m->AddFloatProperty("WeaponDwellerCloseCombatRange", &C::WeaponDwellerCloseCombatRange, 0, nullptr,
                        "Close-combat range of an armed dweller");
    m->AddIntProperty("AddSlotsToContainer", &C::AddSlotsToContainer, 0, nullptr, "Slots added while equipped");
    m->AddBoolProperty("DisableTradeWhenEquiped", &C::DisableTradeWhenEquiped, 0, nullptr,
                       "An equipped unit cannot be traded");
    m->AddNameStringProperty("ShellName", &C::ShellName, 0, nullptr, "Spent shell left after a shot");
    m->AddFloatProperty("WeaponRange", &C::WeaponRange, 0, nullptr, "Range of the weapon");
    m->AddGroupProperty("ItemInfluences", 0, 0, "");
    // Influences and LevelInfluences also share one element type and differ only in name and
    // member, so the compiler cannot catch a mix-up between them.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemElementConfigParameterInfluence>>(
        "Influences", &C::Influences, 0, nullptr, "Parameter changes when consumed or used");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemElementConfigParameterInfluence>>(
        "LevelInfluences", &C::LevelInfluences, 0, nullptr, "Level changes while active");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>("Excluded items", &C::ExcludedItems, 0,
                                                                       nullptr, "Items this item excludes");
    m->AddGroupProperty("Crafting", 0, 0, "");
    m->AddNameStringProperty("CraftingGroup", &C::CraftingGroup, 0, nullptr, "Crafting group");
    m->AddEnumProperty("DeploymentMode", &C::DeploymentMode, 128, const_cast<char**>(DeploymentModeNames),
                       "What happens to a crafted unit");
    m->AddNameStringProperty("DeploymentTag", &C::DeploymentTag, 0, nullptr, "Tag of the places to put it");
    m->AddNameStringProperty("TakeCraftedIconTextureName", &C::TakeCraftedIconTextureName, 0, nullptr,
                             "Texture of the take-crafted icon");
    // Signed, unlike IconIndex, because the header starts it at -1, which is outside the range of
    // valid array positions. UseCrafterIconIndex starts the same way, while FuelResourceIconIndex
    // starts at 0.
    m->AddIntProperty("TakeCraftedIconIndex", &C::TakeCraftedIconIndex, 0, nullptr, "Index of that icon");
    m->AddNameStringProperty("CraftingWaitSpeech", &C::CraftingWaitSpeech, 0, nullptr,
                             "Comment while waiting for the crafting");
    // This is the outer end of the nesting: each element is a whole recipe that brings its own
    // Ingredients list, so one item carries its recipes by value and not by reference to a
    // separate table.
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakItemElementCraftingRecipe>>(
        "CraftingRecipes", &C::CraftingRecipes, 0, nullptr, "The ways to craft the item");
    m->AddNameStringProperty("UseCrafterIconTextureName", &C::UseCrafterIconTextureName, 0, nullptr,
                             "Texture of the use-crafter icon");
    m->AddIntProperty("UseCrafterIconIndex", &C::UseCrafterIconIndex, 0, nullptr, "Index of that icon");
    m->AddNameStringProperty("CraftingAnimation", &C::CraftingAnimation, 0, nullptr, "Animation while crafting");
    // Applies to CraftingAnimation. The next three properties each need a mark of their own, since
    // one call covers one property.
    m->SetLastPropertyVersion(2);
    m->AddBoolProperty("ChildCanBeTaught", &C::ChildCanBeTaught, 0, nullptr, "A child can learn to craft it");
    m->SetLastPropertyVersion(2);
    // This factor and ChildCraftingTimeMult both start at 1 in the header, the neutral value for a
    // multiplier.
    m->AddFloatProperty("TeachingTimeMult", &C::TeachingTimeMult, 0, nullptr, "Crafting time while teaching");
    m->SetLastPropertyVersion(2);
    m->AddFloatProperty("ChildCraftingTimeMult", &C::ChildCraftingTimeMult, 0, nullptr,
                        "Crafting time of a child");
    m->SetLastPropertyVersion(2);
    m->AddGroupProperty("ShelterItem", 0, 0, "");
    m->AddNameStringProperty("ShelterItemName", &C::ShelterItemName, 0, nullptr, "Template of the shelter object");
    m->AddNameStringProperty("IncompleteShelterItemName", &C::IncompleteShelterItemName, 0, nullptr,
                             "Template of the unfinished shelter object");
    m->AddMemberProperty<RTTIPropertyDynarrayOfEmbeddedObjects<OstrakShelterItemParameterModifier>>(
        "ParamModifiers", &C::ParamModifiers, 0, nullptr, "Parameter changes of the working object");
    m->AddNameStringProperty("UseItemAnimationId", &C::UseItemAnimationId, 0, nullptr, "Animation of using it");
    m->AddMemberProperty<RTTIPropertyDynarray<RTTIPropertyNameString>>(
        "UseItemSpecialAnimations", &C::UseItemSpecialAnimations, 0, nullptr, "Special use animations");
    m->AddNameStringProperty("FuelResourceItem", &C::FuelResourceItem, 0, nullptr, "Fuel item");
    m->AddIntProperty("FuelResourceCount", &C::FuelResourceCount, 0, nullptr, "Fuel units per refill");
    m->AddFloatProperty("FuelTimeAmount", &C::FuelTimeAmount, 0, nullptr, "Duration of one refill");
    m->AddBoolProperty("LooseFuelOnBreak", &C::LooseFuelOnBreak, 0, nullptr, "Fuel lost when use is broken off");
    m->AddBoolProperty("UnFocusDwellerOnOrder", &C::UnFocusDwellerOnOrder, 0, nullptr,
                       "The ordered dweller loses focus");
    m->AddNameStringProperty("FuelResourceIconTextureName", &C::FuelResourceIconTextureName, 0, nullptr,
                             "Texture of the fuel icon");
    m->AddIntProperty("FuelResourceIconIndex", &C::FuelResourceIconIndex, 0, nullptr, "Index of that icon");
    m->AddNameStringProperty("ComfortClass", &C::ComfortClass, 0, nullptr, "Comfort class");
    m->AddIntProperty("DefenseBoost", &C::DefenseBoost, 0, nullptr, "Defence points added");
    m->AddNameStringProperty("ItemToDeactivate", &C::ItemToDeactivate, 0, nullptr,
                             "Item whose defence effect this object switches off");
    // Marks ItemToDeactivate only; ComfortModifier and MaxCountInShelter after it stay unmarked.
    m->SetLastPropertyVersion(3);
    m->AddFloatProperty("ComfortModifier", &C::ComfortModifier, 0, nullptr, "Comfort points added");
    m->AddIntProperty("MaxCountInShelter", &C::MaxCountInShelter, 0, nullptr, "Most such objects in the shelter");
}

// Tests whether the query is a subset of Tags by searching the whole list for each queried tag, so
// the cost grows with the product of both lengths. Duplicates in the query are harmless, as each
// is searched for again. An item without tags matches only an empty query.
bool OstrakItemElementConfig::HasAllTags(const DynArray<NameString>& tags) const
{
    for (const NameString& tag : tags)
    {
        // Has to start false for every queried tag. If it kept its value, an item tagged {X} would
        // pass the query {X, Y} because of the earlier hit on X.
        bool found = false;
        for (const NameString& own : Tags)
            if (own == tag)
            {
                // One hit settles this tag; the break leaves only the inner search and the outer
                // loop goes on to the next queried tag.
                found = true;
                break;
            }
        // A single missing tag decides the result: with Tags {X, Y} and the query {Y, Z, X}, Y is
        // found, Z is not, and X is never looked at.
        if (!found)
            return false;
    }
    // Reached when no queried tag was missing, which includes the empty query, where the loop body
    // never runs.
    return true;
}
