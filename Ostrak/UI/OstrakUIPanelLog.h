// The log panels built on the recipe "UI/LogUI" ("UI/Phones/LogUI" on small
// screens). OstrakUIPanelDayLog is the panel "DayLog" that the morning flow
// and a late scavenger's return open: it shows nothing itself but opens, in
// turn, the story intro on the first day (and the gamepad help for gamepad
// players) or the events log on later days, and closes when they are done.
// OstrakUIPanelLog is the events log "EventsLog": a day title, one
// block per shelter event of the diary since the last showing (with the
// items stolen or brought), a calm-night line when nothing happened and one
// block per dweller whose condition changed; it opens "MajorEvent"
// (OstrakUIPanelMajorEvent) over itself for the events with a big picture,
// newest first. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakDiaryEntry;
class OstrakGameEntity;
class UIElement;

// What the events log shows: the diary since this day and time.
class OstrakUIPanelLogParams : public OstrakUIPanelParams
{
public:
    const char* GetClassName() const override { return "OstrakUIPanelLogParams"; }

    uint32_t Day = 0;
    uint32_t Hour = 0;
    uint32_t Minute = 0;
};

// The major events to show, owned by the opener; the panel copies the list.
class OstrakUIPanelMajorEventParams : public OstrakUIPanelParams
{
public:
    const char* GetClassName() const override { return "OstrakUIPanelMajorEventParams"; }

    const DynArray<OstrakDiaryEntry*>* Entries = nullptr;
};

class OstrakUIPanelLog : public OstrakUIPanel
{
public:
    // Starts from day 0 at the morning hour; open sound "UI_LogDay".
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // Rebuilds the log from where the previous showing stopped (or the
    // params' day and time, when later).
    void Open(OstrakUIPanelParams* params) override;
    // With no dwellers left the log closes at once.
    void Update() override;
    // The gamepad's stick scrolls the log.
    void ProcessInput() override;
    // The major event panel closed: the darkening goes.
    void OnChildPanelClosed(const UIEvent& event) override;
    // Logs the close.
    void BeginClose(void* argument) override;

    // The day title's key for the collected entries (null for none).
    static const char* PickDayTitle(const DynArray<OstrakDiaryEntry*>& entries, uint32_t dayOfWar);
    // Whether an entry of the night gets a block.
    static bool IsShown(const OstrakDiaryEntry& entry);
    // Fills "ITEMS" with one "ITEM_SLOT" per stack.
    static void FillItems(UIElement* items, const DynArray<struct OstrakSimpleItemListEntry>& stacks);

    uint32_t GetLastDay() const { return LastDay; }
    int GetMajorCount() const { return Majors.Size(); }
    UIElement* GetContent() const { return Content.Get(); }
    UIElement* GetOkButton() const { return OkButton.Get(); }

private:
    void BuildDayTitle(const DynArray<OstrakDiaryEntry*>& entries);
    void BuildShelterEvents(const DynArray<OstrakDiaryEntry*>& entries);
    void FillEvent(UIElement* element, const OstrakDiaryEntry& entry);
    void AddItemsElement(UIElement* event, const DynArray<struct OstrakSimpleItemListEntry>& stacks,
                         const char16_t* stealLine);
    void BuildCharacterEvents();
    void AddCharacterBlock(OstrakGameEntity& character, const char16_t* line);

    SafePointer<UIElement> Content;
    SafePointer<UIElement> ScrollPane;
    SafePointer<UIElement> OkButton;
    uint32_t LastDay = 0;
    uint32_t LastHour = 0;
    uint32_t LastMinute = 1;
    DynArray<OstrakDiaryEntry*> Majors;
    OstrakUIPanelMajorEventParams MajorParams;
};

class OstrakUIPanelMajorEvent : public OstrakUIPanel
{
public:
    // Keeps "PICTURE", "TITLE" and "DESCRIPTION"; a tap on the panel shows
    // the next entry.
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // Copies the list and shows its last entry.
    void Open(OstrakUIPanelParams* params) override;
    // Gamepad action 0 shows the next entry.
    void Update() override;
    // The entry before the one shown, or the close after the first.
    void ShowNext();
    // Logs the close.
    void BeginClose(void* argument) override;

    int GetRemaining() const { return Remaining; }
    const OstrakDiaryEntry* GetShown() const { return Shown; }

private:
    static void OnTap(SafePointerRoot* agent, const UIEvent& event);

    SafePointer<UIElement> Picture;
    SafePointer<UIElement> Title;
    SafePointer<UIElement> Description;
    DynArray<OstrakDiaryEntry*> Entries;
    const OstrakDiaryEntry* Shown = nullptr;
    int Remaining = 0;
};

class OstrakUIPanelDayLog : public OstrakUIPanel
{
public:
    // Nothing pending.
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // Takes the day and time; on the first day of the war the intro is
    // pending, on every other the events log. Plays no open sound.
    void Open(OstrakUIPanelParams* params) override;
    // Opens the pending child panel, or closes once they are done.
    void Update() override;
    // After the intro a gamepad player gets the gamepad help; otherwise the
    // log closes.
    void OnChildPanelClosed(const UIEvent& event) override;

    bool IsIntroPending() const { return IntroPending; }
    bool IsEventsLogPending() const { return EventsLogPending; }
    bool IsGamepadPending() const { return GamepadPending; }
    bool IsLogClosePending() const { return LogClosePending; }

private:
    OstrakUIPanelParams ChildParams;
    OstrakUIPanelLogParams EventsParams;
    uint32_t Day = 0;
    uint32_t Hour = 0;
    uint32_t Minute = 0;
    bool FirstDay = false;
    bool IntroPending = false;
    bool EventsLogPending = false;
    bool LogClosePending = false;
    bool GamepadPending = false;
};
