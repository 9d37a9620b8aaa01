/*
 * Plays the end of a game in two panels: a summary page whose lines fade in and out, then a
 * scrolling diary log that gives way to the dwellers' fates. The first panel picks its page from
 * the global state, times itself from Open and, after a defeat, asks a yes/no question before it
 * opens the second. The second measures its recipes in Init, lays everything out in Open and is
 * then driven by Update, which counts RemainingTime down while the slide moves. Running separates
 * its two phases, and ShowSummary makes the change, whether the scroll ran out or OK cut it short.
 */
#include "Ostrak/UI/OstrakUIPanelTheEnd.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/GameConsole.h"
#include "Core/RandomSeed.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/UI/StringReplacementContainer.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UILayout.h"
#include "Engine/UI/UIPicture.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Data/OstrakMainParams.h"
#include "Ostrak/Data/OstrakTextureData.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGameStates.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Flow/OstrakMusicDirector.h"
#include "Ostrak/Flow/QVOstrakGamerProfile.h"
#include "Ostrak/Psyche/OstrakBioLogSettingsEntry.h"
#include "Ostrak/Visits/OstrakDiary.h"
#include "Ostrak/Visits/OstrakDiaryConfig.h"
#include "Ostrak/Visits/OstrakDiaryEntry.h"

namespace
{
// A null root gives null, so lookups can be nested or run on a panel without a root and need one
// test at the end.
UIElement* Find(UIElement* root, const char* name) { return root ? root->FindElementByName(name) : nullptr; }

UITextBase* FindText(UIElement* root, const char* name)
{
    // The type test has to come before the static_cast, which checks nothing itself. An element of
    // another kind with the right name is treated like an absent one.
    UIElement* e = Find(root, name);
    return e && e->IsUITextBase() ? static_cast<UITextBase*>(e) : nullptr;
}

Vector RecipeSize(UIElement* element)
{
    // This is the size written in the recipe, not the element's present size. Without an element
    // or recipe it is all zeros, which callers that divide by it have to expect.
    return element && element->GetRecipe() ? element->GetRecipe()->Size : Vector(0, 0, 0, 0);
}

void SetWide(UITextBase* text, const DynArray<char16_t>& value)
{
    if (!text)
        return;
    // The value is const, so the terminator goes onto a copy, and only when the last character is
    // not already 0. An empty array becomes a single 0, which clears the text instead of leaving
    // the old one.
    DynArray<char16_t> terminated = value;
    if (terminated.Size() == 0 || terminated.Last() != 0)
        terminated.Add(0);
    text->SetTextWide(terminated.GetData());
}

void SetPictureTexture(UIElement* element, const NameString& texture, const Vector& tile)
{
    if (!element || !element->IsUIPicture())
        return;
    UIPicture* picture = static_cast<UIPicture*>(element);
    // An empty name clears the picture, so a reused element does not keep an earlier image. The
    // tile is then left alone. It is also skipped when z or w is below 1, because the conversion
    // to an unsigned integer would cut 0.5 down to 0.
    picture->SetTexture(texture.IsEmpty() ? nullptr : texture.GetText());
    if (!texture.IsEmpty() && tile.z >= 1.0f && tile.w >= 1.0f)
        picture->SetTextureTile(uint32_t(tile.x), uint32_t(tile.y), uint32_t(tile.z), uint32_t(tile.w));
}
}  // namespace

// ---------------------------------------------------------------------------
// The summary

void OstrakUIPanelTheEnd::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    SetBackHandler(nullptr);
    // Reset here and not in Open, so the continue question is asked once for each Init.
    ContinueAsked = false;
}

