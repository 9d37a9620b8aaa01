/*
 * Runs timed changes of a UI element as nodes of the element's per-channel linked lists.
 * AttachToElement puts an action at a channel's tail, and Advance then steps it: the first step
 * reads the clock and calls Start, and each step eases the elapsed share of the duration and hands
 * it to Apply. The action kinds override Start and Apply as they need, and read or write the
 * element through Owner. State links the two sides: Start may finish an action early, and Apply
 * recognises the last step by it.
 */
#include "Engine/UI/UIAction.h"

#include <cmath>

#include "Core/Memory.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UITemplateView.h"
#include "Engine/UI/UITextBase.h"

UIActionClocks gUIActionClocks;

UIAction::UIAction(uint32_t flags, uint32_t channel, float duration) : Channel(channel), Duration(duration), Flags(flags)
{
    // The channel indexes the element's arrays of list heads and tails, so it must be 0 to 3.
    BR_ASSERT(channel < UIACTION_CHANNEL_COUNT && "channel<_countof(((UIElement*)NULL)->_FirstAction)");
}

// Derived destructors run before this one, so their end rules still find Owner set.
UIAction::~UIAction() { Unlink(); }

bool UIAction::CanAttach(UIElement* element) { return !(element->GetRenderFlags() & UIFLAG_HIDDEN); }

Time UIAction::GetClock() const
{
    // With both clock bits set neither case matches, so the UI clock is used, as with none.
    switch (Flags & (UIACTIONFLAG_GAMEPLAYTIME | UIACTIONFLAG_SYSTEMTIME))
    {
    case UIACTIONFLAG_SYSTEMTIME:
        return gUIActionClocks.SystemTime;
    case UIACTIONFLAG_GAMEPLAYTIME:
        return gUIActionClocks.GameplayTime;
    default:
        return gUIActionClocks.UITime;
    }
}

float UIAction::Ease(uint32_t flags, float t)
{
    const double pi = 3.14159265358979323846;
    // Each curve runs from 0 at t = 0 to 1 at t = 1. At t = 1/3 the half sine gives 0.5, its
    // inverse about 0.13 and the slow form about 0.71. Easing values without a case, 5 to 7, stay
    // linear.
    switch (flags & UIACTIONFLAG_EASINGMASK)
    {
    case UIACTIONFLAG_HALFSINE:
        return static_cast<float>(std::sin(t * pi / 2.0));
    case UIACTIONFLAG_INVHALFSINE:
        return static_cast<float>(1.0 - std::sin((1.0 - t) * pi / 2.0));
    case UIACTIONFLAG_SINE:
        return static_cast<float>((std::sin((t - 0.5) * pi) + 1.0) / 2.0);
    case UIACTIONFLAG_HALFSINESLOW:
        return static_cast<float>(std::sqrt(std::sin(t * pi / 2.0)));
    default:
        return t;
    }
}

void UIAction::Advance()
{
    if (State == STATE_FINISHED)
        return;
    if (State == STATE_WAITING)
    {
        // Time counts from the first step, not from the creation, so time spent waiting does not
        // shorten the action.
        StartTime = GetClock();
        State = STATE_RUNNING;
        Start();
        if (State == STATE_FINISHED)  // nothing to do, finished at once
            return;
    }
    float t = 1.0f;
    // The tick difference is divided as a double to keep precision: 0.2 s into a 0.5 s action
    // gives 0.4. A duration of 0 skips this and ends in the first step.
    if (Duration > 0.0f)
        t = static_cast<float>(static_cast<double>(GetClock().Ticks - StartTime.Ticks) / Timer::TicksPerSecond /
                               static_cast<double>(Duration));
    if (t >= 1.0f)
    {
        // Set before Apply, because the hide and fade kinds act on the finished state in that last
        // call.
        State = STATE_FINISHED;
        t = 1.0f;
    }
    Apply(Ease(Flags, t));
}

