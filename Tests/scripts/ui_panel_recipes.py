#!/usr/bin/env python3
"""Writes UI recipe templates for the game's panels in the reflection XML
form with xml.etree, independently of the engine, into a source folder of
the data compiler:

  <dir>/UI/Test/Panels.template.xml     panel roots "A", "B", "Settings" and
                                        "MessageBox", each with a button
                                        "OkButton"; "B" also has "WINDOW"
  <dir>/UI/Test/GamepadUI.template.xml  the gamepad help window as the
                                        sample data's "UI/GamepadUI" has it
  <dir>/UI/...template.xml              the templates of the game states'
                                        panels under "UI/" and "UI/Phones/",
                                        each sub-recipe a panel with a
                                        button "OkButton" ("BOX_BIG" also
                                        with "CLOSE_BTN", the event list
                                        "LAYOUT" and its row "EVENT_LAYOUT",
                                        "CraftingUI" also with the ingredient
                                        grid "INGREDIENTS_PARENT" and its cell
                                        "INGREDIENT"), and the HUD layouts'
                                        bare roots

Usage: ui_panel_recipes.py <templates dir>
"""
import os
import sys
import xml.etree.ElementTree as ET


# The reflection XML helpers of the widget recipe writer (same folder).
from ui_widget_recipes import children, entry, hud_layouts, level, vec


def template(guid, root_name):
    root = ET.Element("Template", GUID=guid, Type="10")
    level(root, "UIRecipeTemplate", [("LayoutElementSnapValue", "4")])
    hierarchy = ET.SubElement(root, "HierarchyRoot")
    return root, children(level(hierarchy, "UIElementRecipe", [("Name", root_name)]))


def text(parent, name, words, size, position, extra=()):
    own = [("Font", "DejaVuSans"), ("Font size", str(size)), ("Text", words)] + list(extra)
    return entry(parent, "UITextRecipe", own, [("Name", name), ("Position", vec(*position))] +
                 [("Color", "240 232 200 255 1.000000")])


def write(root, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)


def panels(out):
    root, top = template("5A3E0100-0000-4000-8000-00000000F551", "PanelsScreen")
    for i, name in enumerate(("A", "B", "Settings", "MessageBox")):
        panel = children(entry(top, "UIPanelRecipe", [],
                               [("Name", name), ("Position", vec(100 + 200 * i, 100, 0, 1)),
                                ("Size", vec(180, 120, 0, 0))]))
        entry(panel, "UIButtonRecipe", [], [("Name", "OkButton"), ("Position", vec(10, 60, 0, 1)),
                                            ("Size", vec(160, 48, 0, 0)), ("Clickable with gamepad", "1")])
        if name == "B":
            entry(panel, "UIPanelRecipe", [], [("Name", "WINDOW"), ("Position", vec(10, 10, 0, 1)),
                                               ("Size", vec(160, 40, 0, 0))])
    write(root, os.path.join(out, "UI/Test/Panels.template.xml"))


def gamepad(out):
    # The sample's tablet window: 480 x 240 centred on (640, 360).
    root, top = template("5A3E0100-0000-4000-8000-00000000F552", "GamepadScreen")
    w, h, bw, bh = 480.0, 240.0, 160.0, 48.0
    window = children(entry(top, "UIPanelRecipe", [],
                            [("Name", "ROOT"), ("Position", vec(640, 360, 0, 1)), ("Size", vec(w, h, 0, 0)),
                             ("Color", "20 24 32 230 1.000000"), ("Anchor", vec(w / 2, h / 2, 0, 0))]))
    text(window, "Title", "Gamepad", 32, (16, 40, 0, 1))
    entry(window, "UITextRecipe",
                      [("Font", "DejaVuSans"), ("Font size", "24"),
                       ("Text", "Stick: move the focus. A: press. B: back. Start: menu."), ("Wrap text", "1"),
                       ("Line spacing", "1.100000")],
                      [("Name", "Help"), ("Position", vec(16, 76, 0, 1)),
                       ("Size", vec(w - 32, h - 40 - bh - 48, 0, 0)), ("Color", "200 210 220 255 1.000000")])
    button = children(entry(window, "UIButtonRecipe", [],
                            [("Name", "OkButton"), ("Position", vec(w / 2, h - bh / 2 - 16, 0, 1)),
                             ("Size", vec(bw, bh, 0, 0)), ("Anchor", vec(bw / 2, bh / 2, 0, 0)),
                             ("Color", "120 200 130 255 1.000000"), ("Focusable with gamepad", "1"),
                             ("Clickable with gamepad", "1")]))
    entry(button, "UITextRecipe", [("Font", "DejaVuSans"), ("Font size", "24"), ("Text", "OK")],
          [("Name", "OkLabel"), ("Position", vec(bw / 2 - 12, bh / 2 + 8, 0, 1)),
           ("Color", "16 16 20 255 1.000000"), ("Color mode", "0")])
    write(root, os.path.join(out, "UI/Test/GamepadUI.template.xml"))