const char* OstrakUIPanelTheEnd::PickPage()
{
    // The order of the tests decides the page. A defeat wins over every other flag, and an escape
    // wins over the alternate victory. The scenario matters for plain victories and defeats alone:
    // a story game that was won by escaping still gives "ESCAPED". Each name returned here must
    // also be in the list that Open walks, or no page would be made visible.
    const bool story = gOstrakGlobalState.GameSetup.Info.ScenarioName == NameString(OstrakGameSetup::STORY_SCENARIO);
    if (!gOstrakGlobalState.Victory)
        return story ? "KV1_DEFEAT" : "DEFEAT";
    if (gOstrakGlobalState.Escaped)
        return "ESCAPED";
    if (gOstrakGlobalState.KV1_AlternateVictory)
        return "KV1_SUICIDE";
    return story ? "KV1_VICTORY" : "VICTORY";
}

void OstrakUIPanelTheEnd::Open(OstrakUIPanelParams* params)
{
    UIElement* root = Root.Get();
    const char* shown = PickPage();
    SummaryTexts.Reset();
    UIElement* page = Find(root, shown);
    StringReplacementContainer day;
    day.AddInt(NameString("DayOfWar"), int64_t(gOstrakGlobalState.CurrentDay));
    for (int n = 1; page && n <= 99; ++n)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "SUMMARY_TEXT_%d", n);
        UIElement* line = page->FindElementByName(name);
        if (!line)
            break;
        if (!line->IsUITextBase())
            continue;
        SummaryTexts.Add(SafePointer<UIElement>(line));
        // Each line starts fully transparent and stays so until PlayOpenSound fades it in;
        // otherwise the whole page would be readable at once.
        line->SetLinearColorRGBA(0.0f, 0.0f, 0.0f, 0.0f);
        UITextBase* text = static_cast<UITextBase*>(line);
        // The day number has to be attached before the refresh, which is what builds the text
        // again with the replacement in it.
        text->SetReplacementContainer(&day);
        text->RefreshLocalizedText();
    }
    // All six pages are set, not just the chosen one, so a page left visible by the recipe or by
    // an earlier opening is hidden. The names are compared by content because equal literals need
    // not share an address.
    for (const char* name : {"VICTORY", "DEFEAT", "KV1_VICTORY", "KV1_DEFEAT", "ESCAPED", "KV1_SUICIDE"})
        if (UIElement* e = Find(root, name))
            e->SetVisible(std::strcmp(name, shown) == 0);
    GameConsole::Print(0, 0, "TheEnd: page %s with %d lines on day %u", shown, SummaryTexts.Size(),
                       gOstrakGlobalState.CurrentDay);
    OstrakUIPanel::Open(params);
    // Update measures the page's time from this moment.
    OpenTime = gGame.GameTimer.GetGameTime();
    gOstrakMusicDirector.StopMusic(-1, 6.0f);
}

void OstrakUIPanelTheEnd::PlayOpenSound()
{
    for (int i = 0; i < SummaryTexts.Size(); ++i)
    {
        UIElement* line = SummaryTexts[i].Get();
        if (!line)
            continue;
        // White is the starting value for the case where the recipe gives no colour. The recipe
        // has to be asked because Open has overwritten the element's own colour.
        Vector colour(1, 1, 1, 1);
        line->LoadRecipeLinearColorProperty(&colour, "Color", nullptr);
        line->RemoveAllActions(0);
        line->Wait(UIACTIONFLAG_LINEAR, 0, LINE_STEP * float(i));
        line->ChangeLinearColor(colour, UIACTIONFLAG_HALFSINESLOW, 0, LINE_IN);
        line->ChangeLinearColorRGBA(UIACTIONFLAG_HALFSINESLOW, 0, LINE_OUT, 0.0f, 0.0f, 0.0f, 0.0f);
    }
}

float OstrakUIPanelTheEnd::SummarySeconds(int lines)
{
    // The last line starts after lines - 1 steps and needs 3 s more. Two lines end at 4 + 3 = 7 s,
    // which is the minimum anyway; three lines end at 8 + 3 = 11 s, so the page stays for 11. With
    // no lines the minimum applies.
    const float lastGone = lines > 0 ? LINE_STEP * float(lines - 1) + LINE_IN + LINE_OUT : 0.0f;
    return lastGone > SUMMARY_SECONDS ? lastGone : SUMMARY_SECONDS;
}

