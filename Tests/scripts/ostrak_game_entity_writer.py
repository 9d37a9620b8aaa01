#!/usr/bin/env python3
"""Independent writer of the stored forms of the game entity template and
the archetypes configuration, from the format description alone (struct,
little-endian; the template levels of Engine come from template_writer).

  NameString  byte 1, the UTF-8 text, a zero byte; one zero byte when empty
  kind 3      u32 count, then the elements
  kind 7      u32 count, then per element byte 0 (null) or 1 and the object
  kind 8      u32 count, then each record's properties
  kind 9      u32 count, then per element byte 0 (null) or 1, the class name
              and a zero byte, then the object's class levels
  class levels in the order of their names ignoring case

  ostrak_game_entity_writer.py template OUT [CLASS]
      a binary OstrakGameEntityTemplate ("BinaryTemplate" layout: GUID, type
      769, layout signature, block size, block) whose one component is of
      CLASS (default OstrakLootComponentConfig); prints the signature in hex
  ostrak_game_entity_writer.py archetypes OUT
      the solid file "OstrakArchetypesConfig.bin" of the archetype tests
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import template_writer as tw  # noqa: E402

DYNARRAY, POLY = 3, 9
tw.RECORD_CLASSES["OstrakTagEntry"] = [("Tag", tw.NAME, 0, "")]
tw.RECORD_CLASSES["OstrakAIConstantEntry"] = [("Name", tw.NAME, 0, ""), ("Value", tw.NAME, 0, "")]
GAME_ENTITY_TEMPLATE = [
    ("Archetype Name", tw.NAME, 0, ""),
    ("BehaviourTreeName", tw.NAME, 0, ""),
    ("AdditionalBehaviourTreeNames", DYNARRAY, 0, None),
    ("Savable", tw.BOOL, 0, False),
    ("SavableInShelter", tw.BOOL, 0, False),
    ("Components", POLY, 0, None),
    ("AdditionalTags", tw.RECORDS, 0x100000, "OstrakTagEntry"),
    ("DestroyOnDeath", tw.BOOL, 0, False),
    ("AIConstants", tw.RECORDS, 0, "OstrakAIConstantEntry"),
    ("Morale Entity", tw.UNSIGNED, 128, 0),
    ("MinAITickTimeInterval", tw.FLOAT, 0, 0.0),
]
tw.CLASSES["OstrakGameEntityTemplate"] = [("EntityTemplate", tw.ENTITY_TEMPLATE),
                                          ("CompoundTemplate", tw.COMPOUND_TEMPLATE),
                                          ("OstrakGameEntityTemplate", GAME_ENTITY_TEMPLATE)]


def name(text):
    return tw.encode(tw.NAME, text)


def u32(value):
    return struct.pack("<I", value)


def names(values):
    return u32(len(values)) + b"".join(name(v) for v in values)


def poly(elements):
    """elements: [(class name, object bytes) or None]"""
    out = u32(len(elements))
    for element in elements:
        if element is None:
            out += b"\0"
        else:
            out += b"\1" + element[0].encode("utf-8") + b"\0" + element[1]
    return out


def loot_config(lua_class, max_value, items):
    # Levels: OstrakComponentConfig (LuaClassName), OstrakLootComponentConfig
    # (MaxTotalValue, ItemPool of {Name, Tag, Weight}).
    out = name(lua_class)
    out += struct.pack("<f", max_value) + u32(len(items))
    for item_name, tag, weight in items:
        out += name(item_name) + struct.pack("<B", tag) + u32(weight)
    return out


def alpha_config(label):
    # Levels: GameEntityTestAlphaConfig (Label), OstrakComponentConfig (LuaClassName).
    return name(label) + name("")


def bare_config():
    # Level OstrakComponentConfig only (the test class adds no property).
    return name("")


def game_template(component_class):
    component = (component_class, loot_config("LootLua", 25.0, [("Can", 0, 3)]))
    own = (name("Soldierly") + name("Main") + names(["Patrol", "Guard"]) + b"\1" + b"\0" + poly([component]) +
           u32(2) + name("Armed") + name("Tall") + b"\1" + u32(1) + name("Courage") + name("3") + u32(2) +
           struct.pack("<f", 0.5))
    block = b""
    for level, props in sorted(tw.CLASSES["OstrakGameEntityTemplate"], key=lambda l: l[0].lower()):
        if level == "OstrakGameEntityTemplate":
            block += own
            continue
        for prop, kind, _, default in props:
            block += tw.encode(kind, [] if kind == tw.RECORDS else default, default if kind == tw.RECORDS else None)
    magic = tw.magic_of("OstrakGameEntityTemplate")
    guid = bytes.fromhex("5A3E0100000040008000000000000099")
    return guid + struct.pack("<II", 769, magic) + u32(len(block)) + block, magic


def archetype(arch_name, child_of, components, tags, trees):
    return (b"\1" + name(arch_name) + name(child_of) + poly(components) + u32(len(tags)) +
            b"".join(name(t) for t in tags) + names(trees))


def archetypes_file():
    records = [
        archetype("A", "B", [("GameEntityTestAlphaConfig", alpha_config("fromA"))], ["Brave"], ["Patrol"]),
        archetype("B", "", [("GameEntityTestAlphaConfig", alpha_config("fromB")),
                            ("GameEntityTestBareConfig", bare_config())], ["brave", "Calm"], ["Guard", "Idle"]),
        archetype("a", "", [("GameEntityTestOtherBareConfig", bare_config()), None], ["Extra"], []),
        archetype("Loop1", "Loop2", [], ["L1"], []),
        archetype("Loop2", "Loop1", [], ["L2"], []),
    ]
    data = u32(len(records)) + b"".join(records)
    return u32(len(data)) + data


def main():
    command, out = sys.argv[1], sys.argv[2]
    if command == "template":
        data, magic = game_template(sys.argv[3] if len(sys.argv) > 3 else "OstrakLootComponentConfig")
        print("%08x" % magic)
    elif command == "archetypes":
        data = archetypes_file()
    else:
        raise SystemExit("unknown command " + command)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
