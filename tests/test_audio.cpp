// Audio: the sound library and mixer opened at run time, the device, sound
// effects and music. The device runs on SDL's disk driver, so the tests read
// back the samples the mixer really produced.
#include <dlfcn.h>
#include <glob.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

#include "engine/audio/audio_device.h"
#include "engine/audio/music.h"
#include "engine/audio/sound_effects.h"
#include "engine/audio/sound_library.h"
#include "engine/core/engine_state.h"
#include "engine/core/shutdown.h"
#include "engine/core/startup.h"
#include "test_support.h"

namespace {

// Routes the log into a file of its own, debug lines included.
class LogCapture {
public:
    // The three log settings are saved here and put back by the destructor. A capture must be
    // created before the calls whose lines it is to count, and nested captures must end in reverse
    // order.
    LogCapture() : file_(tmpfile()), previousFile_(logFile), previousConsole_(consoleLog), previousDebug_(debugLog)
    {
        logFile = file_;
        consoleLog = 1;
        debugLog = 1;
    }
    ~LogCapture()
    {
        // The log is pointed back at its old file before this one is closed, so that no later line
        // goes to a closed stream.
        logFile = previousFile_;
        consoleLog = previousConsole_;
        debugLog = previousDebug_;
        fclose(file_);
    }
    std::string text()
    {
        // The log and this reader share one stream and one position. Buffered lines are flushed
        // before reading, and the position is moved back to the end afterwards, so the next log
        // line is appended and does not overwrite an earlier one.
        fflush(file_);
        std::string all;
        rewind(file_);
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, file_)) > 0) all.append(buffer, n);
        fseek(file_, 0, SEEK_END);
        return all;
    }
    // Only lines equal to `line` as a whole are counted; one that merely contains it does not
    // match.
    int count(const std::string& line)
    {
        std::vector<std::string> lines = splitLines(text());
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

private:
    FILE* file_;
    FILE* previousFile_;
    int32_t previousConsole_, previousDebug_;
};