void OstrakUIPanelTheEnd::Update()
{
    // Once a close is pending this branch is no longer entered, so neither the question nor the
    // end log is opened by a panel that is on its way out.
    if (gGame.GameTimer.GetElapsedGameTime(OpenTime) > SummarySeconds(SummaryTexts.Size()) && !IsClosePending())
    {
        if (!gOstrakGlobalState.Victory && !ContinueAsked)
        {
            // Set before the box opens, so a later Update goes past the question to the end log.
            // The parameters are a member because the box is given their address and they have to
            // outlive this call. Assigning a fresh object first drops whatever an earlier use left
            // in them.
            ContinueAsked = true;
            ContinueParams = OstrakMessageBoxParams();
            ContinueParams.Kind = OstrakMessageBoxParams::KIND_YES_NO;
            ContinueParams.Message = NameString("UI/Karvessa/ContinueBox");
            ContinueParams.Callback = &OstrakUIPanel::ChildPanelClosed;
            ContinueParams.CallbackTarget = SafePointer<SafePointerRoot>(this);
            GameConsole::Print(0, 0, "TheEnd: asks whether to go back to the last saved day");
            OpenPanel("MessageBox", &ContinueParams);
            return;
        }
        GameConsole::Print(0, 0, "TheEnd: the end log opens");
        gOstrakGameDelegate.OpenUIPanel("EndLog", nullptr, true);
        gOstrakMusicDirector.PlayRadio();
    }
    OstrakUIPanel::Update();
}

void OstrakUIPanelTheEnd::OnChildPanelClosed(const UIEvent& event)
{
    // Any answer but 1 changes nothing here. ContinueAsked is already set, so the next Update that
    // finds the time up opens the end log.
    if (event.UserValue != 1)
        return;
    GameConsole::Print(0, 0, "TheEnd: back to the last saved day");
    if (QVOstrakGamerProfile* profile = gOstrakGameDelegate.GetLoggedInProfile())
        profile->LoadEditionSavesFromCloud(false);
    // The cast relies on the state registered as "Game" being an OstrakGameStateGame. BeginGame is
    // skipped when that state is not in a game, but the scene switch to the town follows either
    // way.
    OstrakGameStateBase* state = gOstrakGameDelegate.FindGameState(NameString("Game"));
    if (state && state->IsInGame())
        static_cast<OstrakGameStateGame*>(state)->BeginGame(false);
    CloseAndSwitchScene(gOstrakGlobalState.TownName.GetTextSafe());
}

// ---------------------------------------------------------------------------
// The end log

OstrakUIPanelEndLog::~OstrakUIPanelEndLog() { DestroyPhotoEnvelope(); }

void OstrakUIPanelEndLog::DestroyPhotoEnvelope()
{
    // Works when there is no envelope or when it has already gone, so both the destructor and
    // CreatePhotoEnvelope can call it without a test.
    if (ColorEnvelopeEntity* envelope = PhotoEnvelope.Get())
        gEntityManager.DestroyEntity(envelope);
    PhotoEnvelope = nullptr;
}

// The photo filter's envelope: an entity of the configured template, kept
// only when it plays a colour envelope (any other entity goes at once, and
// the filter keeps its recipe colour).
void OstrakUIPanelEndLog::CreatePhotoEnvelope()
{
    // A second Init would otherwise leave the first envelope entity behind with nothing pointing
    // to it.
    DestroyPhotoEnvelope();
    const NameString& name = gOstrakGraphicsConfig.PhotoEffectEndLogEnvelope;
    if (name.IsEmpty())
        return;
    Entity* entity = gEntityManager.CreateEntityInGame(name.GetText(), nullptr, Matrix::ONE, 0);
    if (!entity)
        return;
    if (dynamic_cast<ColorEnvelopeEntity*>(entity))
    {
        PhotoEnvelope = static_cast<ColorEnvelopeEntity*>(entity);
        GameConsole::Print(0, 0, "EndLog: the photo filter plays %s", name.GetText());
        return;
    }
    GameConsole::Print(0, 0, "EndLog: %s is no colour envelope; the photo filter keeps its colour", name.GetText());
    entity->DeleteMe();
}

