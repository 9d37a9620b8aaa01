/*
 * Makes the named window visible on opening, then tests the closing condition in each update
 * before handing over to the base panel.
 */
#include "Ostrak/UI/OstrakUIPanelCloud.h"

#include "Engine/Framework/EngineTimer.h"
#include "Ostrak/Flow/OstrakGameDelegate.h"

void OstrakUIPanelCloud::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    OpenTime = Time();
}

void OstrakUIPanelCloud::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    if (UIElement* root = GetRoot())
        if (UIElement* window = root->FindElementByName("WINDOW"))
            window->SetVisible(true, true, true);
}

void OstrakUIPanelCloud::Update()
{
    // One close: a pending one is not restarted by the next updates.
    if (!IsClosePending() && gOstrakGameDelegate.GetStateValue() >= 2 && (gEngineTimer.GetSystemTime() - OpenTime).ToSeconds() > 1.0f)
        BeginClose(nullptr);
    // The base's update runs whether or not a close was begun just above, and comes after it.
    OstrakUIPanel::Update();
}
