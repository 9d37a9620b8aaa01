#!/usr/bin/env python3
"""Reads an XML property file with Python's own parser (a file that is not
well-formed fails with exit code 1) and prints its structure one item a
line, indented by depth, so a test can compare it with what it expects:

  Root                        the document element
    Properties ClassName=B
      Prop Name=Speed Value=1.500000
      Prop Name=Items
        Entry Value=3
        Entry Empty=1

Attributes are printed in document order.

  xml_property_dump.py FILE
"""
import sys
import xml.etree.ElementTree as ElementTree


def dump(element, depth, out):
    parts = [element.tag] + ['%s=%s' % (k, v) for k, v in element.attrib.items()]
    out.append('  ' * depth + ' '.join(parts))
    for child in element:
        dump(child, depth + 1, out)


def main():
    try:
        root = ElementTree.parse(sys.argv[1]).getroot()
    except ElementTree.ParseError as error:
        print('parse error: %s' % error)
        sys.exit(1)
    out = []
    dump(root, 0, out)
    print('\n'.join(out))


if __name__ == '__main__':
    main()
