#!/usr/bin/env python3
"""Writes the seed inputs of the multiplayer packet fuzz target
(Tests/Fuzz/MultiplayerPacketFuzz.cpp): valid datagrams of the loopback
match's wire form and valid worker events, written here with struct from
the wire's description, so that the fuzzer starts inside the records
(entity records, method calls, chat, acknowledgements) rather than at the
datagram's header.

    multiplayer_packet_seeds.py OUT_DIR

An input is a mode byte (bit 0: this side hosts, bit 1: the engine is the
server, bit 2: it is connected), then records of a kind byte (odd: a
datagram for the transport; even: worker event kind // 2 for the engine), a
length byte (the record's bytes divided by four) and the bytes.
"""
import os
import struct
import sys

MAGIC = b"BRMP"
JOIN, ACCEPT, REFUSE, RELIABLE, ACK, DATA, BYE, CHALLENGE, PING = range(1, 10)
BODY_CHAT, BODY_METHOD, BODY_FRAME, BODY_READY, BODY_ENTITY = range(1, 6)
PROTOCOL_VERSION = 2

# Worker events (the engine's event queue).
GAME_HOSTED, GAME_JOINED, DISCONNECTED, JOIN_REQUEST, PLAYER_CONNECTED, PLAYER_READY, RELIABLE_ACK, \
    PLAYER_DISCONNECTED, PLAYER_STALL, PLAYER_RESUME, METHOD_CALL, CHAT, ENTITY_UPDATE, RELEASE_ID, \
    SERVER_FRAME_TIME, LOBBY_UPDATED, LOBBY_JOIN_REQUESTED, LOBBY_GAME_START_REQUEST, LOBBY_ERROR = range(9, 28)

STATE_UPDATE, STATE_DESTROY, STATE_CREATE, STATE_TORNOFF = 1, 2, 4, 8
NO_ENTITY = 4095

ARG_BOOL, ARG_FLOAT, ARG_ENTITY, ARG_VECTOR, ARG_STRING = 1, 2, 3, 4, 5


def method_call(method, arguments):
    """An MPMethodCall: id u8, data[256], argument count u8, 2 padding,
    next data offset u32, eight {type u8, 3 padding, data offset u32}."""
    data = bytearray(256)
    heads = []
    at = 0
    for kind, value in arguments:
        if kind == ARG_BOOL:
            raw = bytes([1 if value else 0])
        elif kind == ARG_FLOAT:
            raw = struct.pack("<f", value)
        elif kind == ARG_ENTITY:
            raw = struct.pack("<H", value)
        elif kind == ARG_VECTOR:
            raw = struct.pack("<4f", *value)
        else:
            raw = bytes([len(value)]) + value
        data[at:at + len(raw)] = raw
        heads.append(struct.pack("<B3xI", kind, at))
        at += len(raw)
    heads += [bytes(8)] * (8 - len(heads))
    return struct.pack("<B", method) + bytes(data) + struct.pack("<B2xI", len(arguments), at) + b"".join(heads)


