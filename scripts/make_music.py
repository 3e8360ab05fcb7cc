#!/usr/bin/env python3
"""Writes the two music loops as sound recipes: content/sounds/BGM_Home.json and BGM_Battle.json.

The game's sounds are synthesised from recipes at build time (tools/sfx); a music loop is a recipe
whose voices are the notes of a few bars. Each loop is written here as note lists (bars of a chord
progression, a bass line, a melody, drums) so that it can be changed and written again:

    scripts/make_music.py            # writes both recipes
    scripts/make_music.py --check    # fails when a written recipe differs from what this makes

Every note ends inside the loop, so the track joins itself without a click.
"""
import argparse
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOUNDS = os.path.join(ROOT, "content", "sounds")
RATE = 22050

NOTE_INDEX = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9,
              "A#": 10, "B": 11}


def freq(name):
    """'A4' -> 440 Hz; sharps as 'C#4'."""
    pitch, octave = name[:-1], int(name[-1])
    semis = NOTE_INDEX[pitch] + 12 * (octave + 1) - 69
    return round(440.0 * 2 ** (semis / 12.0), 2)


class Track:
    def __init__(self, bpm, beats):
        self.beat = 60.0 / bpm
        self.duration = round(self.beat * beats, 4)
        self.voices = []

    def note(self, start_beat, beats, name, wave, gain, **shape):
        start = round(start_beat * self.beat, 4)
        length = round(beats * self.beat * 0.95, 4)
        length = min(length, round(self.duration - start - 0.005, 4))
        voice = {"wave": wave, "freq": freq(name), "start": start, "length": length, "gain": gain}
        voice.update(shape)
        self.voices.append(voice)

    def hit(self, start_beat, seconds, wave, gain, **shape):
        voice = {"wave": wave, "start": round(start_beat * self.beat, 4), "length": seconds, "gain": gain}
        voice.update(shape)
        self.voices.append(voice)

    def recipe(self, gain, seed):
        return {"rate": RATE, "duration": self.duration, "gain": gain, "seed": seed, "voices": self.voices}


def home():
    """Calm: 100 beats a minute, C – Am – F – G, a soft pad, a walking bass and a bell-like tune."""
    t = Track(bpm=100, beats=16)
    chords = [["C4", "E4", "G4"], ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"]]
    roots = ["C2", "A1", "F1", "G1"]
    fifths = ["G2", "E2", "C2", "D2"]
    for bar, chord in enumerate(chords):
        for name in chord:
            t.note(bar * 4, 4, name, "sine", 0.07, attack=0.35, release=0.5, lowpass=1800)
        t.note(bar * 4, 2, roots[bar], "triangle", 0.22, attack=0.01, decay=0.3, sustain=0.6, release=0.15)
        t.note(bar * 4 + 2, 2, fifths[bar], "triangle", 0.18, attack=0.01, decay=0.3, sustain=0.6, release=0.15)
    tune = [(0, 1, "E5"), (1, 1, "G5"), (2, 1.5, "A5"), (3.5, 0.5, "G5"),
            (4, 1, "E5"), (5, 1, "C5"), (6, 2, "D5"),
            (8, 1, "C5"), (9, 1, "D5"), (10, 1.5, "E5"), (11.5, 0.5, "G5"),
            (12, 1, "D5"), (13, 1, "B4"), (14, 1.5, "C5")]
    for start, beats, name in tune:
        t.note(start, beats, name, "square", 0.06, duty=0.25, attack=0.01, decay=0.25, sustain=0.4,
               release=0.2, lowpass=2400, vibratoRate=5, vibratoDepth=0.004)
    return t.recipe(gain=0.9, seed=11)


def battle():
    """Driving: 132 beats a minute, Am – F – C – G, eighth-note bass, an arpeggio, kick and hats."""
    t = Track(bpm=132, beats=16)
    roots = ["A1", "F1", "C2", "G1"]
    arps = [["A3", "C4", "E4", "A4"], ["F3", "A3", "C4", "F4"], ["C4", "E4", "G4", "C5"],
            ["G3", "B3", "D4", "G4"]]
    for bar in range(4):
        for eighth in range(8):
            t.note(bar * 4 + eighth * 0.5, 0.5, roots[bar], "saw", 0.13, attack=0.005, decay=0.08, sustain=0.5,
                   release=0.04, lowpass=700)
        for sixteenth in range(16):
            name = arps[bar][sixteenth % 4]
            t.note(bar * 4 + sixteenth * 0.25, 0.25, name, "square", 0.035, duty=0.3, attack=0.003,
                   decay=0.05, sustain=0.3, release=0.03, lowpass=3000)
        for beat in range(4):
            t.hit(bar * 4 + beat, 0.14, "sine", 0.5, freq=120, freqEnd=40, sweep="exp", attack=0.002,
                  release=0.1)
            t.hit(bar * 4 + beat + 0.5, 0.05, "noise", 0.09, attack=0.001, release=0.04, lowpass=9000)
    lead = [(0, 1.5, "E5"), (1.5, 0.5, "D5"), (2, 2, "C5"),
            (4, 1.5, "A4"), (5.5, 0.5, "C5"), (6, 2, "F5"),
            (8, 1.5, "E5"), (9.5, 0.5, "G5"), (10, 2, "E5"),
            (12, 1, "D5"), (13, 1, "B4"), (14, 1.5, "D5")]
    for start, beats, name in lead:
        t.note(start, beats, name, "triangle", 0.1, attack=0.01, decay=0.2, sustain=0.6, release=0.12,
               vibratoRate=6, vibratoDepth=0.006)
    return t.recipe(gain=0.85, seed=12)


LOOPS = {"BGM_Home": home, "BGM_Battle": battle}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    stale = []
    for name, make in LOOPS.items():
        text = json.dumps(make(), indent=2) + "\n"
        path = os.path.join(SOUNDS, name + ".json")
        if args.check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
        else:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
    if stale:
        print("music recipes differ from scripts/make_music.py: " + " ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
