/*
 * Drives one craft on a device through its states. HandleEvent is the way in: the begin event
 * enters the operator phase, tick events add work to it, and update events run the device phase
 * and turn a completed craft back to idle. The steps are virtual calls, so a derived component can
 * replace one and keep the rest. BlockedItems holds the ingredients from the start of a craft
 * until it is completed or cancelled, and Crafter is the operator that gets the messages. The last
 * functions answer whether a given adult or child may work here.
 */
#include "Ostrak/Components/OstrakCraftingCompoment.h"

#include <algorithm>
#include <cmath>

#include "Core/Memory.h"
#include "Core/RTTIProperty.h"
#include "Core/RTTIPropertyManager.h"
#include "Core/RTTIPropertyObjects.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/LuaWrapper.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Shelter/OstrakScene.h"

namespace
{
const float LOGIC_STEP_SECONDS = static_cast<float>(Game::LOGIC_STEP);

// A negative value asks for one logic step. Zero is a real amount and adds nothing, so a caller
// that has no time to give must not pass -1.
float StepOrSeconds(float seconds) { return seconds >= 0.0f ? seconds : LOGIC_STEP_SECONDS; }

// Yields null both for a null entity and for one of another class, so callers need a single test.
OstrakGameEntity* AsGameEntity(Entity* entity) { return dynamic_cast<OstrakGameEntity*>(entity); }

// A child below is an operator carrying "Kid".
bool IsKid(Entity* user)
{
    // A null user, or one that is not a game entity, counts as an adult.
    const OstrakGameEntity* character = AsGameEntity(user);
    return character && character->HasTag(NameString("Kid"));
}

// Asks the child itself by event. The answer is read straight after the send, so a handler has to
// write Taught before SendEvent returns.
bool WasTaught(Entity* kid, const NameString& itemName)
{
    OstrakGameEntity* character = AsGameEntity(kid);
    if (!character)
        return false;
    OstrakTaughtToCraftInfo query;
    query.ItemName = itemName;
    character->GetHost().SendEvent(OSTRAK_EVENT_ISTAUGHTTOCRAFTCRAFTING, &query, true);
    return query.Taught;
}

// Every element of the container destroyed (the ingredients used up).
void DestroyAll(OstrakInventoryContainer& container)
{
    // Runs from the end so that a removal does not shift the elements still to be visited. The
    // inner test covers a removal that shortens the container by more than one element.
    for (int i = container.GetElementCount() - 1; i >= 0; --i)
        if (i < container.GetElementCount())
            container.RemoveItemsAt(i, -1, false);
}

// Null for a recipe without a result name. RecipeQualifies tests the pointer, so such a recipe is
// not open to a child as a taught one.
const OstrakItemElementConfig* ItemOfRecipe(const OstrakItemElementCraftingRecipe& recipe)
{
    return recipe.ResultItemName.IsEmpty() ? nullptr : gOstrakItemConfig.GetEntryWithName(recipe.ResultItemName.GetText());
}
}  // namespace

RTTI_IMPLEMENT_CLASS(OstrakCraftingBaseComponentConfig, OstrakComponentConfig,
                     "The crafting base: makes no component of its own")

void OstrakCraftingBaseComponentConfig::RegisterProperties(RTTIPropertyManager*) {}

RTTI_IMPLEMENT_ABSTRACT_CLASS(OstrakCraftingBaseComponent, OstrakComponent, "One crafting process on a device")

