#!/usr/bin/env python3
"""Reference arithmetic of the postprocess chain, the outline tiles, the fake
shadow and the shadow volumes, written independently of the engine with numpy.

Images are raw RGBA8 files as OpenGL reads them back: bottom row first.
Texture coordinates follow the chain's convention: top-down, flipped when a
target is fetched. Fetches are bilinear with clamp to edge; every pass writes
8-bit values (round to nearest).

Commands (results on stdout, images to the named output files):
  kernel SIGMA
  blur SRC SW SH EW EH KERNEL SIGMA OUT
  chain PARAMS.json          (see chain() for the keys)
  edges OUTLINE OW OH BASE SW SH HOSTILE FRIENDLY NEUTRAL OFFSET OUT
  tiles X0 Y0 X1 Y1 BITS [X0 Y0 X1 Y1 BITS ...]
  shift YAW PITCH PIVOT MAXOFFSET
  splits NEAR FAR ALPHA COUNT
  cut NEARZ GROUNDY M00 ... M33 (row-vector inverse view-projection)
  slice D0 D1 FOV ASPECT C00 ... C33 (row-vector camera-to-world)
  lut WIDTH TABLE.raw ENTRIES OUT  (TABLE: float32 RGBA entries; OUT: the
                                    texel bytes in memory order B, G, R, A)
  rgbshift SECONDS SCALE TABLE.raw (TABLE: 64 float32 values)
  ssao RENDERHEIGHT RADIUS INTENSITY VW VH P0 P1
  fxaa W0 H0 SUBPIX EDGE EDGEMIN CSUBPIX CEDGE CEDGEMIN
"""
import json
import math
import os
import sys

if os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3") and os.path.exists("/usr/bin/python3"):
    os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)

import numpy as np  # noqa: E402


def load(path, w, h):
    data = np.fromfile(path, dtype=np.uint8)
    return data.reshape(h, w, 4).astype(np.float64) / 255.0


def save(path, image):
    np.clip(np.floor(image * 255.0 + 0.5), 0, 255).astype(np.uint8).tofile(path)


def quantize(image):
    return np.clip(np.floor(image * 255.0 + 0.5), 0, 255) / 255.0


def sample(tex, s, t):
    """Bilinear fetch of tex (rows bottom-up) at GL coordinates s, t (arrays)."""
    h, w = tex.shape[:2]
    x = s * w - 0.5
    y = t * h - 0.5
    x0 = np.floor(x)
    y0 = np.floor(y)
    fx = (x - x0)[..., None]
    fy = (y - y0)[..., None]
    x0 = x0.astype(np.int64)
    y0 = y0.astype(np.int64)
    xa = np.clip(x0, 0, w - 1)
    xb = np.clip(x0 + 1, 0, w - 1)
    ya = np.clip(y0, 0, h - 1)
    yb = np.clip(y0 + 1, 0, h - 1)
    top = tex[ya, xa] * (1 - fx) + tex[ya, xb] * fx
    bottom = tex[yb, xa] * (1 - fx) + tex[yb, xb] * fx
    return top * (1 - fy) + bottom * fy


def pixel_uv(w, h):
    """Top-down coordinates (u, v) of every pixel centre of a w x h target, in
    GL row order (row 0 at the bottom)."""
    j, i = np.mgrid[0:h, 0:w].astype(np.float64)
    u = (i + 0.5) / w
    v = 1.0 - (j + 0.5) / h
    return u, v


def kernel(sigma):
    g = [math.exp(-n * n / (2.0 * sigma * sigma)) / (sigma * 2.5066283) for n in range(7)]
    total = 2.0 * sum(g) - g[0]
    w = [x / total for x in g]
    w12, w34, w56 = w[1] + w[2], w[3] + w[4], w[5] + w[6]
    f2, f4, f6 = w[2] / w12, w[4] / w34, w[6] / w56
    return (w56, w34, w12, w[0]), (1 + f2, 3 + f4, 5 + f6)


