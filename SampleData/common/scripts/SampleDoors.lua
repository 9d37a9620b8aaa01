-- The shelter's door ("GroundDoor"): once the shelter is loaded it offers
-- "SampleDoorToggleAction" (tagged "ToggleDoor": it shuts an open door and
-- opens a shut one, also for a character walking through a shut door) and
-- "SampleDoorLockAction" (tagged "LockDoor": it shuts the door if need be
-- and locks it). A shut door carries "Closed", a locked one "Locked" as
-- well, an open one "OPEN". A locked door has no toggle: only a character
-- with a key gets through it.
gLua:RegisterClass("SampleDoorToggleAction", "QVOstrakItemAction")
gLua:RegisterClass("SampleDoorLockAction", "QVOstrakItemAction")

SampleDoors = { Steps = 30, Done = {}, Pending = false }

local function Setup(action, icon)
    action:SetVisibleInContextMenu(true)
    action:SetVisibleWhenDisabled(false)
    action:SetIcon(icon, "UI/ActionIcons", false)
    action:SetActionMinRange(0.2)
    action:SetActionMaxRange(1.2)
end

local function Shut(door)
    door:RemoveTag("OPEN")
    door:AddTag("Closed")
end

local function Log(action, user, what)
    SampleData.Log("Door: " .. tostring(action:GetOwner():GetName()) .. " " .. what .. " by " ..
                   tostring(user and user:GetName()))
end

-- A second of work at the door (thirty logic steps), then the door changes.
local function Step(action)
    local key = action:GetLuaClass()
    local done = (SampleDoors.Done[key] or 0) + 1
    SampleDoors.Done[key] = done
    if done >= SampleDoors.Steps then
        action:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
    end
end

function SampleDoorToggleAction:OnInit()
    Setup(self, 3)
    self:AddTag("ToggleDoor")
end
function SampleDoorToggleAction:IsEnabled(user)
    local door = self:GetOwner()
    return not door:HasTag("Locked") and (user == nil or not user:HasTag("Dead"))
end
function SampleDoorToggleAction:GetLocalPosition(user) return 0, 0, 0 end
function SampleDoorToggleAction:OnBegin(user)
    SampleDoors.Done[self:GetLuaClass()] = 0
    SampleDoors.User = user
end
function SampleDoorToggleAction:OnUpdate() Step(self) end
function SampleDoorToggleAction:OnComplete(result)
    local door = self:GetOwner()
    if result ~= OSTRAK_ACTIONCOMPLETE_SUCCESS then
        return
    end
    if door:HasTag("Closed") then
        door:RemoveTag("Closed")
        door:AddTag("OPEN")
        Log(self, SampleDoors.User, "opened")
    else
        Shut(door)
        Log(self, SampleDoors.User, "shut")
    end
end

function SampleDoorLockAction:OnInit()
    Setup(self, 4)
    self:AddTag("LockDoor")
end
function SampleDoorLockAction:IsEnabled(user)
    return not self:GetOwner():HasTag("Locked") and (user == nil or not user:HasTag("Dead"))
end
function SampleDoorLockAction:GetLocalPosition(user) return 0, 0, 0 end
function SampleDoorLockAction:OnBegin(user)
    SampleDoors.Done[self:GetLuaClass()] = 0
    SampleDoors.User = user
end
function SampleDoorLockAction:OnUpdate() Step(self) end
function SampleDoorLockAction:OnComplete(result)
    if result ~= OSTRAK_ACTIONCOMPLETE_SUCCESS then
        return
    end
    local door = self:GetOwner()
    Shut(door)
    door:AddTag("Locked")
    Log(self, SampleDoors.User, "locked")
end

local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    SampleDoors.Pending = true
end
local baseTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseTick(self)
    if not (SampleDoors.Pending and gOstrakScene) then
        return
    end
    SampleDoors.Pending = false
    local door = gEntityManager:FindEntityByName("GroundDoor")
    if door and door.AddAction and not door:GetActionWithTag("ToggleDoor") then
        door:AddAction("SampleDoorToggleAction")
        door:AddAction("SampleDoorLockAction")
        SampleData.Log("Main script: GroundDoor offers its toggle and its lock")
    end
end
