#!/usr/bin/env python3
"""What the sample's radio receiver ("UI/RadioUI") shows in a frame, read
with the independent PNG reader. Places are given in the 1280 x 720 design
space of the panel and scaled to the frame's size.

- display(path): the receiver's light display box under the scale: whether
  it is lit, the dark text pixels left of its rule (what is tuned in: the
  day and station heard in its title row, below them the broadcast or the
  "nothing on this frequency" line) and right of it (the radio log), and
  the dark pixels in its margins (its left and top edge, either side of
  the rule), where no text belongs.
- scale_marks(path): the light pixels of the numbers over the scale and of
  the unit under its end, as a boolean array; the FM and AM bands differ.
"""
import numpy

import ostrak_frame_checks

# The display box's columns inside its margins: the title row and the body
# left of the rule, the log right of it; the margins.
TITLE = (246, 384, 624, 412)
BODY = (246, 412, 624, 560)
RIGHT = (652, 384, 1040, 560)
MARGINS = [(230, 376, 242, 566), (230, 376, 1050, 384), (626, 384, 633, 560), (637, 384, 650, 560)]
# The numbers over the scale, and the unit under its end.
MARKS = [(250, 166, 870, 192), (820, 250, 870, 270)]


def picture(path, cache={}):
    """The frame as a height x width x 3 array of ints, read once."""
    if path not in cache:
        cache[path] = ostrak_frame_checks.colour_frame(path)
    return cache[path]


def part(path, box):
    pixels = picture(path)
    height, width, _ = pixels.shape
    x0, y0, x1, y1 = box
    return pixels[y0 * height // 720:y1 * height // 720, x0 * width // 1280:x1 * width // 1280]


def dark(pixels):
    """Text of the display (near black, or the headers' dark brown)."""
    return pixels.max(axis=2) < 90


def display(path):
    """(lit, title, body, log, in_margins): lit is whether the margins show
    the box's light ground (at least four in five of their pixels); title,
    body and log count the dark text pixels of the left column's title row,
    of the rest of it and of the right column; in_margins counts those of
    the margins."""
    strips = [part(path, box) for box in MARGINS]
    ground = sum(int((s.min(axis=2) > 110).sum()) for s in strips)
    total = sum(s.shape[0] * s.shape[1] for s in strips)
    lit = total > 0 and ground >= 0.8 * total
    return (lit,) + tuple(int(dark(part(path, box)).sum()) for box in (TITLE, BODY, RIGHT)) + (
        sum(int(dark(s).sum()) for s in strips),)


def scale_marks(path):
    """The light pixels of the scale's numbers and unit, one flat array."""
    return numpy.concatenate([(part(path, box).min(axis=2) > 100).ravel() for box in MARKS])


def differ(a, b):
    """The share of the lit pixels of either that only one of them has."""
    union = int((a | b).sum())
    return int((a ^ b).sum()) / union if union else 0.0

