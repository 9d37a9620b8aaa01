#!/usr/bin/env python3
"""One table of every button of the sample's panel recipes (the large-screen
recipes of SampleData/templates/UI, and the pause menu's buttons that the
menu makes from "UI/MenuElements"): the play file whose check taps it, or
why no played check taps it yet.

    ostrak_panel_buttons_tapped.py SOURCE_DIR

It fails, naming the recipe and the button, for a button of a recipe that
has no row (a recipe that gains a button must say which check taps it);
for a row whose button its recipe no longer has; for a row whose play file
does not tap it (a "tap", "click", "hold", "press" or "swipe" step naming
it, "@NAME", "@PARENT/NAME" or, for a button made per item or per action,
the row's pattern; a button tapped at its pixels is named in the comment
just above the step); and for a row whose play file has no check in the
play files' table (ostrak_play_files_checked.py). It prints the count of
buttons, how many a played check taps, and those none taps yet.
"""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_files_checked import PROMISES  # noqa: E402

UNTAPPED = None
# (recipe, button): (play file, how its steps name it) or (UNTAPPED, why).
# How: None for "@NAME" (alone or as the last part of a path), a regular
# expression for the step's target, or "comment:WORD" for a pixel tap with
# WORD in the comment lines just above it.
TABLE = {
    ("CharacterInfoBox", "DWELLER_BUTTON"): ("Panels.play", None),
    ("CharacterInfoBox", "BUTTON_DETAILS"): ("Panels.play", None),
    ("CharacterInfoBox", "LEFT_BTN"): (UNTAPPED, "the details page's left arrow: only the phone page's right arrow is played"),
    ("CharacterInfoBox", "RIGHT_BTN"): (UNTAPPED, "the large details page's right arrow (CharacterPages.play taps the phone page's)"),
    ("CharacterInfoBox", "CLOSE_BTN"): ("Panels.play", None),
    ("CinematicsUI", "BUTTON_BACK"): (UNTAPPED, "the cinematics' back button"),
    ("CloudUI", "BackButton"): (UNTAPPED, "the cloud saves' panel"),
    ("CraftingUI", "INGREDIENT"): (UNTAPPED, "an ingredient cell (shows, is not acted on by the sample)"),
    ("CraftingUI", "BUTTON_DECREASECOUNT"): (UNTAPPED, "the count's minus"),
    ("CraftingUI", "BUTTON_INCREASECOUNT"): ("Build.play", None),
    ("CraftingUI", "BUTTON_TEACH"): (UNTAPPED, "teaching a child: the sample's families have no child at a bench"),
    ("CraftingUI", "BUTTON_MOVE"): ("Build.play", None),
    ("CraftingUI", "BUTTON_CRAFT"): ("EveningChoices.play", None),
    ("CraftingUI", "BUTTON_EXIT"): (UNTAPPED, "the crafting panel's close"),
    ("CreditsUI", "OkButton"): (UNTAPPED, "the credits' OK"),
    ("EndDayUI", "Reference"): ("Location.play", None),
    ("EndDayUI", "Reference_WINTER"): (UNTAPPED, "a blocked or winter-closed location's marker: no winter in the sample"),
    ("EndDayUI", "SleepButton"): ("EveningChoices.play", "comment:Sleep"),
    ("EndDayUI", "SleepInBedButton"): (UNTAPPED, "sleeping in a bed: SampleScenario's shelter has no bed"),
    ("EndDayUI", "GuardButton"): ("EveningChoices.play", "comment:Guard"),
    ("EndDayUI", "WeaponGuardButton"): (UNTAPPED, "guarding armed"),
    ("EndDayUI", "ScavengeButton"): ("EveningChoices.play", "comment:Scavenge"),
    ("EndDayUI", "DoneButton"): ("LateScavenger.play", None),
    ("EndDayUI", "NoScavengeButton"): ("EveningChoices.play", None),
    ("EndingUI", "BUTTON_OK"): ("Ending.play", None),
    ("GameUI", "CROSSHAIR"): (UNTAPPED, "the aiming cross of a fight"),
    ("GameUI", "Button"): (UNTAPPED, "the template of a generated button"),
    ("GameUI", "ItemActionButton"): ("Build.play", r"\w+:\w+Action"),
    ("GameUI", "ItemActionButtonDweller"): (UNTAPPED, "a dweller's own action button"),
    ("GameUI", "BUTTON_OK"): ("Build.play", None),
    ("GameUI", "BUTTON_CANCEL"): (UNTAPPED, "leaving the placement mode without placing"),
    ("GameUI", "InputModeExitButton"): ("Build.play", None),
    ("GamepadUI", "OkButton"): (UNTAPPED, "the gamepad help's OK"),
    ("HudUI", "TEMP_BUTTON"): (UNTAPPED, "a placeholder of the HUD recipe"),
    ("HudUI", "InventoryButton"): ("Build.play", None),
    ("HudUI", "EndDayButton"): ("ThreeDays.play", None),
    ("HudUI", "MenuButton"): ("EveningChoices.play", None),
    ("HudUI", "Main_Button"): (UNTAPPED, "the HUD's main button"),
    ("HudUI", "Weapon_Button"): (UNTAPPED, "the HUD's weapon button"),
    ("Info_Box", "BUTTON_OK"): (UNTAPPED, "the information box"),
    ("Info_Box", "BUTTON_YES"): (UNTAPPED, "the information box"),
    ("Info_Box", "BUTTON_NO"): (UNTAPPED, "the information box"),
    ("Info_Box_Ann", "BUTTON_OK"): (UNTAPPED, "the announcement box"),
    ("Info_Box_Ann", "BUTTON_YES"): (UNTAPPED, "the announcement box"),
    ("Info_Box_Ann", "BUTTON_NO"): (UNTAPPED, "the announcement box"),
    ("Inventory", "BUTTON_BACK"): (UNTAPPED, "back from the scavenger's equipment to the set-up"),
    ("Inventory", "BUTTON_GOSCAVENGE"): ("LateScavenger.play", None),
    ("Inventory", "BUTTON_TAKE"): ("Location.play", None),
    ("Inventory", "BUTTON_TAKE_ALL"): ("Location.play", None),
    ("Inventory", "BUTTON_EXIT"): ("Build.play", "comment:Close"),
    ("Inventory", "BUTTON_USE"): ("Build.play", None),
    ("Inventory", "BUTTON_DROP_ONE"): ("MainRoad.play", None),
    ("Inventory", "BUTTON_EQUIP"): (UNTAPPED, "equipping from the stock"),
    ("ItemsPresenter", "SLOT_BUTTON"): ("Panels.play", r"(INVENTORY|TRADER)/SLOT_\w+"),
    ("ItemsPresenter", "SLOT_BUTTON_GRAYED"): (UNTAPPED, "a slot of an item that cannot be chosen"),
    ("LogUI", "OkButton"): ("LateScavenger.play", None),
    ("LogUI", "BUTTON_NEXT"): ("LateScavenger.play", None),
    ("LogUI", "BUTTON_OK"): ("LateScavenger.play", "comment:intro"),
    ("MainMenuUI", "BUTTON_SURVIVE"): (UNTAPPED, "the main menu's Continue (the checks start with --new-game or --continue)"),
    ("MainMenuUI", "BUTTON_STARTNEW"): (UNTAPPED, "the main menu's new story"),
    ("MainMenuUI", "BUTTON_CREDITS"): (UNTAPPED, "the main menu's credits"),
    ("MainMenuUI", "BUTTON_SETTINGS"): ("Recording.play", None),
    ("MainMenuUI", "BUTTON_ACHIEVEMENTS"): (UNTAPPED, "the main menu's achievements"),
    ("MainMenuUI", "BUTTON_QUIT"): (UNTAPPED, "the main menu's quit"),
    ("MainMenuUI", "BUTTON_GOOGLE"): (UNTAPPED, "an online service's button, not on this platform"),
    ("MainMenuUI", "BUTTON_DEBUG"): (UNTAPPED, "a debug button"),
    ("MainMenuUI", "BUTTON_SELECTSCENARIO"): (UNTAPPED, "the scenario selector"),
    ("MenuElements", "BUTTON_DEFAULT"): ("EveningChoices.play", "comment:Surrender"),
    ("MessageBox", "BUTTON_OK"): ("EveningChoices.play", "comment:OK"),
    ("MessageBox", "BUTTON_YES"): ("EveningChoices.play", None),
    ("MessageBox", "BUTTON_NO"): (UNTAPPED, "answering a question no"),
    ("RadioUI", "RotateButton"): (UNTAPPED, "the radio's knob"),
    ("RadioUI", "DownRangeButton"): ("RadioDay2.play", None),
    ("RadioUI", "UpRangeButton"): ("Panels.play", None),
    ("RadioUI", "ModulationButton"): ("Panels.play", None),
    ("RadioUI", "ModulationButtonAM"): ("Panels.play", None),
    ("RadioUI", "BUTTON_EXIT"): (UNTAPPED, "the radio's close"),
    ("SampleMenu", "MenuResume"): (UNTAPPED, "the sample's menu scene"),
    ("SampleMenu", "MenuDay"): (UNTAPPED, "the sample's menu scene"),
    ("SampleMenu", "MenuNight"): (UNTAPPED, "the sample's menu scene"),
    ("ScenarioSelectorUI", "BUTTON_SELECT"): (UNTAPPED, "the scenario selector"),
    ("ScenarioSelectorUI", "BUTTON_BACK"): (UNTAPPED, "the scenario selector"),
    ("ScenarioSelectorUI", "BUTTON_RANDOM"): (UNTAPPED, "the scenario selector"),
    ("ScenarioSelectorUI", "BUTTON_CUSTOM"): (UNTAPPED, "the scenario selector"),
    ("ScenarioSelectorUI", "BUTTON_KV_CS"): (UNTAPPED, "the scenario selector"),
    ("ScenarioSelectorUI", "BUTTON_FORCE_CONTENT"): (UNTAPPED, "the scenario selector"),
    ("ScenarioSelectorUI", "BUTTON_FORCE_HELP"): (UNTAPPED, "the scenario selector"),
    ("ScenarioSelectorUI", "BUTTON_SELECT_KV"): (UNTAPPED, "the scenario selector"),
    ("SettingsUI", "BUTTON_LEFT"): (UNTAPPED, "a setting's left arrow"),
    ("SettingsUI", "BUTTON_RIGHT"): (UNTAPPED, "a setting's right arrow"),
    ("SettingsUI", "REC"): ("Recording.play", None),
    ("SettingsUI", "STOP"): ("Recording.play", None),
    ("SettingsUI", "EDIT"): ("Recording.play", None),
    ("SettingsUI", "BUTTON_APPLY"): (UNTAPPED, "applying the settings"),
    ("SettingsUI", "BUTTON_CANCEL"): ("Recording.play", None),
    ("TradingUI", "SLOT_BUTTON"): ("Panels.play", r"(INVENTORY|TRADER)/SLOT_\w+"),
    ("TradingUI", "SLOT_BUTTON_GRAYED"): (UNTAPPED, "a slot of an item that cannot be traded"),
    ("TradingUI", "BUTTON_TRADE"): ("Panels.play", None),
    ("TradingUI", "BUTTON_EXIT"): (UNTAPPED, "leaving the trade without trading"),
    ("VisitUI", "BUTTON_OK"): ("Panels.play", "comment:OK"),
    ("VisitUI", "BUTTON_EXIT"): (UNTAPPED, "leaving a visit"),
    ("VisitUI", "BUTTON_POSTPONE"): (UNTAPPED, "putting a visit off"),
    ("VisitUI", "BUTTON_CANTHELP"): (UNTAPPED, "refusing a visitor"),
    ("VisitUI", "BUTTON_WAIT"): (UNTAPPED, "a visitor's wait"),
}
STEP = re.compile(r"^\s*(?:[\d.]+\s+)?(tap|click|hold|press|swipe)\s+(\S+)")


