#!/usr/bin/env python3
"""Writes the in-game HUD screen's recipe "UI/GameUI" in the reflection XML
form with xml.etree, independently of the engine, into a source folder of
the data compiler: the content container, the fade overlays with the day
content ("FRAME", the text "FadeEffectMainDay"), the save indicator, a
button "MenuButton", the button "EndDayButton" with its text "Label", a
button "InventoryButton" with none, a picture "Artwork" of HUD artwork, the element
"ItemActionButtonParent" the screen releases, the sub-recipe
"StandaloneMessage" with its text "MessageText", the day picture "Picture"
with its "Title", the list "ContextList" with its row "Row", the button
"CROSSHAIR" of the target marker (its "RING", "DEBUG", "CooldownBar" with
"Bar", and "SkullElement") and the bars "HPBar" (its frame "HP" and fill
"BarElement") and "StaminaBar". A second template "UI/Test/PlainCrosshair"
has a "CROSSHAIR" that is no button. The HUD layouts "UI/HudUI" and
"UI/Phones/HudUI" are bare roots.

Usage: ui_hud_screen_recipes.py <templates dir>
"""
import os
import sys
import xml.etree.ElementTree as ET

from ui_widget_recipes import children, entry, hud_layouts, level, vec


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
    entry(day, "UIPictureRecipe", [], [("Name", "Picture"), ("Size", vec(400, 80, 0, 0))])
    entry(day, "UITextRecipe", text, [("Name", "Title"), ("Position", vec(440, 450, 0, 1))])
    entry(top, "UIElementRecipe", [], [("Name", "FadeEffectContentCommon")])
    entry(top, "UIElementRecipe", [], [("Name", "SAVE")])
    entry(top, "UIButtonRecipe", [], [("Name", "MenuButton"), ("Position", vec(1200, 20, 0, 1)),
                                      ("Size", vec(64, 64, 0, 0)), ("Focusable with mouse", "1"),
                                      ("Clickable with gamepad", "1")])
    end_day = children(entry(top, "UIButtonRecipe", [], [("Name", "EndDayButton"), ("Position", vec(1080, 620, 0, 1)),
                                                         ("Size", vec(80, 80, 0, 0))]))
    entry(end_day, "UITextRecipe", [("Font", "DejaVuSans"), ("Font size", "16"), ("Text", "")], [("Name", "Label")])
    entry(top, "UIButtonRecipe", [], [("Name", "InventoryButton"), ("Size", vec(80, 80, 0, 0))])
    entry(top, "UIPictureRecipe", [], [("Name", "Artwork"), ("Position", vec(0, 600, 0, 1)),
                                       ("Size", vec(1280, 120, 0, 0)),
                                       ("Focusable with mouse", "1")])
    entry(top, "UIElementRecipe", [], [("Name", "ItemActionButtonParent")])
    message = children(entry(top, "UIElementRecipe", [], [("Name", "StandaloneMessage")]))
    entry(message, "UITextRecipe", text, [("Name", "MessageText")])
    context = children(entry(top, "UIListRecipe", [], [("Name", "ContextList"), ("Size", vec(200, 300, 0, 0))]))
    entry(context, "UIElementRecipe", [], [("Name", "Row"), ("Size", vec(200, 40, 0, 0))])
    crosshair = children(entry(top, "UIButtonRecipe", [], [("Name", "CROSSHAIR"), ("Size", vec(64, 64, 0, 0))]))
    entry(crosshair, "UIPictureRecipe", [], [("Name", "RING")])
    entry(crosshair, "UIElementRecipe", [], [("Name", "DEBUG")])
    cooldown = children(entry(crosshair, "UIElementRecipe", [], [("Name", "CooldownBar")]))
    entry(cooldown, "UIElementRecipe", [], [("Name", "Bar")])
    entry(crosshair, "UIPictureRecipe", [], [("Name", "SkullElement")])
    hp = children(entry(top, "UIElementRecipe", [], [("Name", "HPBar"), ("Size", vec(60, 8, 0, 0)),
                                                     ("Hidden", "1")]))
    entry(hp, "UIElementRecipe", [], [("Name", "HP")])
    entry(hp, "UIElementRecipe", [], [("Name", "BarElement")])
    stamina = children(entry(top, "UIElementRecipe", [], [("Name", "StaminaBar"), ("Size", vec(60, 8, 0, 0)),
                                                          ("Hidden", "1")]))
    entry(stamina, "UIElementRecipe", [], [("Name", "BarElement")])
    write(root, os.path.join(out, "UI/GameUI.template.xml"))

    plain = ET.Element("Template", GUID="5A3E0100-0000-4000-8000-00000000F562", Type="10")
    level(plain, "UIRecipeTemplate", [])
    top = children(level(ET.SubElement(plain, "HierarchyRoot"), "UIElementRecipe", [("Name", "PlainRoot")]))
    entry(top, "UIElementRecipe", [], [("Name", "ContentContainer")])
    entry(top, "UIElementRecipe", [], [("Name", "CROSSHAIR")])
    write(plain, os.path.join(out, "UI/Test/PlainCrosshair.template.xml"))
    hud_layouts(out)


def write(root, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main()
