#!/usr/bin/env python3
"""Runs the data compiler over two mesh templates whose glTF files both hold
an animation named "dweller-walk". Animation files share one folder, so:
the same curves under the same name compile (the file is written once), while
other curves under a name already taken are refused with an error naming the
file and both meshes, instead of one mesh's animation silently replacing the
other's.

  data_compiler_animation_clash.py COMPILER GLTF
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

TEMPLATE = """<?xml version="1.0" ?>
<Template GUID="5A3E0100-0000-4000-8000-0000000F%04X" Type="1" Class="MeshTemplate" Mesh="%s" />
"""


def compile_pair(compiler, root, first, second):
    source = os.path.join(root, "source")
    shutil.rmtree(source, ignore_errors=True)
    folder = os.path.join(source, "templates")
    os.makedirs(folder)
    for index, (name, gltf) in enumerate((("A", first), ("B", second))):
        with open(os.path.join(folder, name + ".gltf"), "w") as f:
            json.dump(gltf, f)
        with open(os.path.join(folder, name + ".template.xml"), "w") as f:
            f.write(TEMPLATE % (index + 1, name + ".gltf"))
    out = os.path.join(root, "out")
    shutil.rmtree(out, ignore_errors=True)
    run = subprocess.run([compiler, source, out], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return run.returncode, run.stderr.decode("utf-8", "replace")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    compiler, path = sys.argv[1], sys.argv[2]
    with open(path) as f:
        gltf = json.load(f)
    names = [a["name"] for a in gltf["animations"]]
    if "dweller-walk" not in names or "dweller-run" not in names:
        sys.exit("%s: no dweller-walk and dweller-run" % path)
    # The other mesh: its "dweller-walk" is the run's curves.
    other = json.loads(json.dumps(gltf))
    other["animations"] = [a for a in other["animations"] if a["name"] != "dweller-walk"]
    for a in other["animations"]:
        if a["name"] == "dweller-run":
            a["name"] = "dweller-walk"
    root = tempfile.mkdtemp(prefix="brenil_animation_clash_")
    try:
        code, err = compile_pair(compiler, root, gltf, gltf)
        if code != 0:
            print("the same curves twice: exit %d\n%s" % (code, err[-2000:]))
            return 1
        code, err = compile_pair(compiler, root, gltf, other)
        wanted = "dweller-walk.bin"
        lines = [l for l in err.splitlines() if "error" in l and wanted in l]
        if code == 0 or not lines or not ("A.gltf" in lines[0] and "B.gltf" in lines[0]):
            print("other curves under a taken name: exit %d, expected an error naming %s and both meshes\n%s" %
                  (code, wanted, err[-2000:]))
            return 1
        print("refused: " + lines[0])
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