def recipe_buttons(path):
    """The names of the button recipes of a recipe file, in order, once."""
    with open(path) as f:
        text = f.read()
    names = []
    for m in re.finditer(r'<Entry Class="UIButtonRecipe">', text):
        name = re.search(r'<Prop Name="Name" Value="([^"]*)"', text[m.end():])
        if name and name.group(1) not in names:
            names.append(name.group(1))
    return names


def taps(play_path, button, how):
    """Whether the play file taps the button as HOW says."""
    with open(play_path) as f:
        lines = f.read().splitlines()
    for k, line in enumerate(lines):
        step = STEP.match(line)
        if not step:
            continue
        target = step.group(2)
        if how is None:
            if target.startswith("@") and re.search(r"(^@|/)%s$" % re.escape(button), target):
                return True
        elif how.startswith("comment:"):
            word = how[len("comment:"):]
            above = []
            for j in range(k - 1, max(-1, k - 6), -1):
                if not lines[j].startswith("#"):
                    if above:
                        break
                    continue
                above.append(lines[j])
            if any(word in comment for comment in above):
                return True
        elif target.startswith("@") and re.fullmatch(how, target[1:]):
            return True
    return False


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    source = sys.argv[1]
    folder = os.path.join(source, "SampleData", "templates", "UI")
    found = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.template.xml"))):
        recipe = os.path.basename(path)[:-len(".template.xml")]
        for name in recipe_buttons(path):
            found[(recipe, name)] = path
    problems = []
    for key in sorted(found):
        if key not in TABLE:
            problems.append("%s: its button %s has no row in the table (which check taps it?)" % key)
    tapped, untapped = [], []
    for key, (play, how) in sorted(TABLE.items()):
        if key not in found:
            problems.append("%s: the table's button %s is no longer in the recipe" % key)
            continue
        if play is UNTAPPED:
            untapped.append("%s %s: %s" % (key[0], key[1], how))
            continue
        path = os.path.join(source, "SampleData", "play", play)
        if not os.path.exists(path):
            problems.append("%s %s: no play file %s" % (key[0], key[1], play))
        elif not taps(path, key[1], how):
            problems.append("%s %s: %s does not tap it (%s)" % (key[0], key[1], play, how or "@" + key[1]))
        elif play not in PROMISES:
            problems.append("%s %s: %s has no check in the play files' table" % (key[0], key[1], play))
        else:
            tapped.append("%s %s: %s (%s)" % (key[0], key[1], play, PROMISES[play][0]))
    for line in tapped:
        print("tapped   ", line)
    for line in untapped:
        print("untapped ", line)
    for problem in problems:
        print("FAIL:", problem)
    print("%d buttons in %d recipes: %d tapped by a played check, %d not yet" %
          (len(TABLE), len({r for r, _ in TABLE}), len(tapped), len(untapped)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
