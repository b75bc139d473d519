// File tests, path parts, application name and home directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "engine/core/config_file.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/graphics/image_loading.h"
#include "engine/platform/png_decoder.h"
#include "game/level_map.h"
#include "game/level_play.h"
#include "game/save_file.h"
#include "test_support.h"

using namespace std::string_literals;

class FileUtils : public ::testing::Test {
protected:
    void SetUp() override { folder = makeTempDir(); }
    void TearDown() override { removeTree(folder); }
    std::string folder;
};

TEST_F(FileUtils, FileTypeFromTheFirstBytes)
{
    struct { const char* name; std::string bytes; const char* type; } cases[] = {
        {"x.dat", std::string("\x89PNG\r\n\x1a\n", 8), "png"},
        {"a.ogg", "OggS\0\2"s, "ogg"},
        {"m", "MS3D000000", "ms3"},
        {"s", "RIFF\x24\0\0\0WAVEfmt "s, "wav"},
        {"r", "RIFF\x24\0\0\0AVI LIST"s, "???"},
        {"f.flc", std::string("\0\0\0\0\x12\xaf", 6), "flc"},
        {"f.fli", std::string("\0\0\0\0\x11\xaf", 6), "flc"},
        {"b", "BM......", "bmp"},
        {"short", "B", "???"},
        {"empty", "", "???"},
    };
    for (auto& c : cases) {
        writeFile(folder + "/" + c.name, c.bytes);
        EXPECT_EQ(ZENT_FILETYPE(folder + "/" + c.name), c.type) << c.name;
    }
    EXPECT_EQ(ZENT_FILETYPE(folder + "/missing"), "???");
    EXPECT_EQ(ZENT_FILETYPE(folder), "???");
}

TEST_F(FileUtils, ExistenceAndWritability)
{
    writeFile(folder + "/1.map", "#");
    EXPECT_EQ(ZENT_FILEEXIST(folder + "/1.map"), 1);
    EXPECT_EQ(ZENT_FILEEXIST(folder + "/*.map"), 1);
    EXPECT_EQ(ZENT_FILEEXIST(folder + "/*.png"), 0);
    EXPECT_EQ(ZENT_FILEEXIST(folder), 0);            // a folder is not a plain file
    EXPECT_EQ(ZENT_FILEEXIST(folder + "/2.map"), 0);

    EXPECT_EQ(ZENT_CANWRITE(folder + "/1.map"), 1);
    EXPECT_EQ(ZENT_CANWRITE(folder + "/"), 1);
    EXPECT_EQ(ZENT_CANWRITE(folder + "/missing"), 0);
}

TEST(PathParts, SplitsPaths)
{
    struct { const char* path; const char* full; const char* dir; const char* name; const char* ext; } cases[] = {
        {"/usr/games/vokri.bin", "vokri.bin", "/usr/games/", "vokri", "bin"},
        {"./vokri", "vokri", "./", "vokri", ""},
        {".\\vokri", "vokri", ".\\", "vokri", ""},
        {"a.tar.gz", "a.tar.gz", "", "a", "tar"},
        {"/usr/bin/", "bin", "/usr/b", "bin", ""},
        {"", "", "", "", ""},
        {"///", "", "///", "", ""},
        {"/home/u/.bashrc", ".bashrc", "/home/u/", "bashrc", ""},
    };
    for (auto c : cases) {
        EXPECT_EQ(ZENT_FILEFULLNAMEPART(c.path), c.full) << c.path;
        EXPECT_EQ(ZENT_FILEPATHPART(c.path), c.dir) << c.path;
        EXPECT_EQ(ZENT_FILENAMEPART(c.path), c.name) << c.path;
        EXPECT_EQ(ZENT_GETFILEEXTENSIONPART(c.path), c.ext) << c.path;
    }
}

TEST(PathParts, ApplicationNameAndHomeDirectory)
{
    commandArgs = {"/usr/games/vokri.bin"};
    resetPathCaches();
    EXPECT_EQ(APPNAME(), "vokri");
    commandArgs = {"/somewhere/else"};
    EXPECT_EQ(APPNAME(), "vokri");   // cached

    std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", "/home/u", 1);
    resetPathCaches();
    EXPECT_EQ(HOMEDIR(), "/home/u/");
    unsetenv("HOME");
    resetPathCaches();
    EXPECT_EQ(HOMEDIR(), "/");
    setenv("HOME", savedHome.c_str(), 1);
    resetPathCaches();
}