def blur_pass(src, w, h, step_u, step_v, sigma, clamp):
    weights, offsets = kernel(sigma)
    u, v = pixel_uv(w, h)
    fetch = lambda du, dv: sample(src, u + du, 1.0 - (v + dv))  # noqa: E731
    out = fetch(0.0, 0.0) * weights[3]
    for o, wt in zip(offsets, (weights[2], weights[1], weights[0])):
        out = out + (fetch(step_u * o, step_v * o) + fetch(-step_u * o, -step_v * o)) * wt
    if clamp:
        out = np.clip(out, 0.0, 1.0)
    return quantize(out)


def gauss_blur(src, w, h, kernel_scale, sigma, clamp=True):
    first = blur_pass(src, w, h, 0.0, kernel_scale / h, sigma, clamp)
    return blur_pass(first, w, h, kernel_scale / w, 0.0, sigma, clamp)


def glow_source(pre, w0, h0, ew, eh, threshold):
    u, v = pixel_uv(ew, eh)
    dx, dy = 1.0 / w0, 1.0 / h0
    total = 0
    for ox, oy in ((dx, dy), (-dx, -dy), (-dx, dy), (dx, -dy)):
        total = total + sample(pre, u + ox, 1.0 - (v + oy))
    glow = np.clip(total[..., :3] * 0.25 - threshold, 0.0, 1.0)
    out = np.ones((eh, ew, 4))
    out[..., :3] = glow
    return quantize(out)


def tonemap(pre, glow, sw, sh, p):
    u, v = pixel_uv(sw, sh)
    fetch = lambda du, dv: sample(pre, u + du, 1.0 - (v + dv))[..., :3]  # noqa: E731
    scene = fetch(0.0, 0.0)
    if "Shift" in p:  # red from uv + shift, blue from uv - shift
        sx, sy = p["Shift"]
        scene = np.stack([fetch(sx, sy)[..., 0], scene[..., 1], fetch(-sx, -sy)[..., 2]], axis=-1)
    if "Zoom" in p:  # (strength, blurred ratio, source ratio)
        z, blurred, source = p["Zoom"]
        zoom = sum(fetch((u - 0.5) * z * i, (v - 0.5) * z * i) for i in range(1, 5)) * 0.25
        scene = scene * source + zoom * blurred
    c = scene * np.array(p["NonGlow"][:3])
    if glow is not None:
        c = c + sample(glow, u, 1.0 - v)[..., :3] * np.array(p["Glow"][:3]) * p["GlowBoost"]
    top = np.array(p["Top"][:3])
    bottom = np.array(p["Bottom"][:3])
    c = c * p["Exposition"] + (top + (bottom - top) * v[..., None])
    luma = (c * np.array([0.299, 0.587, 0.114])).sum(axis=-1, keepdims=True)
    c = luma + (c - luma) * p["Saturation"]
    c = (c - 0.5) * p["Contrast"] + 0.5
    c = c + (c * c - c) * p["SquareContrast"]
    a = p["VignetteAspect"]
    px = u * 2 * a - a
    py = v * 2 / a - 1 / a
    c = c * np.clip(p["V1"] * np.sqrt(px * px + py * py) + p["V2"], 0.0, 1.0)[..., None]
    out = np.ones((sh, sw, 4))
    out[..., :3] = np.clip(c, 0.0, 1.0)
    return quantize(out)


def chain(path):
    """Keys: Pre (raw file), W0, H0, EW, EH, SW, SH, Threshold, Softness,
    Quality, Glow (bool), GlowOut, ViewOut and the tonemap values; Shift
    (u, v) and Zoom (strength, blurred ratio, source ratio) optional."""
    p = json.load(open(path))
    pre = load(p["Pre"], p["W0"], p["H0"])
    glow = None
    if p["Glow"]:
        glow = glow_source(pre, p["W0"], p["H0"], p["EW"], p["EH"], p["Threshold"])
        if p["Quality"] > 1:
            glow = gauss_blur(glow, p["EW"], p["EH"], 0.5, p["Softness"])
        save(p["GlowOut"], glow)
    save(p["ViewOut"], tonemap(pre, glow, p["SW"], p["SH"], p))