void OstrakUIPanelEndLog::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    // The entry is measured before the slide's children are deleted, because the entries are made
    // from the slide's own sub recipe and the sample element may go with them. PlaceEntries later
    // spaces the log with these sizes.
    const Vector entry = RecipeSize(Find(root, "ENTRY"));
    EntryWidth = entry.x;
    EntryHeight = entry.y;
    Slide = Find(root, "SLIDE");
    if (UIElement* slide = Slide.Get())
    {
        const Vector size = RecipeSize(slide);
        SlideWidth = size.x;
        SlideHeight = size.y;
        slide->DeleteChildren();
        if (!slide->IsVisibleFlag())
            slide->SetVisible(true);
    }
    PhotoFilter = Find(root, "PHOTO_FILTER");
    UIElement* bg = Find(root, "BG");
    // Kept only if it is a picture, since Open and Update cast it without another test. If it is
    // dropped, BackgroundHeight becomes 0, and Update checks for that before dividing.
    Background = bg && bg->IsUIPicture() ? bg : nullptr;
    BackgroundHeight = RecipeSize(Background.Get()).y;
    Summary = Find(root, "SUMMARY");
    FadeTime = 5.0f;
    TransitionTime = 4.0f;
    // The cover is shown with no blend time, so the panel starts hidden behind it until
    // PlayOpenSound lifts it.
    if (UIElement* fade = Find(root, "FADE"))
        fade->ShowAndBlendIn(UIACTIONFLAG_LINEAR, 0, 0.0f);
    CreatePhotoEnvelope();
    if (root)
        root->BindButtonHandler("BUTTON_OK", this, &OnOkButton, UIEVENT_CLICK, 0, true);
    SetBackHandler(static_cast<Handler>(&OstrakUIPanelEndLog::OkHandler));
    SetAcceptHandler(static_cast<Handler>(&OstrakUIPanelEndLog::OkHandler));
}

void OstrakUIPanelEndLog::OnOkButton(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelEndLog*>(panel)->OnOk();
}

void OstrakUIPanelEndLog::OkHandler(void* argument)
{
    (void)argument;
    OnOk();
}

void OstrakUIPanelEndLog::OnOk()
{
    // The button, the back and accept handlers and the gamepad all end here. The first press
    // during the scroll jumps to the fates, and the next one closes. Running is cleared first so
    // that Update stops scrolling and cannot start the summary a second time.
    if (Running)
    {
        Running = false;
        ShowSummary(true);
        return;
    }
    if (!IsClosePending())
        BeginClose(nullptr);
}

void OstrakUIPanelEndLog::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    ScrollY = 0.0f;
    CursorY = 0.0f;
    SummaryShown = false;
    if (UIElement* bg = Background.Get())
        static_cast<UIPicture*>(bg)->SetTextureMapping(0.0f, 0.0f, 0.0f, 1.0f);
    // The panel reads these entries during Open and neither keeps nor deletes them.
    DynArray<OstrakDiaryEntry*> entries, fates;
    gOstrakDiary.BuildEndLog(entries);
    gOstrakDiary.BuildEndLogFates(fates);
    if (UIElement* slide = Slide.Get())
        slide->DeleteChildren();
    // This also sets RemainingTime, so it has to be done before Running lets Update count it down.
    PlaceEntries(entries);
    BuildFates(fates);
    Running = true;
    if (UIElement* summary = Summary.Get())
        summary->BlendOutAndHide(UIACTIONFLAG_LINEAR, 0, true, 0.0f);
    gOstrakMusicDirector.PlayMusicEntry(NameString(gOstrakGlobalState.Victory ? "EndLogPositive" : "EndLog"));
    GameConsole::Print(0, 0, "EndLog: %d entries, %d fates, %.2f s of scrolling", entries.Size(), fates.Size(),
                       double(RemainingTime));
}

