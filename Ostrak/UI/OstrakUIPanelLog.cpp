/*
 * Tells the player what happened since the last log, in a chain of panels. The day log has no text
 * of its own: its Open sets flags, and its Update acts on one of them per call, opening a child
 * panel or closing. The events log collects diary entries from where its previous opening ended
 * and builds an element for each one worth showing, then the characters' blocks. Entries with a
 * picture are also handed to the major event panel, which shows them over the log one by one. A
 * child's closing comes back through the callback set in its parameters before OpenPanel.
 */
#include "Ostrak/UI/OstrakUIPanelLog.h"

#include <cstdio>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Data/OstrakItemConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Flow/OstrakDateTime.h"
#include "Ostrak/Flow/OstrakFlowStateShelterDay.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/UI/OstrakUICharacterSelect.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryConfig.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"
#include "Ostrak/Visits/OstrakDiaryEntryShelterAttacked.h"

void OstrakUIPanelDayLog::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    FirstDay = IntroPending = EventsLogPending = LogClosePending = GamepadPending = false;
}

// Decides what is to be told and leaves the opening of child panels to Update. All flags are reset
// first, so a step left over from an earlier opening can't run in this one.
void OstrakUIPanelDayLog::Open(OstrakUIPanelParams* params)
{
    // No open sound: the children play theirs.
    ClearCloseState();
    // Stored before the parameter type is checked, so an opener that passed some other kind of
    // parameters still has its callback in place when the panel closes itself.
    CallbackTarget = params ? params->CallbackTarget : SafePointer<SafePointerRoot>();
    Callback = params ? params->Callback : nullptr;
    FirstDay = IntroPending = EventsLogPending = LogClosePending = GamepadPending = false;
    auto* day = dynamic_cast<OstrakDayLogParams*>(params);
    auto* log = dynamic_cast<OstrakUIPanelLogParams*>(params);
    if (!day && !log)
    {
        // Nothing to tell: the shelter must not stay covered.
        LogClosePending = true;
        return;
    }
    // Negative values would wrap when converted to unsigned, so they become 0: a Day of -1 is
    // stored as 0, not as 4294967295.
    Day = day ? uint32_t(day->Day > 0 ? day->Day : 0) : log->Day;
    Hour = day ? uint32_t(day->Hour > 0 ? day->Hour : 0) : log->Hour;
    Minute = day ? uint32_t(day->Minute > 0 ? day->Minute : 0) : log->Minute;
    // The branch follows the global state's current day, not the Day stored above, which is just
    // passed on to the events log.
    if (gOstrakGlobalState.CurrentDay == 1)
    {
        FirstDay = true;
        IntroPending = true;
    }
    else
        EventsLogPending = true;
    GameConsole::Print(0, 0, "[DAY LOG] opened on day %u (%s)", gOstrakGlobalState.CurrentDay,
                       FirstDay ? "intro" : "events log");
}

// Takes one step per call. Because of the else-if chain, a close requested by a failed OpenPanel
// is handled in a later call. While a child is open no flag is set, so the chain idles until
// OnChildPanelClosed sets the next one.
void OstrakUIPanelDayLog::Update()
{
    if (IntroPending)
    {
        IntroPending = false;
        // The parameters are a member, so they outlive this call. The same member is filled again
        // for the gamepad panel, which opens after the intro has closed.
        ChildParams = OstrakUIPanelParams();
        ChildParams.Callback = &OstrakUIPanel::ChildPanelClosed;
        ChildParams.CallbackTarget = SafePointer<SafePointerRoot>(this);
        if (!OpenPanel("Intro", &ChildParams))
            LogClosePending = true;
    }
    else if (EventsLogPending)
    {
        EventsLogPending = false;
        EventsParams = OstrakUIPanelLogParams();
        EventsParams.Day = Day;
        EventsParams.Hour = Hour;
        EventsParams.Minute = Minute;
        EventsParams.Callback = &OstrakUIPanel::ChildPanelClosed;
        EventsParams.CallbackTarget = SafePointer<SafePointerRoot>(this);
        if (!OpenPanel("EventsLog", &EventsParams))
            LogClosePending = true;
    }
    else if (GamepadPending)
    {
        ChildParams = OstrakUIPanelParams();
        ChildParams.Callback = &OstrakUIPanel::ChildPanelClosed;
        ChildParams.CallbackTarget = SafePointer<SafePointerRoot>(this);
        if (!OpenPanel("Gamepad", &ChildParams))
            LogClosePending = true;
        GamepadPending = false;
    }
    else if (LogClosePending && !IsClosePending())
    {
        // The pending flag is dropped and a close already under way is left alone, so one request
        // begins one close.
        LogClosePending = false;
        GameConsole::Print(0, 0, "[DAY LOG] closed");
        BeginClose(nullptr);
    }
    OstrakUIPanel::Update();
}

