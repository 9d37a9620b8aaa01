#!/usr/bin/env python3
"""Independent writer of render-task payloads for the renderer's protocol test.

Prints one line per case: "<label> <opcode> <payload hex>". The values are the
ones the C++ test passes to the senders; pointers that only exist at run time
are given as arguments name=0xADDRESS (handler, obj, job, and the mesh data
and rendering context the drawing tasks name: mesh, ctx).
"""
import struct
import sys

args = dict(a.split("=", 1) for a in sys.argv[1:])
MESH = int(args.get("mesh", "5000"), 16)
CTX = int(args.get("ctx", "8000"), 16)


def P(value):
    return struct.pack("<Q", value)


def F(*values):
    return struct.pack("<%df" % len(values), *values)


def U(*values):
    return struct.pack("<%dI" % len(values), *values)


def B(*values):
    return bytes(values)


M1 = F(*range(1, 17))
M2 = F(*range(17, 33))
M3 = F(*range(33, 49))
V = F(1, 2, 3, 4)
C = F(0.25, 0.5, 0.75, 1.0)
BOX = F(-1, -2, -3, 1, 4, 5, 6, 1)
BLOCK32 = bytes(range(32))
BONES = F(*range(100, 136))  # three bones of twelve floats


def skinned(head, head_size, bones, bone_count):
    # The payload starts 4 bytes into an empty chunk; the bone palette starts at
    # the next 16-byte offset of the chunk, and 16 slack bytes are shared by the
    # padding and the rest after the palette (written as zeros).
    pad = (-(4 + head_size)) % 16
    assert len(head) == head_size
    return head + bytes(pad) + bones + bytes(16 - pad)


cases = [
    ("init", 2, U(7) + B(1, 0)),
    ("create_states", 3, b""),
    ("release_states", 4, b""),
    ("layout", 6, U(3) + bytes(range(104))),
    ("grid", 7, BOX + F(12.5)),
    ("grid_params", 8, F(-5.0, 250.0)),
    ("sync_point", 9, b""),
    ("delegate", 10, P(0x1000)),
    ("release_targets", 11, b""),
    ("recreate_targets", 12, b""),
    ("loading_screen", 13, P(0) + B(1, 0)),
    ("option14", 14, U(1)),
    ("front_to_back", 15, B(0)),
    ("reset_shader_state", 16, b""),
    ("frame_parameters", 17, U(*range(1, 9)) + U(0x80)),
    ("begin_scene", 18, P(0x2000) + B(1)),
    ("end_scene", 19, b""),
    ("layer_mask", 20, U(0xFF)),
    ("technique", 21, U(3) + B(0)),
    ("outline", 22, bytes(range(100, 140))),
    ("postprocess", 23, U(5)),
    ("shadow_map", 24, U(0x40) + B(1)),
    ("cascaded", 25, U(0x40, 4) + F(0.75) + B(0)),
    ("brightness", 26, F(1.25)),
    ("camera", 27, M1 + M2 + M3 + F(*range(49, 73))),
    ("viewport", 28, F(0.5, 500.0, 45.0, 1.5)),
    ("camera_scale", 29, F(2.0)),
    ("visualization", 30, U(1)),
    ("option31", 31, B(7)),
    ("present", 32, P(0x1122334455667788)),
    ("sleep", 33, U(1)),
    ("schedule", 34, struct.pack("<QfQfQfI", 1000000000, 0.1, 2000000000, 0.2, 3000000000, -0.3, 1)),
    ("reserved35", 35, bytes(range(12))),
    ("reserved36", 36, bytes(range(32))),
    ("reserved37_long", 37, U(1) + bytes(range(16)) + B(9)),
    ("reserved37_short", 37, U(0) + B(9)),
    ("draw_text", 38, P(0x3000) + M1 + C + U(2, 5) + B(1) + b"hello"),
    ("light", 39, P(0x4000)),
    ("call", 40, P(int(args.get("handler", "0"), 16)) + P(0) + U(3) + b"abc"),
    ("begin_gathering", 41, b""),
    ("render_gathered", 42, V + U(6)),
    ("delete_object", 43, P(int(args.get("obj", "0"), 16))),
    ("run_job", 44, P(int(args.get("job", "0"), 16))),
    ("effects_end", 46, b""),
    ("reserved47", 47, U(9)),
    ("debug_box", 48, BOX + M1 + C),
    ("debug_box_ex", 49, BOX + M1 + C + B(1, 0)),
    ("debug_sphere", 50, M1 + C),
    ("debug_solid_sphere", 51, M1 + C + B(1)),
    ("debug_point_light", 52, M1 + C + F(1.5, 2.5)),
    ("debug_spot_light", 53, M1 + C + F(1.5, 2.5, 30.0)),
    ("debug_tube_light", 54, M1 + C + F(1.5, 2.5, 0.75)),
    ("debug_light_marker", 55, M1 + C),
    ("debug_axes", 56, M1 + B(1)),
    ("debug_grid", 57, M1 + C),
    ("debug_flag", 58, M1 + C + B(0)),
    ("mesh_instance", 59, P(MESH) + M1 + M2 + BLOCK32 + V + U(7, 8) + B(9)),
    ("mesh_instance_skinned", 60,
     skinned(P(MESH) + M1 + M2 + BLOCK32 + V + U(7, 8) + B(9), 193, BONES, 3)),
    ("mesh_template", 61, P(MESH) + M1 + C),
    ("mesh_template_skinned", 62, skinned(P(MESH) + M1 + C, 88, BONES, 3)),
    # No context: the render thread draws the context a particle task names.
    ("particles", 63, P(0) + M1 + BLOCK32 + V),
    ("register", 64, P(CTX) + U(0x21)),
    ("reserved65", 65, B(5)),
    ("nop", 66, b""),
]

for label, opcode, payload in cases:
    print(label, opcode, payload.hex())