void OstrakCraftingBaseComponent::RegisterProperties(RTTIPropertyManager* m)
{
    // Recipes, Crafter, TeachingActive and TeachingDialogueTagCopy are not registered here. Code
    // that runs after a load must therefore expect no crafter until an operator asks to continue.
    typedef OstrakCraftingBaseComponent C;
    m->AddEnumProperty("State", &C::State, 0, nullptr, "Crafting state");
    m->AddEnumProperty("CraftedItemIndex", &C::CraftedItemIndex, 0, nullptr, "Index of the crafted item");
    m->AddFloatProperty("Progress", &C::Progress, 0, nullptr, "Operator-phase progress 0..1; -1 when none");
    m->AddFloatProperty("UserCraftElapsedTime", &C::UserCraftElapsedTime, 0, nullptr, "Seconds of operator work done");
    m->AddFloatProperty("UserCraftTotalTime", &C::UserCraftTotalTime, 0, nullptr, "Seconds of operator work needed");
    m->AddFloatProperty("DeviceProgress", &C::DeviceProgress, 0, nullptr, "Device-phase progress 0..1; -1 when none");
    m->AddFloatProperty("DeviceCraftElapsedTime", &C::DeviceCraftElapsedTime, 0, nullptr,
                        "Seconds of device time passed");
    m->AddFloatProperty("DeviceCraftTotalTime", &C::DeviceCraftTotalTime, 0, nullptr,
                        "Seconds of device time needed; 0: no device phase");
    m->AddNameStringProperty("ContinueOperatorClass", &C::ContinueOperatorClass, 0, nullptr,
                             "Tag an operator must carry to continue");
    m->AddMemberProperty<RTTIPropertyEmbeddedObject<OstrakInventoryContainer>>(
        "BlockedItems", &C::BlockedItems, 0, nullptr, "Ingredients taken for the running craft");
    m->AddBoolProperty("ProgressUndetermined", &C::ProgressUndetermined, 0, nullptr, "The device time is random");
}

OstrakCraftingBaseComponent::OstrakCraftingBaseComponent(OstrakComponentConfig* config) : OstrakComponent(config)
{
    // These are the same events that HandleEvent has cases for; keep the two in step. A derived
    // constructor adds its own events to this list.
    for (uint32_t id : {OSTRAK_EVENT_UPDATE, OSTRAK_EVENT_BEGINORCONTINUECRAFTING, OSTRAK_EVENT_GETCRAFTINGPROGRESS,
                        OSTRAK_EVENT_CANCELCRAFTING, OSTRAK_EVENT_TICKCRAFTING, OSTRAK_EVENT_SKIPTIME,
                        OSTRAK_EVENT_GETITEMSPEECH, OSTRAK_EVENT_CRAFTINGINTERRUPTED,
                        OSTRAK_EVENT_ISUSINGCRAFTERENABLED, OSTRAK_EVENT_ISTAKINGCRAFTEDITEMSENABLED,
                        OSTRAK_EVENT_ISUPGRADEENABLED, OSTRAK_EVENT_CANCRAFTANYTHING, OSTRAK_EVENT_CANCANCELCRAFTING})
        EventList.Add(id);
}

float OstrakCraftingBaseComponent::GameHoursToSeconds(float hours)
{
    // With a day-time scale of 60, a recipe of 2 game hours lasts 2 x 3600 / 60 = 120 real
    // seconds. The scale must not be zero.
    return hours * 3600.0f / gOstrakMainParams.GetDayTimeScale();
}

Entity* OstrakCraftingBaseComponent::GetOwnerEntity() const
{
    return GetMyHost() ? GetMyHost()->GetOwnerEntity() : nullptr;
}

const OstrakItemElementConfig* OstrakCraftingBaseComponent::GetCraftedItem() const
{
    // The index starts at 0, which is a valid entry in a filled table, so a device that has
    // crafted nothing yet gives the first item and not null. Look at State to learn whether a
    // craft is running.
    const bool valid = CraftedItemIndex < static_cast<uint32_t>(gOstrakItemConfig.Entries.Size());
    if (!AssertionCheck(valid, "CraftedItemIndex < gOstrakItemConfig.Entries.Size()", __FILE__, __LINE__))
        return nullptr;
    return &gOstrakItemConfig.Entries[static_cast<int>(CraftedItemIndex)];
}

void OstrakCraftingBaseComponent::CallLua(const char* method, int argCount)
{
    // The caller pushes exactly argCount values beforehand, in the order the script expects them.
    if (gLua.IsOpen())
        gLua.CallClassMethod(argCount, 0, this, GetLuaClassName(), method);
}

void OstrakCraftingBaseComponent::SendToCrafter(uint32_t eventId, void* data)
{
    // The crafter is looked up again for each message, so an operator that no longer exists is
    // passed over.
    if (OstrakGameEntity* crafter = AsGameEntity(Crafter.Get()))
        crafter->GetHost().SendEvent(eventId, data, true);
}

