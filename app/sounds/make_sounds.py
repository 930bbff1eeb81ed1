#!/usr/bin/env python3
"""Writes the program's two short signal sounds (mono, 16-bit, 22050 Hz)."""
import math
import struct
import wave

RATE = 22050


def tone(path, notes):
    frames = bytearray()
    for freq, seconds in notes:
        count = int(RATE * seconds)
        for i in range(count):
            # Short fade in and out so the notes do not click.
            edge = min(i, count - i, 400) / 400.0
            sample = 0.35 * edge * math.sin(2 * math.pi * freq * i / RATE)
            frames += struct.pack('<h', int(sample * 32767))
    with wave.open(path, 'wb') as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(bytes(frames))


tone('StartSound.wav', [(660, 0.12), (880, 0.18)])
tone('FinishSound.wav', [(880, 0.12), (587, 0.18)])
