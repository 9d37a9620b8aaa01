-- The radio's "ListenRadio" action: the item-action tree's script class
-- ("TreeItemAction") shows in the focused dweller's context menu over the
-- radio; once the dweller stands at the set it opens the radio panel for
-- them (the panel turns the radio on) and ends when the panel is left.
-- Other items' tree actions are left as they are.
SampleRadio = SampleRadio or {}
SampleRadio.Listening = nil

local function IsRadio(action)
    local owner = action:GetOwner()
    return owner ~= nil and owner:GetItemActionBTreeName() == "ListenRadio"
end

local baseInit = TreeItemAction.OnInit
function TreeItemAction:OnInit()
    if baseInit then
        baseInit(self)
    end
    if IsRadio(self) then
        self:SetVisibleInContextMenu(true)
        self:SetIcon(10, "UI/ActionIcons", false)
        self:SetActionMinRange(0.5)
        self:SetActionMaxRange(1.5)
    end
end

function TreeItemAction:GetLocalPosition(user) return 0, 0, 0 end

function TreeItemAction:OnBegin(user)
    if not IsRadio(self) then
        return
    end
    local params = OstrakUIPanelRadioParams.Instance()
    params.RadioItem = self:GetOwner()
    params.User = user
    SampleRadio.Listening = { Action = self, Opened = false, Ticks = 0 }
    SampleData.Log("Main script: " .. tostring(user and user:GetName()) .. " listens to the radio")
    gGameDelegate:OpenUIPanel("Radio", params)
    -- The panel has read what it needs.
    tolua.takeownership(params)
end

function TreeItemAction:OnComplete(result)
    if IsRadio(self) then
        SampleRadio.Listening = nil
        SampleData.Log("Main script: the radio action completes with " .. tostring(result))
    end
end

-- The panel holds the game while it is open: the action ends once the game
-- runs again (or when the panel never opened).
local baseTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseTick(self)
    local record = SampleRadio.Listening
    if not record then
        return
    end
    record.Ticks = record.Ticks + 1
    local paused = gGame:IsGameplayPaused()
    if paused then
        record.Opened = true
    elseif record.Opened or record.Ticks > 30 then
        SampleRadio.Listening = nil
        SampleData.Log("Main script: the radio is left")
        record.Action:Complete(record.Opened and OSTRAK_ACTIONCOMPLETE_SUCCESS or OSTRAK_ACTIONCOMPLETE_INTERRUPT)
    end
end

local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    SampleRadio.Listening = nil
end
