#!/usr/bin/env python3
"""Writes the 31 short pieces of the second line's music box as standard MIDI files
(data/music/MIDI_0.mid .. MIDI_30.mid). Each piece is a melody over a bass line, composed
here from a seeded walk over a pentatonic scale, so running the script again gives the same
files."""
import os
import random
import struct
import sys

SCALES = [[0, 2, 4, 7, 9], [0, 3, 5, 7, 10], [0, 2, 5, 7, 9]]
INSTRUMENTS = [0, 4, 11, 13, 24, 40, 46, 68, 71, 73, 79, 88]


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, (value & 0x7F) | 0x80)
        value >>= 7
    return bytes(out)


def track(events):
    """events: (tick, bytes) pairs; returns an MTrk chunk with an end-of-track event."""
    data = b""
    now = 0
    for tick, message in sorted(events, key=lambda e: (e[0], e[1][0] & 0xF0 != 0x80)):
        data += vlq(tick - now) + message
        now = tick
    data += vlq(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def piece(number):
    rnd = random.Random(2010 + number * 37)
    division = 96
    tempo = rnd.choice([400000, 450000, 500000, 600000, 666667])
    scale = SCALES[number % len(SCALES)]
    root = 55 + rnd.randrange(0, 10)
    melody_program = INSTRUMENTS[number % len(INSTRUMENTS)]
    bars = 4 + number % 3
    events = [(0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")),
              (0, bytes([0xC0, melody_program])), (0, bytes([0xC1, 32 + number % 8]))]
    tick = 0
    step = rnd.randrange(0, len(scale))
    for bar in range(bars):
        chord_root = root - 12 + scale[(bar * 2 + number) % len(scale)]
        events.append((tick, bytes([0x91, chord_root, 70])))
        events.append((tick + division * 4 - 4, bytes([0x81, chord_root, 0])))
        beat = 0
        while beat < division * 4:
            length = rnd.choice([division // 2, division, division, division * 3 // 2])
            length = min(length, division * 4 - beat)
            step = max(0, min(len(scale) * 2 - 1, step + rnd.choice([-2, -1, -1, 0, 1, 1, 2])))
            note = root + 12 * (step // len(scale)) + scale[step % len(scale)]
            velocity = 70 + rnd.randrange(0, 30)
            events.append((tick + beat, bytes([0x90, note, velocity])))
            events.append((tick + beat + length - 2, bytes([0x80, note, 0])))
            beat += length
        tick += division * 4
    # The closing note on the root.
    events.append((tick, bytes([0x90, root, 80])))
    events.append((tick + division * 2, bytes([0x80, root, 0])))
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, division)
    return header + track(events)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "music")
    os.makedirs(folder, exist_ok=True)
    for n in range(31):
        with open(os.path.join(folder, "MIDI_%d.mid" % n), "wb") as f:
            f.write(piece(n))


if __name__ == "__main__":
    main()
