// OstrakCraftingBaseComponent: the state machine of one crafting process on
// one device (a workbench, a stove, a still, a construction site). A craft
// has an operator phase, which advances only while the operator's item
// action ticks it, and a device phase that passes by itself. The component
// holds the ingredients taken for the craft, remembers its operator, carries
// an adult's teaching of a child, reports its progress, survives saving and
// calls its Lua class at every step. Never made on its own: the crafting,
// upgrade and construction components derive from it. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Ostrak/Entities/OstrakComponentBase.h"
#include "Ostrak/Items/OstrakInventoryContainer.h"

struct OstrakCraftRequest;
struct OstrakCraftingContinueRequest;
struct OstrakCraftingQuery;
struct OstrakSkipTimeInfo;
struct OstrakItemElementConfig;
struct OstrakItemElementCraftingRecipe;

enum OstrakCraftingState : uint32_t
{
    OSTRAK_CRAFTING_IDLE = 0,
    OSTRAK_CRAFTING_CHOOSINGRECIPE = 1,
    OSTRAK_CRAFTING_PLACINGCONSTRUCTION = 2,
    OSTRAK_CRAFTING_USERCRAFTING = 3,
    OSTRAK_CRAFTING_DEVICECRAFTING = 4,
    OSTRAK_CRAFTING_WAITINGFORREMOTECONSTRUCTION = 5,
    OSTRAK_CRAFTING_INTERRUPTED = 6,
    OSTRAK_CRAFTING_COMPLETE = 7,
};

// Creates nothing: the configurations of the derived components do.
class OstrakCraftingBaseComponentConfig : public OstrakComponentConfig
{
    RTTI_DECLARE_CLASS(OstrakCraftingBaseComponentConfig)
public:
    const char* GetClassName() const override { return "OstrakCraftingBaseComponentConfig"; }
};

class OstrakCraftingBaseComponent : public OstrakComponent
{
    RTTI_DECLARE_CLASS(OstrakCraftingBaseComponent)
public:
    explicit OstrakCraftingBaseComponent(OstrakComponentConfig* config = nullptr);

    // The base behaviour, then CollectRecipes.
    void OnAddToHost(OstrakComponentHost* host) override;
    // Asserts the game thread's load, then tells the scripts the progress
    // ("UpdateCrafterProgressAfterLoad").
    void OnAfterDeserialize(uint32_t flags) override;
    void HandleEvent(OstrakComponentHost* host, uint32_t eventId, void* data, void* result) override;

    // ---- The crafting operations (derived components replace some).
    // 0 begins, 6 resumes, 3 checks the operator's tag; the request's
    // operator becomes the crafter in every state.
    virtual void BeginOrContinueCrafting(OstrakCraftingContinueRequest& request);
    // Back to idle; a working operator is stopped; the ingredients go into
    // the container when one is given.
    virtual void CancelCrafting(OstrakInventoryContainer* container);
    // The operator phase (state 3 only). seconds < 0: one logic step.
    virtual void TickUserCrafting(float seconds);
    // State 7, the crafter told, "AdultCrafting" taken off the device.
    virtual void CompleteCrafting();
    // A skipped span of game time: the operator phase only when the rest of
    // a shelter day is skipped, then the device phase.
    virtual void SkipTime(const OstrakSkipTimeInfo& info);
    // State 7 ends; state 4 advances. seconds < 0: one logic step.
    virtual void TickDeviceCrafting(float seconds);
    // Appends the crafted item's waiting speech.
    virtual void CollectCraftingSpeech(DynArray<NameString>& list);
    // The ingredients are used up (count is for the derived forms).
    virtual void AddCraftedItems(uint32_t count);
    // Fills Recipes; the base offers none.
    virtual void CollectRecipes();
    // Whether the source holds the ingredients of one craft of the request's
    // recipe, with the operator's cost multiplier.
    virtual bool HasIngredients(const OstrakCraftRequest& request);

    // The definition of the item being crafted; null (after the assertion)
    // when CraftedItemIndex is outside the item table.
    const OstrakItemElementConfig* GetCraftedItem() const;
    // The device's entity; null without a host.
    Entity* GetOwnerEntity() const;
    Entity* GetCrafter() const { return Crafter.Get(); }

    // Reflected, saved with the entity.
    uint32_t State = OSTRAK_CRAFTING_IDLE;
    uint32_t CraftedItemIndex = 0;
    float Progress = -1.0f;
    float UserCraftElapsedTime = -1.0f;
    float UserCraftTotalTime = 0.0f;
    float DeviceProgress = -1.0f;
    float DeviceCraftElapsedTime = -1.0f;
    float DeviceCraftTotalTime = 0.0f;
    NameString ContinueOperatorClass;
    OstrakInventoryContainer BlockedItems;
    bool ProgressUndetermined = false;

    // Not saved.
    DynArray<const OstrakItemElementCraftingRecipe*> Recipes;
    SafePointer<Entity> Crafter;
    bool TeachingActive = false;
    NameString TeachingDialogueTagCopy;

    // Game hours of a recipe in real seconds (hours x 3600 / day-time scale).
    static float GameHoursToSeconds(float hours);

protected:
    // Calls the method of the Lua class with the pushed arguments (nothing
    // without a Lua state).
    void CallLua(const char* method, int argCount);
    // Sends OSTRAK_EVENT_TEACHCRAFTING with the crafted item's name to the
    // scene's first living child.
    void TeachFirstLivingKid();
    void SendToCrafter(uint32_t eventId, void* data);

private:
    bool CanOperate(Entity* user, bool cancelling) const;
    bool RecipeQualifies(const OstrakItemElementCraftingRecipe& recipe, Entity* user, bool kid) const;
};
