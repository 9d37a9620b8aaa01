"""What every played check reads in the log of its run, beside its own
checks: the lines a clean run of the sample never writes.

- a text looked up by a key the sample's strings do not hold ("Unable to
  find string: KEY");
- a shown text that keeps its mark-up (the play probe's warning);
- a failed assertion;
- an animation a sample action or container names that its mesh lacks
  ("Couldn't find animation ...", "Animation ... not found in ...");
- a script call of a function the script does not define ("... is not
  function but nil");
- a component of a Lua class nobody registered ("Unknown LUA class ...");
- a debugging line ("DBG: ...");
- any line written more than ten times (a fault logged every frame).

    from ostrak_log_checks import log_faults
    problems += log_faults(lines)

`lines` are the run's stdout and stderr lines; the result lists one failure
a kind (with the first lines of that kind), empty for a clean log.
"""
import collections
import re

# The number a line may be written at most: a message of a state that a
# player can bring about again and again stays below it, one written every
# frame or every update passes it in a few seconds.
MOST_REPEATS = 10

FAULTS = [
    ("a missing string key", re.compile(r"Unable to find string: ")),
    ("a shown text keeping its mark-up", re.compile(r"a shown text keeps its mark-up")),
    ("an assertion", re.compile(r"Assertion failed|Assertion `.*' failed")),
    ("a missing animation", re.compile(r"Couldn.t find animation|Animation \S+ not found in ")),
    ("a script function missing", re.compile(r"is not function but nil")),
    ("an unknown Lua class", re.compile(r"Unknown LUA class")),
    ("a debugging line", re.compile(r"(^|\s)DBG:")),
]

# Lines that come again for a reason of their own and are no fault however
# often a run writes them: the resource loader's lines, and the class name
# of each object a template resource reads (a line of one bare word), which
# come with every scene a run enters; the save's lines per diary entry and
# per profile record, written at every save; the host's trace of the taps it
# injects; rules of a block (lines without a letter); and a streamed file's
# reader waiting on the loader, which writes a line every 5 ms of its wait
# (the loader's pace is the machine's, as its own lines are); and the Metal
# device's trace of the vertex layout of each pipeline state it composes.
_REPEAT_EXEMPT = re.compile(r"^(Loading |Resource loaded|Removing unused resource|Evict|Texture size: |"
                            r"Incorrect use of StreamingFileReader in file \S+ is causing (a )?delay|"
                            r"Begin composing vertex declaration\.\.\.$|\[\d+\] METAL_VERTEX_ATTRIBUTE_\w+$|"
                            r"Storing Entry date |GamerProfile - PROFILE_RPCTASK_SAVE$|Inject |[A-Za-z_]\w*$|"
                            r"[^A-Za-z]*$)")


def log_faults(lines, exempt=()):
    """The failures of a run's log (see the module's text). `exempt` are
    patterns of lines the caller's run brings about on purpose (a check
    that damages the data reads the messages it expects elsewhere)."""
    exempt = [re.compile(p) for p in exempt]
    kept = [l.strip() for l in lines if not any(p.search(l) for p in exempt)]
    failures = []
    for name, pattern in FAULTS:
        found = [l for l in kept if pattern.search(l)]
        if found:
            failures.append("the log shows %s (%d lines): %s" % (name, len(found), " | ".join(found[:3])))
    counts = collections.Counter(l for l in kept if l and not _REPEAT_EXEMPT.match(l))
    repeated = [(n, l) for l, n in counts.items() if n > MOST_REPEATS]
    if repeated:
        repeated.sort(reverse=True)
        failures.append("the log repeats lines more than %d times: %s" %
                        (MOST_REPEATS, " | ".join("%dx %s" % (n, l[:160]) for n, l in repeated[:5])))
    return failures
