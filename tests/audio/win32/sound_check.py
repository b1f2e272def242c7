#!/usr/bin/env python3
"""Checks a capture of a PulseAudio monitor (raw s16le stereo at 48 kHz) for tones.

  sound_check.py FILE START END [--tone HZ:LEFT:RIGHT ...] [--mono] [--silent] [--from-sound FILE]

START and END are seconds after the first sound in the capture (or in the --from-sound capture,
recorded at the same moment). Each tone's amplitude in each channel is measured over 50 ms windows
(Goertzel at the exact frequency); the median of the windows stands, so that an underrun's inserted
silence does not count. Expected amplitudes are in samples; 0 means absent (under 1 % of full scale
of a quarter-scale tone). --mono asks every frame of the span to have left equal to right; --silent
asks every sample of the span to be 0.
"""
import argparse
import array
import math
import sys

RATE = 48000


def load(path):
    samples = array.array("h")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder != "little":
        samples.byteswap()
    frames = len(samples) // 2
    return samples[0 : 2 * frames : 2], samples[1 : 2 * frames : 2]


def load_mono(data):
    samples = array.array("h")
    samples.frombytes(data)
    if sys.byteorder != "little":
        samples.byteswap()
    return samples


def first_sound(left, right):
    for i in range(len(left)):
        if left[i] != 0 or right[i] != 0:
            return i
    return None


def amplitude(channel, start, count, hertz):
    w = 2 * math.pi * hertz / RATE
    coefficient = 2 * math.cos(w)
    s1 = s2 = 0.0
    for x in channel[start : start + count]:
        s1, s2 = x + coefficient * s1 - s2, s1
    power = s1 * s1 + s2 * s2 - coefficient * s1 * s2
    return 2 * math.sqrt(max(power, 0.0)) / count


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("start", type=float)
    parser.add_argument("end", type=float)
    parser.add_argument("--tone", action="append", default=[])
    parser.add_argument("--mono", action="store_true")
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--from-sound")
    parser.add_argument("--tolerance", type=float, default=0.03)
    args = parser.parse_args()

    left, right = load(args.file)
    if args.from_sound:
        origin = first_sound(*load(args.from_sound))
    else:
        origin = first_sound(left, right)
    if origin is None:
        print(f"{args.file}: no sound at all")
        return 1
    first = origin + int(args.start * RATE)
    last = origin + int(args.end * RATE)
    if last > len(left):
        print(f"{args.file}: the capture ends at {len(left) / RATE:.2f} s, before {last / RATE:.2f} s")
        return 1
    failures = 0
    window = RATE // 20
    for tone in args.tone:
        hertz, want_left, want_right = (float(v) for v in tone.split(":"))
        for name, channel, want in (("left", left, want_left), ("right", right, want_right)):
            got = median([amplitude(channel, at, window, hertz) for at in range(first, last - window + 1, window)])
            if want == 0:
                ok = got < 82
            else:
                ok = abs(got - want) <= want * args.tolerance
            print(f"{args.file}: {hertz:g} Hz {name}: {got:.1f} (expected {want:g}){'' if ok else '  <-- FAILED'}")
            failures += not ok
    if args.mono:
        differing = sum(1 for i in range(first, last) if left[i] != right[i])
        print(f"{args.file}: {differing} frames with left and right apart")
        failures += differing != 0
    if args.silent:
        loud = sum(1 for i in range(first, last) if left[i] != 0 or right[i] != 0)
        print(f"{args.file}: {loud} frames not silent")
        failures += loud != 0
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
