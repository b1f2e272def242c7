#!/usr/bin/env python3
"""The test title's sound plans and what a capture of them must hold.

  sound_title.py make SCENARIO FOLDER     writes SOUND\\plan.bin and the voices' files into FOLDER
  sound_title.py check SCENARIO CAPTURE FOLDER
                                          checks a capture of the speakers' monitor (s16le stereo)

Each plan starts its voices 0.5 s after the title started the audio (an underrun at a stream's start
inserts silence), and the checks measure from the capture's first sound, allowing inserted silence.
"""
import math
import random
import re
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from make_adpcm_reference import audioop_samples, make_block, sox_samples  # noqa: E402

import sound_check  # noqa: E402

RATE = 48000
PLAY, STOP, DIALOGUE_STOP, GAME_STATE = 1, 2, 3, 4
RACING, PAUSED = 0x20, 0x40
BUFFER = 480


def f32(value):
    return struct.unpack("<I", struct.pack("<f", value))[0]


def step(at, action, slot=0, tag=1, channels=1, rate=RATE, block_align=2, bits=16, flags=0, bins=0, volume=0,
         looping=1, frequency=0, position=(0.0, 0.0, 0.0), dialogue=0, data=b"", read=None, value=0):
    return {"words": [at, action, slot, tag, channels, rate, block_align, bits, flags, bins, volume & 0xFFFFFFFF,
                      looping, frequency, f32(position[0]), f32(position[1]), f32(position[2]), dialogue,
                      len(data), len(data) if read is None else read, value],
            "slot": slot, "dialogue": dialogue, "data": data}


def tone(hertz, seconds=1.0, amplitude=8192, rate=RATE):
    count = int(rate * seconds)
    return struct.pack(f"<{count}h", *(int(amplitude * math.sin(2 * math.pi * hertz * i / rate)) for i in range(count)))


def constant(value, seconds=1.0):
    return struct.pack("<h", value) * int(RATE * seconds)


def decode_blocks(data):
    """audioop's samples of mono Xbox ADPCM blocks (36 bytes: the header, then 32 bytes of codes)."""
    samples = []
    for at in range(0, len(data) - 35, 36):
        block = data[at: at + 36]
        codes = [[]]
        for byte in block[4:]:
            codes[0] += [byte & 15, byte >> 4]
        samples += audioop_samples(block, codes, 1)[0]
    return samples


def sox_decode_blocks(data):
    """sox's samples of the same blocks, wrapped as an IMA ADPCM WAV (the first 64 of each 65)."""
    blocks = [data[at: at + 36] for at in range(0, len(data) - 35, 36)]
    return [s for block in sox_samples(blocks, 1, "sox") for s in block[0]]


def adpcm_blocks():
    """Random mono Xbox ADPCM blocks whose samples stay below the soft knee, with audioop's samples."""
    rng = random.Random(26)
    data, expected = b"", []
    while len(expected) < 64 * 750:  # one second
        block, codes = make_block(rng, 1, rng.randint(0, 24), rng.randint(-4000, 4000), "any")
        samples = audioop_samples(block, codes, 1)[0]
        if max(abs(s) for s in samples) > 26000:
            continue
        data += block
        expected += samples
    return data, expected


def ramp24():
    """A 24 kHz voice of distinct samples, so that every interpolated frame is known."""
    rng = random.Random(24)
    return [rng.randint(-12000, 12000) for _ in range(24000)]


