#!/usr/bin/env python3
"""Independent model of the diary: its entry order and its saved form.

The saved diary (DiaryBuffer), all numbers little-endian:
  i32 entry slots, then per slot one byte (0 empty, 1 present); a present
  slot continues with its class name and a 0 byte, then the entry's class
  levels in alphabetical order of their class names:
    OstrakDiaryEntry: EventGUID (16 bytes), Flags u32, Day u32,
      DwellerName (name), DwellerGuid (16 bytes), Time (Hours u32, Minutes u32)
    OstrakDiaryEntryPlainText: Title, Description (names)
    OstrakDiaryEntryVisitor: Result u32, VisitName (name)
    OstrakDiaryEntryCombat: OpponentName (name), DwellerInitiated, CloseCombat (bytes)
    OstrakDiaryGroupLeveledParamEntry: CharacterNames (u32 count, names)
    OstrakDiaryEntryBeatAndItemsStolen: CharacterName (name), Value f32
    OstrakDiaryEntryCharacterKilled: CharacterName (name)
    OstrakDiaryEntryItemsStolen: Value f32
    OstrakDiaryEntryGroupCharacterKilled: MoraleEntity u32, CharacterNames (u32 count, names)
    OstrakDiaryLeveledParamEntry: Level u32 (also the wounded, hungry and sick entries)
  i32 characters, then per character the personal record, class version 2:
    u32 0xDEADD00D, u32 2, Name, CustomName (u32 count, u16 units),
    LocalizedName, LocalizedProtectorName, SkillsTxt, DeathNote, Bio, BioLogID,
    PortraitTextureName, PortraitEyesClosedTextureName (names),
    PortraitTextureTileData (4 f32), IsMale (byte), MoraleEntity u32,
    Character GUID (16 bytes), GroupTags (u32 count, names),
    ProtectorsGUIDs (u32 count, 16 bytes each), ChildGUID (16 bytes), IsKid (byte)
  A name is a single 0 byte when empty, else 1, its bytes and a 0 byte.

Usage:
  diary_model.py sort <day begin hour> 'day,hour,minute,priority,id;...'
      prints the ids in the order of the diary's quicksort
  diary_model.py write-plain <file> <guid hex> <flags> <day> <hours> <minutes> <title> <description>
      writes a diary of one plain-text entry and no characters
  diary_model.py parse <file>
      prints one line per slot and per character
  diary_model.py strings <directory>
      writes <directory>/L01n.bin with the diary tests' strings
"""
import struct
import sys


def game_hour(hours, begin):
    return hours + 24 if hours < begin else hours


def compare(a, b, begin):
    if a[0] != b[0]:
        return -1 if a[0] < b[0] else 1
    if a[1] != b[1] or a[2] != b[2]:
        ha, hb = game_hour(a[1], begin), game_hour(b[1], begin)
        if ha == hb:
            return -1 if a[2] < b[2] else 1
        return -1 if ha - begin < hb - begin else 1
    return -1 if a[3] > b[3] else 1


def quicksort(items, low, high, begin):
    while low < high:
        middle = (low + high) // 2
        items[middle], items[high] = items[high], items[middle]
        pivot = items[high]
        store = low
        for i in range(low, high):
            if compare(items[i], pivot, begin) == -1:
                items[i], items[store] = items[store], items[i]
                store += 1
        items[store], items[high] = items[high], items[store]
        quicksort(items, low, store - 1, begin)
        low = store + 1


def name(text):
    if not text:
        return b"\x00"
    return b"\x01" + text.encode() + b"\x00"


def write_plain(path, guid_hex, flags, day, hours, minutes, title, description):
    out = struct.pack("<i", 1) + b"\x01" + b"OstrakDiaryEntryPlainText\x00"
    out += bytes.fromhex(guid_hex) + struct.pack("<II", flags, day) + name("") + bytes(16)
    out += struct.pack("<II", hours, minutes)
    out += name(title) + name(description)
    out += struct.pack("<i", 0)
    with open(path, "wb") as f:
        f.write(out)


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        if self.pos + n > len(self.data):
            raise ValueError("truncated at %d" % self.pos)
        chunk = self.data[self.pos:self.pos + n]
        self.pos += n
        return chunk

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def byte(self):
        return self.take(1)[0]

    def cstr(self):
        end = self.data.index(b"\x00", self.pos)
        text = self.data[self.pos:end].decode()
        self.pos = end + 1
        return text

    def name(self):
        return self.cstr() if self.byte() else ""

    def names(self):
        return [self.name() for _ in range(self.u32())]


