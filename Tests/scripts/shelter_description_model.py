#!/usr/bin/env python3
"""Independent model of the shelter description: the comfort configuration's
two sentence sets written in the compact binary form, the strings they name,
and the title and body that the description rules make of a shelter.

Binary form (little-endian): OstrakComfortConfig is one class level without
version: "Shelter description(One)", "Shelter description(Many)" (each an
OstrakShelterTextDefinition: u32 0xDEADD00D, u32 2, then nine lists and the
stimulant record; version 1, the folder "version1", has no header and no
child list), ComfortEntries (u32 count, 4 i32 each), ComfortClasses
(u32 count), ComfortAddAfterSleepInBed i32. A list is a u32 count and its
records' properties; a name is byte 1, UTF-8, byte 0 (one 0 byte when empty);
a count class is a u32 (0 Invalid, 1 Zero, 2 One, 3 Many).

Rules: household H = dwellers + visitors + away; set One when H < 2, else
Many; gender v = the first dweller's when the set is One, else male. Title:
the opening text of the comfort entry's DepressionLoss and " " (nothing
without an entry). Body: chairs, beds, radio, guitar/Quena, books (each the
first matching text, then " "), closing (as the title), stimulants (coffee
need C, smoke need S: nothing when both 0; else "\\n", then the cigarette
line (variant v) when S > 0 and smokes > 0, the coffee line (variant 0) when
C > 0 and coffee > 0, then one lack line; each line "text number \\n" or
"text \\n"), "\\n" and the defence text (first dweller's gender) and " ", the
child part (adults A = living non-kids + visitors + away; set One when A = 1,
Many when A >= 2; first kid's level of the record's parameter; "\\n\\n" and
the text in the kid's gender). A key the table lacks is written as itself.

  shelter_description_model.py files DIR        DIR/full/common,
      DIR/empty/common (OstrakComfortConfig.bin) and DIR/strings/L01n.bin
  shelter_description_model.py expect CASE.json  title and body as UTF-16LE hex
"""
import json
import os
import re
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import l01n_writer  # noqa: E402

INVALID, ZERO, ONE, MANY = 0, 1, 2, 3
COMFORT = [(0, 4, 1, 65), (5, 20, 4, 65)]  # From, To, DepressionLoss, Threshold


def definitions(prefix):
    p = prefix + '/'
    return {
        'opening': [(p + 'Open/Calm', 0, 2), (p + 'Open/Sad', 3, 10)],
        'chairs': [(p + 'Chairs/Invalid', INVALID, ZERO), (p + 'Chairs/OneNone', ONE, ZERO),
                   (p + 'Chairs/None', ZERO, ZERO), (p + 'Chairs/Armchairs', ZERO, MANY)],
        'beds': [(p + 'Beds/None', ZERO), (p + 'Beds/One', ONE), (p + 'Beds/Many', MANY)],
        'radio': [(p + 'Radio/None', ZERO)],
        'guitar': [(p + 'Guitar/Quena', ONE, ONE), (p + 'Guitar/Plain', ZERO, ONE), (p + 'Guitar/None', ZERO, ZERO)],
        'books': [(p + 'Books/None', 0, 0), (p + 'Books/Few', 1, 5), (p + 'Books/Overlap', 3, 10)],
        'closing': [(p + 'Close/Good', 0, 2), (p + 'Close/Bad', 3, 10)],
        'defence': [(p + 'Defence/Weak', 0, 9), (p + 'Defence/Strong', 10, 100)],
        'stimulants': [p + 'Coffee', p + 'Smoke', p + 'NoCoffee', p + 'NoSmoke', p + 'NoBoth'],
        'child': [(p + 'Child/Hungry', 'Hungry', 2), (p + 'Child/Fine', 'Hungry', 0)],
    }


SETS = {'One': definitions('One'), 'Many': definitions('Many')}
EMPTY = {'opening': [], 'chairs': [], 'beds': [], 'radio': [], 'guitar': [], 'books': [], 'closing': [],
         'defence': [], 'stimulants': ['', '', '', '', ''], 'child': []}
# Keys the string table lacks: written as themselves.
MISSING = {'Many/Defence/Weak', 'One/Radio/None'}


def strings():
    out = {}
    for s in SETS.values():
        for part, records in s.items():
            keys = records if part == 'stimulants' else [r[0] for r in records]
            for key in keys:
                if key not in MISSING:
                    out[key] = key.replace('/', ' ') + '{ms| (he)}{fs| (she)}'
    return out


def name(text):
    return b'\1' + text.encode('utf-8') + b'\0' if text else b'\0'


def u32(v):
    return struct.pack('<I', v)


def i32(v):
    return struct.pack('<i', v)


def text_definition(d, version=2):
    # Version 1 (before the child texts) has no version header.
    out = u32(0xDEADD00D) + u32(2) if version == 2 else b''
    out += u32(len(d['opening'])) + b''.join(name(t) + i32(a) + i32(b) for t, a, b in d['opening'])
    out += u32(len(d['chairs'])) + b''.join(name(t) + u32(a) + u32(b) for t, a, b in d['chairs'])
    out += u32(len(d['beds'])) + b''.join(name(t) + u32(a) for t, a in d['beds'])
    out += u32(len(d['radio'])) + b''.join(name(t) + u32(a) for t, a in d['radio'])
    out += u32(len(d['guitar'])) + b''.join(name(t) + u32(a) + u32(b) for t, a, b in d['guitar'])
    out += u32(len(d['books'])) + b''.join(name(t) + i32(a) + i32(b) for t, a, b in d['books'])
    out += u32(len(d['closing'])) + b''.join(name(t) + i32(a) + i32(b) for t, a, b in d['closing'])
    out += u32(len(d['defence'])) + b''.join(name(t) + i32(a) + i32(b) for t, a, b in d['defence'])
    out += b''.join(name(k) for k in d['stimulants'])
    if version == 1:
        return out
    out += u32(len(d['child'])) + b''.join(name(t) + name(p) + i32(level) for t, p, level in d['child'])
    return out


