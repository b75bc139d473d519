// Where the player's configuration and save live: beside the program in a
// writable folder, in the user's XDG folders otherwise; the settings of the
// program's folder overlaid by the user's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/core/config_file.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/player_files.h"
#include "engine/platform/system.h"
#include "game/save_file.h"
#include "test_support.h"

namespace {

// Checks which folder the configuration and the save are placed in, and how one settings text is
// laid over another. Each fixture test gets an empty temporary home and no XDG variables, so the
// defaults apply until a test sets them. The choice between the program's folder and the user's is
// cached, which is why the caches are reset around each test. playerFilePath makes that choice,
// settingsFiles lists what to read from it and from configPath, and preparePlayerFolders creates
// the user's folders when they are needed. The overlay test works on strings alone and needs no
// fixture.
class PlayerFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = makeTempDir();
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
        commandArgs = {"/somewhere/vokri"};
        resetPathCaches();
    }
    void TearDown() override
    {
        removeTree(home);
        // Cached paths may point into the home just removed, and later tests run in the same
        // process.
        resetPathCaches();
    }
    std::string home;
};

TEST_F(PlayerFiles, UserFoldersFollowTheXdgVariables)
{
    EXPECT_EQ(userFolder(PlayerFolder::config), home + "/.config/vokri");
    EXPECT_EQ(userFolder(PlayerFolder::data), home + "/.local/share/vokri");

    // Trailing slashes are dropped before the name is added. The caches are not reset between
    // these changes, so userFolder has to follow the variables as they are at the call.
    setenv("XDG_CONFIG_HOME", "/srv/conf//", 1);
    setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(userFolder(PlayerFolder::config), "/srv/conf/vokri");
    EXPECT_EQ(userFolder(PlayerFolder::data), "/srv/data/vokri");

    // Relative and empty values are not valid base folders: the defaults hold.
    setenv("XDG_CONFIG_HOME", "conf", 1);
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(userFolder(PlayerFolder::config), home + "/.config/vokri");
    EXPECT_EQ(userFolder(PlayerFolder::data), home + "/.local/share/vokri");
}

TEST_F(PlayerFiles, AWritableProgramFolderKeepsThemBesideTheProgram)
{
    // The test runs only where its own folder can be written; elsewhere the files rightly go to
    // the user's folders.
    if (access(platformExecutableDir().c_str(), W_OK) != 0) GTEST_SKIP() << "the test's folder is read-only";
    EXPECT_TRUE(playerFilesBesideProgram());
    EXPECT_EQ(playerFilePath("save.dat", PlayerFolder::data), platformExecutableDir() + "/save.dat");
    EXPECT_EQ(saveFilePath(), platformExecutableDir() + "/save.dat");
    configPath = playerFilePath("vokri.conf", PlayerFolder::config);
    // configPath is the program folder's own file here, so it is listed once and not overlaid on
    // itself.
    EXPECT_EQ(settingsFiles(), std::vector<std::string>{platformExecutableDir() + "/vokri.conf"});
    preparePlayerFolders();
    EXPECT_FALSE(platformIsDirectory(home + "/.config"));
    EXPECT_FALSE(platformIsDirectory(home + "/.local"));
}

