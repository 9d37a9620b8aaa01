-- A location's setups: before a location's level is set up, its scene takes
-- the layer group "Setups" as the parent of its setups, and the setup its
-- version names (the version's initial setup) is the one it keeps.
function OstrakScene:OnBeforeInit(firstVisit)
    self:SetSceneSetupParentGroupName("Setups")
    local state = self:GetLocationState()
    local setup = state and state:GetInitialSetupName() or ""
    if setup ~= "" then
        self:AddSceneSetupLayerGroup(setup)
    end
end
