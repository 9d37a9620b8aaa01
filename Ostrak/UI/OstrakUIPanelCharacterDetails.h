// The "CharacterDetails" panel's opening record: the character to show and,
// from the small character select, its list of five characters ([0] the big
// frame's, [1] to [4] the slots'), null from openers without a list. The
// opener keeps the list alive while the panel is open.
#pragma once

#include "Core/SafePointer.h"
#include "Ostrak/Entities/OstrakGameEntity.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakUIPanelCharacterDetailsParams : public OstrakUIPanelParams
{
public:
    SafePointer<OstrakGameEntity>* Characters = nullptr;
    OstrakGameEntity* Entity = nullptr;
};
