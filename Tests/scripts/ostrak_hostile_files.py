#!/usr/bin/env python3
"""Hostile files in the data set, the documents folder and the options: each
run ends by itself, within its memory bound, with a line naming the file or
entry, and loses nothing.

    ostrak_hostile_files.py OSTRAK SAMPLE_DIR WORK_DIR [CASE...]

(With CASE titles, only those cases run, after the played game.)

A played game (a new game, 150 frames) leaves the profile's records; its
peak memory is the bound's base. The cases, one run each:

  pipe as a save copy   the saved games' ".alt" copy is a named pipe that
                        nobody writes: "--continue" continues the other copy
                        and the pipe is named;
  pipe as an index      "common.idx" is a named pipe: the mount fails and
                        says so, the run ends by itself;
  pipe as an option     a named pipe as --events, --play and --config: the
                        option is refused at once;
  huge string table     "L01n.bin" lists 200000 strings: refused with a line,
                        the game plays on without its texts;
  huge script entry     the container entry "scripts/Main.lua" inflates to
                        1 GiB: refused with a line naming it, before it is
                        inflated;
  huge texture entry    a texture entry carries 512 MiB behind its levels:
                        refused with a line naming it, the game plays on;
  save size that lies   the saved games' newer copy declares more bytes
                        than its stream holds (right checksum): the copy is
                        read as its stream ends, a line names it, and the
                        continued day is the stored one.
And the played game's log: each "Saved game: stored" line comes after the
write of the saved games it speaks of (their "Writing" line).

Each run: no sanitizer report, no assertion, the peak memory within 256 MiB
of the played game's, and the exit code of a run that played 0.
"""
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import threading
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gamer_profile_fixture as profile  # noqa: E402

SEED = 0x5A3E
MULTIPLIER = 0x5BD1E995
FRAMES = "150"
MEMORY_BOUND_KIB = 256 * 1024
RUN_LIMIT = 300  # seconds; a run takes well under a minute
PROFILE = "iPhoneDefUser"
SAVES = "narrelsavedgames_cloud_release"
GiB = 1 << 30
STORED = re.compile(r"^Saved game: hash ([0-9a-f]{8}) stored on day (\d+), ([0-9a-f]{8}) as a load makes it$")


def murmur_hash2(data, seed):
    mask = 0xFFFFFFFF
    h = (seed ^ len(data)) & mask
    blocks = len(data) // 4
    for (k,) in struct.iter_unpack("<I", data[: blocks * 4]):
        k = (k * MULTIPLIER) & mask
        k ^= k >> 24
        k = (k * MULTIPLIER) & mask
        h = ((h * MULTIPLIER) & mask) ^ k
    rest = data[blocks * 4:]
    if rest:
        for i in reversed(range(len(rest))):
            h ^= rest[i] << (8 * i)
        h = (h * MULTIPLIER) & mask
    h ^= h >> 13
    h = (h * MULTIPLIER) & mask
    h ^= h >> 15
    return h


def gzip_stream(chunks):
    """A gzip member of the bytes the iterable `chunks` yields, made block by
    block (a gibibyte of zeros never sits in this script's memory)."""
    z = zlib.compressobj(9, zlib.DEFLATED, 31)
    out = [z.compress(c) for c in chunks]
    out.append(z.flush())
    return b"".join(out)


def replace_entry(packed, container, key, stored, size):
    """The container's entry `key` replaced by `stored` (gzip, `size` bytes
    inflated), appended at the end of its data file."""
    dat, idx = os.path.join(packed, container + ".dat"), os.path.join(packed, container + ".idx")
    index = bytearray(open(idx, "rb").read())
    count, seed = struct.unpack_from("<II", index, 3)
    wanted = murmur_hash2(key.lower().encode(), seed)
    offset = os.path.getsize(dat)
    for i in range(count):
        at = 11 + 17 * i
        if struct.unpack_from("<I", index, at)[0] == wanted:
            struct.pack_into("<IIIB", index, at + 4, len(stored), size, offset, 1)
            break
    else:
        raise ValueError("no entry %s in %s" % (key, container))
    with open(dat, "ab") as f:
        f.write(stored)
    open(idx, "wb").write(bytes(index))


