// OstrakUIPanelNightSetup: the evening's night setup ("AskForScavenge").
// The player picks the town location tonight's scavenger visits and gives
// every dweller a night job (sleep on the floor, sleep in a bed, guard,
// guard with a weapon, scavenge). The panel keeps at most one scavenger,
// shares the shelter's beds out with a numbering (a child and his parent
// share one), lets no more armed guards stand than there is ammunition and
// writes every choice into the evening's OstrakNightTasksManager at once;
// the evening flow state binds "DoneButton" and "NoScavengeButton" and reads
// the choice from the manager. OstrakUIPanelNightSetupSmall is the phones'
// form: the same rules over two dweller layouts, shown in two phases (jobs,
// then the map). Game thread only, apart from the marker label fit, which
// runs on the render thread.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakNightTasksManager;
class UITextBase;
class OstrakGameEntity;
struct OstrakScavengeLocationEntry;

class OstrakUIPanelNightSetup : public OstrakUIPanel
{
public:
    // The job buttons in the order of their "Dweller state" values.
    enum : int32_t
    {
        JOB_SLEEP = 0,
        JOB_SLEEP_IN_BED = 1,
        JOB_GUARD = 2,
        JOB_WEAPON_GUARD = 3,
        JOB_SCAVENGE = 4,
        JOB_COUNT = 5,
    };
    static const char* const JobButtonNames[JOB_COUNT];
    // The job of a button name, -1 for any other.
    static int32_t JobOfButton(const char* name);

    OstrakUIPanelNightSetup();
    ~OstrakUIPanelNightSetup() override;

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Open(OstrakUIPanelParams* params) override;
    void Update() override;
    // The back button does not leave the panel.
    bool OnBackPressed() override { return true; }
    void OnLanguageChanged() override;
    // "ENABLED" on Done; no focus element and the gameplay clocks run on.
    void DoActivate() override;

    // The markers from the "LocationMarkers" templates and placeholders.
    void BuildLocationMarkers();
    void UpdateLocationMarkers();
    void UpdateLocationDescription();
    // One "CharacterElem" per dweller with the initial jobs; every
    // dweller's "Dweller state" starts from 0.
    void BuildDwellerList();
    void CommitDwellerJobs();
    // Every job button shows whether it is chosen and whether it can be:
    // the recipe's "SELECTED", "UNSELECTED", "DISABLED" and "DSELECTED"
    // looks, at once (a button's own reactions miss the changes a rule
    // makes quietly and the enabling of a chosen button).
    void ShowJobLooks();
    // Done and No-scavenge look "ENABLED" or "DISABLED" as they are.
    void ShowConfirmLooks();
    void OnLocationSelected(int32_t index);
    void OnJobChanged(int32_t dweller);
    void UpdateScavenger(int32_t changed);
    void UpdateBedChoices(int32_t changed);
    void UpdateArmedGuardChoices(int32_t changed);

    // The dweller's job as his group selects it; -1 without a group or
    // selection.
    int32_t GetJob(int32_t dweller) const;
    // The listed dweller's job button, or null.
    UIElement* GetJobButton(int32_t dweller, int32_t job) const;
    UIElement* GetRadioGroup(int32_t dweller) const;
    // The element holding the bed button's numbered text.
    virtual UITextBase* GetBedText(int32_t dweller) const;
    int GetMarkerCount() const { return Markers.Size(); }
    UIElement* GetMarker(int index) const { return index < Markers.Size() ? Markers[index].Get() : nullptr; }
    const DynArray<int32_t>& GetChangeOrder() const { return ChangeOrder; }
    OstrakNightTasksManager* GetNightTasks() const { return NightTasks; }

    // The shelter's bed count (the scene's beds; tests set their own).
    static int (*BedCount)();
    static int DefaultBedCount();
    // Whether winter is in force (the global state or the debug season).
    static bool IsWinterInForce();
    // The debug season override: 0 none, 1 forces winter.
    static uint8_t DebugSeason;
    // Blocked today, or closed in winter while winter is in force.
    static bool IsLocationInaccessible(const OstrakScavengeLocationEntry& entry);
    static bool IsWinterClosed(const OstrakScavengeLocationEntry& entry);

protected:
    // One dweller's generated element and its job controls (null where the
    // recipe lacks them).
    struct DwellerRow
    {
        SafePointer<UIElement> Element;
        SafePointer<UIElement> Radio;
        SafePointer<UIElement> Buttons[JOB_COUNT];
        // Step 3 of the ammunition rule disabled this armed-guard button.
        bool AmmoDisabled = false;
    };

