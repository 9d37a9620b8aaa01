#!/usr/bin/env python3
"""Independent writer (and reader) of mesh data, built with struct from the
format description alone: animation files ("Animations/<name>.bin"), mesh
hierarchy blocks, rendering-data blocks and whole mesh-template blocks of any
data version.

  mesh_data_writer.py fixtures DIR
      writes every fixture file into DIR and prints one line per file.
  mesh_data_writer.py parse FILE
      parses a mesh-template block of the newest layout (version 61) and
      prints a JSON summary of what it holds.
  mesh_data_writer.py targeting-keys
      prints, as JSON, the targeting keys of the "tr_*" pose fixtures for the
      deep hierarchy: per direction up, down, left, right the list of
      [bone, x, y, z, w] with the rotation conjugate(C) . P of the decoded
      centre pose C and direction pose P (numpy, Hamilton product).
  mesh_data_writer.py d3d9-layout HEADER
      prints the field positions and type values of the Direct3D 9 vertex
      element, buffer descriptions, declaration types and usages that the
      mesh data uses, as read from HEADER (mingw-w64's d3d9types.h), one
      "name=value" per line.
  mesh_data_writer.py model-matrix
      prints, as JSON, the model matrix of the depth-3 node of the "deep"
      hierarchy fixture as numpy computes it (node . parent . grandparent).
  mesh_data_writer.py sampling-reference
      prints, one "name value value ..." line each, what numpy computes for the "sampling" animation
      fixtures: decoded keys blended at given progresses (slerp of the
      shorter arc, linear positions), the skinning matrices of the two-bone
      hierarchy under them, and the colour variation of one draw call
      (colorsys).
"""
import json
import math
import os
import struct
import sys

# Vertex element types and usages (Direct3D 9 values).
DECLTYPE_FLOAT2, DECLTYPE_FLOAT3, DECLTYPE_UBYTE4, DECLTYPE_UBYTE4N, DECLTYPE_SHORT2N, DECLTYPE_SHORT4N, DECLTYPE_UNUSED = 1, 2, 5, 8, 9, 10, 17
USAGE_POSITION, USAGE_BLENDWEIGHT, USAGE_BLENDINDICES, USAGE_TEXCOORD = 0, 1, 2, 5


def u8(v): return struct.pack('<B', v)
def u16(v): return struct.pack('<H', v)
def i16(v): return struct.pack('<h', v)
def u32(v): return struct.pack('<I', v)
def i32(v): return struct.pack('<i', v)
def f32(*v): return struct.pack('<%df' % len(v), *v)


def name(text):
    data = text.encode('latin-1')
    return u32(len(data)) + data


def element(stream, offset, dtype, usage, usage_index=0, method=0):
    return struct.pack('<HHBBBB', stream, offset, dtype, method, usage, usage_index)


# ---------------------------------------------------------------------------
# Animation files

ANIMATION_MAGIC = 0xA3B9550F


def animation_file(version, curves, keys, magic=ANIMATION_MAGIC, key_count=None):
    """curves: [(name, rotation count, position count, scale count)], keys: [(x, y, z, t)]."""
    out = u32(magic) + u32(version) + struct.pack('<Q', 0x1122334455667788)
    out += u32(len(curves))
    for curve_name, r, p, s in curves:
        out += name(curve_name) + u16(r) + u16(p) + u16(s)
    out += u32(len(keys) if key_count is None else key_count)
    for key in keys:
        out += struct.pack('<4h', *key)
    out += f32(-1, -1, -1, 0, 1, 1, 1, 2)        # rotation box
    out += f32(-10, -20, -30, 0, 10, 20, 30, 1)  # position box
    out += f32(0, 0, 0, 0, 2, 2, 2, 1)           # scale box
    out += u32(0xE1)
    if version >= 4:
        out += u32(0xE2)
    return out


# ---------------------------------------------------------------------------
# Hierarchies

def identity():
    return [1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0]


def rotation_z(degrees, t):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    return [c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, t[0], t[1], t[2], 1]


def hierarchy(version, nodes, bone_offsets, tree=None):
    """nodes: [(name, parent, bone, flags, matrix16)], tree: [(name, first, count, parent, child, sibling)]."""
    out = u32(len(nodes)) + u32(len(bone_offsets))
    for node in nodes:
        out += f32(*node[4])
    for node_name, parent, bone, flags, _ in nodes:
        out += name(node_name) + u8(parent) + u8(bone)
        if version > 50:
            out += u8(flags)
    for matrix in bone_offsets:
        out += f32(*matrix)
    if version > 8:
        tree = tree or []
        out += u32(len(tree))
        for tree_name, first, count, parent, child, sibling in tree:
            out += name(tree_name) + struct.pack('<5i', first, count, parent, child, sibling)
    return out


