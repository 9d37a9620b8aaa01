#!/usr/bin/env python3
"""Writes the main menu's recipe templates in the reflection XML form with
xml.etree, independently of the engine, into a source folder of the data
compiler, under "UI/" and "UI/Phones/" alike:

  MainMenuUI          "MAIN_MENU" and "MAIN_MENU_KV": the buttons
                      "BUTTON_SURVIVE", "BUTTON_STARTNEW" (story menu:
                      "BUTTON_SELECTSCENARIO"), "BUTTON_CREDITS",
                      "BUTTON_SETTINGS", "BUTTON_QUIT", "BUTTON_ACHIEVEMENTS",
                      "BUTTON_GOOGLE", "BUTTON_DEBUG", each with a text
                      "BUTTON_NAME"; the texts "COPYRIGHT" and "TITLE"; the
                      panel "FADE" and the picture "LOGO_PIC"
  CinematicsUI        "ROOT": "VIDEO_PARENT", "TEXT_PARENT" with "TEXT",
                      the picture "IMAGE_PARENT" and "BUTTON_BACK"
  ScenarioSelectorUI  "ROOT" and "ROOT_KV": "PINS_PARENT" ("PINS_PARENT_KV")
                      holding the pins "PIN_0" to "PIN_2" and the select
                      button ("BUTTON_SELECT" / "BUTTON_SELECT_KV": "PHOTO",
                      "NAMES", "PRESET_PARENT" with the preset "STAMP"; the
                      button's presets "NEW", "ENABLED", "DISABLED"),
                      "BUTTON_BACK", "BUTTON_RANDOM", "BUTTON_CUSTOM",
                      "BUTTON_LEFT", "BUTTON_RIGHT"
  MessageBox          "FRAME" with "OkButton"

Usage: ui_menu_recipes.py <templates dir>
"""
import os
import sys
import xml.etree.ElementTree as ET

from ui_widget_recipes import children, entry, level, vec


def template(guid, root_name):
    root = ET.Element("Template", GUID=guid, Type="10")
    level(root, "UIRecipeTemplate", [("LayoutElementSnapValue", "4")])
    hierarchy = ET.SubElement(root, "HierarchyRoot")
    return root, children(level(hierarchy, "UIElementRecipe", [("Name", root_name)]))


def presets(props, ids):
    p = ET.SubElement(props, "Prop", Name="Presets")
    for pid in ids:
        e = ET.SubElement(p, "Entry", Class="UIElementPreset")
        q = level(e, "UIElementPreset", [("Id", pid), ("Color", "200 100 100 255 1.000000")])
        active = ET.SubElement(q, "Prop", Name="ActiveProperties")
        ET.SubElement(active, "Entry", Value="Color")


def text(parent, name, words="x", hidden=False):
    base = [("Name", name), ("Position", vec(4, 20, 0, 1))] + ([("Hidden", "1")] if hidden else [])
    return entry(parent, "UITextRecipe", [("Font", "DejaVuSans"), ("Font size", "20"), ("Text", words)], base)


def panel(parent, name, size=(400, 300)):
    return entry(parent, "UIPanelRecipe", [], [("Name", name), ("Size", vec(size[0], size[1], 0, 0))])


def button(parent, name, label=True, preset_ids=("ENABLED", "DISABLED")):
    b = entry(parent, "UIButtonRecipe", [], [("Name", name), ("Size", vec(160, 48, 0, 0)),
                                             ("Clickable with gamepad", "1")])
    presets(b, preset_ids)
    if label:
        text(children(b), "BUTTON_NAME")
    return b


def write(root, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)


def main_menu(out, serial):
    root, top = template("5A3E0100-0000-4000-8000-00000000%04X" % serial, "MainMenuScreen")
    for name, story in (("MAIN_MENU", False), ("MAIN_MENU_KV", True)):
        kids = children(panel(top, name))
        for b in ("BUTTON_SURVIVE", "BUTTON_SELECTSCENARIO" if story else "BUTTON_STARTNEW", "BUTTON_CREDITS",
                  "BUTTON_SETTINGS", "BUTTON_QUIT", "BUTTON_ACHIEVEMENTS", "BUTTON_GOOGLE", "BUTTON_DEBUG"):
            button(kids, b)
        text(kids, "COPYRIGHT", "", hidden=True)
        text(kids, "TITLE")
        panel(kids, "FADE")
        entry(kids, "UIPictureRecipe", [], [("Name", "LOGO_PIC"), ("Size", vec(100, 50, 0, 0))])
    write(root, os.path.join(out, "MainMenuUI.template.xml"))


def cinematics(out, serial):
    root, top = template("5A3E0100-0000-4000-8000-00000000%04X" % serial, "CinematicsScreen")
    kids = children(panel(top, "ROOT"))
    panel(kids, "VIDEO_PARENT")
    text(children(panel(kids, "TEXT_PARENT")), "TEXT")
    entry(kids, "UIPictureRecipe", [], [("Name", "IMAGE_PARENT"), ("Size", vec(100, 50, 0, 0))])
    button(kids, "BUTTON_BACK")
    write(root, os.path.join(out, "CinematicsUI.template.xml"))


def selector(out, serial):
    root, top = template("5A3E0100-0000-4000-8000-00000000%04X" % serial, "ScenarioSelectorScreen")
    for name, story in (("ROOT", False), ("ROOT_KV", True)):
        kids = children(panel(top, name))
        pins = children(panel(kids, "PINS_PARENT_KV" if story else "PINS_PARENT"))
        for i in range(3):
            panel(pins, "PIN_%d" % i, (200, 200))
        select = button(pins, "BUTTON_SELECT_KV" if story else "BUTTON_SELECT", label=False,
                        preset_ids=("ENABLED", "DISABLED", "NEW"))
        inner = children(select)
        entry(inner, "UIPictureRecipe", [], [("Name", "PHOTO"), ("Size", vec(100, 50, 0, 0))])
        text(inner, "NAMES", "")
        presets(panel(inner, "PRESET_PARENT"), ("STAMP",))
        for b in ("BUTTON_BACK", "BUTTON_RANDOM", "BUTTON_CUSTOM", "BUTTON_LEFT", "BUTTON_RIGHT"):
            button(kids, b)
    write(root, os.path.join(out, "ScenarioSelectorUI.template.xml"))


def message_box(out, serial):
    root, top = template("5A3E0100-0000-4000-8000-00000000%04X" % serial, "MessageBoxScreen")
    kids = children(panel(top, "FRAME"))
    button(kids, "OkButton")
    write(root, os.path.join(out, "MessageBox.template.xml"))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    serial = 0xE100
    for folder in ("UI", "UI/Phones"):
        out = os.path.join(sys.argv[1], folder)
        for writer in (main_menu, cinematics, selector, message_box):
            serial += 1
            writer(out, serial)


if __name__ == "__main__":
    main()
