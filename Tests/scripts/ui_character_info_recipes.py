#!/usr/bin/env python3
"""Writes the fixtures of the character information box and the character
select strips, independently of the engine:

  recipes <dir>   UI recipe templates (reflection XML, xml.etree) into a
                  source folder of the data compiler:
                  <dir>/UI/Test/CharacterSelect.template.xml       the large
                      strip "CHARACTER_SELECT" (total width 500) with its
                      sub-recipe "DWELLER_ELEM" (a "SIZE" 100 wide, 80 x 2
                      under its preset "BIG") holding an information box
                  <dir>/UI/Test/CharacterSelectSmall.template.xml  the small
                      select with its frame "CHARACTER"
                  <dir>/UI/Test/CharacterDetailsPanel.template.xml the
                      panel "CharacterDetails" for the select's presses
                  <dir>/UI/HudUI.template.xml and
                  <dir>/UI/Phones/HudUI.template.xml  the HUD layouts'
                      bare roots
  strings <dir>   <dir>/L01n.bin with the parameter texts, through the
                  independent localisation writer (gendered forms as
                  {ms|...}{fs|...})
"""
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(__file__))
from ui_widget_recipes import children, entry, hud_layouts, level, vec  # noqa: E402


def template(guid, root_name, size):
    """A template whose screen root holds the named element (the sub-recipe
    the tests build)."""
    root = ET.Element("Template", GUID=guid, Type="10")
    level(root, "UIRecipeTemplate", [])
    hierarchy = ET.SubElement(root, "HierarchyRoot")
    screen = children(level(hierarchy, "UIElementRecipe", [("Name", "Screen")]))
    top = entry(screen, "UIElementRecipe", [], [("Name", root_name), ("Size", vec(*size))])
    return root, top


def presets(recipe, *items):
    """Presets of a recipe level: (id, [(prop, value)...])."""
    prop = ET.SubElement(recipe, "Prop", Name="Presets")
    for preset_id, values in items:
        props = ET.SubElement(ET.SubElement(prop, "Entry", Class="UIElementPreset"), "Properties",
                              ClassName="UIElementPreset")
        ET.SubElement(props, "Prop", Name="Id", Value=preset_id)
        for name, value in values:
            ET.SubElement(props, "Prop", Name=name, Value=value)
        active = ET.SubElement(props, "Prop", Name="ActiveProperties")
        for name, _ in values:
            ET.SubElement(active, "Entry", Value=name)


def element(parent, name, position=(0, 0, 0, 1), size=(32, 32, 0, 0), kind="UIElementRecipe", own=(), extra=()):
    return entry(parent, kind, list(own),
                 [("Name", name), ("Position", vec(*position)), ("Size", vec(*size))] + list(extra))


def text(parent, name, position=(0, 0, 0, 1), bound=None):
    own = [("Font", "DejaVuSans"), ("Font size", "16"), ("Text", "-")]
    if bound:
        own.append(("Auto property", bound))
    return element(parent, name, position, (200, 20, 0, 0), "UITextRecipe", own)


def info_box(parent):
    """The information box's elements below a dweller element."""
    portrait_parent = element(parent, "PORTRAIT_PARENT", (0, 0, 0, 1), (100, 120, 0, 0))
    presets(portrait_parent, ("CLOSED", [("Color", "255 255 255 128 1.000000")]),
            ("PORTRAIT", [("Color", "255 255 255 255 1.000000")]))
    faces = children(portrait_parent)
    element(faces, "PORTRAIT", size=(100, 120, 0, 0), kind="UIPictureRecipe")
    element(faces, "PORTRAIT_CLOSED", size=(100, 120, 0, 0), kind="UIPictureRecipe")
    element(parent, "PHOTO_FILTER", size=(100, 120, 0, 0))
    # Each frame names its own character (the strip writes it); the state
    # list is the selected character's.
    text(parent, "NAME", (0, 130, 0, 1))
    text(parent, "STATES", (0, 150, 0, 1), "SelectedEntity_StateList")
    details = element(parent, "BUTTON_DETAILS", (80, 0, 0, 1), (20, 20, 0, 0), "UIButtonRecipe",
                      extra=[("Hidden", "1")])
    presets(details, ("PRESSED", [("Color", "90 90 90 255 1.000000")]))
    debug = children(element(parent, "DebugParams", (0, 200, 0, 1), (200, 60, 0, 0), extra=[("Hidden", "1")]))
    for i, name in enumerate(("Hungry", "Morale", "Stamina")):
        text(debug, "Field" + name, (0, 20 * i, 0, 1))
    element(parent, "RetailParams", (0, 200, 0, 1), (200, 60, 0, 0))


