#!/usr/bin/env python3
"""L01n.bin of the speech bubble tests, through the independent writer
l01n_writer.py, the UTF-16 length of every text per language, and the
dialogues of the conversation tests through dialogues_writer.py.

  speech_strings.py OUTPUT_DIRECTORY

writes OUTPUT_DIRECTORY/L01n.bin, OUTPUT_DIRECTORY/lengths.txt with one
line "<slot> <path>=<UTF-16 units>" per text, and OUTPUT_DIRECTORY/Dialogues.bin:
"Chat" with the variants Night {Giver, Taker}, Day {Giver} and Calm {Giver},
and "Mono" with one variant of two Giver lines.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dialogues_writer as dw  # noqa: E402
import l01n_writer  # noqa: E402

ENGLISH, POLISH, JAPANESE = l01n_writer.ENGLISH, l01n_writer.POLISH, 6

# Ids by tag folders: G/Night/1 and G/Day/1 carry tags, G/2 does not.
TEXTS = {
    "G/Night/1": {ENGLISH: "It is dark."},
    "G/Day/1": {ENGLISH: "It is bright."},
    "G/2": {ENGLISH: "Nothing to say."},
    "V/G/1": {ENGLISH: "Variant line."},
    "Tagged/Default/1": {ENGLISH: "A default line."},
    "Five/1": {ENGLISH: "one"},
    "Five/2": {ENGLISH: "two"},
    "Five/3": {ENGLISH: "three"},
    "Five/4": {ENGLISH: "four"},
    "Five/5": {ENGLISH: "five"},
    "Solo/1": {ENGLISH: "Alone."},
    # A line naming its listener, and a protector's name.
    "Greet/1": {ENGLISH: "Hello ^CharacterName^."},
    "Names/Dad": {ENGLISH: "Papa"},
    # Texts of one, three and six lines for the bubble's frame.
    "Lines/1": {ENGLISH: "One line"},
    "Lines/3": {ENGLISH: "One\nTwo\nThree"},
    "Lines/6": {ENGLISH: "1\n2\n3\n4\n5\n6"},
    # Twenty UTF-16 units in Polish; the Japanese one holds a character
    # outside the basic plane, two units.
    "Long/1": {POLISH: "Zażółć gęślą jaźń!!!", JAPANESE: "\U00020BB7野家で牛丼を食べた", ENGLISH: "Long line"},
}
# Dialogue lines: twenty units each, a bubble of 4 s at 0.2 s per unit.
LINES = {
    "Chat": [("Night", [("Giver_1", "Giver"), ("Taker_1", "Taker")]), ("Day", [("Giver_1", "Giver")]),
             ("Calm", [("Giver_1", "Giver")])],
    "Mono": [("", [("Giver_1", "Giver"), ("Giver_2", "Giver")])],
}
for dialogue, variants in LINES.items():
    for variant, lines in variants:
        for line, _ in lines:
            TEXTS["/".join(p for p in ("Dialogues", dialogue, variant, line) if p)] = {ENGLISH: "Twenty units of text"}
ANIMATED = {"Five/1": "Talk_Wave"}


def units(text):
    return len(text.encode("utf-16-le")) // 2


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    l01n_writer.STRINGS = [(path, 0, texts, "", "", "", ANIMATED.get(path, ""), 0, 0, 0.0)
                           for path, texts in TEXTS.items()]
    with open(os.path.join(sys.argv[1], "L01n.bin"), "wb") as f:
        f.write(l01n_writer.build("good"))
    dialogues = []
    for dialogue, variants in LINES.items():
        built = []
        for variant, lines in variants:
            paths = [("/".join(p for p in ("Dialogues", dialogue, variant, line) if p), role) for line, role in lines]
            built.append(dw.variant(paths, variant))
        dialogues.append(dw.dialogue(dialogue, built))
    with open(os.path.join(sys.argv[1], "Dialogues.bin"), "wb") as f:
        f.write(dw.system(dialogues))
    with open(os.path.join(sys.argv[1], "lengths.txt"), "w", encoding="utf-8") as f:
        for path, texts in TEXTS.items():
            for slot, text in texts.items():
                f.write("%d %s=%d\n" % (slot, path, units(text)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
