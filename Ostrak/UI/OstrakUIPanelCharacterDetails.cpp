/*
 * Fills the biography page from events sent to the character and writes it into elements found by
 * name below the panel's root. Init checks the types of the elements it keeps, Open takes the
 * character and the optional list, and both arrows end in ShowCharacter, which rewrites the page
 * each time. The page is not purely a view: FillEvents stores the chosen text and the read mark in
 * the character's memory records, and ShowCharacter clears the unread mark. BeginClose drops the
 * borrowed list but leaves Current, from which GetResult still answers.
 */
#include "Ostrak/UI/OstrakUIPanelCharacterDetails.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/GameConsole.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UIProperties.h"
#include "Engine/UI/UIScrollPane.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Psyche/OstrakBioLogSettingsEntry.h"
#include "Ostrak/Psyche/OstrakEmotionalComponent.h"
#include "Ostrak/Psyche/OstrakEmotionalInfluenceConfig.h"
#include "Ostrak/UI/OstrakPanelScreen.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"

namespace
{
void OnClose(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    // The cast holds because Init passes this panel itself as the handler's target; the same goes
    // for the two arrow handlers.
    static_cast<OstrakUIPanelCharacterDetails*>(panel)->BeginClose(nullptr);
}

void OnLeft(SafePointerRoot* panel, const UIEvent&)
{
    // The left arrow walks up the list, for example from slot 2 to slot 3, and the right arrow
    // walks down.
    static_cast<OstrakUIPanelCharacterDetails*>(panel)->ShowNextCharacter();
}

void OnRight(SafePointerRoot* panel, const UIEvent&)
{
    static_cast<OstrakUIPanelCharacterDetails*>(panel)->ShowPreviousCharacter();
}

// Tells only whether the list entry still yields an object; list slots may be empty, so StepInList
// tests them through this.
bool Alive(const SafePointer<OstrakGameEntity>& entry) { return entry.Get() != nullptr; }

constexpr int STORY_KIND = 18;
// The string manager's language index for "the configured language".
constexpr uint32_t CURRENT_LANGUAGE = 14;
// The height of one state row.
constexpr int STATE_ROW_HEIGHT = 40;

// The text of the id in the configured language and the gender's form;
// null when the table lacks it.
const char16_t* Localized(const char* id, bool female)
{
    if (!gStringManager)
        return nullptr;
    return gStringManager->GetStringForLanguage(id, female ? 1 : 0, 2, CURRENT_LANGUAGE, nullptr, true, false);
}

// Copies up to the terminator but not the terminator itself, so several parts can be joined. A
// null part adds nothing, which lets the result of Localized be passed on unchecked.
void Append(DynArray<char16_t>& text, const char16_t* part)
{
    for (; part && *part; ++part)
        text.Add(*part);
}

// Terminates the text and hands it to the row's "NAME" element. It must be the last step on the
// text: parts appended afterwards would stand behind the terminator.
void SetRowText(UIElement* row, DynArray<char16_t>& text)
{
    UIElement* name = row->FindElementByName("NAME");
    if (!name || !name->IsUITextBase())
        return;
    text.Add(0);
    static_cast<UITextBase*>(name)->SetTextWide(text.GetData());
}

void ApplyPreset(UIElement* row, const char* preset)
{
    row->ApplyRecipePreset(preset, true, 0, 0, false, false, 0.0f);
}

// Whether the character's memory record earns a line in the biography.
bool Listed(OstrakGameEntity& character, const OstrakEmotionalMemoryData& record, const OstrakDiaryEntry& entry)
{
    // The absolute value lets strong good and strong bad influences both count. With a threshold
    // of 5, modifiers of -5 and 7 are listed and 4 goes on to the tests below.
    if (std::fabs(record.DepressionModifier) >= gOstrakEmotionalInfluenceConfig.BioLogAbsDepressionValue)
        return true;
    if (record.ForceInBioLog)
        return true;
    if (record.ForceInBioLogChildProtectorRelation && character.HasTag("Kid") && entry.IsDwellerParent())
        return true;
    // A story that passed none of the tests above is listed only on the page of the dweller it
    // belongs to.
    return entry.GetKind() == STORY_KIND && entry.DwellerGuid == character.GetGUID();
}
}  // namespace

OstrakUIPanelCharacterDetails::OstrakUIPanelCharacterDetails() { SetOpenSound("UI_CharBioPopup"); }