// A mono 16-bit WAV file of a 440 Hz tone.
std::string toneWav(double seconds, int amplitude = 12000)
{
    const int rate = 44100;
    int frames = static_cast<int>(seconds * rate);
    // WAV numbers are stored lowest byte first whatever the machine, so they are built byte by
    // byte.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    for (int i = 0; i < frames; i++) {
        auto sample = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * 440 * i / rate)));
        data += u16(static_cast<uint16_t>(sample));
    }
    // The RIFF size leaves out its own first 8 bytes: the header has 44, hence 36 plus the data. A
    // tone of 0.25 seconds has 11025 frames, 22050 data bytes and a RIFF size of 22086.
    return "RIFF" + u32(36 + static_cast<uint32_t>(data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
           u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" + u32(static_cast<uint32_t>(data.size())) + data;
}

// An Ogg Vorbis file of a tone, encoded by sox.
bool writeToneOgg(const std::string& path, double seconds)
{
    // The result is false when sox is missing or fails. Callers assert it, so a broken tool does
    // not look like a fault in the music code.
    RunResult made = runProgram({"/usr/bin/sox", "-n", "-r", "44100", "-c", "1", path, "synth",
                                 std::to_string(seconds), "sine", "440"});
    return made.exitCode == 0;
}

// The greatest distance from zero on each side, 0 for pure silence.
struct Peaks {
    int left = 0, right = 0;
};

// The file SDL's disk driver keeps writing the mixed output to: 16-bit
// stereo frames at 44100 Hz, silence included, in real time.
class DiskOutput {
public:
    explicit DiskOutput(std::string path) : path_(std::move(path)) {}
    // A file that does not exist yet counts as empty, so a test may ask before the driver has
    // written anything.
    size_t size() const
    {
        struct stat info {};
        return stat(path_.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
    }
    // The loudest sample on each side among `seconds` of output written after
    // the first `from` bytes; waits until they are there.
    Peaks peaksAfter(size_t from, double seconds) const
    {
        // A stereo frame has 4 bytes. Starting inside one would mix up the sides or tear a sample
        // apart, so an offset of 10 becomes 8.
        from -= from % 4;
        // Whole frames are counted before multiplying by 4: 0.6 seconds are 26460 frames, or
        // 105840 bytes. The driver writes in real time, so the wait below lasts about as long as
        // the sound asked for.
        size_t wanted = static_cast<size_t>(seconds * 44100) * 4;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (size() < from + wanted && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::string bytes = readFile(path_).substr(std::min(from, size()));
        Peaks peaks;
        // The file may have grown past the wanted stretch by now, so the loop stops at `wanted`;
        // later output belongs to whatever is played next.
        for (size_t i = 0; i + 3 < std::min(bytes.size(), wanted); i += 4) {
            auto sample = [&](size_t at) {
                // The bytes pass through an unsigned type first. A negative `char` would otherwise
                // spread its sign over the high byte when the two are joined.
                return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
            };
            peaks.left = std::max(peaks.left, std::abs(static_cast<int>(sample(i))));
            peaks.right = std::max(peaks.right, std::abs(static_cast<int>(sample(i + 2))));
        }
        return peaks;
    }

private:
    std::string path_;
};

// Back to the state of a program that has not touched audio yet.
void resetAudio()
{
    // The order matters: sounds and music belong to the mixer and are given back while its library
    // is loaded, then the device is closed, and only then do the libraries go. -1 deletes every
    // sound.
    ZENT_DELETESOUND(-1);
    ZENT_DELETEMUSIC();
    closeAudio();
    unloadSoundLibraries();
    // With these flags still set, the next start would take the audio for already running and open
    // nothing.
    audioDisabled = audioStarted = sdlStarted = musicEnabled = sfxEnabled = 0;
    createSoundTable();
    musicFile.clear();
    musicPlaying = 0;
    ZENT_VOLUME(10, 10);
}

// To be used after `start`, when the mixer library is open. `dlsym` knows nothing of types, so the
// caller must name the exact C signature; an unknown name gives null.
template <typename Function>
Function mixerFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(mixerLibrary, name));
}

// The audio set-up of ZENT_INIT on SDL's disk driver, with a program started
// with `options`.
class AudioOutput : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = makeTempDir();
        // SDL reads both variables when the audio driver starts, so they must be set before
        // `start` is called.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir_ + "/output.raw").c_str(), 1);
        // No window is opened in these tests, so the screen width and far plane that placed sounds
        // are measured against are set by hand.
        engine.virtualWidth = 320;
        engine.farPlane = 5000;
        tone_ = dir_ + "/tone.wav";
        writeFile(tone_, toneWav(0.25));
    }
    void TearDown() override
    {
        // The device is closed before the folder is removed, because its driver keeps writing
        // `output.raw` there for as long as it is open.
        resetAudio();
        commandArgs.clear();
        removeTree(dir_);
    }
    // The first argument stands for the program's name, as in a real command line, and the options
    // follow it. The libraries must be loaded before `ZENT_INITAUDIO`, which opens the device
    // through them.
    void start(std::vector<std::string> options = {})
    {
        commandArgs = {"vokri"};
        commandArgs.insert(commandArgs.end(), options.begin(), options.end());
        ZENT_VOLUME(10, 10);
        ZENT_SDLDYLOAD();
        ZENT_INITAUDIO();
    }
    int32_t loadTone()
    {
        // 0 asks for a free number, which comes back in the same variable. It stays 0 when all
        // numbers are taken.
        int32_t sound = 0;
        ZENT_LOADSOUND(sound, tone_);
        return sound;
    }
    DiskOutput output() const { return DiskOutput(dir_ + "/output.raw"); }

    std::string dir_, tone_;
};

}  // namespace

TEST(AudioLevels, FollowPositionAndDepth)
{
    engine.virtualWidth = 320;
    engine.farPlane = 5000;
    // Each side is loudest, 255, at its own screen edge and falls evenly to 0 one screen width
    // away; depth then scales both. At x 160 and z 2500 the right side gives 255 times one half,
    // 127.5, rounded to 128, while the left edge is a full 320 away and gives 0.
    struct { float x, z; int32_t left, right; } cases[] = {
        {0, 0, 128, 128},       // centre: 127.5 rounds to even
        {160, 0, 0, 255},       // right edge
        {-160, 0, 255, 0},      // left edge
        {-320, 0, 128, 0},      // one screen width to the left
        {320, 0, 0, 128},
        {480, 0, 0, 0},         // one and a half screen widths: silent
        {-600, 0, 0, 0},
        {0, -100, 128, 128},    // in front of the screen counts as on it
        {0, 2500, 64, 64},      // half-way to the far plane: 63.75
        {160, 2500, 0, 128},
        {0, 5000, 0, 0},        // at and beyond the far plane: silent
        {-160, 9000, 0, 0},
    };
    for (auto c : cases) {
        // Starting from -1, which is no valid level, shows up a call that leaves one of its
        // results unwritten.
        int32_t left = -1, right = -1;
        positionLevels(c.x, c.z, left, right);
        EXPECT_EQ(left, c.left) << "x=" << c.x << " z=" << c.z;
        EXPECT_EQ(right, c.right) << "x=" << c.x << " z=" << c.z;
    }

    // Before the screen is set up there is no width to measure against.
    engine.virtualWidth = 0;
    int32_t left = -1, right = -1;
    positionLevels(0, 0, left, right);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 0);
}

