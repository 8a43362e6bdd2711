// The 31 sound effects, synthesised: 16-bit mono PCM at 22050 Hz, each made
// from oscillators, noise and filters so that it sounds like what it stands
// for (a jump sweeps up, a gem chimes like a coin, a scream wavers down).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/sound.hpp"
#include "platform/files.hpp"
#include "writers.hpp"

namespace fs = std::filesystem;

namespace assetgen {
namespace {

// Renders each sound effect to float samples, levels it, packs it as a WAV file and writes it out.
// WriteSounds walks kMakers and WaveTable by the same index; a maker builds its samples with
// Render, often through Note or Arpeggio, and layers parts with MixAt. Render calls its function
// once per sample in time order, and the oscillators, filters and noise generators carry state
// from one call to the next. Each voice therefore needs its own objects, stepped exactly once per
// sample.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Samples = std::vector<float>;

// A fixed-seed generator: the same sounds on every build.
struct Noise {
  std::uint32_t state;
  explicit Noise(std::uint32_t seed) : state(seed) {}
  float Next() {
    state = state * 1664525u + 1013904223u;
    // The top 24 of the 32 bits give 0 to 16777215, which a float holds exactly; dividing by 2^23
    // and subtracting 1 maps them to -1 up to just below 1.
    return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
  }
};

double Frac(double x) { return x - std::floor(x); }
float SineAt(double phase) { return static_cast<float>(std::sin(2 * kPi * phase)); }
float SquareAt(double phase, double duty = 0.5) { return Frac(phase) < duty ? 1.0f : -1.0f; }
// Starts at its peak: phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
float TriangleAt(double phase) { return static_cast<float>(4 * std::fabs(Frac(phase) - 0.5) - 1); }
float SawAt(double phase) { return static_cast<float>(2 * Frac(phase) - 1); }

// An oscillator whose frequency may change every sample.
struct Osc {
  double phase = 0;
  // Returns the phase, in cycles, from before the advance, so a sound starts at 0. Adding up small
  // steps keeps the wave unbroken while hz glides; computing hz * t afresh would make the phase
  // jump.
  double Step(double hz) {
    double p = phase;
    phase += hz / kRate;
    return p;
  }
};

// One-pole filter: each step moves y a fraction of the way to x. At 2600 Hz the fraction is about
// 0.52, at 4 Hz about 0.001, so low cutoffs leave noise very faint and callers make up for it with
// large gains.
struct Lowpass {
  float y = 0;
  float Step(float x, double cutoff) {
    float a = static_cast<float>(1 - std::exp(-2 * kPi * cutoff / kRate));
    y += a * (x - y);
    return y;
  }
};

// A band of noise or tone between two cutoffs.
struct Bandpass {
  Lowpass high, low;
  // Both filters must see every sample. What passes below the upper cutoff, less what passes below
  // the lower one, leaves the band between.
  float Step(float x, double from, double to) { return high.Step(x, to) - low.Step(x, from); }
};

int Frames(double seconds) { return static_cast<int>(seconds * kRate); }

// Exponential glide from a to b as u goes 0 .. 1.
double Glide(double a, double b, double u) { return a * std::pow(b / a, u); }

// Attack, then an exponential decay with time constant tau.
float Pluck(double t, double attack, double tau) {
  // With an attack of 0 this branch is never taken, so nothing divides by zero. The peak of 1
  // falls at t == attack; one tau later about 0.37 is left.
  if (t < attack) return static_cast<float>(t / attack);
  return static_cast<float>(std::exp(-(t - attack) / tau));
}

// Rises over `attack`, holds, falls over `release` at the end.
float Gate(double t, double length, double attack, double release) {
  // A zero attack or release switches that ramp off. The lower ramp wins, and the outer max holds
  // the result at 0 past the end. With length 0.7 and release 0.35, t = 0.525 gives 0.5.
  double a = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  double r = release > 0 ? std::min(1.0, (length - t) / release) : 1.0;
  return static_cast<float>(std::max(0.0, std::min(a, r)));
}

Samples Render(double seconds, const std::function<float(double t, double u)>& f) {
  Samples s(static_cast<std::size_t>(Frames(seconds)));
  for (std::size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // u is the fraction of the sound already played; it starts at 0 and stays below 1.
    s[i] = f(t, t / seconds);
  }
  return s;
}

// Adds b into a starting at `at` seconds.
void MixAt(Samples* a, const Samples& b, double at, float gain = 1.0f) {
  std::size_t start = static_cast<std::size_t>(Frames(at));
  // Only ever lengthens a, filling any gap with silence. Overlapping parts simply add and may pass
  // 1; Normalise scales the finished sound.
  if (a->size() < start + b.size()) a->resize(start + b.size(), 0.0f);
  for (std::size_t i = 0; i < b.size(); ++i) (*a)[start + i] += b[i] * gain;
}

// A square or triangle note with a plucked envelope.
Samples Note(double hz, double seconds, double tau, double duty = 0.5, float triangle = 0.0f) {
  Osc o;
  return Render(seconds, [&](double t, double) {
    double p = o.Step(hz);
    float v = SquareAt(p, duty) * (1 - triangle) + TriangleAt(p) * triangle;
    // With a long tau the note is still loud when it stops, so the 10 ms release brings it down
    // and avoids a click.
    return v * Pluck(t, 0.004, tau) * Gate(t, seconds, 0, 0.01);
  });
}

Samples Arpeggio(const std::vector<double>& notes, double step, double last, double duty,
                 float triangle) {
  Samples s;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    bool final = i + 1 == notes.size();
    // Notes before the last ring for one and a half steps, overlapping the next by half a step. In
    // Up, starts are 0, 0.06, 0.12 and 0.18 s; the first three last 0.09 s and the last 0.14 s,
    // 0.32 s in all.
    MixAt(&s, Note(notes[i], final ? last : step * 1.5, final ? last / 3 : step, duty, triangle),
          step * static_cast<double>(i), 0.8f);
  }
  return s;
}

// --- The sounds, in table order ---

Samples CursorMove() { return Note(1320, 0.05, 0.015, 0.25); }

Samples Decide() {
  Samples s = Note(988, 0.07, 0.05);
  MixAt(&s, Note(1319, 0.14, 0.06), 0.06);
  return s;
}

Samples Cancel() {
  Samples s = Note(660, 0.08, 0.05, 0.5, 0.5f);
  MixAt(&s, Note(440, 0.14, 0.06, 0.5, 0.5f), 0.07);
  return s;
}

Samples Error() {
  // A tau far longer than the note keeps the buzz nearly level; the silence from 0.12 to 0.17 s
  // splits it in two.
  Samples s = Note(140, 0.12, 1.0, 0.4);
  MixAt(&s, Note(132, 0.14, 1.0, 0.4), 0.17);
  return s;
}

Samples Clear() {
  // C E G, then a held C with a third below and a vibrato.
  Samples s = Arpeggio({523.25, 659.25, 783.99}, 0.11, 0.11, 0.5, 0.3f);
  Osc top, third;
  Samples held = Render(0.7, [&](double t, double) {
    // One vibrato factor scales both voices, so the interval between them stays constant.
    double vib = 1 + 0.006 * std::sin(2 * kPi * 6 * t);
    float v = SquareAt(top.Step(1046.5 * vib), 0.5) * 0.6f + TriangleAt(third.Step(830.6 * vib)) * 0.4f;
    return v * Gate(t, 0.7, 0.01, 0.35);
  });
  // 0.33 s is where the arpeggio ends: two steps of 0.11 plus a last note of 0.11.
  MixAt(&s, held, 0.33);
  return s;
}

Samples Count() {
  Osc o;
  return Render(0.11, [&](double t, double) {
    double p = o.Step(880);
    return (SineAt(p) * 0.7f + SquareAt(p) * 0.3f) * Gate(t, 0.11, 0.003, 0.03);
  });
}

Samples Sword() {
  Noise n(6);
  Bandpass band;
  return Render(0.2, [&](double t, double u) {
    // Both glides meet at 4000 Hz when u is 0.4, so the sweep has no jump. The band around the
    // centre, 0.7 to 1.4 times it, is one octave wide.
    double centre = u < 0.4 ? Glide(700, 4000, u / 0.4) : Glide(4000, 900, (u - 0.4) / 0.6);
    float v = band.Step(n.Next(), centre * 0.7, centre * 1.4) * 3.0f;
    return v * static_cast<float>(std::sin(kPi * u)) * Gate(t, 0.2, 0.01, 0.02);
  });
}

Samples Jump() {
  Osc o;
  return Render(0.17, [&](double t, double u) {
    return SquareAt(o.Step(Glide(260, 820, u)), 0.5) * Pluck(t, 0.005, 0.12) * Gate(t, 0.17, 0, 0.02);
  });
}

Samples Scream() {
  Osc o;
  Noise n(8);
  Lowpass formant;
  return Render(0.75, [&](double t, double u) {
    double vib = 1 + 0.05 * std::sin(2 * kPi * 7 * t);
    double hz = Glide(950, 480, u) * vib;
    float v = SawAt(o.Step(hz)) + n.Next() * 0.15f;
    return formant.Step(v, 2600) * 1.6f * Gate(t, 0.75, 0.03, 0.25);
  });
}

Samples Damage() {
  Noise n(9);
  Osc o;
  return Render(0.16, [&](double t, double u) {
    // The noise dies within a few hundredths of a second and gives the impact; the falling square
    // carries the rest.
    float hit = n.Next() * static_cast<float>(std::exp(-t / 0.02));
    float thud = SquareAt(o.Step(Glide(190, 80, u)), 0.5) * Pluck(t, 0.002, 0.06);
    return hit * 0.6f + thud * 0.7f;
  });
}

Samples Death() {
  Osc o;
  return Render(0.95, [&](double t, double u) {
    double wobble = 1 + 0.08 * std::sin(2 * kPi * 12 * t);
    return SquareAt(o.Step(Glide(720, 80, u) * wobble), 0.5) * static_cast<float>(1 - u) *
           Gate(t, 0.95, 0.005, 0.02);
  });
}

Samples Shot() {
  Osc o;
  Noise n(11);
  return Render(0.12, [&](double t, double u) {
    float tone = SquareAt(o.Step(Glide(1600, 300, u)), 0.5);
    return (tone * 0.8f + n.Next() * 0.2f) * Pluck(t, 0.002, 0.05);
  });
}

Samples Fire() {
  Noise n(12);
  Noise crackle(13);
  Lowpass roar;
  Osc rumble;
  return Render(0.65, [&](double t, double u) {
    float v = roar.Step(n.Next(), 1200) * 2.0f;
    // Noise is even over -1 to 1, so about 0.75% of samples pass, some 165 a second. The second
    // draw sets the spark's size and sign.
    if (crackle.Next() > 0.985f) v += crackle.Next() * 1.5f;  // sparks
    v += SineAt(rumble.Step(60)) * 0.3f;
    // The power moves the loudest point forward, from the middle to about 31% of the way through.
    return v * static_cast<float>(std::sin(kPi * std::pow(u, 0.6))) * Gate(t, 0.65, 0.02, 0.05);
  });
}

Samples Light() {
  Osc a, b, c;
  return Render(0.75, [&](double t, double) {
    float chord = SineAt(a.Step(1318.5)) + SineAt(b.Step(1760)) * 0.7f + SineAt(c.Step(2637)) * 0.5f;
    float sparkle = 0.75f + 0.25f * SineAt(20 * t);
    return chord * 0.45f * sparkle * Pluck(t, 0.05, 0.3) * Gate(t, 0.75, 0, 0.05);
  });
}

Samples Wind() {
  Noise n(14);
  Lowpass lp, lp2;
  return Render(1.1, [&](double t, double u) {
    // The cutoff cannot drop below 180 Hz, as the first sine is never negative here. It must stay
    // positive: a negative one would make the filter run away.
    double cutoff = 300 + 600 * std::sin(kPi * u) + 120 * std::sin(2 * kPi * 1.7 * t);
    float v = lp2.Step(lp.Step(n.Next(), cutoff), cutoff) * 5.0f;
    return v * static_cast<float>(std::sin(kPi * u));
  });
}

Samples Thunder() {
  Noise n(15);
  Noise gusts(16);
  Lowpass rumble, rumble2, swell;
  return Render(1.6, [&](double t, double) {
    float crack = n.Next() * static_cast<float>(std::exp(-t / 0.05));
    // Draws a second value from n in the same sample, so the body does not repeat the crack's
    // noise. Two low filters in a row leave little signal, hence the gain of 90.
    float body = rumble2.Step(rumble.Step(n.Next(), 220), 160) * 90.0f;
    // Noise filtered at 4 Hz becomes a slow random swell; the clamp below keeps it from silencing
    // the rumble or blowing it up.
    float shape = 0.6f + swell.Step(gusts.Next(), 4) * 30.0f;
    return crack * 0.5f + body * std::clamp(shape, 0.3f, 1.5f) * static_cast<float>(std::exp(-t / 0.9)) *
                              Gate(t, 1.6, 0.03, 0.3);
  });
}

Samples Darkness() {
  Osc a, b;
  Lowpass lp;
  return Render(1.0, [&](double t, double u) {
    double hz = Glide(110, 70, u);
    // The second saw runs 3% sharp, so the pair beats about 3.3 times a second at 110 Hz, slowing
    // to 2.1 at 70 Hz.
    float v = SawAt(a.Step(hz)) + SawAt(b.Step(hz * 1.03));
    return lp.Step(v, 600) * 0.7f * Gate(t, 1.0, 0.25, 0.3);
  });
}

Samples Invisible() {
  Osc o;
  return Render(0.8, [&](double t, double u) {
    float tremolo = 0.5f + 0.5f * SineAt(15 * t);
    // The 1 - u factor already fades to silence, so the gate needs no release.
    return SineAt(o.Step(Glide(400, 2000, u))) * tremolo * static_cast<float>(1 - u) *
           Gate(t, 0.8, 0.02, 0);
  });
}

Samples WarCry() {
  Osc o;
  Noise n(18);
  Bandpass low, high;
  return Render(0.6, [&](double t, double u) {
    // "Hah!": up and down again, an open vowel.
    double contour = u < 0.3 ? Glide(200, 310, u / 0.3) : Glide(310, 230, (u - 0.3) / 0.7);
    double hz = contour * (1 + 0.03 * std::sin(2 * kPi * 6 * t));
    float source = SawAt(o.Step(hz)) + n.Next() * 0.2f;
    // Two fixed bands pick resonances out of the saw while its pitch moves, which is what makes it
    // sound like a voice.
    float vowel = low.Step(source, 500, 900) * 2.5f + high.Step(source, 1000, 1500) * 1.8f;
    return vowel * Gate(t, 0.6, 0.02, 0.2);
  });
}

Samples Up() { return Arpeggio({523.25, 659.25, 783.99, 1046.5}, 0.06, 0.14, 0.25, 0.0f); }

Samples Up2() {
  return Arpeggio({523.25, 659.25, 783.99, 1046.5, 1318.5, 1568, 2093}, 0.055, 0.2, 0.5, 0.4f);
}

Samples Down() { return Arpeggio({1046.5, 783.99, 659.25, 523.25}, 0.06, 0.14, 0.25, 0.0f); }

Samples Down2() {
  Osc o;
  return Render(0.55, [&](double t, double u) {
    double wobble = 1 + 0.04 * std::sin(2 * kPi * 9 * t);
    return (SquareAt(o.Step(Glide(600, 150, u) * wobble), 0.5) * 0.6f) * Gate(t, 0.55, 0.005, 0.1);
  });
}

Samples Recover() {
  Samples s;
  const double notes[] = {783.99, 987.77, 1174.7, 1568};
  for (int i = 0; i < 4; ++i) {
    // A new oscillator for each note starts it at phase 0. Notes of 0.5 s begin 0.09 s apart, so
    // all four ring together before the end at 0.77 s.
    Osc o;
    double hz = notes[i];
    Samples n = Render(0.5, [&](double t, double) {
      return SineAt(o.Step(hz)) * Pluck(t, 0.01, 0.2) * Gate(t, 0.5, 0, 0.05);
    });
    MixAt(&s, n, 0.09 * i, 0.5f);
  }
  return s;
}

Samples Gem() {
  Samples s = Note(987.77, 0.075, 1.0);
  MixAt(&s, Note(1318.5, 0.28, 0.1), 0.07);
  return s;
}

Samples Gem2() {
  Samples s = Arpeggio({1318.5, 1661.2, 1975.5, 2637}, 0.05, 0.3, 0.5, 0.5f);
  Osc shine;
  MixAt(&s, Render(0.45, [&](double t, double) {
          return SineAt(shine.Step(3951)) * 0.25f * Pluck(t, 0.05, 0.12);
        }),
        0.05);
  return s;
}

Samples Switch() {
  Noise n(26);
  // The noise is shared by reference, so the second click continues the sequence and gets a
  // different tick; the oscillator is new in each call.
  auto click = [&n](double hz) {
    Osc o;
    return Render(0.03, [&](double t, double) {
      float tick = t < 0.002 ? n.Next() : 0.0f;
      return tick + SineAt(o.Step(hz)) * Pluck(t, 0.001, 0.008);
    });
  };
  Samples s = click(1000);
  MixAt(&s, click(600), 0.08);
  return s;
}

Samples Message() {
  auto pop = [](double hz) {
    Osc o;
    return Render(0.07, [&](double t, double) {
      return SineAt(o.Step(hz)) * Pluck(t, 0.004, 0.025);
    });
  };
  Samples s = pop(660);
  MixAt(&s, pop(990), 0.07);
  return s;
}

Samples Clink(double tau) {
  Osc a, b, c, d;
  return Render(0.35, [&](double t, double) {
    // The upper partials are about 2.4, 3.7 and 5 times the lowest, not a harmonic series, which
    // gives a metallic ring. All lie below half the sample rate, 11025 Hz.
    float v = SineAt(a.Step(1200)) + SineAt(b.Step(2870)) * 0.7f + SineAt(c.Step(4410)) * 0.5f +
              SineAt(d.Step(6030)) * 0.3f;
    return v * 0.4f * Pluck(t, 0.001, tau);
  });
}

Samples Equip() {
  Samples s = Clink(0.08);
  MixAt(&s, Clink(0.05), 0.09, 0.6f);
  return s;
}

Samples Equip2() {
  Samples s = Clink(0.1);
  Osc o;
  MixAt(&s, Render(0.4, [&](double t, double u) {
          return SineAt(o.Step(Glide(600, 1500, u))) * 0.5f * Gate(t, 0.4, 0.05, 0.15);
        }),
        0.08);
  return s;
}

Samples Scroll() {
  Noise n(30);
  Lowpass lp;
  Osc o;
  return Render(0.05, [&](double t, double) {
    return lp.Step(n.Next(), 2500) * static_cast<float>(std::exp(-t / 0.008)) +
           SineAt(o.Step(300)) * Pluck(t, 0.001, 0.012) * 0.6f;
  });
}

using Maker = Samples (*)();
// The order must match WaveTable, since WriteSounds pairs the two by index. An entry too few would
// still compile and leave a null pointer to be called.
const Maker kMakers[kSoundCount] = {
    CursorMove, Decide, Cancel, Error, Clear,    Count,  Sword,  Jump,    Scream,  Damage, Death,
    Shot,       Fire,   Light,  Wind,  Thunder,  Darkness, Invisible, WarCry, Up,  Up2,    Down,
    Down2,      Recover, Gem,   Gem2,  Switch,   Message, Equip,  Equip2,  Scroll,
};

// To a common peak, and no louder on average than `loudness`, so that a
// sustained square wave does not drown a chime.
void Normalise(Samples* s, float peak, float loudness) {
  float top = 0;
  double energy = 0;
  for (float v : *s) {
    top = std::max(top, std::fabs(v));
    energy += static_cast<double>(v) * v;
  }
  // Silent or empty input stops here, before the divisions by size, peak and rms.
  if (top <= 0) return;
  float rms = static_cast<float>(std::sqrt(energy / static_cast<double>(s->size())));
  // The smaller gain meets both limits. With the 0.8 and 0.35 used here, a full square (peak 1,
  // rms 1) gets 0.35, while a chime with peak 1 and rms 0.2 gets 0.8.
  float gain = std::min(peak / top, loudness / rms);
  for (float& v : *s) v *= gain;
}

void PutLe(std::string* out, std::uint32_t v, int bytes) {
  // Shifting out the lowest byte first gives the little-endian order WAV needs on any host.
  for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string WaveBytes(const Samples& s) {
  std::string data;
  for (float v : s) {
    // The clamp keeps the rounded value within 16 bits: 1 becomes 32767 and -1 becomes -32767.
    auto q = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
    PutLe(&data, static_cast<std::uint16_t>(q), 2);
  }
  std::string f = "RIFF";
  // Counts everything after this field: "WAVE", the fmt chunk's header and 18 bytes, the data
  // header and the samples. For 0.05 s, 1102 samples make 2204 bytes, so the field holds 2242.
  PutLe(&f, static_cast<std::uint32_t>(4 + 8 + 18 + 8 + data.size()), 4);
  f += "WAVEfmt ";
  PutLe(&f, 18, 4);
  PutLe(&f, 1, 2);          // PCM
  PutLe(&f, 1, 2);          // mono
  PutLe(&f, kRate, 4);
  PutLe(&f, kRate * 2, 4);  // bytes a second
  PutLe(&f, 2, 2);          // block
  PutLe(&f, 16, 2);         // bits
  // Length of the extra format data, none; these two bytes make the chunk 18 long instead of 16.
  PutLe(&f, 0, 2);
  f += "data";
  PutLe(&f, static_cast<std::uint32_t>(data.size()), 4);
  return f + data;
}

}  // namespace

bool WriteSounds(const fs::path& root) {
  for (int i = 0; i < kSoundCount; ++i) {
    Samples s = kMakers[i]();
    Normalise(&s, 0.8f, 0.35f);
    std::string bytes = WaveBytes(s);
    // The first failure ends the run, and the files written before it stay on disk.
    if (!WriteBytes(root / plat::ToHostPath(WaveTable[i].Path), bytes.data(), bytes.size())) {
      return false;
    }
  }
  return true;
}

}  // namespace assetgen