void OstrakCraftingBaseComponent::TeachFirstLivingKid()
{
    const OstrakItemElementConfig* item = GetCraftedItem();
    OstrakGameEntity* kid = gOstrakScene ? gOstrakScene->GetFirstLivingKid() : nullptr;
    if (!item || !kid)
        return;
    // The event takes a writable pointer while the item table is const, so a copy of the name is
    // sent.
    NameString name = item->Name;
    kid->GetHost().SendEvent(OSTRAK_EVENT_TEACHCRAFTING, &name, true);
}

// ---------------------------------------------------------------------------
// Lifecycle

void OstrakCraftingBaseComponent::OnAddToHost(OstrakComponentHost* host)
{
    OstrakComponent::OnAddToHost(host);
    // Must follow the base call: an override finds its device through the host, and without a host
    // it would collect no recipes.
    CollectRecipes();
}

void OstrakCraftingBaseComponent::OnAfterDeserialize(uint32_t flags)
{
    OstrakComponent::OnAfterDeserialize(flags);
    AssertionCheck((flags & SERIALIZATIONFLAG_LOADINGTHREAD) == 0,
                   "(serializationFlags&SERIALIZATIONFLAG_LOADINGTHREAD) == 0", "Ostrak/OstrakCraftingCompoment",
                   __LINE__);
    // The operator progress is pushed first and the device progress second; -1 tells the script
    // that there is nothing to show for that phase.
    gLua.PushFloat(Progress);
    gLua.PushFloat(DeviceProgress);
    CallLua("UpdateCrafterProgressAfterLoad", 2);
}

// ---------------------------------------------------------------------------
// Events

void OstrakCraftingBaseComponent::HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result)
{
    switch (eventId)
    {
        case OSTRAK_EVENT_UPDATE:
            // Also ends a completed craft: TickDeviceCrafting is what turns state 7 into idle, so
            // a device that gets no update event stays completed.
            TickDeviceCrafting(-1.0f);
            break;
        case OSTRAK_EVENT_BEGINORCONTINUECRAFTING:
            if (data)
                BeginOrContinueCrafting(*static_cast<OstrakCraftingContinueRequest*>(data));
            break;
        case OSTRAK_EVENT_GETCRAFTINGPROGRESS:
            if (auto* answer = static_cast<OstrakCraftingProgress*>(data))
            {
                // When idle or choosing a recipe the caller's own value is left alone. In the
                // device phase this gives 1, as the operator's part is done; DeviceProgress is not
                // reported here.
                if (State >= OSTRAK_CRAFTING_PLACINGCONSTRUCTION)
                    answer->Progress = Progress;
                answer->Undetermined = ProgressUndetermined;
            }
            break;
        case OSTRAK_EVENT_CANCELCRAFTING:
            CancelCrafting(data ? static_cast<OstrakCraftingCancel*>(data)->Inventory : nullptr);
            break;
        case OSTRAK_EVENT_TICKCRAFTING:
            TickUserCrafting(-1.0f);
            break;
        case OSTRAK_EVENT_SKIPTIME:
            if (data)
                SkipTime(*static_cast<const OstrakSkipTimeInfo*>(data));
            break;
        case OSTRAK_EVENT_GETITEMSPEECH:
            if (data)
                CollectCraftingSpeech(*static_cast<DynArray<NameString>*>(data));
            break;
        case OSTRAK_EVENT_CRAFTINGINTERRUPTED:
            // The elapsed times are kept, so an interrupted operator phase goes on from where it
            // stopped when BeginOrContinueCrafting resumes it.
            if (State >= OSTRAK_CRAFTING_PLACINGCONSTRUCTION)
                State = OSTRAK_CRAFTING_INTERRUPTED;
            break;
        case OSTRAK_EVENT_ISUSINGCRAFTERENABLED:
        case OSTRAK_EVENT_ISTAKINGCRAFTEDITEMSENABLED:
            // The base offers neither use nor taking. OstrakCraftingComponent answers both
            // questions itself and does not come here for them.
            if (data)
                static_cast<OstrakCraftingEnabled*>(data)->Result = false;
            break;
        case OSTRAK_EVENT_ISUPGRADEENABLED:
            break;
        case OSTRAK_EVENT_CANCRAFTANYTHING:
            if (auto* query = static_cast<OstrakCraftingQuery*>(data))
                query->Result = CanOperate(query->User, false);
            break;
        case OSTRAK_EVENT_CANCANCELCRAFTING:
            if (auto* query = static_cast<OstrakCraftingQuery*>(data))
                query->Result = CanOperate(query->User, true);
            break;
        default:
            OstrakComponent::HandleEvent(host, eventId, data, result);
            break;
    }
}