def huge_script(packed):
    replace_entry(packed, "common", "scripts/Main.lua", gzip_stream(bytes(1 << 24) for _ in range(64)), GiB)


def huge_texture(sample):
    def damage(packed):
        key = "UI/DayBanner.texture"
        texture = open(os.path.join(sample, "data", "textures", key), "rb").read()
        extra = 512 << 20
        stored = gzip_stream([texture] + [bytes(1 << 24) for _ in range(extra >> 24)])
        replace_entry(packed, "textures-pvr", key, stored, len(texture) + extra)
    return damage


def huge_string_table(packed):
    """L01n.bin of 200000 empty strings, every entry at the one path "a"."""
    count = 200000
    one = b"\x00" + struct.pack("<I", 0) + b"\x00\x00" * 14 + b"\x00" * 4 + struct.pack("<IBf", 0, 0, 0.0)
    body = (struct.pack("<I", 2) + b"a\x00" + struct.pack("<I", count) + struct.pack("<ii", 0, 0) * count +
            struct.pack("<I", count) + one * count)
    replace_entry(packed, "common", "L01n.bin", gzip.compress(struct.pack("<I", len(body)) + body, mtime=0),
                  4 + len(body))


def pipe_as_index(packed):
    os.remove(os.path.join(packed, "common.idx"))
    os.mkfifo(os.path.join(packed, "common.idx"))


def pipe_as_save_copy(documents):
    alt = os.path.join(documents, PROFILE, SAVES + ".alt")
    if os.path.exists(alt):
        os.remove(alt)
    os.mkfifo(alt)


def lying_size(documents):
    """The newest copy declares 4096 bytes more than its stream holds."""
    base = os.path.join(documents, PROFILE, SAVES)
    newest = max((p for p in (base, base + ".alt") if os.path.exists(p)),
                 key=lambda p: struct.unpack_from("<I", open(p, "rb").read(), 8)[0])
    raw = open(newest, "rb").read()
    record_id, version, stamp, size = struct.unpack_from("<IIII", raw)
    data = zlib.decompress(raw[16:-4])
    open(newest, "wb").write(profile.record(record_id, version, stamp, data, raw_size=size + 4096))
    return os.path.basename(newest)


def run(ostrak, arguments, data, documents):
    """Exit status (None when killed after RUN_LIMIT s), the output's lines,
    the peak memory (KiB)."""
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0")
    process = subprocess.Popen([ostrak, "--headless", "--device", "null", "--size", "320x180", "--data", data,
                                "--documents", documents, "--frames", FRAMES] + arguments,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, env=env)
    timer = threading.Timer(RUN_LIMIT, process.kill)
    timer.start()
    output = [line.decode("utf-8", "replace").rstrip("\n") for line in process.stdout]
    _, status, usage = os.wait4(process.pid, 0)
    killed = not timer.is_alive()
    timer.cancel()
    return None if killed else os.waitstatus_to_exitcode(status), output, usage.ru_maxrss


