#!/usr/bin/env python3
"""One table of every shipped play file: the host options its header names
(read from the file), the registered check that plays it with exactly those
options, and the log lines its comments promise, in order.

    ostrak_play_files_checked.py SOURCE_DIR

A file's check builds the host's command from the file's header with
ostrak_play_run.play_command (or play), which adds only options that say
how a run is watched and kept and refuses any other; it holds the run's log
against the file's row with `promise_problems` below (the script played
through, the game ran no frame after that, and each promised line came
after the one before) and reads the
log for the faults no clean run writes (`log_faults` of
ostrak_log_checks.py). The runs are the checks' own: this check plays
nothing. It reads the table against the files and the checks, prints it,
and fails, naming the file, for a play file without a row or without a
header line; a row whose test is not registered in CMakeLists.txt or whose
script does not build the file's command from its header or does not hold
its log against the row; and a file whose log no registered check reads
with log_faults.
"""
import glob
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ostrak_play_run import header_options  # noqa: E402

# Marks a promised line that the save thread says once a save is in its
# place: it comes after the line promised before it, but the game thread's
# next lines may come before or after it.
SAVE_THREAD = "save thread: "

# The file, the registered test whose script plays it with its header's
# options, and the lines (patterns searched in order) that show what the
# file's comments promise.
PLAYED = [
    ("Arrivals.play", "OstrakHostPlaysTheArrivalsAndTheDayLog", [
        r"^Main script: \S+ cheers \S+ up$",
        r"^Main script: \S+ talks with Settler\*\d+ for ",
        r"^Main script: the talk with Settler\*\d+ is over$",
        r"^\[DAY LOG\] opened on day 2 \(events log\)$",
        r"^\[EVENTS LOG\] event: ",
        r"^\[EVENTS LOG\] character: \S+ .*(hungry|Hunger).*$",
        r"^\[EVENTS LOG\] character: \S+ .*(hungry|Hunger).*$",
        r"^\[EVENTS LOG\] character: \S+ .*(hungry|Hunger).*$"]),
    ("Build.play", "OstrakHostBuildsAtTheWorkbench", [
        r"^Workbench opens the crafting panel for \S+$",
        r"^Crafting panel: \S+ orders 1 x Barricade$",
        r"^The construction of Barricade at BarricadeSpot is finished$",
        r"^Crafting panel: \S+ orders 1 x Shelf$",
        r"^\S+ is placed for Shelf at ",
        r"^The construction of Shelf at \S+ is finished$",
        r"^Inventory: \S+ uses 1 Food$",
        r"^Shelf\S* is moved from "]),
    ("CameraShake.play", "OstrakHostShakesTheCameraAtDayEnd", [
        r"^Camera shake: day end$"]),
    ("CharacterPages.play", "OstrakHostTradesAndTunesTheRadio", [
        r"^Character details: Newcomer\*\d+$",
        r"^Character details: Cook\*\d+$",
        # The page closed on her: the selection follows it.
        r"^Dweller Cook\*\d+ selected$"]),
    ("ChildFollows.play", "OstrakHostPlaysTheChildFollowingHisProtector", [
        r"^Dweller \S+ ordered to walk to \(\S+, -36\.\d+\)",
        r"^Dweller \S+ arrived at \(\S+, -36\.\d+\)",
        r"^Kid follows his protector$",
        r"^Scene script: kid \S+ at \S+, -36\.\d+$"]),
    ("Ending.play", "OstrakHostPlaysTheEndOfTheGame", [
        r"^Game start: new game SampleLastDay",
        r"^Visit: \S+ accepts Ceasefire",
        r"^End game: Escape",
        r"^TheEnd: page ESCAPED with 3 lines on day 1",
        r"^TheEnd: the end log opens",
        r"^EndLog: [1-9]\d* entries, 3 fates, ",
        r"^EndLog: the fates are shown",
        r"^EndLog: closed, back to the menu"]),
    ("EveningChoices.play", "OstrakHostPlaysTheEveningChoices", [
        r"^\S+ starts crafting 1 x Bandage at Workbench, taking 2 Cloth ",
        r"^\S+ crafted 1 x Bandage at Workbench: the shelter's store holds \d+ Bandage",
        r"^Night tasks: the dwellers in order ",
        r"^Night set-up: No-scavenge is switched off: UI/Scavenge/CannotStay$",
        SAVE_THREAD + r"^Saved game: stored day 1, ",
        r"^Surrender: the saved game is deleted$"]),
    ("IntroOnTheDevice.play", "OstrakHostPlaysTheIntroThroughTheDeviceMixer", [
        r"^Game start: new game SampleScenario$",
        r"^OstrakUIPanelCinematics: video Intro$",
        r"^OstrakUIPanelCinematics: sequence of 1 step\(s\) done$"]),
    ("MetalUncapped.play", "OstrakHostRunsMetalUncappedOnTheWallClock", [
        r"^Game start: new game SampleScenario$",
        r"^Dweller \S+ ordered to walk to ",
        r"^Dweller \S+ arrived at "]),
    ("GamepadOrder.play", "OstrakHostPlaysTheGamepadLocks", [
        r"^Host: a game controller is held \(gamepad input only\)$",
        r"^Gamepad: camera unlocked by \S+'s tree$",
        r"^Gamepad: camera locked by \S+'s tree$",
        r"^Gamepad: input blocked by \S+'s tree$",
        r"^Gamepad: input let through by \S+'s tree$"]),
    ("HeaterSmoke.play", "OstrakHostShowsTheHeatersSmoke", [
        r"^Scene script: the heater's smoke rises"]),
    ("IdleNeeds.play", "OstrakHostFeedsHungryIdleDwellers", [
        r"^Main script: (\S+) sits down to eat at the Storage$",
        r"^Item consumed: \S+ uses one \S+ from the shelter's stock, 1 left",
        r"^Main script: (\S+) sits down to eat at the Storage$",
        r"^Item consumed: \S+ uses one \S+ from the shelter's stock, 0 left"]),
    ("LateScavenger.play", "OstrakHostPlaysTheEveningChoices", [
        r"^Dweller \S+ goes scavenging at ",
        r"^\[EVENTS LOG\] event: Not back yet$",
        r"^\[EVENTS LOG\] event: Back from scavenging$",
        r"^Night tasks: the dwellers in order "]),
    ("LineOfSight.play", "OstrakHostCastsLinesOfSightOntoTheTerminal", [
        r"^Line of sight onto Terminal: ",
        r"^Walk map: a walker sets off from ",
        r"^Walk map: the walker stops at "]),
    ("Location.play", "OstrakHostFightsTheBanditAtTheLocation", [
        r"^Dog reaches YardRoute node 1 \(arrival 1\)$",
        r"^Chopping: \S+ chops Wardrobe: ",
        r"^Sniper: a shot hits the cover of ",
        r"^Brazier: warms its hands$",
        r"^Inventory: \S+ searches PrivateCupboard ",
        r"^Thief: PrivateCupboard closed; 2 watched item\(s\) taken in all",
        # Emptied, the cupboard opens.
        r"^Inventory: PrivateCupboard opens$",
        r"^CLOSE COMBAT \S+ vs Bandit ",
        r"^Close combat: \S+ is pushed back$",
        r"^Bandit: searches the building for the intruder$"]),
    ("MainRoad.play", "OstrakHostPlaysTheMainRoad", [
        r"^OstrakUIPanelCinematics: video Intro$",
        r"^Dweller \S+ ordered to walk to \(\S+, -36\.\d+\)",
        r"^Item consumed: \S+ uses one \S+ from the shelter's stock",
        r"^Crafting panel: \S+ orders 2 x Knife$",
        r"^\S+ crafted 1 x Knife at Workbench: the shelter's store holds 2 Knife",
        r"^Main script: \S+ searches CrateNorth",
        r"^Inventory: \S+ takes 1 Water from CrateNorth",
        r"^Inventory: \S+ takes [1-9]\d* item\(s\) from CrateNorth",
        # Emptied, the crate opens.
        r"^Inventory: CrateNorth opens$",
        r"^Inventory: \S+ drops 1 Water on the ground at ",
        r"^Scavenge return: \S+ brings home [1-9]",
        r"^Day begin: day 2 starts in the shelter"]),
    ("Meal.play", "OstrakHostPlaysAMealAndTheHammer", [
        r"^Main script: \S+ kneels to the meal ",
        r"^Main script: \S+ gets up from the meal ",
        r"^Main script: \S+ takes up the hammer ",
        r"^\S+ crafted 1 x Knife at Workbench",
        r"^Main script: the hammer is put down "]),
    ("NoiseRings.play", "OstrakHostDarkensTheLocationsUnseenRooms", [
        r"^Field of vision: on at a location, 5 dark room\(s\) of 5$",
        r"^Changing screen resolution to 960x540$",
        r"^Noise ring 1: effect entity \d+, Effects/NoiseRing at ",
        r"^Effect entity \d+ deletes itself after its effect ended \(1 so far\)$"]),
    ("Online.play", "OstrakHostSendsTheOnlineRecords", [
        r"^Online script: NewGame SampleScenario, ",
        r"^Online script: DayEnd 1, "]),
    ("Panels.play", "OstrakHostTradesAndTunesTheRadio", [
        r"^Main script: the Trader offers SampleTradeAction$",
        r"^Trade: \S+ gives 2 Food, receives 1 Water$",
        r"^Main script: a trade ended with result 1$",
        r"^Radio: SampleWeather heard at 0\.7",
        r"^Main script: \S+ answers the visitor Settler",
        r"^Visit: \S+ accepts SettlerAtTheDoor$",
        r"^Character details: \S+$"]),
    ("Presentation.play", "OstrakHostShowsWhatAPlayerReadsAndClicks", [
        r"^Shelter morning: Schron ",
        r"^Dweller Mechanic\*\d+ selected$",
        r"^Dweller Cook\*\d+ selected$",
        r"^Dweller Newcomer\*\d+ selected$",
        r"^Dweller Mechanic\*\d+ selected$",
        r"^Dweller \S+ goes scavenging at SampleLocation$",
        r"^Main script: the yard's message reads NA DWORZE - NISKO$",
        r"^On Location Selected$",
        r"^Dweller \S+ goes scavenging at SampleLocation$"]),
    ("PresentationSmall.play", "OstrakHostShowsWhatAPlayerReadsAndClicks", [
        r"^Visit: SettlerAtTheDoor at the door ",
        r"^Character details: Newcomer\*\d+$"]),
    ("PresentationTablet.play", "OstrakHostShowsWhatAPlayerReadsAndClicks", [
        r"^Shelter morning: The shelter wakes up\.$"]),
    ("RadioDay2.play", "OstrakHostPlaysTheRadioOnDayTwo", [
        r"^Game start: continue",
        r"^Day begin: morning of day 2",
        r"^Main script: \S+ listens to the radio",
        r"^NEW DIARY ENTRY: \[Radio\] \[SampleVoiceHeard\]",
        r"^Main script: the radio is left",
        SAVE_THREAD + r"^Saved game: hash [0-9a-f]{8} stored on day 2, ",
        r"^Day begin: morning of day 3"]),
    ("Recording.play", "OstrakHostRecordsAndPlaysBackTheGame", [
        r"^\[ReplayKit\] startScreenRecording$",
        r"^\[ReplayKit\] stopScreenRecording$",
        r"^\[ReplayKit\] recording of ",
        r"^\[ReplayKit\] displayRecording",
        r"^VideoEngine: first frame of GameplayRecording shown"]),
    ("Resize.play", "OstrakHostRedrawsAfterAResize", [
        r"^Changing screen resolution to 1024x768$",
        r"^Dweller \S+ ordered to walk to \(\S+, -36\.\d+\)",
        r"^Dweller \S+ arrived at \(\S+, -36\.\d+\)"]),
    ("Rest.play", "OstrakHostSeatsIdleDwellersOnFreeStools", [
        r"^Main script: \S+ rests on Stool0\d$",
        r"^Main script: \S+ rests on Stool0\d$",
        r"^Gamepad: \S+ goes to \(\S+, -40\.\d+\)",
        r"^Gamepad: \S+ goes to \(\S+, -36\.\d+\)",
        r"^Dweller \S+ arrived at \(\S+, -36\.\d+\)"]),
    ("ThreeDays.play", "OstrakHostPlaysThreeDays", [
        r"^Day begin: morning of day 2$",
        r"^Trade: \S+ gives 2 Scrap, receives 1 Wood$",
        r"^Day begin: morning of day 3, a scavenger comes back$",
        r"^Main script: \S+ sits down to eat at the Storage$",
        r"^\[EVENTS LOG\] line: Raiders came in the night\.",
        r"^Main script: \S+ dresses the wounds of \S+ with a bandage$",
        r"^Radio: SampleWeather heard at ",
        r"^Conversation CheerUp: \S+ says Dialogues/CheerUp/Giver_1 as Giver$",
        r"^Door: GroundDoor shut by ",
        r"^Door: GroundDoor opened by ",
        r"^Door: GroundDoor locked by "]),
]
PROMISES = {name: (test, lines) for name, test, lines in PLAYED}
# The host's count, at the close, of the frames the game ran after the play.
AFTER_THROUGH = re.compile(r"Ostrak: the game ran (\d+) frame\(s\) after the play was through")