def plan(scenario):
    if scenario == "tones":
        # A sine on the left alone (mix bin 0), one at -6 dB on the right alone (bin 1), and a 3D voice
        # on the listener's +x side, at its minimum distance.
        return [step(500, PLAY, 0, bins=1, data=tone(440)),
                step(500, PLAY, 1, bins=2, volume=-600, data=tone(1000)),
                step(500, PLAY, 2, flags=0x10, position=(1.0, 0.0, 0.0), data=tone(700)),
                step(3000, 0)]
    if scenario == "sum":
        return [step(500, PLAY, 0, data=constant(24576)), step(500, PLAY, 1, data=constant(24576)), step(3000, 0)]
    if scenario == "dialogue-stop":
        # In a race both are stopped at the game's dialogue call site: the effect at once, the line
        # 0.15 s later.
        return [step(400, GAME_STATE, value=RACING),
                step(500, PLAY, 0, bins=1, data=tone(440)),
                step(500, PLAY, 1, bins=2, dialogue=1, data=tone(1000)),
                step(1500, DIALOGUE_STOP, 0),
                step(1500, DIALOGUE_STOP, 1),
                step(2500, 0)]
    if scenario == "pause":
        # A looping line of which one second was read, stopped at its call site with the game paused
        # before the 0.15 s ran out: it plays on to the end of what was read, once.
        return [step(400, GAME_STATE, value=RACING),
                step(500, PLAY, 0, dialogue=1, data=tone(1000, 2.0), read=RATE * 2),
                step(800, DIALOGUE_STOP, 0),
                step(810, GAME_STATE, value=PAUSED),
                step(3000, 0)]
    if scenario == "adpcm":
        data, _ = adpcm_blocks()
        return [step(500, PLAY, 0, tag=0x69, block_align=36, bits=4, data=data), step(3000, 0)]
    if scenario == "24k":
        samples = ramp24()
        return [step(500, PLAY, 0, rate=24000, data=struct.pack(f"<{len(samples)}h", *samples)), step(3000, 0)]
    raise SystemExit(f"no plan {scenario}")


def make(scenario, folder):
    steps = plan(scenario)
    sound = Path(folder) / "SOUND"
    (sound / "EFFECTS").mkdir(parents=True, exist_ok=True)
    (sound / "ENGLISH" / "DIALOG").mkdir(parents=True, exist_ok=True)
    (sound / "plan.bin").write_bytes(b"".join(struct.pack("<20I", *s["words"]) for s in steps))
    for s in steps:
        if s["data"]:
            where = sound / "ENGLISH" / "DIALOG" if s["dialogue"] else sound / "EFFECTS"
            (where / f"v{s['slot']}.pcm").write_bytes(s["data"])


def knee(value):
    a = abs(value)
    if a > 0.8:
        u = (a - 0.8) / 0.2
        a = 0.8 + 0.2 * u / (u + 1)
    return int((-a if value < 0 else a) * 32767)


def sound_span(channel):
    nonzero = [i for i, x in enumerate(channel) if x != 0]
    return (nonzero[0], nonzero[-1]) if nonzero else (None, None)


def matches(channel, expected, tolerance):
    """Finds expected in channel from the first sound on, skipping silence an underrun put in; the
    number of samples that differ by more than tolerance, or None when it never starts."""
    first, _ = sound_span(channel)
    if first is None:
        return None
    # The first frames may blend from silence; line up on the first frame that is itself expected.
    at, k, bad = first, 0, 0
    while k < len(expected) and at < len(channel):
        if channel[at] == 0 and expected[k] != 0:
            at += 1  # inserted silence
            continue
        bad += abs(channel[at] - expected[k]) > tolerance
        at += 1
        k += 1
    return bad + (len(expected) - k)


def step_times(folder):
    """The title's own times of its plan's steps, from the log: step -> ms."""
    times = {}
    log = Path(folder) / "Kerbwick.log"
    text = log.read_text(errors="replace") if log.exists() else ""
    for m in re.finditer(r"\[game\] sound plan: step (\d+) at (\d+) ms", text):
        times[int(m.group(1))] = int(m.group(2))
    return times


