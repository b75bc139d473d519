// The settings a player changes from the game: the configuration writer that
// keeps a hand-written file byte for byte, the option actions, and the
// controls' rebinding with its swap. Window-free; the options screen itself
// is driven by keys in test_options_screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/audio/audio_device.h"
#include "engine/core/config_file.h"
#include "engine/core/config_writer.h"
#include "engine/core/engine_state.h"
#include "engine/core/screen_note.h"
#include "engine/input/input_devices.h"
#include "engine/input/player_input.h"
#include "engine/input/rebinding.h"
#include "game/controls_page.h"
#include "game/options.h"
#include "test_support.h"

namespace {

// A file as a player writes it: notes, blank lines, LF ends, keys the game
// does not know, another section, a key that ends another key's name.
const std::string handWritten =
    "# my settings\n"
    "\n"
    "[CONFIG]\n"
    "; quieter at night\n"
    "soundvolume=3\n"
    "musicvolume=7\n"
    "mystery=yes\n"
    "\n"
    "[P1INPUT]\n"
    "left=A\n";

struct SetCase {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

}  // namespace

TEST(ConfigWriter, ChangesOnlyTheValueTheReaderTakes)
{
    const SetCase cases[] = {
        {"value replaced in place", handWritten, "CONFIG", "musicvolume", "2",
         "# my settings\n\n[CONFIG]\n; quieter at night\nsoundvolume=3\nmusicvolume=2\nmystery=yes\n\n[P1INPUT]\nleft=A\n"},
        {"a key that ends another's name is its own line", handWritten, "CONFIG", "volume", "5",
         "# my settings\n\n[CONFIG]\nvolume=5\n; quieter at night\nsoundvolume=3\nmusicvolume=7\nmystery=yes\n\n"
         "[P1INPUT]\nleft=A\n"},
        {"names match without case, the key keeps its own", "[config]\r\nVSync=on\r\n", "CONFIG", "vsync", "off",
         "[config]\r\nVSync=off\r\n"},
        {"first of two lines, as read", "[A]\nk=1\nk=2\n", "A", "k", "9", "[A]\nk=9\nk=2\n"},
        {"the other section's key is left", "[A]\nk=1\n[B]\nk=2\n", "B", "k", "3", "[A]\nk=1\n[B]\nk=3\n"},
        {"missing section added, the file's line ends kept", "# only a note\n", "CONFIG", "sound", "off",
         "# only a note\n\n[CONFIG]\nsound=off\n"},
        {"missing section after a last line without its end", "[A]\nk=1", "CONFIG", "sound", "off",
         "[A]\nk=1\n\n[CONFIG]\nsound=off\n"},
        {"header at the very end", "[CONFIG]", "CONFIG", "vsync", "on", "[CONFIG]\r\nvsync=on\r\n"},
        {"a new file", "", "CONFIG", "vsync", "on", "[CONFIG]\r\nvsync=on\r\n"},
        {"value at the end of the text", "[CONFIG]\nvsync=on", "CONFIG", "vsync", "off", "[CONFIG]\nvsync=off"},
        {"key blanked by a blank before '=' is not the key", "[CONFIG]\nvsync = on\n", "CONFIG", "vsync", "off",
         "[CONFIG]\nvsync=off\nvsync = on\n"},
    };
    for (const SetCase& c : cases) {
        std::string content = c.before;
        setConfigValue(content, c.section, c.key, c.value);
        EXPECT_EQ(content, c.after) << c.what;
        EXPECT_EQ(INIGETSTRING(content, c.section, c.key, "none"), c.value) << c.what;
    }
}

TEST(ConfigWriter, WritesTheFileInUseAndSaysWhyWhenItCannot)
{
    const std::string folder = makeTempDir();
    const std::string saved = configPath;
    configPath = folder + "/vokri.conf";
    std::string reason;

    writeFile(configPath, handWritten);
    EXPECT_TRUE(saveConfigValues("CONFIG", {{"musicvolume", "2"}, {"fullscreen", "off"}}, reason));
    const std::string written = readFile(configPath);
    EXPECT_EQ(written, "# my settings\n\n[CONFIG]\nfullscreen=off\n; quieter at night\nsoundvolume=3\nmusicvolume=2\n"
                       "mystery=yes\n\n[P1INPUT]\nleft=A\n");

    // A folder that is not there (as one the player may not write): the
    // reason is given and the screen says so.
    configPath = folder + "/gone/vokri.conf";
    EXPECT_FALSE(keepSetting("musicvolume", "9"));
    EXPECT_EQ(currentNote(), "Could not save the settings: No such file or directory");
    EXPECT_EQ(readFile(folder + "/vokri.conf"), written);

    // A configuration path that is a folder is never replaced.
    configPath = folder + "/taken";
    mkdir(configPath.c_str(), 0700);
    EXPECT_FALSE(saveConfigValue("CONFIG", "vsync", "on", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(keepSetting("vsync", "on"));
    EXPECT_NE(currentNote().find("Could not save the settings: "), std::string::npos);

    configPath = saved;
    removeTree(folder);
}

TEST(Options, StepsPutValuesInForceAndKeepThem)
{
    const std::string folder = makeTempDir();
    const std::string saved = configPath;
    configPath = folder + "/vokri.conf";
    writeFile(configPath, handWritten);

    setSoundLevels(10, 7, 1);
    OptionEntry* music = nullptr;
    OptionEntry* sound = nullptr;
    for (OptionEntry& entry : optionEntries(OptionPage::Sound)) {
        if (entry.key == "musicvolume") music = &entry;
        if (entry.key == "sound") sound = &entry;
    }
    ASSERT_TRUE(music && sound);

    EXPECT_TRUE(stepOption(*music, -1));
    EXPECT_EQ(musicLevel, 6);
    EXPECT_FLOAT_EQ(musicVolume, 0.6f);
    // Ranges stop at their ends.
    for (int i = 0; i < 12; i++) stepOption(*music, 1);
    EXPECT_EQ(optionValueLabel(*music), "10");
    EXPECT_FALSE(stepOption(*music, 1));

    // Sound off silences the mixer and keeps the levels for when it is back.
    EXPECT_TRUE(stepOption(*sound, 1));
    EXPECT_EQ(soundOn, 0);
    EXPECT_FLOAT_EQ(musicVolume, 0.0f);
    EXPECT_EQ(musicLevel, 10);
    stepOption(*sound, 1);
    EXPECT_FLOAT_EQ(musicVolume, 1.0f);

    OptionEntry& difficulty = optionEntries(OptionPage::Game).front();
    gameLevel = 1;
    stepOption(difficulty, -1);
    EXPECT_EQ(gameLevel, 0);
    stepOption(difficulty, -1);  // choices wrap round
    EXPECT_EQ(gameLevel, 3);

    const std::string file = readFile(configPath);
    EXPECT_EQ(INIGETSTRING(file, "CONFIG", "musicvolume", ""), "10");
    EXPECT_EQ(INIGETSTRING(file, "CONFIG", "sound", ""), "on");
    EXPECT_EQ(INIGETSTRING(file, "CONFIG", "gamelevel", ""), "ultimate");
    EXPECT_EQ(INIGETSTRING(file, "CONFIG", "mystery", ""), "yes");
    EXPECT_NE(file.find("# my settings\n\n[CONFIG]\n"), std::string::npos);
    EXPECT_NE(file.find("; quieter at night\nsoundvolume=3\n"), std::string::npos);
    EXPECT_NE(file.find("\n\n[P1INPUT]\nleft=A\n"), std::string::npos);

    configPath = saved;
    removeTree(folder);
}

TEST(Options, AnEntryIsOneLineOfItsTable)
{
    static int32_t flag = 0;
    static int32_t seen = -1;
    const OptionEntry entry{"Less flashing", "", onOff(), bind(flag, [](int32_t v) { seen = v; })};
    EXPECT_EQ(optionValueLabel(entry), "Off");
    stepOption(entry, 1);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(optionValueLabel(entry), "On");
    const OptionValues named = choices("Slow,Normal");
    EXPECT_EQ(named.words, (std::vector<std::string>{"slow", "normal"}));
}

TEST(Controls, ATakenKeyIsSwappedAndKept)
{
    const std::string folder = makeTempDir();
    const std::string saved = configPath;
    configPath = folder + "/vokri.conf";
    writeFile(configPath, handWritten);
    applyDefaultKeys(1);
    players[1].pausebutton = 9;
    players[1].cancelbutton = 2;

    // "L" is jump 4's: jump 1 takes it and jump 4 gets ",".
    BindingChange change = bindActionKey(1, ControlAction::Jump1, 38);
    EXPECT_TRUE(change.done);
    EXPECT_TRUE(change.swapped);
    EXPECT_EQ(change.other, ControlAction::Jump4);
    EXPECT_EQ(actionKeyText(1, ControlAction::Jump1), "L");
    EXPECT_EQ(actionKeyText(1, ControlAction::Jump4), ",");
    EXPECT_EQ(bindingNote(change), "Swapped: Jump 4 now has ,");

    // Left takes Right's arrow.
    change = bindActionKey(1, ControlAction::Left, 77);
    EXPECT_EQ(change.other, ControlAction::Right);
    EXPECT_EQ(actionKey(1, ControlAction::Right), 75);

    // Cancel is the button of jump 2: they share the key, nothing to swap.
    change = bindActionKey(1, ControlAction::Cancel, 30);
    EXPECT_FALSE(change.swapped);
    EXPECT_EQ(actionKeyText(1, ControlAction::Jump2), "A");

    // A key the file has no name for is not taken.
    EXPECT_FALSE(bindActionKey(1, ControlAction::Up, 91).done);

    for (int32_t b = 1; b <= 32; b++) players[1].jbutton[b] = b;
    change = bindActionPadButton(1, ControlAction::Jump1, 3);
    EXPECT_TRUE(change.swapped);
    EXPECT_EQ(actionPadButton(1, ControlAction::Jump3), 1);
    EXPECT_EQ(bindingNote(change), "Swapped: Jump 3 now has Button 1");
    EXPECT_FALSE(bindActionPadButton(1, ControlAction::Left, 5).done);  // the stick steers

    // The keys come back from the file as they were set.
    const std::string file = readFile(configPath);
    applyDefaultKeys(1);
    applyInputConfiguration(file, 1);
    EXPECT_EQ(actionKey(1, ControlAction::Jump1), 38);
    EXPECT_EQ(actionKey(1, ControlAction::Jump4), 51);
    EXPECT_EQ(actionKey(1, ControlAction::Left), 77);
    EXPECT_EQ(actionKey(1, ControlAction::Right), 75);
    EXPECT_EQ(actionKey(1, ControlAction::Jump2), 30);
    EXPECT_NE(file.find("# my settings\n\n[CONFIG]\n; quieter at night\n"), std::string::npos);

    resetControls(1);
    applyInputConfiguration(readFile(configPath), 1);
    EXPECT_EQ(actionKey(1, ControlAction::Jump1), 51);
    EXPECT_EQ(actionKey(1, ControlAction::Left), 75);

    configPath = saved;
    removeTree(folder);
}

TEST(Controls, EveryKeyWithANameReadsBackAsItself)
{
    for (int32_t code = 1; code < 128; code++) {
        std::string name = keyConfigName(code);
        if (name.empty()) continue;
        const std::string content = "[P1INPUT]\nbutton1=" + name + "\n";
        std::string read = INIGETSTRING(content, "P1INPUT", "button1", "none");
        EXPECT_EQ(ZENT_SCANCODE(read), code) << name;
    }
}
