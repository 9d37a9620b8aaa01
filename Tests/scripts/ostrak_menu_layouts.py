#!/usr/bin/env python3
"""Runs the game headless with no option (it starts in the menu scene) under a
phone and a tablet device model, and checks that the intro plays first and the
story main menu follows: the log holds the intro's start, then the Game Center
log-in that the end of the intro starts, before the last frame.

The last frame is read with the independent PNG reader and compared with the
menu's recipe, read here with xml.etree from the sample data
("UI/MainMenuUI" on the tablet, "UI/Phones/MainMenuUI" on the phone; root
"MAIN_MENU_KV"): every button the menu shows without a saved game lies where
the recipe puts it (position minus anchor, in the 1280 x 720 design space of
the menu's panel, which the frame shows inside the device's safe area; the
panel's edges in the frame give the origin and the scale, the same across and
down): a pixel just
inside each corner region has the button's colour, pixels just outside its
four edges the panel's (recipe colours reach the frame linearised).

Last, the menu's survive button, tapped through a played script, reaches the
shelter's day through the loading screen.

Usage: ostrak_menu_layouts.py <Ostrak> <sample data dir> <work dir>
Exit status 0 when every check holds.
"""
import concurrent.futures
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import png_reader  # noqa: E402

# Device model, recipe folder.
RUNS = [("iPhone10,3", "UI/Phones"), ("iPad13,5", "UI")]
DESIGN = (1280.0, 720.0)
# Shown on the story menu without a saved game, with the preset each wears
# (achievements: disabled, nobody is logged in to the game centre).
SHOWN = {"BUTTON_SURVIVE": "ENABLED", "BUTTON_CREDITS": "ENABLED", "BUTTON_SETTINGS": "ENABLED",
         "BUTTON_QUIT": "ENABLED", "BUTTON_ACHIEVEMENTS": "DISABLED"}


def vector(text):
    return [float(v) for v in text.split()]


def props(element):
    """The Prop values of an element's UIElementRecipe level, and its presets."""
    values, presets = {}, {}
    for level in element.findall("Properties"):
        for prop in level.findall("Prop"):
            if prop.get("Name") == "Presets":
                for entry in prop.findall("Entry"):
                    p = {q.get("Name"): q.get("Value") for q in entry.find("Properties").findall("Prop")}
                    presets[p.get("Id")] = p
            elif prop.get("Value") is not None:
                values[prop.get("Name")] = prop.get("Value")
    return values, presets


def linear(rgb):
    """A recipe colour as the frame holds it: gamma 2.2 undone, not redone."""
    return [255.0 * (c / 255.0) ** 2.2 for c in rgb]


def menu_buttons(recipe_path):
    root = ET.parse(recipe_path).getroot()
    menu = None
    for entry in root.iter("Entry"):
        if props(entry)[0].get("Name") == "MAIN_MENU_KV":
            menu = entry
            break
    if menu is None:
        raise SystemExit("%s: no MAIN_MENU_KV" % recipe_path)
    background = linear(vector(props(menu)[0]["Color"])[:3])
    buttons = {}
    for entry in menu.iter("Entry"):
        values, presets = props(entry)
        name = values.get("Name")
        if name in SHOWN:
            position, size = vector(values["Position"]), vector(values["Size"])
            anchor = vector(values.get("Anchor", "0 0 0 0"))
            rgba = vector(presets.get(SHOWN[name], values)["Color"])
            alpha = rgba[3] / 255.0
            colour = [c * alpha + b * (1 - alpha) for c, b in zip(linear(rgba[:3]), background)]
            buttons[name] = (position[0] - anchor[0], position[1] - anchor[1], size[0], size[1], colour)
    return background, buttons


def panel_box(rows, width, height):
    """The menu panel in the frame: along the middle row and column, the first
    and last pixels that differ from the frame's edge there."""
    def at(x, y):
        return tuple(rows[y][x * 4:x * 4 + 3])
    y, x = height // 2, width // 2
    across = [i for i in range(width) if at(i, y) != at(0, y)]
    down = [j for j in range(height) if at(x, j) != at(x, 0)]
    return across[0], down[0], across[-1] + 1 - across[0], down[-1] + 1 - down[0]


