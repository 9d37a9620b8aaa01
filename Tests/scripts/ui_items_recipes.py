#!/usr/bin/env python3
"""Writes the UI recipe templates of the item grids in the reflection XML
form with xml.etree, independently of the engine, into a source folder of
the data compiler:

  <dir>/UI/ItemsPresenter.template.xml         the group recipe "GROUP" (a
  <dir>/UI/Phones/ItemsPresenter.template.xml  vertical layout) with its
        sub-recipes "TITLE", "ITEMS_ROW" (a horizontal layout),
        "SLOT_BUTTON" (an 80 x 80 bi-state button with "ICON", "COUNT" and
        "HP_BAR" holding the 64-wide "BAR"), "SLOT_BUTTON_GRAYED",
        "SLOT_EMPTY" and "SLOT_OFF"
  <dir>/UI/Test/ItemsPanel.template.xml        the panel "ItemsPanel" with
        two 400-wide lists "LEFT" and "RIGHT", each holding the layout
        "ITEMS_LAYOUT"; the panel "InventoryRoot" with the lists
        "MAIN_INVENTORY" and "SEARCHED_ITEMS" (each with "ITEMS_LAYOUT")
        and the buttons "BUTTON_TAKE", "BUTTON_TAKE_ALL", "BUTTON_DROP_ONE",
        "BUTTON_USE", "BUTTON_EQUIP" and "BUTTON_EXIT"; the panel
        "VisitRoot" with "BUTTONSETS" (the sets "BUTTONS_" + NORMAL,
        CANTHELP or CANTPAY, with and without "POSTPONE", each with its
        buttons), the layout "ITEMSLINE" with "ITEM_SLOT" ("ICON",
        "COUNT"), "BOX"/"DESCRIPTION" and "CHARACTER_SLOT"/"PORTRAIT"; the
        panel "TradingRoot" with the lists "INVENTORY", "INVENTORY_OFFER",
        "TRADER" and "TRADER_OFFER" (each with "ITEMS_LAYOUT"; the offers'
        layouts hold their own "GROUP"), "BUTTON_TRADE", "BUTTON_EXIT" and
        "ITEM_INFO" (the selection's "ICON" and "VALUE")
  <dir>/Test/DroppedItems.template.xml         an item entity template
        (class id 771) with 30 inventory slots, what the inventory drops
        units on the ground into

Usage: ui_items_recipes.py <templates dir>
"""
import os
import sys
import xml.etree.ElementTree as ET

from ui_widget_recipes import children, entry, level, vec

SLOT = 80.0
BAR = 64.0


def template(guid, root_name):
    root = ET.Element("Template", GUID=guid, Type="10")
    level(root, "UIRecipeTemplate", [("LayoutElementSnapValue", "4")])
    hierarchy = ET.SubElement(root, "HierarchyRoot")
    return root, children(level(hierarchy, "UIElementRecipe", [("Name", root_name)]))


def layout(parent, name, orientation, size, extra=()):
    return entry(parent, "UILayoutRecipe", [("Layout Type", "0"), ("Orientation", str(orientation))],
                 [("Name", name), ("Size", vec(*size)), ("Transparent", "1")] + list(extra))


def text(parent, name, words, position):
    return entry(parent, "UITextRecipe", [("Font", "DejaVuSans"), ("Font size", "18"), ("Text", words)],
                 [("Name", name), ("Position", vec(*position)), ("Color", "240 232 200 255 1.000000")])


def slot_button(parent, name):
    button = children(entry(parent, "UIButtonRecipe", [("Bi-state", "1")],
                            [("Name", name), ("Size", vec(SLOT, SLOT, 0, 0)),
                             ("Anchor", vec(SLOT / 2, SLOT / 2, 0, 0)), ("Color", "90 96 110 255 1.000000")]))
    entry(button, "UIPictureRecipe", [("Tile count X", "4"), ("Tile count Y", "4")],
          [("Name", "ICON"), ("Position", vec(8, 8, 0, 1)), ("Size", vec(64, 64, 0, 0))])
    text(button, "COUNT", "", (56, 76, 0, 1))
    bar = children(entry(button, "UIElementRecipe", [],
                         [("Name", "HP_BAR"), ("Position", vec(8, 70, 0, 1)), ("Size", vec(BAR, 6, 0, 0))]))
    entry(bar, "UIElementRecipe", [], [("Name", "BAR"), ("Size", vec(BAR, 6, 0, 0)),
                                       ("Color", "200 60 60 255 1.000000")])


