// The log panels built on the recipe "UI/LogUI" ("UI/Phones/LogUI" on small
// screens). OstrakUIPanelDayLog is the panel "DayLog" that the morning flow
// and a late scavenger's return open: it shows nothing itself, it opens the
// panels of the day's entries in turn and closes when they are done. The
// events log and major event panels are not built yet, so it has nothing to
// open and closes at once, leaving the shelter's input free. Game thread only.
#pragma once

#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakUIPanelDayLog : public OstrakUIPanel
{
public:
    // The base's, then the close begins: no entry panel to open.
    void Open(OstrakUIPanelParams* params) override;
};
