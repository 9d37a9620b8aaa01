#include "Ostrak/UI/OstrakUIPanelCharacterDetails.h"

void OstrakUIPanelCharacterDetails::Open(OstrakUIPanelParams* params)
{
    OstrakUIPanel::Open(params);
    auto* details = dynamic_cast<OstrakUIPanelCharacterDetailsParams*>(params);
    Current = details ? details->Entity : nullptr;
    Characters = details ? details->Characters : nullptr;
}

void OstrakUIPanelCharacterDetails::BeginClose(void* argument)
{
    Characters = nullptr;
    OstrakUIPanel::BeginClose(argument);
}

uint64_t OstrakUIPanelCharacterDetails::GetResult() { return reinterpret_cast<uint64_t>(Current.Get()); }
