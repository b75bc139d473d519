// music.cpp -- the two music tracks, written out note by note and played by
// a small chip synthesizer: pulse-wave melody and harmony, a triangle bass,
// fast chord arpeggios and noise drums.
//
// Each track is exactly one loop long. Everything that rings past the end of
// the loop (releases, echoes) is folded back onto its start, so the end runs
// into the beginning without a seam when the game loops the music.
#include <cstdio>
#include <map>
#include <sstream>
#include <thread>

#include "synth.h"

using namespace synth;

namespace {

// ---------------------------------------------------------------------------
// Notation

// A note name such as "C5", "F#4" or "Bb3" as a MIDI number; -1 otherwise.
int noteNumber(const std::string& name)
{
    // Semitones above C. Both tracks are rendered on separate threads and share this table; the
    // language makes its first-use initialisation thread-safe, and it is only read after that.
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    // The step marks "-" and "." are one character long, so they give -1 here; renderSong relies
    // on that to pass over holds and rests.
    if (name.size() < 2 || !base.count(name[0])) return -1;
    int n = base.at(name[0]);
    size_t i = 1;
    // An accidental moves the number without wrapping: "Bb3" is 11 - 1 = 10 within its octave, and
    // the octave is added below.
    if (name[i] == '#') n++, i++;
    else if (name[i] == 'b') n--, i++;
    // A name without an octave, such as "C" or "Bb", is no note.
    if (i >= name.size()) return -1;
    // MIDI numbers C4 as 60, hence the octave plus one: "F#4" gives 12 * 5 + 6 = 66 and "C5" gives
    // 12 * 6 + 0 = 72.
    int octave = name[i] - '0';
    return 12 * (octave + 1) + n;
}

std::vector<std::string> tokens(const std::string& text)
{
    // Splits on whitespace, so extra spaces used to line up a bar do no harm, and combined drum
    // letters such as "kh" stay together as one step.
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string t;
    while (in >> t) out.push_back(t);
    return out;
}

// The steps run root, third, fifth and, for a seventh chord, the seventh. The order matters: the
// bass takes its third from steps[1].
struct Chord {
    int root;                 // pitch class 0..11
    std::vector<int> steps;   // semitones above the root
};

// Expects a name that songProblem has accepted, because an unreadable root would come out as pitch
// class 11 instead of an error.
Chord chordNamed(const std::string& name)
{
    Chord c;
    // Cuts off the root with its accidental and adds an octave so that noteNumber can read it; the
    // octave then drops out in the modulo. "Am" becomes "A4", 69, pitch class 9. On a one-letter
    // name name[1] is the terminating null character, which matches neither accidental.
    c.root = (noteNumber(name.substr(0, name[1] == '#' || name[1] == 'b' ? 2 : 1) + "4") % 12 + 12) % 12;
    // An "m" after the root lowers the third from 4 semitones to 3: "Am" is A, C, E with steps 0,
    // 3, 7, while "E" is E, G#, B with steps 0, 4, 7.
    bool minor = name.find('m') != std::string::npos;
    c.steps = {0, minor ? 3 : 4, 7};
    // The seventh added is the minor one, 10 semitones up, for major and minor chords alike.
    if (name.find('7') != std::string::npos) c.steps.push_back(10);
    return c;
}

// Entry n of every per-bar list describes the same bar, so the lists must have equal lengths.
// songProblem checks this before renderSong indexes them together.
struct Song {
    std::string path, title;
    // Quarter notes per minute; a step is a sixteenth note, four to the beat.
    int bpm;
    std::vector<std::string> chords;    // one per bar
    std::vector<std::string> melody;    // 16 steps per bar
    std::vector<char> harmony;          // 'h' adds a third below the melody in that bar
    std::vector<char> bass;             // bass figure per bar
    std::vector<char> arp;              // arpeggio on ('a') or off ('.')
    std::vector<std::string> drums;     // 16 steps per bar
    // Pulse widths as a fraction of the wave's period. With pulseWidthSweep set, the sweep
    // formulas replace them from a note's first sample on.
    double leadDuty, arpDuty;
    bool pulseWidthSweep;               // lead and arpeggio widths sweep slowly
};

// Bass figures over 16 steps: 1 root, 3 third, 5 fifth, 8 octave, - hold, . rest.
const std::map<char, std::string> bassFigures = {
    {'o', "1 - 8 - 1 - 8 - 1 - 8 - 1 - 8 -"},
    {'h', "1 - - - - - 1 - 5 - - - 1 - - -"},
    {'w', "1 - 1 - 5 - 1 - 8 - 5 - 3 - 5 -"},
    {'s', "1 - . 1 . 1 8 - 1 - . 1 . 1 5 -"},
    {'q', "1 - - - 1 - - - 1 - - - 1 - - -"},
    {'r', "1 1 8 1 1 8 1 8 1 1 8 1 5 1 8 5"},
    {'.', ". . . . . . . . . . . . . . . ."},
};

// ---------------------------------------------------------------------------
// Instruments

enum class Drum { kick, snare, hat, openHat };

// Left and right must have the same length, since place checks its writes against the left buffer
// alone.
struct Mix {
    std::vector<float> left, right;
    size_t loop;   // samples in one loop; the buffers run on past it for tails
};

// Adds a mono sound to the stereo buffers, so overlapping notes sum. Whatever would run past the
// end of the buffers is dropped.
void place(Mix& mix, size_t start, double pan, const std::vector<float>& mono)
{
    // Equal-power panning for pan from -1 (left) to 1 (right): the squares of the two gains add up
    // to 1, so loudness holds as a sound moves. The centre gives 0.707 to both sides; 0.35 gives
    // about 0.49 left and 0.87 right.
    double l = std::cos((pan + 1) * pi / 4), r = std::sin((pan + 1) * pi / 4);
    for (size_t i = 0; i < mono.size() && start + i < mix.left.size(); i++) {
        mix.left[start + i] += static_cast<float>(mono[i] * l);
        mix.right[start + i] += static_cast<float>(mono[i] * r);
    }
}

// Pitch and pulse-width changes are worked out once per this many samples.
constexpr size_t controlStep = 32;

// Plays one melody note, or with soft set one harmony note, which has a square wave, a lower
// filter cutoff and no width sweep, and so sits behind the melody. length is the held time in
// seconds and songTime is the note's start within the song.
std::vector<float> renderLead(const Song& song, double hz, double length, double songTime, bool soft)
{
    const double release = 0.08;
    // The buffer runs six release times, 0.48 s, past the held part so that the note can die away
    // instead of being cut off.
    std::vector<float> out(static_cast<size_t>((length + 6 * release) * rate));
    Envelope envelope(0.004, 0.12, 0.7, release, length);
    Phase phase;
    OnePole tone;
    double f = hz, duty = soft ? 0.5 : song.leadDuty;
    for (size_t i = 0; i < out.size(); i++) {
        if (i % controlStep == 0) {
            double t = i / rate;
            // Vibrato in semitones, 5.5 times a second. It waits 0.14 s and grows to its full 0.18
            // over the next 0.15 s, so short notes stay steady and long ones begin to sing.
            double vibrato = t > 0.14 ? 0.18 * std::sin(2 * pi * 5.5 * (t - 0.14)) * std::min(1.0, (t - 0.14) / 0.15) : 0;
            // Twelve semitones double the frequency. At full depth the factor is 2^(0.18/12),
            // about 1.0105, which takes 880 Hz to about 889 Hz.
            f = hz * std::exp2(vibrato / 12);
            // The sweep follows the song's time rather than the note's, so it carries on from one
            // note to the next instead of restarting. The width moves between 0.12 and 0.44, once
            // around in about 2.9 s.
            if (song.pulseWidthSweep && !soft) duty = 0.28 + 0.16 * std::sin(2 * pi * 0.35 * (songTime + t));
        }
        double v = tone.lowPass(pulse(phase, f, duty), soft ? 2600 : 5200);
        out[i] = static_cast<float>(v * envelope.next());
    }
    return out;
}

std::vector<float> renderBass(double hz, double length)
{
    const double release = 0.03;
    std::vector<float> out(static_cast<size_t>((length + 6 * release) * rate));
    Envelope envelope(0.003, 0.18, 0.65, release, length);
    Phase body, edge;
    OnePole tone;
    for (size_t i = 0; i < out.size(); i++) {
        // The triangle has weak overtones; a quieter square wave at the same pitch, filtered at
        // 900 Hz, adds some so that low notes can still be made out.
        double v = triangle(body, hz) + 0.35 * tone.lowPass(pulse(edge, hz, 0.5), 900);
        out[i] = static_cast<float>(v * envelope.next());
    }
    return out;
}

// One bar of a chord played as a fast arpeggio, re-struck every eighth note.
std::vector<float> renderArp(const Song& song, const Chord& chord, double barSeconds, double songTime)
{
    std::vector<int> notes;
    int root = 60 + chord.root;
    if (root > 66) root -= 12;   // keep the chords between F#3 and F5
    for (int s : chord.steps) notes.push_back(root + s);
    // The root an octave up closes the pattern, so a triad cycles through four notes and a seventh
    // chord through five. For G the root 67 drops to 55, and the notes are 55, 59, 62, 67.
    notes.push_back(root + 12);
    std::vector<double> pitches;
    for (int n : notes) pitches.push_back(midiToHz(n));
    const size_t tick = static_cast<size_t>(rate / 30);   // one arpeggio note every two video frames
    const size_t barSamples = static_cast<size_t>(barSeconds * rate), eighth = barSamples / 8;
    // The extra 0.1 s holds the fade after the bar and overlaps the start of the next one. It is
    // five of the fade's 0.02 s time constants, enough to bring the level below one percent.
    std::vector<float> out(barSamples + static_cast<size_t>(0.1 * rate));
    Phase phase;
    OnePole tone;
    // Factors applied once per sample: the strike falls to 1/e in 0.07 s and the tail in 0.02 s.
    const double strikeStep = std::exp(-1 / (0.07 * rate)), endStep = std::exp(-1 / (0.02 * rate));
    double strike = 1, tailLevel = 1, duty = song.arpDuty;
    for (size_t i = 0; i < out.size(); i++) {
        if (song.pulseWidthSweep && i % controlStep == 0) duty = 0.12 + 0.1 * std::sin(2 * pi * 0.21 * (songTime + i / rate));
        // The chord tone changes with the tick while the phase carries on, so the wave is not
        // restarted at every change.
        size_t which = (i / tick) % notes.size();
        double v = tone.lowPass(pulse(phase, pitches[which], duty), 4200);
        strike = (i % eighth == 0) ? 1 : strike * strikeStep;
        if (i >= barSamples) tailLevel *= endStep;
        // The strike shapes just over half of the level, so the chord pulses but never drops below
        // 0.45 within the bar. At 140 bpm an eighth lasts 0.214 s, and the level falls from 1 to
        // about 0.48 before the next strike.
        out[i] = static_cast<float>(v * (0.45 + 0.55 * strike) * tailLevel);
    }
    return out;
}

// Renders one hit at full level; renderSong applies the gain. The fixed seed gives the same noise
// on every run, which keeps the output files repeatable.
std::vector<float> renderDrum(Drum kind, uint64_t seed)
{
    Noise noise(seed);
    Phase body;
    OnePole lowCut, highCut;
    StateVariable ring;
    double seconds = kind == Drum::kick ? 0.3 : kind == Drum::snare ? 0.22 : kind == Drum::openHat ? 0.26 : 0.06;
    std::vector<float> out(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < out.size(); i++) {
        double t = i / rate;
        double v = 0;
        switch (kind) {
        case Drum::kick:
            v = sine(body, glide(t, 150, 46, 0.07)) * pluck(t, 0.001, 0.16);
            v += lowCut.lowPass(noise.next(), 1500) * pluck(t, 0.0005, 0.004) * 0.8;
            break;
        case Drum::snare:
            // The filter has to be stepped before its band output is read on the next line, or the
            // snare would use the previous sample's value.
            ring.step(noise.next(), 1900, 0.9);
            v = ring.band * pluck(t, 0.001, 0.07) * 0.9 + triangle(body, glide(t, 240, 170, 0.05)) * pluck(t, 0.001, 0.04) * 0.6;
            break;
        case Drum::hat:
        case Drum::openHat:
            // Closed and open hats are the same filtered noise; they differ in decay time and in
            // the buffer length chosen above.
            v = highCut.highPass(noise.next(), 7000) * pluck(t, 0.0005, kind == Drum::hat ? 0.014 : 0.08);
            break;
        default:
            break;
        }
        // Drum hits are short; fade their very end so none of them clicks.
        double fromEnd = (out.size() - 1 - i) / rate;
        // A straight ramp over the last 4 ms: half level 2 ms before the end, exactly zero at the
        // last sample.
        if (fromEnd < 0.004) v *= fromEnd / 0.004;
        out[i] = static_cast<float>(v);
    }
    return out;
}

// A third below `note` that belongs to the chord, else a scale-like third.
int thirdBelow(int note, const Chord& chord)
{
    // Tries the minor third before the major one. For E5 (76) over C, 73 is not in the chord but
    // 72 is, so the harmony sings C5.
    for (int down : {3, 4}) {
        int candidate = note - down;
        // The pitch class relative to the chord's root. C++ keeps the sign of a negative
        // remainder, so 12 is added before the second modulo to land in 0..11.
        int pc = ((candidate - chord.root) % 12 + 12) % 12;
        for (int s : chord.steps) {
            if (s % 12 == pc) return candidate;
        }
    }
    // Reached when neither third is a chord tone. F5 (77) over C is such a case: 74 and 73 both
    // fail above, and here 74, a D, is taken as a white key.
    for (int down : {3, 4}) {
        int pc = ((note - down) % 12 + 12) % 12;
        // Stay on white keys of C major / A minor, and on G# over an E chord.
        bool white = pc == 0 || pc == 2 || pc == 4 || pc == 5 || pc == 7 || pc == 9 || pc == 11;
        if (white || (pc == 8 && chord.root == 4)) return note - down;
    }
    return note - 3;
}

// ---------------------------------------------------------------------------

// What is wrong with a song's notation, or "" when nothing is: every bar has
// a chord, a melody, harmony, bass, arpeggio and drum entry, and every bar of
// steps has exactly 16 valid steps.
std::string songProblem(const Song& song)
{
    const size_t bars = song.chords.size();
    // Comes first because the loop below indexes all the lists by the number of chords.
    if (song.melody.size() != bars || song.harmony.size() != bars || song.bass.size() != bars ||
        song.arp.size() != bars || song.drums.size() != bars)
        return "the parts do not all have " + std::to_string(bars) + " bars";
    for (size_t bar = 0; bar < bars; bar++) {
        // Bars are counted from 1 in the messages, as a person reading the score would count them.
        std::string where = " in bar " + std::to_string(bar + 1);
        std::vector<std::string> steps = tokens(song.melody[bar]), hits = tokens(song.drums[bar]);
        if (steps.size() != 16) return "melody has " + std::to_string(steps.size()) + " steps" + where;
        if (hits.size() != 16) return "drums have " + std::to_string(hits.size()) + " steps" + where;
        for (const std::string& s : steps) {
            if (s != "-" && s != "." && noteNumber(s) < 0) return "\"" + s + "\" is not a note" + where;
        }
        // renderSong looks the figure up with at(), which throws on an unknown letter; this check
        // turns that into a message. Harmony and arpeggio letters need no check, as anything but
        // 'h' or 'a' simply means off.
        if (!bassFigures.count(song.bass[bar])) return "unknown bass figure" + where;
        // Reads the root letter only; an empty chord name fails here too.
        if (noteNumber(song.chords[bar].substr(0, 1) + "4") < 0) return "unknown chord" + where;
    }
    return "";
}

// Returns the finished loop as interleaved stereo, or an empty vector when the notation is wrong.
// main then skips the encoding, and its save step refuses the empty file, so the program ends with
// an error status.
std::vector<float> renderSong(const Song& song)
{
    std::string problem = songProblem(song);
    if (!problem.empty()) {
        std::fprintf(stderr, "vokri_media: %s: %s\n", song.path.c_str(), problem.c_str());
        return {};
    }
    // Rounded to whole samples so that every step has the same length and bars cannot drift apart.
    // At 44100 samples a second, 140 bpm gives 4725 and 150 bpm gives 4410. All later times are
    // derived from this rounded value, not from the bpm.
    const size_t stepSamples = static_cast<size_t>(std::lround(rate * 60 / song.bpm / 4));
    const size_t bars = song.chords.size();
    Mix mix;
    mix.loop = bars * 16 * stepSamples;
    // Must outlast the longest ringing. The sixth echo comes 18 steps late, 1.93 s at 140 bpm, and
    // a lead note rings up to 0.48 s more. A much slower song would need a longer tail.
    const size_t tail = static_cast<size_t>(3 * rate);
    mix.left.assign(mix.loop + tail, 0);
    mix.right.assign(mix.loop + tail, 0);
    std::vector<float> leadLeft(mix.loop + tail, 0), leadRight(mix.loop + tail, 0);
    // Melody and harmony are gathered on their own bus so that the echo further down can be fed
    // from them without the bass, arpeggio and drums.
    Mix leadBus{std::move(leadLeft), std::move(leadRight), mix.loop};
    const double stepSeconds = static_cast<double>(stepSamples) / rate;

    std::map<int, std::vector<float>> drumKit;
    const Drum kit[] = {Drum::kick, Drum::snare, Drum::hat, Drum::openHat};
    // Each drum is rendered once and reused for all its hits. The keys 0 to 3 follow the order of
    // kit and must match the letter mapping in the drum section.
    for (int k = 0; k < 4; k++) drumKit[k] = renderDrum(kit[k], 900 + k);

    for (size_t bar = 0; bar < bars; bar++) {
        Chord chord = chordNamed(song.chords[bar]);
        size_t barStart = bar * 16 * stepSamples;
        double barTime = static_cast<double>(barStart) / rate;

        // Melody and its harmony.
        std::vector<std::string> steps = tokens(song.melody[bar]);
        for (size_t s = 0; s < steps.size(); s++) {
            int note = noteNumber(steps[s]);
            if (note < 0) continue;
            // Counts the note's own step plus the holds after it: "C5 - - - - - E5" gives 6. The
            // search stops at the end of the bar, so a note cannot be tied into the next one; a
            // "-" at the start of a bar is silent.
            size_t length = 1;
            while (s + length < steps.size() && steps[s + length] == "-") length++;
            // A note ending on a rest is cut a little short; slurred notes carry on.
            double seconds = length * stepSeconds * 0.92;
            size_t start = barStart + s * stepSamples;
            double songTime = static_cast<double>(start) / rate;
            // The lead goes in at full level, and the harmony, bass, arpeggio and drum gains are
            // set relative to it. The final scaling to the peak means that only these proportions
            // matter.
            place(leadBus, start, -0.08, renderLead(song, midiToHz(note), seconds, songTime, false));
            if (song.harmony[bar] == 'h') {
                std::vector<float> third = renderLead(song, midiToHz(thirdBelow(note, chord)), seconds, songTime, true);
                for (float& v : third) v *= 0.45f;
                place(leadBus, start, 0.35, third);
            }
        }

        // Bass.
        std::vector<std::string> figure = tokens(bassFigures.at(song.bass[bar]));
        int bassRoot = 36 + chord.root;
        // Keeps bass roots in 40..51, E2 to D#3: C moves from 36 up to 48, while E stays at 40.
        if (bassRoot < 40) bassRoot += 12;
        for (size_t s = 0; s < figure.size(); s++) {
            const std::string& f = figure[s];
            if (f == "-" || f == ".") continue;
            // The third comes from the chord, so it is minor under a minor chord. For Am the root
            // is 45, "3" is 48, "5" is 52 and "8" is 57.
            int note = bassRoot + (f == "8" ? 12 : f == "5" ? 7 : f == "3" ? chord.steps[1] : 0);
            size_t length = 1;
            while (s + length < figure.size() && figure[s + length] == "-") length++;
            std::vector<float> b = renderBass(midiToHz(note), length * stepSeconds * 0.85);
            for (float& v : b) v *= 0.36f;
            place(mix, barStart + s * stepSamples, 0, b);
        }

        // Arpeggio.
        if (song.arp[bar] == 'a') {
            std::vector<float> a = renderArp(song, chord, 16 * stepSeconds, barTime);
            for (float& v : a) v *= 0.085f;
            place(mix, barStart, -0.3, a);
        }

        // Drums: k kick, s snare, h hat, o open hat; letters combine ("kh").
        std::vector<std::string> hits = tokens(song.drums[bar]);
        for (size_t s = 0; s < hits.size(); s++) {
            size_t start = barStart + s * stepSamples;
            for (char c : hits[s]) {
                // Letters outside the four give -1 and are skipped, which is also how "." becomes
                // a rest.
                int k = c == 'k' ? 0 : c == 's' ? 1 : c == 'h' ? 2 : c == 'o' ? 3 : -1;
                if (k < 0) continue;
                // Closed hats on the odd steps, between the eighths, are softer, which gives the
                // pattern its accent.
                float gain = k == 0 ? 0.55f : k == 1 ? 0.34f : k == 2 ? (s % 2 ? 0.07f : 0.11f) : 0.1f;
                // A copy, because the gain is applied in place and the kit must keep its full
                // level for later hits.
                std::vector<float> d = drumKit[k];
                for (float& v : d) v *= gain;
                place(mix, start, k >= 2 ? 0.25 : k == 1 ? 0.05 : 0, d);
            }
        }
    }

    // A dotted-eighth echo on the melody, alternating sides.
    const size_t delay = 3 * stepSamples;
    const size_t total = mix.left.size();
    for (size_t i = 0; i < total; i++) {
        mix.left[i] += leadBus.left[i];
        mix.right[i] += leadBus.right[i];
    }
    double gain = 0.3;
    // Six repeats, three steps apart, at gains 0.3, 0.135, 0.061, 0.027, 0.012 and 0.006; odd ones
    // go right and even ones left.
    for (int k = 1; k <= 6; k++, gain *= 0.45) {
        for (size_t i = 0; i + k * delay < total; i++) {
            // Reads the lead bus rather than the mix, so that echoes are not echoed again.
            float v = static_cast<float>((leadBus.left[i] + leadBus.right[i]) * 0.5 * gain);
            if (k % 2) mix.right[i + k * delay] += v;
            else mix.left[i + k * delay] += v;
        }
    }

    // Fold everything past the loop's end back onto its start.
    std::vector<float> out(mix.loop * 2, 0);
    for (size_t i = 0; i < total; i++) {
        // Sample loop + 100 is added to sample 100. This needs a loop of at least one bar, as its
        // length is the divisor, and it must come before the levelling below, because the folded
        // tails change both the mean and the peak.
        size_t at = i % mix.loop;
        out[at * 2] += mix.left[i];
        out[at * 2 + 1] += mix.right[i];
    }
    // No DC, and the loudest sample a little below full scale so that the
    // encoder's small overshoots stay clear of clipping.
    double mean[2] = {0, 0};
    for (size_t i = 0; i < out.size(); i++) mean[i % 2] += out[i];
    // Divided by the samples per channel, which is half the size of the interleaved buffer.
    mean[0] /= mix.loop;
    mean[1] /= mix.loop;
    float loudest = 0;
    for (size_t i = 0; i < out.size(); i++) {
        out[i] = static_cast<float>(out[i] - mean[i % 2]);
        loudest = std::max(loudest, std::fabs(out[i]));
    }
    // A silent song stays at zero instead of being divided by zero. Both channels share one factor
    // so that the panning is kept; a peak of 2.5 gives 0.32.
    if (loudest > 0) {
        for (float& v : out) v *= 0.8f / loudest;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The tracks

Song heroSong()
{
    // 36 bars: a four-bar intro and four sections of eight. Adding or removing a bar means
    // changing every list below, or songProblem rejects the song.
    Song s;
    s.path = "music/Quorvane/0014-gm_hero.ogg";
    s.title = "Hero";
    s.bpm = 140;
    s.leadDuty = 0.25;
    s.arpDuty = 0.125;
    s.pulseWidthSweep = false;
    s.chords = {
        "C", "Am", "F", "G",                                 // intro
        "C", "G", "Am", "F", "C", "G", "F", "G",             // theme
        "C", "G", "Am", "F", "C", "G", "F", "G",             // theme again, higher
        "Am", "F", "C", "G", "Am", "F", "Dm", "G",           // bridge
        "F", "G", "Em", "Am", "F", "G", "C", "G",            // climax
    };
    s.melody = {
        ". . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . .",
        ". . . . . . . . C5 - - - F5 - - -",
        "G5 - - - - - D5 - G4 - A4 - B4 - - -",

        "C5 - - - - - E5 - G5 - - - E5 - - -",
        "D5 - - - B4 - D5 - G5 - - - - - - -",
        "A5 - - - G5 - E5 - C5 - - - E5 - - -",
        "F5 - - - - - E5 - D5 - - - C5 - - -",
        "C5 - D5 - E5 - G5 - C6 - - - G5 - - -",
        "B5 - - - - - A5 - G5 - - - D5 - - -",
        "A5 - - - G5 - F5 - E5 - - - D5 - - -",
        "D5 - - - - - - - G4 - A4 - B4 - D5 -",

        "E5 - G5 - C6 - - - B5 - C6 - G5 - E5 -",
        "D5 - G5 - B5 - - - A5 - G5 - D5 - - -",
        "C6 - B5 - A5 - - - E5 - A5 - C6 - - -",
        "A5 - - - G5 - F5 - A5 - - - C6 - - -",
        "E6 - - - D6 - C6 - G5 - - - E5 - G5 -",
        "D6 - - - - - B5 - G5 - - - B5 - D6 -",
        "C6 - A5 - F5 - A5 - G5 - F5 - E5 - D5 -",
        "G5 - - - - - - - . . G4 - B4 - D5 -",

        "E5 - - - - - A4 - C5 - - - E5 - - -",
        "F5 - - - E5 - C5 - A4 - - - C5 - - -",
        "G5 - - - - - E5 - C5 - - - E5 - G5 -",
        "B5 - - - A5 - G5 - D5 - - - - - - -",
        "C6 - - - B5 - A5 - E5 - - - A5 - - -",
        "A5 - - - G5 - F5 - C5 - - - F5 - - -",
        "F5 - - - E5 - D5 - A4 - - - D5 - F5 -",
        "G5 - - - - - - - B5 - - - D6 - - -",

        "C6 - - - A5 - C6 - F6 - - - E6 - C6 -",
        "D6 - - - B5 - D6 - G6 - - - F6 - D6 -",
        "E6 - - - B5 - G5 - E6 - - - D6 - B5 -",
        "C6 - - - A5 - E5 - A5 - B5 - C6 - - -",
        "A5 - C6 - F6 - - - E6 - D6 - C6 - - -",
        "B5 - D6 - G6 - - - F6 - E6 - D6 - - -",
        "E6 - - - - - D6 - C6 - - - G5 - - -",
        "D6 - - - - - - - B5 - - - G5 - - -",
    };
    // The harmony joins in the second theme, bars 13 to 20, and in the climax, bars 29 to 36.
    s.harmony = {'.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.', '.',
                 'h', 'h', 'h', 'h', 'h', 'h', 'h', 'h', '.', '.', '.', '.',
                 '.', '.', '.', '.', 'h', 'h', 'h', 'h', 'h', 'h', 'h', 'h'};
    // The walking figure 'w' falls on the last bar of each eight-bar section and leads into the
    // next, together with the drum fill.
    s.bass = {'q', 'q', 'o', 'o', 'o', 'o', 'o', 'o', 'o', 'o', 'o', 'w', 'o', 'o', 'o', 'o', 'o', 'o', 'o', 'w',
              'h', 'h', 'h', 'h', 'h', 'h', 'h', 'w', 'o', 'o', 'o', 'o', 'o', 'o', 'o', 'w'};
    s.arp = std::vector<char>(36, 'a');
    const std::string beat = "k . h . s . h . k . k h s . h o";
    const std::string fill = "k . h . s . h . k . s s s s s s";
    const std::string half = "k . h . h . h . s . h . h . h k";
    s.drums = {"k . . . h . . . k . . . h . . .", "k . . . h . . . k . . . h . h .", beat, fill};
    for (int i = 0; i < 8; i++) s.drums.push_back(i == 7 ? fill : beat);
    for (int i = 0; i < 8; i++) s.drums.push_back(i == 7 ? fill : beat);
    // The bridge takes the half-time beat, with its snare on the ninth step instead of the fifth
    // and thirteenth.
    for (int i = 0; i < 8; i++) s.drums.push_back(i == 7 ? fill : half);
    for (int i = 0; i < 8; i++) s.drums.push_back(i == 7 ? fill : beat);
    return s;
}

Song feverSong()
{
    // 40 bars: a four-bar intro, four sections of eight and a four-bar turnaround that leads back
    // to the start of the loop.
    Song s;
    s.path = "music/Quorvane/0016-sidfever.ogg";
    s.title = "Sid Fever";
    s.bpm = 150;
    s.leadDuty = 0.3;
    s.arpDuty = 0.15;
    s.pulseWidthSweep = true;
    s.chords = {
        "Am", "Am", "F", "G",                                // intro
        "Am", "F", "C", "G", "Am", "F", "E", "E",            // theme
        "Dm", "Am", "E", "Am", "Dm", "Am", "F", "E",         // answer
        "Am", "F", "C", "G", "Am", "F", "E", "E",            // theme, busier
        "F", "G", "Am", "Am", "F", "G", "E", "E",            // climax
        "Am", "F", "G", "E",                                 // turnaround
    };
    s.melody = {
        ". . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . .",
        ". . . . . . . . B4 - - - D5 - E5 -",

        "E5 - - - A5 - - - C6 - B5 - A5 - E5 -",
        "F5 - - - A5 - - - C6 - - - A5 - - -",
        "G5 - - - E5 - - - G5 - C6 - E6 - D6 -",
        "D6 - - - B5 - G5 - D5 - - - G5 - B5 -",
        "C6 - - - B5 - A5 - E5 - - - A5 - C6 -",
        "D6 - - - C6 - A5 - F5 - - - A5 - D6 -",
        "B5 - - - G#5 - - - E5 - - - G#5 - B5 -",
        "E6 - - - - - - - D6 - C6 - B5 - G#5 -",

        "D5 - F5 - A5 - - - . . A5 - G5 - F5 -",
        "E5 - - - - - - - . . C5 - D5 - E5 -",
        "G#5 - - - B5 - - - E6 - D6 - B5 - G#5 -",
        "A5 - - - - - - - . . E5 - A5 - C6 -",
        "D6 - - - C6 - A5 - F5 - - - A5 - D6 -",
        "C6 - - - B5 - A5 - E5 - - - - - . .",
        "F5 - A5 - C6 - F6 - E6 - C6 - A5 - C6 -",
        "B5 - - - - - - - G#5 - - - B5 - - -",

        "E5 - A5 - C6 - E6 - D6 - C6 - B5 - A5 -",
        "F5 - A5 - C6 - F6 - E6 - C6 - A5 - F5 -",
        "G5 - C6 - E6 - G6 - F6 - E6 - D6 - C6 -",
        "B5 - - - D6 - - - G5 - - - B5 - D6 -",
        "C6 - - - B5 - A5 - E5 - - - A5 - C6 -",
        "D6 - - - C6 - A5 - F5 - - - A5 - D6 -",
        "E6 - D6 - B5 - G#5 - E5 - G#5 - B5 - D6 -",
        "E6 - - - - - - - - - - - . . . .",

        "A5 - - - C6 - - - F6 - - - E6 - C6 -",
        "D6 - - - B5 - - - G5 - - - B5 - D6 -",
        "E6 - - - - - C6 - A5 - - - C6 - E6 -",
        "A6 - - - G6 - E6 - C6 - - - - - . .",
        "F6 - E6 - C6 - A5 - F5 - A5 - C6 - F6 -",
        "G6 - F6 - D6 - B5 - G5 - B5 - D6 - G6 -",
        "G#6 - - - - - - - E6 - - - B5 - - -",
        "E6 - - - D6 - - - B5 - - - G#5 - - -",

        "A5 - - - - - - - . . . . . . . .",
        ". . . . . . . . . . . . . . . .",
        ". . . . . . . . . . . . . . . .",
        ". . . . . . . . B4 - - - E5 - G#5 -",
    };
    s.harmony = std::vector<char>(40, '.');
    // Indices count from 0: 28 to 35 is the climax, and 20 to 26 below is the busier theme without
    // its last bar, where the melody holds one long note.
    for (int b = 28; b < 36; b++) s.harmony[b] = 'h';
    for (int b = 20; b < 27; b++) s.harmony[b] = 'h';
    s.bass = {'q', 'o', 'o', 'o', 'r', 'r', 'r', 'r', 'r', 'r', 'r', 'w', 's', 's', 's', 's', 's', 's', 's', 'w',
              'r', 'r', 'r', 'r', 'r', 'r', 'r', 'w', 'o', 'o', 'o', 'o', 'o', 'o', 'r', 'w', 'o', 'o', 'o', 'w'};
    s.arp = std::vector<char>(40, 'a');
    const std::string drive = "kh . h . sh . h k kh . kh . sh . h o";
    const std::string answer = "kh . h . sh . kh . h . kh . sh . h h";
    const std::string fill = "kh . h . sh . h . s . s s s s s s";
    const std::string pulseBeat = "k . h . k . h . k . h . k . h .";
    // Four bars here, four groups of eight and four bars at the end make the 40 that songProblem
    // expects.
    s.drums = {"k . . . k . . . k . . . k . . .", pulseBeat, "k . h . sh . h . k . h . sh . h .", fill};
    for (int i = 0; i < 8; i++) s.drums.push_back(i == 7 ? fill : drive);
    for (int i = 0; i < 8; i++) s.drums.push_back(i == 7 ? fill : answer);
    for (int i = 0; i < 8; i++) s.drums.push_back(i == 7 ? fill : drive);
    for (int i = 0; i < 8; i++) s.drums.push_back(i == 7 ? fill : drive);
    s.drums.push_back(pulseBeat);
    s.drums.push_back(pulseBeat);
    s.drums.push_back("k . h . sh . h . k . h . sh . h .");
    s.drums.push_back(fill);
    return s;
}

}  // namespace

// main encodes entries 0 and 1 by index, so two tracks must come back, in this order, even when
// one of them failed and has no samples.
std::vector<MusicTrack> makeMusic()
{
    // The tracks are independent: render them side by side.
    const Song songs[2] = {heroSong(), feverSong()};
    // Sized before the thread starts, so each thread fills its own element and the vector never
    // reallocates under them.
    std::vector<MusicTrack> tracks(2);
    std::thread second([&] { tracks[1] = {songs[1].path, songs[1].title, renderSong(songs[1])}; });
    tracks[0] = {songs[0].path, songs[0].title, renderSong(songs[0])};
    // The thread writes into the local vector, so it has to finish before the vector is returned.
    second.join();
    return tracks;
}
