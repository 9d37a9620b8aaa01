-- The visitor at the door: every visit but a trader's gives its visitors
-- "VisitAction". A dweller sent to a visitor walks up and answers, and the
-- visit that brought the visitor opens its conversation panel.
gLua:RegisterClass("VisitAction", "QVOstrakItemAction")

function VisitAction:OnInit()
    self:SetVisibleInContextMenu(true)
    self:SetIcon(14, "UI/ActionIcons", false)
    self:SetActionMinRange(0.5)
    self:SetActionMaxRange(1.5)
end

-- A living dweller answers; visitors do not answer each other.
function VisitAction:IsEnabled(user)
    return user == nil or (not user:HasTag("Dead") and not user:HasTag("Visitor"))
end

function VisitAction:GetLocalPosition(user) return 0, 0, 0 end

SampleVisit = SampleVisit or {}

-- The shelter's water, which the sample's visitors bring or ask for.
local function Water(user)
    return user and user:GetGlobalItemCount("Water") or 0
end

function VisitAction:OnBegin(user)
    SampleData.Log("Main script: " .. tostring(user and user:GetName()) .. " answers the visitor " ..
                   tostring(self:GetOwner():GetName()) .. "; the stock holds Water " .. tostring(Water(user)))
    SampleVisit.User, SampleVisit.Water = user, Water(user)
    gOstrakVisitsSystem:OnVisitAction(self:GetOwner(), user)
end

-- The talk is the panel's: the action itself is over once it opened.
function VisitAction:OnUpdate()
    self:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
end

-- Once an answer has changed the stock's water, the stock is told.
local baseVisitTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseVisitTick(self)
    local user = SampleVisit.User
    if user and Water(user) ~= SampleVisit.Water then
        SampleData.Log("Main script: after the visit the stock holds Water " .. tostring(Water(user)))
        SampleVisit.User = nil
    end
end