TEST(AudioVolume, LevelsAreClampedToTen)
{
    struct { int32_t sfx, music; float sfxOut, musicOut; } cases[] = {
        {15, -2, 1.0f, 0.0f}, {5, 7, 0.5f, 0.7f}, {0, 10, 0.0f, 1.0f},
    };
    for (auto c : cases) {
        ZENT_VOLUME(c.sfx, c.music);
        EXPECT_FLOAT_EQ(sfxVolume, c.sfxOut) << c.sfx;
        EXPECT_FLOAT_EQ(musicVolume, c.musicOut) << c.music;
    }
}

TEST_F(AudioOutput, DeviceOpensOnceWithTheRequestedFormat)
{
    LogCapture log;
    start();
    ASSERT_EQ(sfxEnabled, 1);
    EXPECT_EQ(musicEnabled, 1);
    EXPECT_EQ(audioStarted, 1);
    EXPECT_EQ(sdlStarted, 1);
    EXPECT_EQ(ZENT_SOUNDCHANNELS_(), 12);
    EXPECT_EQ(log.count("Audio : rate=44100 channels=2 format=32784"), 1) << log.text();
    EXPECT_EQ(log.count("Audio : 12 mix channels allocated."), 1);

    // A second call must notice the open device: it logs that and leaves the number of successful
    // openings at one.
    ZENT_INITAUDIO();
    EXPECT_EQ(log.count("Audio  : Already initialized!"), 1);
    EXPECT_EQ(log.count("Audio : Initializing . . . OK!"), 1);
}

TEST_F(AudioOutput, PlayedSoundsReachTheMixedSamples)
{
    start();
    int32_t sound = loadTone();
    ASSERT_EQ(sound, 1);
    ASSERT_NE(sounds[1], nullptr);

    // Each case plays the tone once and reads what the mixer made of it.
    struct Case {
        const char* name;
        int32_t volume;
        std::function<void()> play;
        bool leftHeard, rightHeard;
    };
    // The last argument of the play calls is the number of repeats, so 0 plays the tone once.
    Case cases[] = {
        {"full level on both sides", 10, [&] { ZENT_PLAYSOUND(sound, 255, 255, -1, 0); }, true, true},
        {"left only", 10, [&] { ZENT_PLAYSOUND(sound, 255, 0, 2, 0); }, true, false},
        {"at the right screen edge", 10, [&] { ZENT_PLAYSOUND3D(sound, 160, -40, 0, -1, 0); }, false, true},
        {"one screen width to the left", 10, [&] { ZENT_PLAYSOUND3D(sound, -320, 0, 0, 1, 0); }, true, false},
        {"beyond the far plane", 10, [&] { ZENT_PLAYSOUND3D(sound, 0, 0, 6000, -1, 0); }, false, false},
        {"effect volume 0", 0, [&] { ZENT_PLAYSOUND(sound, 255, 255, -1, 0); }, false, false},
    };
    DiskOutput out = output();
    for (const Case& c : cases) {
        ZENT_VOLUME(c.volume, 10);
        // The end of the file is noted before the tone starts, so its beginning cannot be missed.
        // The 0.6 seconds read afterwards leave room for the mixer's delay and for the 0.25 second
        // tone to finish before the next case.
        size_t from = out.size();
        c.play();
        Peaks peaks = out.peaksAfter(from, 0.6);
        // The tone's amplitude is 12000. One screen width to the left plays it at level 128 of
        // 255, a peak of about 6000, so 3000 tells even that case from silence.
        EXPECT_EQ(peaks.left > 3000, c.leftHeard) << c.name << ": left peak " << peaks.left;
        EXPECT_EQ(peaks.right > 3000, c.rightHeard) << c.name << ": right peak " << peaks.right;
        // A side that should be silent must be exactly 0; a low limit would let a faint leak from
        // the other side pass.
        if (!c.leftHeard) {
            EXPECT_EQ(peaks.left, 0) << c.name;
        }
        if (!c.rightHeard) {
            EXPECT_EQ(peaks.right, 0) << c.name;
        }
    }
}