def edges(outline_path, ow, oh, base_path, sw, sh, colors, offset, out_path):
    outline = load(outline_path, ow, oh)
    base = load(base_path, sw, sh)
    u, v = pixel_uv(sw, sh)
    dx, dy = offset / sw, offset / sh
    fetch = lambda du, dv: sample(outline, u + du, 1.0 - (v + dv))[..., :3]  # noqa: E731
    centre = fetch(0.0, 0.0)
    neighbours = np.maximum(np.maximum(fetch(dx, dy), fetch(-dx, -dy)), np.maximum(fetch(dx, -dy), fetch(-dx, dy)))
    edge = np.maximum(neighbours - centre, 0.0)
    added = sum(edge[..., k:k + 1] * np.array(colors[k][:3]) for k in range(3))
    out = base.copy()
    out[..., :3] = np.clip(base[..., :3] + added, 0.0, 1.0)
    save(out_path, out)


def tiles(rects):
    grid = np.zeros((24, 40), dtype=np.uint8)
    union = 0
    for x0, y0, x1, y1, bits in rects:
        first_row = math.floor((min(1.0, max(-1.0, y0)) * 0.5 + 0.5) * 24)
        end_row = math.ceil((min(1.0, max(-1.0, y1)) * 0.5 + 0.5) * 24)
        first_col = math.floor((min(1.0, max(-1.0, x0)) * 0.5 + 0.5) * 40)
        end_col = math.ceil((min(1.0, max(-1.0, x1)) * 0.5 + 0.5) * 40)
        if first_row < end_row and first_col < end_col:
            grid[first_row:end_row, first_col:end_col] |= bits
        union |= bits
    indices, counts = [], []
    for g in range(5):
        mask = 255 if g == 0 else 1 << g
        n = 0
        if union & mask:
            for r in range(24):
                start = None
                for k in range(40):
                    marked = bool(grid[r, k] & mask)
                    if marked and start is None:
                        start = k
                    if start is None or (marked and k < 39):
                        continue
                    a = r * 41 + start
                    b = r * 41 + k + 1
                    indices += [a, b, a + 41, b, b + 41, a + 41]
                    n += 1
                    start = None
        counts.append(n)
    starts = [0]
    for g in range(1, 5):
        starts.append(starts[-1] + 6 * counts[g - 1])
    print(json.dumps({"tiles": grid.tolist(), "counts": counts, "starts": starts, "indices": indices}))


def direction(yaw, pitch):
    # (0, 0, 1) turned about X by the pitch (downwards for a positive pitch),
    # then about Y by the yaw.
    p, y = math.radians(pitch), math.radians(yaw)
    d = np.array([0.0, -math.sin(p), math.cos(p)])
    return np.array([d[0] * math.cos(y) + d[2] * math.sin(y), d[1], -d[0] * math.sin(y) + d[2] * math.cos(y)])


def shift(yaw, pitch, pivot, max_offset):
    d = direction(yaw, pitch)
    k = -pivot / d[1]
    s = np.array([d[0] * k, 0.0, d[2] * k])
    length = np.linalg.norm(s)
    if length > max_offset:
        s = s * (max_offset / length)
    print("%.6f %.6f %.6f" % tuple(s))


def splits(near, far, alpha, count):
    out = [alpha * near * (far / near) ** (i / count) + (1 - alpha) * (near + i / count * (far - near))
           for i in range(1, count + 1)]
    print(" ".join("%.4f" % x for x in out))


def cut(near_z, ground, m):
    m = np.array(m, dtype=np.float64).reshape(4, 4)
    xy = [(-1, 1), (1, 1), (1, -1), (-1, -1)]
    corners = []
    for z in (near_z, 1.0):
        for x, y in xy:
            p = np.array([x, y, z, 1.0]) @ m
            corners.append(p[:3] / p[3])
    for i in range(4):
        n, f = corners[i], corners[i + 4]
        if f[1] < ground and abs(f[1] - n[1]) >= 1.1754944e-38:
            t = (ground - n[1]) / (f[1] - n[1])
            corners[i + 4] = n + (f - n) * t
    print(" ".join("%.4f" % c for corner in corners for c in corner))


def view_slice(d0, d1, fov, aspect, m):
    m = np.array(m, dtype=np.float64).reshape(4, 4)
    right, up, forward, eye = m[0, :3], m[1, :3], m[2, :3], m[3, :3]
    t = math.tan(math.radians(fov) / 2)
    out = []
    for d in (d0, d1):
        hh = d * t
        hw = aspect * hh
        for sx, sy in ((-1, 1), (1, 1), (1, -1), (-1, -1)):
            out.append(eye + forward * d + right * sx * hw + up * sy * hh)
    print(" ".join("%.6f" % c for corner in out for c in corner))