void OstrakUIPanelCharacterDetails::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    if (!root)
        return;
    if (UIElement* close = root->BindButtonHandler("CLOSE_BTN", this, &OnClose, UIEVENT_ACTION, 0, true))
        for (uint32_t action : {1u, 0u, 23u})
            BindGamepadButton(action, close);
    LeftButton = SafePointer<UIElement>(root->BindButtonHandler("LEFT_BTN", this, &OnLeft, UIEVENT_ACTION, 0, true));
    RightButton =
        SafePointer<UIElement>(root->BindButtonHandler("RIGHT_BTN", this, &OnRight, UIEVENT_ACTION, 0, true));
    if (UIElement* pane = root->FindElementByName("SCROLL_PANE"))
        if (pane->IsUIScrollPane())
            AddWheelElement(pane);
    UIElement* portrait = root->FindElementByName("PORTRAIT");
    // Kept only when it really is a picture, so ShowCharacter hands ShowPortrait a picture or
    // null. Bio is filtered the same way, and ShowCharacter's cast to UITextBase relies on that.
    Portrait = SafePointer<UIElement>(portrait && portrait->IsUIPicture() ? portrait : nullptr);
    UIElement* bio = root->FindElementByName("BIO");
    Bio = SafePointer<UIElement>(bio && bio->IsUITextBase() ? bio : nullptr);
    if (bio && bio->IsUITextBase())
    {
        // The recipe's font must be read here, before ShowCharacter first calls SetFont. Later
        // sizes are worked out from this stored value, not from the element's current one, so
        // stepping through characters does not shrink the text again and again.
        BioFontName = static_cast<UITextBase*>(bio)->GetFontName();
        BioRecipeFontSize = static_cast<UITextBase*>(bio)->GetFontSize();
    }
}

void OstrakUIPanelCharacterDetails::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    auto* details = dynamic_cast<OstrakUIPanelCharacterDetailsParams*>(params);
    // A null or foreign record makes the cast yield null; then character and list are both cleared
    // and ShowCharacter is not called.
    Current = details ? details->Entity : nullptr;
    Characters = details ? details->Characters : nullptr;
    if (LeftButton.Get() && RightButton.Get())
    {
        const bool arrows = Characters && Alive(Characters[2]);
        LeftButton.Get()->SetVisible(arrows, true, true);
        RightButton.Get()->SetVisible(arrows, true, true);
    }
    if (details)
        ShowCharacter(Current.Get());
}

void OstrakUIPanelCharacterDetails::BeginClose(void* argument)
{
    ClearEvents();
    // The list belongs to the opener, which keeps it alive only while the panel is open, so the
    // pointer must not outlive the close. Current stays set because GetResult is still asked for
    // it.
    Characters = nullptr;
    OstrakUIPanel::BeginClose(argument);
}

uint64_t OstrakUIPanelCharacterDetails::GetResult() { return reinterpret_cast<uint64_t>(Current.Get()); }

int OstrakUIPanelCharacterDetails::StepInList(SafePointer<OstrakGameEntity>* list, const OstrakGameEntity* current,
                                              bool next)
{
    if (!list)
        return -1;
    int found = -1;
    // The search starts at slot 1 because slot 0 is the big frame's entry; a character standing in
    // both is found at its slot.
    for (int i = 1; i < LIST_SIZE; ++i)
        if (current && list[i].Get() == current)
        {
            found = i;
            break;
        }
    if (next)
    {
        // Slot 4 wraps to 1, not to 0. An empty target also leads back to 1: from slot 2 with slot
        // 3 empty the result is 1, and slot 4 is not tried.
        const int target = found < 0 ? 0 : (found == LIST_SIZE - 1 ? 1 : found + 1);
        return Alive(list[target]) ? target : 1;
    }
    // Unlike the upward step, this one passes over empty entries. From slot 1 with slots 4 and 3
    // empty it tries 4, 3, 2 and returns 2; from slot 3 with 2 and 1 empty it reaches slot 0.
    const int start = found < 0 ? 0 : (found == 1 ? LIST_SIZE - 1 : found - 1);
    for (int i = start; i >= 0; --i)
        if (Alive(list[i]))
            return i;
    return -1;
}

void OstrakUIPanelCharacterDetails::ClearEvents()
{
    UIElement* root = GetRoot();
    // Searches afresh on each pass, since removing an entry changes the tree being searched. The
    // loop ends when no entry of that name is left.
    while (UIElement* entry = root ? root->FindElementByName("EVENT_LAYOUT") : nullptr)
    {
        if (UIElement* parent = entry->GetParent())
            parent->RemoveChild(entry);
        entry->Release();
    }
}

