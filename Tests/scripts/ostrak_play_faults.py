#!/usr/bin/env python3
"""Runs the game host on a played game with one fault each and checks that
the run ends in a clear message and a safe state, never in a crash or a
lost profile:
  - the saved game fails its checksum, or is cut short (checksum right):
    "--continue" starts a new game instead, tells the player so, and no
    record file changes while the message waits for the player;
  - a newer copy beside the saved game passes its checksum and inflates but
    its game does not read (zeros, or bytes behind the record): "--continue"
    continues the older copy's game;
  - the shelter's scene is missing: the game stays in the menu;
  - the shelter's scene is corrupt: the log names it, the scripts are not
    told it loaded and the game goes back to the main menu;
  - the music file is missing: the new game plays on without it;
  - the shelter's script does not compile: the game stays in the menu, and
    the log gives the script's error with its line;
  - the shelter's script fails while the game runs: the game plays on, and
    the log gives the error with the failing call;
  - the saved games cannot be written: the message box tells the player,
    and the previous save (the other copy) stays as it was.
Every run exits 0 with no sanitizer report, names the state it closes in
and reads the player's profile records back; afterwards those records are
still whole on disk (checked by an independent reader).

  ostrak_play_faults.py HOST SAMPLE_DIR
SAMPLE_DIR holds "data" (the compiled folders) and "packed" (the containers).
"""
import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gamer_profile_fixture as profile  # noqa: E402

WRITER = os.path.join(HERE, "..", "..", "Tools", "ContainerWriter", "container_writer.py")
SEED = 0x5A3E
FRAMES = "150"
PROFILE = "iPhoneDefUser"
SAVES = "narrelsavedgames_cloud_release"
KEPT_RECORDS = ["narrelgamelog_cloud_release", "narrelgamehistory_cloud_release",
                "narrelachievements_cloud_release"]


def run_host(host, data, documents, start, extra=(), frames=FRAMES):
    run = subprocess.run([host, start, "--frames", frames, "--device", "null", "--headless", "--data", data,
                          "--documents", documents] + list(extra), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=300)
    return run.returncode, run.stderr.decode("utf-8", "replace")


def spoiled_data(root, sample, name, folder, change):
    """A copy of the containers with one folder packed again after `change`
    (called with that folder's copy) has spoiled it."""
    packed = os.path.join(root, name, "packed")
    shutil.copytree(os.path.join(sample, "packed"), packed)
    source = os.path.join(root, name, folder)
    shutil.copytree(os.path.join(sample, "data", folder), source)
    change(source)
    subprocess.run([sys.executable, WRITER, source, os.path.join(packed, folder + ".dat"), "--seed", hex(SEED)],
                   check=True, stdout=subprocess.DEVNULL)
    return packed


def flip_stream_bytes(path, at=(0.5, 0.75), cut=0.05):
    """32 bytes turned at each fraction of the file, and the last CUT of it
    cut off: turned bytes alone may fall in values that read as other values
    (a position, a colour, a light map's texels) and load, but a scene that
    ends inside its data never does."""
    raw = bytearray(open(path, "rb").read())
    for fraction in at:
        start = int(len(raw) * fraction)
        for i in range(start, start + 32):
            raw[i] ^= 0x5A
    open(path, "wb").write(bytes(raw[:len(raw) - max(1, int(len(raw) * cut))]))