DEEP_NODES = [
    ('root', 255, 255, 1, rotation_z(30, (1, 2, 3))),
    ('spine', 0, 0, 0, rotation_z(-45, (0, 1.5, 0))),
    ('neck', 1, 255, 0, rotation_z(10, (0.25, 0.5, -0.5))),
    ('head', 2, 1, 0, rotation_z(60, (0, 0.75, 0.125))),
]
DEEP_TREE = [('root', 0, 4, -1, 1, -1), ('upper', 1, 3, 0, -1, -1)]


def deep_hierarchy(version=61):
    return hierarchy(version, DEEP_NODES, [identity(), rotation_z(5, (0, -1, 0))], DEEP_TREE)


def model_matrix_of_head():
    import numpy
    m = [numpy.array(n[4], dtype=numpy.float64).reshape(4, 4) for n in DEEP_NODES]
    # Row vectors: the node first, then its parent, then the grandparent.
    result = m[3] @ m[2] @ m[1] @ m[0]
    return [float(x) for x in result.reshape(16)]


def wide_hierarchy(node_count, bone_count, version=61):
    nodes = []
    for i in range(node_count):
        bone = i if i < bone_count else 255
        nodes.append(('n%d' % i, 255 if i == 0 else i - 1, bone, 0, identity()))
    return hierarchy(version, nodes, [identity()] * bone_count, [('root', 0, node_count, -1, -1, -1)])


# ---------------------------------------------------------------------------
# Draw calls, presets and rendering data