void OstrakUIPanelCharacterDetails::FillEvents(OstrakGameEntity* character)
{
    UIElement* root = GetRoot();
    UIElement* layout = root ? root->FindElementByName("LAYOUT") : nullptr;
    if (!character || !layout)
        return;
    OstrakEventsMemoryInfo query;
    character->GetHost().SendEvent(OSTRAK_EVENT_GETEVENTSMEMORY, &query, true);
    if (!query.Memory)
        return;
    // Newest diary entries first.
    std::vector<OstrakEmotionalMemoryData*> records;
    for (OstrakEmotionalMemoryData& record : *query.Memory)
        records.push_back(&record);
    // Sorts pointers, so the memory's own order stays untouched and the loop below still writes
    // into the character's real records. Records with equal diary indexes keep their order.
    std::stable_sort(records.begin(), records.end(), [](const OstrakEmotionalMemoryData* a,
                                                         const OstrakEmotionalMemoryData* b) {
        return gOstrakDiary.GetEntryIndexByEventGuid(a->EventGUID) >
               gOstrakDiary.GetEntryIndexByEventGuid(b->EventGUID);
    });
    for (OstrakEmotionalMemoryData* record : records)
    {
        const OstrakDiaryEntry* entry = gOstrakDiary.FindEntryByEventGuid(record->EventGUID);
        if (!entry || !Listed(*character, *record, *entry))
            continue;
        const bool story = entry->GetKind() == STORY_KIND;
        // Must be read before a text is chosen below: for stories it later decides between "READ"
        // and "NOT_READ", and by then UsedTextID is filled.
        const bool seenBefore = !record->UsedTextID.IsEmpty();
        if (!seenBefore)
        {
            DynArray<NameString> candidates;
            AppendBioLogEntryText(character, entry, record, candidates);
            if (candidates.Size() == 0)
                continue;
            if (story)
                record->UsedTextID = candidates[std::rand() % candidates.Size()];
            else
            {
                // The pick is an index into the candidates. When it is out of range the record is
                // passed over with UsedTextID still empty, so the next showing tries again.
                const int32_t picked = PickUnusedBioLogText(character, candidates);
                if (picked < 0 || picked >= candidates.Size())
                    continue;
                record->TextID = picked;
                record->UsedTextID = candidates[picked];
            }
        }
        UIElement* line = root->CreateElementFromSubRecipe("EVENT_LAYOUT");
        if (!line)
            return;
        if (UIElement* text = line->FindElementByName("EVENT_ENTRY_TEXT"))
            if (text->IsUITextBase())
            {
                UITextBase* shown = static_cast<UITextBase*>(text);
                // A return of 0 from the lookup makes the line show the raw text ID, so it does
                // not stay blank.
                if (shown->SetLocalizedText(record->UsedTextID.GetText()) == 0)
                    shown->SetText(record->UsedTextID.GetTextSafe());
            }
        if (UIElement* date = line->FindElementByName("EVENT_ENTRY_DATE"))
            if (date->IsUITextBase())
            {
                UITextBase* shown = static_cast<UITextBase*>(date);
                // The element's existing text serves as a label and the day is added behind it:
                // day 12 appends " 12". The buffer of 16 holds the space, ten digits and the
                // terminator.
                std::u16string text = shown->GetText() ? std::u16string(shown->GetText()) : std::u16string();
                char day[16];
                std::snprintf(day, sizeof(day), " %u", entry->Day);
                for (const char* c = day; *c; ++c)
                    text += char16_t(*c);
                shown->SetTextWide(text.c_str());
            }
        if (UIElement* mark = line->FindElementByName("STORY_EVENT_ENTRY"))
            mark->SetVisible(story, true, true);
        layout->AddChild(line);
        line->SetVisible(true, true, true);
        // The mark is set only after the preset is chosen, so an ordinary event appears as
        // "NOT_READ" on its first showing and "READ" from the next one on. Stories leave
        // ReadInBioLog alone and count as read once they have a kept text.
        const bool read = story ? seenBefore : record->ReadInBioLog;
        line->ApplyRecipePreset(read ? "READ" : "NOT_READ", true, 0, 0, false, false, 0.0f);
        if (!story)
            record->ReadInBioLog = true;
    }
    if (layout->IsUILayout())
        static_cast<UILayout*>(layout)->RequestLayout();
}

