-- Conversations with characters at the shelter: an NPC speech component on
-- a character gives it "NPCSpeechAction". A dweller sent to it walks up and
-- the two talk through the component's lines, the game in cutscene mode; a
-- tap moves on to the next line. The action is over when the component says
-- the conversation is finished.
gLua:RegisterClass("NPCSpeechAction", "QVOstrakItemAction")

SampleConversations = {
    -- Per character (its name): the component's id and the talk under way.
    Ids = {},
    Talks = {},
}

-- The id under which the character's speech component answers; the first
-- question assigns it, so it is asked once per character.
function SampleConversations.IdOf(owner)
    local key = tostring(owner:GetName())
    local id = SampleConversations.Ids[key]
    if id == nil then
        id = owner:GetComponentId("NPCSpeechAction")
        SampleConversations.Ids[key] = id
    end
    return id
end

function NPCSpeechAction:OnInit()
    self:SetVisibleInContextMenu(true)
    self:SetIcon(14, "UI/ActionIcons", false)
    self:SetActionMinRange(0.5)
    self:SetActionMaxRange(1.5)
end

-- A living dweller who is not a visitor may talk, when the component agrees.
function NPCSpeechAction:IsEnabled(user)
    if user == nil then
        return true
    end
    if user:HasTag("Dead") or user:HasTag("Visitor") then
        return false
    end
    local owner = self:GetOwner()
    return owner:CanRunAction(SampleConversations.IdOf(owner), user)
end

function NPCSpeechAction:GetLocalPosition(user) return 0, 0, 0 end

function NPCSpeechAction:OnBegin(user)
    local owner = self:GetOwner()
    local id = SampleConversations.IdOf(owner)
    local seconds = owner:GetActionDuration(id)
    SampleConversations.Talks[tostring(owner:GetName())] = { Id = id, Time = 0, User = user }
    SampleData.Log("Main script: " .. tostring(user and user:GetName()) .. " talks with " ..
                   tostring(owner:GetName()) .. string.format(" for %.2f s", seconds))
    owner:RaportActionUser(id, user)
end

function NPCSpeechAction:OnUpdate()
    local owner = self:GetOwner()
    local talk = SampleConversations.Talks[tostring(owner:GetName())]
    if not talk then
        return
    end
    local before = talk.Time
    talk.Time = talk.Time + gGame:GetElapsedGameTime()
    -- Once the camera has come close (its move takes 2 s): where the two
    -- speakers stand on the screen, feet and head.
    if before < 2.5 and talk.Time >= 2.5 and talk.User then
        local function screen(entity, up)
            local p = entity:GetGlobalPosition()
            local point = Vector:Instance(0, 0, 0, 1)
            gGame:WorldPositionToScreenPoint(Vector:Instance(p.x, p.y, p.z + up, 1), point)
            return point
        end
        for _, who in ipairs({ talk.User, owner }) do
            local feet, head = screen(who, 0), screen(who, 1.8)
            SampleData.Log(string.format("Main script: in the talk's close-up %s stands on screen from (%.3f, %.3f) to (%.3f, %.3f)",
                                         tostring(who:GetName()), feet.x, feet.y, head.x, head.y))
        end
    end
    owner:UpdateAction(talk.Id, talk.Time)
    if owner:IsDialogueFinished(talk.Id) then
        self:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
    end
end

function NPCSpeechAction:OnComplete(result)
    local owner = self:GetOwner()
    local key = tostring(owner:GetName())
    local talk = SampleConversations.Talks[key]
    SampleConversations.Talks[key] = nil
    if talk then
        owner:OnActionComplete(talk.Id)
        SampleData.Log("Main script: the talk with " .. key .. " is over")
    end
end

function NPCSpeechAction:OnInterrupt()
    local owner = self:GetOwner()
    local key = tostring(owner:GetName())
    local talk = SampleConversations.Talks[key]
    SampleConversations.Talks[key] = nil
    if talk then
        owner:OnActionInterupted(talk.Id)
    end
end

-- A morning cheer: on the first shelter day, once the game is under way, the
-- first dweller cheers the second up (the emotional configuration's "CheerUp"
-- dialogue, Giver and Taker in turn, each line in a bubble over its speaker).
SampleConversations.Cheer = { Time = 0, Done = false }

function SampleConversations.CheerUp()
    local cheer = SampleConversations.Cheer
    if cheer.Done or not gOstrakScene or not gGameDelegate or not gGameDelegate:GetGameOverlayScreen() then
        return
    end
    if not gGameDelegate:GetFocusData():GetFocusedDweller() or gOstrakScene:GetDwellerCount() < 2 then
        return
    end
    -- A moment after the day begins, so that the HUD that holds the bubbles
    -- is on screen.
    cheer.Time = cheer.Time + gGame:GetElapsedGameTime()
    if cheer.Time < 1.5 then
        return
    end
    cheer.Done = true
    local giver, taker = gOstrakScene:GetDweller(0), gOstrakScene:GetDweller(1)
    SampleData.Log("Main script: " .. tostring(giver:GetName()) .. " cheers " .. tostring(taker:GetName()) .. " up")
    giver:StartCheerConversation(taker)
end

local baseCheerTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseCheerTick(self)
    SampleConversations.CheerUp()
end
