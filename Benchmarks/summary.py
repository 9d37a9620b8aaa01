#!/usr/bin/env python3
"""Prints the closing table of a benchmark run: for each hot path the
project's figure beside its reference, their ratio and the goal.

  summary.py RESULTS.json
RESULTS.json is Google Benchmark's JSON output; with repetitions the medians
are used, else the single runs.
"""
import json
import sys

# (label, project benchmark, reference benchmark, measure, goal on the ratio)
# measure "rate": items or bytes per second, ratio = project / reference;
# measure "time": time per iteration, ratio = reference / project, so that a
# ratio of 1 or more is at least as fast in both cases.
ROWS = [
    ("1 CRC-32 of 1 MiB (bytes/s)", "BM_EngineCrc32", "BM_ZlibCrc32", "rate", 0.5),
    ("2 NameString new names (names/s)", "BM_NameStringInternNew", "BM_UnorderedSetInsertNew", "rate", 1 / 1.5),
    ("2 NameString existing names (names/s)", "BM_NameStringInternExisting", "BM_UnorderedSetInsertExisting",
     "rate", 1 / 1.5),
    ("3 resource lookup by name (ns)", "BM_ResourceManagerGetResource", "BM_UnorderedMapFoldedLookup", "time",
     1 / 1.5),
    ("3 template lookup by path (ns)", "BM_TemplateDirectoryFindStubByPath", "BM_UnorderedMapLowerCasedPath",
     "time", 1 / 1.5),
    ("3 shader option lookup (ns)", "BM_FindOption", "BM_FindOptionStdMap", "time", 1 / 1.5),
    ("3 shader family names (ns)", "BM_CompiledNamesCacheHit", "BM_CompiledNamesUnorderedMap", "time", 1 / 1.5),
    ("4 10k objects, binary vs XML form (ms)", "BM_Load10kObjectsBinary", "BM_Load10kObjectsXML", "time", 20.0),
    ("5 GL frame, renderer vs direct GL (ms)", "BM_RendererFrame1334x750", "BM_PlainGLFrame1334x750", "time", 0.9),
    ("6 100k posts through Thread vs mutex+condvar (msg/s)", "BM_ThreadPost", "BM_DequeMutexConditionVariable",
     "rate", None),
    ("12 sequence pass, 1000 x 4 tracks vs plain OnUpdate calls (us)", "BM_SequenceSystemUpdate",
     "BM_PlainLoopActionUpdates", "time", 1 / 4.0),
]


def figures(path):
    with open(path) as f:
        data = json.load(f)
    singles, medians = {}, {}
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"]).split("/")[0]
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = b
        else:
            singles.setdefault(name, b)
    singles.update(medians)
    return singles


def rate(b):
    return b.get("bytes_per_second") or b.get("items_per_second")


def time_ns(b):
    scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def show(value, measure):
    if measure == "time":
        return "%.4g ns" % value if value < 1e5 else "%.4g ms" % (value / 1e6)
    return "%.4g/s" % value


def main():
    found = figures(sys.argv[1])
    print()
    print("%-52s %16s %16s %8s %8s" % ("hot path", "figure", "reference", "ratio", "goal"))
    for label, mine, reference, measure, goal in ROWS:
        a, b = found.get(mine), found.get(reference)
        if not a or not b:
            continue
        if measure == "rate":
            x, y = rate(a), rate(b)
            ratio = x / y if x and y else 0.0
        else:
            x, y = time_ns(a), time_ns(b)
            ratio = y / x if x else 0.0
        goal_text = "-" if goal is None else ">= %.2f" % goal
        if mine == "BM_ThreadPost":
            goal_text = ">= 1e6/s"
        print("%-52s %16s %16s %8.2f %8s" % (label, show(x, measure), show(y, measure), ratio, goal_text))


if __name__ == "__main__":
    main()
