#!/usr/bin/env python3
"""Writes a UI recipe template of the container kinds in the reflection XML
form with xml.etree, independently of the engine: a screen root holding a
list, a round list, a scroll pane, a layout with three children, a radio
container with a page holding a panel, and a Unicode text input.

Usage: ui_widget_recipes.py <output.xml>
"""
import os
import sys
import xml.etree.ElementTree as ET


def level(parent, class_name, values):
    props = ET.SubElement(parent, "Properties", ClassName=class_name)
    for name, value in values:
        ET.SubElement(props, "Prop", Name=name, Value=value)
    return props


def vec(*v):
    return " ".join("%f" % x for x in v)


def entry(parent, class_name, own, base):
    """One recipe: its own level first, then the element recipe level;
    returns the element recipe level (where "Children" goes)."""
    e = ET.SubElement(parent, "Entry", Class=class_name)
    if own:
        level(e, class_name, own)
    return level(e, "UIElementRecipe", base)


def children(props):
    return ET.SubElement(props, "Prop", Name="Children")


def hud_layouts(out):
    """The HUD screen builds its layout from "UI/HudUI" (large screens) or
    "UI/Phones/HudUI" (phones), whose root is "ROOT": a bare root each, for
    fixtures whose HUD screen needs no layout content, written into the
    templates folder `out`."""
    for folder, guid in (("UI", "5A3E0100-0000-4000-8000-00000000F5A1"),
                         ("UI/Phones", "5A3E0100-0000-4000-8000-00000000F5A2")):
        root = ET.Element("Template", GUID=guid, Type="10")
        level(root, "UIRecipeTemplate", [])
        top = children(level(ET.SubElement(root, "HierarchyRoot"), "UIElementRecipe", [("Name", "HudScreen")]))
        entry(top, "UIElementRecipe", [], [("Name", "ROOT"), ("Transparent", "1")])
        path = os.path.join(out, folder, "HudUI.template.xml")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = ET.Element("Template", GUID="5A3E0100-0000-4000-8000-00000000F036", Type="10")
    level(root, "UIRecipeTemplate", [])
    hierarchy = ET.SubElement(root, "HierarchyRoot")
    top = children(level(hierarchy, "UIElementRecipe", [("Name", "Root")]))

    entry(top, "UIListRecipe", [("Selectable children", "1"), ("Bypass Events", "1")],
          [("Name", "List"), ("Size", vec(100, 200, 0, 0))])
    # A round list is a list: both levels of its own kinds come before the base.
    e = ET.SubElement(top, "Entry", Class="UIRoundListRecipe")
    level(e, "UIRoundListRecipe", [("Range from", "3"), ("Range to", "8")])
    level(e, "UIListRecipe", [("Selectable children", "1")])
    level(e, "UIElementRecipe", [("Name", "Round")])
    entry(top, "UIScrollPaneRecipe",
          [("Scroll dir", "1"), ("Disable Scroll Border", "1"), ("Scroll border", "40.000000"),
           ("Enable click while scrolling", "1"), ("Touch zoom", "1"), ("Zoom min", "0.250000"),
           ("Zoom max", "3.000000")],
          [("Name", "Pane")])
    layout = entry(top, "UILayoutRecipe",
                   [("Layout Type", "0"), ("Orientation", "1"), ("Alignment", "3"), ("Cell alignment", "6"),
                    ("Wrap", "1"), ("Use content size", "1"), ("Ignore hidden children in layout", "1"),
                    ("Left", "1.000000"), ("Right", "2.000000"), ("Top", "5.000000"), ("Bottom", "7.000000")],
                   [("Name", "Layout"), ("Size", vec(200, 100, 0, 0))])
    cells = children(layout)
    for i, height in enumerate((10, 20, 30)):
        entry(cells, "UIElementRecipe", [], [("Name", "Cell%d" % i), ("Size", vec(30, height, 0, 0))])
    radio = children(entry(top, "UIRadioContainerRecipe", [("Block Events", "0")], [("Name", "Radio")]))
    page = children(entry(radio, "UIPageRecipe", [], [("Name", "Page")]))
    entry(page, "UIPanelRecipe", [], [("Name", "PagePanel")])
    entry(top, "UIUniTextInputRecipe", [("Max input length", "4")], [("Name", "Input")])

    ET.ElementTree(root).write(sys.argv[1], encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main()
