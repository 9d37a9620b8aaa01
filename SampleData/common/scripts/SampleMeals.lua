-- Meals: the storage shelves offer "SampleEatAction" in the focused
-- dweller's context menu. The dweller walks to the shelves, takes a meal
-- from the shelter's shared stock and eats it there; the meal's effects
-- (less hunger) come from its item definition, and the game logs what was
-- consumed and how the dweller's parameters changed. A hungry dweller may
-- eat when the stock holds a food the dweller may consume now. The body
-- goes down to the meal and up again through the animation graph
-- "Chars/DwellerMealGraph": from standing it kneels, then eats.
gLua:RegisterClass("SampleEatAction", "QVOstrakItemAction")

SampleMeals = {
    -- The foods, the most filling first.
    Foods = { "CannedMeat", "Vegetables", "Food" },
    -- Logic steps a meal takes once the dweller stands at the shelves.
    Steps = 60,
    -- The step at which the eating motion starts again, the kneel and the
    -- hand to the mouth being over by then.
    AgainAt = 36,
    Eaters = {},
}

-- The first food of the shelter's stock the dweller may eat now; nil when
-- there is none.
function SampleMeals.ChooseFood(user)
    if not user or not user.GetGlobalItemCount or not user.CanConsumedItem then
        return nil
    end
    for _, name in ipairs(SampleMeals.Foods) do
        if user:GetGlobalItemCount(name) > 0 and user:CanConsumedItem(name, true) then
            return name
        end
    end
    return nil
end

function SampleEatAction:OnInit()
    self:SetVisibleInContextMenu(true)
    self:SetVisibleWhenDisabled(true)
    self:SetIcon(6, "UI/ActionIcons", false)
    -- At the shelves, inside the workshop.
    self:SetActionMinRange(0.2)
    self:SetActionMaxRange(0.8)
    self:AddTag("Eat")
    self:AddSpeechOnFailure("Speech/NotNow")
    -- The menu follows the stock: a meal eaten or brought in may change
    -- whether anyone can eat.
    self:RegisterAsListenerOnGlobalInventoryChange()
end

function SampleEatAction:OnInventoryChange()
    self:RequireRefresh()
end

-- A hungry dweller may eat while the stock holds a food for them.
function SampleEatAction:IsEnabled(user)
    if user == nil then
        return true
    end
    return user.GetParameterValue ~= nil and user:GetParameterValue("Hungry") > 0 and
           SampleMeals.ChooseFood(user) ~= nil
end

function SampleEatAction:GetLocalPosition(user)
    return 0, 0, 0
end

-- The meal under way at an action's station (one eater a station).
local function Key(action)
    return tostring(action:GetOwner():GetName())
end

-- Where an entity stands on the screen, as fractions of its width and
-- height, for the log (the played checks look there in the frames).
function SampleMeals.ScreenPlace(entity)
    local point = Vector:Instance(0, 0, 0, 1)
    gGame:WorldPositionToScreenPoint(entity:GetGlobalPosition(), point)
    return string.format(", screen %.3f %.3f", point.x, point.y)
end

-- The eater's body kneels and eats through the meal graph, which lives as a
-- child of the eater while the meal lasts (held weakly: it goes with the
-- eater).
function SampleMeals.SitDown(user)
    local body = user and user.GetCollidableChild and user:GetCollidableChild()
    local graph = body and gEntityManager:CreateEntityInGame("Chars/DwellerMealGraph", user)
    if not graph then
        return nil
    end
    graph:SetControlledMesh(body, "root")
    graph:StartAnimation("idle", "stand")
    graph:StartAnimation("eat", "eat")
    SampleData.Log("Main script: " .. tostring(user:GetName()) .. " kneels to the meal at frame " ..
                   gGame:GetCurrentFrame() .. SampleMeals.ScreenPlace(user))
    return LuaEntityPointer:Instance(graph)
end

function SampleMeals.GetUp(meal)
    local graph = meal and meal.Graph and meal.Graph:Get()
    if meal then
        meal.Graph = nil
    end
    if graph then
        graph:StartAnimation("idle", "stand")
        gEntityManager:DestroyEntity(graph)
        SampleData.Log("Main script: " .. tostring(meal.User:GetName()) .. " gets up from the meal at frame " ..
                       gGame:GetCurrentFrame())
    end
end

function SampleEatAction:OnBegin(user)
    SampleMeals.Eaters[Key(self)] = { User = user, Done = 0, Graph = SampleMeals.SitDown(user) }
    self:ShowProgressAnimation(false)
    self:UpdateProgress(0)
    SampleData.Log("Main script: " .. tostring(user and user:GetName()) .. " sits down to eat at the " ..
                   tostring(self:GetOwner():GetName()))
end

function SampleEatAction:OnUpdate()
    local meal = SampleMeals.Eaters[Key(self)]
    if not meal then
        return
    end
    meal.Done = meal.Done + 1
    self:UpdateProgress(meal.Done / SampleMeals.Steps)
    local graph = meal.Graph and meal.Graph:Get()
    if meal.Done == SampleMeals.AgainAt and graph then
        graph:StartAnimation("eat", "eat")
    end
    if meal.Done < SampleMeals.Steps then
        return
    end
    -- The meal is over: one food from the stock, its effects on the eater.
    local food = SampleMeals.ChooseFood(meal.User)
    local eaten = food ~= nil and meal.User:ConsumeGlobalItem(food, false)
    self:HideProgressAnimation(false)
    if eaten then
        self:Complete(OSTRAK_ACTIONCOMPLETE_SUCCESS)
    else
        SampleData.Log("Main script: nothing left to eat for " .. tostring(meal.User:GetName()))
        self:Complete(OSTRAK_ACTIONCOMPLETE_REFUSED)
    end
end

function SampleEatAction:OnComplete(result)
    SampleMeals.GetUp(SampleMeals.Eaters[Key(self)])
    SampleMeals.Eaters[Key(self)] = nil
end

function SampleEatAction:OnInterrupt()
    SampleMeals.GetUp(SampleMeals.Eaters[Key(self)])
    SampleMeals.Eaters[Key(self)] = nil
end

-- The storage of every shelter scene offers the meal once the scene is
-- there (the actions go with the scene they belong to).
function SampleMeals.Offer()
    local storage = gEntityManager:FindEntityByName("Storage")
    if not storage or not storage.AddAction or storage:GetActionWithTag("Eat") then
        return
    end
    local action = storage:AddAction("SampleEatAction")
    SampleData.Log("Main script: the Storage offers " .. (action and action:GetLuaClass() or "nothing"))
end

local baseAfterSwitchScene = Game.OnAfterSwitchScene
function Game:OnAfterSwitchScene()
    baseAfterSwitchScene(self)
    SampleMeals.Eaters = {}
    SampleMeals.Pending = true
end
local baseTick = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    baseTick(self)
    if SampleMeals.Pending and gOstrakScene then
        SampleMeals.Pending = false
        SampleMeals.Offer()
    end
end