def draw_call(v, opts):
    """One draw-call record of version v (see the layout of each version)."""
    start_triangles = opts.get('start_triangle', 1)
    out = b''
    if v <= 13:
        out += u32(0xDEAD) + name('unused')
    else:
        if v <= 56:
            out += u32(2) + b'\x01' * 16 + u32(1) + b'\x02' * 16
        else:
            pixel = opts.get('pixel_size', 200)
            out += u32(pixel) + b''.join(f32(float(i)) for i in range(pixel // 4)) + b'\x00' * (pixel % 4)
            out += u32(48) + f32(0, 0, 0, 0, 1, 1, 0, 0, 0.25, 0.5, 0.75, 1.0)
        textures = opts.get('textures', [('crate', 0, 3), ('old', 1, 0)])
        out += u32(len(textures))
        for tex_name, stage, sampler in textures:
            out += name(tex_name)
            if v >= 55:
                out += u16(stage) + u8(0)
            else:
                out += u32(0x70000 | stage)
            out += u32(sampler)
        if 16 <= v <= 56:
            out += u32(0xBEEF)
        if v == 14:
            out += name('unused')
    if v >= 5:
        out += name(opts.get('family', 'Mesh')) + name(opts.get('options', 'LIGHTMAP'))
    if v >= 58:
        out += u8(opts.get('blend', 0)) + u8(1) + f32(0.5) + u32(0) + u32(1)
    elif v >= 56:
        out += u32(0) + u32(0) + u8(opts.get('blend', 0)) + u8(1) + f32(0.5) + u32(0) + u32(1)
    elif v >= 18:
        out += u32(0) + u32(0) + u32(opts.get('blend', 0))
        if v >= 19:
            out += f32(0.5)
        if v >= 37:
            out += u32(0)
        if v >= 38:
            out += u32(1)
    if v >= 17:
        out += u32(opts.get('flags', 0x100000))
    if v >= 59:
        out += u32(start_triangles * 3)
    else:
        out += u32(start_triangles)
    out += u32(opts.get('count', 1))
    if v in (13, 14):
        return out + b'\x00' * 16
    if v <= 20:
        return out
    group = opts.get('outline_group', 2)
    if v >= 37:
        out += u16(7) + u16(8)
        if 39 <= v <= 49:
            out += u16(0)
        if 40 <= v <= 49:
            out += u16(0)
        if 50 <= v <= 53:
            out += u16(0) + u16(0)
        if v >= 41:
            out += f32(2.5, 1.5)
        if v >= 45:
            out += f32(32.0)
        out += u8(group) + u8(opts.get('bone', 255)) + u32(9)
    elif v >= 30:
        out += u8(group) + u8(opts.get('bone', 255)) + u32(9)
    elif v == 29:
        out += u8(group) + u32(9)
    elif v >= 22:
        out += u8(group)
    if 29 <= v <= 45:
        out += u32(0)
    out += f32(2, 3, 1, 1) + f32(0.25, 0.5, 0, 0) + f32(0.1, 0, 0, 0)
    if v >= 53:
        out += u8(1) + u8(1) + f32(1.0)
    if v >= 60:
        out += f32(0.5, 0.25, 0.75, 0.0)
    return out


def shader_preset(v, opts):
    out = b''
    if v >= 12:
        out += name(opts.get('preset', 'metal'))
    calls = opts.get('calls', [opts])
    out += u32(len(calls))
    for call in calls:
        out += draw_call(v, call)
    if v >= 34:
        out += u32(0x40)
    return out


QUAD_VERTICES = [(0, 0, 0, 0, 0), (1, 0, 0, 1, 0), (1, 1, 0, 1, 1), (0, 1, 0, 0, 1)]
QUAD_INDICES = [0, 1, 2, 0, 2, 3]
QUAD_EDGES = [0, 1, 1, 2, 2, 3, 3, 0]


def rendering_data(v, opts=None):
    opts = dict(opts or {})
    out = b''
    if v >= 36:
        out += u32(0x12345)
    if v >= 25:
        out += f32(0, 1, 0, 0, 0.5, 1, 0.5, 1)  # position box: offset, scale
    if 26 <= v <= 42:
        out += f32(*([9.0] * 16))
    if v >= 44:
        out += f32(0.1, 0.2, 0, 1, 2, 3, 1, 1)  # mapping box: offset, scale
    elements = opts.get('elements')
    stride = opts.get('stride', 20)
    vertex_bytes = opts.get('vertex_bytes')
    if elements is None:
        elements = [element(0, 0, DECLTYPE_FLOAT3, USAGE_POSITION), element(0, 12, DECLTYPE_FLOAT2, USAGE_TEXCOORD)]
        vertex_bytes = b''.join(f32(*vtx) for vtx in QUAD_VERTICES)
    vertex_count = len(vertex_bytes) // stride
    out += u32(opts.get('element_count', len(elements))) + b''.join(elements)
    if v >= 23:
        secondary = elements + [element(1, 0, DECLTYPE_FLOAT3, 6, 1)]
        out += u32(len(secondary)) + b''.join(secondary)
    out += u32(vertex_count) + u32(stride)
    out += struct.pack('<6I', 0, 1, 8, 1, len(vertex_bytes), 0x102) + vertex_bytes
    indices = opts.get('indices', QUAD_INDICES)
    index_bytes = struct.pack('<%dH' % len(indices), *indices)
    out += u32(len(indices) // 3) + struct.pack('<5I', 101, 2, 8, 1, len(index_bytes)) + index_bytes
    edges = opts.get('edges', QUAD_EDGES)
    edge_bytes = struct.pack('<%dH' % len(edges), *edges)
    out += u32(len(edges) // 2) + struct.pack('<5I', 101, 2, 8, 1, len(edge_bytes)) + edge_bytes
    bones = opts.get('bones', 0)
    if v == 6:
        out += u32(0) + u32(bones)
    elif 7 <= v <= 38 or v >= 54:
        out += u32(bones)
    elif 39 <= v <= 49:
        out += u32(0) + struct.pack('<6I', 0, 1, 0, 0, 6, 0) + b'\x55' * 12 + u32(bones)
    elif 50 <= v <= 53:
        out += u32(0) + u32(0) + struct.pack('<6I', 0, 1, 0, 0, 6, 0) + b'\x55' * 6
        out += struct.pack('<5I', 101, 2, 0, 0, 4) + b'\x66' * 4 + u32(bones)
    if v <= 10:
        out += u32(1) + draw_call(v, opts)
    if 3 <= v <= 9:
        out += u32(2) + b'\x77' * 24
    if 10 <= v <= 32:
        out += u32(3) + u32(0) + u32(2) + b'\x88' * 6
    if 3 <= v <= 31:
        out += u32(1) + b'\x99' * 6
    if v >= 11:
        presets = opts.get('presets', [opts])
        out += u32(len(presets))
        for preset in presets:
            out += shader_preset(v, preset)
    # Flag byte Fi is stored as 10 + i.
    if v >= 20:
        if v <= 21:
            order = [0, 2]
        elif v <= 23:
            order = [0, 2, 3]
        elif v <= 26:
            order = [0, 2, 3, 4]
        elif v <= 30:
            order = [0, 2, 1, 3, 4] + ([None] if v >= 28 else [])
        elif v <= 34:
            order = [0, 2, 1, 7, 3, 4, None]
        elif v <= 47:
            order = [0, 2, 1, 7, 3, 4]
        elif v == 48:
            order = [0, 2, 1, 7, 3, 4, 6]
        else:
            order = [0, 2, 1, 5, 7, 3, 4, 6]
        out += b''.join(u8(0xEE if i is None else 10 + i) for i in order)
    if v >= 61:
        skinning = opts.get('skinning', [('rigid', [1])])
        out += u32(len(skinning))
        for skin_name, values in skinning:
            out += name(skin_name) + u32(len(values)) + bytes(values)
    return out


def template_block(v, levels, trailing=(0xA1, 0xA2, 0xA3, 0xA4)):
    """levels: [(rendering data bytes or None, hierarchy bytes or None)]."""
    count = 1 if v < 54 else 4
    out = b''
    for i in range(count):
        data, hier = levels[i] if i < len(levels) else (None, None)
        if v >= 2:
            out += u8(1 if data is not None else 0)
        if data is not None:
            out += data
        if v >= 8:
            out += u8(1 if hier is not None else 0)
            if hier is not None:
                out += hier
    if v >= 42:
        out += u32(trailing[0]) + u32(trailing[1])
    if v >= 47:
        out += u32(trailing[2]) + u32(trailing[3])
    return out


def skinned_rendering_data(v=61):
    elements = [element(0, 0, DECLTYPE_SHORT4N, USAGE_POSITION), element(0, 8, DECLTYPE_SHORT2N, USAGE_TEXCOORD),
                element(0, 12, DECLTYPE_UBYTE4, USAGE_BLENDINDICES), element(0, 16, DECLTYPE_UBYTE4N, USAGE_BLENDWEIGHT)]
    vertex_bytes = b''
    for i, (x, y, z, s, t) in enumerate(QUAD_VERTICES):
        vertex_bytes += struct.pack('<4h', int(x * 32767), int(y * 32767), int(z * 32767), 32767)
        vertex_bytes += struct.pack('<2h', int(s * 32767), int(t * 32767)) + bytes([i, 1, 0, 0]) + bytes([255, 0, 0, 0])
    return rendering_data(v, {'elements': elements, 'stride': 20, 'vertex_bytes': vertex_bytes, 'bones': 2,
                              'flags': 0x80000})


# ---------------------------------------------------------------------------
# Targeting poses: one key per curve, the rotation's x, y, z quantised into
# the box [-1, 1] of the animation file.

def axis_quaternion(axis, degrees):
    half = math.radians(degrees) / 2
    n = math.sqrt(sum(a * a for a in axis))
    return [axis[0] / n * math.sin(half), axis[1] / n * math.sin(half), axis[2] / n * math.sin(half), math.cos(half)]


TARGETING_POSES = {
    # direction: {bone: (axis, degrees)}
    'center': {'root': ((0, 1, 0), 10), 'spine': ((1, 0, 0), 5), 'head': ((0, 0, 1), 20)},
    'up': {'root': ((0, 1, 0), 10), 'spine': ((1, 0, 0), -30), 'head': ((0, 0, 1), 35)},
    'down': {'root': ((0, 1, 0), 10), 'spine': ((1, 0, 0), 40), 'head': ((0, 0, 1), 20)},
    'left': {'root': ((0, 1, 0), 10), 'spine': ((0, 1, 0), 25), 'head': ((1, 1, 0), 15)},
    'right': {'root': ((0, 1, 0), 10), 'spine': ((0, 1, 0), -25), 'head': ((0, 0, 1), 20)},
}


def quantise(value):
    return max(-32768, min(32767, int(round(value * 32767))))


def pose_keys(direction):
    keys = []
    for bone in ('root', 'spine', 'head'):
        q = axis_quaternion(*TARGETING_POSES[direction][bone])
        if q[3] < 0:
            q = [-c for c in q]
        keys.append((quantise(q[0]), quantise(q[1]), quantise(q[2]), 0))
    return keys


def targeting_file(direction):
    curves = [('root', 1, 0, 0), ('spine', 1, 0, 0), ('nosuchbone', 0, 0, 0), ('head', 1, 0, 0)]
    return animation_file(4, curves, pose_keys(direction))


def decode_pose(direction):
    import numpy
    poses = {}
    for bone, key in zip(('root', 'spine', 'head'), pose_keys(direction)):
        xyz = [v / 32767.0 if v >= 0 else v / 32768.0 for v in key[:3]]
        xyz = [-1.0 + (d * 0.5 + 0.5) * 2.0 for d in xyz]
        w = math.sqrt(max(0.0, 1.0 - sum(c * c for c in xyz)))
        poses[bone] = numpy.array(xyz + [w], dtype=numpy.float64)
    return poses


def hamilton(a, b):
    import numpy
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return numpy.array([aw * bx + bw * ax + ay * bz - az * by, aw * by + bw * ay + az * bx - ax * bz,
                        aw * bz + bw * az + ax * by - ay * bx, aw * bw - ax * bx - ay * by - az * bz])


def targeting_keys():
    import numpy
    centre = decode_pose('center')
    result = {}
    for direction in ('up', 'down', 'left', 'right'):
        pose = decode_pose(direction)
        keys = []
        for bone, _, _, _, _ in DEEP_NODES:  # node order
            c = centre.get(bone, numpy.array([0, 0, 0, 1.0]))
            p = pose.get(bone, numpy.array([0, 0, 0, 1.0]))
            if numpy.abs(c - p).sum() > 0.001:
                conj = numpy.array([-c[0], -c[1], -c[2], c[3]])
                keys.append([bone] + [float(x) for x in hamilton(conj, p)])
        result[direction] = keys
    return result


# ---------------------------------------------------------------------------

# ---------------------------------------------------------------------------
# Sampling fixtures: rotation box -1..1 (times 0..1), position box -4..4.

SAMPLING_BOXES = ((-1, -1, -1, 0, 1, 1, 1, 1), (-4, -4, -4, 0, 4, 4, 4, 1), (0, 0, 0, 0, 2, 2, 2, 1))


def snorm(value, lo, hi):
    """The stored 16-bit value of a component in [lo, hi]."""
    d = 2.0 * (value - lo) / (hi - lo) - 1.0
    return max(-32768, min(32767, int(round(d * 32768 if d < 0 else d * 32767))))


def decode(v, lo, hi):
    d = v / 32768.0 if v < 0 else v / 32767.0
    u = 0.5 + 0.5 * d
    return lo * (1 - u) + hi * u


def sampling_key(values, t, box):
    return tuple(snorm(values[i], box[i], box[i + 4]) for i in range(3)) + (snorm(t, box[3], box[7]),)


# "turn": bone "root" turns 0 -> 90 degrees about y and moves (0,0,0) ->
# (1,2,3); bone "arm" turns 0 -> 60 degrees about z. Keys at times 0 and 1.
# "loop": bone "root" with rotation keys at times 0.1 (30 degrees about y)
# and 0.8 (identity), played as a loop.
SAMPLING_ANIMATIONS = {
    'turn': [('root', [((0, 0, 0), 0.0), ((0, math.sin(math.pi / 4), 0), 1.0)], [((0, 0, 0), 0.0), ((1, 2, 3), 1.0)]),
             ('arm', [((0, 0, 0), 0.0), ((0, 0, math.sin(math.pi / 6)), 1.0)], [])],
    'loop': [('root', [((0, math.sin(math.radians(15)), 0), 0.1), ((0, 0, 0), 0.8)], [])],
}


def sampling_file(curves):
    rbox, pbox, sbox = SAMPLING_BOXES
    out = u32(ANIMATION_MAGIC) + u32(4) + struct.pack('<Q', 7)
    out += u32(len(curves))
    keys = []
    for curve_name, rotations, positions in curves:
        out += name(curve_name) + u16(len(rotations)) + u16(len(positions)) + u16(0)
        keys += [sampling_key(v, t, rbox) for v, t in rotations]
        keys += [sampling_key(v, t, pbox) for v, t in positions]
    out += u32(len(keys))
    for key in keys:
        out += struct.pack('<4h', *key)
    for box in SAMPLING_BOXES:
        out += f32(*box)
    return out + u32(30) + u32(1)


def sampling_reference():
    import colorsys
    import numpy

    def decoded(curve, channel):
        box = SAMPLING_BOXES[channel]
        items = curve[1 + channel]
        keys = [sampling_key(v, t, box) for v, t in items]
        return [numpy.array([decode(k[i], box[i], box[i + 4]) for i in range(4)]) for k in keys]

    def quat(d):
        xyz = d[:3]
        return numpy.array(list(xyz) + [math.sqrt(max(0.0, 1 - float(numpy.dot(xyz, xyz))))])

    def slerp(a, b, t):
        c = float(numpy.dot(a, b))
        if c < 0:
            b, c = -b, -c
        if 1 - abs(c) <= 0.001:
            return a * (1 - t) + b * t
        th = math.acos(c)
        return (math.sin((1 - t) * th) * a + math.sin(t * th) * b) / math.sin(th)

    def rot_matrix(q, p):
        x, y, z, w = q
        m = numpy.identity(4)
        m[0, :3] = [1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)]
        m[1, :3] = [2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)]
        m[2, :3] = [2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)]
        m[3, :3] = p[:3]
        return m

    out = {}
    turn = SAMPLING_ANIMATIONS['turn']
    root_r, root_p, arm_r = decoded(turn[0], 0), decoded(turn[0], 1), decoded(turn[1], 0)
    for progress in (0.5, 0.25):
        f = lambda k: (progress - k[0][3]) / (k[1][3] - k[0][3])
        r = slerp(quat(root_r[0]), quat(root_r[1]), f(root_r))
        p = root_p[0][:3] * (1 - f(root_p)) + root_p[1][:3] * f(root_p)
        a = slerp(quat(arm_r[0]), quat(arm_r[1]), f(arm_r))
        out['turn_%g' % progress] = {'root_rotation': list(r), 'root_position': list(p), 'arm_rotation': list(a)}
    # The two-node hierarchy: root at (0,1,0), arm at (0,0.5,0) under it;
    # bone offsets are the inverse rest model matrices. At progress 0.5 with
    # root scale 2 (root translations) and hierarchy scale 1.
    r = out['turn_0.5']
    rest_root = numpy.identity(4); rest_root[3, :3] = [0, 1, 0]
    rest_arm = numpy.identity(4); rest_arm[3, :3] = [0, 0.5, 0]
    model_root = rot_matrix(r['root_rotation'], numpy.array(r['root_position']) * 2.0) @ rest_root
    model_arm = rot_matrix(r['arm_rotation'], [0, 0, 0]) @ rest_arm @ model_root
    skins = []
    for model, rest in ((model_root, rest_root), (model_arm, rest_arm @ rest_root)):
        skin = numpy.linalg.inv(rest) @ model
        skins.append([float(v) for v in skin[:, :3].T.reshape(-1)])
    out['skinning'] = skins
    loop = SAMPLING_ANIMATIONS['loop']
    lr = decoded(loop[0], 0)
    gap = 1 - lr[1][3] + lr[0][3]
    out['loop_0.95'] = list(slerp(quat(lr[1]), quat(lr[0]), (0.95 - lr[1][3]) / gap))
    out['loop_0.05'] = list(slerp(quat(lr[1]), quat(lr[0]), (0.05 + 1 - lr[1][3]) / gap))
    # Colour variation: base (0.8, 0.4, 0.2, 1) gamma-lifted, towards
    # (0.5, 0.5, 0.5) in hue, saturation, lightness, seed 0xABC.
    seed = 0xABC
    base = [c ** 0.45454544 for c in (0.8, 0.4, 0.2, 1.0)]
    h, l, s = colorsys.rgb_to_hls(*base[:3])
    h += (0.5 - h) * (seed & 0xFF0) / 4080.0
    s += (0.5 - s) * (seed & 0xF0F) / 3855.0
    l += (0.5 - l) * (seed & 0xFF) / 255.0
    out['variation'] = list(colorsys.hls_to_rgb(h, l, s)) + [base[3]]
    return out


def fixtures(directory):
    files = {}
    anim = os.path.join(directory, 'Animations')
    os.makedirs(anim, exist_ok=True)
    curves = [('root', 2, 1, 0), ('empty', 0, 0, 0), ('spine', 1, 0, 1)]
    keys = [(16384, -32768, 0, -32768), (0, 0, 32767, 32767), (100, 200, 300, 0), (1, 2, 3, 4), (5, 6, 7, 8)]
    files['Animations/v3.bin'] = animation_file(3, curves, keys)
    files['Animations/v4.bin'] = animation_file(4, curves, keys)
    files['Animations/badmagic.bin'] = animation_file(4, curves, keys, magic=0xA3B9550E)
    files['Animations/truncated.bin'] = animation_file(4, curves, keys)[:-60]
    files['Animations/wrongsum.bin'] = animation_file(4, curves, keys[:4], key_count=4)
    files['Animations/hugecount.bin'] = animation_file(4, curves, keys, key_count=0x7FFFFFFF)
    for direction in TARGETING_POSES:
        files['Animations/tr_%s.bin' % direction] = targeting_file(direction)
    for animation, curves in SAMPLING_ANIMATIONS.items():
        files['Animations/sampling_%s.bin' % animation] = sampling_file(curves)

    nodes8 = [('root', 255, 255, 1, identity()), ('arm', 0, 0, 1, identity())]
    files['hierarchy_v8.bin'] = hierarchy(8, nodes8, [identity()])
    files['hierarchy_v50.bin'] = hierarchy(50, nodes8, [identity()], [('root', 0, 2, -1, -1, -1)])
    files['hierarchy_deep.bin'] = deep_hierarchy()
    files['hierarchy_254.bin'] = wide_hierarchy(254, 127)
    files['hierarchy_255.bin'] = wide_hierarchy(255, 1)
    files['hierarchy_128bones.bin'] = wide_hierarchy(200, 128)
    bad_parent = [('root', 255, 255, 0, identity()), ('arm', 7, 255, 0, identity())]
    files['hierarchy_badparent.bin'] = hierarchy(61, bad_parent, [])
    files['hierarchy_badtree.bin'] = hierarchy(61, nodes8, [identity()],
                                               [('root', 0, 1, -1, 1, -1), ('arm', 1, 1, 0, -1, -1)])

    for v in (5, 10, 20, 33, 40, 53, 54, 61):
        hier = deep_hierarchy(v) if v >= 9 else None
        files['mesh_v%d.bin' % v] = template_block(v, [(rendering_data(v), hier)])
    files['mesh_pixel100.bin'] = template_block(61, [(rendering_data(61, {'pixel_size': 100}), None)])
    files['mesh_skinned.bin'] = template_block(61, [(skinned_rendering_data(), deep_hierarchy())])
    files['mesh_levels01.bin'] = template_block(61, [(rendering_data(61), None), (rendering_data(61), None)])
    no_mapping = [element(0, 0, DECLTYPE_FLOAT3, USAGE_POSITION), element(0, 12, DECLTYPE_FLOAT2, USAGE_TEXCOORD, 1)]
    files['mesh_nomapping.bin'] = template_block(61, [(rendering_data(61, {
        'elements': no_mapping, 'vertex_bytes': b''.join(f32(*vtx) for vtx in QUAD_VERTICES)}), None)])
    # Damaged data.
    many = [element(0, 0, DECLTYPE_FLOAT3, USAGE_POSITION)] * 17
    files['bad_17elements.bin'] = template_block(61, [(rendering_data(61, {
        'elements': many, 'stride': 12, 'vertex_bytes': b'\x00' * 48}), None)])
    files['bad_longname.bin'] = template_block(61, [(rendering_data(61, {'family': 'M' * 5000}), None)])
    files['bad_index.bin'] = template_block(61, [(rendering_data(61, {'indices': [0, 1, 2, 0, 2, 4]}), None)])
    files['bad_range.bin'] = template_block(61, [(rendering_data(61, {'start_triangle': 1, 'count': 2}), None)])
    files['bad_truncated.bin'] = template_block(61, [(rendering_data(61), None)])[:-7]
    files['bad_hierarchy.bin'] = template_block(61, [(rendering_data(61), wide_hierarchy(255, 1))])
    for path, data in sorted(files.items()):
        with open(os.path.join(directory, path), 'wb') as f:
            f.write(data)
        print(path, len(data))


# ---------------------------------------------------------------------------
# Reader of the newest layout

class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError('short data at %d' % self.pos)
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u8(self): return self.take(1)[0]
    def u16(self): return struct.unpack('<H', self.take(2))[0]
    def u32(self): return struct.unpack('<I', self.take(4))[0]
    def floats(self, n): return list(struct.unpack('<%df' % n, self.take(4 * n)))
    def name(self): return self.take(self.u32()).decode('latin-1')


def parse_draw_call(r):
    call = {}
    r.take(r.u32())
    r.take(r.u32())
    call['textures'] = []
    for _ in range(r.u32()):
        tex = r.name()
        stage, _keep, _sampler = r.u16(), r.u8(), r.u32()
        call['textures'].append([tex, stage])
    call['family'], call['options'] = r.name(), r.name()
    r.take(2 + 4 + 4 + 4)
    call['flags'], call['start'], call['count'] = r.u32(), r.u32(), r.u32()
    r.take(4 + 8 + 4)
    call['outline_group'], call['bone'] = r.u8(), r.u8()
    r.take(4 + 48 + 2 + 4 + 16)
    return call


def parse_rendering_data(r):
    d = {}
    r.u32()
    d['position_box'] = r.floats(8)
    d['mapping_box'] = r.floats(8)
    d['elements'] = len(r.take(8 * r.u32())) // 8
    d['secondary_elements'] = len(r.take(8 * r.u32())) // 8
    d['vertex_count'], d['stride'] = r.u32(), r.u32()
    desc = struct.unpack('<6I', r.take(24))
    r.take(desc[4])
    d['triangles'] = r.u32()
    desc = struct.unpack('<5I', r.take(20))
    d['indices'] = list(struct.unpack('<%dH' % (desc[4] // 2), r.take(desc[4])))
    d['edges'] = r.u32()
    desc = struct.unpack('<5I', r.take(20))
    r.take(desc[4])
    d['bones'] = r.u32()
    d['presets'] = []
    for _ in range(r.u32()):
        preset = {'name': r.name(), 'calls': []}
        for _ in range(r.u32()):
            preset['calls'].append(parse_draw_call(r))
        preset['outline_groups'] = r.u32()
        d['presets'].append(preset)
    d['flags'] = list(r.take(8))
    d['skinning'] = []
    for _ in range(r.u32()):
        skin = r.name()
        d['skinning'].append([skin, list(r.take(r.u32()))])
    return d


def parse_hierarchy(r):
    nodes, bones = r.u32(), r.u32()
    r.take(64 * nodes)
    names = []
    for _ in range(nodes):
        names.append(r.name())
        r.take(3)
    r.take(64 * bones)
    tree = []
    for _ in range(r.u32()):
        tree.append(r.name())
        r.take(20)
    return {'nodes': names, 'bones': bones, 'tree': tree}


def parse(path):
    with open(path, 'rb') as f:
        r = Reader(f.read())
    levels = []
    for _ in range(4):
        level = {}
        if r.u8():
            level['data'] = parse_rendering_data(r)
        if r.u8():
            level['hierarchy'] = parse_hierarchy(r)
        levels.append(level)
    trailing = [r.u32() for _ in range(4)]
    print(json.dumps({'levels': levels, 'trailing': trailing, 'rest': len(r.data) - r.pos}, sort_keys=True))


def d3d9_layout(header):
    import re
    text = open(header).read()

    def fields(struct_name):
        body = re.search(r'typedef struct _%s\s*\{(.*?)\}' % struct_name, text, re.S).group(1)
        return [re.findall(r'(\w+)\s*;', line)[0] for line in body.split('\n') if ';' in line]

    def value(name):
        return int(re.search(r'\b%s\s*=\s*(\w+)' % name, text).group(1), 0)

    out = []
    for struct_name, names in (('D3DVERTEXELEMENT9', ['Stream', 'Offset', 'Type', 'Method', 'Usage', 'UsageIndex']),
                               ('D3DVERTEXBUFFER_DESC', ['Format', 'Type', 'Usage', 'Pool', 'Size', 'FVF']),
                               ('D3DINDEXBUFFER_DESC', ['Format', 'Type', 'Usage', 'Pool', 'Size'])):
        order = fields(struct_name)
        for n in names:
            out.append('%s.%s=%d' % (struct_name, n, order.index(n)))
    for n in ('D3DDECLTYPE_FLOAT2', 'D3DDECLTYPE_FLOAT3', 'D3DDECLTYPE_SHORT4N', 'D3DDECLTYPE_UNUSED',
              'D3DDECLUSAGE_POSITION', 'D3DDECLUSAGE_BLENDWEIGHT', 'D3DDECLUSAGE_BLENDINDICES',
              'D3DDECLUSAGE_TEXCOORD'):
        out.append('%s=%d' % (n, value(n)))
    # Written as a number, possibly inside a macro: __MSABI_LONG(0x200).
    usage = re.search(r'#define\s+D3DUSAGE_DYNAMIC\s+(?:\w+\()?(0x[0-9a-fA-F]+|\d+)', text)
    out.append('D3DUSAGE_DYNAMIC=%d' % int(usage.group(1), 0))
    print('\n'.join(out))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == 'fixtures':
        fixtures(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == 'parse':
        parse(sys.argv[2])
    elif len(sys.argv) == 2 and sys.argv[1] == 'targeting-keys':
        print(json.dumps(targeting_keys()))
    elif len(sys.argv) == 3 and sys.argv[1] == 'd3d9-layout':
        d3d9_layout(sys.argv[2])
    elif len(sys.argv) == 2 and sys.argv[1] == 'model-matrix':
        print(json.dumps(model_matrix_of_head()))
    elif len(sys.argv) == 2 and sys.argv[1] == 'sampling-reference':
        for key, value in sampling_reference().items():
            if isinstance(value, dict):
                for part, numbers in value.items():
                    print(key + '.' + part, ' '.join('%.9g' % v for v in numbers))
            elif isinstance(value[0], list):
                for i, numbers in enumerate(value):
                    print('%s.%d' % (key, i), ' '.join('%.9g' % v for v in numbers))
            else:
                print(key, ' '.join('%.9g' % v for v in value))
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == '__main__':
    sys.exit(main())
