// The log panels built on the recipe "UI/LogUI" ("UI/Phones/LogUI" on small
// screens). OstrakUIPanelDayLog is the panel "DayLog" that the morning flow
// and a late scavenger's return open. It tells how each dweller is doing,
// one day-log line per dweller (OstrakDiaryConfig::BuildDayLogParamText),
// in its text "DWELLER_LINES" until a tap or DWELLER_LINES_SECONDS pass,
// from the second morning on; the panels of the day's entries are not built
// yet. With no line to show it closes at once, leaving the shelter's input
// free. Game thread only.
#pragma once

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Core/Timer.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class UIElement;

class OstrakUIPanelDayLog : public OstrakUIPanel
{
public:
    // Seconds the dwellers' lines stay without a tap.
    static constexpr float DWELLER_LINES_SECONDS = 4.0f;

    void Init(OstrakPanelScreen* owner, UIElement* root) override;
    // The base's, then the dwellers' lines; without any the close begins.
    void Open(OstrakUIPanelParams* params) override;
    // A tap, or the lines' time over, begins the close.
    void Update() override;

    // The lines shown (each zero-terminated pieces joined with new lines).
    const DynArray<char16_t>& GetDwellerLines() const { return Lines; }

private:
    // Every dweller's line, "<name>: <line>" a line; logged one by one.
    void BuildDwellerLines();

    SafePointer<UIElement> LinesText;
    DynArray<char16_t> Lines;
    Time ShownAt;
    bool Showing = false;
};
