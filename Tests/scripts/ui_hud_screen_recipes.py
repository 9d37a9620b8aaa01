#!/usr/bin/env python3
"""Writes the in-game HUD screen's recipe "UI/GameUI" in the reflection XML
form with xml.etree, independently of the engine, into a source folder of
the data compiler: the content container, the fade overlays with the day
content ("FRAME", the text "FadeEffectMainDay"), the save indicator, a
button "MenuButton" and a picture "Artwork" of HUD artwork, the element
"ItemActionButtonParent" the screen releases, and the sub-recipe
"StandaloneMessage" with its text "MessageText".

Usage: ui_hud_screen_recipes.py <templates dir>
"""
import os
import sys
import xml.etree.ElementTree as ET

from ui_widget_recipes import children, entry, level, vec


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    root = ET.Element("Template", GUID="5A3E0100-0000-4000-8000-00000000F561", Type="10")
    level(root, "UIRecipeTemplate", [("LayoutElementSnapValue", "4")])
    hierarchy = ET.SubElement(root, "HierarchyRoot")
    top = children(level(hierarchy, "UIElementRecipe", [("Name", "GameUIRoot")]))
    text = [("Font", "DejaVuSans"), ("Font size", "32"), ("Text", "Day")]
    entry(top, "UIElementRecipe", [], [("Name", "ContentContainer")])
    entry(top, "UIElementRecipe", [], [("Name", "FadeEffect"), ("Size", vec(1280, 720, 0, 0))])
    day = children(entry(top, "UIElementRecipe", [], [("Name", "FadeEffectContentDay")]))
    entry(day, "UIElementRecipe", [], [("Name", "FRAME"), ("Size", vec(400, 120, 0, 0))])
    entry(day, "UITextRecipe", text, [("Name", "FadeEffectMainDay"), ("Position", vec(640, 360, 0, 1))])
    entry(top, "UIElementRecipe", [], [("Name", "FadeEffectContentCommon")])
    entry(top, "UIElementRecipe", [], [("Name", "SAVE")])
    entry(top, "UIButtonRecipe", [], [("Name", "MenuButton"), ("Position", vec(1200, 20, 0, 1)),
                                      ("Size", vec(64, 64, 0, 0)), ("Focusable with mouse", "1"),
                                      ("Clickable with gamepad", "1")])
    entry(top, "UIPictureRecipe", [], [("Name", "Artwork"), ("Position", vec(0, 600, 0, 1)),
                                       ("Size", vec(1280, 120, 0, 0)),
                                       ("Focusable with mouse", "1")])
    entry(top, "UIElementRecipe", [], [("Name", "ItemActionButtonParent")])
    message = children(entry(top, "UIElementRecipe", [], [("Name", "StandaloneMessage")]))
    entry(message, "UITextRecipe", text, [("Name", "MessageText")])
    path = os.path.join(out, "UI/GameUI.template.xml")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main()
