#!/usr/bin/env python3
"""Independent writer of behaviour trees in the compact binary form, each
with one versioned task node as its root, written from the data format
alone (struct, little-endian).

  ostrak_task_blobs.py DIR   -> DIR/PlayAnimationV1.bin, PlayAnimationV2.bin,
                                PlayAnimationV3.bin, FindItemV1.bin,
                                IsRunningItemActionV1.bin, SpeakV1.bin,
                                SpeakV2.bin, SpeakV3.bin,
                                AcceptConversationV1.bin, CheckValueV1.bin,
                                FindRandomRoomV1.bin, TurnTowardsPointV1.bin,
                                GetAIConstants.bin, FindAndRunSmartItem.bin

A tree: its name, then the root: a byte with the class name's length, the
name and the node. A node: its class levels sorted by name ignoring case
(the behaviour node's level first here); a versioned level starts with the
marker 0xDEADD00D and the version, or has no marker when written before the
class had a version. Names: 0 for the empty name, else 1, the text and a
zero byte. Arrays of names: u32 count and the names. Arrays of objects:
u32 count, then per element a byte 1, the full class name, a zero byte and
the element's levels. The behaviour node's level leaves out Collapsed, Dev
comments and Breakpoint.
"""
import os
import struct
import sys

MARKER = 0xDEADD00D


def name(text):
    return b"\x00" if not text else b"\x01" + text.encode() + b"\x00"


def names(texts):
    return struct.pack("<I", len(texts)) + b"".join(name(t) for t in texts)


def boolean(value):
    return b"\x01" if value else b"\x00"


def node_level(node_name):
    guid = bytes(range(0x10, 0x20))
    return (guid + name(node_name) + boolean(False) + boolean(True) + struct.pack("<I", 3) +
            struct.pack("<I", 0) + struct.pack("<I", 0))


def version(number):
    return struct.pack("<II", MARKER, number)


def tree(class_name, level):
    return (name("Versioned") + struct.pack("B", len(class_name)) + class_name.encode() +
            node_level("Wave at the door") + level)


def play_animation(number, force=None, special=True):
    body = (name("Wave") + boolean(True) + struct.pack("<f", 2.5) + struct.pack("<I", 2) + boolean(False) +
            boolean(False) + struct.pack("<f", 0.25) + boolean(True))
    if force is not None:
        body += boolean(force)
    body += boolean(special)
    return tree("BTTaskOstrakEntityPlayAnimation", version(number) + body)


def find_item():
    body = (struct.pack("<ff", 5.0, 1.0) + boolean(False) + name("Sit") + boolean(True) + boolean(False) +
            name("Chair") + names(["Broken"]) + boolean(False) + boolean(True) + boolean(True) +
            struct.pack("<I", 6) + struct.pack("<f", 2.0) + names([]) + boolean(True) + boolean(True) +
            struct.pack("<f", 9.0) + boolean(False) + names(["Stool", "Bench"]) + boolean(True))
    return tree("BTTaskOstrakFindItem", version(1) + body)


def find_item_body():
    return (struct.pack("<ff", 5.0, 1.0) + boolean(False) + name("Sit") + boolean(True) + boolean(False) +
            name("Chair") + names(["Broken"]) + boolean(False) + boolean(True) + boolean(True) +
            struct.pack("<I", 6) + struct.pack("<f", 2.0) + names([]) + boolean(True) + boolean(True) +
            struct.pack("<f", 9.0) + boolean(False) + names(["Stool", "Bench"]) + boolean(True))


def speak(number):
    """Texts, Animations, WaitForCompletion, [CanSkip 3], Priority, Localized,
    SpeechClass, Event text, Event texts to fetch, RememberedTargetName,
    TakeTargetAsSpeechTarget, EnableSequencedSpeak, SequencedSpeakWithLoop,
    Delay, [ProtectorRelated 2], [TargetBlockingSpeak 2], [Min Visible Time 3]"""
    body = names(["Hello", "Bye"]) + names(["Wave"]) + boolean(False)
    if number >= 3:
        body += boolean(True)
    body += (struct.pack("<i", 7) + boolean(False) + name("Chatter") + boolean(True) + struct.pack("<I", 2) +
             name("Friend") + boolean(True) + boolean(True) + boolean(True) + struct.pack("<f", 1.5))
    if number >= 2:
        body += boolean(True) + boolean(True)
    if number >= 3:
        body += struct.pack("<f", 4.0)
    return tree("BTTaskOstrakEntitySpeak", version(number) + body)


def accept_conversation_v1():
    body = boolean(False) + boolean(False) + boolean(True) + names(["Nod"]) + boolean(False)
    return tree("BTTaskOstrakEntityAcceptConversation", version(1) + body)


def check_value_v1():
    body = name("Mood") + name("Good") + boolean(True) + boolean(True) + boolean(True)
    return tree("BTTaskOstrakCheckValueDecorator", version(1) + body)


def find_random_room_v1():
    body = (name("Enemy") + struct.pack("<I", 5) + name("Guard") + names(["Dog"]) + names(["Room"]) +
            boolean(True))
    return tree("BTTaskOstrakEntityFindRandomRoom", version(1) + body)


def turn_towards_point_v1():
    return tree("BTTaskOstrakEntityTurnTowardsPoint", version(1) + boolean(False) + boolean(True))


def get_ai_constants():
    # Levels by name: the behaviour node, the change-property decorator
    # (its Speakers) and the task's own, which holds nothing.
    speaker = b"\x01" + b"BehaviourTreePropertySpeaker\x00" + name("Courage") + name("7")
    return tree("BTTaskOstrakEntityGetAIConstantsDecorator", struct.pack("<I", 1) + speaker)


def find_and_run_smart_item():
    # Levels by name: its own (DebugLog, AvoidPreviousItem), then the item
    # search's at version 2 (IgnoreMyProtector last).
    return tree("BTTaskOstrakEntityFindAndRunSmartItem",
                boolean(True) + boolean(False) + version(2) + find_item_body() + boolean(True))


def is_running_item_action():
    body = name("Eat") + name("") + boolean(True) + boolean(False) + names(["Dirty"])
    return tree("BTTaskOstrakEntityIsRunningItemActionDecorator", body)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    blobs = {
        "PlayAnimationV1.bin": play_animation(1),
        "PlayAnimationV2.bin": play_animation(2, force=True, special=False),
        "PlayAnimationV3.bin": play_animation(3, force=True, special=False) + boolean(True),
        "FindItemV1.bin": find_item(),
        "IsRunningItemActionV1.bin": is_running_item_action(),
        "SpeakV1.bin": speak(1),
        "SpeakV2.bin": speak(2),
        "SpeakV3.bin": speak(3),
        "AcceptConversationV1.bin": accept_conversation_v1(),
        "CheckValueV1.bin": check_value_v1(),
        "FindRandomRoomV1.bin": find_random_room_v1(),
        "TurnTowardsPointV1.bin": turn_towards_point_v1(),
        "GetAIConstants.bin": get_ai_constants(),
        "FindAndRunSmartItem.bin": find_and_run_smart_item(),
    }
    for file_name, data in blobs.items():
        with open(os.path.join(out, file_name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
