/*
 * Shows one character in a HUD box: name, biography, skills, a blinking portrait, a list of states
 * and a details button. SetEntity does the work needed once per character and ends in
 * RefreshParameters, which does the recurring work: it advances the photo filter, rebuilds the
 * state text, counts down to the next blink and follows the bio-log indicator. Texts go out
 * through gUIProperties under "SelectedEntity_" names, while pictures and number fields are
 * elements found by name and skipped when absent. The state text is built in one buffer shared by
 * all boxes.
 */
#include "Ostrak/UI/OstrakUICharacterInfoBox.h"

#include <cstdio>

#include "Core/RandomSeed.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/StringManager.h"
#include "Engine/Scene/EntityManager.h"
#include "Engine/UI/UIProperties.h"
#include "Ostrak/Data/OstrakGraphicsConfig.h"
#include "Ostrak/Entities/OstrakEventPayloads.h"
#include "Ostrak/Entities/OstrakEvents.h"
#include "Ostrak/Entities/OstrakPersonalInfo.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/UI/OstrakHudScreen.h"
#include "Ostrak/UI/OstrakUIPanelCharacterDetails.h"

namespace
{
constexpr uint32_t CURRENT_LANGUAGE = 14;
constexpr float BLINK_CLOSED_TIME = 0.07f;
constexpr float BLINK_OPEN_TIME = 0.0015f;
constexpr float NEW_BIO_TEXT_TIME = 1.0f;

// Each refresh clears and refills this buffer, so a reader must not keep its data pointer across
// refreshes. When no character is shown it is left empty, without a terminating zero.
DynArray<char16_t>& StateList()
{
    static DynArray<char16_t> list(128);
    return list;
}

// Between 7 and 9 seconds from the game's generator.
float NextBlinkTime() { return 8.0f + (2.0f * gRandomSeed.CongruentialRandom() - 1.0f); }

OstrakItemEntity* AsItemEntity(Entity* entity)
{
    // The type is checked against the template register first, because the static_cast below
    // checks nothing itself.
    if (!entity || !TemplateRegister::GetInstance().IsA(entity->GetTypeId(), OSTRAK_ENTITY_ITEMENTITY))
        return nullptr;
    return static_cast<OstrakItemEntity*>(entity);
}

// The text of the id in the configured language and the gender's form
// (female when set); null when the table lacks it.
const char16_t* Localized(const char* id, bool female, bool reportMissing)
{
    // Callers pass reportMissing as false where a missing key is an ordinary outcome, such as a
    // parameter level without a text, and true for the skills text.
    if (!gStringManager)
        return nullptr;
    return gStringManager->GetStringForLanguage(id, female ? 1 : 0, 2, CURRENT_LANGUAGE, nullptr, true,
                                                reportMissing);
}

// Copies no terminating zero, so pieces can be joined; the caller adds one zero after the last
// piece. The text must not be null.
void Append(DynArray<char16_t>& list, const char16_t* text)
{
    for (; *text; ++text)
        list.Add(*text);
}

void AppendAscii(DynArray<char16_t>& list, const char* text)
{
    for (; *text; ++text)
        list.Add(char16_t(static_cast<unsigned char>(*text)));
}

UITextBase* FindText(UIElement* root, const char* name)
{
    UIElement* element = root ? root->FindElementByName(name) : nullptr;
    return element && element->IsUITextBase() ? static_cast<UITextBase*>(element) : nullptr;
}

UIPicture* FindPicture(UIElement* root, const char* name)
{
    UIElement* element = root ? root->FindElementByName(name) : nullptr;
    return element && element->IsUIPicture() ? static_cast<UIPicture*>(element) : nullptr;
}

void SetPortrait(UIPicture* picture, const NameString& texture, const Vector& tile)
{
    if (!picture)
        return;
    picture->SetTexture(texture.GetTextSafe());
    // The conversion drops fractions, so 3.9 becomes 3. The components must not be negative, as a
    // float below the unsigned range has no defined result.
    picture->SetTextureTile(uint32_t(tile.x), uint32_t(tile.y), uint32_t(tile.z), uint32_t(tile.w));
}

bool IsFemale(OstrakItemEntity& character, OstrakPersonalInfo& info)
{
    // The answer is read straight after the call, so the handler has to fill info before SendEvent
    // returns. Callers also use the filled info afterwards.
    character.GetHost().SendEvent(OSTRAK_EVENT_GETPERSONALINFO_SIMPLE, &info, true);
    return !info.IsMale;
}

void ShowNewBioText(OstrakHudScreen* owner, bool show)
{
    // The box's HUD, else the running game's.
    if (OstrakHudScreen* hud = owner ? owner : gOstrakGameDelegate.GetGameHud())
        hud->ShowNewBioText(show, NEW_BIO_TEXT_TIME);
}
}  // namespace

