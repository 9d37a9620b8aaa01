// UIAction: a timed change of one UI element (move, resize, turn, scale,
// recolour, fade, hide, delete, smooth text change) on one of the element's
// four channels. The game thread creates an action and posts it to its
// element (UI command 24); from then on the render thread owns it, advances
// it once per frame in the element's update and destroys it when it ends,
// when its channel is cleared or when its element is destroyed.
#pragma once

#include <cstdint>

#include "Core/DynArray.h"
#include "Core/Quaternion.h"
#include "Core/Timer.h"
#include "Core/Vector.h"

class UIElement;

enum : uint32_t
{
    UIACTION_CHANNEL_COUNT = 4,
};

// Action flags: easing in the low three bits, then the behaviour bits.
enum : uint32_t
{
    UIACTIONFLAG_LINEAR = 0,
    UIACTIONFLAG_HALFSINE = 1,
    UIACTIONFLAG_INVHALFSINE = 2,
    UIACTIONFLAG_SINE = 3,
    UIACTIONFLAG_HALFSINESLOW = 4,
    UIACTIONFLAG_EASINGMASK = 7,
    UIACTIONFLAG_REPEAT = 0x8,
    UIACTIONFLAG_GAMEPLAYTIME = 0x10,
    UIACTIONFLAG_SYSTEMTIME = 0x20,
    UIACTIONFLAG_REMOVEOTHERACTIONS = 0x40,
    UIACTIONFLAG_DONOTWAIT = 0x80,
    UIACTIONFLAG_RESETIFNOPRESET = 0x100,
};

// The clocks actions read, render-thread copies set once per frame by the
// UI frame setup (screen command 30).
struct UIActionClocks
{
    Time UITime;
    Time GameplayTime;
    Time SystemTime;
};
extern UIActionClocks gUIActionClocks;

// The plain action: a delay that only takes its time.
class UIAction
{
public:
    enum : uint32_t
    {
        STATE_WAITING = 0,
        STATE_RUNNING = 1,
        STATE_FINISHED = 2,
    };

    UIAction(uint32_t flags, uint32_t channel, float duration);
    // Leaves its channel; the kinds run their end rules first.
    virtual ~UIAction();

    UIAction(const UIAction&) = delete;
    UIAction& operator=(const UIAction&) = delete;

    // Whether the action may join the element; the base refuses a hidden element.
    virtual bool CanAttach(UIElement* element);
    // Captures the start values.
    virtual void Start() {}
    // Applies the eased progress p (0 to 1).
    virtual void Apply(float p) { (void)p; }

    // Render thread: one step of the action at the current frame's clocks.
    void Advance();
    // Appends the action at the tail of the element's channel; an action
    // attached elsewhere leaves its old channel first, one already attached
    // here stays where it is.
    void AttachToElement(UIElement* element);
    // Leaves the channel list (nothing when not attached).
    void Unlink();

    // The time of the clock the flags choose.
    Time GetClock() const;
    // Eased progress of t by the easing in `flags`.
    static float Ease(uint32_t flags, float t);

    bool IsFinished() const { return State == STATE_FINISHED; }

    UIElement* Owner = nullptr;
    uint32_t Channel;
    UIAction* Prev = nullptr;
    UIAction* Next = nullptr;
    float Duration;
    uint32_t State = STATE_WAITING;
    uint32_t Flags;
    Time StartTime;
};

// Base of the actions that blend from a captured start vector to a target.
class UIActionVector : public UIAction
{
public:
    UIActionVector(const Vector& target, uint32_t flags, uint32_t channel, float duration)
        : UIAction(flags, channel, duration), Target(target)
    {
    }
    Vector Blend(float p) const { return StartValue * (1.0f - p) + Target * p; }

    Vector StartValue;
    Vector Target;
};

class UIActionMove : public UIActionVector
{
public:
    using UIActionVector::UIActionVector;
    void Start() override;
    void Apply(float p) override;
};

