// UIAction: a timed change of one UI element (position, colour, text...),
// run on one of the element's four channels. Actions are posted to their
// element, which owns them until they end or are removed. Game thread only.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"

enum : uint32_t
{
    UIACTION_CHANNEL_COUNT = 4,
};

class UIAction
{
public:
    UIAction(uint32_t channel, uint32_t flags, float duration) : Channel(channel), Flags(flags), Duration(duration) {}
    virtual ~UIAction() = default;

    UIAction(const UIAction&) = delete;
    UIAction& operator=(const UIAction&) = delete;

    uint32_t Channel;  // 0 to 3
    uint32_t Flags;    // UIACTIONFLAG_ bits
    float Duration;    // seconds
};

// Half of a smooth text change: the old text fades out, or the new one fades in.
class UIActionTextSmooth : public UIAction
{
public:
    enum : uint32_t
    {
        MODE_FADEOUT = 0,
        MODE_FADEIN = 1,
    };

    // Fade-in actions keep a zero-terminated copy of the text; fade-outs have none.
    UIActionTextSmooth(uint32_t mode, const char16_t* text, uint32_t channel, uint32_t flags, float duration);

    // The text faded in; "" for a fade-out.
    const char16_t* GetText() const { return Text.IsEmpty() ? u"" : Text.GetData(); }

    uint32_t Mode;
    DynArray<char16_t> Text;
};