OstrakUICharacterInfoBox::OstrakUICharacterInfoBox(UIElement* root, OstrakHudScreen* owner) : Owner(owner), Root(root)
{
    // Without a root the element pointers stay empty and no button is bound, but the blink timer
    // and the envelope are still set up.
    if (root)
    {
        NAME = FindText(root, "NAME");
        PORTRAIT_PARENT = root->FindElementByName("PORTRAIT_PARENT");
        PHOTO_FILTER = root->FindElementByName("PHOTO_FILTER");
        PORTRAIT = FindPicture(root, "PORTRAIT");
        root->BindButtonHandler("BUTTON_DETAILS", this, &OstrakUICharacterInfoBox::OnDetailsButton, UIEVENT_ACTION, 0,
                                false);
    }
    NewBioShown = 0;
    BlinkTimer = NextBlinkTime();
    CreatePhotoFilterEnvelope();
}

OstrakUICharacterInfoBox::~OstrakUICharacterInfoBox() = default;

const DynArray<char16_t>& OstrakUICharacterInfoBox::GetStateList() { return StateList(); }

void OstrakUICharacterInfoBox::CreatePhotoFilterEnvelope()
{
    // Cleared first, so that each early return below leaves no envelope. The old entity is not
    // destroyed here; SetEntity does that before it calls.
    PhotoFilterEnvelope = nullptr;
    const NameString& name = gOstrakGraphicsConfig.PhotoEffectCharacterPortraitEnvelope;
    if (name.IsEmpty())
        return;
    Entity* entity = gEntityManager.CreateEntityInGame(name.GetText(), nullptr, Matrix::ONE, 0);
    if (!entity)
        return;
    // The configured name may belong to another kind of entity; such an entity is deleted at once
    // instead of being left in the game unused.
    if (entity->GetTypeId() == ENTITY_COLOR_ENVELOPE)
        PhotoFilterEnvelope = static_cast<ColorEnvelopeEntity*>(entity);
    else
        entity->DeleteMe();
}

void OstrakUICharacterInfoBox::SetEntity(Entity* entity)
{
    OstrakItemEntity* character = AsItemEntity(entity);
    if (!character)
    {
        // The refresh still runs without a character: it empties the state list and keeps the
        // photo filter moving.
        Shown = nullptr;
        RefreshParameters();
        return;
    }
    Shown = character;
    OstrakPersonalInfo info;
    const bool female = IsFemale(*character, info);

    DynArray<char16_t> name;
    info.GetDisplayName(name);
    gUIProperties.SetWideText(NameString("SelectedEntity_Name"), name.GetData());
    gUIProperties.SetLocalizedText(NameString("SelectedEntity_Bio"), info.Bio);

    if (UIElement* parent = PORTRAIT_PARENT.Get())
    {
        SetPortrait(FindPicture(parent, "PORTRAIT"), info.PortraitTextureName, info.PortraitTextureTileData);
        SetPortrait(FindPicture(parent, "PORTRAIT_CLOSED"), info.GetPortraitTextureName(),
                    info.PortraitTextureTileData);
    }

    const char16_t* skills = Localized(info.SkillsTxt.GetTextSafe(), female, true);
    // A missing text is written as an empty one, otherwise the skills of the character shown
    // before would remain.
    gUIProperties.SetWideText(NameString("SelectedEntity_Skills"), skills ? skills : u"");

    // Must come before CreatePhotoFilterEnvelope, which drops the pointer. Each character thus
    // gets an envelope entity of its own.
    if (ColorEnvelopeEntity* old = PhotoFilterEnvelope.Get())
        gEntityManager.DestroyEntity(old);
    CreatePhotoFilterEnvelope();

    // Brings the state list up to date at once. Like any refresh, it also takes the frame time off
    // the blink timer.
    RefreshParameters();
}