void OstrakUIPanelEndLog::PlaceEntries(const DynArray<OstrakDiaryEntry*>& entries)
{
    UIElement* slide = Slide.Get();
    const bool small = gOstrakGameDelegate.IsPhoneLayout();
    // The first entry starts below the slide's height and is carried up into view. CursorY is the
    // top of the next entry and, after the loop, the whole distance to scroll.
    CursorY = small ? SlideHeight : SlideHeight + 200.0f;
    EntryCount = 0;
    for (int i = 0; i < entries.Size(); ++i)
    {
        UIElement* element = slide ? slide->CreateElementFromSubRecipe("ENTRY") : nullptr;
        if (!element)
            break;
        ++EntryCount;
        if (small)
        {
            element->SetPositionXYZ(100.0f, CursorY, 0.0f);
            CursorY += EntryHeight + ENTRY_GAP;
            if (i % 2 == 1)
                element->ApplyRecipePreset("RIGHT", true, 0, 0, false, false, 0.0f);
        }
        else
        {
            // Entries alternate between two columns around the middle, 50 units away plus up to 19
            // at random. With a slide 1920 wide, entries 400 wide and an offset of 60, an even
            // entry starts at 960 - 400 - 60 = 500 and an odd one at 1020.
            const float offset = 50.0f + float(gRandomSeed.MultiplyCarryRandom() % 20);
            const float x = i % 2 == 0 ? SlideWidth * 0.5f - EntryWidth - offset : SlideWidth * 0.5f + offset;
            element->SetPositionXYZ(x, CursorY, 0.0f);
            const float angle = 5.0f + float(gRandomSeed.MultiplyCarryRandom() % 10);
            if (UIElement* rotation = element->FindElementByName("ROTATION"))
                rotation->SetRotationZ(i % 2 == 0 ? -angle : angle);
            GameConsole::Print(0, 0, "EndLog: entry %d at (%.0f, %.0f), turned %.0f", i, double(x), double(CursorY),
                               double(i % 2 == 0 ? -angle : angle));
            // A right entry begins 30 units below the end of the left one, and the next left entry
            // 30 units above the end of the right one. With entries 300 high the steps are 330 and
            // 270, so a pair always takes 600.
            CursorY += i % 2 == 0 ? EntryHeight + ENTRY_GAP : EntryHeight - ENTRY_GAP;
        }
        slide->AddChild(element);
        FillEntry(element, *entries[i]);
    }
    // A velocity of zero or less counts as 1 here, which keeps the division finite. With CursorY
    // at 1880 and a velocity of 40 the scroll lasts 47 s.
    const float velocity = gOstrakDiaryConfig.EndLogVelocity > 0.0f ? gOstrakDiaryConfig.EndLogVelocity : 1.0f;
    RemainingTime = CursorY / velocity;
}

