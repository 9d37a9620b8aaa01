#include "Engine/UI/UIAction.h"

#include "Core/SimpleStringHelpers.h"

UIActionTextSmooth::UIActionTextSmooth(uint32_t mode, const char16_t* text, uint32_t channel, uint32_t flags,
                                       float duration)
    : UIAction(channel, flags, duration), Mode(mode)
{
    if (mode == MODE_FADEIN && text)
    {
        SimpleStringHelpers::AppendWide(Text, text);
        Text.Add(0);
    }
}
