#!/usr/bin/env python3
"""The references of AnalyticsRecordBenchmark: the same 20-value record
built with json.dumps (sorted, compact, newline) and signed with
hashlib.md5, timed with timeit, and OpenSSL's own MD5 throughput.

    analytics_record_reference.py
"""
import hashlib
import json
import struct
import subprocess
import timeit

NAMES = ["day", "stock", "dwellers", "alive", "food", "water", "wood", "parts", "heat", "hunger", "thirst",
         "fatigue", "sadness", "health", "scenario", "location", "weather", "visitor", "trader", "event"]
TEXTS = ["SampleScenario", "Supermarket", "snow", "Ana", "Franko", "raid"]
SUFFIX = "bench-suffix-016"


def record():
    ints = {NAMES[i]: i * 7 for i in range(8)}
    floats = {NAMES[i]: struct.unpack("f", struct.pack("f", 0.1 * i))[0] for i in range(8, 14)}
    texts = {NAMES[i]: TEXTS[i - 14] for i in range(14, 20)}
    return {"tableName": "DayEnd", "intValues": ints, "floatValues": floats, "stringValues": texts}


def build_and_sign():
    body = json.dumps(record(), sort_keys=True, separators=(",", ":")) + "\n"
    return hashlib.md5((body + SUFFIX).encode("ascii")).hexdigest()


count = 20000
seconds = min(timeit.repeat(build_and_sign, number=count, repeat=5))
print("python json.dumps + hashlib.md5: %.0f ns per record" % (seconds / count * 1e9))
speed = subprocess.run(["openssl", "speed", "-seconds", "1", "-bytes", "256", "md5"], capture_output=True,
                       text=True)
for line in speed.stdout.splitlines():
    if line.startswith("md5"):
        print("openssl speed md5 (256-byte blocks): " + " ".join(line.split()[1:]))
