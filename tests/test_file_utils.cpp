// File tests, path parts, application name and home directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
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
