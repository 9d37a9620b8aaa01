#include "Ostrak/UI/OstrakUIPanelLog.h"

void OstrakUIPanelDayLog::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    BeginClose(nullptr);
}