// FirstDay works as a one-shot. On day 1 with a gamepad, the intro's closing clears it and asks
// for the gamepad panel, whose own closing then finds it false and ends the log. Without a
// gamepad, or on a later day, the first child to close ends it.
void OstrakUIPanelDayLog::OnChildPanelClosed(const UIEvent& event)
{
    (void)event;
    if (FirstDay && IsGamepadInputMode())
    {
        FirstDay = false;
        GamepadPending = true;
    }
    else
        LogClosePending = true;
}

// ---------------------------------------------------------------------------
// The events log

namespace
{
// Gives the named element only when it also passes the kind test, and null for a null root. The
// callers' static_casts rest on this test: an element of the right name but the wrong kind is
// treated as absent.
UIElement* FindKind(UIElement* root, const char* name, bool (UIElement::*test)() const)
{
    UIElement* e = root ? root->FindElementByName(name) : nullptr;
    return e && (e->*test)() ? e : nullptr;
}

void SetWideText(UIElement* parent, const char* name, const char16_t* text)
{
    UIElement* e = FindKind(parent, name, &UIElement::IsUITextBase);
    if (e)
        static_cast<UITextBase*>(e)->SetTextWide(text ? text : u"");
}

void LayOut(UIElement* element)
{
    if (element && element->IsUILayout())
        static_cast<UILayout*>(element)->RequestLayout();
}

bool IsDeathKind(int kind) { return kind == OSTRAK_DIARY_DWELLERDIED || kind == OSTRAK_DIARY_KV1_DWELLERDIED; }

const char* EffectName(const OstrakDiaryEntry& entry)
{
    return entry.GetKind() == OSTRAK_DIARY_TRAUMA ? entry.GetSubId() : "";
}

// Appends the text as UTF-8 (a lone surrogate as U+FFFD), so a line of any
// language reads in the log as it is shown.
void AppendUtf8(DynArray<char>& out, const char16_t* text)
{
    for (const char16_t* p = text; p && *p; ++p)
    {
        // Reading p[1] stays inside the string, since the current unit isn't the terminator. A
        // pair is joined and its second half consumed by the ++p: D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600, written below as F0 9F 98 80.
        uint32_t code = *p;
        if (code >= 0xD800 && code < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (*++p - 0xDC00);
        else if (code >= 0xD800 && code < 0xE000)
            code = 0xFFFD;
        if (code < 0x80)
            out.Add(static_cast<char>(code));
        else if (code < 0x800)
        {
            // Two bytes carry 5 + 6 bits: U+00E9 becomes C3 A9.
            out.Add(static_cast<char>(0xC0 | (code >> 6)));
            out.Add(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else if (code < 0x10000)
        {
            out.Add(static_cast<char>(0xE0 | (code >> 12)));
            out.Add(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.Add(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else
        {
            out.Add(static_cast<char>(0xF0 | (code >> 18)));
            out.Add(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.Add(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.Add(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
}

// Logs a text of the log as it is shown, for the played checks.
void LogLine(const char* what, const char16_t* text)
{
    DynArray<char> logged;
    AppendUtf8(logged, text);
    // AppendUtf8 writes no terminator, and Print needs one. This also gives a null or empty text a
    // valid buffer.
    logged.Add(0);
    GameConsole::Print(0, 0, "[EVENTS LOG] %s: %s", what, logged.GetData());
}

void OnLogOkButton(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanel*>(panel)->BeginClose(nullptr);
}
}  // namespace

// Sets the point from which the first opening collects; from then on Open moves it. With LastDay
// at 0, the day in the first opening's parameters decides.
void OstrakUIPanelLog::Init(OstrakPanelScreen* owner, UIElement* root)
{
    LastDay = 0;
    // Capped at 24, so a larger configured hour can't push the start beyond the end of the day.
    LastHour = gOstrakMainParams.DayBeginHour < 24 ? gOstrakMainParams.DayBeginHour : 24;
    LastMinute = 1;
    OstrakUIPanel::Init(owner, root);
    if (root)
        if (UIElement* ok = root->BindButtonHandler("OkButton", this, &OnLogOkButton, UIEVENT_CLICK, 0, true))
        {
            BindGamepadButton(0, ok);
            OkButton = ok;
        }
    Content = FindKind(root, "CONTENT", &UIElement::IsUILayout);
    // The kind is checked once here; Open and ProcessInput cast the stored element to UIScrollPane
    // without testing again.
    ScrollPane = FindKind(root, "SCROLL_PANE", &UIElement::IsUIScrollPane);
    if (ScrollPane.Get())
        AddWheelElement(ScrollPane.Get());
    SetOpenSound("UI_LogDay");
}

// Picks the title in order of precedence: the first day, then the day after the memory hole, then
// the worst thing that happened. It looks at all collected entries, including those IsShown later
// hides, so a title can reflect an event that has no element in the log. The result may be null.
const char* OstrakUIPanelLog::PickDayTitle(const DynArray<OstrakDiaryEntry*>& entries, uint32_t dayOfWar)
{
    const OstrakDiaryConfig& config = gOstrakDiaryConfig;
    if (dayOfWar == 1)
        return config.DayLogFirstDayTitle.GetText();
    if (gOstrakGlobalState.FirstDayAfterMemoryHole)
        return config.DayLogMemoryHoleTitle.GetText();
    // Index into the configured titles: 0 nothing notable, 1 a trauma, 2 an attack on the shelter,
    // 3 a death or a trauma flagged as grave. It can rise but not fall, so the order of entries
    // doesn't matter: an attack followed by a plain trauma stays at 2, and a death anywhere gives
    // 3.
    int severity = 0;
    for (const OstrakDiaryEntry* entry : entries)
    {
        const int kind = entry->GetKind();
        if (kind == OSTRAK_DIARY_TRAUMA)
            severity = (entry->Flags & OSTRAK_DIARY_GRAVE_EVENT) ? 3 : (severity < 1 ? 1 : severity);
        else if (kind == OSTRAK_DIARY_SHELTERATTACKED)
            severity = severity < 2 ? 2 : severity;
        else if (IsDeathKind(kind))
            severity = 3;
    }
    // A configuration with fewer titles gives null instead of reading past its end: with three
    // titles, severity 3 has none.
    return severity < config.DayLogTitles.Size() ? config.DayLogTitles[severity].GetText() : nullptr;
}

// An entry needs one of the two event flags and a title or a text. Deaths and suicides then always
// pass; anything else is dropped when its dweller is dead. An entry whose dweller isn't found, or
// that is checked without a scene, is shown.
bool OstrakUIPanelLog::IsShown(const OstrakDiaryEntry& entry)
{
    if (!(entry.Flags & (OSTRAK_DIARY_SHELTER_EVENT | OSTRAK_DIARY_GRAVE_EVENT)))
        return false;
    DynArray<char16_t> title, text;
    entry.GetDayLogTitle(title);
    entry.GetDayLogText(text);
    // A text counts as empty both when nothing was written and when it holds just a terminator.
    if ((title.Size() == 0 || title[0] == 0) && (text.Size() == 0 || text[0] == 0))
        return false;
    const int kind = entry.GetKind();
    if (IsDeathKind(kind) || (kind == OSTRAK_DIARY_TRAUMA && std::strcmp(EffectName(entry), "Suicide") == 0))
        return true;
    // What befell a dweller who died since is told by his death.
    OstrakGameEntity* dweller = gOstrakScene ? gOstrakScene->FindDwellerByPersonalName(entry.DwellerName) : nullptr;
    return !dweller || !dweller->IsDead();
}

// Rebuilds the whole log on each opening. The old elements and major events go first, so
// parameters of another type leave an empty log and the remembered start point unchanged.
void OstrakUIPanelLog::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    UIElement* content = Content.Get();
    if (content)
        content->DeleteChildren();
    Majors.Reset();
    auto* log = dynamic_cast<OstrakUIPanelLogParams*>(params);
    if (!log)
        return;
    // Collection doesn't go back behind the previous opening: with LastDay 4 and a requested day
    // 3, it starts on day 4. A requested time equal to or earlier than the remembered one is
    // replaced in the same way.
    const uint32_t day = LastDay > log->Day ? LastDay : log->Day;
    OstrakTime since;
    since.Hours = log->Hour;
    since.Minutes = log->Minute;
    OstrakTime last;
    last.Hours = LastHour;
    last.Minutes = LastMinute;
    const bool sameTime = since.Hours == last.Hours && since.Minutes == last.Minutes;
    if (sameTime || OstrakTime::IsEarlier(since, last))
        since = last;
    DynArray<OstrakDiaryEntry*> entries;
    gOstrakDiary.CollectEntriesSince(day, since, entries, 0, false, false);
    // Remembered right after collecting, so the next opening continues from here and doesn't tell
    // the same entries again.
    LastDay = gOstrakCurrentDateTime.DayOfWar;
    LastHour = gOstrakCurrentDateTime.Time.Hours;
    LastMinute = gOstrakCurrentDateTime.Time.Minutes;
    GameConsole::Print(0, 0, "[EVENTS LOG] day %u from %02u:%02u: %d entries", day, since.Hours, since.Minutes,
                       entries.Size());

    BuildDayTitle(entries);
    BuildShelterEvents(entries);
    if (content)
        if (UIElement* separator = content->CreateElementFromSubRecipe("SEPARATOR"))
            content->AddChild(separator);
    LayOut(content);
    UIElement* root = Root.Get();
    const bool anyDweller = gOstrakScene && gOstrakScene->GetDwellerCount() > 0;
    // With nobody left in the shelter the log stays hidden, and Update begins its close.
    if (root && !anyDweller)
        root->SetVisible(false);
    BuildCharacterEvents();
    if (UIElement* pane = ScrollPane.Get())
    {
        // Must follow the building of the content, as the scrollable size depends on the elements
        // added above. A scroll still running from the last opening is stopped too.
        static_cast<UIScrollPane*>(pane)->RequestStopScroll();
        static_cast<UIScrollPane*>(pane)->UpdateTotalSize();
    }
    if (Majors.Size() > 0)
    {
        if (root)
            root->ApplyRecipePreset("DARKEN", true, 0, 0, false, false, 0.0f);
        MajorParams = OstrakUIPanelMajorEventParams();
        // Passes the address of the member list, which BuildShelterEvents has filled by now. The
        // major event panel copies the pointers in its Open, not the entries, so the diary's
        // entries have to stay alive while it shows them.
        MajorParams.Entries = &Majors;
        MajorParams.Callback = &OstrakUIPanel::ChildPanelClosed;
        MajorParams.CallbackTarget = SafePointer<SafePointerRoot>(this);
        // While the major event shows over the log, the log's OK is hidden:
        // a tap on the event's own button must not close the log beneath.
        if (OpenPanel("MajorEvent", &MajorParams))
            if (UIElement* ok = OkButton.Get())
                ok->SetVisible(false);
    }
}

// The title element is added even when PickDayTitle finds no key, so the sections below keep their
// place.
void OstrakUIPanelLog::BuildDayTitle(const DynArray<OstrakDiaryEntry*>& entries)
{
    UIElement* content = Content.Get();
    const char* key = PickDayTitle(entries, gOstrakCurrentDateTime.DayOfWar);
    UIElement* title = content ? content->CreateElementFromSubRecipe("DAY_TITLE") : nullptr;
    if (!title)
        return;
    if (UIElement* text = FindKind(title, "TITLE", &UIElement::IsUITextBase))
    {
        static_cast<UITextBase*>(text)->SetLocalizedText(key ? key : "");
        if (!key)
            static_cast<UITextBase*>(text)->SetText("");
    }
    content->AddChild(title);
    LayOut(title);
    LayOut(content);
}

// Adds one element per shown entry and gathers those with a picture in Majors, which Open reads
// afterwards. An entry is counted and gathered before its element is made, so a layout lacking
// "EVENT_SHELTER" still gets its major events and isn't taken for a calm night.
void OstrakUIPanelLog::BuildShelterEvents(const DynArray<OstrakDiaryEntry*>& entries)
{
    UIElement* content = Content.Get();
    int shown = 0;
    for (OstrakDiaryEntry* entry : entries)
    {
        if (!IsShown(*entry))
            continue;
        ++shown;
        if (entry->HasDayLogPicture())
            Majors.Add(entry);
        UIElement* element = content ? content->CreateElementFromSubRecipe("EVENT_SHELTER") : nullptr;
        if (!element)
            continue;
        FillEvent(element, *entry);
        content->AddChild(element);
    }
    // A night counts as calm when no entry was shown, even if some were collected and hidden. Day
    // 1 and the day after the memory hole are left out, as they have titles of their own.
    const bool calm = shown == 0 && gOstrakCurrentDateTime.DayOfWar >= 2 && !gOstrakGlobalState.FirstDayAfterMemoryHole;
    if (calm)
    {
        // A temporary entry that isn't in the diary. FillEvent reads its texts during the call, so
        // it may go out of scope afterwards.
        OstrakDiaryEntryPlainText night;
        night.Title = gOstrakDiaryConfig.DayLogCalmNightDescription;
        night.Description = gOstrakDiaryConfig.DayLogCalmNightDescription;
        UIElement* element = content ? content->CreateElementFromSubRecipe("EVENT_SHELTER") : nullptr;
        if (element)
        {
            FillEvent(element, night);
            content->AddChild(element);
        }
    }
    LayOut(content);
}

void OstrakUIPanelLog::FillEvent(UIElement* element, const OstrakDiaryEntry& entry)
{
    // The line and item parts the sub-recipe brought along are made anew.
    for (UIElement* child = element->GetFirstChild(); child;)
    {
        // The sibling is read before the child may be released, as the released element can't be
        // asked for it.
        UIElement* next = child->GetNextSibling();
        const char* name = child->GetName().GetTextSafe();
        if (!std::strcmp(name, "LINE") || !std::strcmp(name, "ITEMS") || !std::strcmp(name, "STEAL_LINE"))
            child->Release();
        child = next;
    }
    DynArray<char16_t> time, title, line;
    entry.GetTimeText(time);
    // The getters' texts get their terminator here. It also makes line[0] readable further down
    // when an entry wrote no text at all.
    time.Add(0);
    entry.GetDayLogTitle(title);
    title.Add(0);
    SetWideText(element, "TIME", time.GetData());
    SetWideText(element, "TITLE", title.GetData());
    const int kind = entry.GetKind();
    // Non-null just for attack entries, so the later tests of this pointer also stand for the
    // kind. The static_casts here and below have no check of their own: the kind number must match
    // the entry's class.
    const auto* attack =
        kind == OSTRAK_DIARY_SHELTERATTACKED ? static_cast<const OstrakDiaryEntryShelterAttacked*>(&entry) : nullptr;
    if (attack)
        attack->BuildDayLogReport(line);
    else
        entry.GetDayLogText(line);
    line.Add(0);
    LogLine("event", title.GetData());
    if (line[0] != 0)
    {
        if (UIElement* lineElement = element->CreateElementFromSubRecipe("LINE"))
        {
            if (UIElement* text = FindKind(lineElement, "LOG_LINE", &UIElement::IsUITextBase))
            {
                static_cast<UITextBase*>(text)->SetTextWide(line.GetData());
                LayOut(text->GetParent());
            }
            element->AddChild(lineElement);
        }
        LogLine("line", line.GetData());
    }
    // An attack can add two lists, the stolen goods and the used ammunition, each under its own
    // line. The other kinds pass null for that line, so their list appears only when it has items.
    if (attack)
    {
        // The cast drops fractions, so a loss of 0.9 counts as 0 and adds no stolen list, while
        // 1.0 does.
        if (int(attack->RealStealLoss) >= 1)
        {
            // A text of its own: the report's line must not lead it.
            DynArray<char16_t> stolen;
            entry.GetDayLogText(stolen);
            stolen.Add(0);
            LogLine("stolen", stolen.GetData());
            AddItemsElement(element, attack->Items, stolen.GetData());
        }
        if (attack->AmmoLoss >= 1)
        {
            DynArray<char16_t> ammo;
            attack->GetUsedAmmoText(ammo);
            ammo.Add(0);
            AddItemsElement(element, attack->UsedAmmo, ammo.GetData());
        }
    }
    else if (kind == OSTRAK_DIARY_RETURNEDFROMSCAVENGE)
        AddItemsElement(element, static_cast<const OstrakDiaryEntryReturnedFromScavenge&>(entry).Items, nullptr);
    else if (kind == 21)
        AddItemsElement(element, static_cast<const OstrakDiaryEntryPlainTextWithItems&>(entry).Items, nullptr);
    else if (kind == 24)
        AddItemsElement(element, static_cast<const OstrakDiaryEntryReturnFromVisit&>(entry).Items, nullptr);
    else if (kind == OSTRAK_DIARY_TRAUMA && std::strcmp(EffectName(entry), "LeftAndRobbedShelter") == 0)
        if (auto* left = dynamic_cast<const OstrakDiaryEntryTraumaDwellerLeftShelter*>(&entry))
            AddItemsElement(element, left->Items, nullptr);
    LayOut(element);
}

// A given line is added above the items, and then the item list is added even if it is empty.
// Without a line, an empty list adds nothing.
void OstrakUIPanelLog::AddItemsElement(UIElement* event, const DynArray<OstrakSimpleItemListEntry>& stacks,
                                       const char16_t* stealLine)
{
    if (stealLine)
        if (UIElement* steal = event->CreateElementFromSubRecipe("STEAL_LINE"))
        {
            SetWideText(steal, "LOG_LINE", stealLine);
            // The recipe may hold the text in a "LOG_LINE" child or be a text element itself; both
            // forms are served.
            if (steal->IsUITextBase())
                static_cast<UITextBase*>(steal)->SetTextWide(stealLine);
            event->AddChild(steal);
        }
    if (stacks.Size() == 0 && !stealLine)
        return;
    UIElement* items = event->CreateElementFromSubRecipe("ITEMS");
    if (!items)
        return;
    if (!items->IsUILayout())
    {
        // Not attached to a parent yet, so it has to be released here or it would be left without
        // an owner.
        items->Release();
        return;
    }
    FillItems(items, stacks);
    event->AddChild(items);
}

void OstrakUIPanelLog::FillItems(UIElement* items, const DynArray<OstrakSimpleItemListEntry>& stacks)
{
    // Clears the slots the sub-recipe brought along, so that only the stacks given here are shown.
    items->DeleteChildren();
    for (const OstrakSimpleItemListEntry& stack : stacks)
    {
        UIElement* slot = items->CreateElementFromSubRecipe("ITEM_SLOT");
        if (!slot)
            continue;
        // A stack whose name isn't in the item configuration still takes up a slot, with the
        // recipe's own icon and count.
        if (const OstrakItemElementConfig* item = gOstrakItemConfig.GetEntryByName(stack.Name))
        {
            if (UIElement* icon = FindKind(slot, "ICON", &UIElement::IsUIPicture))
            {
                UIPicture* picture = static_cast<UIPicture*>(icon);
                picture->SetTexture(item->IconTextureName.IsEmpty() ? nullptr : item->IconTextureName.GetText());
                picture->SetTextureTile(item->IconIndex);
            }
            if (UIElement* count = FindKind(slot, "COUNT", &UIElement::IsUITextBase))
            {
                // The number appears from two units up: 1 leaves the text empty, 3 gives "3".
                // Sixteen bytes hold any 32-bit value, the longest being 11 characters and the
                // terminator.
                char text[16] = "";
                if (stack.Count >= 2)
                    std::snprintf(text, sizeof(text), "%d", int(stack.Count));
                static_cast<UITextBase*>(count)->SetText(text);
            }
        }
        items->AddChild(slot);
    }
    LayOut(items);
}

// On the day after the memory hole a single block for the tagged entity replaces the dwellers'
// blocks. On other days each dweller with a non-empty text gets one.
void OstrakUIPanelLog::BuildCharacterEvents()
{
    UIElement* content = Content.Get();
    if (!gOstrakScene)
        return;
    if (gOstrakGlobalState.FirstDayAfterMemoryHole)
    {
        DynArray<OstrakItemEntity*> found;
        OstrakScene::GetItemEntitiesWithTag(NameString("DeadChildCare"), found);
        BR_ASSERT(found.Size() == 1);
        // Tested in addition to the assertion, so an empty result is skipped where assertions
        // don't stop the program.
        if (found.Size() > 0 && found[0])
        {
            const char16_t* line =
                gStringManager ? gStringManager->GetString("DailyLog/KV_Strory1_memory_hole_description",
                                                           LANGUAGE_CURRENT, nullptr, true, false)
                               : nullptr;
            AddCharacterBlock(*found[0], line ? line : u"");
        }
    }
    else
    {
        DynArray<char16_t> line;
        for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
        {
            auto* dweller = dynamic_cast<OstrakItemEntity*>(gOstrakScene->GetDweller(i));
            if (!dweller)
                continue;
            gOstrakDiaryConfig.BuildDayLogParamText(*dweller, line);
            if (line.Size() == 0 || line[0] == 0)
                continue;
            // The text may come with or without its terminator, so one is added only when it is
            // missing.
            if (line.Last() != 0)
                line.Add(0);
            AddCharacterBlock(*dweller, line.GetData());
        }
    }
    LayOut(content);
}

// Builds the block from emptied sub-recipe parts: the portrait first, then the line. A block that
// isn't a layout is released and the character left out. The line must be terminated, as it is
// also logged.
void OstrakUIPanelLog::AddCharacterBlock(OstrakGameEntity& character, const char16_t* line)
{
    UIElement* content = Content.Get();
    UIElement* block = content ? content->CreateElementFromSubRecipe("CHARACTER_EVENTS") : nullptr;
    if (!block)
        return;
    if (!block->IsUILayout())
    {
        block->Release();
        return;
    }
    block->DeleteChildren();
    if (UIElement* info = block->CreateElementFromSubRecipe("INFO"))
    {
        OstrakUICharacterSelect::SetPortrait(info, character, OSTRAK_EVENT_GETPERSONALINFO);
        block->AddChild(info);
    }
    if (UIElement* event = block->CreateElementFromSubRecipe("EVENT"))
    {
        SetWideText(event, "LOG_LINE", line);
        block->AddChild(event);
        LayOut(event);
    }
    LogLine("character", line);
    LayOut(block);
    content->AddChild(block);
}

// Closes the log by itself once the scene or its last dweller is gone. The test for a pending
// close keeps this from beginning again on every call.
void OstrakUIPanelLog::Update()
{
    if (!gOstrakScene || gOstrakScene->GetDwellerCount() == 0)
        if (!IsClosePending())
            BeginClose(nullptr);
    OstrakUIPanel::Update();
}

// Both the OK button and the automatic close come through here, so either way is logged.
void OstrakUIPanelLog::BeginClose(void* argument)
{
    GameConsole::Print(0, 0, "[EVENTS LOG] closed");
    OstrakUIPanel::BeginClose(argument);
}

void OstrakUIPanelLog::ProcessInput()
{
    OstrakUIPanel::ProcessInput();
    GameInput* input = gGame.Input;
    UIElement* pane = ScrollPane.Get();
    if (!input || !pane)
        return;
    const Vector stick = input->GetXControllerAnalogInput();
    // Scaling by the frame time keeps the scroll speed independent of the frame rate: a frame of
    // 0.02 and a stick value of 0.5 move the pane by 1 unit.
    const float scale = gGame.SmoothFrameTime * 100.0f;
    if (stick.x != 0.0f || stick.y != 0.0f)
        static_cast<UIScrollPane*>(pane)->ScrollBy(Vector(stick.x * scale, stick.y * scale, 0.0f, 0.0f));
}

// Undoes what Open did for the major events: OK is shown again and the null preset takes the place
// of "DARKEN". The root is left alone when no dwellers remain, since the log is then closing.
void OstrakUIPanelLog::OnChildPanelClosed(const UIEvent& event)
{
    (void)event;
    if (UIElement* ok = OkButton.Get())
        ok->SetVisible(true);
    UIElement* root = Root.Get();
    if (root && gOstrakScene && gOstrakScene->GetDwellerCount() > 0)
        root->ApplyRecipePreset(nullptr, true, 0, 0, false, false, 0.0f);
}

// ---------------------------------------------------------------------------
// The major events

void OstrakUIPanelMajorEvent::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    Picture = FindKind(root, "PICTURE", &UIElement::IsUIPicture);
    Title = FindKind(root, "TITLE", &UIElement::IsUITextBase);
    Description = FindKind(root, "DESCRIPTION", &UIElement::IsUITextBase);
    if (root)
    {
        // The whole panel reacts to a tap, and the button also has its own click. OnTap sorts out
        // the overlap.
        root->AddEventListener(this, &OnTap, UIEVENT_MOUSEUP, 0, 0);
        root->RaiseRenderFlag(8);
        root->BindButtonHandler("BUTTON_NEXT", this, &OnTap, UIEVENT_CLICK, 0, true);
    }
}

// Serves both the root's mouse-up and the button's click. Were the mouse-up on the button not
// ignored, one tap would call ShowNext twice and skip an event.
void OstrakUIPanelMajorEvent::OnTap(SafePointerRoot* agent, const UIEvent& event)
{
    auto* self = static_cast<OstrakUIPanelMajorEvent*>(agent);
    // A tap on the "BUTTON_NEXT" button counts once, by its click.
    if (event.Type == UIEVENT_MOUSEUP && event.Target && event.Target != self->Root.Get() &&
        event.Target->GetName() == NameString("BUTTON_NEXT"))
        return;
    self->ShowNext();
}

// Copies the list and shows the first event at once. With no entries, or with parameters of
// another type, Remaining is 0 and ShowNext begins the close straight away.
void OstrakUIPanelMajorEvent::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    Entries.Reset();
    if (auto* major = dynamic_cast<OstrakUIPanelMajorEventParams*>(params))
        if (major->Entries)
            Entries = *major->Entries;
    Remaining = Entries.Size();
    Shown = nullptr;
    GameConsole::Print(0, 0, "[MAJOR EVENT] opened with %d event(s)", Remaining);
    ShowNext();
}

void OstrakUIPanelMajorEvent::BeginClose(void* argument)
{
    GameConsole::Print(0, 0, "[MAJOR EVENT] closed");
    OstrakUIPanel::BeginClose(argument);
}

// Goes through the list from its end: with 3 entries the calls show indices 2, 1 and 0, and the
// fourth call closes. Calls made while the close is pending do nothing, so extra taps are
// harmless.
void OstrakUIPanelMajorEvent::ShowNext()
{
    if (IsClosePending())
        return;
    if (Remaining < 1)
    {
        Shown = nullptr;
        BeginClose(nullptr);
        return;
    }
    --Remaining;
    const OstrakDiaryEntry* entry = Entries[Remaining];
    Shown = entry;
    if (UIElement* picture = Picture.Get())
    {
        const NameString texture = entry->GetDayLogPictureTextureName();
        static_cast<UIPicture*>(picture)->SetTexture(texture.IsEmpty() ? nullptr : texture.GetText());
        const Vector tile = entry->GetDayLogPictureTileData();
        // The tile is set only when both of its last two values are at least 1; otherwise this
        // call is left out and the texture alone is set.
        if (tile.z >= 1.0f && tile.w >= 1.0f)
            static_cast<UIPicture*>(picture)->SetTextureTile(uint32_t(tile.x), uint32_t(tile.y), uint32_t(tile.z),
                                                             uint32_t(tile.w));
    }
    DynArray<char16_t> title, text;
    entry->GetBigPictureTitle(title);
    title.Add(0);
    entry->GetBigPictureText(text);
    text.Add(0);
    if (UIElement* t = Title.Get())
        static_cast<UITextBase*>(t)->SetTextWide(title.GetData());
    if (UIElement* d = Description.Get())
        static_cast<UITextBase*>(d)->SetTextWide(text.GetData());
    LogLine("major event", title.GetData());
}

void OstrakUIPanelMajorEvent::Update()
{
    // Gamepad action 0 moves on just as a tap does, including the close after the last event.
    if (gGame.Input && TakeGamepadActionPress(0, *gGame.Input))
        ShowNext();
    OstrakUIPanel::Update();
}
