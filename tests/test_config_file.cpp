// The configuration-file reader and writer, whole-file load and save, and the
// C entry points with their one-file cache.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/core/config_file.h"
#include "engine/core/engine_state.h"
#include "log_capture.h"
#include "test_support.h"

using namespace std::string_literals;

namespace {

struct GetCase {
    std::string buffer;
    const char* section;
    const char* key;
    const char* expected;
};

}  // namespace

TEST(IniGetString, FindsValuesAsTheFormatDefines)
{
    const GetCase cases[] = {
        {"[CONFIG]\r\nvsync=on\r\n", "CONFIG", "vsync", "on"},
        {"[CONFIG]\r\nvsync = on\r\n", "CONFIG", "vsync", "default"},        // blank before "="
        {"[CONFIG]\r\nvsync=  on  \r\n", "CONFIG", "vsync", "on"},           // blanks trimmed
        {"[Config]\nVSYNC=On\n", "CONFIG", "vsync", "On"},                   // names ignore case, values keep it
        {"[A]\nkey=1\n[B]\nkey=2\n", "B", "key", "2"},                       // only the requested section
        {"[A]\nkey=1\n[B]\nother=2\n", "B", "key", "default"},
        {"[A]\nkey=1\nkey=2\n", "A", "key", "1"},                            // the first line wins
        {"[A]\nkey=\"abc\"\n", "A", "key", "abc"},                           // quotes removed
        {"[A]\nkey=\"abc\n", "A", "key", "ab"},                              // an open quote loses the last character too
        {"[A]\nkey=\"\n", "A", "key", "default"},
        {"[A]\nkey=\n", "A", "key", "default"},                              // empty value gives the default
        {"[A]\nx=a[b\nkey=1\n", "A", "key", "default"},                      // "[" inside a value ends the section
        {"key=1\n[A]\n", "A", "key", "default"},
        {"[A]key=1\n", "A", "key", "default"},                               // a key must start a line
        {"[A]\nmusicvolume=3\nvolume=7\n", "A", "volume", "7"},              // not the tail of a longer key
        {"[A]\nkey=1", "A", "key", "1"},                                     // no line end at all
        {"[A]\nkey=a\0b\n"s, "A", "key", "a"},                                // NUL ends a value
        {"[A]\r\nkey=v\r\n[A2]\r\n", "A", "key", "v"},
        {"", "A", "key", "default"},
        {"no sections here\nkey=1\n", "A", "key", "default"},
    };
    for (const GetCase& c : cases) {
        EXPECT_EQ(INIGETSTRING(c.buffer, c.section, c.key, "default"), c.expected) << c.buffer;
    }
}

TEST(IniGetString, SectionEndSkipsTheCharacterAfterTheHeader)
{
    // The first "[" looked for is the second character after "]", so a "["
    // right after the header does not end the section.
    EXPECT_EQ(INIGETSTRING("[A][\nkey=1\n", "A", "key", "d"), "1");
    EXPECT_EQ(INIGETSTRING("[A]\n[\nkey=1\n", "A", "key", "d"), "d");
}

TEST(IniSetString, ReplacesInsertsAndAppends)
{
    struct SetCase {
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    };
    const SetCase cases[] = {
        // Replace a line; blank lines around it disappear.
        {"[CONFIG]\r\nvsync=on\r\nfilter=1\r\n", "CONFIG", "vsync", "off", "[CONFIG]\r\nvsync=off\r\nfilter=1\r\n"},
        {"[CONFIG]\n\nvsync=on\n\nfilter=1\n", "CONFIG", "vsync", "off", "[CONFIG]\r\nvsync=off\r\nfilter=1\n"},
        // Value at the very end of the text.
        {"[A]\nkey=1", "A", "key", "2", "[A]\r\nkey=2\r\n"},
        // A new key becomes the first line of its section.
        {"[A]\r\nother=1\r\n", "A", "key", "2", "[A]\r\nkey=2\r\nother=1\r\n"},
        // A key found only in a later section is added to the requested one.
        {"[A]\r\nx=1\r\n[B]\r\nkey=1\r\n", "A", "key", "2", "[A]\r\nkey=2\r\nx=1\r\n[B]\r\nkey=1\r\n"},
        // A missing section is appended after a blank line, with the caller's case.
        {"[A]\r\nx=1\r\n\r\n\r\n", "Video", "Mode", "3", "[A]\r\nx=1\r\n\r\n[Video]\r\nMode=3\r\n"},
        {"", "A", "k", "v", "\r\n\r\n[A]\r\nk=v\r\n"},
        // Setting "volume" leaves "musicvolume" alone.
        {"[A]\r\nmusicvolume=3\r\n", "A", "volume", "7", "[A]\r\nvolume=7\r\nmusicvolume=3\r\n"},
        {"[A]\r\nmusicvolume=3\r\nvolume=1\r\n", "A", "volume", "7", "[A]\r\nmusicvolume=3\r\nvolume=7\r\n"},
        // Section and key matched without regard to case; written with the caller's.
        {"[config]\r\nVSYNC=on\r\n", "CONFIG", "vsync", "off", "[config]\r\nvsync=off\r\n"},
    };
    for (const SetCase& c : cases) {
        std::string buffer = c.before;
        INISETSTRING(buffer, c.section, c.key, c.value);
        EXPECT_EQ(buffer, c.after) << "before: " << c.before;
        EXPECT_EQ(INIGETSTRING(buffer, c.section, c.key, "?"), c.value) << "before: " << c.before;
    }
}