void UIAction::AttachToElement(UIElement* element)
{
    // A lone action has no neighbours, so the channel's head tells whether it is really linked
    // here.
    if (Owner == element && (Prev || Next || element->_FirstAction[Channel] == this))
        return;
    Unlink();
    Owner = element;
    Prev = element->_LastAction[Channel];
    Next = nullptr;
    if (Prev)
        Prev->Next = this;
    else
        element->_FirstAction[Channel] = this;
    element->_LastAction[Channel] = this;
}

void UIAction::Unlink()
{
    if (!Owner)
        return;
    if (!BR_CHECK(Channel < UIACTION_CHANNEL_COUNT && "_Channel<_countof(_Owner->_LastAction)"))
        return;
    // The ends move first: a lone action leaves both null, a middle one changes neither.
    if (Owner->_FirstAction[Channel] == this)
        Owner->_FirstAction[Channel] = Next;
    if (Owner->_LastAction[Channel] == this)
        Owner->_LastAction[Channel] = Prev;
    if (Prev)
        Prev->Next = Next;
    if (Next)
        Next->Prev = Prev;
    // With Owner cleared a second Unlink does nothing.
    Prev = Next = nullptr;
    Owner = nullptr;
}

// ---------------------------------------------------------------------------
// Vector kinds

void UIActionMove::Start() { StartValue = Owner->GetRenderPosition(); }
void UIActionMove::Apply(float p) { Owner->SetRenderPosition(Blend(p)); }

void UIActionChangeSize::Start() { StartValue = Owner->GetRenderSize(); }
void UIActionChangeSize::Apply(float p) { Owner->RenderSetSize(Blend(p)); }

void UIActionRotate::Start() { StartValue = Owner->GetRenderRotation(); }
void UIActionRotate::Apply(float p) { Owner->SetRenderRotation(Blend(p)); }

void UIActionScale::Start() { StartValue = Owner->GetRenderScale(); }
void UIActionScale::Apply(float p) { Owner->SetRenderScale(Blend(p)); }

void UIActionChangeColor::Start() { StartValue = Owner->GetRenderColor(); }
void UIActionChangeColor::Apply(float p) { Owner->SetRenderColor(Blend(p)); }

// ---------------------------------------------------------------------------
// Hide

UIActionHide::~UIActionHide()
{
    // Owner is null when the action never joined an element; there is then nothing to hide.
    if (Owner && State != STATE_FINISHED && !(Owner->GetRenderFlags() & UIFLAG_HIDDEN))
        Owner->RenderRaiseFlag(UIFLAG_HIDDEN, false);
}

bool UIActionHide::CanAttach(UIElement* element)
{
    (void)element;
    return true;
}

void UIActionHide::Apply(float p)
{
    (void)p;
    if (State == STATE_FINISHED && !(Owner->GetRenderFlags() & UIFLAG_HIDDEN))
        Owner->RenderRaiseFlag(UIFLAG_HIDDEN, false);
}

// ---------------------------------------------------------------------------
// Blend

UIActionBlend::UIActionBlend(bool blendIn, uint32_t flags, uint32_t channel, float duration)
    : UIAction(flags, channel, duration), TargetColor(1.0f, 1.0f, 1.0f, blendIn ? 1.0f : 0.0f), BlendIn(blendIn)
{
}

UIActionBlend::~UIActionBlend()
{
    if (Owner && State != STATE_FINISHED && !BlendIn)
        Owner->RenderRaiseFlag(UIFLAG_HIDDEN, false);
}

bool UIActionBlend::CanAttach(UIElement* element)
{
    // The test itself changes the element: it is shown here, before the action starts.
    element->RenderClearFlag(UIFLAG_HIDDEN, false);
    return true;
}

void UIActionBlend::Start() { StartColor = Owner->GetRenderColor(); }

void UIActionBlend::Apply(float p)
{
    // The current colour is read again each step and only its alpha replaced, so red, green and
    // blue changes made by others survive.
    Vector color = Owner->GetRenderColor();
    color.w = StartColor.w * (1.0f - p) + TargetColor.w * p;
    Owner->SetRenderColor(color);
    if (State == STATE_FINISHED && !BlendIn)
        Owner->RenderRaiseFlag(UIFLAG_HIDDEN, false);
}

// ---------------------------------------------------------------------------
// Smooth text change