// ---------------------------------------------------------------------------
// Crafting

void OstrakCraftingBaseComponent::BeginOrContinueCrafting(OstrakCraftingContinueRequest& request)
{
    switch (State)
    {
        case OSTRAK_CRAFTING_IDLE:
            // OstrakCraftingComponent does not reach this case, because it answers a begin in the
            // idle state by opening its panel.
            Progress = 0.0f;
            CallLua("OnBeginCrafting", 0);
            State = OSTRAK_CRAFTING_USERCRAFTING;
            break;
        case OSTRAK_CRAFTING_INTERRUPTED:
        case OSTRAK_CRAFTING_USERCRAFTING:
        {
            State = OSTRAK_CRAFTING_USERCRAFTING;
            const OstrakGameEntity* user = AsGameEntity(request.Operator);
            // An empty class lets anybody continue; a set one also refuses a null operator.
            // Allowed is only cleared here, so the caller has to set it to true before sending the
            // request.
            if (!ContinueOperatorClass.IsEmpty() && !(user && user->HasTagName(ContinueOperatorClass)))
            {
                request.Allowed = false;
                break;
            }
            CallLua("OnResumeCrafting", 0);
            // The dialogue tag belongs to the operator who is teaching. It is taken off again when
            // the operator phase ends, on completion or on cancelling.
            if (TeachingActive)
                if (OstrakGameEntity* user2 = AsGameEntity(request.Operator))
                    user2->GetHost().SendEvent(OSTRAK_EVENT_ADDDIALOGUETAG,
                                               const_cast<char*>(TeachingDialogueTagCopy.GetTextSafe()), true);
            break;
        }
        default:
            break;
    }
    Crafter = SafePointer<Entity>(request.Operator);
}

void OstrakCraftingBaseComponent::TickUserCrafting(float seconds)
{
    if (State != OSTRAK_CRAFTING_USERCRAFTING)
        return;
    // One call can finish several items. With 10 seconds an item, 8 done and a tick of 5, the sum
    // is 13: the item is completed with 3 left over, the derived CompleteCrafting resets the
    // elapsed time, and the second pass brings the next item to 0.3. The leftover is never
    // negative, so it cannot be taken for a logic step.
    do
    {
        if (UserCraftTotalTime > 0.0f)
        {
            UserCraftElapsedTime += StepOrSeconds(seconds);
            Progress = std::min(UserCraftElapsedTime / UserCraftTotalTime, 1.0f);
            seconds = std::max(UserCraftElapsedTime - UserCraftTotalTime, 0.0f);
            if (Progress < 1.0f)
                return;
        }
        else
        {
            // No operator time is needed, which also avoids a division by zero. A tick of -1 then
            // finishes one item, while a positive one repeats until the order is done.
            Progress = 1.0f;
        }
        // The operator phase is done.
        if (DeviceCraftTotalTime > 0.0f)
        {
            // Leaving the operator state ends the loop, and the leftover seconds are not passed
            // on. SkipTime works out the device's share itself.
            State = OSTRAK_CRAFTING_DEVICECRAFTING;
            CallLua("OnDeviceCraftingBegin", 0);
            if (TeachingActive)
            {
                // The lesson ends with the operator's work. Clearing the flag keeps
                // CompleteCrafting from teaching a second time after the device phase.
                TeachFirstLivingKid();
                SendToCrafter(OSTRAK_EVENT_REMOVEDIALOGUETAG, const_cast<char*>(TeachingDialogueTagCopy.GetTextSafe()));
                TeachingActive = false;
            }
        }
        else
        {
            CompleteCrafting();
        }
    } while (seconds > 0.0f && State == OSTRAK_CRAFTING_USERCRAFTING);
}