def promise_problems(play_name, lines, game_clock=True):
    """What of PLAY_NAME's promises the run's log LINES lacks: the script
    played through, on the game clock the game ran no frame after that (so
    that a capped and an uncapped run close alike; a run on the machine's
    clock goes on at the machine's pace until it closes), and its row's
    lines came in order."""
    if play_name not in PROMISES:
        return ["%s has no row in the play files' table (ostrak_play_files_checked.py)" % play_name]
    through = re.compile(r"the script \S*%s played through" % re.escape(play_name))
    if not any(through.search(line) for line in lines):
        stops = [line for line in lines if " stopped at " in line]
        return ["%s did not play through: %s" % (play_name, stops[0] if stops else "no stopping line")]
    after = [m.group(1) for m in map(AFTER_THROUGH.search, lines) if m]
    if game_clock and after != ["0"]:
        return ["%s: the game went on after the play was through: %s" % (play_name, after or "no line says")]
    at = 0
    for pattern in PROMISES[play_name][1]:
        # A line of the save thread comes after the request before it, in
        # no set order with the game thread's lines that follow.
        unordered = pattern.startswith(SAVE_THREAD)
        if unordered:
            pattern = pattern[len(SAVE_THREAD):]
        found = next((i for i in range(at, len(lines)) if re.search(pattern, lines[i])), None)
        if found is None:
            return ["%s promises, after line %d of its log, a line %s" % (play_name, at, pattern)]
        if not unordered:
            at = found + 1
    return []