def lut(width, table_path, entries, out_path):
    table = np.fromfile(table_path, dtype=np.float32).reshape(entries, 4).astype(np.float64)
    quarter = width // 4
    i = np.arange(width, dtype=np.float64)
    index = np.floor((i / quarter) ** (5.0 / 11.0) * quarter).astype(np.int64)
    index = np.minimum(index, entries - 1)
    rgba = np.floor(np.clip(table[index], 0.0, 1.0) * 255.0 + 0.5).astype(np.uint8)
    bgra = rgba[:, [2, 1, 0, 3]]
    bgra.tofile(out_path)


def rgbshift(seconds, scale, table_path):
    table = np.fromfile(table_path, dtype=np.float32).astype(np.float64)
    step = 5.0 / 63.0
    t = math.fmod(seconds, 5.0)
    k = min(int(math.floor(t / step)), 62)
    print("%.7g" % (scale + table[k] + (t - k * step) / step * (table[k + 1] - table[k])))


def ssao(render_height, radius, intensity, vw, vh, p0, p1):
    directions = [(0.439996, 0.237493), (-0.237493, 0.439996), (-0.439996, -0.237493), (0.237494, -0.439996),
                  (0.286383, 0.958115), (-0.958115, 0.286382), (0.958115, -0.286382), (-0.286383, -0.958115)]
    r = render_height / 1080.0 * radius
    big = min(max(r, 1.0), 20.0)
    out = [r, r * r, big, intensity * 0.625 / r ** 4]
    for x, y in directions:
        x, y = x * big, y * big
        out += [x / vw, y / vh, x * 2 * p0 / vw, -y * 2 * p1 / vh]
    print(" ".join("%.7g" % v for v in out))


def fxaa(w0, h0, values):
    tx, ty = 1.0 / w0, 1.0 / h0
    s = values[3]
    out = [tx, ty, 0, 0, -s * tx, -s * ty, s * tx, s * ty, -2 * tx, -2 * ty, 2 * tx, 2 * ty,
           8 * tx, 8 * ty, -4 * tx, -4 * ty, 1, -1, 0.25, -0.25] + values[0:3] + [0] + values[3:6] + [0]
    print(" ".join("%.7g" % v for v in out))


def main(argv):
    command = argv[1]
    if command == "kernel":
        weights, offsets = kernel(float(argv[2]))
        print(" ".join("%.7g" % x for x in weights + offsets))
    elif command == "blur":
        src, sw, sh, ew, eh, k, sigma, out = argv[2:10]
        image = load(src, int(sw), int(sh))
        save(out, gauss_blur(image, int(ew), int(eh), float(k), float(sigma)))
    elif command == "chain":
        chain(argv[2])
    elif command == "edges":
        a = argv[2:]
        colors = [[float(x) for x in a[i].split(",")] for i in (6, 7, 8)]
        edges(a[0], int(a[1]), int(a[2]), a[3], int(a[4]), int(a[5]), colors, float(a[9]), a[10])
    elif command == "tiles":
        values = [float(x) for x in argv[2:]]
        tiles([tuple(values[i:i + 4]) + (int(values[i + 4]),) for i in range(0, len(values), 5)])
    elif command == "shift":
        shift(*[float(x) for x in argv[2:6]])
    elif command == "splits":
        splits(float(argv[2]), float(argv[3]), float(argv[4]), int(argv[5]))
    elif command == "cut":
        cut(float(argv[2]), float(argv[3]), [float(x) for x in argv[4:20]])
    elif command == "slice":
        view_slice(*[float(x) for x in argv[2:6]], [float(x) for x in argv[6:22]])
    elif command == "lut":
        lut(int(argv[2]), argv[3], int(argv[4]), argv[5])
    elif command == "rgbshift":
        rgbshift(float(argv[2]), float(argv[3]), argv[4])
    elif command == "ssao":
        ssao(*[float(x) for x in argv[2:9]])
    elif command == "fxaa":
        fxaa(int(argv[2]), int(argv[3]), [float(x) for x in argv[4:10]])
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
