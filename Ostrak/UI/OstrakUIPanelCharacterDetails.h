// The "CharacterDetails" panel: the biography page of one character, opened
// by the information box's details button, the HUD and the small character
// select with an OstrakUIPanelCharacterDetailsParams. It keeps the character
// it shows and answers it as its result when it stops being active, so that
// the small select follows the character shown last. Game thread only.
#pragma once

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
    // The base's, then the close button "CLOSE_BTN" closes the panel (also
    // from the gamepad's back, confirm and cancel actions).
    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // The base's, then the record's character becomes the one shown and its
    // list is kept (a record of another kind shows nobody).
    void Open(OstrakUIPanelParams* params) override;
    // Forgets the character list, then the base's.
    void BeginClose(void* argument) override;
    // The character shown (its address), 0 when none.
    uint64_t GetResult() override;

    OstrakGameEntity* GetCurrent() const { return Current.Get(); }
    SafePointer<OstrakGameEntity>* GetCharacters() const { return Characters; }

private:
    SafePointer<OstrakGameEntity> Current;
    SafePointer<OstrakGameEntity>* Characters = nullptr;
};
