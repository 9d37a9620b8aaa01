-- The main menu's scene script: the game's delegate runs it in the "Menu"
-- state, which plays the intro once and then opens the main menu.
SampleData.Log("Main script: main menu scene")

if gGameDelegate then
    gGameDelegate:RequestState("Menu")
end