def large(out):
    root, top = template("5A3E0100-0000-4000-8000-00000000F561", "CHARACTER_SELECT", (500, 200, 0, 0))
    strip = children(top)
    dweller = element(strip, "DWELLER_ELEM", (0, 20, 0, 1), (100, 180, 0, 0))
    presets(dweller, ("ENABLED", [("Color", "255 255 255 255 1.000000")]),
            ("BIG", [("Color", "255 240 200 255 1.000000")]),
            ("SCAVENGE", [("Color", "200 200 255 255 1.000000")]))
    parts = children(dweller)
    size = element(parts, "SIZE", size=(100, 180, 0, 0), extra=[("Scale", vec(1, 1, 1, 0))])
    presets(size, ("BIG", [("Size", vec(80, 180, 0, 0)), ("Scale", vec(2, 1, 1, 0))]))
    button = element(parts, "DWELLER_BUTTON", size=(100, 180, 0, 0), kind="UIButtonRecipe")
    presets(button, ("ENABLED", [("Color", "255 255 255 255 1.000000")]),
            ("BIG", [("Color", "255 240 200 255 1.000000")]))
    info_box(parts)
    write(root, os.path.join(out, "UI/Test/CharacterSelect.template.xml"))


def frame(parent, name, hidden=False):
    extra = [("Hidden", "1")] if hidden else []
    recipe = element(parent, name, (0, 0, 0, 1), (300, 120, 0, 0), extra=extra)
    presets(recipe, ("CLOSED", [("Color", "255 255 255 255 1.000000")]),
            ("SINGLE", [("Color", "240 240 240 255 1.000000")]))
    parts = children(recipe)
    element(parts, "FRAME_BUTTON", size=(300, 120, 0, 0), kind="UIButtonRecipe", own=[("Bi-state", "1")])
    action = element(parts, "ACTION_BUTTON", (260, 0, 0, 1), (40, 40, 0, 0), "UIButtonRecipe")
    presets(action, ("SINGLE", [("Color", "128 128 128 255 1.000000")]),
            ("OPENED", [("Color", "255 255 255 255 1.000000")]))
    element(parts, "PORTRAIT", size=(100, 120, 0, 0), kind="UIPictureRecipe")
    bar = children(element(parts, "STATUS_BAR", (110, 0, 0, 1), (150, 30, 0, 0)))
    for i, name in enumerate(("Hungry", "Sick", "Morale")):
        icon = element(bar, name, (30 * i, 0, 0, 1), (28, 28, 0, 0))
        presets(icon, *[(p, [("Color", "255 255 255 255 1.000000")]) for p in ("0", "1", "2", "3", "2_f", "PLUS")])
    element(parts, "NEWBIO", (0, 100, 0, 1), (16, 16, 0, 0))


def small(out):
    root, top = template("5A3E0100-0000-4000-8000-00000000F562", "CHARACTER_SELECT", (1200, 140, 0, 0))
    parts = children(top)
    element(parts, "CHARACTERS_CONTAINER", (900, 0, 0, 1), (300, 120, 0, 0))
    frame(parts, "CHARACTER")
    write(root, os.path.join(out, "UI/Test/CharacterSelectSmall.template.xml"))


def details(out):
    root, top = template("5A3E0100-0000-4000-8000-00000000F563", "DetailsScreen", (1280, 720, 0, 0))
    entry(children(top), "UIPanelRecipe", [], [("Name", "CharacterDetails"), ("Size", vec(400, 300, 0, 0))])
    write(root, os.path.join(out, "UI/Test/CharacterDetailsPanel.template.xml"))


def write(root, path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    ET.ElementTree(root).write(path, encoding="utf-8", xml_declaration=True)


def strings(directory):
    import l01n_writer
    english = l01n_writer.ENGLISH
    texts = {
        "CharacterParameters/Hungry/Levels/2": "{ms|Hungry he}{fs|Hungry she}",
        "CharacterParameters/Hungry/Levels/2_f": "{ms|Hungry-f he}{fs|Hungry-f she}",
        "CharacterParameters/Morale/Levels/2": "Sad",
        "CharacterParameters/Morale/Levels/3": "Depressed",
        "CharacterParameters/Karvessa/Determined": "Determined",
        "CharacterParameters/Sick/Levels/3": "{ms|Very sick he}{fs|Very sick she}",
        "CharacterParameters/Sick/Notes/Meds_delayed_influence": "(medicine soon)",
    }
    l01n_writer.STRINGS = [(path, 0, {english: t}, "", "", "", "", 0, 0, 0.0) for path, t in texts.items()]
    with open(os.path.join(directory, "L01n.bin"), "wb") as f:
        f.write(l01n_writer.build("good"))


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("recipes", "strings"):
        sys.exit(__doc__)
    if sys.argv[1] == "recipes":
        large(sys.argv[2])
        small(sys.argv[2])
        details(sys.argv[2])
        hud_layouts(sys.argv[2])
    else:
        strings(sys.argv[2])


if __name__ == "__main__":
    main()