// A user who cannot write the program's folder (the tests' folder belongs to
// root): the files move to the user's folders, which are made private to
// them, and a save lands there. Runs as a child that gives up root.
TEST_F(PlayerFiles, AReadOnlyProgramFolderSendsThemToTheUserFolders)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
    struct stat folder {};
    ASSERT_EQ(stat(platformExecutableDir().c_str(), &folder), 0);
    // If another user owns the folder, or group or others may write to it, the child might be able
    // to write there and the premise would fail.
    if (folder.st_uid != 0 || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0) GTEST_SKIP() << "the tests' folder is shared";
    const uid_t nobody = 65534;
    // The temporary home was made by root; the child must own it to create folders inside.
    ASSERT_EQ(chown(home.c_str(), nobody, nobody), 0);

    // Giving up root cannot be undone, so it happens in a child and the test program keeps its
    // rights.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        // Expectations that fail in the child would not reach the parent's results, so failures
        // are counted and handed over as the exit status. There are nine checks, so the count
        // cannot be mistaken for 100.
        auto check = [&](bool ok) { failures += ok ? 0 : 1; };
        // The group goes first: after setuid the process no longer has the right to change it.
        if (setgid(nobody) != 0 || setuid(nobody) != 0) _exit(100);
        check(!playerFilesBesideProgram());
        configPath = playerFilePath("vokri.conf", PlayerFolder::config);
        check(configPath == home + "/.config/vokri/vokri.conf");
        check(saveFilePath() == home + "/.local/share/vokri/save.dat");
        // The order matters: the shared file comes first and the user's file is laid over it.
        check(settingsFiles() == std::vector<std::string>{platformExecutableDir() + "/vokri.conf", configPath});

        preparePlayerFolders();
        struct stat made {};
        for (const std::string& path : {home + "/.config/vokri", home + "/.local/share/vokri"}) {
            check(stat(path.c_str(), &made) == 0 && S_ISDIR(made.st_mode) && (made.st_mode & 0777) == 0700);
        }
        SAVEDATA data;
        data.level = 2;
        check(writeSaveData(data));
        SAVEDATA back;
        check(readSaveData(back) && back.level == 2);
        check(readFile(home + "/.local/share/vokri/save.dat").size() == saveFileSize);
        // _exit leaves without running the exit handlers and destructors copied from the parent,
        // so the parent's clean-up is not done twice.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status to read and must fail here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "checks failed in the child (100: could not change user)";
}

// Sections and keys match whatever their case, and a key replaces only the one in its own section.
// Each merged text is read back with "-" as the default, so a lost key shows up as "-".
TEST(OverlaySettings, LaterKeysReplaceOrJoinEarlierOnes)
{
    const std::string shared = "[CONFIG]\r\nvsync=on\r\nfullscreen=on\r\n\r\n[P1INPUT]\r\nleft=a\r\n";
    struct { const char* overlay; const char* key; const char* section; const char* value; } cases[] = {
        {"[CONFIG]\r\nvsync=off\r\n", "vsync", "CONFIG", "off"},
        {"[config]\nVSYNC=  off  \n", "vsync", "CONFIG", "off"},            // LF only, other case, blanks
        {"[CONFIG]\r\nresolution=640x400\r\n", "resolution", "CONFIG", "640x400"},
        {"[CONFIG]\r\nresolution=640x400\r\n", "fullscreen", "CONFIG", "on"},  // untouched keys stay
        {"[P2INPUT]\r\nleft=j\r\n", "left", "P2INPUT", "j"},                 // a new section
        {"[P2INPUT]\r\nleft=j\r\n", "left", "P1INPUT", "a"},
        {"[CONFIG]\r\nvsync=off\r\nvsync=on\r\n", "vsync", "CONFIG", "off"},   // the first line counts
        {"vsync=off\r\n[CONFIG]\r\n=x\r\nnokey\r\n", "vsync", "CONFIG", "on"}, // no section, no key
        {"[CONFIG]\r\nmusicvolume=\"3\"\r\n", "musicvolume", "CONFIG", "3"},
    };
    for (const auto& c : cases) {
        const std::string merged = overlaySettings(shared, c.overlay);
        EXPECT_EQ(INIGETSTRING(merged, c.section, c.key, "-"), c.value) << c.overlay;
    }
    EXPECT_EQ(overlaySettings("", "[CONFIG]\r\nvsync=off\r\n"), "[CONFIG]\r\nvsync=off\r\n");
    // With nothing to overlay, the text comes back unchanged, line breaks and blank line included.
    EXPECT_EQ(overlaySettings(shared, ""), shared);
}

}  // namespace
