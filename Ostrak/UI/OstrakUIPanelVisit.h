// The "Visit" panel's request: the visitor, the dweller who answers and the
// visit entry whose title, text, items and answers the panel shows (weak
// references; the opener's record lives for the open call).
#pragma once

#include "Core/DynArray.h"
#include "Core/SafePointer.h"
#include "Ostrak/UI/OstrakUIPanel.h"

class OstrakVisitEntry;

class OstrakUIPanelVisitParams : public OstrakUIPanelParams
{
public:
    const char* GetClassName() const override { return "OstrakUIPanelVisitParams"; }

    SafePointer<OstrakGameEntity> Visitor;
    SafePointer<OstrakGameEntity> Dweller;
    SafePointer<OstrakVisitEntry> Entry;
};

// The panel's button set for the entry, zero-terminated:
// "BUTTONS_" + ("NORMAL" | "CANTHELP" | "CANTPAY") + ("POSTPONE" | "").
// "CANTPAY" is the demand-items kind that cannot be helped outside alms mode.
void OstrakVisitButtonSetName(OstrakVisitEntry& entry, DynArray<char>& out);
