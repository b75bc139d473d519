// Hostile files and places given to the programs, as a careless script or a
// new user would give them: pipes and endless devices where a file is read,
// folders, devices and full disks where one is written. Each case runs the
// program and says what must come out and what must be left standing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

class HostileInput : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override
    {
        dir = makeTempDir();
        // Cells of 16 pixels: the start, the key and the door on one row.
        writeFile(dir + "/tiny.map", "#       #\n# x K k #\n#########\n");
        writeFile(dir + "/right.play", "40 1 0 -\n");
        ASSERT_EQ(mkfifo((dir + "/pipe").c_str(), 0644), 0);
        ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0755), 0);
        ASSERT_EQ(symlink("/dev/zero", (dir + "/zero").c_str()), 0);
        // A device that fails every write: a node of its own where the test
        // may make one (as root, where a wrong write could take the system's
        // own with it), a link to the system's otherwise.
        if (mknod((dir + "/full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
            ASSERT_EQ(symlink("/dev/full", (dir + "/full").c_str()), 0);
        }
    }
    void TearDown() override { removeTree(dir); }

    // The tool run through the shell, so that a case can give it a limit on
    // the size of the files it writes (a disk that fills up half-way): the
    // writes past it fail with EFBIG instead of ending the program.
    RunResult tool(const std::vector<std::string>& arguments, const std::string& fileLimitBlocks = "",
                   const std::vector<std::string>& environment = {}) const
    {
        std::string command = "trap '' XFSZ; ";
        if (!fileLimitBlocks.empty()) command += "ulimit -f " + fileLimitBlocks + "; ";
        command += "exec \"$0\" \"$@\"";
        std::vector<std::string> argv = {"/bin/sh", "-c", command, VOKRI_LEVEL_TOOL};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return runProgram(argv, environment, 20);
    }

    static bool isCharacterDevice(const std::string& path)
    {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
    }
};

TEST_F(HostileInput, ToolFilesThatAreNotPlainFiles)
{
    const std::string map = dir + "/tiny.map";
    const std::string play = dir + "/right.play";
    const std::string png = dir + "/tiny.png";
    // A level whose picture is far larger than the 1 KB a full disk leaves.
    std::string wide;
    for (int row = 0; row < 12; row++) {
        for (int column = 0; column < 60; column++) wide += (row * 7 + column * 3) % 5 == 0 ? '#' : ' ';
        wide += "\n";
    }
    wide[61 * 2 + 5] = 'x';
    wide[61 * 2 + 50] = 'k';
    writeFile(dir + "/wide.map", wide);
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
        std::string complaint;   // in the standard error
        std::function<void()> check = [] {};
        const char* fileLimitBlocks = "";
    };
    const Case cases[] = {
        // A play that is a pipe is refused at once by every command, not waited on.
        {"replay from a pipe", {"replay", map, dir + "/pipe"}, 2, dir + "/pipe: Not a plain file\n"},
        {"picture from a pipe", {"picture", map, "-o", png, dir + "/pipe"}, 2, dir + "/pipe: Not a plain file\n"},
        {"watch from a pipe", {"watch", map, dir + "/pipe"}, 2, dir + "/pipe: Not a plain file\n"},
        {"solve from a pipe", {"solve", map, "--from", dir + "/pipe"}, 2, dir + "/pipe: Not a plain file\n"},
        // An endless device is no empty play.
        {"replay from /dev/zero", {"replay", map, dir + "/zero"}, 2, dir + "/zero: Not a plain file\n"},
        {"replay from a folder", {"replay", map, dir + "/folder"}, 2, dir + "/folder: Is a directory\n"},
        {"level from a pipe", {"replay", dir + "/pipe", play}, 2, dir + "/pipe: not a regular file\n"},
        // A picture written to a device or a folder: refused, and the device
        // or the folder stays.
        {"picture to a full device",
         {"picture", map, "-o", dir + "/full"},
         2,
         "cannot write " + dir + "/full: Not a plain file",
         [&] { EXPECT_TRUE(isCharacterDevice(dir + "/full")); }},
        {"picture to a folder",
         {"picture", map, "-o", dir + "/folder"},
         2,
         "cannot write " + dir + "/folder: Is a directory",
         [&] {
             struct stat info {};
             EXPECT_TRUE(stat((dir + "/folder").c_str(), &info) == 0 && S_ISDIR(info.st_mode));
         }},
        // A disk that fills up while the picture is written: the picture it
        // was to replace stays whole, and no temporary is left beside it.
        {"picture on a full disk",
         {"picture", dir + "/wide.map", "-o", png},
         2,
         "cannot write " + png + ": File too large",
         [&] {
             EXPECT_EQ(readFile(png), "the old picture");
             EXPECT_EQ(runProgram({"/bin/sh", "-c", "ls -a \"$0\" | grep -c '^\\.tiny\\.png\\.'", dir}).out, "0\n");
         },
         "1"},
        {"frames on a full disk",
         {"watch", map, play, "--frames", dir + "/frames"},
         2,
         ": cannot write the frame: File too large",
         [] {},
         "1"},
        // A long search asked for is a long search, not a wrong argument.
        {"solve for 1e30 seconds", {"solve", map, "--seconds", "1e30"}, 0, ""},
        {"solve for no seconds", {"solve", map, "--seconds", "0"}, 2, "--seconds needs a number of seconds above 0"},
        // Without a display, watch says so.
        {"watch without a display", {"watch", map, play}, 2, "vokri-level watch: no display could be opened (DISPLAY="},
    };
    for (const Case& c : cases) {
        writeFile(png, "the old picture");
        const std::string what = c.what;
        std::vector<std::string> environment;
        if (what == "watch without a display") environment = {"DISPLAY=", "WAYLAND_DISPLAY="};
        // The frames need a display to get as far as writing.
        if (what == "frames on a full disk" && !getenv("DISPLAY")) continue;
        const RunResult run = tool(c.arguments, c.fileLimitBlocks, environment);
        EXPECT_EQ(run.exitCode, c.exitCode) << what << ": " << run.out << run.err;
        EXPECT_NE(run.err.find(c.complaint), std::string::npos) << what << ": " << run.err;
        c.check();
    }
}

}  // namespace
