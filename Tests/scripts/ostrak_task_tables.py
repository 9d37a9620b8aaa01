#!/usr/bin/env python3
"""The property tables of the behaviour node, of every game task class (with
the change-property decorator that one of them builds on) and of the
embedded record of the dweller search, as data, and the check of a
registered build against them.

  ostrak_task_tables.py check LISTING [--flip CLASS PROPERTY]
      LISTING, as the test writes it from the registered classes: the same
      rows as the checked-in listing, then per class a row
      "signature<TAB>class<TAB>0x%08X" with its layout signature. Prints "ok"
      and exits 0 when every row equals the checked-in one, in order, and
      every signature equals the one computed here from the checked-in
      tables; otherwise one line per difference and exit status 1. --flip
      toggles one bit of that property's flags in the checked-in tables
      first (the signature must then differ).

  ostrak_task_tables.py xml FILE
      FILE: a tree written in the XML form holding a node of every task
      class of the tables, each with a comment and the editor's fold and
      breakpoint set, the go-to's "Door Mode" set to "Close All" and the
      dweller search given the ranges Hungry 2..4 and Sad -1..3. Prints "ok"
      when each class appears, every node's "Dev comments" is written, no
      "Collapsed" or "Breakpoint" is, "Door Mode" is written "2", the
      smart-item search carries the item search's level (action tag
      "TreeItem") and the ranges are written as entries in order.

The checked-in listing (ostrak_task_tables.tsv) is the tables as data, kept
by hand beside the classes: a change to a class's reflected properties
changes it in the same commit.

Listing rows (tab-separated):
  class    <name>  <base>  <class version>
  prop     <name>  <kind constant>  <flags, 0x%08X>  <since version>  <default as text>
  element  <class>  <property>  <element class>   (checked-in tables only: the
           record class of an array of embedded records)
Defaults as text: bool 0 or 1, float "%.6f", integers and enumerations as
decimal numbers (an enumeration holds the index of its value name), four
floats as four "%.6f" joined by blanks, names as their text, arrays empty,
a generated GUID as "*".

Layout signature (independent of the engine): per class level a CRC-32
(crc_reference.py: polynomial 0x04C11DB7, MSB first, init 0, no final XOR)
continued over each property's kind number and flags (u32 little-endian
each) and then its name, XOR each property's (kind XOR flags) - for an
array of embedded records, the signature of its record class instead - XOR
the number of properties; the class XORs its levels up to the behaviour
node.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from crc_reference import crc32  # noqa: E402

TABLES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ostrak_task_tables.tsv")

# The kind numbers of the reflection system's property kinds.
KIND_NUMBERS = {
    "PROPERTY_DYNARRAY": 3,
    "PROPERTY_DYNARRAY_OF_EMBEDDED_OBJECTS": 8,
    "PROPERTY_DYNARRAY_OF_POLY_OBJECT_POINTERS": 9,
    "PROPERTY_FLOAT": 10,
    "PROPERTY_INT": 11,
    "PROPERTY_UNSIGNED": 12,
    "PROPERTY_VECTOR": 16,
    "PROPERTY_BOOL": 21,
    "PROPERTY_GUID": 22,
    "PROPERTY_NAMESTRING": 23,
}

def read_rows(path):
    with open(path, encoding="utf-8") as f:
        return [tuple(line.rstrip("\n").split("\t")) for line in f if line.strip()]


def classes_of(rows):
    """class name -> (base, [(name, kind number, flags)]), and the element
    class of each array of embedded records: (class, property) -> class"""
    classes, elements, current = {}, {}, None
    for row in rows:
        if row[0] == "class":
            current = row[1]
            classes[current] = (row[2], [])
        elif row[0] == "prop":
            classes[current][1].append((row[1], KIND_NUMBERS[row[2]], int(row[3], 16)))
        elif row[0] == "element":
            elements[(row[1], row[2])] = row[3]
    return classes, elements


def signature(classes, name, elements=None):
    """An array of embedded records adds its element class's signature
    where other properties add kind XOR flags."""
    elements = elements or {}
    value = 0
    while name in classes:
        base, properties = classes[name]
        level = 0
        for prop, kind, flags in properties:
            level = crc32(struct.pack("<II", kind, flags) + prop.encode(), level)
        for prop, kind, flags in properties:
            element = elements.get((name, prop))
            level ^= signature(classes, element, elements) if element else kind ^ flags
        value ^= level ^ len(properties)
        name = base
    return value


def check(listing_path, flip):
    expected = read_rows(TABLES)
    got = read_rows(listing_path)
    problems = []
    table_rows = [r for r in got if r[0] != "signature"]
    expected, element_rows = [r for r in expected if r[0] != "element"], [r for r in expected if r[0] == "element"]
    for i in range(max(len(expected), len(table_rows))):
        want = expected[i] if i < len(expected) else None
        have = table_rows[i] if i < len(table_rows) else None
        if want != have:
            problems.append("row %d: %r, not %r" % (i + 1, have, want))
    classes, elements = classes_of(expected + element_rows)
    if flip:
        cls, prop = flip
        base, properties = classes[cls]
        classes[cls] = (base, [(n, k, f ^ 0x1 if n == prop else f) for n, k, f in properties])
    signed = [r for r in got if r[0] == "signature"]
    if len(signed) != len(classes):
        problems.append("%d signatures for %d classes" % (len(signed), len(classes)))
    for _, name, value in signed:
        want = signature(classes, name, elements) if name in classes else None
        if want is None or int(value, 16) != want:
            problems.append("signature of %s: %s, not %s" % (name, value, "0x%08X" % want if want is not None
                                                             else "a class of the tables"))
    if problems:
        print("\n".join(problems))
        return 1
    print("ok")
    return 0


def check_xml(path):
    import xml.etree.ElementTree as ElementTree
    root = ElementTree.parse(path).getroot()
    # Every class that is a tree node (the embedded record lives inside its
    # task's array).
    expected = [r[1] for r in read_rows(TABLES)
                if r[0] == "class" and r[1] != "BehaviourNode" and r[2] != "RTTIPropertiesBase"]
    written = {e.get("Class") for e in root.iter() if e.get("Class")}
    written |= {e.get("ClassName") for e in root.iter("Properties")}
    problems = ["%s is missing" % c for c in expected if c not in written]
    props = [e for e in root.iter("Prop")]
    comments = [p for p in props if p.get("Name") == "Dev comments"]
    if len(comments) < len(expected):
        problems.append("%d comments for %d nodes" % (len(comments), len(expected)))
    problems += ["%s is written" % p.get("Name") for p in props if p.get("Name") in ("Collapsed", "Breakpoint")]
    go_to = [e for e in root.iter() if e.get("Class") == "BTTaskOstrakEntityGoTo"]
    doors = [p.get("Value") for e in go_to[:1] for p in e.iter("Prop") if p.get("Name") == "Door Mode"]
    if doors != ["2"]:
        problems.append("Door Mode written as %r" % doors)
    # The smart-item search holds the item search's level, with its own
    # default action tag.
    smart = [e for e in root.iter() if e.get("Class") == "BTTaskOstrakEntityFindAndRunSmartItem"]
    levels = [p.get("ClassName") for e in smart[:1] for p in e.findall("Properties")]
    tags = [p.get("Value") for e in smart[:1] for level in e.findall("Properties")
            if level.get("ClassName") == "BTTaskOstrakFindItem" for p in level.findall("Prop")
            if p.get("Name") == "ActionTag"]
    if "BTTaskOstrakFindItem" not in levels or tags != ["TreeItem"]:
        problems.append("smart-item levels %r, action tag %r" % (levels, tags))
    # The dweller search's ranges, one entry each, in order.
    search = [e for e in root.iter() if e.get("Class") == "BTTaskOstrakEntityFindDwellerByParameter"]
    ranges = [[(p.get("Name"), p.get("Value")) for p in entry.iter("Prop")]
              for e in search[:1] for prop in e.iter("Prop") if prop.get("Name") == "Parameters"
              for entry in prop.findall("Entry")]
    if ranges != [[("ParameterName", "Hungry"), ("MinParameterLevel", "2"), ("MaxParameterLevel", "4")],
                  [("ParameterName", "Sad"), ("MinParameterLevel", "-1"), ("MaxParameterLevel", "3")]]:
        problems.append("dweller search ranges %r" % ranges)
    if problems:
        print("\n".join(problems))
        return 1
    print("ok")
    return 0


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "xml":
        return check_xml(args[1])
    if len(args) in (2, 5) and args[0] == "check":
        flip = (args[3], args[4]) if len(args) == 5 and args[2] == "--flip" else None
        if len(args) == 5 and not flip:
            sys.exit(__doc__)
        return check(args[1], flip)
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main())
