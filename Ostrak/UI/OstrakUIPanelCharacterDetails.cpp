#include "Ostrak/UI/OstrakUIPanelCharacterDetails.h"

namespace
{
void OnClose(SafePointerRoot* panel, const UIEvent& event)
{
    (void)event;
    static_cast<OstrakUIPanelCharacterDetails*>(panel)->BeginClose(nullptr);
}
}  // namespace

void OstrakUIPanelCharacterDetails::Init(OstrakPanelScreen* owner, UIElement* root)
{
    OstrakUIPanel::Init(owner, root);
    if (!root)
        return;
    if (UIElement* close = root->BindButtonHandler("CLOSE_BTN", this, &OnClose, UIEVENT_ACTION, 0, true))
        for (uint32_t action : {1u, 0u, 23u})
            BindGamepadButton(action, close);
}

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