def comfort_config(one, many, version=2):
    out = text_definition(one, version) + text_definition(many, version)
    out += u32(len(COMFORT)) + b''.join(i32(a) + i32(b) + i32(c) + i32(d) for a, b, c, d in COMFORT)
    out += u32(0) + i32(5)
    return u32(len(out)) + out


def write_files(root):
    for folder, one, many, version in (('full', SETS['One'], SETS['Many'], 2), ('empty', EMPTY, EMPTY, 2),
                                       ('version1', SETS['One'], SETS['Many'], 1)):
        common = os.path.join(root, folder, 'common')
        os.makedirs(common, exist_ok=True)
        with open(os.path.join(common, 'OstrakComfortConfig.bin'), 'wb') as f:
            f.write(comfort_config(one, many, version))
    folder = os.path.join(root, 'strings')
    os.makedirs(folder, exist_ok=True)
    english = l01n_writer.ENGLISH
    l01n_writer.STRINGS = [(key, 0, {english: text}, '', '', '', '', 0, 0, 0.0)
                           for key, text in sorted(strings().items())]
    with open(os.path.join(folder, 'L01n.bin'), 'wb') as f:
        f.write(l01n_writer.build('good'))


def resolve(key, gender):
    if not key:
        return ''
    table = strings()
    if key not in table:
        return key
    text = table[key]
    text = re.sub(r'\{ms\|([^}]*)\}', lambda m: m.group(1) if gender == 0 else '', text)
    return re.sub(r'\{fs\|([^}]*)\}', lambda m: m.group(1) if gender == 1 else '', text)


def count_class(n):
    return ZERO if n < 1 else (ONE if n == 1 else MANY)


def describe(case):
    full = case['config'] == 'full'
    dwellers = case['dwellers']
    others = case['visitors'] + case['away']
    household = len(dwellers) + others
    d = (SETS['One'] if household < 2 else SETS['Many']) if full else EMPTY
    first_gender = (0 if dwellers[0]['male'] else 1) if dwellers else 0
    v = first_gender if full and household < 2 else 0
    tags = case['tags']
    stock = case['stock']
    quena = any(w['name'].lower() == 'quena' for w in dwellers)
    counts = {t: count_class(tags.get(t, 0)) for t in ('Chair', 'Armchair', 'Bed', 'Radio', 'Guitar')}
    counts['Quena'] = ONE if quena else ZERO
    books = stock.get('Book', 0)
    entry = next((e for e in COMFORT if e[0] <= int(case['comfort']) <= e[1]), None)

    def first(records, match):
        return next((r for r in records if match(r)), None)

    def sentence(records, match, gender=v):
        r = first(records, match)
        return (resolve(r[0], gender) if r else '') + ' '

    title = ''
    body = ''
    if entry:
        title = sentence(d['opening'], lambda r: r[1] <= entry[2] <= r[2])
    body += sentence(d['chairs'], lambda r: r[1] == counts['Chair'] and r[2] == counts['Armchair'])
    body += sentence(d['beds'], lambda r: r[1] == counts['Bed'])
    body += sentence(d['radio'], lambda r: r[1] == counts['Radio'])
    body += sentence(d['guitar'], lambda r: r[1] == counts['Quena'] and r[2] == counts['Guitar'])
    body += sentence(d['books'], lambda r: r[1] <= books <= r[2])
    if entry:
        body += sentence(d['closing'], lambda r: r[1] <= entry[2] <= r[2])
    coffee_need = sum(max(w['coffee'], 0) for w in dwellers)
    smoke_need = sum(max(w['smoke'], 0) for w in dwellers)
    if coffee_need or smoke_need:
        body += '\n'
        coffee = stock.get('Coffee', 0)
        smokes = stock.get('Joint', 0) + stock.get('Cigarette', 0) + stock.get('QualityJoint', 0)
        keys = d['stimulants']
        if smoke_need > 0 and smokes > 0:
            body += resolve(keys[1], v) + '%d' % smoke_need + ' \n'
        if coffee_need > 0 and coffee > 0:
            body += resolve(keys[0], 0) + '%d' % coffee_need + ' \n'
        if coffee_need > 0 and coffee == 0 and smoke_need > 0 and smokes == 0:
            body += resolve(keys[4], 0) + ' \n'
        elif smoke_need > 0 and smokes == 0:
            body += resolve(keys[3], 0) + ' \n'
        elif coffee_need > 0 and coffee == 0:
            body += resolve(keys[2], 0) + ' \n'
    body += '\n'
    body += sentence(d['defence'], lambda r: r[1] <= int(case['defence']) <= r[2], first_gender)
    adults = sum(1 for w in dwellers if not w['kid']) + others
    if adults > 0:
        child_set = (SETS['One'] if adults == 1 else SETS['Many']) if full else EMPTY
        kid = next((w for w in dwellers if w['kid']), None)
        if kid:
            r = first(child_set['child'], lambda r: kid['levels'].get(r[1], 0) == r[2])
            if r:
                body += '\n\n' + resolve(r[0], 0 if kid['male'] else 1)
    return title, body


def main():
    if sys.argv[1] == 'files':
        write_files(sys.argv[2])
    elif sys.argv[1] == 'expect':
        with open(sys.argv[2]) as f:
            title, body = describe(json.load(f))
        print(title.encode('utf-16-le').hex())
        print(body.encode('utf-16-le').hex())
    else:
        sys.exit('unknown command ' + sys.argv[1])


if __name__ == '__main__':
    main()