def items_presenter(out, folder, serial):
    root, top = template("5A3E0100-0000-4000-8000-0000000E%04X" % serial, "ItemsPresenterRoot")
    group = children(layout(top, "GROUP", 0, (400, 0, 0, 0)))
    text(group, "TITLE", "", (0, 20, 0, 1))
    layout(group, "ITEMS_ROW", 1, (400, SLOT, 0, 0))
    slot_button(group, "SLOT_BUTTON")
    slot_button(group, "SLOT_BUTTON_GRAYED")
    for name in ("SLOT_EMPTY", "SLOT_OFF"):
        entry(group, "UIElementRecipe", [], [("Name", name), ("Size", vec(SLOT, SLOT, 0, 0))])
    write(root, os.path.join(out, folder, "ItemsPresenter.template.xml"))


def items_panel(out):
    root, top = template("5A3E0100-0000-4000-8000-0000000E0101", "ItemsPanelScreen")
    panel = children(entry(top, "UIPanelRecipe", [], [("Name", "ItemsPanel"), ("Size", vec(1280, 720, 0, 0))]))
    for i, name in enumerate(("LEFT", "RIGHT")):
        lst = children(entry(panel, "UIElementRecipe", [],
                             [("Name", name), ("Position", vec(40 + 440 * i, 40, 0, 1)),
                              ("Size", vec(400, 600, 0, 0))]))
        layout(lst, "ITEMS_LAYOUT", 0, (400, 600, 0, 0))
    inventory = children(entry(top, "UIPanelRecipe", [],
                               [("Name", "InventoryRoot"), ("Size", vec(1280, 720, 0, 0))]))
    for i, name in enumerate(("MAIN_INVENTORY", "SEARCHED_ITEMS")):
        lst = children(entry(inventory, "UIElementRecipe", [],
                             [("Name", name), ("Position", vec(40 + 440 * i, 40, 0, 1)),
                              ("Size", vec(400, 560, 0, 0))]))
        layout(lst, "ITEMS_LAYOUT", 0, (400, 560, 0, 0))
    for i, name in enumerate(("BUTTON_TAKE", "BUTTON_TAKE_ALL", "BUTTON_DROP_ONE", "BUTTON_USE", "BUTTON_EQUIP",
                              "BUTTON_EXIT")):
        entry(inventory, "UIButtonRecipe", [], [("Name", name), ("Position", vec(40 + 200 * i, 640, 0, 1)),
                                                ("Size", vec(180, 48, 0, 0))])
    visit(top)
    trading(top)
    write(root, os.path.join(out, "UI/Test/ItemsPanel.template.xml"))


def group_recipe(parent):
    group = children(layout(parent, "GROUP", 0, (400, 0, 0, 0)))
    text(group, "TITLE", "", (0, 20, 0, 1))
    layout(group, "ITEMS_ROW", 1, (400, SLOT, 0, 0))
    slot_button(group, "SLOT_BUTTON")
    slot_button(group, "SLOT_BUTTON_GRAYED")
    for name in ("SLOT_EMPTY", "SLOT_OFF"):
        entry(group, "UIElementRecipe", [], [("Name", name), ("Size", vec(SLOT, SLOT, 0, 0))])


