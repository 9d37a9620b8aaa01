#include "Ostrak/UI/OstrakUIPanelLog.h"

#include "Core/GameConsole.h"
#include "Core/SimpleStringHelpers.h"
#include "Engine/Framework/Game.h"
#include "Engine/Framework/GameInput.h"
#include "Engine/UI/UIElement.h"
#include "Engine/UI/UITextBase.h"
#include "Ostrak/Entities/OstrakItemEntity.h"
#include "Ostrak/Flow/OstrakGlobalState.h"
#include "Ostrak/Shelter/OstrakScene.h"
#include "Ostrak/Visits/OstrakDiaryConfig.h"

void OstrakUIPanelDayLog::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    UIElement* text = root ? root->FindElementByName("DWELLER_LINES") : nullptr;
    LinesText = text && text->IsUITextBase() ? text : nullptr;
}

void OstrakUIPanelDayLog::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    BuildDwellerLines();
    UIElement* text = LinesText.Get();
    if (Lines.Size() == 0 || !text)
    {
        Showing = false;
        BeginClose(nullptr);
        return;
    }
    static_cast<UITextBase*>(text)->SetTextWide(Lines.GetData());
    text->SetVisible(true);
    ShownAt = gGame.GameTimer.GetGameTime();
    Showing = true;
    GameConsole::Print(0, 0, "[DAY LOG] the dwellers' lines are shown");
}

void OstrakUIPanelDayLog::Update()
{
    if (Showing && !IsClosePending())
    {
        GameInput* input = gGame.Input;
        const bool tapped = input && input->HasNewTap();
        const float shown = gGame.GameTimer.GetElapsedGameTime(ShownAt);
        if (tapped || shown >= DWELLER_LINES_SECONDS)
        {
            GameConsole::Print(0, 0, "[DAY LOG] the dwellers' lines close after %.2f s%s", double(shown),
                               tapped ? " (tapped)" : "");
            Showing = false;
            BeginClose(nullptr);
        }
    }
    OstrakUIPanel::Update();
}

void OstrakUIPanelDayLog::BuildDwellerLines()
{
    Lines.Reset();
    // The first morning has no day before it to tell of.
    if (!gOstrakScene || gOstrakGlobalState.CurrentDay < 2)
        return;
    DynArray<char16_t> line;
    for (int i = 0; i < gOstrakScene->GetDwellerCount(); ++i)
    {
        auto* dweller = dynamic_cast<OstrakItemEntity*>(gOstrakScene->GetDweller(i));
        if (!dweller || dweller->IsDead())
            continue;
        gOstrakDiaryConfig.BuildDayLogParamText(*dweller, line);
        if (line.Size() == 0 || line[0] == 0)
            continue;
        DynArray<char> logged;
        SimpleStringHelpers::AppendWideAsText(logged, line.GetData());
        logged.Add(0);
        GameConsole::Print(0, 0, "[DAY LOG] %s", logged.GetData());
        if (Lines.Size() > 0)
            Lines.Add(u'\n');
        for (int c = 0; c < line.Size() && line[c] != 0; ++c)
            Lines.Add(line[c]);
    }
    if (Lines.Size() > 0)
        Lines.Add(0);
}