# The game states' panel templates and their sub-recipes (None: the whole
# template is the panel).
GAME_TEMPLATES = [
    ("EndDayUI", ["CharacterSelectMenu"]), ("Inventory", [None]),
    ("LogUI", ["ROOT", "LOG_ROOT", "MAJOR_EVENT_ROOT", "INTRO_ROOT"]), ("CraftingUI", ["ROOT"]),
    ("TradingUI", [None]), ("SimpleButtonMenuUI", [None]), ("SettingsUI", ["ROOT"]),
    ("CharacterInfoBox", ["BOX_BIG"]), ("MessageBox", ["FRAME"]), ("Info_Box", ["FRAME"]),
    ("RadioUI", ["ROOT", "ROOT_KV"]), ("VisitUI", [None]), ("GamepadUI", ["ROOT"]),
    ("Info_Box_Ann", ["FRAME"]), ("CinematicsUI", ["ROOT"]), ("EndingUI", ["THE_END", "END_LOG"]),
]


def game_panels(out):
    serial = 0x100
    for folder in ("UI", "UI/Phones"):
        for name, subs in GAME_TEMPLATES:
            serial += 1
            root, top = template("5A3E0100-0000-4000-8000-00000000%04X" % serial, name + "Screen")
            for sub in subs:
                panel = children(entry(top, "UIPanelRecipe", [],
                                       [("Name", sub or (name + "Root")), ("Size", vec(400, 300, 0, 0))]))
                entry(panel, "UIButtonRecipe", [], [("Name", "OkButton"), ("Size", vec(160, 48, 0, 0))])
                if name == "CraftingUI":
                    # The ingredient grid's parent and the cell it is made of.
                    grid = children(entry(panel, "UIElementRecipe", [],
                                          [("Name", "INGREDIENTS_PARENT"), ("Size", vec(240, 60, 0, 0))]))
                    entry(grid, "UIElementRecipe", [], [("Name", "INGREDIENT"), ("Size", vec(60, 60, 0, 0))])
                if sub == "BOX_BIG":
                    entry(panel, "UIButtonRecipe", [], [("Name", "CLOSE_BTN"), ("Size", vec(160, 48, 0, 0))])
                    # The remembered events' list and the row it is made of.
                    entry(panel, "UILayoutRecipe", [("Orientation", "0")],
                          [("Name", "LAYOUT"), ("Size", vec(380, 200, 0, 0))])
                    row = children(entry(panel, "UIElementRecipe", [],
                                         [("Name", "EVENT_LAYOUT"), ("Size", vec(380, 40, 0, 0)), ("Hidden", "1")]))
                    text(row, "EVENT_ENTRY_TEXT", "", 16, (0, 16, 0, 1))
                    text(row, "EVENT_ENTRY_DATE", "Day", 12, (300, 32, 0, 1))
                    entry(row, "UIElementRecipe", [], [("Name", "STORY_EVENT_ENTRY"), ("Size", vec(8, 8, 0, 0))])
            write(root, os.path.join(out, folder, name + ".template.xml"))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    panels(out)
    gamepad(out)
    game_panels(out)
    hud_layouts(out)


if __name__ == "__main__":
    main()
