#!/usr/bin/env python3
"""The data compiler writes the same bytes for the same sources, however
often and from wherever it compiles them: the sample data compiled once from
its folder and once from a copy elsewhere (copied in reverse order, so the
directory lists its entries differently) must be equal file by file. The
sample videos, which ffmpeg draws from generated sources beside the data
compiler, are made twice from each manifest and compared the same way.

    data_compiler_same_twice.py COMPILER SAMPLE_SOURCE
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile


def compile_data(compiler, source, output):
    done = subprocess.run([compiler, source, output], capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        print(done.stdout[-2000:], done.stderr[-2000:])
        raise SystemExit("the compiler exited %d on %s" % (done.returncode, source))


def copy_reversed(source, target):
    """A copy of the tree whose folders get their entries in reverse order."""
    for folder, dirs, files in os.walk(source):
        relative = os.path.relpath(folder, source)
        os.makedirs(os.path.join(target, relative), exist_ok=True)
        for name in sorted(files, reverse=True):
            shutil.copy2(os.path.join(folder, name), os.path.join(target, relative, name))


VIDEO_COMPILER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Tools", "VideoCompiler",
                              "video_compiler.py")


def compile_videos(source, output):
    """Every video manifest of the sample, made into OUTPUT/<manifest name>/."""
    for folder, _, names in os.walk(source):
        for name in sorted(n for n in names if n.endswith(".videos.json")):
            done = subprocess.run([sys.executable, VIDEO_COMPILER, os.path.join(folder, name),
                                   os.path.join(output, name)], capture_output=True, text=True, timeout=300)
            if done.returncode != 0:
                print(done.stdout[-2000:], done.stderr[-2000:])
                raise SystemExit("the video compiler exited %d on %s" % (done.returncode, name))


def files_of(root):
    return sorted(os.path.relpath(os.path.join(folder, name), root)
                  for folder, _, names in os.walk(root) for name in names)


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    compiler, source = sys.argv[1:3]
    work = tempfile.mkdtemp(prefix="data-same-twice-")
    try:
        copy = os.path.join(work, "elsewhere", "SampleData")
        copy_reversed(source, copy)
        first, second = os.path.join(work, "first"), os.path.join(work, "second")
        compile_data(compiler, source, first)
        compile_data(compiler, copy, second)
        compile_videos(source, os.path.join(first, "videos-made"))
        compile_videos(copy, os.path.join(second, "videos-made"))
        a, b = files_of(first), files_of(second)
        if a != b:
            print("FAIL: the compiles wrote different files:", sorted(set(a) ^ set(b))[:10])
            return 1
        differ = [name for name in a if not filecmp.cmp(os.path.join(first, name), os.path.join(second, name),
                                                        shallow=False)]
        if differ:
            print("FAIL: %d of %d compiled files differ: %s" % (len(differ), len(a), differ[:10]))
            return 1
        print("%d compiled files equal byte for byte" % len(a))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