def cut_content(path):
    """The same record with the last third of its data cut off, written
    again with a right checksum."""
    raw = open(path, "rb").read()
    record_id, version, stamp = struct.unpack_from("<III", raw)
    data = zlib.decompress(raw[16:-4])
    open(path, "wb").write(profile.record(record_id, version, stamp, data[:len(data) * 2 // 3]))


def newer_unreadable_copy(kind):
    """A ".alt" copy newer than the saved game, written by the independent
    writer: right checksum and zlib stream, but a game that does not read."""
    def spoil(path):
        raw = open(path, "rb").read()
        record_id, version, stamp = struct.unpack_from("<III", raw)
        data = zlib.decompress(raw[16:-4])
        data = bytes(len(data)) if kind == "zeros" else data + bytes(range(1, 9))
        open(path + ".alt", "wb").write(profile.record(record_id, version, stamp + 1, data))
    return spoil


def remove(relative):
    return lambda folder: os.remove(os.path.join(folder, relative))


def flip_bytes(relative):
    return lambda folder: flip_stream_bytes(os.path.join(folder, relative))


def append(relative, text):
    def change(folder):
        with open(os.path.join(folder, relative), "a") as f:
            f.write(text)
    return change


FAILING_TICK = """
local faultTicks = 0
local tickBeforeFault = LuaGameDelegate.OnTick
function LuaGameDelegate:OnTick()
    tickBeforeFault(self)
    faultTicks = faultTicks + 1
    if faultTicks == 30 then
        error("fault check: the scene script fails")
    end
end
"""


def record_reads(path):
    out = subprocess.run([sys.executable, os.path.join(HERE, "gamer_profile_fixture.py"), "read", path],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    fields = out.stdout.decode().split()
    return out.returncode == 0 and len(fields) > 4 and fields[4] == "1"


def main():
    host, sample = sys.argv[1], sys.argv[2]
    root = tempfile.mkdtemp(prefix="brenil_play_faults_")
    packed = os.path.join(sample, "packed")
    failures = []
    try:
        # A played game that leaves a save and the profile's records.
        played = os.path.join(root, "played")
        status, err = run_host(host, packed, played, "--new-game")
        save = os.path.join(played, PROFILE, SAVES)
        if status != 0 or not os.path.exists(save) or 'closing in the "Game" state' not in err:
            print("the played game: exit %d, save %s" % (status, os.path.exists(save)))
            print(err[-3000:])
            return 1

        lost = ["starting a new game", "the saved game could not be read; a new game begins"]
        continued = ["does not read as its record; the copy is ignored", "Loaded from %s (1 vs 0)" % SAVES,
                     "Saved game: loaded day"]
        cases = [
            ("save with a bad checksum", "--continue", packed, flip_stream_bytes,
             ["does not read (bad checksum)"] + lost, "Game"),
            ("save that makes no game", "--continue", packed, cut_content,
             ["the saved games do not read"] + lost, "Game"),
            ("newer copy of zeros", "--continue", packed, newer_unreadable_copy("zeros"), continued, "Game"),
            ("newer copy with trailing bytes", "--continue", packed, newer_unreadable_copy("trailing"), continued,
             "Game"),
            ("missing shelter scene", "--new-game",
             spoiled_data(root, sample, "noscene", "scenes", remove("SampleShelter.BinaryScene")), None,
             ["Unable to open file for reading (scenes/SampleShelter)"], "Menu"),
            ("corrupt shelter scene", "--new-game",
             spoiled_data(root, sample, "corruptscene", "scenes", flip_bytes("SampleShelter.BinaryScene")), None,
             ["Binary scene is corrupt (", "of scene scenes/SampleShelter",
              "Game: the scene SampleShelter does not load; back to the main menu"], "Menu"),
            ("missing music", "--new-game",
             spoiled_data(root, sample, "nomusic", "sounds", remove("SampleMusic.ogg")), None,
             ["Unable to open sound file for streaming: [SampleMusic.ogg]"], "Game"),
            ("shelter script that does not compile", "--new-game",
             spoiled_data(root, sample, "syntax", "scenes", append("SampleShelter.lua", "\nfunction broken(\n")), None,
             ['Script error: [string "SampleShelter"]:', "LUA_ERROR: syntax error during pre-compilation."], "Menu"),
            ("shelter script failing in play", "--new-game",
             spoiled_data(root, sample, "failing", "scenes", append("SampleShelter.lua", FAILING_TICK)), None,
             ['Script error: [string "SampleShelter"]:', "fault check: the scene script fails", "stack traceback:"], "Game"),
        ]
        def run_case(case):
            label, start, data, spoil_save, messages, state = case
            documents = os.path.join(root, "documents-" + label.replace(" ", "-"))
            shutil.copytree(played, documents)
            if spoil_save:
                spoil_save(os.path.join(documents, PROFILE, SAVES))
            files_before = {name: open(os.path.join(documents, PROFILE, name), "rb").read()
                            for name in os.listdir(os.path.join(documents, PROFILE))}
            status, err = run_host(host, data, documents, start)
            problems = []
            if status != 0:
                problems.append("exit %d" % status)
            if "AddressSanitizer" in err or "runtime error:" in err:
                problems.append("sanitizer report")
            problems += ["no %r" % m for m in messages if m not in err]
            # A scene that did not load is not reported to the scripts as loaded.
            failed = err.find("does not load; back to the main menu")
            if failed >= 0 and "Main script: scene loaded" in err[err.rfind("switching to scene", 0, failed):failed]:
                problems.append("the scripts were told the scene loaded")
            if messages is continued and "starting a new game" in err:
                problems.append("a new game instead of the older copy")
            if messages[-1] == lost[-1]:
                # Nobody closes the message in this run: every file stays.
                for name, data in files_before.items():
                    path = os.path.join(documents, PROFILE, name)
                    if not os.path.exists(path) or open(path, "rb").read() != data:
                        problems.append("%s written before the player read the message" % name)
            if 'closing in the "%s" state' % state not in err:
                problems.append("not closing in the %s state" % state)
            for name in KEPT_RECORDS:
                if "Loaded from " + name not in err:
                    problems.append("%s not read" % name)
                if not record_reads(os.path.join(documents, PROFILE, name)):
                    problems.append("%s not whole afterwards" % name)
            with open(os.path.join(played, "iPhoneProfiles"), "rb") as a, \
                    open(os.path.join(documents, "iPhoneProfiles"), "rb") as b:
                if a.read() != b.read():
                    problems.append("the profile list changed")
            return label, problems, err

        # The lost game's message answered with OK: the new game's records
        # are written then, over the copy that did not read.
        def run_answered():
            label = "lost game, message answered"
            documents = os.path.join(root, "documents-answered")
            shutil.copytree(played, documents)
            save = os.path.join(documents, PROFILE, SAVES)
            cut_content(save)
            spoiled = open(save, "rb").read()
            answer = os.path.join(root, "answer.play")
            with open(answer, "w") as f:
                f.write("wait-for element BUTTON_OK 300\ntap @BUTTON_OK\nwait 20\n")
            # The launch's views count toward the limit, then up to 300
            # frames' wait for the message, its tap and 20 after.
            status, err = run_host(host, packed, documents, "--continue", ["--play", answer], frames="450")
            problems = [] if status == 0 else ["exit %d" % status]
            if "the saved game could not be read; a new game begins" not in err:
                problems.append("no message")
            if not record_reads(save) or open(save, "rb").read() == spoiled:
                problems.append("the saved games were not written after the answer")
            return label, problems, err

        # The saved games cannot be written (their file's place is taken by a
        # folder, which no rename replaces): the new game tells the player in
        # the message box, and the previous save, the other copy, stays.
        def run_unwritable():
            label = "save that cannot be written"
            documents = os.path.join(root, "documents-unwritable")
            shutil.copytree(played, documents)
            save = os.path.join(documents, PROFILE, SAVES)
            if not os.path.exists(save + ".alt"):
                os.rename(save, save + ".alt")
            else:
                os.remove(save)
            previous = open(save + ".alt", "rb").read()
            os.makedirs(os.path.join(save, "taken"))
            frame = os.path.join(root, "unwritable.png")
            status, err = run_host(host, packed, documents, "--new-game",
                                   ["--device", "auto", "--screenshot", frame, "--size", "1280x720"])
            problems = [] if status == 0 else ["exit %d" % status]
            for message in ("a record could not be written; its previous copy is kept",
                            "Saved game: the player is told the game could not be saved"):
                if message not in err:
                    problems.append("no %r" % message)
            if open(save + ".alt", "rb").read() != previous:
                problems.append("the previous save changed")
            if not os.path.isdir(save):
                problems.append("the folder in the save's place went")
            return label, problems, err

        # Each case has its own documents and data: they all run at once,
        # since a run spends most of its time waiting for its frames.
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(cases) + 2) as pool:
            answered = pool.submit(run_answered)
            unwritable = pool.submit(run_unwritable)
            for label, problems, err in list(pool.map(run_case, cases)) + [answered.result(), unwritable.result()]:
                print("%s: %s" % (label, "; ".join(problems) if problems else "ok"))
                if problems:
                    failures.append(label)
                    print(err[-4000:])
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
