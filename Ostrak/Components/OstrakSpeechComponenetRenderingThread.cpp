// The render-thread half of the speech bubble: the frame ("BOX") is fitted to
// the number of lines the text box laid its text out in, which only the
// render thread knows.
#include <cstdint>

#include "Engine/Renderer/RenderTask.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Components/OstrakSpeechComponenet.h"

namespace
{
// The one command of the speech component's render-side handler.
const uint32_t FIT_FRAME_COMMAND = 0;

struct FrameFittingRecord
{
    uint64_t Text;
    uint64_t Frame;
};
}  // namespace

float OstrakSpeechComponent::FrameHeightFactor(int lineCount)
{
    // The recipe's frame is drawn for two lines.
    switch (lineCount)
    {
    case 1:
        return 0.7f;
    case 3:
        return 1.31f;
    case 4:
        return 1.6f;
    default:
        return lineCount > 4 ? 0.5f * float(lineCount) : 1.0f;
    }
}

void OstrakSpeechComponent::PostFrameFitting(UIElement* bubble, UITextBox* text, UIElement* frame)
{
    const FrameFittingRecord record{reinterpret_cast<uintptr_t>(text), reinterpret_cast<uintptr_t>(frame)};
    UIElement::PostCommand(&UICommandEntry<&OstrakSpeechComponent::ExecuteFrameFitting>, FIT_FRAME_COMMAND, bubble,
                           &record, sizeof(record));
}

void OstrakSpeechComponent::ExecuteFrameFitting(UIElement* bubble, uint32_t command, RenderTaskStream& stream)
{
    FrameFittingRecord record{};
    if (!stream.Read(record) || command != FIT_FRAME_COMMAND || !bubble)
        return;
    auto* text = reinterpret_cast<UITextBox*>(static_cast<uintptr_t>(record.Text));
    auto* frame = reinterpret_cast<UIElement*>(static_cast<uintptr_t>(record.Frame));
    if (!text || !frame)
        return;
    Vector scale = frame->GetRenderScale();
    scale.y *= FrameHeightFactor(text->GetRenderLineCount());
    frame->SetRenderScale(scale);
}
