#!/usr/bin/env python3
"""Writes a UI recipe template in the reflection XML form with xml.etree,
independently of the engine: a screen root with a plain panel holding a
picture, a text, a button with an "OnPress" preset reaction and two presets,
a plain child, and a recipe that is only built in game.

Usage: ui_recipe_template.py <output.xml>
"""
import sys
import xml.etree.ElementTree as ET


def prop(parent, name, value=None):
    p = ET.SubElement(parent, "Prop", Name=name)
    if value is not None:
        p.set("Value", value)
    return p


def level(parent, class_name, values):
    props = ET.SubElement(parent, "Properties", ClassName=class_name)
    for name, value in values:
        prop(props, name, value)
    return props


def vec(*v):
    return " ".join("%f" % x for x in v)


def entry(parent, class_name, levels):
    e = ET.SubElement(parent, "Entry", Class=class_name)
    made = {}
    for cls, values in levels:
        made[cls] = level(e, cls, values)
    return e, made


def preset(parent, pid, size, active):
    e = ET.SubElement(parent, "Entry", Class="UIElementPreset")
    props = level(e, "UIElementPreset", [("Id", pid), ("Size", vec(*size))])
    act = prop(props, "ActiveProperties")
    for name in active:
        ET.SubElement(act, "Entry", Value=name)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = ET.Element("Template", GUID="5A3E0100-0000-4000-8000-00000000F001", Type="10")
    level(root, "UIRecipeTemplate", [("HierarchyViewLoc", vec(1, 2, 3, 4)), ("LayoutMarginSnapValue", "8")])
    hierarchy = ET.SubElement(root, "HierarchyRoot")
    screen = level(hierarchy, "UIElementRecipe", [("Name", "Root")])
    children = prop(screen, "Children")

    _, panel = entry(children, "UIElementRecipe", [
        ("UIElementRecipe", [("Name", "Panel"), ("Position", vec(10, 20, 0, 1)), ("Size", vec(100, 40, 0, 0)),
                             ("Anchor by", "0"), ("Color", "255 0 0 255 1.000000")])])
    panel_children = prop(panel["UIElementRecipe"], "Children")
    entry(panel_children, "UIPictureRecipe", [
        ("UIPictureRecipe", [("Texture", "TerminalScreen"), ("Clamp U", "0"), ("Tile count X", "4")]),
        ("UIElementRecipe", [("Name", "Picture"), ("Size", vec(32, 16, 0, 0))])])
    entry(panel_children, "UITextRecipe", [
        ("UITextRecipe", [("Text", "Hello"), ("Font size", "20"), ("Horizontal alignment", "2")]),
        ("UIElementRecipe", [("Name", "Label"), ("Hidden", "1")])])
    _, button = entry(panel_children, "UIButtonRecipe", [
        ("UIButtonRecipe", [("Bi-state", "1")]),
        ("UIElementRecipe", [("Name", "Button"), ("Size", vec(60, 30, 0, 0))])])
    presets = prop(button["UIElementRecipe"], "Presets")
    preset(presets, "BIG", (120, 60, 0, 0), ["Size"])
    preset(presets, "SMALL", (30, 15, 0, 0), ["Size", "Hidden"])
    on_press = prop(button["UIElementRecipe"], "OnPress")
    on_press.set("Class", "UIEventRecipePreset")
    level(on_press, "UIEventRecipePreset", [("Preset name", "BIG"), ("Time", "0.250000")])
    sounds = prop(button["UIElementRecipe"], "Event sounds")
    for sound in ("Click", "Clack"):
        s = ET.SubElement(sounds, "Entry")
        level(s, "UIElementSoundReponse", [("Event id", "7"), ("Sound", sound)])
    entry(panel_children, "UIElementRecipe", [("UIElementRecipe", [("Name", "Plain")])])
    entry(panel_children, "UIElementRecipe", [("UIElementRecipe", [("Name", "InGameOnly"), ("Disabled", "2")])])
    entry(panel_children, "UIClipboardRecipe", [("UIElementRecipe", [("Name", "Clipboard")])])

    ET.ElementTree(root).write(sys.argv[1], encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main()