TEST_F(AudioOutput, NumberedChannelsCountFromTheLast)
{
    start();
    int32_t sound = loadTone();
    // The mixer itself is asked which channel is busy, since the engine's own numbering is what is
    // being tested.
    auto playing = mixerFunction<int (*)(int)>("Mix_Playing");
    auto halt = mixerFunction<int (*)(int)>("Mix_HaltChannel");
    ASSERT_TRUE(playing && halt);

    // The game's channel, and the mixing channel it must land on (-1: none).
    struct { int32_t channel, mixerChannel; } cases[] = {
        {1, 11}, {12, 0}, {5, 7}, {-1, 0}, {-7, 0}, {0, -1}, {13, -1},
    };
    // With 12 mixing channels, game channel n lands on 12 - n: 1 on 11, 5 on 7, 12 on 0. A
    // negative number takes the first free one, which is 0 because everything is halted between
    // cases; 0 and 13 are out of range and play nothing.
    for (auto c : cases) {
        // The repeat count of -1 keeps the tone going without end, so it cannot run out before the
        // mixer is asked.
        ZENT_PLAYSOUND(sound, 255, 255, c.channel, -1);
        if (c.mixerChannel < 0) {
            EXPECT_EQ(playing(-1), 0) << "channel " << c.channel;
        } else {
            EXPECT_EQ(playing(-1), 1) << "channel " << c.channel;
            EXPECT_EQ(playing(c.mixerChannel), 1) << "channel " << c.channel;
        }
        halt(-1);
    }
}

TEST_F(AudioOutput, MusicPlaysStopsAndLoadsOnce)
{
    std::string track = dir_ + "/track.ogg";
    ASSERT_TRUE(writeToneOgg(track, 3));
    LogCapture log;
    start();

    ZENT_LOADMUSIC(track);
    // The same file again is skipped, which shows as a single "Loaded" line in the log.
    ZENT_LOADMUSIC(track);
    EXPECT_EQ(log.count("DEBUG:        Music : Loaded " + track), 1);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(ZENT_MUSICISPLAYING(), 0);

    DiskOutput out = output();
    size_t from = out.size();
    ZENT_PLAYMUSIC(-1);
    EXPECT_EQ(ZENT_MUSICISPLAYING(), 1);
    Peaks playingPeaks = out.peaksAfter(from, 0.5);
    EXPECT_GT(playingPeaks.left, 3000);
    EXPECT_GT(playingPeaks.right, 3000);

    ZENT_STOPMUSIC();
    EXPECT_EQ(ZENT_MUSICISPLAYING(), 0);
    // What was mixed before the stop may still be on its way to the file.
    size_t stoppedAt = out.size() + 2 * 4096 * 4;
    // The offset lies 32768 bytes, about 0.19 seconds, past the current end of the file.
    // `peaksAfter` therefore waits until that stretch and the 0.4 seconds behind it are written,
    // and measures only the latter.
    Peaks stoppedPeaks = out.peaksAfter(stoppedAt, 0.4);
    EXPECT_EQ(stoppedPeaks.left, 0);
    EXPECT_EQ(stoppedPeaks.right, 0);

    // Deleting also forgets the file's name; otherwise the load below would be skipped as a repeat
    // and `music` would stay null.
    ZENT_DELETEMUSIC();
    EXPECT_EQ(music, nullptr);
    ZENT_LOADMUSIC(track);
    EXPECT_EQ(log.count("DEBUG:        Music : Loaded " + track), 2);

    // A file the mixer cannot decode is told so, not logged as loaded.
    const std::string noise = dir_ + "/noise.ogg";
    std::ofstream(noise) << "no music in here";
    ZENT_LOADMUSIC(noise);
    EXPECT_EQ(music, nullptr);
    EXPECT_EQ(log.count("DEBUG:        Music : Loaded " + noise), 0);
    EXPECT_EQ(log.count("Music : could not load " + noise), 1) << log.text();
}

TEST_F(AudioOutput, SoundTableGrowsUpToItsLimit)
{
    LogCapture log;
    start();
    EXPECT_EQ(loadTone(), 1);
    EXPECT_EQ(loadTone(), 2);
    EXPECT_EQ(soundMax, 2);

    // A number given by the caller is used as it stands, and the table grows to reach it. Slots 3
    // and 4 are left empty in between, so 3 is the next free number.
    int32_t five = 5;
    ZENT_LOADSOUND(five, tone_);
    EXPECT_EQ(soundMax, 5);
    ASSERT_EQ(sounds.size(), 6u);
    EXPECT_EQ(sounds[3], nullptr);
    EXPECT_EQ(sounds[4], nullptr);
    EXPECT_NE(sounds[5], nullptr);
    EXPECT_EQ(ZENT_FREESOUND(), 3);

    // Loading over a loaded number replaces the sound.
    ZENT_LOADSOUND(five, tone_);
    EXPECT_EQ(log.count("DEBUG:        Sound : Deleted 5"), 1);

    // The highest number is 127, so this is the first one refused; the table must keep its size.
    int32_t tooHigh = 128;
    ZENT_LOADSOUND(tooHigh, tone_);
    EXPECT_EQ(log.count("Sound : could not load (sound number>maxsfx)"), 1);
    EXPECT_EQ(soundMax, 5);

    // Numbers outside the table are ignored.
    int32_t negative = -3;
    ZENT_LOADSOUND(negative, tone_);
    ZENT_PLAYSOUND(99, 255, 255, -1, 0);
    ZENT_PLAYSOUND(-2, 255, 255, -1, 0);
    ZENT_PLAYSOUND3D(500, 0, 0, 0, -1, 0);
    ZENT_DELETESOUND(99);
    EXPECT_EQ(soundMax, 5);

    // With every number taken, a free number is 0 and the sound goes into slot 0.
    for (int32_t n = 1; n <= 127; n++) {
        // The call takes its number by reference and may change it, so it gets a copy and not the
        // loop counter.
        int32_t number = n;
        ZENT_LOADSOUND(number, tone_);
    }
    EXPECT_EQ(ZENT_FREESOUND(), 0);
    EXPECT_EQ(loadTone(), 0);
    EXPECT_NE(sounds[0], nullptr);

    ZENT_DELETESOUND(-1);
    // Deleting everything empties the slots but does not shrink the table, so `soundMax` stays at
    // 127 and the next free number is 1 again.
    EXPECT_EQ(soundMax, 127);
    EXPECT_TRUE(std::all_of(sounds.begin(), sounds.end(), [](MixChunk* chunk) { return chunk == nullptr; }));
    EXPECT_EQ(loadTone(), 1);
}

