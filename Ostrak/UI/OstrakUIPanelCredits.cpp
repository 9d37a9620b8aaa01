/*
 * Turns a tagged text into UI lines stacked from the panel's height downwards, then moves them up
 * together until the last one ends at the top. Open builds the lines and derives the closing time
 * from the scroll's length. Update compares the game clock with that time, and both it and the
 * button end in BeginClose, which deletes the lines.
 */
#include "Ostrak/UI/OstrakUIPanelCredits.h"

#include <cstring>

#include "Engine/Framework/Game.h"
#include "Engine/UI/CreditsHelper.h"
#include "Engine/UI/UIAction.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UIElementRecipe.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"

namespace
{
// The credits' own face and the size that gives the first line height.
const char* const CREDITS_FONT = "DejaVuSans";
constexpr uint32_t CREDITS_FONT_SIZE = 30;
}  // namespace

void OstrakUIPanelCredits::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    if (root)
        if (UIElement* ok = root->BindButtonHandler("OkButton", this, &OnOkButton, UIEVENT_CLICK, 0, true))
            for (uint32_t action : {0u, 1u, 22u, 23u})
                BindGamepadButton(action, ok);
    TextParent = root ? root->FindElementByName("TEXT_PARENT") : nullptr;
    // Lines are made from the parent's sub-recipes, not from these children, so emptying it here
    // loses no style.
    if (UIElement* parent = TextParent.Get())
        parent->DeleteChildren();
}

void OstrakUIPanelCredits::OnOkButton(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelCredits*>(panel)->BeginClose(nullptr);
}

float OstrakUIPanelCredits::BuildCredits(const char16_t* text)
{
    LineStarts.Reset();
    UIElement* parent = TextParent.Get();
    // Without a parent or its recipe the size is zero; without a parent the loop is skipped too,
    // the duration is 0 and the panel closes after CLOSE_AFTER.
    const Vector size = parent && parent->GetRecipe() ? parent->GetRecipe()->Size : Vector(0, 0, 0, 0);
    const float width = size.x;
    float y = size.y;
    UICreditsHelper credits;
    if (text)
        credits.OpenText(text);
    else
        credits.Open("CreditsNarrel");
    UIText* measure = new UIText(nullptr, CREDITS_FONT, CREDITS_FONT_SIZE);
    float h = measure->GetFontHeight();
    measure->Release();
    char style[UICreditsHelper::MAX_TAG_LENGTH + 1] = "HEADER";
    const bool small = gOstrakGameDelegate.IsPhoneLayout();
    DynArray<SafePointer<UIElement>> lines;
    for (; parent && !credits.IsEof(); credits.SkipToken())
    {
        if (credits.IsTag())
        {
            const char* tag = credits.GetTag();
            // Matches on the first two letters, so a tag that starts with BR adds a line height
            // and leaves the style as it was.
            if (std::strncmp(tag, "BR", 2) == 0)
                y += h;
            else
            {
                std::strncpy(style, tag, sizeof(style) - 1);
                // strncpy writes no terminator when the tag fills the buffer.
                style[sizeof(style) - 1] = 0;
            }
            continue;
        }
        if (!credits.IsString())
            continue;
        UIElement* line = parent->CreateElementFromSubRecipe(style);
        if (!line)
            continue;
        UITextBase* lineText = line->IsUITextBase() ? static_cast<UITextBase*>(line) : nullptr;
        if (lineText)
            h = lineText->GetFontHeight();
        line->SetPositionXYZ(width * 0.5f, small ? y - 300.0f : y, 0.0f);
        line->RaiseFlag(UIFLAG_FADEATPARENTBORDERUPDOWN);
        line->SetExtraParamVector(Vector(200.0f, 0.0f, 0.0f, 0.0f));
        Vector extent(0, 0, 0, 0);
        credits.TransferText(lineText, &extent);
        y += extent.y;
        parent->AddChild(line);
        lines.Add(SafePointer<UIElement>(line));
        // Holds the line's lower edge, since y already includes its extent. With a height of 600
        // and one line of 40, this is 640, the scroll takes 640 / 50 = 12.8 s and the line ends at
        // 640 - 640 = 0.
        LineStarts.Add(y);
    }
    EndY = y;
    const float duration = y / SCROLL_SPEED;
    // A second pass is needed because duration and targets depend on the final y. lines and
    // LineStarts grow together, so they share an index.
    for (int i = 0; i < lines.Size(); ++i)
        if (UIElement* line = lines[i].Get())
            line->Move2(UIACTIONFLAG_SYSTEMTIME, 0, duration, width * 0.5f, LineStarts[i] - y);
    return duration;
}

void OstrakUIPanelCredits::Open(OstrakUIPanelParams* params)
{
    const float duration = BuildCredits();
    CloseTime = gGame.GameTimer.GetGameTime();
    CloseTime.Ticks += int64_t(double(duration + CLOSE_AFTER) * Timer::TicksPerSecond);
    OstrakUIPanel::Open(params);
}

void OstrakUIPanelCredits::Update()
{
    // The pending check keeps a close already under way from being started again on each update.
    if (gGame.GameTimer.GetGameTime().Ticks > CloseTime.Ticks && !IsClosePending())
        BeginClose(nullptr);
    OstrakUIPanel::Update();
}

void OstrakUIPanelCredits::BeginClose(void* argument)
{
    if (UIElement* parent = TextParent.Get())
        parent->DeleteChildren();
    OstrakUIPanel::BeginClose(argument);
}