bool OstrakUIPanelCharacterDetails::StateRowShown(const NameString& parameter, int32_t level)
{
    static const NameString morale("Morale");
    // Morale at level 0 therefore gets a row, while another parameter at 0 gets none.
    return parameter == morale ? level != 1 : level != 0;
}

int OstrakUIPanelCharacterDetails::FillStateRows(OstrakGameEntity* character)
{
    UIElement* root = GetRoot();
    UIElement* rows = root ? root->FindElementByName("LAYOUT2") : nullptr;
    if (!character || !rows)
        return 0;
    // The rows are reused between characters, so those left visible by the previous one must be
    // hidden before any is shown.
    for (UIElement* child = rows->GetFirstChild(); child; child = child->GetNextSibling())
        child->SetVisible(false, true, true);
    int offset = 0;
    std::string shown;
    if (character->HasTag("DeadChild"))
    {
        // The cared-for child's page tells only of her cure and her meals.
        const int32_t cure = gOstrakGlobalState.KV1_BriselCure;
        const int32_t feed = gOstrakGlobalState.KV1_BriselFeed;
        for (UIElement* child = rows->GetFirstChild(); child; child = child->GetNextSibling())
        {
            const char* name = child->GetName().GetTextSafe();
            const bool sick = std::strcmp(name, "Sick") == 0;
            const bool hungry = std::strcmp(name, "Hungry") == 0;
            const int32_t counter = sick ? cure : hungry ? feed : 0;
            ApplyPreset(child, std::to_string(counter).c_str());
            if ((!sick && !hungry) || counter <= 0)
                continue;
            DynArray<char16_t> text;
            if (sick)
            {
                // The wording is the same for any positive cure counter; only the row's preset
                // follows the number. A counter of 1 adds the note after a space, 2 leaves the
                // level text alone.
                Append(text, Localized("CharacterParameters/Sick/Levels/3", true));
                if (cure == 1)
                {
                    text.Add(u' ');
                    Append(text, Localized("CharacterParameters/Sick/Notes/Meds_delayed_influence", true));
                }
            }
            else
            {
                char key[64];
                std::snprintf(key, sizeof(key), "CharacterParameters/Hungry/Levels/%d", feed);
                Append(text, Localized(key, true));
            }
            child->SetVisible(true, true, true);
            SetRowText(child, text);
            offset += STATE_ROW_HEIGHT;
            shown += std::string(shown.empty() ? "" : ", ") + name + " " + std::to_string(counter);
        }
    }
    else if (auto* entity = dynamic_cast<OstrakItemEntity*>(character))
    {
        OstrakItemEntity& item = *entity;
        OstrakPersonalInfo info;
        character->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
        const bool female = !info.IsMale;
        static const NameString morale("Morale");
        // The rows are copied: the notes may ask the character for more.
        const DynArray<OstrakItemParameterEntry> parameters(item.Parameters);
        for (const OstrakItemParameterEntry& parameter : parameters)
        {
            if (parameter.Name.IsEmpty() || !item.IsParameterListed(parameter.Name))
                continue;
            UIElement* row = rows->FindElementByName(parameter.Name.GetText());
            // The search by name may find an element nested deeper, so only a direct child of the
            // layout is accepted as a row.
            if (!row || row->GetParent() != rows || !StateRowShown(parameter.Name, parameter.Level))
                continue;
            row->SetVisible(true, true, true);
            char key[1024];
            // Level 2 gives the preset "2", or "2_f" in the fragmented state; the text key built
            // below ends in the same way.
            std::snprintf(key, sizeof(key), parameter.FragmentedState ? "%d_f" : "%d", parameter.Level);
            ApplyPreset(row, key);
            DynArray<char16_t> notes;
            const bool hasNotes = item.DescribeParameterNotes(notes, parameter.Name, false);
            // Applied after the level's preset, on top of it. Morale at level 0 can have a row
            // with notes and still does not get "PLUS".
            if (hasNotes && parameter.Level != 0)
                ApplyPreset(row, "PLUS");
            offset += STATE_ROW_HEIGHT;
            std::snprintf(key, sizeof(key),
                          parameter.FragmentedState ? "CharacterParameters/%s/Levels/%d_f"
                                                    : "CharacterParameters/%s/Levels/%d",
                          parameter.Name.GetText(), parameter.Level);
            DynArray<char16_t> text;
            Append(text, Localized(key, female));
            for (char16_t c : notes)
                text.Add(c);
            if (parameter.Name == morale)
                item.DescribeStimulantNote(text, parameter.Name);
            SetRowText(row, text);
            shown += std::string(shown.empty() ? "" : ", ") + parameter.Name.GetText() + " " +
                     std::to_string(parameter.Level);
        }
    }
    // The divider shows only when at least one row does; three rows, for instance, give an offset
    // of 120.
    if (UIElement* line = rows->FindElementByName("LINE"))
        line->SetVisible(offset != 0, true, true);
    if (rows->IsUILayout())
        static_cast<UILayout*>(rows)->RequestLayout();
    gUIProperties.SetWideText(NameString("SelectedEntity_StateList"), u"");
    GameConsole::Print(1, 4, "Character details: %s shows the states %s", character->GetNameText(),
                       shown.empty() ? "(none)" : shown.c_str());
    return offset;
}