class UIActionChangeSize : public UIActionVector
{
public:
    using UIActionVector::UIActionVector;
    void Start() override;
    void Apply(float p) override;
};

class UIActionRotate : public UIActionVector
{
public:
    using UIActionVector::UIActionVector;
    void Start() override;
    void Apply(float p) override;
};

class UIActionScale : public UIActionVector
{
public:
    using UIActionVector::UIActionVector;
    void Start() override;
    void Apply(float p) override;
};

// Blends all four colour components.
class UIActionChangeColor : public UIActionVector
{
public:
    using UIActionVector::UIActionVector;
    void Start() override;
    void Apply(float p) override;
};

// Hides the element (not its children) when its time is up; accepted also
// by a hidden element. Destroyed before it finished, it hides at once.
class UIActionHide : public UIAction
{
public:
    UIActionHide(uint32_t flags, uint32_t channel, float duration) : UIAction(flags, channel, duration) {}
    ~UIActionHide() override;
    bool CanAttach(UIElement* element) override;
    void Apply(float p) override;
};

// Fades the alpha in (to 1) or out (to 0, then hidden). Attaching shows the
// element. A fade-out destroyed before it finished still hides.
class UIActionBlend : public UIAction
{
public:
    UIActionBlend(bool blendIn, uint32_t flags, uint32_t channel, float duration);
    ~UIActionBlend() override;
    bool CanAttach(UIElement* element) override;
    void Start() override;
    void Apply(float p) override;

    Vector StartColor;
    Vector TargetColor;
    bool BlendIn;
};

// One half of a smooth text change: the out-phase fades the shown text out
// (at once when there is none) and leaves the element visible with an empty
// text; the in-phase sets the new text and fades it in.
class UIActionTextSmooth : public UIActionBlend
{
public:
    enum : uint32_t
    {
        MODE_FADEOUT = 0,
        MODE_FADEIN = 1,
    };

    // Fade-in actions keep a zero-terminated copy of a non-empty text.
    UIActionTextSmooth(uint32_t mode, const char16_t* text, uint32_t flags, uint32_t channel, float duration);
    void Start() override;
    void Apply(float p) override;

    // The text faded in; "" for a fade-out.
    const char16_t* GetText() const { return Text.IsEmpty() ? u"" : Text.GetData(); }

    uint32_t Mode;
    DynArray<char16_t> Text;
};

// Marks the element for deletion when reached; the game thread then
// releases it. Duration 0.
class UIActionDelete : public UIAction
{
public:
    UIActionDelete(uint32_t flags, uint32_t channel) : UIAction(flags, channel, 0.0f) {}
    void Start() override;
};

// Turns and moves the model of a template view: the model matrix becomes the
// spherical blend of the start and target rotations with the translation
// blended linearly. The start values are taken from the model matrix when
// the action starts; the owner must be a template view.
class UIActionLocalRotate : public UIAction
{
public:
    UIActionLocalRotate(const Quaternion& rotation, const Vector& translation, uint32_t flags, uint32_t channel,
                        float duration)
        : UIAction(flags, channel, duration), TargetRotation(rotation), TargetTranslation(translation)
    {
    }
    void Start() override;
    void Apply(float p) override;

    Quaternion StartRotation;
    Vector StartTranslation;
    Quaternion TargetRotation;
    Vector TargetTranslation;
};

// Reveals a text box character by character: at progress p the first
// (count + c) * p characters are shown, ramping in over 1 / |A| characters
// (c = ceil(-1 / A)). The count is taken when the action starts.
class UIActionBlendInTextPerChar : public UIAction
{
public:
    // A ramp factor of 0 is refused (reported) and stands for -1.
    UIActionBlendInTextPerChar(uint32_t flags, uint32_t channel, float duration, UIElement* cursor, float rampFactor);
    void Start() override;
    void Apply(float p) override;

    uint32_t CharacterCount = 0;
    UIElement* Cursor = nullptr;
    float RampFactor;
};
