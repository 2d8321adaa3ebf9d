"""The network system's part of oskarilslots.h: generate_oskaril.py appends
slot_header_text() to the one slot header."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import generate_network  # noqa: E402


def slot_header_text():
    return generate_network.slot_header_text()
