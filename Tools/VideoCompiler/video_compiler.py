#!/usr/bin/env python3
"""Video compiler: makes the sample videos from a readable manifest.

    video_compiler.py <manifest.json> <output dir> [--remove-source]

The manifest lists clips, each drawn by one of ffmpeg's generated sources and
encoded as Ogg Theora (<name>.ogv):
    {"videos": [{"name": "Terminal", "source": "testsrc2", "width": 128,
                 "height": 96, "rate": 15, "seconds": 4, "quality": 6},
                {"name": "Intro", ..., "tone": 660, "toneSeconds": 1.5}]}
"source" is an ffmpeg lavfi source ("testsrc2", "smptebars", "rgbtestsrc"...);
"sourceOptions" adds that source's own options ("c0=0x1b2a4a:c1=0xd9822b:...").
The same manifest compiles to the same bytes every time: the streams are
written bit-exact (no random stream serials, no encoder version), so a
source that draws at random (the colours and line of "gradients" unless
given, the "seed" of others) must be given its choices in "sourceOptions".
A clip with "tone" (Hz) also carries an Ogg Vorbis sound stream: a mono
44.1 kHz sine of that pitch at half scale from the first frame, lasting
"toneSeconds" (the clip's length when absent); without it the clip is
silent (video only)."""
import json
import os
import subprocess
import sys


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    manifest, out_dir = argv[1], argv[2]
    with open(manifest, encoding="utf-8") as f:
        clips = json.load(f)["videos"]
    os.makedirs(out_dir, exist_ok=True)
    for clip in clips:
        name = clip["name"]
        if not name.replace("_", "").isalnum():
            sys.stderr.write("video_compiler: bad clip name %r\n" % name)
            return 1
        source = "%s=size=%dx%d:rate=%d:duration=%g" % (
            clip.get("source", "testsrc2"), int(clip["width"]), int(clip["height"]), int(clip.get("rate", 15)),
            float(clip["seconds"]))
        if clip.get("sourceOptions"):
            options = str(clip["sourceOptions"])
            if any(c in options for c in ",;[]'\"\\") or not options.strip():
                sys.stderr.write("video_compiler: bad source options for %s\n" % name)
                return 1
            source += ":" + options
        out = os.path.join(out_dir, name + ".ogv")
        cmd = ["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source]
        if "tone" in clip:
            tone = "sine=frequency=%g:sample_rate=44100:duration=%g" % (
                float(clip["tone"]), float(clip.get("toneSeconds", clip["seconds"])))
            cmd += ["-f", "lavfi", "-i", tone, "-af", "volume=4", "-c:a", "libvorbis", "-ac", "1", "-q:a", "4"]
        else:
            cmd += ["-an"]
        cmd += ["-c:v", "libtheora", "-q:v", str(int(clip.get("quality", 6))), "-pix_fmt", "yuv420p",
                "-fflags", "+bitexact", "-flags:v", "+bitexact", "-flags:a", "+bitexact", out]
        if subprocess.call(cmd) != 0:
            sys.stderr.write("video_compiler: ffmpeg failed for %s\n" % name)
            return 1
    if "--remove-source" in argv[3:]:
        os.remove(manifest)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
