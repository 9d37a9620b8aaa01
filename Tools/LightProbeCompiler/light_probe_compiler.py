#!/usr/bin/env python3
"""Compiles light-probe grids (JSON) into the engine's light-probe maps (".lpd").

  light_probe_compiler.py IN.probes.json OUT.lpd
  light_probe_compiler.py --dir SOURCE_DIR OUTPUT_DIR [--remove-sources]
                               every *.probes.json of SOURCE_DIR (then deleted)

The JSON: {"width": W, "height": H, "bounds": [min x, min z, max x, max z],
"layers": [4 layers, each {"probes": [[six colours, each [r, g, b] from 0.0
to 2.0]], "cells": [W * H probe indices, row by row along x]}]}. Cells are
5 units square from the minimum corner; layer k covers heights 10k to 10k+10.

The file, little-endian: u32 magic 0x4C504400, u16 version 4, u16 layer count
4, u16 width, u16 height, four u32 probe counts, four floats of bounds, then
per layer the W * H u32 cell indices and the probes of 18 bytes (six colours
of three bytes, value * 127.5 rounded and clamped to 0..255).
"""
import json
import os
import struct
import sys


def byte(value):
    return max(0, min(255, int(round(float(value) * 127.5))))


def compile_map(source, target):
    with open(source) as f:
        grid = json.load(f)
    width, height = int(grid["width"]), int(grid["height"])
    layers = grid["layers"]
    if len(layers) != 4 or not (0 < width < 65536 and 0 < height < 65536):
        raise ValueError("%s: a map has four layers and 1..65535 cells a side" % source)
    data = struct.pack("<IHHHH", 0x4C504400, 4, 4, width, height)
    data += struct.pack("<4I", *[len(layer["probes"]) for layer in layers])
    data += struct.pack("<4f", *[float(v) for v in grid["bounds"]])
    for k, layer in enumerate(layers):
        cells, probes = layer["cells"], layer["probes"]
        if len(cells) != width * height or any(not (0 <= c < len(probes)) for c in cells):
            raise ValueError("%s: layer %d needs %d cells naming its probes" % (source, k, width * height))
        data += struct.pack("<%dI" % len(cells), *cells)
        for probe in probes:
            if len(probe) != 6:
                raise ValueError("%s: a probe has six colours" % source)
            data += bytes(byte(c) for color in probe for c in color[:3])
    with open(target, "wb") as f:
        f.write(data)


def main(argv):
    remove = "--remove-sources" in argv
    argv = [a for a in argv if a != "--remove-sources"]
    if len(argv) == 4 and argv[1] == "--dir":
        os.makedirs(argv[3], exist_ok=True)
        for name in sorted(os.listdir(argv[2])):
            if name.endswith(".probes.json"):
                compile_map(os.path.join(argv[2], name), os.path.join(argv[3], name[: -len(".probes.json")] + ".lpd"))
                if remove:
                    os.remove(os.path.join(argv[2], name))
    elif len(argv) == 3:
        compile_map(argv[1], argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    try:
        main(sys.argv)
    except (ValueError, KeyError) as error:
        sys.exit("light_probe_compiler: %s" % error)
