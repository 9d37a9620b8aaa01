#include "Engine/UI/UIElement.h"

#include "Core/Memory.h"
#include "Engine/UI/UIAction.h"

UIElement::~UIElement() { RemoveAllActions(~0u); }

void UIElement::PostAction(UIAction* action)
{
    if (!action)
        return;
    if (!BR_CHECK(action->Channel < UIACTION_CHANNEL_COUNT))
    {
        delete action;
        return;
    }
    Actions.Add(action);
}

void UIElement::RemoveAllActions(uint32_t channelMask)
{
    for (int i = Actions.Size() - 1; i >= 0; --i)
    {
        if ((channelMask >> Actions[i]->Channel) & 1u)
        {
            delete Actions[i];
            Actions.Remove(i);
        }
    }
}
