#!/usr/bin/env python3
"""Checks a --speech-dump file against what the controller's sink heard.

  speech_dump_check.py DUMP CAPTURE SCRATCH [sound_check.py's tone arguments ...]

The dump must be a whole 48 kHz 16-bit mono WAV as Python's wave module and sox read it (both giving
the same samples, the header's size matching the file's), hold at least a second, sound as the tone
arguments say (measured 0.1 to 1.0 s after its first sound, in both channels of sox's stereo
conversion), and a stretch of it must be in the capture's left channel sample for sample.
"""
import os
import subprocess
import sys
import wave
from pathlib import Path

import sound_check

RATE = 48000


def main():
    dump, capture, scratch = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    tone_arguments = sys.argv[4:]
    failures = []
    with wave.open(dump, "rb") as w:
        shape = (w.getnchannels(), w.getsampwidth(), w.getframerate())
        frames = w.getnframes()
        data = w.readframes(frames)
    print(f"{dump}: {shape[0]} channel(s), {8 * shape[1]} bits, {shape[2]} Hz, {frames} frames")
    if shape != (1, 2, RATE):
        failures.append(f"the dump is {shape}, not 48 kHz 16-bit mono")
    if os.path.getsize(dump) != 44 + 2 * frames:
        failures.append(f"the header says {frames} frames, the file holds {(os.path.getsize(dump) - 44) // 2}")
    if frames < RATE:
        failures.append(f"only {frames} frames dumped")
    stereo = scratch / "speech-sox.raw"
    subprocess.run(["sox", "-V1", dump, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-c", "2",
                    str(stereo)], check=True)
    left, right = sound_check.load(str(stereo))
    mono = sound_check.load_mono(data)
    if list(left) != list(mono) or list(right) != list(mono):
        failures.append("sox and Python's wave read different samples")
    result = subprocess.run([sys.executable, str(Path(__file__).with_name("sound_check.py")), str(stereo), "0.1",
                             "1.0"] + tone_arguments)
    if result.returncode != 0:
        failures.append("the dump does not sound as it should")
    heard, _ = sound_check.load(capture)
    first = sound_check.first_sound(mono, mono)
    if first is None:
        failures.append("the dump is silent")
    else:
        stretch = list(mono[first + RATE // 10: first + RATE // 10 + 4800])
        found = find(list(heard), stretch)
        print(f"the dump's stretch of {len(stretch)} samples {'is' if found else 'is not'} in {capture}")
        if not found:
            failures.append("the dump's samples are not what the controller's sink played")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


def find(channel, stretch):
    head = stretch[:64]
    for at in range(len(channel) - len(stretch) + 1):
        if channel[at] == head[0] and channel[at: at + 64] == head and channel[at: at + len(stretch)] == stretch:
            return True
    return False


if __name__ == "__main__":
    sys.exit(main())