void OstrakUIPanelCharacterDetails::ShowNextCharacter()
{
    const int index = StepInList(Characters, Current.Get(), true);
    // Walking up, -1 comes back only when there is no list, so this test also guards the indexing
    // below.
    if (index < 0)
        return;
    Current = Characters[index].Get();
    ShowCharacter(Current.Get());
}

void OstrakUIPanelCharacterDetails::ShowPreviousCharacter()
{
    const int index = StepInList(Characters, Current.Get(), false);
    if (!Characters)
        return;
    // With no living entry the current character stays and its page is filled again.
    if (index >= 0)
        Current = Characters[index].Get();
    ShowCharacter(Current.Get());
}

uint32_t OstrakUIPanelCharacterDetails::BioFontSize(uint32_t recipeSize, uint32_t language)
{
    // Sizes 0 and 1 are returned unchanged, as an unsigned 0 would wrap around when reduced. A
    // recipe size of 18 becomes 17 in language 3 and stays 18 in language 1.
    if (language == 0 || language == 1 || language == 15 || recipeSize <= 1)
        return recipeSize;
    return recipeSize - 1;
}

void OstrakUIPanelCharacterDetails::ShowCharacter(OstrakGameEntity* character)
{
    if (character)
    {
        OstrakPersonalInfo info;
        character->GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
        NameString bioKey = info.Bio;
        if (character->HasTag("DeadChildCare"))
            bioKey = NameString("CharacterBios/Brisel/Bio");
        if (UIElement* bio = Bio.Get())
        {
            UITextBase* text = static_cast<UITextBase*>(bio);
            if (BioRecipeFontSize > 0)
                text->SetFont(BioFontName.GetText(), BioFontSize(BioRecipeFontSize, gConfigHelper.GetLanguage()));
            if (bioKey.IsEmpty() || text->SetLocalizedText(bioKey.GetText()) == 0)
                text->SetText(bioKey.GetTextSafe());
        }
        DynArray<char16_t> name;
        info.GetDisplayName(name);
        gUIProperties.SetWideText(NameString("SelectedEntity_Name"), name.GetData());
        GameConsole::Print(1, 4, "Character details: %s", character->GetNameText());
        gUIProperties.SetLocalizedText(NameString("SelectedEntity_Bio"), bioKey);
        gUIProperties.SetLocalizedText(NameString("SelectedEntity_Skills"), info.SkillsTxt);
        ShowPortrait(Portrait.Get(), info.PortraitTextureName, info.PortraitTextureTileData);
        // FillEvents only adds lines, so the previous character's must go first or both lists
        // would stand together.
        ClearEvents();
        FillEvents(character);
        // The page is read: the character's unread-biography mark goes.
        OstrakBioLogIndicator read;
        read.Set = true;
        read.Value = false;
        character->GetHost().SendEvent(OSTRAK_EVENT_UPDATEBIOLOGINDICATOR, &read, true);
        FillStateRows(character);
    }
    // Runs even without a character, and after the filling, because the pane's total size depends
    // on the lines and rows just added or hidden.
    if (UIElement* root = GetRoot())
        if (UIElement* pane = root->FindElementByName("SCROLL_PANE"))
            if (pane->IsUIScrollPane())
            {
                static_cast<UIScrollPane*>(pane)->RequestStopScroll();
                static_cast<UIScrollPane*>(pane)->UpdateTotalSize();
            }
}
