#!/usr/bin/env python3
"""Hostile video files through both of the game's video readers: the
launch's (the intro video "Start.ogv" in the application bundle) and the
engine's video engine (the terminal's looping clip "Terminal.ogv" in the
"videos" container, which the sample's HUD plays from the start).

    ostrak_hostile_videos.py OSTRAK SAMPLE_DIR WORK_DIR

The hostile files are made here from the sample's own clips, with struct
and an Ogg page writer of this script's own (the page CRC included):

  huge picture     the Theora header claims 4095 x 4095 macroblocks and a
                   65520 x 65520 picture;
  bad header       the comment header's vendor string claims 2^31 bytes;
  endless stream   bytes that never make an Ogg page: the launch's file a
                   sparse terabyte of zeros, the engine's a clip of zeros it
                   loops;
  endless frame    one frame per 2^32 - 1 seconds;
  slow frames      (the launch's two intro videos, within the bounds) a
                   frame every 10 seconds.

Each case is one run, both files hostile at once, with --frames: each file
is refused with its line (the launch's names the file and why, and the
next intro video, "Start01.ogv", plays in its place; the engine's names the
clip and why), the run ends by its frame limit with exit 0, no sanitizer
report, and the process's peak memory stays within 256 MiB of a run of the
sample's own clips. The slow frames are played, not refused, and would
hold the launch for minutes: the launch counts toward --frames, so the run
ends during it ("the run's limit came during the launch"), with exit 0.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
WRITER = os.path.join(HERE, "..", "..", "Tools", "ContainerWriter", "container_writer.py")
SEED = 0x5A3E
FRAMES = 150
MEMORY_BOUND_KIB = 256 * 1024
RUN_LIMIT = 300  # seconds; a run takes well under a minute


def crc_table():
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else (r << 1)
        table.append(r & 0xFFFFFFFF)
    return table


CRC = crc_table()


def ogg_crc(data):
    """The Ogg page checksum: CRC-32, polynomial 0x04C11DB7, most
    significant bit first, no initial or final inversion."""
    crc = 0
    for byte in data:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ CRC[((crc >> 24) & 0xFF) ^ byte]
    return crc


def pages(data):
    """The file's pages as [header bytes, body bytes]."""
    out = []
    at = 0
    while at < len(data):
        if data[at:at + 4] != b"OggS":
            raise ValueError("no page at %d" % at)
        segments = data[at + 26]
        lacing = data[at + 27:at + 27 + segments]
        header = bytearray(data[at:at + 27 + segments])
        body = bytearray(data[at + 27 + segments:at + 27 + segments + sum(lacing)])
        out.append([header, body])
        at += len(header) + len(body)
    return out


def join(page_list):
    """The pages back into a file, each page's checksum written anew."""
    out = bytearray()
    for header, body in page_list:
        header[22:26] = b"\0\0\0\0"
        header[22:26] = struct.pack("<I", ogg_crc(bytes(header) + bytes(body)))
        out += header + body
    return bytes(out)


def theora_page(page_list, kind):
    """The page holding the Theora header packet of the kind (0x80, 0x81,
    0x82) and the packet's offset in its body."""
    marker = bytes([kind]) + b"theora"
    for page in page_list:
        found = page[1].find(marker)
        if found >= 0:
            return page, found
    raise ValueError("no Theora header 0x%02x" % kind)


def huge_picture(data):
    page_list = pages(data)
    page, at = theora_page(page_list, 0x80)
    body = page[1]
    # After "\x80theora" and the version: frame width and height in
    # macroblocks (16 bits each), picture width and height (24 bits each),
    # picture offsets (8 bits each).
    body[at + 10:at + 14] = struct.pack(">HH", 4095, 4095)
    body[at + 14:at + 20] = (65520).to_bytes(3, "big") * 2
    body[at + 20:at + 22] = b"\0\0"
    return join(page_list)


def bad_header(data):
    page_list = pages(data)
    page, at = theora_page(page_list, 0x81)
    # The comment header's vendor string length (32 bits, little-endian).
    page[1][at + 7:at + 11] = struct.pack("<I", 0x80000000)
    return join(page_list)


def endless_frame(data):
    page_list = pages(data)
    page, at = theora_page(page_list, 0x80)
    # The frame rate: numerator and denominator, 32 bits each.
    page[1][at + 22:at + 30] = struct.pack(">II", 1, 0xFFFFFFFF)
    return join(page_list)


def slow_frames(data):
    """A frame every 10 s, the longest a frame may show: a clip within the
    bounds that holds the launch for minutes."""
    page_list = pages(data)
    page, at = theora_page(page_list, 0x80)
    page[1][at + 22:at + 30] = struct.pack(">II", 1, 10)
    return join(page_list)


# (label, the launch's file maker, the engine's clip maker, the reason both
# lines give). A maker takes the sample clip's bytes and the path to write.
def write_bytes(maker):
    def make(data, path):
        with open(path, "wb") as f:
            f.write(maker(data))
    return make


def sparse_zeros(data, path):
    with open(path, "wb") as f:
        f.truncate(1 << 40)


def zeros(data, path):
    with open(path, "wb") as f:
        f.write(bytes(65536))


CASES = [
    ("huge picture", write_bytes(huge_picture), write_bytes(huge_picture),
     "frame 65520x65520 is not within 1 to 4096 a side"),
    ("bad header", write_bytes(bad_header), write_bytes(bad_header), "a bad Theora header"),
    ("endless stream", sparse_zeros, zeros, "no Ogg page within 1048576 bytes"),
    ("endless frame", write_bytes(endless_frame), write_bytes(endless_frame),
     "frame rate 1/4294967295: a frame may show at most 10 s"),
]


