#include "Ostrak/UI/OstrakUIPanelVisit.h"

#include <cstring>

#include "Ostrak/Visits/OstrakVisitsSystemEntries.h"

void OstrakVisitButtonSetName(OstrakVisitEntry& entry, DynArray<char>& out)
{
    const bool canHelp = entry.CanBeHelped();
    const char* help = canHelp ? "NORMAL" : "CANTHELP";
    if (!canHelp && entry.GetKind() == OSTRAK_VISIT_KIND_DEMAND_ITEMS &&
        !static_cast<OstrakDemandItemsVisitEntry&>(entry).IsAlmsMode())
        help = "CANTPAY";
    const bool postpone = entry.CanBePostponed && (entry.NeverendingPostpone || !entry.Postponed);
    out.Reset();
    for (const char* part : {"BUTTONS_", help, postpone ? "POSTPONE" : ""})
        out.Append(part, int(std::strlen(part)));
    out.Add(0);
}