UIActionTextSmooth::UIActionTextSmooth(uint32_t mode, const char16_t* text, uint32_t flags, uint32_t channel,
                                       float duration)
    : UIActionBlend(mode == MODE_FADEIN, flags, channel, duration), Mode(mode)
{
    // A null or empty text leaves Text empty, and GetText then answers "".
    if (mode == MODE_FADEIN && text && text[0])
    {
        SimpleStringHelpers::AppendWide(Text, text);
        Text.Add(0);
    }
}

void UIActionTextSmooth::Start()
{
    UIActionBlend::Start();
    if (Mode == MODE_FADEOUT)
    {
        // Finishing here makes Advance return before Apply, so neither alpha nor visibility
        // changes.
        if (Owner->RenderIsTextEmpty())
            State = STATE_FINISHED;
    }
    else
    {
        Owner->RenderSetText(GetText());
    }
}

void UIActionTextSmooth::Apply(float p)
{
    UIActionBlend::Apply(p);
    if (State == STATE_FINISHED && Mode == MODE_FADEOUT)
    {
        // The base Apply has just hidden the element on this last step, so the flag must be
        // cleared after it. The alpha stays 0.
        Owner->RenderClearFlag(UIFLAG_HIDDEN, false);
        Owner->RenderSetText(u"");
    }
}

// ---------------------------------------------------------------------------
// Delete

void UIActionDelete::Start() { Owner->MarkForDeletion(); }

void UIActionLocalRotate::Start()
{
    // Without a template view nothing is captured, and Apply returns early too.
    if (!BR_CHECK(Owner->IsUITemplateView() && "_Owner->IsUITemplateView()"))
        return;
    const Matrix& model = static_cast<UITemplateView*>(Owner)->GetRenderModelMatrix();
    StartRotation.LoadMatrix(model);
    StartTranslation = model.v[3];
}

void UIActionLocalRotate::Apply(float p)
{
    if (!Owner->IsUITemplateView())
        return;
    Quaternion rotation;
    rotation.Slerp(StartRotation, TargetRotation, p);
    Vector translation = StartTranslation * (1.0f - p) + TargetTranslation * p;
    // The blended w depends on both inputs; a translation row needs 1.
    translation.w = 1.0f;
    Matrix model;
    model.LoadQuaternion(rotation, translation);
    static_cast<UITemplateView*>(Owner)->SetRenderModelMatrix(model);
}

// ---------------------------------------------------------------------------
// Per-character reveal

UIActionBlendInTextPerChar::UIActionBlendInTextPerChar(uint32_t flags, uint32_t channel, float duration,
                                                       UIElement* cursor, float rampFactor)
    : UIAction(flags, channel, duration), Cursor(cursor), RampFactor(rampFactor)
{
    const bool blendingFunA = rampFactor != 0.0f;
    // Apply divides by the ramp factor, so it must not stay 0.
    if (!BR_CHECK(blendingFunA))
        RampFactor = -1.0f;
}

void UIActionBlendInTextPerChar::Start()
{
    if (!Owner || !Owner->IsUITextBox())
        return;
    UITextBox* box = static_cast<UITextBox*>(Owner);
    CharacterCount = box->GetRenderCharacterCount();
    box->SetRenderFade(0.0f, 0.0f);
}

void UIActionBlendInTextPerChar::Apply(float p)
{
    if (CharacterCount == 0 || !Owner || !Owner->IsUITextBox())
        return;
    const float a = RampFactor;
    // Worked example: a = -0.25 and 10 characters give c = 4, and the offset runs from 0 at p = 0
    // to 0.25 * 14 = 3.5 at p = 1.
    const float c = std::ceil(-1.0f / a);
    const float n = static_cast<float>(CharacterCount);
    UITextBox* box = static_cast<UITextBox*>(Owner);
    box->SetRenderFade(a, 1.0f + c * a - a * (c + n) * p);
    if (Cursor)
    {
        // With 10 characters p = 0.55 gives index 5; at p = 1 the index equals the count.
        Vector position = box->GetRenderCharacterPosition(static_cast<uint32_t>(std::floor(n * p)));
        position.w = 1.0f;
        Cursor->SetRenderPosition(position);
    }
}
