#!/usr/bin/env python3
"""Writes a menu of the widget recipe kinds in the reflection XML form with
xml.etree, independently of the engine: a page holding a panel, whose
vertical column layout (5 above the first child, 2 below each) stacks plain
children 10, 20 and 30 high, a radio container of two buttons, a template
view of the local placement (1, 2, 3) and a text input; and a horizontal
layout centring one child.

Usage: ui_widget_menu_template.py <output.xml>
"""
import sys
import xml.etree.ElementTree as ET


def vec(*v):
    return " ".join("%f" % x for x in v)


def entry(parent, class_name, own, base):
    """An entry of `class_name` with its own level (when given) and the base
    level; returns the base level's Children property."""
    e = ET.SubElement(parent, "Entry", Class=class_name)
    if own:
        props = ET.SubElement(e, "Properties", ClassName=class_name)
        for name, value in own:
            ET.SubElement(props, "Prop", Name=name, Value=value)
    props = ET.SubElement(e, "Properties", ClassName="UIElementRecipe")
    for name, value in base:
        ET.SubElement(props, "Prop", Name=name, Value=value)
    return ET.SubElement(props, "Prop", Name="Children")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = ET.Element("Template", GUID="5A3E0100-0000-4000-8000-00000000F002", Type="10")
    ET.SubElement(root, "Properties", ClassName="UIRecipeTemplate")
    hierarchy = ET.SubElement(root, "HierarchyRoot")
    top = ET.SubElement(hierarchy, "Properties", ClassName="UIElementRecipe")
    ET.SubElement(top, "Prop", Name="Name", Value="Menu")
    children = ET.SubElement(top, "Prop", Name="Children")

    page = entry(children, "UIPageRecipe", None, [("Name", "Page")])
    panel = entry(page, "UIPanelRecipe", None, [("Name", "Panel"), ("Size", vec(300, 400, 0, 0))])
    column = entry(panel, "UILayoutRecipe",
                   [("Orientation", "0"), ("Top", "5"), ("Bottom", "2"), ("Left", "3")],
                   [("Name", "Column"), ("Size", vec(300, 400, 0, 0))])
    for i, height in enumerate((10, 20, 30)):
        entry(column, "UIElementRecipe", None, [("Name", "Row%d" % (i + 1)), ("Size", vec(40, height, 0, 0)),
                                                ("Anchor by", "0")])
    radio = entry(column, "UIRadioContainerRecipe", [("Block Events", "1")],
                  [("Name", "Choice"), ("Size", vec(200, 40, 0, 0)), ("Anchor by", "0")])
    for name in ("Day", "Night"):
        entry(radio, "UIButtonRecipe", None, [("Name", name), ("Size", vec(90, 40, 0, 0))])
    entry(column, "UITemplateViewRecipe",
          [("Start immediately", "0"), ("Ortho projection", "1"), ("Local position", vec(1, 2, 3, 1))],
          [("Name", "Model"), ("Size", vec(200, 100, 0, 0)), ("Anchor by", "0")])
    entry(column, "UIUniTextInputRecipe", [("Max input length", "8")],
          [("Name", "Input"), ("Size", vec(200, 28, 0, 0)), ("Anchor by", "0")])

    row = entry(panel, "UILayoutRecipe", [("Orientation", "1"), ("Alignment", "3")],
                [("Name", "Centred"), ("Position", vec(0, 300, 0, 1)), ("Size", vec(100, 100, 0, 0))])
    entry(row, "UIElementRecipe", None, [("Name", "Middle"), ("Size", vec(20, 20, 0, 0)), ("Anchor by", "0")])

    ET.ElementTree(root).write(sys.argv[1], encoding="unicode", xml_declaration=True)


if __name__ == "__main__":
    main()