def stored_after_write(lines):
    """Problems with the played log's save lines: each "Saved game: stored"
    line follows a "Writing" line of the saved games since the last
    "Storing data to" of them."""
    problems = []
    written = False
    for line in lines:
        if line.startswith("Storing data to " + SAVES):
            written = False
        elif line.startswith("Writing " + SAVES):
            written = True
        elif line.startswith("Saved game: stored ") or re.match(r"^Saved game: hash \S+ stored on day", line):
            if not written:
                problems.append("%r before its file was written" % line)
    if not any(l.startswith("Saved game: stored ") for l in lines):
        problems.append("no \"Saved game: stored\" line")
    return problems


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:4]
    only = sys.argv[4:]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    packed = os.path.join(sample, "packed")
    played = os.path.join(work, "played")
    status, lines, baseline = run(ostrak, ["--new-game"], packed, played)
    with open(os.path.join(work, "played.log"), "w") as f:
        f.write("\n".join(lines))
    if status != 0 or not os.path.exists(os.path.join(played, PROFILE, SAVES)):
        print("the played game: exit %s\n%s" % (status, "\n".join(lines[-40:])))
        return 1
    print("the played game: peak memory %d MiB" % (baseline // 1024))
    # What a load of the last save makes: a continued game that reads it
    # loses nothing.
    stored = [m for m in map(STORED.match, lines) if m]
    if not stored:
        print("the played game stored no game")
        return 1
    loaded_as_stored = r"^Saved game: hash [0-9a-f]{8} loaded on day %s, %s as read$" % (stored[-1].group(2),
                                                                                       stored[-1].group(3))
    failures = []
    problems = stored_after_write(lines)
    print("save lines after their write: %s" % ("; ".join(problems) or "ok"))
    if problems:
        failures.append("save lines")

    pipe = os.path.join(work, "pipe")
    os.mkfifo(pipe)
    # (title, data damage, documents damage, arguments, exit code or None
    # for any, lines wanted)
    cases = [
        ("pipe as a save copy", None, pipe_as_save_copy, ["--continue"], 0,
         [r"/%s\.alt is not a regular file \(a named pipe or a device\); not opened$" % SAVES,
          r"^Loaded from %s \(" % SAVES, loaded_as_stored]),
        ("pipe as an index", pipe_as_index, None, ["--new-game"], None,
         [r"/common\.idx is not a regular file \(a named pipe or a device\); not opened$",
          r"Unable to mount container: \S+/common\.dat$"]),
        ("pipe as --events", None, None, ["--new-game", "--events", pipe], None,
         [re.escape(pipe) + r" is not a regular file \(a named pipe or a device\); not opened$"]),
        ("pipe as --play", None, None, ["--new-game", "--play", pipe], None,
         [re.escape(pipe) + r" is not a regular file \(a named pipe or a device\); not opened$"]),
        ("pipe as --config", None, None, ["--new-game", "--config", pipe], None,
         [re.escape(pipe) + r" is not a regular file \(a named pipe or a device\); not opened$"]),
        ("huge string table", huge_string_table, None, ["--new-game"], 0,
         [r"^Localization strings: Common/L01n\.bin lists 200000 entries, more than the 65536 the table holds; "
          r"refused$"]),
        ("huge script entry", huge_script, None, ["--new-game"], None,
         [r"^File common/scripts/Main\.lua: 1073741824 bytes, more than the 16777216 bytes its reader takes; "
          r"refused$"]),
        ("huge texture entry", huge_texture(sample), None, ["--new-game"], 0,
         [r"^File textures/UI/DayBanner\S*\.texture: \d+ bytes, more than the \d+ bytes its reader takes; "
          r"refused$"]),
        ("save size that lies", None, lying_size, ["--continue"], 0,
         [r"^NEWEST declares \d+ bytes, its data inflates to \d+; read as its data says$",
          r"^Loaded from NEWEST \(", loaded_as_stored]),
    ]
    for title, damage_data, damage_documents, arguments, code, wanted in cases:
        if only and title not in only:
            continue
        name = re.sub(r"\W+", "-", title)
        data = packed
        if damage_data:
            data = os.path.join(work, name, "packed")
            shutil.copytree(packed, data)
            damage_data(data)
        documents = os.path.join(work, name, "documents")
        shutil.copytree(played, documents)
        newest = damage_documents(documents) if damage_documents else None
        status, lines, peak = run(ostrak, arguments, data, documents)
        with open(os.path.join(work, name + ".log"), "w") as f:
            f.write("\n".join(lines))
        text = "\n".join(lines)
        problems = []
        if status is None:
            problems.append("still running after %d s" % RUN_LIMIT)
        elif code is not None and status != code:
            problems.append("exit %d, not %d" % (status, code))
        for pattern in wanted:
            pattern = pattern.replace("NEWEST", re.escape(newest or ""))
            if not any(re.search(pattern, l) for l in lines):
                problems.append("no line %r" % pattern)
        if "AddressSanitizer" in text or "runtime error:" in text or "Assertion" in text:
            problems.append("sanitizer report or assertion")
        if peak - baseline > MEMORY_BOUND_KIB:
            problems.append("peak memory %d MiB above the played game's" % ((peak - baseline) // 1024))
        print("%s: %s (exit %s, peak memory %+d MiB)" % (title, "; ".join(problems) or "ok", status,
                                                          (peak - baseline) // 1024))
        if problems:
            failures.append(title)
            print("\n".join(lines[-25:]))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