def parse(path):
    r = Reader(open(path, "rb").read())
    lines = []
    for _ in range(r.i32()):
        if r.byte() == 0:
            lines.append("empty")
            continue
        cls = r.cstr()
        guid = r.take(16).hex()
        flags, day = r.u32(), r.u32()
        dweller = r.name()
        r.take(16)
        hours, minutes = r.u32(), r.u32()
        head = "%s %s flags=%d day=%d %02d:%02d dweller=%s" % (cls, guid[:8], flags, day, hours, minutes, dweller)
        if cls in ("OstrakDiaryEntryPlainText", "OstrakDiaryEntryQuest"):
            head += " title=%s description=%s" % (r.name(), r.name())
        elif cls == "OstrakDiaryEntryVisitor":
            head += " result=%d visit=%s" % (r.u32(), r.name())
        elif cls == "OstrakDiaryEntryCombat":
            head += " opponent=%s initiated=%d close=%d" % (r.name(), r.byte(), r.byte())
        elif cls == "OstrakDiaryEntryBeatAndItemsStolen":
            head += " character=%s value=%.1f" % (r.name(), struct.unpack("<f", r.take(4))[0])
        elif cls == "OstrakDiaryEntryCharacterKilled":
            head += " character=%s" % r.name()
        elif cls == "OstrakDiaryEntryItemsStolen":
            head += " value=%.1f" % struct.unpack("<f", r.take(4))[0]
        elif cls in ("OstrakDiaryEntryDwellerWounded", "OstrakDiaryEntryDwellerHungry", "OstrakDiaryEntryDwellerSickness"):
            head += " level=%d" % r.u32()
        elif cls == "OstrakDiaryEntryGroupCharacterKilled":
            morale = r.u32()
            head += " morale=%d names=%s" % (morale, ",".join(r.names()))
        elif cls == "OstrakDiaryEntryGroupWounded":
            names = r.names()
            head += " names=%s level=%d" % (",".join(names), r.u32())
        else:
            raise ValueError("no model of " + cls)
        lines.append(head)
    for _ in range(r.i32()):
        marker, version = r.u32(), r.u32()
        if marker != 0xDEADD00D or version != 2:
            raise ValueError("bad record header")
        person = r.name()
        units = [struct.unpack("<H", r.take(2))[0] for _ in range(r.u32())]
        for _ in range(8):
            r.name()
        r.take(16)
        male, morale = r.byte(), r.u32()
        r.take(16)
        tags = r.names()
        protectors = r.u32()
        r.take(16 * protectors)
        child = r.take(16)
        kid = r.byte()
        lines.append("character %s custom=%s male=%d morale=%d tags=%s protectors=%d child=%d kid=%d" % (
            person, "".join(chr(u) for u in units), male, morale, ",".join(tags), protectors,
            1 if any(child) else 0, kid))
    if r.pos != len(r.data):
        raise ValueError("%d bytes left over" % (len(r.data) - r.pos))
    print("\n".join(lines))


def main():
    command = sys.argv[1]
    if command == "sort":
        begin = int(sys.argv[2])
        items = [tuple(int(x) for x in item.split(",")) for item in sys.argv[3].split(";") if item]
        quicksort(items, 0, len(items) - 1, begin)
        sys.stdout.write("".join("%d " % item[4] for item in items))
    elif command == "write-plain":
        write_plain(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]),
                    int(sys.argv[7]), sys.argv[8], sys.argv[9])
    elif command == "parse":
        parse(sys.argv[2])
    elif command == "strings":
        write_strings(sys.argv[2])
    else:
        sys.exit("unknown command " + command)


def write_strings(directory):
    """L01n.bin of the diary tests' strings, through the independent writer."""
    sys.path.insert(0, __import__("os").path.dirname(__file__))
    import l01n_writer
    english = l01n_writer.ENGLISH
    texts = {
        "Log/EndTitle": "The end of ^CharacterName^",
        "Log/ProtectorTitle": "{ms|Father}{fs|Mother} ^CharacterName^ {mr|and his son}{fr|and his daughter}",
        "Log/Trauma": "^CharacterName^ helped ^OtherCharacterName^ {fs|herself}{ms|himself}",
        "Names/Kid": "Kid",
        "Names/Ann": "Ann",
        "Names/AnnProtector": "Mom Ann",
        "Attack/Intro": "Night.",
        "Attack/Weak": "A weak attack",
        "Attack/Strong": "A strong attack",
        "Attack/But": "but",
        "Attack/And": "and",
        "Attack/LowLoss": "little was lost.",
        "Attack/HighLoss": "much was lost.",
        "Attack/Unarmed": "Nobody had a weapon.",
        "Attack/Mixed": "Some had weapons.",
        "Attack/Armed": "All were armed.",
        "Attack/NoneHurt": "Nobody was hurt.",
        "Attack/OneHurt": "^CharacterName^ was {fs|hurt herself}{ms|hurt himself}.",
        "Attack/ManyHurt": " were hurt.",
        "Attack/AndWord": "and",
        "Attack/NoOne": "They found the shelter empty.",
    }
    l01n_writer.STRINGS = [(path, 0, {english: text}, "", "", "", "", 0, 0, 0.0) for path, text in texts.items()]
    with open(directory + "/L01n.bin", "wb") as f:
        f.write(l01n_writer.build("good"))


if __name__ == "__main__":
    main()
