#include "Ostrak/UI/OstrakUIPanelCinematics.h"

#include "Core/GameConsole.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Framework/LUAConfigHelper.h"
#include "Engine/Sound/VideoEngine.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"
#include "Ostrak/UI/OstrakPanelScreen.h"

#include <cstring>

namespace
{
const uint32_t GAMEPAD_ACTION_SKIP = 14;
const uint32_t MOUSE_BUTTON_LEFT = 0x10000;
const uint32_t MOUSE_BUTTON_RIGHT = 0x10001;

float SecondsSince(const Time& since) { return gGame.GameTimer.GetElapsedGameTime(since); }
}  // namespace

void OstrakUIPanelCinematics::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    if (root)
    {
        VideoParent = root->FindElementByName("VIDEO_PARENT");
        TextParent = root->FindElementByName("TEXT_PARENT");
        if (UIElement* parent = TextParent.Get())
            Text = parent->FindElementByName("TEXT");
        UIElement* image = root->FindElementByName("IMAGE_PARENT");
        ImageParent = image && image->IsUIPicture() ? image : nullptr;
        for (UIElement* parent : {VideoParent.Get(), TextParent.Get(), ImageParent.Get()})
            if (parent)
                parent->BlendOutAndHide(0, 0, true, 0.0f);
        root->BindButtonHandler("BUTTON_BACK", this, &OstrakUIPanelCinematics::OnBackButton, 0, 0, true);
    }
    StepTimed = false;
    Sequence = nullptr;
    SetOpenSound("");
    SetCloseSound("");
    SetBackHandler(static_cast<Handler>(&OstrakUIPanelCinematics::SkipAll));
}

void OstrakUIPanelCinematics::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanelCinematicsParams* own = nullptr;
    // By the names' text: two copies of one string literal need not share
    // an address (an inlined call returns its own file's copy).
    if (params && std::strcmp(params->GetClassName(), OstrakUIPanelCinematicsParams().GetClassName()) == 0)
        own = static_cast<OstrakUIPanelCinematicsParams*>(params);
    Skippable = own && own->Skippable;
    DynArray<OstrakIntroSequenceEntry>& intro = gOstrakMainParams.IntroSequence;
    Sequence = own && own->Sequence ? own->Sequence : &intro;
    OstrakUIPanel::Open(params);
    Index = 0;
    StepTimed = false;
    OwnPlay = -1;

    // Videos are not played on this platform: the intro keeps its texts and
    // pauses only.
    for (int i = intro.Size() - 1; i >= 0; --i)
        if (intro[i].Type == OstrakIntroSequenceEntry::TYPE_VIDEO)
        {
            GameConsole::Print(0, 9, "OstrakUIPanelCinematics: ClearVideoSequencesOnMobile %d", i);
            intro.Remove(i);
        }
    // The type of the sequence in use (not of the intro when another one was
    // handed over); an empty sequence runs no step and closes at once.
    StepType = Sequence->Size() > 0 ? int32_t((*Sequence)[0].Type) : -1;

    HoldScreen();
}

void OstrakUIPanelCinematics::HoldScreen()
{
    if (HeldScreen.Get())
        return;
    OstrakPanelScreen* screen = gOstrakGameDelegate.GetGameOverlayScreen();
    if (!screen)
        return;
    HeldScreen = SafePointer<OstrakPanelScreen>(screen);
    HeldScreenBlocked = screen->BlocksSceneRendering;
    screen->SetColorRGBA(0.0f, 0.0f, 0.0f, 1.0f);
    screen->SetBlocksSceneRendering(true);
}

// A clip over the running game ends on the world: without this the overlay
// kept hiding the scene and the HUD behind every panel opened on it later
// (the first morning's story intro stood on black).
void OstrakUIPanelCinematics::ReleaseScreen()
{
    OstrakPanelScreen* screen = HeldScreen.Get();
    HeldScreen.Reset();
    if (!screen)
        return;
    screen->SetColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    screen->SetBlocksSceneRendering(HeldScreenBlocked);
}

// The engine plays one video at a time, and a script may keep one looping
// (the HUD's terminal): only the clip this panel started holds its step, so
// a sequence never waits for a video that does not end.
bool OstrakUIPanelCinematics::IsOwnVideoPlaying() const
{
    return OwnPlay >= 0 && OwnPlay == gVideoEngine.GetPlayCount() && gVideoEngine.IsPlaying();
}

bool OstrakUIPanelCinematics::IsStepRunning() const
{
    switch (StepType)
    {
        case OstrakIntroSequenceEntry::TYPE_VIDEO:
            return IsOwnVideoPlaying();
        case OstrakIntroSequenceEntry::TYPE_UITEXT:
            return StepTimed && SecondsSince(StepStart) <= gOstrakMainParams.IntroMessageDuration;
        case OstrakIntroSequenceEntry::TYPE_COOLDOWN:
            return StepTimed && SecondsSince(StepStart) <= gOstrakMainParams.IntroMessageCooldown;
        default:
            return false;
    }
}