def close_to(pixel, colour, other):
    """Nearer to colour than to other, and within 48 per channel of it."""
    d = sum((p - c) ** 2 for p, c in zip(pixel, colour))
    e = sum((p - c) ** 2 for p, c in zip(pixel, other))
    return d < e and all(abs(p - c) <= 48 for p, c in zip(pixel, colour))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    game, data, work = sys.argv[1:]
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    def start(model):
        shot = os.path.join(work, model.replace(",", "_") + ".png")
        if os.path.exists(shot):
            os.remove(shot)
        documents = os.path.join(work, "documents-" + model.replace(",", "_"))
        return subprocess.run([game, "--frames", "360", "--device", "gles", "--size", "640x360", "--headless",
                               "--model", model, "--documents", documents, "--screenshot", shot],
                              capture_output=True, text=True, env=env, timeout=600)

    # The devices' runs and the survive button's are independent: they play
    # at once, and are checked in turn.
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(RUNS) + 1) as pool:
        surviving = pool.submit(survive_run, game, work, env)
        runs = list(pool.map(start, [model for model, _ in RUNS]))
    failed = 0
    for (model, folder), run in zip(RUNS, runs):
        shot = os.path.join(work, model.replace(",", "_") + ".png")
        log = run.stdout + run.stderr
        if run.returncode != 0 or not os.path.exists(shot):
            print(model, "exit", run.returncode, log[-4000:])
            return 1
        if "Main script: 0 script errors" not in log:
            print(model, "script errors:\n" + log[-4000:])
            return 1
        # The log-in runs at start-up too; the one after the intro opens the menu.
        intro = log.find("OstrakUIPanelCinematics: ClearVideoSequencesOnMobile")
        menu = log.find("[GameCenter] Perform log in", max(intro, 0))
        if intro < 0 or menu < intro:
            print(model, "the intro (%d) does not come before the menu (%d):\n%s" % (intro, menu, log[-4000:]))
            failed += 1

        background, buttons = menu_buttons(os.path.join(data, "templates", folder, "MainMenuUI.template.xml"))
        if set(buttons) != set(SHOWN):
            print(model, "recipe lacks", sorted(set(SHOWN) - set(buttons)))
            return 1
        width, height, rows = png_reader.read(shot)
        origin_x, origin_y, across, down = panel_box(rows, width, height)
        scale = across / DESIGN[0]
        if abs(down / DESIGN[1] - scale) > 0.01 * scale:
            print("%s: the panel (%d x %d at %d, %d) is not the design space scaled alike both ways"
                  % (model, across, down, origin_x, origin_y))
            failed += 1

        def pixel(x, y):
            fx, fy = int(origin_x + scale * x), int(origin_y + scale * y)
            return list(rows[fy][fx * 4:fx * 4 + 3]), (fx, fy)

        for name, (left, top, w, h, colour) in sorted(buttons.items()):
            for x, y in ((left + 12, top + 8), (left + w - 12, top + h - 8)):
                p, at = pixel(x, y)
                if not close_to(p, colour, background):
                    print("%s %s: %s at %s, expected the button's %s" % (model, name, p, at, colour))
                    failed += 1
            for side, (x, y) in (("left of", (left - 12, top + h / 2)), ("right of", (left + w + 12, top + h / 2)),
                                 ("above", (left + w / 2, top - 5)), ("below", (left + w / 2, top + h + 5))):
                p, at = pixel(x, y)
                if not close_to(p, background, colour):
                    print("%s %s %s: %s at %s, expected the panel's %s" % (model, side, name, p, at, background))
                    failed += 1
    failed += survived(surviving.result())
    return 1 if failed else 0


def survive_run(game, work, env):
    """The menu's survive button pressed as a player would."""
    script = os.path.join(work, "survive.play")
    with open(script, "w") as f:
        f.write("wait-for element BUTTON_SURVIVE 900\ntap @BUTTON_SURVIVE\nwait-for state ShelterDay 3000\n")
    return subprocess.run([game, "--play", script, "--frames", "4000", "--device", "gles", "--size", "640x360",
                           "--headless", "--model", "iPad13,5", "--documents", os.path.join(work, "documents-survive")],
                          capture_output=True, text=True, env=env, timeout=600)


def survived(run):
    """The survive button's run reached the shelter's day through the
    loading screen."""
    log = run.stdout + run.stderr
    menu = log.find("Main script: main menu scene")
    switch = log.find("Main script: switching to scene SampleShelter", max(menu, 0))
    loading = log.find("BrenilRenderer::SetLoadingScreen NOT NULL", max(switch, 0))
    if run.returncode != 0 or menu < 0 or switch < 0 or loading < 0:
        print("survive: exit %d, menu %d, switch %d, loading screen %d\n%s"
              % (run.returncode, menu, switch, loading, log[-4000:]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