void OstrakUIPanelEndLog::FillEntry(UIElement* element, const OstrakDiaryEntry& entry)
{
    DynArray<char16_t> text;
    entry.GetEndLogTitle(text);
    SetWide(FindText(element, "TITLE"), text);
    text.Reset();
    entry.GetEndLogText(text);
    SetWide(FindText(element, "DESCRIPTION"), text);
    const OstrakTextureData* picture = entry.GetEndLogPicture();
    // An entry without a picture passes an empty name, which clears the recipe's texture.
    SetPictureTexture(Find(element, "PICTURE"), picture ? picture->TextureName : NameString(),
                      picture ? picture->TextureTileData : Vector(0, 0, 1, 1));
    if (UITextBase* time = FindText(element, "TIME"))
    {
        StringReplacementContainer day;
        day.AddInt(NameString("Day"), int64_t(entry.Day));
        time->SetReplacementContainer(&day);
        time->SetLocalizedText("UI/DayNumber");
    }
    GameConsole::Print(0, 0, "EndLog: %s of day %u%s", entry.GetKindName(), entry.Day,
                       picture && !picture->TextureName.IsEmpty() ? ", with a picture" : "");
}

void OstrakUIPanelEndLog::BuildFates(const DynArray<OstrakDiaryEntry*>& fates)
{
    UIElement* layout = Find(Summary.Get(), "LAYOUT");
    if (!layout || !layout->IsUILayout())
        return;
    // Modules of an earlier opening are removed, or the fates would be listed twice.
    layout->DeleteChildren();
    const bool small = gOstrakGameDelegate.IsPhoneLayout();
    for (int i = 0; i < fates.Size(); ++i)
    {
        const OstrakDiaryEntry& entry = *fates[i];
        UIElement* module = layout->CreateElementFromSubRecipe("MODULE");
        if (!module)
            break;
        UIElement* content = module->FindElementByName("CONTENT");
        // The stack is placed once, when the first module gives its height. With a summary 1000
        // high and three modules of 200, y is 500 - 300 = 200, which centres the 600 units; on a
        // phone it is 500 - 600 = -100. The value is computed afresh and written to recipe and
        // element alike, so reopening does not make it drift.
        if (i == 0)
        {
            const float moduleHeight = RecipeSize(module).y;
            const float summaryHeight = RecipeSize(Summary.Get()).y;
            Vector position = layout->GetRecipe()->Position;
            position.y = summaryHeight * 0.5f - moduleHeight * float(fates.Size()) * (small ? 1.0f : 0.5f);
            layout->GetRecipe()->Position = position;
            layout->SetPositionXYZ(position.x, position.y, position.z);
        }
        if (content && content->GetRecipe())
        {
            // Each module's content is shifted 10 to 59 units, even ones to the left and odd ones
            // to the right. The shift starts from the recipe's position, so it does not add up.
            const float h = float(gRandomSeed.MultiplyCarryRandom() % 50);
            const Vector p = content->GetRecipe()->Position;
            content->SetPositionXYZ(p.x + (i % 2 == 1 ? h + 10.0f : -(h + 10.0f)), p.y, p.z);
        }
        const OstrakPersonalInfo* character = gOstrakDiary.FindCharacterByName(entry.DwellerName);
        const int kind = entry.GetKind();
        // Other kinds get an empty string instead of null, so the comparisons below can run and
        // simply fail.
        const char* effect = kind == OSTRAK_DIARY_TRAUMA ? entry.GetSubId() : "";
        const bool left = std::strcmp(effect, "LeftShelter") == 0 || std::strcmp(effect, "LeftAndRobbedShelter") == 0;
        const bool childLeft = std::strcmp(effect, "ChildLeft") == 0 || std::strcmp(effect, "ProtectorLeft") == 0;
        const bool runAway = kind == OSTRAK_DIARY_DWELLERANGRY && std::strcmp(entry.GetSubId(), "RunAway") == 0;
        const bool died = kind == OSTRAK_DIARY_DWELLERDIED || kind == OSTRAK_DIARY_KV1_DWELLERDIED;
        UIElement* portrait = Find(module, "PORTRAIT");
        // The departures recorded as traumas must be caught here, because the next branch takes
        // every remaining trauma. Without a known character the portrait is cleared.
        if (character && (kind == OSTRAK_DIARY_WARENDED || left || childLeft || runAway))
            SetPictureTexture(portrait, character->PortraitTextureName, character->PortraitTextureTileData);
        else if (character && (died || kind == OSTRAK_DIARY_TRAUMA))
            SetPictureTexture(portrait, character->GetPortraitTextureName(), character->PortraitTextureTileData);
        else
            SetPictureTexture(portrait, NameString(), Vector(0, 0, 1, 1));

        const OstrakBioLogSettingsEntry* settings = character ? OstrakFindBioLogSettings(character->BioLogID) : nullptr;
        NameString key;
        uint32_t listener = 2;
        StringReplacementContainer names;
        // An ended war brings its own text key; all other fates need the character's settings, and
        // without them the key stays empty. The casts rely on the kind: childLeft can be true only
        // for a trauma entry, since effect is empty otherwise.
        if (kind == OSTRAK_DIARY_WARENDED)
            key = static_cast<const OstrakDiaryEntryWarEnded&>(entry).Ending;
        else if (settings && died)
            key = settings->EndLogDeathLocalizedText;
        else if (settings && std::strcmp(effect, "Suicide") == 0)
            key = settings->EndLogSuicideLocalizedText;
        else if (settings && (left || runAway))
            key = settings->EndLogLeftLocalizedText;
        else if (settings && childLeft)
        {
            key = settings->EndLogChildLeftLocalizedText;
            const auto& trauma = static_cast<const OstrakDiaryEntryTraumaEffect&>(entry);
            if (const OstrakPersonalInfo* other = gOstrakDiary.FindCharacterByName(trauma.OtherDwellerName))
            {
                DynArray<char16_t> name;
                other->GetDisplayName(name);
                name.Add(0);
                names.AddWideText(NameString("OtherCharacterName"), name.GetData());
                listener = other->IsMale ? 0 : 1;
            }
        }
        if (character)
        {
            DynArray<char16_t> name;
            character->GetDisplayName(name);
            name.Add(0);
            names.AddWideText(NameString("CharacterName"), name.GetData());
        }
        if (UITextBase* description = FindText(module, "DESCRIPTION"))
        {
            // Both genders are passed as 0 for male, 1 for female and 2 when there is no character
            // to ask.
            const uint32_t speaker = character ? (character->IsMale ? 0u : 1u) : 2u;
            const char16_t* text =
                !key.IsEmpty() && gStringManager
                    ? gStringManager->GetStringForLanguage(key.GetText(), int(speaker), int(listener),
                                                           LANGUAGE_CURRENT, nullptr, true, false)
                    : nullptr;
            // With no key or no string found, out stays empty and SetWide blanks the recipe's
            // placeholder text.
            DynArray<char16_t> out;
            if (text)
                names.Substitute(out, text);
            SetWide(description, out);
            GameConsole::Print(0, 0, "EndLog: fate of %s: %s%s", entry.DwellerName.GetTextSafe(),
                               key.IsEmpty() ? "-" : key.GetTextSafe(), text ? "" : " (no text)");
        }
        layout->AddChild(module);
    }
    static_cast<UILayout*>(layout)->RequestLayout();
}

