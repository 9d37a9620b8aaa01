#!/usr/bin/env python3
"""Reference values of the analytics and push requests, written independently
of the C++ client.

    online_reference.py analytics LOG_LINE_FILE SUFFIX EXPECTED_JSON
        checks the first recorded request: a POST to /ovrik/AnalyticsServlet
        whose body is json.dumps(expected, sort_keys, compact) + "\\n", whose x
        is md5(body + suffix) and whose headers carry the body's length and no
        Expect; prints "ok" or what differs. A float written "f32:X" in the
        expected object stands for X rounded to a 32-bit float.
    online_reference.py push TOKEN KEY SUFFIX PRODUCT
        prints the registration path.
"""
import hashlib
import json
import struct
import sys

if sys.argv[1] == "analytics":
    with open(sys.argv[2], encoding="utf-8") as f:
        request = json.loads(f.readline())
    suffix, expected = sys.argv[3], json.loads(sys.argv[4])
    # A float value written "f32:X" is X as the client holds it: a 32-bit
    # float, widened to a double.
    for name, value in list((expected.get("floatValues") or {}).items()):
        if isinstance(value, str) and value.startswith("f32:"):
            expected["floatValues"][name] = struct.unpack("f", struct.pack("f", float(value[4:])))[0]
    body = json.dumps(expected, sort_keys=True, separators=(",", ":")) + "\n"
    digest = hashlib.md5((body + suffix).encode("ascii")).hexdigest()
    problems = []
    if request["method"] != "POST":
        problems.append("method " + request["method"])
    if request["path"] != "/ovrik/AnalyticsServlet?x=" + digest:
        problems.append("path %s, expected x=%s" % (request["path"], digest))
    if request["body"] != body:
        problems.append("body %r, expected %r" % (request["body"], body))
    headers = request["headers"]
    if headers.get("content-length") != str(len(body)):
        problems.append("content-length " + str(headers.get("content-length")))
    if "expect" in headers:
        problems.append("an Expect header")
    for name in ("accept", "content-type"):
        if headers.get(name) != "application/json":
            problems.append(name + " " + str(headers.get(name)))
    print("ok" if not problems else "; ".join(problems))
elif sys.argv[1] == "push":
    token, key, suffix, product = sys.argv[2:6]
    token2 = hashlib.md5((token + suffix).encode("ascii")).hexdigest().upper()
    token1 = "".join("%x" % (int(c, 16) ^ int(key[i % 16], 16)) for i, c in enumerate(token))
    path = "/ovrik/DeviceHandlerServlet?token1=%s&token2=%s&x=1" % (token1, token2)
    if product:
        path += "&gtag=" + product
    print(path)
