#!/usr/bin/env python3
"""Runs the game host on the sample data and on a copy whose sample scene
names no scene-parameter box, and checks:
  - with the box the log shows the box's activation and the lamp joining the
    frame's light list;
  - without it the log shows no activation, and the last frame differs.

  host_scene_params.py HOST DATA_COMPILER SAMPLE_SOURCE SAMPLE_DIR
SAMPLE_SOURCE is the sample data's source folder; SAMPLE_DIR holds "data" (the
compiled folders) and "packed" (the containers).
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
WRITER = os.path.join(HERE, "..", "..", "Tools", "ContainerWriter", "container_writer.py")
SEED = 0x5A3E
BOX_LINE = '<Prop Name="Active scene param box"'
SCENE = "SampleShelter"
ACTIVATION = "Scene parameters: activating box ShelterLook"
LIGHT = "Light LampLight joins the frame's light list"


def run_host(host, data, documents, shot):
    run = subprocess.run([host, "--scene", "SampleShelter", "--skip-intro", "--frames", "10", "--device", "gles", "--size",
                          "320x180", "--headless",
                          "--data", data, "--documents", documents, "--screenshot", shot],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300,
                         env=dict(os.environ, ALSOFT_DRIVERS="null"))
    return run.returncode, run.stdout.decode("utf-8", "replace")


def main():
    host, compiler, source, sample = sys.argv[1:5]
    root = tempfile.mkdtemp(prefix="brenil_scene_params_")
    failures = []
    try:
        # The scene compiled again from a source copy without the box.
        source_copy = os.path.join(root, "source")
        shutil.copytree(source, source_copy)
        scene_xml = os.path.join(source_copy, "scenes", SCENE + ".scene.xml")
        with open(scene_xml) as f:
            lines = f.readlines()
        kept = [line for line in lines if BOX_LINE not in line]
        if len(kept) != len(lines) - 1:
            print("the sample scene should name its box once")
            return 1
        with open(scene_xml, "w") as f:
            f.writelines(kept)
        compiled = os.path.join(root, "compiled")
        run = subprocess.run([compiler, source_copy, compiled], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if run.returncode != 0:
            print(run.stdout.decode("utf-8", "replace")[-3000:])
            return 1
        scenes = os.path.join(root, "scenes")
        shutil.copytree(os.path.join(sample, "data", "scenes"), scenes)
        shutil.copyfile(os.path.join(compiled, "scenes", SCENE + ".BinaryScene"),
                        os.path.join(scenes, SCENE + ".BinaryScene"))
        boxless = os.path.join(root, "boxless")
        shutil.copytree(os.path.join(sample, "packed"), boxless)
        subprocess.run([sys.executable, WRITER, scenes, os.path.join(boxless, "scenes.dat"), "--seed", hex(SEED)],
                       check=True, stdout=subprocess.DEVNULL)

        shots = {}
        for label, data, activates in (("with the box", os.path.join(sample, "packed"), True),
                                       ("without the box", boxless, False)):
            shot = os.path.join(root, label.replace(" ", "-") + ".png")
            status, log = run_host(host, data, os.path.join(root, "documents-" + label.replace(" ", "-")), shot)
            problems = []
            if status != 0:
                problems.append("exit %d" % status)
            if (ACTIVATION in log) != activates:
                problems.append("activation line %s" % ("missing" if activates else "present"))
            if LIGHT not in log:
                problems.append("no light in the frame's light list")
            if not os.path.exists(shot):
                problems.append("no screenshot")
            else:
                with open(shot, "rb") as f:
                    shots[label] = f.read()
            print("%s: %s" % (label, "; ".join(problems) if problems else "ok"))
            if problems:
                failures.append(label)
                print(log[-3000:])
        if len(shots) == 2 and shots["with the box"] == shots["without the box"]:
            print("the last frames are the same with and without the box")
            failures.append("screenshots")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