TEST_F(AudioOutput, BadFilesLeaveEmptySlotsAndPlayNothing)
{
    std::string wav = toneWav(0.25);
    std::string ogg = dir_ + "/good.ogg";
    ASSERT_TRUE(writeToneOgg(ogg, 1));
    std::string oggBytes = readFile(ogg);
    // The cuts fail at different depths: 30 bytes end inside the 44-byte WAV header, while 12
    // bytes keep only the RIFF and WAVE marks, with noise where the format should follow.
    struct { const char* name; std::string content; } cases[] = {
        {"text", std::string(2000, 'x')},
        {"empty", ""},
        {"WAV cut inside its header", wav.substr(0, 30)},
        {"WAV header over noise", wav.substr(0, 12) + std::string(3000, '\x7f')},
        {"Ogg cut after its first page", oggBytes.substr(0, 120)},
    };
    start();

    int32_t number = 0;
    for (auto& c : cases) {
        std::string path = dir_ + "/bad.snd";
        writeFile(path, c.content);
        int32_t sound = 0;
        ZENT_LOADSOUND(sound, path);
        // An undecodable file still gets a number, but its slot stays null. The slot therefore
        // counts as free, and every case is given 1 again.
        EXPECT_EQ(sound, 1) << c.name;
        EXPECT_EQ(sounds[1], nullptr) << c.name;
        number = sound;

        // All cases use the same path, so the remembered name is cleared too; otherwise a later
        // case could be skipped as already loaded without its content being looked at.
        music = nullptr;
        musicFile.clear();
        ZENT_LOADMUSIC(path);
        EXPECT_EQ(music, nullptr) << c.name;
    }

    // A missing file or a folder changes nothing, not even the number asked for.
    for (const std::string& path : {dir_ + "/missing.wav", dir_}) {
        int32_t sound = 0;
        ZENT_LOADSOUND(sound, path);
        EXPECT_EQ(sound, 0) << path;
        EXPECT_EQ(soundMax, 1) << path;
        musicFile.clear();
        ZENT_LOADMUSIC(path);
        EXPECT_EQ(musicFile, "") << path;
    }

    DiskOutput out = output();
    size_t from = out.size();
    // `number` is 1, a valid number with an empty slot, and there is no music either. Both calls
    // must put up with that, and the output must stay at exactly 0.
    ZENT_PLAYSOUND(number, 255, 255, -1, 0);
    ZENT_PLAYMUSIC(0);
    Peaks peaks = out.peaksAfter(from, 0.4);
    EXPECT_EQ(peaks.left, 0);
    EXPECT_EQ(peaks.right, 0);
}

