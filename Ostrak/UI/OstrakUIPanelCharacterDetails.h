// The "CharacterDetails" panel: the biography page of one character, opened
// by the information box's details button, the HUD and the small character
// select with an OstrakUIPanelCharacterDetailsParams. It shows the
// character's portrait ("PORTRAIT"), name, skills and biography ("BIO" and
// the UI properties "SelectedEntity_Name", "SelectedEntity_Bio",
// "SelectedEntity_Skills"); with the small select's list the arrows
// "LEFT_BTN" and "RIGHT_BTN" step through its characters. The events the
// character remembers are listed in "LAYOUT", newest first, each an
// "EVENT_LAYOUT" made from the root's sub-recipe ("EVENT_ENTRY_TEXT",
// "EVENT_ENTRY_DATE", "STORY_EVENT_ENTRY"; preset "READ" or "NOT_READ"),
// and the text chosen for an event is kept in its memory record, so that it
// reads the same when shown again. The character's current states stand in
// "LAYOUT2": one row per parameter that has a level worth telling (a row
// named like the parameter, its "NAME" text the level's text), then the
// divider "LINE". It keeps the
// character it shows and answers it as its result when it stops being
// active, so that the small select follows the character shown last. Game
// thread only.
#pragma once

#include <cstdint>

#include "Core/NameString.h"
#include "Core/SafePointer.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/UI/OstrakUIPanel.h"

// The panel's opening record: the character to show and, from the small
// character select, its list of five characters ([0] the big frame's, [1] to
// [4] the slots'), null from openers without a list. The opener keeps the
// list alive while the panel is open.
class OstrakUIPanelCharacterDetailsParams : public OstrakUIPanelParams
{
public:
    SafePointer<OstrakGameEntity>* Characters = nullptr;
    OstrakGameEntity* Entity = nullptr;
};

class OstrakUIPanelCharacterDetails : public OstrakUIPanel
{
public:
    static constexpr int LIST_SIZE = 5;

    // Opens with "UI_CharBioPopup".
    OstrakUIPanelCharacterDetails();
    // The base's, then the close button "CLOSE_BTN" closes the panel (also
    // from the gamepad's back, confirm and cancel actions) and the arrows
    // step through the list.
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // The base's, then the record's character becomes the one shown and its
    // list is kept (a record of another kind shows nobody); the arrows show
    // only with a list whose second slot holds a living character.
    void Open(OstrakUIPanelParams* params) override;
    // Removes the event entries, forgets the character list, then the base's.
    void BeginClose(void* argument) override;
    // The character shown (its address), 0 when none.
    uint64_t GetResult() override;

    // "LEFT_BTN": the list's next slot character after the current one
    // (slot 4 wraps to 1; from the big frame's character, slot 1).
    void ShowNextCharacter();
    // "RIGHT_BTN": the nearest living character below the current one's
    // slot (from slot 1, from slot 4 down).
    void ShowPreviousCharacter();
    // Fills the page from the character's personal record.
    void ShowCharacter(OstrakGameEntity* character);
    // Removes every "EVENT_LAYOUT" below the root.
    void ClearEvents();
    // Lists the events the character remembers (see above).
    void FillEvents(OstrakGameEntity* character);
    // Fills "LAYOUT2" with the character's state rows; the height they take
    // (40 a row), 0 without any.
    int FillStateRows(OstrakGameEntity* character);
    // Whether a parameter at the level earns a state row: "Morale" away from
    // its usual level 1, any other above level 0.
    static bool StateRowShown(const NameString& parameter, int32_t level);

    OstrakGameEntity* GetCurrent() const { return Current.Get(); }
    SafePointer<OstrakGameEntity>* GetCharacters() const { return Characters; }

    // The list index shown after the current one, -1 for none: `next` walks
    // up with wrapping, else down to the first living entry.
    static int StepInList(SafePointer<OstrakGameEntity>* list, const OstrakGameEntity* current, bool next);
    // The biography's font size: one point below the recipe's except for
    // text languages 0, 1 and 15, whose glyphs need the full size.
    static uint32_t BioFontSize(uint32_t recipeSize, uint32_t language);

private:
    SafePointer<OstrakGameEntity> Current;
    SafePointer<OstrakGameEntity>* Characters = nullptr;
    SafePointer<UIElement> LeftButton;
    SafePointer<UIElement> RightButton;
    SafePointer<UIElement> Bio;
    SafePointer<UIElement> Portrait;
    // The biography's font as its recipe gives it.
    NameString BioFontName;
    uint32_t BioRecipeFontSize = 0;
};
