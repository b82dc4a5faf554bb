#!/usr/bin/env python3
"""Writes the 21 background-noise loops into Resources/ as small mono MP3 files (<id>.mp3), each a
few seconds of synthesised sound that repeats seamlessly enough for a background bed. Needs lame.
Run from anywhere: python3 tools/make_noise_loops.py   (the build never runs it; the files are committed)"""
import math
import os
import random
import struct
import subprocess
import tempfile
import wave

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Resources")
RATE = 22050
SECONDS = 4
N = RATE * SECONDS


def white(seed):
    rnd = random.Random(seed)
    return [rnd.uniform(-1, 1) for _ in range(N)]


def lowpass(x, a):
    y, out = 0.0, []
    for v in x:
        y += a * (v - y)
        out.append(y)
    return out


def pink(seed):
    # Paul Kellet's economy filter.
    b0 = b1 = b2 = 0.0
    out = []
    for v in white(seed):
        b0 = 0.99765 * b0 + v * 0.0990460
        b1 = 0.96300 * b1 + v * 0.2965164
        b2 = 0.57000 * b2 + v * 1.0526913
        out.append((b0 + b1 + b2 + v * 0.1848) * 0.2)
    return out


def tone(freq, amp=0.3):
    return [amp * math.sin(2 * math.pi * freq * i / RATE) for i in range(N)]


def envelope_clicks(period, length, freq, seed, jitter=0.0):
    rnd = random.Random(seed)
    out = [0.0] * N
    t = 0
    while t < N:
        f = freq * (1 + rnd.uniform(-jitter, jitter))
        for i in range(min(length, N - t)):
            out[t + i] += math.exp(-6 * i / length) * math.sin(2 * math.pi * f * i / RATE)
        t += period
    return out


def droplets(count, seed):
    rnd = random.Random(seed)
    out = [0.0] * N
    for _ in range(count):
        t = rnd.randrange(N)
        f = rnd.uniform(600, 1800)
        length = rnd.randrange(300, 900)
        for i in range(length):
            out[(t + i) % N] += 0.4 * math.exp(-8 * i / length) * math.sin(2 * math.pi * (f + 2 * i) * i / RATE)
    return out


def swell(x, cycles, depth):
    return [v * (1 - depth + depth * (0.5 + 0.5 * math.sin(2 * math.pi * cycles * i / N))) for i, v in enumerate(x)]


def mix(*parts):
    return [sum(p[i] for p in parts) for i in range(N)]


def scale(x, k):
    return [v * k for v in x]


def chirps(seed):
    rnd = random.Random(seed)
    out = [0.0] * N
    for _ in range(10):
        t = rnd.randrange(N)
        f0 = rnd.uniform(2500, 4000)
        length = rnd.randrange(1500, 3500)
        for i in range(length):
            f = f0 + 800 * math.sin(2 * math.pi * 12 * i / RATE)
            out[(t + i) % N] += 0.25 * math.sin(math.pi * i / length) * math.sin(2 * math.pi * f * i / RATE)
    return out


SOUNDS = {
    "rain": lambda: mix(scale(lowpass(white(1), 0.5), 0.5), droplets(160, 2)),
    "forest": lambda: mix(scale(swell(lowpass(white(3), 0.08), 1, 0.5), 1.2), chirps(4)),
    "bubble": lambda: droplets(40, 5),
    "clock": lambda: envelope_clicks(RATE // 2, 400, 2200, 6),
    "stream": lambda: scale(swell(lowpass(white(7), 0.3), 3, 0.3), 0.7),
    "pink_noise": lambda: pink(8),
    "night": lambda: mix(scale(lowpass(white(9), 0.05), 1.5), scale(envelope_clicks(RATE // 8, 700, 4200, 10, 0.05), 0.25)),
    "bon_fire": lambda: mix(scale(lowpass(white(11), 0.06), 1.5), scale(droplets(90, 12), 0.8)),
    "sea_wave": lambda: scale(swell(lowpass(white(13), 0.15), 1, 0.9), 1.1),
    "radio": lambda: mix(scale(white(14), 0.25), tone(50, 0.05)),
    "supermarket": lambda: mix(scale(lowpass(white(15), 0.04), 2.0), scale(envelope_clicks(RATE, 2000, 880, 16), 0.2)),
    "space": lambda: mix(tone(55, 0.25), tone(82.5, 0.15), scale(lowpass(white(17), 0.01), 3)),
    "kettle_boiling": lambda: mix(scale(lowpass(white(18), 0.35), 0.6), droplets(220, 19)),
    "beach": lambda: mix(scale(swell(lowpass(white(20), 0.2), 1, 0.8), 0.9), scale(chirps(21), 0.4)),
    "bird": lambda: chirps(22),
    "fan": lambda: mix(scale(lowpass(white(23), 0.1), 1.2), tone(120, 0.08)),
    "airplane": lambda: mix(scale(lowpass(white(24), 0.03), 3.0), tone(90, 0.1)),
    "wind": lambda: scale(swell(lowpass(white(25), 0.04), 2, 0.8), 3.0),
    "pencil": lambda: scale(swell(lowpass(white(26), 0.7), 8, 1.0), 0.6),
    "white_noise": lambda: scale(white(27), 0.4),
    "hair_dryer": lambda: mix(scale(lowpass(white(28), 0.45), 0.6), tone(230, 0.1)),
}


def fade_loop(x):
    # Cross-fade the last 0.1 s into the first so the loop point does not click.
    k = RATE // 10
    for i in range(k):
        a = i / k
        x[i] = x[i] * a + x[N - k + i] * (1 - a)
    return x[: N - k]


def write_mp3(name, samples):
    peak = max(1e-9, max(abs(v) for v in samples))
    gain = 0.7 / peak
    frames = b"".join(struct.pack("<h", int(max(-1, min(1, v * gain)) * 32767)) for v in samples)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, name + ".wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(frames)
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", "32", "--noreplaygain", wav, os.path.join(OUT, name + ".mp3")],
                       check=True)


def main():
    for name, make in SOUNDS.items():
        write_mp3(name, fade_loop(make()))


if __name__ == "__main__":
    main()