namespace {

// Runs `read` in a child process and answers whether it came back within
// five seconds (a read that waits for a pipe's writer never does) with its
// expectations met.
bool returnsPromptly(const std::function<void()>& read)
{
    pid_t child = fork();
    if (child == 0) {
        alarm(5);
        read();
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

// Every reader of whole files refuses what is not a plain file at once: a
// named pipe (whose open would wait for a writer), a folder, a link to a
// pipe, and a device that never ends.
TEST_F(FileUtils, WholeFileReadersRefuseWhatIsNotAPlainFile)
{
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink((folder + "/pipe").c_str(), (folder + "/link").c_str()), 0);
    ASSERT_EQ(mkdir((folder + "/folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink("/dev/zero", (folder + "/zero").c_str()), 0);

    struct Reader {
        const char* name;
        std::function<void(const std::string&)> read;
    };
    const Reader readers[] = {
        {"ZENT_LOADSTRING", [](const std::string& path) { EXPECT_EQ(ZENT_LOADSTRING(path), ""); }},
        {"LOADBUFFER",
         [](const std::string& path) {
             size_t length = 1;
             EXPECT_EQ(LOADBUFFER(path, &length), nullptr);
             EXPECT_EQ(length, 0u);
         }},
        {"zent_iniread", [](const std::string& path) { EXPECT_EQ(zent_iniread(path.c_str(), "CONFIG", "a", 7), 7); }},
        {"ZENT_FILETYPE", [](const std::string& path) { EXPECT_EQ(ZENT_FILETYPE(path), "???"); }},
        {"pngFileSize",
         [](const std::string& path) {
             int32_t width = 1, height = 1;
             pngFileSize(path, width, height);
             EXPECT_EQ(width, 0);
         }},
        {"LOADMAP",
         [](const std::string& path) {
             static TileMap map;
             static ENEMY enemies[maxEnemies + 1];
             PLAYER player;
             LOADMAP(path, map, player, enemies);
         }},
        {"readSaveData",
         [](const std::string& path) {
             SAVEDATA data;
             data.level = 9;
             EXPECT_FALSE(readSaveData(data, path));
             EXPECT_EQ(data.level, 1);
         }},
        {"readLevelPlay",
         [](const std::string& path) {
             LevelPlay play;
             std::string error;
             EXPECT_FALSE(readLevelPlay(path, play, error));
             EXPECT_TRUE(error == "Not a plain file" || error == "Is a directory") << error;
         }},
        {"LOADBMP", [](const std::string& path) { EXPECT_EQ(LOADBMP(path), nullptr); }},
    };
    for (const char* kind : {"pipe", "link", "folder", "zero"}) {
        const std::string path = folder + "/" + kind;
        for (const Reader& reader : readers) {
            EXPECT_TRUE(returnsPromptly([&] { reader.read(path); })) << reader.name << " on " << kind;
        }
    }
}

// The replacing writer takes only a plain file (or a new name) as its target:
// a folder, a device, a pipe or a link to one is refused before anything is
// written, and stays as it was; nothing is left beside it.
TEST_F(FileUtils, ReplacingWriterRefusesWhatIsNotAPlainFile)
{
    ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((folder + "/folder").c_str(), 0755), 0);
    // A device of its own where the test may make one (as root, where a wrong
    // write could take the system's own with it), a link to the system's otherwise.
    if (mknod((folder + "/full").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        ASSERT_EQ(symlink("/dev/full", (folder + "/full").c_str()), 0);
    }
    ASSERT_EQ(symlink((folder + "/pipe").c_str(), (folder + "/link").c_str()), 0);
    writeFile(folder + "/plain", "old");
    ASSERT_EQ(symlink((folder + "/plain").c_str(), (folder + "/to_plain").c_str()), 0);
    struct {
        const char* name;
        bool written;
        const char* reason;
    } cases[] = {
        {"pipe", false, "Not a plain file"},
        {"folder", false, "Is a directory"},
        {"full", false, "Not a plain file"},
        {"link", false, "Not a plain file"},
        {"plain", true, ""},
        {"to_plain", true, ""},   // through the link: the file it names is replaced
        {"new", true, ""},
    };
    for (const auto& c : cases) {
        errno = 0;
        const bool written = writeFileAtomically(folder + "/" + c.name, "new");
        EXPECT_EQ(written, c.written) << c.name;
        if (!c.written) {
            EXPECT_EQ(fileErrorText(errno), c.reason) << c.name;
        }
    }
    struct stat info {};
    EXPECT_TRUE(stat((folder + "/full").c_str(), &info) == 0 && S_ISCHR(info.st_mode));
    EXPECT_TRUE(lstat((folder + "/pipe").c_str(), &info) == 0 && S_ISFIFO(info.st_mode));
    EXPECT_TRUE(lstat((folder + "/folder").c_str(), &info) == 0 && S_ISDIR(info.st_mode));
    EXPECT_TRUE(lstat((folder + "/to_plain").c_str(), &info) == 0 && S_ISLNK(info.st_mode));
    EXPECT_EQ(readFile(folder + "/plain"), "new");
    EXPECT_EQ(readFile(folder + "/new"), "new");

    // A write that fails part way (a file-size limit standing in for a full
    // disk) removes its temporary only: the file it was to replace stays.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit{4, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
    errno = 0;
    const bool written = writeFileAtomically(folder + "/plain", "0123456789");
    const int error = errno;
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(readFile(folder + "/plain"), "new");
    EXPECT_EQ(removeStaleTemporaryFiles(folder + "/plain", 0), 0);

    // In a folder everyone writes to, a link at the name is replaced itself,
    // never followed.
    writeFile(folder + "/victim", "keep");
    ASSERT_EQ(symlink((folder + "/victim").c_str(), (folder + "/planted").c_str()), 0);
    EXPECT_TRUE(writeFileAtomically(folder + "/planted", "mine", LinkAtTarget::replace));
    EXPECT_EQ(readFile(folder + "/victim"), "keep");
    EXPECT_TRUE(lstat((folder + "/planted").c_str(), &info) == 0 && S_ISREG(info.st_mode));
    EXPECT_EQ(readFile(folder + "/planted"), "mine");
}

// The files an interrupted replacing write leaves behind are removed by their
// exact name pattern, once they are old enough not to belong to a write in
// progress; nothing else in the folder is touched.
TEST_F(FileUtils, StaleTemporaryFilesOfTheReplacingWriteAreRemoved)
{
    const std::string target = folder + "/save.dat";
    writeFile(target, "old");
    struct {
        const char* name;
        bool old;       // last changed an hour ago
        bool removed;
    } cases[] = {
        {".save.dat.aB3xZ9", true, true},
        {".save.dat.000000", true, true},
        {".save.dat.aB3xZ9", false, false},   // may be a save being written now
        {".save.dat.aB3xZ", true, false},     // five characters: not the writer's
        {".save.dat.aB3xZ99", true, false},
        {".save.dat.aB-xZ9", true, false},
        {".vokri.conf.aB3xZ9", true, false},  // another file's
        {"save.dat.aB3xZ9", true, false},
        {".save.dat.bak", true, false},
    };
    for (const auto& c : cases) {
        const std::string path = folder + "/" + c.name;
        writeFile(path, "partial");
        if (c.old) {
            timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        const int32_t removed = removeStaleTemporaryFiles(target);
        EXPECT_EQ(access(path.c_str(), F_OK) != 0, c.removed) << c.name << (c.old ? " old" : " new");
        EXPECT_EQ(removed, c.removed ? 1 : 0) << c.name;
        unlink(path.c_str());
    }
    EXPECT_EQ(readFile(target), "old");

    // A folder or a link of the pattern is not ours to remove.
    const std::string odd = folder + "/.save.dat.QQQQQQ";
    ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
    EXPECT_EQ(removeStaleTemporaryFiles(target, 0), 0);
    rmdir(odd.c_str());
    ASSERT_EQ(symlink(target.c_str(), odd.c_str()), 0);
    EXPECT_EQ(removeStaleTemporaryFiles(target, 0), 0);
    EXPECT_EQ(readFile(target), "old");
    unlink(odd.c_str());

    // A save that is a link to a file in another folder: the clean-up stays
    // in the link's own folder and never touches the other one's files; nor
    // does it work in a folder reached through a link.
    const std::string elsewhere = folder + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    writeFile(elsewhere + "/real.dat", "x");
    writeFile(elsewhere + "/.real.dat.Ab12Cd", "partial");
    writeFile(folder + "/.linked.dat.Ab12Cd", "partial");
    ASSERT_EQ(symlink((elsewhere + "/real.dat").c_str(), (folder + "/linked.dat").c_str()), 0);
    EXPECT_EQ(removeStaleTemporaryFiles(folder + "/linked.dat", 0), 1);
    EXPECT_NE(access((folder + "/.linked.dat.Ab12Cd").c_str(), F_OK), 0);
    EXPECT_EQ(access((elsewhere + "/.real.dat.Ab12Cd").c_str(), F_OK), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), (folder + "/through").c_str()), 0);
    EXPECT_EQ(removeStaleTemporaryFiles(folder + "/through/real.dat", 0), 0);
    EXPECT_EQ(access((elsewhere + "/.real.dat.Ab12Cd").c_str(), F_OK), 0);

    // A write killed before its rename (here by the file-size limit's signal
    // in the middle of its write) leaves exactly what the clean-up takes.
    pid_t child = fork();
    if (child == 0) {
        rlimit limit{4, 4};
        setrlimit(RLIMIT_FSIZE, &limit);
        writeFileAtomically(target, "0123456789");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(removeStaleTemporaryFiles(target, 0), 1);
    EXPECT_EQ(readFile(target), "old");
}