    // The layout that receives the dweller's element.
    virtual UIElement* LayoutForDweller(int32_t index) const;
    virtual bool HasDwellerLayouts() const { return CharacterList.Get() != nullptr; }
    virtual void RequestLayouts();
    // The events that fetch the personal record.
    virtual uint32_t PersonalInfoEvent() const;
    // "New" on a marker for a location unlocked on that day.
    virtual bool ShowsNewBadge(uint32_t unlockedOnDay, uint32_t currentDay) const;
    // Committing a job: the small form marks the dweller's "CHARACTER".
    virtual void OnJobCommitted(int32_t dweller, int32_t job) { (void)dweller; (void)job; }
    // The scavenger rule's end: the small form enables "NextButton".
    virtual void OnScavengerUpdated() {}
    virtual bool DescriptionHasAdditions() const { return true; }
    virtual bool PercentAlwaysShown() const { return false; }
    virtual bool LogsLocationChoice() const { return true; }
    // The story rule disables the scavenge button too (small form).
    virtual bool StoryDisablesScavenge() const { return false; }
    // Sleep and guard buttons are enabled before activation.
    virtual bool EnablesPlainJobs() const { return true; }
    virtual void OnJobButtonActivated(UIElement* button);

    void ActivateForGamepad(UIElement* element);
    bool StoryBlocksSleep() const;
    // The entry of the location index, or null.
    static const OstrakScavengeLocationEntry* LocationAt(int32_t index);
    // The bed button's text with the numbering (s < 0: none) of b beds.
    void SetBedSlotText(int32_t dweller, int32_t slot, int32_t beds, const char* key);
    // Moves the dweller's group to the job without job-change events.
    void MoveQuietly(int32_t dweller, const char* buttonName);
    void UpdateDoneButtons(bool requireAccessible);
    void FitMarkerLabel(UIElement* marker);
    void FillDwellerElement(int32_t index, UIElement* element, OstrakGameEntity* dweller);
    // True when a restriction took the button.
    bool ApplyStateRestriction(UIElement* button, OstrakGameEntity* dweller, bool female);
    bool IsStoryScenario() const;

    static void LocationSelected(SafePointerRoot* agent, const UIEvent& event);
    static void MarkerHighlighted(SafePointerRoot* agent, const UIEvent& event);
    static void MarkerUnhighlighted(SafePointerRoot* agent, const UIEvent& event);
    static void JobChanged(SafePointerRoot* agent, const UIEvent& event);
    // A tap on Done or No-scavenge while it is switched off: the message
    // box says why, as the gamepad's shortcut does.
    static void SwitchedOffTapped(SafePointerRoot* agent, const UIEvent& event);

    SafePointer<UIElement> DoneButton;
    SafePointer<UIElement> NoScavengeButton;
    SafePointer<UIElement> LocationsParent;
    SafePointer<UIElement> CharacterList;
    DynArray<SafePointer<UIElement>> Markers;
    DynArray<int32_t> ChangeOrder;
    DynArray<DwellerRow> Rows;
    OstrakNightTasksManager* NightTasks = nullptr;  // not owned
};

class OstrakUIPanelNightSetupSmall : public OstrakUIPanelNightSetup
{
public:
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    void Open(OstrakUIPanelParams* params) override;
    void DoActivate() override;

    void OnNext();
    void OnBack();
    int32_t GetPhase() const { return Phase; }

protected:
    UIElement* LayoutForDweller(int32_t index) const override;
    bool HasDwellerLayouts() const override;
    void RequestLayouts() override;
    uint32_t PersonalInfoEvent() const override;
    bool ShowsNewBadge(uint32_t unlockedOnDay, uint32_t currentDay) const override;
    void OnJobCommitted(int32_t dweller, int32_t job) override;
    void OnScavengerUpdated() override;
    bool DescriptionHasAdditions() const override { return false; }
    bool PercentAlwaysShown() const override { return true; }
    bool LogsLocationChoice() const override { return false; }
    bool StoryDisablesScavenge() const override { return true; }
    bool EnablesPlainJobs() const override { return false; }
    void OnJobButtonActivated(UIElement* button) override;

public:
    // The numbered text lives in "SLEEPER_IN_BED" below the bed button's
    // grandparent.
    UITextBase* GetBedText(int32_t dweller) const override;

private:
    static void NextClicked(SafePointerRoot* agent, const UIEvent& event);
    static void BackClicked(SafePointerRoot* agent, const UIEvent& event);
    static void JobButtonUnhighlighted(SafePointerRoot* agent, const UIEvent& event);
    void UpdateScrollMap();

    SafePointer<UIElement> BackButton;
    SafePointer<UIElement> NextButton;
    SafePointer<UIElement> CharacterList2;
    SafePointer<UIElement> BlockadeText;
    SafePointer<UIElement> ScrollMap;
    int32_t Phase = 0;
};
