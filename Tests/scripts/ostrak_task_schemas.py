#!/usr/bin/env python3
"""Independent reader of the reflected schemas of the game's order, gamepad,
sensor, go-to and chase tasks, written from the tree data format's tables
alone (struct, little-endian).

  ostrak_task_schemas.py DUMP   -> "ok <class>" a class, or "FAIL <class>: ..."
                                   lines and exit status 1

DUMP, as the test writes it: u32 class count; per class: class name (text,
zero byte), u32 layout signature, u32 size and that many bytes of the compact
binary form of a new node, u32 level count, then per class level from the
most derived up: name, u32 class version, u32 property count, per property:
name, u32 kind, u32 flags, u32 since-version, u32 value-name count and the
value names.

Checks: names, kinds, flags, versions and value names in registration order
against the tables below; the layout CRC and signature recomputed from them
(CRC-32 of crc_reference.py: each property adds kind and flags, then its
name; a level gives CRC ^ each (kind ^ flags) ^ count; the class XORs its
levels); the binary form read value by value in class levels sorted by name
(ignoring case), each new node holding the defaults of the tables.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from crc_reference import crc32  # noqa: E402

DYNARRAY, POLY_ARRAY, FLOAT, INT, UNSIGNED, VECTOR, BOOL, GUID, NAME = 3, 9, 10, 11, 12, 16, 21, 22, 23

# Left out of the compact binary form whatever the caller asks.
NOT_IN_BINARY = 0x4000

MOVE_MODES = ["Walk", "Run", "Slow Walk"]

# (name, kind, flags, default, value names)
NODE = [
    ("GUID", GUID, 0x2, None, []),
    ("Name", NAME, 0x100, "", []),
    ("Interrupted", BOOL, 0x80000, True, []),
    ("Disabled", BOOL, 0x80000, False, []),
    ("Collapsed", BOOL, 0x6002, False, []),
    ("Weight", UNSIGNED, 0x80000, 1, []),
    ("Dev comments", NAME, 0x4100, "", []),
    ("Breakpoint", UNSIGNED, 0x6080, 0, ["None", "Enter", "Exit", "Both"]),
    ("Listeners", POLY_ARRAY, 0x110000, [], []),
    ("BehaviourChildren", POLY_ARRAY, 0, [], []),
]

GO_TO = [
    ("Door Mode", UNSIGNED, 0x80080, 0, ["Leave Open", "Close when previously closed", "Close All"]),
    ("Unlock locked doors", BOOL, 0, False, []),
    ("Move Mode", UNSIGNED, 0x80080, 0, MOVE_MODES),
    ("InstantStop", BOOL, 0, False, []),
    ("PushToTarget", BOOL, 0, False, []),
    ("StopOffset", VECTOR, 0, (0.0, 0.0, 0.0, 0.0), []),
    ("IgnoreMask", UNSIGNED, 0xA0000, 0, []),
    ("MaskCostMultiplier", FLOAT, 0, -1.0, []),
    ("WithItemActionReservation", BOOL, 0, False, []),
    ("WaitForCompletion", BOOL, 0, True, []),
    ("DistanceToStop", FLOAT, 0x80000, 0.0, []),
    ("AvoidEntityTag", NAME, 0x80000, "", []),
    ("AvoidEntityCostMult", FLOAT, 0, 10.0, []),
    ("AvoidWalkingNodeEntityTag", NAME, 0, "", []),
    ("AvoidWalkingNodeCostMult", FLOAT, 0, 10.0, []),
    ("FailOnPathNotFound", BOOL, 0x80000, False, []),
    ("IgnoreWalkingNodeEntityTag", NAME, 0x80000, "", []),
    ("CheckReturnPath", BOOL, 0, False, []),
    ("AdditionalIgnoreWalkingNodeEntityTags", DYNARRAY, 0x80000, [], []),
    ("InheritAllGoToData", BOOL, 0, False, []),
    ("SkipActionExecution", BOOL, 0, False, []),
    ("FailWhenDestinationNotReached", BOOL, 0, False, []),
    ("IgnoreDangerModules", BOOL, 0, False, []),
    ("DistanceFromDwellerToDangerModule", FLOAT, 0, 0.0, []),
    ("RespectReservations", BOOL, 0, False, []),
    ("RespectReservationsWithTarget", BOOL, 0, False, []),
    ("AllowRunOnShortDistances", BOOL, 0, False, []),
]

SENSOR = [
    ("AtLeastVisibleEnemies", INT, 0x80000, 0, []),
    ("MaxDistToVisibleEnemies", FLOAT, 0x80000, -1.0, []),
    ("AtLeastHeardEnemies", INT, 0x80000, 0, []),
    ("MaxDistToHeardEnemies", FLOAT, 0x80000, -1.0, []),
    ("SaveLastHeardPos", BOOL, 0x80000, False, []),
    ("SaveLastSightedPos", BOOL, 0x80000, False, []),
    ("OnlyActiveTargets", BOOL, 0x80000, True, []),
    ("IgnoreCovers", BOOL, 0x80000, False, []),
    ("TargetTag", NAME, 0x80000, "", []),
    ("SoundTag", NAME, 0x80000, "", []),
    ("BreakOnTargetOutOfRange", BOOL, 0x80000, False, []),
    ("FirstTime", BOOL, 0x80000, False, []),
    ("AdditionalTargetTags", DYNARRAY, 0x80000, [], []),
    ("ExcludeTargetTags", DYNARRAY, 0x80000, [], []),
    ("FilterOutDeadBodies", BOOL, 0, True, []),
    ("SaveAsRememberedEntityName", NAME, 0x80000, "", []),
    ("SameGroupAsMine", BOOL, 0, False, []),
    ("FirstTimePerTarget", BOOL, 0x80000, False, []),
]

# class -> its levels from the most derived up: (level name, version, properties)
CLASSES = {
    "BTTaskOstrakEntityGoTo": [("BTTaskOstrakEntityGoTo", 0, GO_TO)],
    "BTTaskOstrakEntityChaseTarget": [("BTTaskOstrakEntityChaseTarget", 0, []),
                                      ("BTTaskOstrakEntityGoTo", 0, GO_TO)],
    "BTTaskOstrakDwellerIsForcedTargetPresentDecorator": [
        ("BTTaskOstrakDwellerIsForcedTargetPresentDecorator", 0, [
            ("Target Type", UNSIGNED, 0x80, 0, ["Shoot", "Close Combat"]),
            ("CheckMoveMode", BOOL, 0, False, []),
            ("AcceptedMoveMode", UNSIGNED, 0x80, 0, MOVE_MODES),
        ])],
    "BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator": [
        ("BTTaskOstrakDwellerIsForcedGoToDestinationPresentDecorator", 0, [])],
    "BTTaskOstrakDwellerIsControlledWithGamepad": [
        ("BTTaskOstrakDwellerIsControlledWithGamepad", 0, [("InvertCondition", BOOL, 0, False, [])])],
    "BTTaskOstrakEntitySensorConditionDecorator": [("BTTaskOstrakEntitySensorConditionDecorator", 0, SENSOR)],
}
for levels in CLASSES.values():
    levels.append(("BehaviourNode", 0, NODE))


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, count):
        if self.at + count > len(self.data):
            raise ValueError("data ends at %d, %d more bytes wanted" % (len(self.data), count))
        chunk = self.data[self.at:self.at + count]
        self.at += count
        return chunk

    def unpack(self, fmt):
        values = struct.unpack("<" + fmt, self.take(struct.calcsize("<" + fmt)))
        return values[0] if len(values) == 1 else values

    def text(self):
        end = self.data.index(b"\x00", self.at)
        value = self.data[self.at:end].decode()
        self.at = end + 1
        return value

    def name(self):
        # 0: the empty name; 1, then the text and a zero byte.
        marker = self.unpack("B")
        if marker == 0:
            return ""
        if marker != 1:
            raise ValueError("name marker %d" % marker)
        return self.text()


def read_value(reader, kind):
    if kind == BOOL:
        byte = reader.unpack("B")
        if byte not in (0, 1):
            raise ValueError("bool byte %d" % byte)
        return byte == 1
    if kind == FLOAT:
        return reader.unpack("f")
    if kind == INT:
        return reader.unpack("i")
    if kind == UNSIGNED:
        return reader.unpack("I")
    if kind == VECTOR:
        return reader.unpack("4f")
    if kind == NAME:
        return reader.name()
    if kind == GUID:
        return reader.take(16)
    if kind == DYNARRAY:
        return [reader.name() for _ in range(reader.unpack("I"))]
    if kind == POLY_ARRAY:
        count = reader.unpack("I")
        if count:
            raise ValueError("a new node holds %d elements" % count)
        return []
    raise ValueError("kind %d" % kind)


def level_crc(properties):
    crc = 0
    for name, kind, flags, _, _ in properties:
        crc = crc32(struct.pack("<II", kind, flags) + name.encode(), crc)
    return crc


def signature(levels):
    value = 0
    for _, _, properties in levels:
        level = level_crc(properties)
        for _, kind, flags, _, _ in properties:
            level ^= kind ^ flags
        value ^= level ^ len(properties)
    return value


def check_class(reader, errors):
    class_name = reader.text()
    stored_signature = reader.unpack("I")
    binary = Reader(reader.take(reader.unpack("I")))
    level_count = reader.unpack("I")
    found = []
    for _ in range(level_count):
        level_name = reader.text()
        version = reader.unpack("I")
        properties = []
        for _ in range(reader.unpack("I")):
            name = reader.text()
            kind, flags, since = reader.unpack("III")
            names = [reader.text() for _ in range(reader.unpack("I"))]
            properties.append((name, kind, flags, since, names))
        found.append((level_name, version, properties))

    expected = CLASSES.get(class_name)
    if expected is None:
        errors.append("unknown class")
        return class_name
    if [level[0] for level in found] != [level[0] for level in expected]:
        errors.append("levels %s" % [level[0] for level in found])
        return class_name
    for (level_name, version, properties), (_, want_version, want) in zip(found, expected):
        if version != want_version:
            errors.append("%s version %d" % (level_name, version))
        if len(properties) != len(want):
            errors.append("%s has %d properties, not %d" % (level_name, len(properties), len(want)))
        for got, (name, kind, flags, _, names) in zip(properties, want):
            if got != (name, kind, flags, 0, names):
                errors.append("%s: %r, not %r" % (level_name, got, (name, kind, flags, 0, names)))

    want_signature = signature(expected)
    if stored_signature != want_signature:
        errors.append("signature %08X, not %08X" % (stored_signature, want_signature))

    # The binary form: levels sorted by name ignoring case, defaults in order.
    for level_name, _, properties in sorted(expected, key=lambda level: level[0].lower()):
        for name, kind, flags, default, _ in properties:
            if flags & NOT_IN_BINARY:
                continue
            value = read_value(binary, kind)
            if default is None:
                continue
            if kind in (FLOAT, VECTOR):
                same = struct.pack("<4f", *(value if kind == VECTOR else (value, 0, 0, 0))) == \
                    struct.pack("<4f", *(default if kind == VECTOR else (default, 0, 0, 0)))
            else:
                same = value == default
            if not same:
                errors.append("%s.%s holds %r, not %r" % (level_name, name, value, default))
    if binary.at != len(binary.data):
        errors.append("%d bytes of the binary form left over" % (len(binary.data) - binary.at))
    return class_name


def main():
    reader = Reader(open(sys.argv[1], "rb").read())
    failed = False
    for _ in range(reader.unpack("I")):
        errors = []
        class_name = check_class(reader, errors)
        if errors:
            failed = True
            for error in errors:
                print("FAIL %s: %s" % (class_name, error))
        else:
            print("ok %s" % class_name)
    if reader.at != len(reader.data):
        print("FAIL: %d bytes left over" % (len(reader.data) - reader.at))
        failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