void OstrakUICharacterInfoBox::RefreshParameters()
{
    DynArray<char16_t>& list = StateList();
    list.Clear();
    OstrakItemEntity* character = Shown.Get();
    if (OstrakHudScreen::GetDebugParams() && character && Root.Get())
    {
        OstrakPersonalInfo info;
        WriteDebugRows(*character, IsFemale(*character, info));
    }

    const float frameTime = gGame.GameTimer.GetElapsedGameTime();
    if (ColorEnvelopeEntity* envelope = PhotoFilterEnvelope.Get())
    {
        // The colour is read before the envelope advances, so a new envelope's starting colour is
        // shown too. This part needs no character.
        Vector color;
        envelope->GetLinearColor(color);
        if (UIElement* filter = PHOTO_FILTER.Get())
            filter->SetLinearColor(color);
        envelope->Advance(frameTime);
    }

    if (!character || !Root.Get())
        return;
    if (character->HasTag("DeadChildCare"))
        AppendDeadChildCare();
    else
        AppendStateList(*character);
    // The property takes zero-terminated text, and the Append helpers leave the zero out.
    list.Add(0);
    gUIProperties.SetWideText(NameString("SelectedEntity_StateList"), list.GetData());

    UpdatePortrait(frameTime);

    OstrakBioLogIndicator indicator;
    character->GetHost().SendEvent(OSTRAK_EVENT_UPDATEBIOLOGINDICATOR, &indicator, true);
    UIElement* details = Root.Get()->FindElementByName("BUTTON_DETAILS");
    // NewBioShown remembers what was last shown, so the button and the text change only when the
    // indicator does and not on every refresh. It is kept across SetEntity: switching between two
    // characters that both have the indicator set triggers nothing.
    if (indicator.Value && !NewBioShown)
    {
        if (details)
            details->Show();
        NewBioShown = 1;
        const char* timeline = gOstrakGameDelegate.GetTimelineName();
        // The timeline name may be null, hence the test before the comparison. Only this timeline
        // announces a new biography, while the branch below hides the text in any timeline.
        if (timeline && NameString(timeline) == NameString("KV_Story1"))
            ShowNewBioText(Owner, true);
    }
    else if (!indicator.Value && NewBioShown)
    {
        if (details)
            details->ApplyRecipePreset("PRESSED", true, 0, 0, false, false, 0.0f);
        NewBioShown = 0;
        ShowNewBioText(Owner, false);
    }
}

// Builds the list from two global counters instead of the character's parameters, using the female
// form of the texts. With feed 2 and cure 1 it gives the text of "Hungry/Levels/2" on one line,
// then that of "Sick/Levels/3" with the note behind it; with cure 2 the note is left out.
void OstrakUICharacterInfoBox::AppendDeadChildCare()
{
    DynArray<char16_t>& list = StateList();
    const int32_t feed = gOstrakGlobalState.KV1_BriselFeed;
    const int32_t cure = gOstrakGlobalState.KV1_BriselCure;
    if (feed > 0)
    {
        char key[1024];
        std::snprintf(key, sizeof(key), "CharacterParameters/Hungry/Levels/%d", feed);
        if (const char16_t* text = Localized(key, true, false))
        {
            Append(list, text);
            list.Add(u'\n');
        }
    }
    if (cure > 0)
    {
        if (const char16_t* text = Localized("CharacterParameters/Sick/Levels/3", true, false))
            Append(list, text);
        if (cure == 1)
        {
            list.Add(u' ');
            if (const char16_t* note = Localized("CharacterParameters/Sick/Notes/Meds_delayed_influence", true, false))
                Append(list, note);
        }
    }
}

void OstrakUICharacterInfoBox::AppendStateList(OstrakItemEntity& character)
{
    DynArray<char16_t>& list = StateList();
    OstrakPersonalInfo info;
    const bool female = IsFemale(character, info);
    const char* timeline = gOstrakGameDelegate.GetTimelineName();
    const bool story = timeline && NameString(timeline) == NameString("KV_Story1");
    static const NameString morale("Morale");
    UIElement* root = Root.Get();
    // The rows are copied: the notes may ask the character for more.
    const DynArray<OstrakItemParameterEntry> rows(character.Parameters);
    for (const OstrakItemParameterEntry& row : rows)
    {
        if (row.Name.IsEmpty() || !character.IsParameterListed(row.Name))
            continue;
        char key[1024];
        std::snprintf(key, sizeof(key), "Field%s", row.Name.GetText());
        UITextBase* field = FindText(root, key);
        // A row without a matching element in the layout is skipped altogether, so its level text
        // and notes do not reach the list either.
        if (!field)
            continue;
        // The buffer is reused for the field's text: value 37.5 at level 2 gives "37.50 [2]".
        std::snprintf(key, sizeof(key), "%.2f [%d]", double(row.Value), row.Level);
        field->SetText(key);

        // A fragmented row has texts of its own: "Hungry" at level 2 looks up
        // "CharacterParameters/Hungry/Levels/2_f" instead of ".../2".
        std::snprintf(key, sizeof(key),
                      row.FragmentedState ? "CharacterParameters/%s/Levels/%d_f" : "CharacterParameters/%s/Levels/%d",
                      row.Name.GetText(), row.Level);
        if (const char16_t* text = Localized(key, female, false))
        {
            Append(list, text);
            if (story && row.Name == morale && row.Level >= 3)
            {
                list.Add(u'(');
                if (const char16_t* determined = Localized("CharacterParameters/Karvessa/Determined", female, false))
                    Append(list, determined);
                list.Add(u')');
            }
            // The result is not needed here, since the level text already calls for a line break.
            // In the branch below the notes stand alone, and the break is added only when the call
            // returns true.
            character.DescribeParameterNotes(list, row.Name, false);
            if (row.Name == morale)
                character.DescribeStimulantNote(list, row.Name);
            list.Add(u'\n');
        }
        else if (character.DescribeParameterNotes(list, row.Name, true))
        {
            list.Add(u'\n');
        }
    }
}