TEST_F(AudioOutput, CommandLineSwitchesMusicAndEffects)
{
    std::string track = dir_ + "/track.ogg";
    ASSERT_TRUE(writeToneOgg(track, 1));
    // The rows show that capitals in an option do not matter and that `--nosound-please` still
    // turns all audio off. With only music and effects switched off, `audioDisabled` stays 0, yet
    // no device is opened.
    struct {
        std::vector<std::string> options;
        int32_t disabled, music, sfx, deviceOpened;
    } cases[] = {
        {{}, 0, 1, 1, 1},
        {{"-nomusic"}, 0, 0, 1, 1},
        {{"-NoSfx"}, 0, 1, 0, 1},
        {{"-nomusic", "-nosfx"}, 0, 0, 0, 0},
        {{"--nosound-please"}, 1, 0, 0, 0},
    };
    for (auto& c : cases) {
        std::string name = c.options.empty() ? "no options" : c.options[0];
        LogCapture log;
        start(c.options);
        EXPECT_EQ(audioDisabled, c.disabled) << name;
        EXPECT_EQ(musicEnabled, c.music) << name;
        EXPECT_EQ(sfxEnabled, c.sfx) << name;
        EXPECT_EQ(log.count("Audio : Initializing . . . OK!"), c.deviceOpened) << name;
        // The "Skipping" line belongs to the one case where audio as a whole is allowed but
        // neither music nor effects want it; with audio disabled outright it must not appear.
        EXPECT_EQ(log.count("Audio is disabled - Skipping!"), c.disabled == 0 && c.deviceOpened == 0) << name;

        int32_t sound = loadTone();
        EXPECT_EQ(sounds[sound] != nullptr, c.sfx == 1) << name;
        EXPECT_EQ(log.count("DEBUG:        Sound : SFX OFF : " + tone_ + " not loaded"), c.sfx == 0) << name;
        ZENT_PLAYSOUND(sound, 255, 255, -1, 0);
        EXPECT_EQ(log.count("DEBUG:        Sound : Play : SFX is OFF!!!"), c.sfx == 0) << name;

        ZENT_LOADMUSIC(track);
        EXPECT_EQ(music != nullptr, c.music == 1) << name;
        EXPECT_EQ(log.count("DEBUG:        Music : OFF : " + track + " not loaded"), c.music == 0) << name;
        // Each round needs a fresh start: with the device still open, the next `start` would find
        // it initialized and ignore the new options.
        resetAudio();
    }
}

// Start-ups of a whole program: ZENT_PROGRAMSTART, ZENT_INIT, a sound loaded
// and played, ZENT_END. The parent tests run this test program again as that
// program, with its command line in VOKRI_AUDIO_CHILD (one argument a line).
TEST(AudioStartup, LibraryPathForStartedProgramsHasNoRelativeEntry)
{
    struct Case {
        const char* previous;
        const char* expected;
    };
    // The loader reads an empty entry in this list as the current folder. An unset or empty
    // variable must therefore give the folder alone, without a colon before it.
    const Case cases[] = {
        {nullptr, "/opt/vokri/lib32"},
        {"", "/opt/vokri/lib32"},
        {"/usr/local/lib", "/usr/local/lib:/opt/vokri/lib32"},
        {"/a:/b", "/a:/b:/opt/vokri/lib32"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(libraryPathWithLib32(c.previous, "/opt/vokri"), c.expected) << (c.previous ? c.previous : "unset");
    }
}

TEST(AudioStartupChild, Run)
{
    const char* spec = getenv("VOKRI_AUDIO_CHILD");
    // In an ordinary run of all tests the variable is unset and this test is skipped; only the
    // copy started by the parent test goes on.
    if (!spec) GTEST_SKIP() << "runs only as the program of the AudioStartup tests";
    std::vector<std::string> args = splitLines(spec);
    std::vector<char*> argv;
    // `argv` points into the strings of `args`, so `args` must stay unchanged from here on. The
    // null at the end completes the list as a program receives it.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    ZENT_PROGRAMSTART(static_cast<int>(args.size()), argv.data());
    ZENT_INIT("audio", 320, 200, 60, 4, 0, 0, 32, 0, 0, 1, 1);
    int32_t sound = 0;
    ZENT_LOADSOUND(sound, getenv("VOKRI_AUDIO_CHILD_SOUND"));
    ZENT_PLAYSOUND(sound, 255, 255, -1, 0);

    // The number is checked against the table before it is used as an index, so a failed load
    // prints `loaded=0` and cannot read outside `sounds`.
    printf("child: sound=%d loaded=%d\n", sound, sound >= 0 && sound <= soundMax && sounds[sound] != nullptr);
    printf("child: joystick names=%s\n", sdlCalls.SDL_JoystickName ? "yes" : "no");
    // The loader's own record gives the path the mixer was really loaded from, which tells a copy
    // in `lib32` from an installed one.
    link_map* mixer = nullptr;
    if (mixerLibrary && dlinfo(mixerLibrary, RTLD_DI_LINKMAP, &mixer) == 0) printf("child: mixer=%s\n", mixer->l_name);
    fflush(stdout);
    ZENT_END();
}

namespace {

std::string selfProgram()
{
    std::vector<char> path(PATH_MAX + 1);
    // `readlink` does not end its result with a zero, so the string is built from the returned
    // length. A failure gives -1 and so an empty string.
    ssize_t length = readlink("/proc/self/exe", path.data(), PATH_MAX);
    return length > 0 ? std::string(path.data(), static_cast<size_t>(length)) : "";
}

// Every file of the mixer library where the system's loader looks.
std::vector<std::string> installedMixerFiles()
{
    // Several names and folders can lead to one file through symbolic links. Resolving them and
    // keeping the results in a set leaves each real file once, so it is later covered by just one
    // mount.
    std::set<std::string> files;
    for (const char* folder : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/i386-linux-gnu", "/usr/lib", "/usr/lib32",
                               "/usr/lib64", "/usr/local/lib", "/lib", "/lib64"}) {
        glob_t found{};
        if (glob((std::string(folder) + "/libSDL2_mixer*").c_str(), 0, nullptr, &found) == 0) {
            for (size_t i = 0; i < found.gl_pathc; i++) {
                char real[PATH_MAX];
                struct stat info {};
                if (realpath(found.gl_pathv[i], real) && stat(real, &info) == 0 && S_ISREG(info.st_mode)) {
                    files.insert(real);
                }
            }
        }
        globfree(&found);
    }
    return {files.begin(), files.end()};
}

// True when the shared library at `path` is built for this program's word
// size: a machine with the 32-bit flavour's packages holds the mixer of both.
bool loadableHere(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[5] = {};
    in.read(header, sizeof header);
    const char wordSize = sizeof(void*) == 8 ? 2 : 1;  // the ELF class byte
    // A file shorter than 5 bytes fails on the byte count, so its zero-filled header is never
    // taken for an answer.
    return in.gcount() == sizeof header && header[4] == wordSize;
}

bool canHideFiles()
{
    // Being root is not enough, as a container may still forbid new mount namespaces; so one is
    // tried out on a program that does nothing.
    return getuid() == 0 && runProgram({"/usr/bin/unshare", "-m", "/bin/true"}).exitCode == 0;
}

// One start-up and the output expected from it. `$EXE` in `lines` stands for the folder of the
// program that was started, which differs from case to case.
struct StartupCase {
    const char* name;
    std::vector<std::string> options;
    std::string configuration;   // a configuration file beside the program
    bool hideMixer = false;      // the installed mixer library cannot be opened
    bool mixerInLib32 = false;   // a copy of it in the program's lib32/ folder
    std::vector<std::string> lines;   // expected, in this order
    std::vector<std::string> absent;  // lines that must not appear
};

}  // namespace

