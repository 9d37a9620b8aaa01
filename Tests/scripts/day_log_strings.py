#!/usr/bin/env python3
"""L01n.bin of the day-log and NPC speech tests, through the independent
writer l01n_writer.py (English texts).

  day_log_strings.py OUTPUT_DIRECTORY
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import l01n_writer  # noqa: E402

TEXTS = {
    "DayLog/Critical3": "^CharacterName^ is in a bad way.",
    "DayLog/Cleared2": "^CharacterName^ feels better.",
    "DayLog/HungryMain": "^CharacterName^ is hungry.",
    "DayLog/HungryMore": "and hungry",
    "DayLog/WoundedMain": "^CharacterName^ is wounded.",
    "DayLog/WoundedMore": "and wounded",
    "DayLog/TiredMore": "and tired",
    "Talk/Ten": "0123456789",
    "Talk/Twenty": "01234567890123456789",
}


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    english = l01n_writer.ENGLISH
    l01n_writer.STRINGS = [(path, 0, {english: text}, "", "", "", "", 0, 0, 0.0) for path, text in TEXTS.items()]
    with open(os.path.join(sys.argv[1], "L01n.bin"), "wb") as f:
        f.write(l01n_writer.build("good"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