void OstrakUICharacterInfoBox::WriteDebugRows(OstrakItemEntity& character, bool female)
{
    UIElement* root = Root.Get();
    const DynArray<OstrakItemParameterEntry> rows(character.Parameters);
    DynArray<char16_t> line;
    for (const OstrakItemParameterEntry& row : rows)
    {
        if (row.Name.IsEmpty() || !character.IsParameterListed(row.Name))
            continue;
        char text[1024];
        std::snprintf(text, sizeof(text), "Field%s", row.Name.GetText());
        UITextBase* field = FindText(root, text);
        if (!field)
            continue;
        // One buffer serves all rows, so it is emptied for each. The line is wide because the
        // localised level text is: "37.50 [2]", then " - " and the text, or the numbers alone when
        // there is no text.
        line.Clear();
        std::snprintf(text, sizeof(text), "%.2f [%d]", double(row.Value), row.Level);
        AppendAscii(line, text);
        std::snprintf(text, sizeof(text),
                      row.FragmentedState ? "CharacterParameters/%s/Levels/%d_f" : "CharacterParameters/%s/Levels/%d",
                      row.Name.GetText(), row.Level);
        if (const char16_t* level = Localized(text, female, false))
        {
            AppendAscii(line, " - ");
            Append(line, level);
        }
        line.Add(0);
        field->SetTextWide(line.GetData());
    }
    // Stamina comes from its own getter, not from the parameter rows. The percentage is cut, not
    // rounded: a fraction of 0.5 prints 50%, and 0.999 prints 99%.
    if (UITextBase* stamina = FindText(root, "FieldStamina"))
    {
        float fraction = 0.0f;
        const float value = character.GetStamina(&fraction);
        char text[64];
        std::snprintf(text, sizeof(text), "%.2f [%d%%]", double(value), int(fraction * 100.0f));
        stamina->SetText(text);
    }
}

void OstrakUICharacterInfoBox::UpdatePortrait(float frameTime)
{
    BlinkTimer -= frameTime;
    if (BlinkTimer >= 0.0f)
        return;
    if (UIElement* parent = PORTRAIT_PARENT.Get())
    {
        // One blink is this sequence: the closed preset, a wait on the parent and each direct
        // child, then the open preset. The order of the calls matters, as the wait has to stand
        // between the two presets.
        parent->ApplyRecipePreset("CLOSED", true, 0, 0, false, false, 0.0f);
        parent->Wait(0, 0, BLINK_CLOSED_TIME);
        for (UIElement* child = parent->GetFirstChild(); child; child = child->GetNextSibling())
            child->Wait(0, 0, BLINK_CLOSED_TIME);
        parent->ApplyRecipePreset("PORTRAIT", true, 0, 0, false, false, BLINK_OPEN_TIME);
    }
    // Restarted from a fresh random time, so any overshoot below zero is discarded. This also
    // happens without a portrait parent.
    BlinkTimer = NextBlinkTime();
}

// Shows exactly one of the two groups when both exist. RefreshParameters does not touch their
// visibility, so this has to be called after the debug flag changes.
void OstrakUICharacterInfoBox::ShowDebugParams()
{
    UIElement* root = Root.Get();
    if (!root)
        return;
    const bool on = OstrakHudScreen::GetDebugParams();
    if (UIElement* retail = root->FindElementByName("RetailParams"))
        retail->SetVisible(!on);
    if (UIElement* debug = root->FindElementByName("DebugParams"))
        debug->SetVisible(on);
}

void OstrakUICharacterInfoBox::OnDetailsButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    // The agent is the box itself, as passed to BindButtonHandler in the constructor, which makes
    // this cast valid.
    OstrakUICharacterInfoBox* self = static_cast<OstrakUICharacterInfoBox*>(agent);
    OstrakUIPanelCharacterDetailsParams params;
    params.Entity = self->Shown.Get();
    params.Characters = nullptr;
    // The parameters live on the stack, so their address must not be kept beyond this call. Their
    // entity is null when no character is shown.
    gOstrakGameDelegate.OpenUIPanel("CharacterDetails", &params, true);
    // NewBioShown stays as it is, so the next refresh does not bring the text back while the
    // indicator is still set.
    ShowNewBioText(self->Owner, false);
}