TEST(AudioStartup, ProgramStartsAndEndsWithOrWithoutTheMixer)
{
    std::string tone = makeTempDir() + "/tone.wav";
    writeFile(tone, toneWav(0.1));
    const std::string closing = "Audio : Closing . . . OK!";
    const std::string unloadSdl = "SDL : unloading SDL . . . OK!";
    const std::string unloadMixer = "SDL : unloading SDL_mixer . . . OK!";

    std::vector<StartupCase> cases = {
        {"mixer installed", {"-debug"}, "", false, false,
         {"DEBUG:        Init : LD_LIBRARY_PATH=/nonexistent/vokri:$EXE/lib32", "SDL : libSDL2 is loaded!",
          "SDL : libSDL2_mixer is loaded!", "Audio : SDL is loaded!", "Audio : Initializing . . . OK!",
          "Audio : rate=44100 channels=2 format=32784", "Audio : 12 mix channels allocated.",
          "DEBUG:        Sound : Loaded " + tone, "child: sound=1 loaded=1", "System : zent_end", closing, unloadSdl,
          unloadMixer, "Bye bye!"},
         {"Audio : Audio is disabled!"}},
        {"-nosound", {"-nosound"}, "", false, false,
         {"Audio : SDL is loaded!", "Audio : Audio is disabled!", "child: sound=1 loaded=0", unloadSdl, unloadMixer},
         {"Audio : Initializing . . . OK!", closing}},
        {"audio=off in the configuration", {}, "[CONFIG]\naudio=off\n", false, false,
         {"SDL : libSDL2_mixer is loaded!", "Audio : Audio is disabled!", "child: sound=1 loaded=0", unloadMixer},
         {"Audio : SDL is loaded!", closing}},
        {"mixer missing", {"-debug"}, "", true, false,
         {"SDL : libSDL2 is loaded!", "SDL : could not load libSDL2_mixer.so or libSDL2_mixer-2.0.so.0",
          "DEBUG:        Audio : Disabled!", "Audio : Audio is disabled!", "child: sound=1 loaded=0",
          "child: joystick names=yes", "System : zent_end", unloadSdl, "Bye bye!"},
         {"SDL : could not init SDL", "Audio : SDL is loaded!", closing, "SDL : unloading SDL_mixer . . ."}},
        {"mixer only in the program's lib32 folder", {}, "", true, true,
         {"SDL : libSDL2_mixer is loaded!", "Audio : 12 mix channels allocated.", "child: sound=1 loaded=1",
          "child: mixer=$EXE/lib32/libSDL2_mixer-2.0.so.0", closing, unloadMixer},
         {}},
    };

    std::vector<std::string> mixerFiles = installedMixerFiles();
    // Without an installed mixer the first case could not load one, and hiding it in the later
    // cases would prove nothing.
    ASSERT_FALSE(mixerFiles.empty());
    for (const StartupCase& c : cases) {
        if (c.hideMixer && !canHideFiles()) {
            // This is reported as a failure and not skipped, so a run without the needed rights
            // does not look complete; the remaining cases still run.
            ADD_FAILURE() << c.name << ": needs root and a private mount namespace (unshare -m)";
            continue;
        }
        std::string dir = makeTempDir();
        std::string program = selfProgram();
        // The configuration file and `lib32` are looked for beside the program. Cases that need
        // either get a copy of the program in a folder of their own, so nothing is put next to the
        // real one.
        if (!c.configuration.empty() || c.mixerInLib32) {
            program = dir + "/audiochild";
            copyFile(selfProgram(), program);
            chmod(program.c_str(), 0755);
        }
        if (!c.configuration.empty()) writeFile(dir + "/audiochild.conf", c.configuration);
        if (c.mixerInLib32) {
            mkdir((dir + "/lib32").c_str(), 0755);
            // The copy must have this program's word size, as the loader refuses the other kind,
            // and a machine may hold both.
            auto mixer = std::find_if(mixerFiles.begin(), mixerFiles.end(), loadableHere);
            ASSERT_NE(mixer, mixerFiles.end()) << "no mixer of this program's word size is installed";
            copyFile(*mixer, dir + "/lib32/libSDL2_mixer-2.0.so.0");
        }
        std::string exeDir = program.substr(0, program.rfind('/'));

        // The child's command line travels in an environment variable, one argument a line,
        // because the real arguments are taken up by the test filter. `splitLines` takes it apart
        // again on the other side.
        std::string childArgs = program + "\n-window";
        for (const std::string& option : c.options) childArgs += "\n" + option;
        std::vector<std::string> environment = {
            "VOKRI_AUDIO_CHILD=" + childArgs, "VOKRI_AUDIO_CHILD_SOUND=" + tone, "SDL_AUDIODRIVER=disk",
            "SDL_DISKAUDIOFILE=" + dir + "/output.raw", "LD_LIBRARY_PATH=/nonexistent/vokri"};
        std::vector<std::string> argv = {program, "--gtest_filter=AudioStartupChild.Run"};
        if (c.hideMixer) {
            // A private mount namespace in which an empty file lies over every
            // installed copy of the mixer.
            writeFile(dir + "/empty", "");
            // The shell gets the empty file, the libraries to cover, `--`, and the program with
            // its arguments. It mounts the empty file over each library up to the `--`, then
            // replaces itself with the program, so the exit code is the program's own; 97 means a
            // mount failed. The mounts end with the namespace.
            std::vector<std::string> hidden = {"/usr/bin/unshare", "-m", "/bin/sh", "-c",
                                               "empty=$1; shift; while [ \"$1\" != -- ]; do "
                                               "mount --bind \"$empty\" \"$1\" || exit 97; shift; done; shift; "
                                               "exec \"$@\"",
                                               "sh", dir + "/empty"};
            hidden.insert(hidden.end(), mixerFiles.begin(), mixerFiles.end());
            hidden.push_back("--");
            hidden.insert(hidden.end(), argv.begin(), argv.end());
            argv = hidden;
        }

        RunResult run = runProgram(argv, environment);
        EXPECT_EQ(run.exitCode, 0) << c.name << "\n" << run.out << run.err;
        std::vector<std::string> lines = splitLines(run.out);
        auto expand = [&](std::string line) {
            size_t at = line.find("$EXE");
            if (at != std::string::npos) line.replace(at, 4, exeDir);
            return line;
        };
        auto next = lines.begin();
        for (const std::string& wanted : c.lines) {
            // Each search starts at the previous match, which enforces the order while allowing
            // other lines in between. After a miss `next` is at the end and nothing further could
            // be found, so the loop stops with one report.
            next = std::find(next, lines.end(), expand(wanted));
            EXPECT_NE(next, lines.end()) << c.name << ": missing or out of order: " << expand(wanted) << "\n" << run.out;
            if (next == lines.end()) break;
        }
        for (const std::string& unwanted : c.absent) {
            // Unwanted text is searched for anywhere in the output, not as a whole line, so "SDL :
            // unloading SDL_mixer . . ." is caught whatever follows it.
            EXPECT_EQ(run.out.find(unwanted), std::string::npos) << c.name << ": unexpected " << unwanted;
        }
        removeTree(dir);
    }
    removeTree(tone.substr(0, tone.rfind('/')));
}