void OstrakCraftingBaseComponent::TickDeviceCrafting(float seconds)
{
    if (State == OSTRAK_CRAFTING_COMPLETE)
    {
        // The completed state lasts until the next device tick, so others can see it in between.
        // The ingredients are destroyed only now, and the operator class is cleared so that it
        // does not bind the next craft.
        DestroyAll(BlockedItems);
        CallLua("OnCraftingComplete", 0);
        Progress = -1.0f;
        ContinueOperatorClass = NameString();
        State = OSTRAK_CRAFTING_IDLE;
        return;
    }
    if (State != OSTRAK_CRAFTING_DEVICECRAFTING)
        return;
    if (DeviceCraftTotalTime > 0.0f)
    {
        DeviceCraftElapsedTime += StepOrSeconds(seconds);
        DeviceProgress = std::min(DeviceCraftElapsedTime / DeviceCraftTotalTime, 1.0f);
    }
    else
    {
        DeviceProgress = 1.0f;
    }
    // The script gets the final 1 before CompleteCrafting runs.
    gLua.PushFloat(DeviceProgress);
    CallLua("OnDeviceCraftingProgressUpdate", 1);
    if (DeviceProgress >= 1.0f)
        CompleteCrafting();
}

void OstrakCraftingBaseComponent::CompleteCrafting()
{
    // Set before the messages go out, so their receivers already find the craft completed. No
    // product is made here: the derived completion calls AddCraftedItems.
    State = OSTRAK_CRAFTING_COMPLETE;
    if (Crafter.Get())
    {
        if (TeachingActive)
        {
            SendToCrafter(OSTRAK_EVENT_REMOVEDIALOGUETAG, const_cast<char*>(TeachingDialogueTagCopy.GetTextSafe()));
            TeachFirstLivingKid();
        }
        const OstrakItemElementConfig* item = GetCraftedItem();
        SendToCrafter(OSTRAK_EVENT_CRAFTINGCOMPLETE, const_cast<OstrakItemElementConfig*>(item));
    }
    if (OstrakGameEntity* device = AsGameEntity(GetOwnerEntity()))
        device->RemoveTag(NameString("AdultCrafting"));
}

void OstrakCraftingBaseComponent::CancelCrafting(OstrakInventoryContainer* container)
{
    // The old state is needed to decide whether an operator is at work. State itself is already
    // idle when the stop is sent, so an interruption event arriving in response changes nothing.
    const uint32_t previous = State;
    State = OSTRAK_CRAFTING_IDLE;
    Progress = -1.0f;
    DeviceProgress = -1.0f;
    if (previous == OSTRAK_CRAFTING_USERCRAFTING)
        SendToCrafter(OSTRAK_EVENT_STOPCURRENTACTION, nullptr);
    if (TeachingActive)
        SendToCrafter(OSTRAK_EVENT_REMOVEDIALOGUETAG, const_cast<char*>(TeachingDialogueTagCopy.GetTextSafe()));
    ContinueOperatorClass = NameString();
    // The second test keeps the container from being transferred into itself.
    if (container && container != &BlockedItems)
        container->TransferItemsFrom(BlockedItems, NameString(), -1);
}

void OstrakCraftingBaseComponent::SkipTime(const OstrakSkipTimeInfo& info)
{
    float t = info.Seconds;
    if (State == OSTRAK_CRAFTING_USERCRAFTING)
    {
        // An operator phase advances only while the rest of a shelter day is skipped.
        if (!info.Flag)
            return;
        // Takes only what the operator phase still needs. With 20 seconds left there, 100 on the
        // device and 50 skipped, 20 go to the operator and 30 to the device, which then stands at
        // 0.3.
        const float w = std::min(t, UserCraftTotalTime - UserCraftElapsedTime);
        TickUserCrafting(w);
        t -= w;
    }
    if (State == OSTRAK_CRAFTING_DEVICECRAFTING)
        TickDeviceCrafting(std::min(t, DeviceCraftTotalTime - DeviceCraftElapsedTime));
}