def make_data(sample, root, name, launch_maker=None, clip_maker=None):
    """A data folder like the sample's packed one, its Start.ogv and the
    videos container's Terminal.ogv made by the makers (the sample's own
    without one)."""
    packed = os.path.join(sample, "packed")
    data = os.path.join(root, name, "packed")
    shutil.copytree(packed, data)
    if launch_maker:
        start = os.path.join(data, "Start.ogv")
        clip = open(start, "rb").read()
        os.remove(start)
        launch_maker(clip, start)
    videos = os.path.join(root, name, "videos")
    shutil.copytree(os.path.join(sample, "data", "videos"), videos)
    if clip_maker:
        clip = os.path.join(videos, "Terminal.ogv")
        clip_maker(open(clip, "rb").read(), clip)
    subprocess.run([sys.executable, WRITER, videos, os.path.join(data, "videos.dat"), "--seed", hex(SEED)],
                   check=True, stdout=subprocess.DEVNULL)
    return data


def run(ostrak, data, documents):
    """Exit status (None when the run did not end within RUN_LIMIT seconds
    and was killed), the output's lines and the process's peak memory (KiB)."""
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0")
    process = subprocess.Popen([ostrak, "--headless", "--device", "null", "--size", "320x180", "--data", data,
                                "--documents", documents, "--frames", str(FRAMES)],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    timer = threading.Timer(RUN_LIMIT, process.kill)
    timer.start()
    output = []
    for line in process.stdout:
        output.append(line.decode("utf-8", "replace").rstrip("\n"))
    _, status, usage = os.wait4(process.pid, 0)
    killed = not timer.is_alive()
    timer.cancel()
    process.returncode = os.waitstatus_to_exitcode(status)
    return None if killed else process.returncode, output, usage.ru_maxrss


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ostrak, sample, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    failures = []
    status, lines, baseline = run(ostrak, make_data(sample, work, "sample"), os.path.join(work, "documents-sample"))
    if status != 0 or not any("Launch: intro video Start.mp4 plays" in l for l in lines):
        print("the sample's own clips: exit %d" % status)
        print("\n".join(lines[-40:]))
        return 1
    print("the sample's own clips: peak memory %d MiB" % (baseline // 1024))
    for label, launch_maker, clip_maker, reason in CASES:
        name = label.replace(" ", "-")
        data = make_data(sample, work, name, launch_maker, clip_maker)
        status, lines, peak = run(ostrak, data, os.path.join(work, "documents-" + name))
        with open(os.path.join(work, name + ".log"), "w") as f:
            f.write("\n".join(lines))
        text = "\n".join(lines)
        problems = []
        if status is None:
            problems.append("still running after %d s" % RUN_LIMIT)
        elif status != 0:
            problems.append("exit %d" % status)
        launch_line = "Launch: intro video Start.mp4 skipped: Start.ogv: " + reason
        if launch_line not in text:
            problems.append("no line %r" % launch_line)
        if "Launch: intro video Start01.mp4 plays" not in text:
            problems.append("Start01.mp4 did not play in its place")
        # A refused decode names the video in its error; unusable headers print
        # the error's own text and then the video and the reason on a line.
        engine_line = re.compile(r"Video error - can't decode \(Terminal\.ogv: " + re.escape(reason) + r"\)|"
                                 r"Video Terminal\.ogv: " + re.escape(reason) + r"$")
        if not any(engine_line.search(l) for l in lines):
            problems.append("no video engine line for Terminal.ogv with %r" % reason)
        if not any(re.search(r"Ostrak: \d+ frames in [\d.]+ s", l) for l in lines):
            problems.append("the run did not end by its frames")
        if "AddressSanitizer" in text or "runtime error:" in text:
            problems.append("sanitizer report")
        if peak - baseline > MEMORY_BOUND_KIB:
            problems.append("peak memory %d MiB above the sample's run" % ((peak - baseline) // 1024))
        print("%s: %s (peak memory %+d MiB)" % (label, "; ".join(problems) or "ok", (peak - baseline) // 1024))
        if problems:
            failures.append(label)
            print("\n".join(l for l in lines if "video" in l.lower() or "Ostrak:" in l)[-3000:])

    # Both intro videos within the bounds, a frame every 10 s: the launch
    # plays them and the run's frames end it.
    data = make_data(sample, work, "slow-frames", write_bytes(slow_frames))
    second = os.path.join(data, "Start01.ogv")
    clip = open(second, "rb").read()
    write_bytes(slow_frames)(clip, second)
    status, lines, _ = run(ostrak, data, os.path.join(work, "documents-slow-frames"))
    with open(os.path.join(work, "slow-frames.log"), "w") as f:
        f.write("\n".join(lines))
    text = "\n".join(lines)
    problems = []
    if status is None:
        problems.append("the launch outlived --frames %d: still running after %d s" % (FRAMES, RUN_LIMIT))
    elif status != 0:
        problems.append("exit %d" % status)
    if "Launch: intro video Start.mp4 plays" not in text or " skipped: " in text:
        problems.append("the slow intro video did not play as a video within the bounds")
    if "Ostrak: the run's limit came during the launch (%d views, " % FRAMES not in text:
        problems.append("no line that the run's limit came during the launch")
    print("slow frames: %s" % ("; ".join(problems) or "ok"))
    if problems:
        failures.append("slow frames")
        print("\n".join(l for l in lines if "Launch" in l or "Ostrak:" in l)[-3000:])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