def entity_wire(mid, flags, stream_bits, template=None, parent=NO_ENTITY, owner=-1, dirty=1):
    """An entity record's wire form: mid u16, flags u8, owned by receiver u8,
    owner i32, dirty u64, break-lerp u64, server-owned u64, stream bits u16,
    [template 16 bytes, parent u16 when created], the stream's bytes."""
    out = struct.pack("<HBBiQQQH", mid, flags, 0, owner, dirty, 0, 0xFFFFFFFFFFFFFFFF, stream_bits)
    if flags & STATE_CREATE:
        out += (template or bytes(range(16))) + struct.pack("<H", parent)
    return out + bytes((i * 37) & 0xFF for i in range((stream_bits + 7) // 8))


def entity_record(mid, flags, time, stream_bits, template=None, parent=NO_ENTITY, owner=-1, dirty=1):
    """The engine's 736-byte EntityUpdateRecord (event 21)."""
    stream = bytes((i * 37) & 0xFF for i in range((stream_bits + 7) // 8))
    data = stream + bytes(256 - len(stream))
    bit_counts = struct.pack("<i", stream_bits) + bytes(63 * 4)
    entity_ids = struct.pack("<H", NO_ENTITY) + bytes(63 * 2)
    properties = data + bit_counts + entity_ids + struct.pack("<iii", 0, (stream_bits + 7) // 8, 1)
    record = struct.pack("<H6xB7xqH", mid, flags, time, 0) + (template or bytes(16)) + \
        struct.pack("<HB3xi4xQQ", parent, 0, owner, dirty, 0) + properties + bytes(4) + \
        struct.pack("<Q", 0xFFFFFFFFFFFFFFFF)
    assert len(record) == 736
    return record


def chat(text, flag=0):
    units = text.encode("utf-16-le")
    return bytes([BODY_CHAT, flag]) + struct.pack("<H", len(units) // 2) + units


def messages(*bodies):
    return b"".join(struct.pack("<H", len(b)) + b for b in bodies)


def fit(bodies):
    """Bodies of one datagram's messages, made a multiple of four bytes long
    (the input's lengths are) by ready messages of three bytes each."""
    bodies = list(bodies)
    while (len(messages(*bodies)) + 9) % 4:
        bodies.append(bytes([BODY_READY]))
    return bodies


def reliable(seq, *bodies):
    return MAGIC + bytes([RELIABLE]) + struct.pack("<I", seq) + messages(*fit(bodies))


def unreliable(*bodies):
    bodies = list(bodies)
    while (len(messages(*bodies)) + 5) % 4:
        bodies.append(bytes([BODY_READY]))
    return MAGIC + bytes([DATA]) + messages(*bodies)


def control(kind, body=b""):
    """A control datagram; those whose readers take a longer body are padded
    to a multiple of four bytes."""
    out = MAGIC + bytes([kind]) + body
    return out + bytes((-len(out)) % 4) if kind in (ACK, BYE, CHALLENGE, PING, REFUSE) else out


def record(kind, raw, last=False):
    """One record of the input. Lengths count in fours: only the input's
    last record may have another length (it runs to the input's end)."""
    assert (last or len(raw) % 4 == 0) and (len(raw) + 3) // 4 < 256, (kind, len(raw))
    return bytes([kind, (len(raw) + 3) // 4]) + raw


def packet(raw, last=False):
    return record(1, raw, last)


def event(kind, payload, last=False):
    return record(kind * 2, payload, last)


def chat_event(kind, name, text, flag=0):
    n = name.encode("utf-16-le") + b"\0\0"
    t = text.encode("utf-16-le") + b"\0\0"
    payload = struct.pack("<III", kind, len(n), len(t)) + n + t + bytes([flag])
    return payload


def seeds():
    template = bytes.fromhex("00112233445566778899aabbccddeeff")
    call = method_call(7, [(ARG_ENTITY, 12), (ARG_FLOAT, 1.5), (ARG_STRING, b"wave"), (ARG_BOOL, True),
                           (ARG_VECTOR, (1.0, 2.0, 3.0, 1.0))])
    out = {}
    # A guest's session: the host's records arrive in order, reliably.
    out["guest_records"] = bytes([4]) + b"".join([
        packet(reliable(0, bytes([BODY_ENTITY]) + entity_wire(5, STATE_CREATE | STATE_UPDATE, 40, template))),
        packet(reliable(1, bytes([BODY_ENTITY]) + entity_wire(5, STATE_UPDATE, 24),
                        bytes([BODY_FRAME]) + struct.pack("<q", 123456))),
        packet(reliable(2, bytes([BODY_ENTITY]) + entity_wire(5, STATE_DESTROY, 0, dirty=0),
                        bytes([BODY_ENTITY]) + entity_wire(6, STATE_UPDATE | STATE_DESTROY | STATE_TORNOFF, 8))),
        packet(reliable(3, chat("Day 2 begins"), bytes([BODY_METHOD]) + struct.pack("<q", 99) + call)),
        packet(control(ACK, struct.pack("<I", 1))),
        packet(control(PING)),
    ])
    # The host's side: a guest's chat, method calls and readiness.
    out["host_guest_messages"] = bytes([7]) + b"".join([
        packet(reliable(0, bytes([BODY_READY]), chat("hello"))),
        packet(reliable(1, bytes([BODY_METHOD]) + struct.pack("<q", 5) + call)),
        packet(unreliable(chat("unreliable line", 1), bytes([BODY_METHOD]) + struct.pack("<q", 6) + call)),
        packet(control(JOIN, struct.pack("<HI", PROTOCOL_VERSION, 0x1234) + b"Guest")),
        packet(control(BYE, struct.pack("<I", 0))),
    ])
    # A joining guest: the challenge, the acceptance, then data.
    out["guest_join"] = bytes([0]) + b"".join([
        packet(control(CHALLENGE, struct.pack("<I", 0xCAFE))),
        packet(control(ACCEPT, b"HostOne")),
        packet(control(REFUSE)),
        packet(reliable(0, bytes([BODY_FRAME]) + struct.pack("<q", 1))),
    ])
    # The engine's events as a client receives them.
    out["client_events"] = bytes([4]) + b"".join([
        event(GAME_JOINED, struct.pack("<I", 0)),
        event(PLAYER_CONNECTED, struct.pack("<I", 1)),
        event(ENTITY_UPDATE, entity_record(9, STATE_CREATE | STATE_UPDATE, 10, 40, template)),
        event(ENTITY_UPDATE, entity_record(9, STATE_UPDATE, 20, 16)),
        event(ENTITY_UPDATE, entity_record(9, STATE_DESTROY, 30, 0, dirty=0)),
        event(METHOD_CALL, struct.pack("<Iq", 1, 40) + call),
        event(SERVER_FRAME_TIME, struct.pack("<qq", 100, 200)),
        event(RELEASE_ID, struct.pack("<I", 9)),
        event(PLAYER_STALL, struct.pack("<I", 1)),
        event(PLAYER_RESUME, struct.pack("<I", 1)),
        event(CHAT, chat_event(1, "Host", "Day 1 begins"), last=True),
    ])
    out["client_disconnected"] = bytes([4]) + event(DISCONNECTED, struct.pack("<I", 3))
    # The engine's events as a server receives them.
    out["server_events"] = bytes([7]) + b"".join([
        event(GAME_HOSTED, struct.pack("<I", 0)),
        event(JOIN_REQUEST, struct.pack("<I", 1)),
        event(PLAYER_CONNECTED, struct.pack("<I", 1)),
        event(PLAYER_READY, struct.pack("<I", 1)),
        event(RELIABLE_ACK, struct.pack("<II", 1, 2)),
        event(METHOD_CALL, struct.pack("<Iq", 1, 50) + call),
        event(LOBBY_UPDATED, b""),
        event(LOBBY_JOIN_REQUESTED, b""),
        event(LOBBY_ERROR, struct.pack("<I", 1)),
        event(PLAYER_DISCONNECTED, struct.pack("<II", 1, 0)),
        event(CHAT, chat_event(2, "Guest", ""), last=True),
    ])
    out["server_game_start"] = bytes([7]) + event(LOBBY_GAME_START_REQUEST, struct.pack("<IiBB", 1, 2, 1, 0), True)
    return out


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, data in sorted(seeds().items()):
        with open(os.path.join(sys.argv[1], name), "wb") as f:
            f.write(data)
        print("%s: %d bytes" % (name, len(data)))


if __name__ == "__main__":
    main()
