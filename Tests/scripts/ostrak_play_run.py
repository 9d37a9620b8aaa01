"""Runs the game headless on a play file of the sample and keeps its log: the
part the played checks share.

    returncode, lines = play(ostrak, sample, work, scenario, play_name, options=())

OPTIONS are further host options (such as "--gamepad"). WORK is made afresh;
the log is kept in WORK/play.log and returned as stripped lines."""
import os
import shutil
import subprocess


def play(ostrak, sample, work, scenario, play_name, timeout=900, options=()):
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ)
    env.setdefault("ALSOFT_DRIVERS", "null")
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    command = [ostrak, "--headless", "--data", os.path.join(sample, "packed"), "--documents",
               os.path.join(work, "documents"), "--size", "640x360", "--new-game", scenario, "--play",
               os.path.join(sample, "play", play_name)] + list(options)
    done = subprocess.run(command, capture_output=True, text=True, env=env, timeout=timeout)
    log = done.stdout + done.stderr
    with open(os.path.join(work, "play.log"), "w") as f:
        f.write(log)
    return done.returncode, [line.strip() for line in log.splitlines()]
