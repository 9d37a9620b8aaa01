#!/usr/bin/env python3
"""Runs the data compiler over three copies of one mesh template whose
enumerated properties (a 32-bit one on the template, one on an animation
preset nested two records deep) are written once as the numbers the engine
stores, once as the value names the tools show ("Face", "USER_DATA_01",
case as written), and once with a name no table has. The first two must
compile to the same bytes and the third must be refused, naming the value.

  data_compiler_enum_names.py COMPILER
"""
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

TEMPLATE = """<?xml version="1.0" ?>
<Template GUID="5A3E0100-0000-4000-8000-0000000000E1" Type="1" Class="MeshTemplate">
    <Properties ClassName="MeshTemplate">
        <Prop Name="Exact LOS collision type" Value="{exact}" />
        <Prop Name="Rough LOS collision type" Value="{rough}" />
        <Prop Name="Animations">
            <Entry>
                <Properties ClassName="MeshTemplateAnimationDefinition">
                    <Prop Name="Default preset">
                        <Properties ClassName="MeshTemplateAnimationPreset">
                            <Prop Name="Name" Value="idle" />
                            <Prop Name="UserData" Value="{user}" />
                        </Properties>
                    </Prop>
                </Properties>
            </Entry>
        </Prop>
    </Properties>
</Template>
"""


def compile_copy(compiler, root, label, **values):
    source = os.path.join(root, label, "source")
    os.makedirs(os.path.join(source, "templates"))
    with open(os.path.join(source, "templates", "EnumNames.template.xml"), "w") as f:
        f.write(TEMPLATE.format(**values))
    out = os.path.join(root, label, "out")
    run = subprocess.run([compiler, source, out], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return run.returncode, run.stderr.decode("utf-8", "replace"), os.path.join(out, "templates",
                                                                              "EnumNames.BinaryTemplate")


def main():
    compiler = sys.argv[1]
    root = tempfile.mkdtemp(prefix="brenil_enum_names_")
    try:
        code, err, numbers = compile_copy(compiler, root, "numbers", exact=2, rough=1, user=1)
        if code != 0 or not os.path.exists(numbers):
            print("the numbered copy did not compile (exit %d)\n%s" % (code, err[-2000:]))
            return 1
        code, err, names = compile_copy(compiler, root, "names", exact="Face", rough="box", user="USER_DATA_01")
        if code != 0 or not os.path.exists(names):
            print("the named copy did not compile (exit %d)\n%s" % (code, err[-2000:]))
            return 1
        if not filecmp.cmp(numbers, names, shallow=False):
            print("the named copy compiled to other bytes than the numbered one")
            return 1
        code, err, _ = compile_copy(compiler, root, "unknown", exact="Diamond", rough=1, user=1)
        if code <= 0 or 'has no value named "Diamond"' not in err:
            print("an unknown value name was not refused (exit %d)\n%s" % (code, err[-2000:]))
            return 1
        print("names compile as their numbers; an unknown name is refused")
        return 0
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
