#!/usr/bin/env python3
"""Writes the recipes of the item action buttons in the reflection XML form
with xml.etree, independently of the engine, into a source folder of the
data compiler:

  <dir>/UI/Test/ItemActionUI.template.xml     a HUD content with
      "ContentContainer", a hidden "InstantActionElement" (its "Button",
      texts "MainText", "AdditionalText", "AdditionalText2",
      "AdditionalText3", and "ProgressBar" holding "Bar") and the context
      menu recipe "ItemActionButtonParent": the item button
      "ItemActionButton" (40 x 30, with "PROGRESS", "PROGRESS_ROTATION", the
      texts "COUNT" and "SubIconCount", the picture "SubIcon" on 3 x 3
      tiles and "PICK_CRAFT"; presets "CLOSED WARNING" (red), "ENABLED"
      (white), "NOPROGRESS", "PROGRESS", "USE", "USEBLINK"), the character
      button "ItemActionButtonDweller" (50 x 20), "ItemInactive", and the
      character background "DwellerButtonParent" with its "BG"
  <dir>/UI/Test/PlainItemActionUI.template.xml  the same menu whose
      "ItemActionButton" is a plain element, not a button
  <dir>/UI/HudUI.template.xml, <dir>/UI/Phones/HudUI.template.xml  the HUD
      layouts' bare roots

Usage: ui_item_action_recipes.py <dir>
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(__file__))
from ui_widget_recipes import children, entry, hud_layouts, level, vec  # noqa: E402
from ui_character_info_recipes import presets  # noqa: E402

TEXT = [("Font", "DejaVuSans"), ("Font size", "16"), ("Text", "-")]


def element(parent, name, size=(32, 32, 0, 0), kind="UIElementRecipe", own=(), extra=()):
    return entry(parent, kind, list(own), [("Name", name), ("Size", vec(*size))] + list(extra))


def item_button(parent, plain):
    if plain:
        return element(parent, "ItemActionButton", (40, 30, 0, 0))
    button = element(parent, "ItemActionButton", (40, 30, 0, 0), "UIButtonRecipe")
    presets(button,
            ("CLOSED WARNING", [("Color", "255 0 0 255 1.000000")]),
            ("ENABLED", [("Color", "255 255 255 255 1.000000")]),
            ("NOPROGRESS", [("Color", "255 255 255 255 1.000000")]),
            ("PROGRESS", [("Color", "255 255 255 255 1.000000")]),
            ("USE", [("Color", "0 255 0 255 1.000000")]),
            ("USEBLINK", [("Color", "0 0 255 255 1.000000")]))
    parts = children(button)
    element(parts, "PROGRESS", (40, 4, 0, 0))
    element(parts, "PROGRESS_ROTATION", (16, 16, 0, 0))
    element(parts, "COUNT", (20, 12, 0, 0), "UITextRecipe", TEXT)
    element(parts, "SubIcon", (12, 12, 0, 0), "UIPictureRecipe", [("Tile count X", "3"), ("Tile count Y", "3")])
    element(parts, "SubIconCount", (12, 12, 0, 0), "UITextRecipe", TEXT)
    element(parts, "PICK_CRAFT", (8, 8, 0, 0))
    return button


def template(guid, plain):
    root = ET.Element("Template", GUID=guid, Type="10")
    level(root, "UIRecipeTemplate", [])
    hierarchy = ET.SubElement(root, "HierarchyRoot")
    top = children(level(hierarchy, "UIElementRecipe", [("Name", "GameUIRoot")]))
    element(top, "ContentContainer", (1280, 720, 0, 0))
    instant = children(element(top, "InstantActionElement", (200, 60, 0, 0), extra=[("Hidden", "1")]))
    element(instant, "Button", (40, 40, 0, 0), "UIButtonRecipe")
    for name in ("MainText", "AdditionalText", "AdditionalText2", "AdditionalText3"):
        element(instant, name, (160, 16, 0, 0), "UITextRecipe", TEXT)
    element(children(element(instant, "ProgressBar", (160, 4, 0, 0))), "Bar", (160, 4, 0, 0))
    menu = children(element(top, "ItemActionButtonParent", (0, 0, 0, 0)))
    item_button(menu, plain)
    element(menu, "ItemActionButtonDweller", (50, 20, 0, 0), "UIElementRecipe" if plain else "UIButtonRecipe")
    element(menu, "ItemInactive", (24, 24, 0, 0), extra=[("Hidden", "1")])
    background = children(element(menu, "DwellerButtonParent", (0, 0, 0, 0)))
    element(background, "BG", (10, 20, 0, 0), extra=[("Anchor", vec(0, 10, 0, 0))])
    return root


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    for name, guid, plain in (("ItemActionUI", "5A3E0100-0000-4000-8000-00000000F581", False),
                              ("PlainItemActionUI", "5A3E0100-0000-4000-8000-00000000F582", True)):
        path = os.path.join(sys.argv[1], "UI/Test/%s.template.xml" % name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        ET.ElementTree(template(guid, plain)).write(path, encoding="utf-8", xml_declaration=True)
    hud_layouts(sys.argv[1])


if __name__ == "__main__":
    main()