TEST(IniSetString, SettingTwiceInANewSectionReplacesTheLine)
{
    std::string buffer = "[A]\r\nx=1\r\n";
    INISETSTRING(buffer, "B", "k", "1");
    INISETSTRING(buffer, "B", "k", "2");
    EXPECT_EQ(buffer, "[A]\r\nx=1\r\n\r\n[B]\r\nk=2\r\n");
}

class FileRoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = makeTempDir();
        resetIniCache();
    }
    void TearDown() override { removeTree(folder); }
    std::string folder;
};

TEST_F(FileRoundTrip, LoadAndSaveWholeFiles)
{
    std::string path = folder + "/data.bin";
    std::string bytes("a\0b\r\nc\xff", 7);
    ZENT_SAVESTRING(bytes, path);
    EXPECT_EQ(ZENT_LOADSTRING(path), bytes);

    size_t length = 0;
    unsigned char* block = LOADBUFFER(path, &length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), length), bytes);
    free(block);

    writeFile(folder + "/empty", "");
    EXPECT_EQ(ZENT_LOADSTRING(folder + "/empty"), "");
    EXPECT_EQ(LOADBUFFER(folder + "/empty"), nullptr);
    EXPECT_EQ(ZENT_LOADSTRING(folder + "/missing"), "");
    EXPECT_EQ(LOADBUFFER(folder + "/missing"), nullptr);
    EXPECT_EQ(ZENT_LOADSTRING(folder), "");   // a folder is not a file
}

TEST_F(FileRoundTrip, SaveReplacesThroughALinkAndKeepsPermissions)
{
    std::string target = folder + "/real.conf";
    writeFile(target, "old");
    chmod(target.c_str(), 0600);
    std::string link = folder + "/link.conf";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ZENT_SAVESTRING("new", link);
    EXPECT_EQ(readFile(target), "new");
    struct stat info {};
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(FileRoundTrip, CEntryPointsUseTheirCache)
{
    std::string path = folder + "/game.conf";
    writeFile(path, "[CONFIG]\r\nvolume=7.5\r\nname=\"Ball\"\r\n");
    EXPECT_STREQ(zent_inireads(path.c_str(), "config", "name", "x"), "Ball");
    EXPECT_STREQ(zent_inireads(path.c_str(), "config", "missing", ""), " ");
    EXPECT_EQ(zent_iniread(path.c_str(), "CONFIG", "volume", 3), 8);   // 7.5 rounds to even
    EXPECT_EQ(zent_iniread(path.c_str(), "CONFIG", "missing", -4), -4);

    // A change made by other means is not seen while the same name is used.
    writeFile(path, "[CONFIG]\r\nname=Other\r\n");
    EXPECT_STREQ(zent_inireads(path.c_str(), "CONFIG", "name", "x"), "Ball");

    zent_iniwrite(path.c_str(), "CONFIG", "volume", "2");
    EXPECT_EQ(readFile(path), "[CONFIG]\r\nvolume=2\r\nname=\"Ball\"\r\n");
}

TEST_F(FileRoundTrip, UnwritableFileKeepsTheChangeInTheCache)
{
    // A file in a folder that does not exist cannot be written.
    std::string path = folder + "/no/such/folder/game.conf";
    zent_iniwrite(path.c_str(), "CONFIG", "key", "value");
    EXPECT_STREQ(zent_inireads(path.c_str(), "CONFIG", "key", "x"), "value");
}

TEST_F(FileRoundTrip, UnreadableFileIsNotOverwritten)
{
    // A file that exists but cannot be read must not be replaced by the one
    // key being written.
    std::string path = folder + "/huge.conf";
    writeFile(path, "[CONFIG]\r\nkeep=1\r\n");
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(maxLoadedFileSize) + 1), 0);
    zent_iniwrite(path.c_str(), "CONFIG", "key", "value");
    std::ifstream in(path, std::ios::binary);
    std::string head(18, ' ');
    in.read(head.data(), 18);
    EXPECT_EQ(head, "[CONFIG]\r\nkeep=1\r\n");
    EXPECT_STREQ(zent_inireads(path.c_str(), "CONFIG", "key", "x"), "value");
}

// The readers say which files they refused and why: too large, or not to be
// opened at all.
TEST_F(FileRoundTrip, RefusedFilesAreToldAsTheyAre)
{
    const std::string huge = folder + "/huge.flc";
    writeFile(huge, "x");
    ASSERT_EQ(truncate(huge.c_str(), 1024ll * 1024 * 1024), 0);   // a sparse gigabyte
    ASSERT_EQ(mkdir((folder + "/folder").c_str(), 0755), 0);
    struct {
        std::string path;
        std::string line;
    } cases[] = {
        {huge, huge + " : file too large (more than 268435456 bytes)\n"},
        {folder + "/missing", folder + "/missing : could not open file\n"},
        {folder + "/folder", folder + "/folder : could not open file\n"},
    };
    for (const auto& c : cases) {
        LogCapture log;
        size_t length = 1;
        EXPECT_EQ(LOADBUFFER(c.path, &length), nullptr) << c.path;
        EXPECT_EQ(ZENT_LOADSTRING(c.path), "") << c.path;
        EXPECT_EQ(log.text(), c.line + c.line) << c.path;
    }
}
