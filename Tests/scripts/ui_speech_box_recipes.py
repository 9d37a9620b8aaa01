#!/usr/bin/env python3
"""Writes the speech bubble recipe template "UI/Speech_Box" (root recipe
"Speech_Box": the frame "BOX" and the wrapping text box "TEXT") in the
reflection XML form
with xml.etree, independently of the engine, into a source folder of the
data compiler.

Usage: ui_speech_box_recipes.py <templates dir>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from ui_box_recipes import template, write  # noqa: E402
from ui_widget_recipes import entry, vec  # noqa: E402


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root, top = template("5A3E0100-0000-4000-8000-00000000F588", "Speech_Box")
    entry(top, "UIPanelRecipe", [], [("Name", "BOX"), ("Size", vec(20, 6, 0, 0)),
                                     ("Color", "250 248 236 235 1.000000")])
    entry(top, "UITextRecipe", [("Font", "DejaVuSans"), ("Font size", "20"), ("Wrap text", "1")],
          [("Name", "TEXT"), ("Position", vec(1, 2, 0, 1)), ("Size", vec(2000, 400, 0, 0)),
           ("Color", "240 232 200 255 1.000000")])
    write(root, os.path.join(sys.argv[1], "UI/Speech_Box.template.xml"))


if __name__ == "__main__":
    main()
