"""Plays a shipped play file on the machine's clock with the host options its
header names, and reads its log as a run on that clock is read: the part the
wall-clock checks share (ostrak_metal_uncapped.py,
ostrak_intro_device_mixer.py).

    code, log, problems = play_header_run(ostrak, sample, work, "Name.play", extra, env)
    sys.exit(report(problems, work))

The command comes from the file's header (ostrak_play_run.play_command,
capped); the log is kept in WORK/play.log; `problems` holds what every such
run must not show beside the faults of ostrak_log_checks, which each check
reads itself: a warning or error line (the video's resync notice aside, see
wall_clock_faults), a failed exit, and what the file's row of the play
files' table (ostrak_play_files_checked.py) promises.
"""
import os
import re
import subprocess

from ostrak_play_main_road import fault_lines
from ostrak_play_files_checked import promise_problems
from ostrak_play_run import header_options, play_command, stop_context

# The video's notice that its picture's clock caught up with its sound
# ("Video synchronization error. Resyncing..."). On the machine's clock the
# clip's file may open late while other work holds the machine, and once its
# sound starts the picture's clock, which started with the clip, moves to
# the sound's at once, as the video engine is built to do. (On the game
# clock the file's loads are part of the frame and the notice is a fault.)
RESYNC_LINE = re.compile(r"^Video synchronization error\. Resyncing\.\.\.$")


def wall_clock_faults(log):
    """The warning and error lines of a run on the machine's clock (the
    played checks' fault lines), the video's resync notice aside."""
    return [l for l in fault_lines(log) if not RESYNC_LINE.match(l)]


def play_header_run(ostrak, sample, work, name, extra, env, wanted, resync_is_fault=False):
    """Plays SAMPLE/play/NAME headless, capped, with exactly the options its
    header names (which must hold every one of WANTED) beside the harness
    options EXTRA; the exit status, the log's lines and the problems found.
    With RESYNC_IS_FAULT the video's resync notice counts as a fault too (a
    check that holds picture and sound within the resync threshold itself)."""
    options = header_options(os.path.join(sample, "play", name))
    if not options or any(w not in options for w in wanted):
        return None, [], ["%s's header does not name %s: %s" % (name, " ".join(wanted), options)]
    command = play_command(ostrak, sample, work, name, harness=extra, capped=True)
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=900)
    log = [l.strip() for l in (done.stdout + done.stderr).splitlines()]
    with open(os.path.join(work, "play.log"), "w") as f:
        f.write("\n".join(log) + "\n")
    problems = []
    faults = fault_lines(log) if resync_is_fault else wall_clock_faults(log)
    if faults:
        problems.append("the run logs %d warning or error lines, the first %s" % (len(faults), faults[:3]))
    if done.returncode != 0:
        problems.append("exit %d: %s" % (done.returncode, stop_context(log)))
    problems += promise_problems(name, log, game_clock=False)
    return done.returncode, log, problems


def report(problems, work):
    """Prints the problems; the check's exit status."""
    for problem in problems:
        print(problem)
    if problems:
        print("log kept in %s" % os.path.join(work, "play.log"))
    return 1 if problems else 0