void OstrakCraftingBaseComponent::CollectCraftingSpeech(DynArray<NameString>& list)
{
    // Tested here and not through GetCraftedItem, so a bad index gives no speech and raises no
    // assertion.
    if (CraftedItemIndex >= static_cast<uint32_t>(gOstrakItemConfig.Entries.Size()))
        return;
    const OstrakItemElementConfig& item = gOstrakItemConfig.Entries[static_cast<int>(CraftedItemIndex)];
    if (!item.CraftingWaitSpeech.IsEmpty())
        list.Add(item.CraftingWaitSpeech);
}

void OstrakCraftingBaseComponent::AddCraftedItems(uint32_t) { DestroyAll(BlockedItems); }

void OstrakCraftingBaseComponent::CollectRecipes() {}

bool OstrakCraftingBaseComponent::HasIngredients(const OstrakCraftRequest& request)
{
    // The override in OstrakCraftingComponent calls this first and relies on this test before it
    // uses the recipe and the container.
    if (!request.Recipe || !request.SourceContainer)
        return false;
    OstrakCostMultiplierQuery cost;
    cost.ItemName = request.Recipe->ResultItemName;
    if (OstrakGameEntity* user = AsGameEntity(request.Operator))
        user->GetHost().SendEvent(OSTRAK_EVENT_GETCOSTMULTFORCRAFTINGITEM, &cost, true);
    for (const OstrakEquipmentItemEntryCraftingIngredient& ingredient : request.Recipe->Ingredients)
    {
        // An ingredient that is not in the item table is passed over and does not make the recipe
        // impossible.
        if (!gOstrakItemConfig.GetEntryWithName(ingredient.Item.GetText()))
            continue;
        // Rounded up after the operator's multiplier: 5 units at 0.5 are 2.5 and cost 3, so a
        // store holding 2 is refused.
        const float needed = std::ceil(ingredient.Count * cost.CostMultiplier);
        if (needed > static_cast<float>(request.SourceContainer->GetItemCount(ingredient.Item)))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Operator questions

bool OstrakCraftingBaseComponent::RecipeQualifies(const OstrakItemElementCraftingRecipe& recipe, Entity* user,
                                                  bool kid) const
{
    // Adults may use every recipe not reserved for children. A child may use the reserved ones,
    // and others only if the item can be taught and this child has learned it.
    if (!kid)
        return !recipe.OnlyForChildren;
    if (recipe.OnlyForChildren)
        return true;
    const OstrakItemElementConfig* item = ItemOfRecipe(recipe);
    return item && item->ChildCanBeTaught && WasTaught(user, item->Name);
}

bool OstrakCraftingBaseComponent::CanOperate(Entity* user, bool cancelling) const
{
    const bool kid = IsKid(user);
    const bool validItem = CraftedItemIndex < static_cast<uint32_t>(gOstrakItemConfig.Entries.Size());
    const OstrakItemElementConfig* item =
        validItem ? &gOstrakItemConfig.Entries[static_cast<int>(CraftedItemIndex)] : nullptr;
    if (cancelling)
    {
        // Any adult may cancel. A child needs a recipe of the crafted item that is reserved for
        // children, or to have been taught the item; an item without recipes gives no.
        if (!kid)
            return true;
        if (!item)
            return false;
        for (const OstrakItemElementCraftingRecipe& recipe : item->CraftingRecipes)
            if (recipe.OnlyForChildren || (item->ChildCanBeTaught && WasTaught(user, item->Name)))
                return true;
        return false;
    }
    // One suitable recipe of the device is enough. The base collects none, so a component that
    // leaves CollectRecipes alone is decided by the item being crafted.
    for (const OstrakItemElementCraftingRecipe* recipe : Recipes)
        if (recipe && RecipeQualifies(*recipe, user, kid))
            return true;
    if (!item)
        return false;
    if (item->CraftingRecipes.Size() == 0)
        return true;
    // Only the first recipe of the item being crafted decides.
    return RecipeQualifies(item->CraftingRecipes[0], user, kid);
}
