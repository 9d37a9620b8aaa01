#!/usr/bin/env python3
"""Writes the game UI recipes the item-placement modes build from, in the
reflection XML form with xml.etree, independently of the engine, into a
source folder of the data compiler:

  <dir>/UI/GameUI.template.xml and <dir>/UI/Phones/GameUI.template.xml
      the game UI of both layouts, each with
      "ShelterItemPlacement" (presets "OK" (green) and "WRONG" (red), the
      buttons "BUTTON_OK" and "BUTTON_CANCEL"), the exit button
      "InputModeExitButton", and the context menu recipe
      "ItemActionButtonParent" with its marker "ItemInactive" (hidden)

Usage: ui_placement_recipes.py <dir>
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(__file__))
from ui_widget_recipes import children, entry, level, vec  # noqa: E402
from ui_character_info_recipes import presets  # noqa: E402


def element(parent, name, size=(32, 32, 0, 0), kind="UIElementRecipe", extra=()):
    return entry(parent, kind, [], [("Name", name), ("Size", vec(*size))] + list(extra))


def template(guid):
    root = ET.Element("Template", GUID=guid, Type="10")
    level(root, "UIRecipeTemplate", [])
    hierarchy = ET.SubElement(root, "HierarchyRoot")
    top = children(level(hierarchy, "UIElementRecipe", [("Name", "GameUIRoot")]))
    placement = element(top, "ShelterItemPlacement", (120, 40, 0, 0))
    presets(placement,
            ("OK", [("Color", "0 255 0 255 1.000000")]),
            ("WRONG", [("Color", "255 0 0 255 1.000000")]))
    buttons = children(placement)
    element(buttons, "BUTTON_OK", (40, 40, 0, 0), "UIButtonRecipe")
    element(buttons, "BUTTON_CANCEL", (40, 40, 0, 0), "UIButtonRecipe")
    element(top, "InputModeExitButton", (60, 60, 0, 0), "UIButtonRecipe")
    menu = children(element(top, "ItemActionButtonParent", (0, 0, 0, 0)))
    element(menu, "ItemInactive", (24, 24, 0, 0), extra=[("Hidden", "1")])
    return root


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, guid in (("UI/GameUI", "5A3E0100-0000-4000-8000-00000000F116"),
                       ("UI/Phones/GameUI", "5A3E0100-0000-4000-8000-00000000F117")):
        path = os.path.join(sys.argv[1], name + ".template.xml")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        ET.ElementTree(template(guid)).write(path, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main()
