// The view object on the main thread: the game thread's two start phases and
// the posts of the delegate's animation and overlay calls.
#include "iPhone/EAGLView.h"

#include "Core/GameConsole.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/Renderer/BrenilRenderer.h"
#include "iPhone/AppDelegate.h"
#include "iPhone/GameThread.h"
#include "iPhone/RatePrompt.h"
#include "iPhone/UbiquitousKeyValueStore.h"

namespace
{
void CloudStoreChanged(void* view) { static_cast<EAGLView*>(view)->iCloudKeyValueStoreDidChange(); }
}  // namespace

void EAGLView::initWithFrame(uint32_t width, uint32_t height)
{
    BackingWidth = width ? width : 1;
    BackingHeight = height ? height : 1;
}

void EAGLView::init(GameThread* game)
{
    if (!GetSRGBDrawableFlag())
        gBrenilRenderer.SetFlag(RENDERERFLAG_NO_SRGB);
    // No touch reaches the game before its start-up lets input through.
    GameInput::SetInputBlocked(true);
    GamePtr = game;
}

void EAGLView::initGamePhase1(const char* osVersion)
{
    if (!GamePtr)
        return;
    // Nothing is drawn until the second phase lets the start scene go on:
    // rendering goes off once the game thread has its start message. The
    // line goes out before the thread starts, so that the thread's own
    // start-up lines follow it in the log whichever the machine runs first.
    GameConsole::Print(1, 2, "Start phase 1: rendering disabled");
    GamePtr->InitPhase1(BackingWidth, BackingHeight, osVersion);
    gBrenilRenderer.SetRenderingEnabled(false);
    if (UbiquitousKeyValueStore::IsClassPresent())
        if (UbiquitousKeyValueStore* store = UbiquitousKeyValueStore::DefaultStore())
        {
            store->SetExternalChangeHandler(&CloudStoreChanged, this);
            ObservingCloudStore = true;
            store->Synchronize();
        }
    RatePrompt::Setup();
}

void EAGLView::initGamePhase2()
{
    if (!GamePtr)
        return;
    gBrenilRenderer.SetRenderingEnabled(true);
    GamePtr->InitPhase2();
}

void EAGLView::startAnimation()
{
    if (GamePtr)
        GamePtr->ResumeOrOverlayOff(false);
}

void EAGLView::stopAnimation()
{
    if (GamePtr)
        GamePtr->PauseOrOverlayOn(false);
}

void EAGLView::onOverlayEnabled()
{
    if (GamePtr)
        GamePtr->PauseOrOverlayOn(true);
}

void EAGLView::onOverlayDisabled()
{
    if (GamePtr)
        GamePtr->ResumeOrOverlayOff(true);
}

void EAGLView::iCloudKeyValueStoreDidChange()
{
    if (GamePtr)
        GamePtr->PostCloudDataChanged();
}

void EAGLView::close()
{
    StopObservingCloudStore();
    if (GamePtr)
        GamePtr->Close();
}

EAGLView::~EAGLView() { StopObservingCloudStore(); }

void EAGLView::StopObservingCloudStore()
{
    if (!ObservingCloudStore)
        return;
    ObservingCloudStore = false;
    if (UbiquitousKeyValueStore::IsClassPresent())
        if (UbiquitousKeyValueStore* store = UbiquitousKeyValueStore::DefaultStore())
            store->SetExternalChangeHandler(nullptr, nullptr);
}

void EAGLView::touchesBegan(AppDelegate* delegate, uint64_t touch, float x, float y, float force,
                            float maximumForce)
{
    if (delegate && delegate->onTouchesBegan())
        return;
    if (!GamePtr)
        return;
    GamePtr->PostTouchBegan(touch, x, y);
    if (ForceTouchAvailable)
        GamePtr->PostForceTouch(force, maximumForce);
}

void EAGLView::touchesMoved(uint64_t touch, float x, float y, float force, float maximumForce)
{
    if (!GamePtr)
        return;
    GamePtr->PostTouchesMoved(touch, x, y);
    if (ForceTouchAvailable)
        GamePtr->PostForceTouch(force, maximumForce);
}

void EAGLView::touchesEnded(uint64_t touch, float x, float y)
{
    if (GamePtr)
        GamePtr->PostTouchesEnded(touch, x, y);
}

void EAGLView::touchesCancelled(uint64_t touch, float x, float y)
{
    if (GamePtr)
        GamePtr->PostTouchesCancelled(touch, x, y);
}

void EAGLView::convertPointFromViewToSurface(float x, float y, float boundsX, float boundsY, float boundsWidth,
                                             float boundsHeight, float& u, float& v)
{
    u = boundsWidth > 0.0f ? (x - boundsX) / boundsWidth : 0.0f;
    v = boundsHeight > 0.0f ? (y - boundsY) / boundsHeight : 0.0f;
}

void EAGLView::traitCollectionDidChange(bool forceTouchAvailable)
{
    ForceTouchAvailable = forceTouchAvailable;
    if (!forceTouchAvailable && GamePtr)
        GamePtr->PostForceTouch(-1.0f, -1.0f);
}