void OstrakUIPanelEndLog::Update()
{
    const float dt = gGame.GameTimer.GetElapsedGameTime();
    // Handled before the scroll, so a press that skips takes effect in this same frame.
    if (gGame.Input && TakeGamepadActionPress(14, *gGame.Input))
        OnOk();
    if (Running)
    {
        const float half = TransitionTime * 0.5f;
        // True in one frame only: the one in which the countdown passes the halfway point of the
        // transition. With half at 2 s and dt at 0.016, 2.01 s left gives 0.01 and fires; the next
        // frame has 1.994 s left and the difference is negative. The test at zero below works the
        // same way.
        if (RemainingTime - half >= 0.0f && RemainingTime - half < dt)
        {
            if (UIElement* fade = Find(Root.Get(), "FADE"))
                fade->ShowAndBlendIn(UIACTIONFLAG_HALFSINE, 0, half);
            if (UIElement* slide = Slide.Get())
                slide->BlendOutAndHide(UIACTIONFLAG_HALFSINE, 0, false, half);
            GameConsole::Print(0, 0, "EndLog: the slide fades with %.2f s left", double(RemainingTime));
        }
        if (RemainingTime >= 0.0f && RemainingTime < dt)
        {
            Running = false;
            ShowSummary(false);
        }
        if (RemainingTime > 0.0f)
        {
            const float velocity = gOstrakDiaryConfig.EndLogVelocity;
            ScrollY -= dt * velocity;
            if (UIElement* slide = Slide.Get())
                slide->SetPositionXYZ(0.0f, ScrollY, 0.0f);
        }
        if (UIElement* bg = Background.Get())
        {
            // The background follows the scroll and repeats: floor leaves the fraction in the
            // range from 0 up to 1. At ScrollY -2500 with a height of 1000, 2.5 becomes 0.5.
            float v = BackgroundHeight > 0.0f ? -ScrollY / BackgroundHeight : 0.0f;
            v -= std::floor(v);
            static_cast<UIPicture*>(bg)->SetTextureMapping(0.0f, v, 0.0f, 1.0f);
        }
        RemainingTime -= dt;
    }
    // This stands outside the Running block, so the filter's colour goes on changing while the
    // fates are shown.
    if (ColorEnvelopeEntity* envelope = PhotoEnvelope.Get())
    {
        Vector color;
        envelope->GetLinearColor(color);
        if (UIElement* filter = PhotoFilter.Get())
            filter->SetLinearColor(color);
        envelope->Advance(dt);
    }
    OstrakUIPanel::Update();
}

