-- The shelter's own parameter rules (script class of the shelter controller
-- on "Home"): the dwellers' rules over the shelter's parameters. "Heat",
-- "Hygiene" and "Defense" have five levels of 10 each; each day the shelter
-- gets a little dirtier.
gLua:RegisterClass("ShelterParams", "DwellerParams")

ShelterParams.Levels = { Heat = 5, Hygiene = 5, Defense = 5 }
ShelterParams.StepSize = 10
ShelterParams.DailyChange = { Hygiene = -2 }

-- A new shelter starts fairly clean (its heat is the weather's and the
-- stove's business).
function ShelterParams:OnAfterInit()
    local item = self:GetItemEntity()
    if not item then return end
    if not item:IsParameterSet("Hygiene") then item:SetParameterValue("Hygiene", 40) end
    self:SolveParameterDependency()
end