void OstrakUIPanelCinematics::Update()
{
    GameInput* input = gGame.Input;
    if (Skippable && input &&
        (input->IsMouseButtonPressedForTheFirstTime(MOUSE_BUTTON_LEFT) ||
         input->IsMouseButtonPressedForTheFirstTime(MOUSE_BUTTON_RIGHT)))
        SkipStep(nullptr);
    if (!IsStepRunning())
    {
        StepTimed = false;
        // One close: the updates while it is pending start nothing.
        if (Sequence && Index < Sequence->Size())
        {
            const OstrakIntroSequenceEntry entry = (*Sequence)[Index];
            ++Index;
            StartEntry(entry);
        }
        else if (!IsClosePending())
        {
            GameConsole::Print(0, 9, "OstrakUIPanelCinematics: sequence of %d step(s) done", Index);
            BeginClose(nullptr);
        }
    }
    OstrakUIPanel::Update();
}

void OstrakUIPanelCinematics::StartTimedStep(const Time& now)
{
    StepStart = now;
    StepTimed = true;
}

void OstrakUIPanelCinematics::StartEntry(const OstrakIntroSequenceEntry& entry)
{
    StepType = int32_t(entry.Type);
    if (!entry.EnableOnlyOnPlatform.IsEmpty() && entry.EnableOnlyOnPlatform != NameString(gConfigHelper.GetPlatformString()))
    {
        // Not for this platform: the entry ends at once.
        StepType = -1;
        return;
    }
    const Time now = gGame.GameTimer.GetGameTime();
    switch (entry.Type)
    {
        case OstrakIntroSequenceEntry::TYPE_VIDEO:
            gGame.EnableHardwareCursor(false, false);
            // Said on the console, so that a run's log shows which clip the
            // player saw.
            GameConsole::Print(0, 9, "OstrakUIPanelCinematics: video %s", entry.Data.GetTextSafe());
            gVideoEngine.Play(entry.Data.GetTextSafe(), "videos", true, false, 0.3f);
            OwnPlay = gVideoEngine.GetPlayCount();
            break;
        case OstrakIntroSequenceEntry::TYPE_UITEXT:
            StartTimedStep(now);
            if (UIElement* text = Text.Get())
                if (text->IsUITextBase())
                    static_cast<UITextBase*>(text)->SetLocalizedText(entry.Data.GetTextSafe());
            if (UIElement* video = VideoParent.Get())
                video->BlendOutAndHide(0, 0, true, 0.0f);
            if (UIElement* parent = TextParent.Get())
            {
                parent->SetColorRGBA(0.0f, 0.0f, 0.0f, 0.0f);
                parent->ShowAndBlendIn(0, 0, 1.0f);
                parent->Wait(0, 0, gOstrakMainParams.GameplayIntroMessageDuration);
                parent->BlendOutAndHide(0, 0, false, 1.0f);
            }
            break;
        case OstrakIntroSequenceEntry::TYPE_COOLDOWN:
            StartTimedStep(now);
            break;
        case OstrakIntroSequenceEntry::TYPE_SAVEINFO:
            StartTimedStep(now);
            for (UIElement* parent : {VideoParent.Get(), TextParent.Get()})
                if (parent)
                    parent->BlendOutAndHide(0, 0, true, 0.0f);
            break;
        default:
            break;
    }
}

void OstrakUIPanelCinematics::SkipStep(void* argument)
{
    (void)argument;
    if (gGame.Input)
        gGame.Input->IgnoreKey(GamepadAction[GAMEPAD_ACTION_SKIP], CONTROLLERINDEX_ANY);
    if (StepType == OstrakIntroSequenceEntry::TYPE_UITEXT)
        if (UIElement* parent = TextParent.Get())
        {
            parent->RemoveAllActions(-1);
            parent->BlendOutAndHide(0, 0, true, 0.0f);
        }
    if (StepType == OstrakIntroSequenceEntry::TYPE_UITEXT || StepType == OstrakIntroSequenceEntry::TYPE_SAVEINFO)
        StepTimed = false;
    if (StepType == OstrakIntroSequenceEntry::TYPE_VIDEO && IsOwnVideoPlaying())
        gVideoEngine.Stop();
}

void OstrakUIPanelCinematics::SkipAll(void* argument)
{
    SkipStep(argument);
    Index = Sequence ? Sequence->Size() : 0;
}

void OstrakUIPanelCinematics::BeginClose(void* argument)
{
    if (IsOwnVideoPlaying())
        gVideoEngine.Stop();
    gGame.EnableHardwareCursor(true, false);
    ReleaseScreen();
    OstrakUIPanel::BeginClose(argument);
}

void OstrakUIPanelCinematics::OnHidden()
{
    if (IsOwnVideoPlaying())
        gVideoEngine.Stop();
    ReleaseScreen();
    OstrakUIPanel::OnHidden();
}

void OstrakUIPanelCinematics::OnBackButton(SafePointerRoot* agent, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelCinematics*>(agent)->SkipStep(nullptr);
}
