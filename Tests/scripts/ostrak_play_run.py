"""Runs the game headless on a play file of the sample and keeps its log: the
part the played checks share.

    returncode, lines = play(ostrak, sample, work, scenario, play_name, options=())

OPTIONS are further host options (such as "--gamepad"). WORK is made afresh;
the log is kept in WORK/play.log and returned as stripped lines.

    print(stop_context(lines))

tells where a play that did not play through stopped: the host's "stopped
at" line and the game's lines before it (the tail of the log only shows the
engine closing, and a rerun overwrites the kept log)."""
import os
import shutil
import subprocess


def two_cores():
    """The cores a run pinned to two of this check's cores takes (the first
    two of them; a run pinned with taskset sees only its own), or None when
    the check has no more than two."""
    allowed = sorted(os.sched_getaffinity(0))
    return "%d,%d" % (allowed[0], allowed[1]) if len(allowed) > 2 else None


def play(ostrak, sample, work, scenario, play_name, timeout=900, options=(), cores=None):
    """Plays PLAY_NAME on SCENARIO uncapped (pinned to CORES, a taskset list,
    when given); returns the exit status and the log's lines."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    command = [ostrak, "--headless", "--data", os.path.join(sample, "packed"), "--documents",
               os.path.join(work, "documents"), "--size", "640x360", "--new-game", scenario, "--play",
               os.path.join(sample, "play", play_name), "--uncapped"] + list(options)
    if cores:
        command = ["taskset", "-c", cores] + command
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=timeout)
    log = done.stdout + done.stderr
    with open(os.path.join(work, "play.log"), "w") as f:
        f.write(log)
    return done.returncode, [line.strip() for line in log.splitlines()]


# Lines of loading and closing that tell nothing of where a play stopped.
_NOISE = ("Loading ", "Resource loaded", "Removing unused resource", "Evict", "UI", "Ostrak: frame ")


def stop_context(lines, count=40, first=False):
    """The host's stopping line and COUNT of the game's lines before it (or,
    with FIRST, the first COUNT of LINES), loading and closing left out."""
    stops = [i for i, line in enumerate(lines) if "Ostrak: the script " in line and " stopped at " in line]
    end = stops[0] if stops else len(lines)
    kept = [line for line in lines[:end] if not line.startswith(_NOISE)]
    kept = kept[:count] if first else kept[-count:]
    head = lines[stops[0]] if stops else "the host names no stopping line"
    which = "lines from the last line found" if first else "last lines before it"
    return "%s; the game's %s:\n  %s" % (head, which, "\n  ".join(kept))