void OstrakUIPanelEndLog::ShowSummary(bool skip)
{
    UIElement* fade = Find(Root.Get(), "FADE");
    // When the scroll runs out by itself, Update has already started the cover and the slide's
    // fade half a transition earlier. A skip has had neither, so both are done here in a fraction
    // of a second before the cover is lifted again.
    if (skip)
    {
        if (fade)
            fade->ShowAndBlendIn(UIACTIONFLAG_LINEAR, 0, SKIP_FADE);
        if (UIElement* slide = Slide.Get())
            slide->BlendOutAndHide(UIACTIONFLAG_LINEAR, 0, false, SKIP_FADE);
    }
    if (UIElement* summary = Summary.Get())
        summary->ShowAndBlendIn(UIACTIONFLAG_INVHALFSINE, 0, TransitionTime * 0.5f);
    if (fade)
        fade->BlendOutAndHide(UIACTIONFLAG_INVHALFSINE, 0, false, TransitionTime);
    SummaryShown = true;
    GameConsole::Print(0, 0, "EndLog: the fates are shown%s", skip ? " (skipped)" : "");
}

void OstrakUIPanelEndLog::BeginClose(void* argument)
{
    gOstrakGameDelegate.GameStartLock = false;
    // The log's music is stopped before the radio starts, so the stop does not hit the radio.
    gOstrakMusicDirector.StopMusic(-1, 0.0f);
    gOstrakMusicDirector.PlayRadio();
    OstrakUIPanel::BeginClose(argument);
    GameConsole::Print(0, 0, "EndLog: closed, back to the menu");
    gGame.SwitchScene(gOstrakMainParams.MenuSceneName.GetTextSafe(), 0, 255, nullptr);
}

void OstrakUIPanelEndLog::PlayOpenSound()
{
    if (UIElement* fade = Find(Root.Get(), "FADE"))
        fade->BlendOutAndHide(UIACTIONFLAG_INVHALFSINE, 0, false, FadeTime);
}

void OstrakUIPanelEndLog::PlayCloseSound()
{
    if (UIElement* fade = Find(Root.Get(), "FADE"))
        fade->ShowAndBlendIn(UIACTIONFLAG_INVHALFSINE, 0, FadeTime);
}
