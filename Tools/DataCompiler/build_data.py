#!/usr/bin/env python3
"""Builds a data set's files for the game from its sources: the data
compiler, then the tools that turn lightmaps, light probes, strings, fonts,
sounds and videos into the engine's forms, then one container a mount.

    build_data.py --compiler DATA_COMPILER --font-compiler FONT_COMPILER SOURCE OUT

SOURCE is the readable data set (SampleData); OUT receives "data" (the
compiled files, one folder a mount) and "packed" (the containers, the loose
launch files and shader sources: the host's --data). The build runs in
OUT/next and puts it in place of OUT/data and OUT/packed only when every
step went through: a failed build leaves the last good one to run. The exit
status is that of the first step that failed (its errors name their files),
0 when the build is in place.
"""
import argparse
import os
import shutil
import subprocess
import sys

TOOLS = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Every folder the engine mounts at start-up gets its container, empty when
# the data set has nothing for it; the textures go into "textures-pvr".
CONTAINERS = [("animations", "animations"), ("common", "common"), ("scenes", "scenes"), ("sounds", "sounds"),
              ("templates", "templates"), ("voices", "voices"), ("videos", "videos"), ("textures", "textures-pvr")]


def tool(*parts):
    return os.path.join(TOOLS, *parts)


def build(arguments, source, next_dir):
    data, packed = os.path.join(next_dir, "data"), os.path.join(next_dir, "packed")
    python = sys.executable
    os.makedirs(packed)
    steps = [
        [arguments.compiler, source, data],
        # The shader definitions go into "common"; the shader sources are
        # loose files of the application bundle ("locals"), the packed folder.
        [python, tool("ShaderDefCompiler", "shaderdefc.py"), os.path.join(source, "common", "Shaders", "Shaders.json"),
         "-o", os.path.join(data, "common", "Shaders", "Shaders.DefBin"),
         "--sources", os.path.join(source, "common", "Shaders", "Sources")],
        # Scene lightmaps (PNG) become texture files with mipmaps, light-probe
        # grids (JSON) light-probe maps; their sources are not shipped.
        [python, tool("TextureCompiler", "texture_compiler.py"), "--dir", os.path.join(data, "scenes"),
         os.path.join(data, "scenes"), "--remove-sources"],
        [python, tool("TextureCompiler", "texture_compiler.py"), "--dir", os.path.join(data, "textures"),
         os.path.join(data, "textures"), "--remove-sources"],
        [python, tool("LightProbeCompiler", "light_probe_compiler.py"), "--dir", os.path.join(data, "scenes"),
         os.path.join(data, "scenes"), "--remove-sources"],
        # The localised texts become the compiled string table.
        [python, tool("StringCompiler", "string_compiler.py"), os.path.join(data, "common", "Strings.json"),
         os.path.join(data, "common"), "--remove-source"],
        # The UI fonts: every face and size of the font list, rasterised.
        [arguments.font_compiler, os.path.join(source, "common", "Fonts", "Fonts.json"),
         os.path.join(data, "common", "Fonts")],
        # Sounds (Ogg, WAV, MS-ADPCM) are made from a manifest of tones,
        # videos (Ogg Theora) by ffmpeg's generated sources.
        [python, tool("SoundCompiler", "sound_compiler.py"), os.path.join(data, "sounds", "Tones.sounds.json"),
         os.path.join(data, "sounds"), "--remove-source"],
        [python, tool("VideoCompiler", "video_compiler.py"), os.path.join(data, "videos", "Clips.videos.json"),
         os.path.join(data, "videos"), "--remove-source"],
        # The launch's intro videos (Ogg Theora, short) lie loose in the
        # application bundle, beside its splash images.
        [python, tool("VideoCompiler", "video_compiler.py"), os.path.join(data, "launch", "Intro.videos.json"), packed],
    ]
    for step in steps:
        if step[0] == arguments.font_compiler:
            os.makedirs(os.path.join(data, "common", "Fonts"), exist_ok=True)
        if step[1:2] == [tool("TextureCompiler", "texture_compiler.py")]:
            os.makedirs(step[3], exist_ok=True)
        status = subprocess.call(step)
        if status != 0:
            print("Data build: %s failed (exit %d); the last good build stays in place" %
                  (os.path.basename(step[1] if step[0] == python else step[0]), status), file=sys.stderr)
            return status if status > 0 else 1
    for image in ("Default-568h@2x.png", "Default-Landscape~ipad.png"):
        shutil.copy(os.path.join(data, "launch", image), packed)
    for folder, container in CONTAINERS:
        os.makedirs(os.path.join(data, folder), exist_ok=True)
        status = subprocess.call([python, tool("ContainerWriter", "container_writer.py"), os.path.join(data, folder),
                                  os.path.join(packed, container + ".dat"), "--seed", "0x5A3E"])
        if status != 0:
            print("Data build: the %s container failed; the last good build stays in place" % container,
                  file=sys.stderr)
            return status if status > 0 else 1
    sources = os.path.join(source, "common", "Shaders", "Sources")
    for name in os.listdir(sources):
        path = os.path.join(sources, name)
        (shutil.copytree(path, os.path.join(packed, name)) if os.path.isdir(path) else shutil.copy(path, packed))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--compiler", required=True)
    parser.add_argument("--font-compiler", required=True)
    parser.add_argument("source")
    parser.add_argument("out")
    arguments = parser.parse_args()
    source, out = os.path.abspath(arguments.source), os.path.abspath(arguments.out)
    next_dir = os.path.join(out, "next")
    shutil.rmtree(next_dir, ignore_errors=True)
    os.makedirs(next_dir)
    status = build(arguments, source, next_dir)
    if status != 0:
        shutil.rmtree(next_dir, ignore_errors=True)
        return status
    # In place: the old build goes only once the new one is whole.
    for part in ("data", "packed"):
        shutil.rmtree(os.path.join(out, part), ignore_errors=True)
        os.rename(os.path.join(next_dir, part), os.path.join(out, part))
    os.rmdir(next_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