def trading(top):
    panel = children(entry(top, "UIPanelRecipe", [], [("Name", "TradingRoot"), ("Size", vec(1280, 720, 0, 0))]))
    for i, name in enumerate(("INVENTORY", "INVENTORY_OFFER", "TRADER", "TRADER_OFFER")):
        lst = children(entry(panel, "UIElementRecipe", [],
                             [("Name", name), ("Position", vec(20 + 320 * i, 40, 0, 1)),
                              ("Size", vec(320, 560, 0, 0))]))
        items = layout(lst, "ITEMS_LAYOUT", 0, (320, 560, 0, 0))
        if name.endswith("_OFFER"):
            group_recipe(children(items))
    for i, name in enumerate(("BUTTON_TRADE", "BUTTON_EXIT")):
        entry(panel, "UIButtonRecipe", [], [("Name", name), ("Position", vec(40 + 200 * i, 640, 0, 1)),
                                            ("Size", vec(180, 48, 0, 0))])
    info = children(entry(panel, "UIElementRecipe", [], [("Name", "ITEM_INFO"), ("Position", vec(440, 620, 0, 1)),
                                                          ("Size", vec(400, 80, 0, 0))]))
    entry(info, "UIPictureRecipe", [("Tile count X", "4"), ("Tile count Y", "4")],
          [("Name", "ICON"), ("Size", vec(64, 64, 0, 0))])
    text(info, "VALUE", "", (80, 40, 0, 1))


def visit(top):
    panel = children(entry(top, "UIPanelRecipe", [], [("Name", "VisitRoot"), ("Size", vec(1280, 720, 0, 0))]))
    box = children(entry(panel, "UIElementRecipe", [], [("Name", "BOX"), ("Size", vec(600, 200, 0, 0))]))
    text(box, "DESCRIPTION", "", (10, 30, 0, 1))
    slot = children(entry(panel, "UIElementRecipe", [], [("Name", "CHARACTER_SLOT"), ("Size", vec(128, 128, 0, 0))]))
    entry(slot, "UIPictureRecipe", [], [("Name", "PORTRAIT"), ("Size", vec(128, 128, 0, 0))])
    line = children(layout(panel, "ITEMSLINE", 1, (600, SLOT, 0, 0)))
    item = children(entry(line, "UIElementRecipe", [], [("Name", "ITEM_SLOT"), ("Size", vec(SLOT, SLOT, 0, 0))]))
    entry(item, "UIPictureRecipe", [], [("Name", "ICON"), ("Size", vec(64, 64, 0, 0))])
    text(item, "COUNT", "", (56, 76, 0, 1))
    sets = children(entry(panel, "UIElementRecipe", [], [("Name", "BUTTONSETS"), ("Size", vec(600, 60, 0, 0))]))
    buttons = {"NORMAL": ["BUTTON_OK", "BUTTON_EXIT"], "CANTHELP": ["BUTTON_CANTHELP", "BUTTON_EXIT"],
               "CANTPAY": ["BUTTON_CANTHELP", "BUTTON_WAIT"],
               # The NPC speech window's sets.
               "PAY2": ["BUTTON_OK", "BUTTON_EXIT"], "CANTPAY2": ["BUTTON_CANTHELP", "BUTTON_EXIT"]}
    for state, names in buttons.items():
        for suffix in ("", "POSTPONE"):
            group = children(entry(sets, "UIElementRecipe", [],
                                   [("Name", "BUTTONS_" + state + suffix), ("Size", vec(600, 60, 0, 0))]))
            for i, name in enumerate(names + (["BUTTON_POSTPONE"] if suffix else [])):
                entry(group, "UIButtonRecipe", [], [("Name", name), ("Position", vec(200 * i, 0, 0, 1)),
                                                    ("Size", vec(180, 48, 0, 0))])


def dropped_items(out):
    root = ET.Element("Template", GUID="5A3E0100-0000-4000-8000-0000000E0D01", Type="771")
    level(root, "OstrakItemEntityTemplate", [("InventorySlots", "30")])
    level(root, "EntityTemplate", [("Static bounding box", "-0.200000 0.000000 -0.200000 1.000000 "
                                                           "0.200000 0.300000 0.200000 1.000000")])
    write(root, os.path.join(out, "Test/DroppedItems.template.xml"))


def write(root, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    items_presenter(out, "UI", 1)
    items_presenter(out, "UI/Phones", 2)
    items_panel(out)
    dropped_items(out)


if __name__ == "__main__":
    main()
