"""Runs the game headless on a play file of the sample and keeps its log: the
part the played checks share.

    returncode, lines = play(ostrak, sample, work, play_name, options=())

plays SampleData/play/PLAY_NAME with exactly the host options its header
names (the comment line "#   Ostrak OPTIONS --play <data>/play/NAME.play"),
uncapped, beside OPTIONS that only say how the run is watched and kept
(HARNESS: --screenshots, --every, --device, ...). WORK is made afresh; the
log is kept in WORK/play.log and returned as stripped lines. A check that
runs the host itself takes its command from

    command = play_command(ostrak, sample, work, play_name, harness=(), fill=None)

(the play files' table, ostrak_play_files_checked.py, holds that each
shipped file is played so by its check).

    print(stop_context(lines))

tells where a play that did not play through stopped: the host's "stopped
at" line and the game's lines before it (the tail of the log only shows the
engine closing, and a rerun overwrites the kept log)."""
import os
import re
import shutil
import subprocess


def two_cores():
    """The cores a run pinned to two of this check's cores takes (the first
    two of them; a run pinned with taskset sees only its own), or None when
    the check has no more than two."""
    allowed = sorted(os.sched_getaffinity(0))
    return "%d,%d" % (allowed[0], allowed[1]) if len(allowed) > 2 else None


# Host options that say how a run is watched and kept, not what the game
# does (the number of values each takes): a play file's header need not
# name them. --frames and --seconds only bound a played run (reaching them
# first fails it); --uncapped presents the same frames sooner.
HARNESS = {"--headless": 0, "--data": 1, "--documents": 1, "--device": 1, "--uncapped": 0, "--screenshots": 1,
           "--every": 1, "--screenshot": 1, "--record-audio": 1, "--message-log": 1, "--frames": 1, "--seconds": 1,
           "--measure-after": 1, "--play-mouse": 1}
# A value of a header's option that the check gives (a file it makes): a
# word in capitals, such as the FILE of "--config FILE".
PLACEHOLDER = re.compile(r"^[A-Z][A-Z_]*$")


def header_options(path):
    """The host options the play file's header names: the words of its
    comment line "#   Ostrak OPTIONS --play <data>/play/NAME.play OPTIONS"
    but for --play and its file; None when no such line names the file."""
    name = os.path.basename(path)
    with open(path) as f:
        for line in f:
            words = line.split()
            if len(words) < 2 or words[0] != "#" or words[1] != "Ostrak" or "--play" not in words:
                continue
            at = words.index("--play")
            if at + 1 < len(words) and words[at + 1].endswith("/play/" + name):
                return words[2:at] + words[at + 2:]
    return None


def harness_problems(options):
    """What in OPTIONS is not a harness option with its values."""
    problems, i = [], 0
    while i < len(options):
        count = HARNESS.get(options[i])
        if count is None:
            problems.append("%s is no harness option" % options[i])
            i += 1
            continue
        i += 1 + count
    if i > len(options):
        problems.append("%s lacks its value" % options[-1])
    return problems


def play_command(ostrak, sample, work, play_name, harness=(), fill=None, data=None, documents=None, capped=False):
    """The host's command that plays PLAY_NAME of SAMPLE/play with exactly
    the options its header names (a placeholder value filled from FILL),
    on the packed data (or DATA), uncapped (unless CAPPED), with the documents in
    WORK/documents (or DOCUMENTS), beside the HARNESS options given.
    Raises ValueError for a file without a header line, an unfilled
    placeholder or an option that is no harness option."""
    path = os.path.join(sample, "play", play_name)
    options = header_options(path)
    if options is None:
        raise ValueError("%s names no \"#   Ostrak ... --play <data>/play/%s\" line" % (play_name, play_name))
    filled = []
    for word in options:
        if PLACEHOLDER.match(word):
            if not fill or word not in fill:
                raise ValueError("%s: the check gives no value for %s" % (play_name, word))
            word = fill[word]
        filled.append(word)
    problems = harness_problems(list(harness))
    if problems:
        raise ValueError("%s: %s" % (play_name, "; ".join(problems)))
    return [ostrak, "--headless", "--data", data or os.path.join(sample, "packed"), "--documents",
            documents or os.path.join(work, "documents")] + filled + ["--play", path] + \
        ([] if capped else ["--uncapped"]) + list(harness)


def play(ostrak, sample, work, play_name, timeout=900, options=(), cores=None):
    """Plays PLAY_NAME with its header's options beside the harness OPTIONS
    (pinned to CORES, a taskset list, when given); returns the exit status
    and the log's lines."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0")
    command = play_command(ostrak, sample, work, play_name, options)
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
