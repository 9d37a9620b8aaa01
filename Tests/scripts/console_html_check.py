#!/usr/bin/env python3
"""Reads a console HTML log with the standard library's HTML parser and prints
what a reader of the page gets, one item a line, in document order:
  doctype: <declaration>
  meta: <http-equiv> <content>
  title: <text>
  rule: <style rule>            (one per CR LF-ended line of the style sheet)
  h1: <text>
  line: <severity> <channel> <colour> <text>
  foreign: <tag>                 (an element that is none of the log's own)
The marker and colour are "-" when the line has none."""
import sys
from html.parser import HTMLParser


class LogParser(HTMLParser):
    LOG_ELEMENTS = {"html", "head", "meta", "title", "style", "body", "h1", "font", "br", "div"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.out = []
        self._in = None
        self._data = ""
        self._marker = None
        self._colour = None
        self._text = ""
        self._body = False

    def handle_decl(self, decl):
        self.out.append("doctype: " + decl)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag not in self.LOG_ELEMENTS:
            self.out.append("foreign: " + tag)
        if tag in ("title", "style", "h1"):
            self._in = tag
            self._data = ""
        elif tag == "meta":
            self.out.append("meta: %s %s" % (attrs.get("http-equiv"), attrs.get("content")))
        elif tag == "body":
            self._body = True
        elif tag == "font":
            self._colour = attrs.get("color")
        elif tag == "br":
            marker = "%d %d" % tuple(self._marker) if self._marker else "- -"
            self.out.append("line: %s %s %s" % (marker, self._colour or "-", self._text))
            self._marker = None
            self._colour = None
            self._text = ""

    def handle_endtag(self, tag):
        if tag != self._in:
            return
        if tag == "style":
            pieces = self._data.split("\r\n")
            # The sheet opens and each rule ends with CR LF.
            if pieces[0] != "" or pieces[-1] != "":
                self.out.append("rule-format: not CR LF")
            for rule in pieces[1:-1]:
                self.out.append("rule: " + rule)
        else:
            self.out.append("%s: %s" % (tag, self._data))
        self._in = None

    def handle_comment(self, data):
        self._marker = [int(p) for p in data.split()]

    def handle_data(self, data):
        if self._in:
            self._data += data
        elif self._body and data.strip("\r\n"):
            self._text += data


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    parser = LogParser()
    parser.feed(raw.decode("cp1250"))
    parser.close()
    sys.stdout.write("\n".join(parser.out) + "\n")


if __name__ == "__main__":
    main()
