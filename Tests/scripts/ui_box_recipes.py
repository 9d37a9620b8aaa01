#!/usr/bin/env python3
"""Writes the recipe templates of the message box and the settings window in
the reflection XML form with xml.etree, independently of the engine, into a
source folder of the data compiler:

  <dir>/UI/Test/MessageBox.template.xml  the box "FRAME" (presets "BLUR" and
                                         "NOBLUR") with "DARKEN", "MESSAGE",
                                         the picture "MESSAGE_IMG" and the
                                         buttons "BUTTON_OK" (its label
                                         "TEXT"), "BUTTON_YES", "BUTTON_NO"
  <dir>/UI/Test/SettingsUI.template.xml  the window "ROOT": the layout
                                         "SETTINGS_LAYOUT" holding the
                                         sub-recipes "SETTINGS_CATEGORY" (a
                                         layout holding "SETTING_SLOT" with
                                         "TITLE", "VALUE", "BUTTON_LEFT",
                                         "BUTTON_RIGHT"), "TITLE_ELEM" and
                                         "SETTINGS_REC" ("REC", "STOP",
                                         "EDIT", "TIME_VALUE"); the buttons
                                         "BUTTON_APPLY" and "BUTTON_CANCEL"
  <dir>/UI/Test/SimpleButtonMenuUI.template.xml  the pause menu: a hidden
                                         "BLUR" and "FRAME" with the layout
                                         "BUTTONS_LAYOUT"
  <dir>/UI/MenuElements.template.xml     the button menus' "BUTTON_DEFAULT"
                                         with its label "BUTTON_NAME"

Usage: ui_box_recipes.py <templates dir>
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(__file__))
from ui_character_info_recipes import presets  # noqa: E402
from ui_widget_recipes import children, entry, level, vec  # noqa: E402


def template(guid, root_name):
    root = ET.Element("Template", GUID=guid, Type="10")
    level(root, "UIRecipeTemplate", [("LayoutElementSnapValue", "4")])
    hierarchy = ET.SubElement(root, "HierarchyRoot")
    return root, children(level(hierarchy, "UIElementRecipe", [("Name", root_name)]))


def text(parent, name, words, position):
    return entry(parent, "UITextRecipe", [("Font", "DejaVuSans"), ("Font size", "20"), ("Text", words)],
                 [("Name", name), ("Position", vec(*position)), ("Color", "240 232 200 255 1.000000")])


def button(parent, name, position, size=(120, 40)):
    return entry(parent, "UIButtonRecipe", [], [("Name", name), ("Position", vec(*position)),
                                                ("Size", vec(size[0], size[1], 0, 0)),
                                                ("Color", "120 200 130 255 1.000000")])


def write(root, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)


def message_box(out):
    root, top = template("5A3E0100-0000-4000-8000-00000000F561", "MessageBoxScreen")
    frame = entry(top, "UIPanelRecipe", [], [("Name", "FRAME"), ("Position", vec(340, 200, 0, 1)),
                                             ("Size", vec(600, 320, 0, 0)), ("Color", "20 24 32 230 1.000000")])
    presets(frame, ("BLUR", [("Color", "20 24 32 200 1.000000")]), ("NOBLUR", [("Color", "20 24 32 255 1.000000")]))
    kids = children(frame)
    entry(kids, "UIElementRecipe", [], [("Name", "DARKEN"), ("Size", vec(600, 320, 0, 0))])
    text(kids, "MESSAGE", "Message", (20, 40, 0, 1))
    entry(kids, "UIPictureRecipe", [], [("Name", "MESSAGE_IMG"), ("Position", vec(440, 20, 0, 1)),
                                        ("Size", vec(140, 140, 0, 0))])
    ok = children(button(kids, "BUTTON_OK", (240, 260, 0, 1)))
    text(ok, "TEXT", "OK", (10, 28, 0, 1))
    button(kids, "BUTTON_YES", (120, 260, 0, 1))
    button(kids, "BUTTON_NO", (360, 260, 0, 1))
    write(root, os.path.join(out, "UI/Test/MessageBox.template.xml"))


def settings(out):
    root, top = template("5A3E0100-0000-4000-8000-00000000F562", "SettingsScreen")
    window = children(entry(top, "UIPanelRecipe", [], [("Name", "ROOT"), ("Position", vec(240, 60, 0, 1)),
                                                       ("Size", vec(800, 600, 0, 0))]))
    layout = children(entry(window, "UILayoutRecipe", [("Orientation", "0")],
                            [("Name", "SETTINGS_LAYOUT"), ("Position", vec(0, 0, 0, 1)),
                             ("Size", vec(800, 520, 0, 0))]))
    category = children(entry(layout, "UILayoutRecipe", [("Orientation", "0")],
                              [("Name", "SETTINGS_CATEGORY"), ("Size", vec(800, 200, 0, 0))]))
    slot = entry(category, "UIElementRecipe", [], [("Name", "SETTING_SLOT"), ("Size", vec(800, 40, 0, 0)),
                                                   ("Color", "40 40 40 255 1.000000")])
    presets(slot, ("HIGHLIGHTED", [("Color", "90 90 40 255 1.000000")]),
            ("ENABLED", [("Color", "40 40 40 255 1.000000")]))
    slot_kids = children(slot)
    text(slot_kids, "TITLE", "Title", (10, 28, 0, 1))
    text(slot_kids, "VALUE", "Value", (500, 28, 0, 1))
    button(slot_kids, "BUTTON_LEFT", (420, 0, 0, 1), (40, 40))
    button(slot_kids, "BUTTON_RIGHT", (700, 0, 0, 1), (40, 40))
    title = children(entry(layout, "UIElementRecipe", [], [("Name", "TITLE_ELEM"), ("Size", vec(800, 40, 0, 0))]))
    text(title, "TITLE", "Category", (10, 28, 0, 1))
    rec = entry(layout, "UIElementRecipe", [], [("Name", "SETTINGS_REC"), ("Size", vec(800, 60, 0, 0))])
    presets(rec, ("REC", [("Color", "60 20 20 255 1.000000")]))
    rec_kids = children(rec)
    for i, name in enumerate(("REC", "STOP", "EDIT")):
        button(rec_kids, name, (10 + 130 * i, 10, 0, 1))
    text(rec_kids, "TIME_VALUE", "--:--:--", (420, 40, 0, 1))
    for name, x in (("BUTTON_APPLY", 200), ("BUTTON_CANCEL", 480)):
        presets(button(window, name, (x, 540, 0, 1)), ("ENABLED", [("Color", "120 200 130 255 1.000000")]),
                ("REC", [("Color", "200 120 130 255 1.000000")]))
    write(root, os.path.join(out, "UI/Test/SettingsUI.template.xml"))


def button_menu(out):
    root, top = template("5A3E0100-0000-4000-8000-00000000F563", "SimpleButtonMenuScreen")
    entry(top, "UIElementRecipe", [], [("Name", "BLUR"), ("Size", vec(1280, 720, 0, 0)), ("Hidden", "1")])
    frame = children(entry(top, "UIPanelRecipe", [], [("Name", "FRAME"), ("Position", vec(440, 160, 0, 1)),
                                                      ("Size", vec(400, 400, 0, 0))]))
    entry(frame, "UILayoutRecipe", [("Orientation", "0")], [("Name", "BUTTONS_LAYOUT"), ("Size", vec(400, 400, 0, 0))])
    write(root, os.path.join(out, "UI/Test/SimpleButtonMenuUI.template.xml"))

    root, top = template("5A3E0100-0000-4000-8000-00000000F564", "MenuElementsScreen")
    text(children(button(top, "BUTTON_DEFAULT", (0, 0, 0, 1), (300, 50))), "BUTTON_NAME", "Button", (10, 30, 0, 1))
    write(root, os.path.join(out, "UI/MenuElements.template.xml"))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    message_box(sys.argv[1])
    settings(sys.argv[1])
    button_menu(sys.argv[1])


if __name__ == "__main__":
    main()