def registered_scripts(cmake):
    """{test name: its script's file name} of the tests CMakeLists.txt adds."""
    added = re.finditer(r"add_test\(NAME (\w+)\s+COMMAND [^\n]*?Tests/scripts/(\w+\.py)", cmake)
    return {m.group(1): m.group(2) for m in added}


def plays_by_header(text, play_name):
    """Whether a script names PLAY_NAME and builds its commands with the
    shared runner (ostrak_play_run's play_command or play, or the
    wall-clock runner built on it)."""
    return ('"%s"' % play_name in text and
            (re.search(r"^from ostrak_play_run import [^\n]*\bplay(_command)?\b", text, re.M) is not None or
             re.search(r"^from ostrak_wall_clock_run import [^\n]*\bplay_header_run\b", text, re.M) is not None))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    source = sys.argv[1]
    with open(os.path.join(source, "CMakeLists.txt")) as f:
        cmake = f.read()
    scripts = registered_scripts(cmake)
    texts = {}
    for path in glob.glob(os.path.join(source, "Tests", "scripts", "*.py")):
        with open(path) as f:
            texts[os.path.basename(path)] = f.read()
    plays = sorted(os.path.basename(p) for p in glob.glob(os.path.join(source, "SampleData", "play", "*.play")))
    if not plays:
        print("no play files in %s" % os.path.join(source, "SampleData", "play"))
        return 1
    readers = [name for name in set(scripts.values()) if re.search(r"\blog_faults\(", texts.get(name, ""))]
    problems = []
    for play in sorted(set(plays) | set(PROMISES)):
        if play not in plays:
            problems.append("%s: a row of the table, but no such play file" % play)
            continue
        options = header_options(os.path.join(source, "SampleData", "play", play))
        if options is None:
            problems.append("%s: no header line \"#   Ostrak OPTIONS --play <data>/play/%s\"" % (play, play))
            continue
        if play not in PROMISES:
            problems.append("%s: no row in the table" % play)
            continue
        test, lines = PROMISES[play]
        script = scripts.get(test)
        text = texts.get(script, "")
        if not script:
            problems.append("%s: its test %s is not registered" % (play, test))
        elif not plays_by_header(text, play):
            problems.append("%s: %s (%s) does not build its command with play_command or play" % (play, test, script))
        elif 'promise_problems("%s"' % play not in text and "play_header_run" not in text:
            problems.append("%s: %s (%s) does not hold its log against the table" % (play, test, script))
        # A check names its file as "Name.play" or as the quoted "Name" it
        # joins to the folder.
        stem = play[:-len(".play")]
        if not any(play in texts[n] or re.search(r"[\"']%s[\"']" % stem, texts[n]) for n in readers):
            problems.append("%s: no registered check reads its log with log_faults" % play)
        print("%-20s %-58s %s, %d promised line(s)" % (play, " ".join(options), test, len(lines)))
    for problem in problems:
        print("FAIL:", problem)
    if not problems:
        print("%d play files, each played with its header's options by its check, which holds its log against "
              "its promises" % len(plays))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