def check(scenario, capture, folder):
    left, right = sound_check.load(capture)
    failures = []
    if scenario == "tones":
        origin = sound_check.first_sound(left, right)
        if origin is None:
            return ["no sound"]
        first, last, window = origin + RATE, origin + int(2.5 * RATE), RATE // 20
        want = {("left", 440): 8192, ("right", 440): 0, ("left", 1000): 0, ("right", 1000): 8192 * 10 ** (-0.3),
                ("left", 700): 0, ("right", 700): 8192}
        for (name, hertz), expected in want.items():
            channel = left if name == "left" else right
            got = sound_check.median([sound_check.amplitude(channel, at, window, hertz)
                                      for at in range(first, last - window + 1, window)])
            ok = got < 82 if expected == 0 else abs(got - expected) <= expected * 0.006
            print(f"{hertz} Hz {name}: {got:.1f} (expected {expected:.1f})")
            if not ok:
                failures.append(f"{hertz} Hz on the {name}: {got:.1f}, expected {expected:.1f}")
    elif scenario == "sum":
        expected = knee(2 * 24576 / 32768)
        origin = sound_check.first_sound(left, right)
        span = [x for x in left[origin + RATE: origin + 2 * RATE] + right[origin + RATE: origin + 2 * RATE] if x != 0]
        print(f"expected {expected}; values seen {sorted(set(span))[:5]}")
        if expected != 31310 or not span or any(x != expected for x in span):
            failures.append(f"two voices of 0.75 give {sorted(set(span))[:5]}, expected 31310")
    elif scenario == "dialogue-stop":
        _, effect_end = sound_span(left)
        _, line_end = sound_span(right)
        if effect_end is None or line_end is None:
            return ["no sound on one side"]
        late = line_end - effect_end
        # The two stops are meant at the same moment; on a loaded machine the title may reach the
        # second one later, which its log tells (whole milliseconds on the title's clock).
        apart = step_times(folder).get(4, 0) - step_times(folder).get(3, 0)
        expected = 7200 + apart * RATE // 1000
        print(f"the line ended {late} frames after the effect (the stops {apart} ms apart)")
        if abs(late - expected) > BUFFER + RATE // 1000:
            failures.append(f"the line ended {late} frames after the effect, expected {expected} +- {BUFFER}")
    elif scenario == "pause":
        start, end = sound_span(left)
        if start is None:
            return ["no sound"]
        length = end - start + 1
        print(f"the line played {length} frames")
        if abs(length - RATE) > BUFFER:
            failures.append(f"the line played {length} frames, expected the {RATE} read +- {BUFFER}")
    elif scenario == "adpcm":
        data = (Path(folder) / "SOUND" / "EFFECTS" / "v0.pcm").read_bytes()
        for decoder, samples in (("audioop", decode_blocks(data)), ("sox", sox_decode_blocks(data))):
            expected = [s * 32767 // 32768 if s >= 0 else -((-s * 32767) // 32768) for s in samples]
            for name, channel in (("left", left), ("right", right)):
                bad = matches(channel, expected, 1)
                print(f"{name} against {decoder}: {bad} of {len(expected)} samples off by more than 1")
                if bad is None or bad > 0:
                    failures.append(f"the ADPCM voice on the {name}: {bad} samples off {decoder}'s decode")
    elif scenario == "24k":
        samples = ramp24()
        expected = []
        for i in range(2 * len(samples)):
            a0 = samples[i // 2] / 32768
            a1 = samples[i // 2 + 1] / 32768 if i // 2 + 1 < len(samples) else samples[0] / 32768
            expected.append(knee(a0 + (a1 - a0) * 0.5 * (i % 2)))
        expected = expected[: RATE]  # the first second, before the loop joins
        for name, channel in (("left", left), ("right", right)):
            bad = matches(channel, expected, 1)
            print(f"{name}: {bad} of {len(expected)} frames off by more than 1")
            if bad is None or bad > 0:
                failures.append(f"the 24 kHz voice on the {name}: {bad} frames off")
    return failures


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "make":
        make(sys.argv[2], sys.argv[3])
        return 0
    if len(sys.argv) != 5 or sys.argv[1] != "check":
        raise SystemExit(__doc__)
    failures = check(sys.argv[2], sys.argv[3], sys.argv[4])
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
