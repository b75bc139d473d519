// config_file.cpp -- file load/save and the configuration-file reader and writer.
#include "engine/core/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"
#include "engine/core/string_utils.h"
#include "engine/platform/system.h"

namespace {

// These variables are the one-file cache behind the three C entry points. They start empty, so a
// null or empty file name given first matches at once and no file is read.
std::string cachedIniName;
std::string cachedIni;
// NOTE: set when the cached file exists but could not be read. Writing the
// cache back then would replace the whole file with one key, so the writer
// keeps the change in the cache only.
bool cachedIniUnreadable = false;
// Backs the pointer zent_inireads returns, which therefore holds only until the next call of that
// function.
std::string inireadsResult;

// Missing is kept apart from Failed because a missing file may be created by a later write, while
// one that exists but could not be read must not be replaced.
enum class ReadResult { Ok, Missing, TooLarge, Failed };

// Reads a whole regular file. Anything that is not a readable regular file of
// at most maxLoadedFileSize bytes is a failure.
ReadResult readWholeFile(const std::string& path, std::string& content)
{
    if (platformReadWholeFile(path, maxLoadedFileSize, content)) return ReadResult::Ok;
    // errno is looked at straight after the failed read, before another call can change it.
    if (errno == EFBIG) return ReadResult::TooLarge;
    return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
}

// The log line for a file the readers refused.
void logUnread(const std::string& path, ReadResult result)
{
    if (result == ReadResult::TooLarge) {
        logLine(path + " : file too large (more than " + std::to_string(maxLoadedFileSize) + " bytes)");
    } else {
        logLine(path + " : could not open file");
    }
}

void trimLineEndsBack(std::string& text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
}

void trimLineEndsFront(std::string& text)
{
    // Text made of line ends alone gives npos and is erased whole.
    size_t first = text.find_first_not_of("\r\n");
    text.erase(0, first == std::string::npos ? text.size() : first);
}

// The length of 3 keeps the NUL in the set; without it the string would end before the NUL.
const std::string valueEnds("\r\n\0", 3);

}  // namespace

// An empty file and a failed read both return an empty string; only the log tells them apart.
std::string ZENT_LOADSTRING(const std::string& path)
{
    std::string content;
    const ReadResult result = readWholeFile(path, content);
    if (result != ReadResult::Ok) {
        logUnread(path, result);
        return "";
    }
    return content;
}

void ZENT_SAVESTRING(const std::string& data, const std::string& path)
{
    if (!writeFileAtomically(path, data)) logLine(path + " : could not write file");
}

unsigned char* LOADBUFFER(const std::string& path, size_t* length)
{
    // Set before anything can fail, so a null result always comes with length 0.
    if (length) *length = 0;
    std::string content;
    const ReadResult result = readWholeFile(path, content);
    if (result != ReadResult::Ok) {
        logUnread(path, result);
        return nullptr;
    }
    // An empty file gives null too, but without a log line.
    if (content.empty()) return nullptr;
    auto* block = static_cast<unsigned char*>(malloc(content.size()));
    if (!block) return nullptr;
    memcpy(block, content.data(), content.size());
    if (length) *length = content.size();
    return block;
}

// Searches a lower-case copy and cuts the value out of the original, so lowering must keep every
// offset. With "[A]\nk=5\n" and key k, the header is at 0, "\nk=" at 3, and the value runs from 6
// to 7, giving "5".
std::string INIGETSTRING(const std::string& buffer, const std::string& section, const std::string& key,
                         const std::string& fallback)
{
    if (buffer.empty()) {
        logDebug("INIGetString : buffer is empty!");
        return fallback;
    }
    const std::string lower = lowerCase(buffer);
    size_t header = lower.find("[" + lowerCase(section) + "]");
    if (header == std::string::npos) return fallback;

    // The section runs to the next "[" from the second character after its
    // header's "]" on.
    size_t sectionEnd = buffer.find('[', header + section.size() + 3);
    if (sectionEnd == std::string::npos) sectionEnd = buffer.size();

    // The leading line feed ties the key to the start of a line, and the "=" must follow it
    // directly: neither ";key=1" nor "key =1" matches.
    const std::string pattern = "\n" + lowerCase(key) + "=";
    size_t found = lower.find(pattern, header);
    if (found == std::string::npos || found > sectionEnd) return fallback;

    size_t valueStart = found + pattern.size();
    size_t valueEnd = buffer.find_first_of(valueEnds, valueStart);
    if (valueEnd == std::string::npos) valueEnd = buffer.size();
    std::string value = trimBlanks(buffer.substr(valueStart, valueEnd - valueStart));
    // A quoted value loses its first and last characters; a lone quote becomes empty. An empty
    // value counts as missing and gives the fallback.
    if (!value.empty() && value[0] == '"') value = value.size() >= 2 ? value.substr(1, value.size() - 2) : "";
    return value.empty() ? fallback : value;
}

// Rebuilds the buffer as head, new line and rest. Line ends around the join are trimmed and CR LF
// is put in, so blank lines next to the changed key disappear.
void INISETSTRING(std::string& buffer, const std::string& section, const std::string& key, const std::string& value)
{
    std::string lower = lowerCase(buffer);
    size_t header = lower.find("[" + lowerCase(section) + "]");
    if (header == std::string::npos) {
        trimLineEndsBack(buffer);
        buffer += "\r\n\r\n";
        header = buffer.size();
        buffer += "[" + section + "]\r\n";
        // Lowered again because the appended section moved the end of the buffer; the searches
        // below need matching offsets.
        lower = lowerCase(buffer);
    }
    size_t afterHeader = header + section.size() + 2;  // the character right after "]"
    size_t sectionEnd = lower.find('[', afterHeader);
    if (sectionEnd == std::string::npos) sectionEnd = lower.size();

    size_t found = lower.find("\n" + lowerCase(key) + "=", afterHeader);
    std::string line = "\r\n" + key + "=" + value + "\r\n";
    if (found == std::string::npos || found + 1 > sectionEnd) {
        // A new key becomes the first line of the section.
        std::string head = buffer.substr(0, afterHeader + 1);
        // When the buffer ends at "]", this start lies one past its size, where substr would
        // throw.
        std::string rest = afterHeader + 1 < buffer.size() ? buffer.substr(afterHeader + 1) : "";
        trimLineEndsBack(head);
        trimLineEndsFront(rest);
        buffer = head + line + rest;
        return;
    }
    // The old line is replaced whole, including the key's spelling and any quotes. Setting k to 2
    // in "[A]\r\n\r\nk=1\r\n\r\nm=3" gives "[A]\r\nk=2\r\nm=3".
    size_t keyStart = found + 1;
    std::string head = buffer.substr(0, keyStart);
    size_t lineEnd = buffer.find_first_of(valueEnds, keyStart + key.size() + 1);
    std::string rest = lineEnd == std::string::npos ? "" : buffer.substr(lineEnd);
    trimLineEndsBack(head);
    trimLineEndsFront(rest);
    buffer = head + line + rest;
}

void resetIniCache()
{
    cachedIniName.clear();
    cachedIni.clear();
    cachedIniUnreadable = false;
}

namespace {

// Makes `file` the cached one. While the name stays the same the disk is not read again, so
// outside edits go unseen until another name is used or the cache is reset.
void useIniFile(const char* file)
{
    std::string name = file ? file : "";
    if (name == cachedIniName) return;
    // Stored before the read, so a file that failed is neither retried nor logged again on each
    // call.
    cachedIniName = name;
    ReadResult result = readWholeFile(name, cachedIni);
    cachedIniUnreadable = result == ReadResult::Failed || result == ReadResult::TooLarge;
    if (result != ReadResult::Ok) logUnread(name, result);
}

std::string text(const char* value) { return value ? value : ""; }

}  // namespace

extern "C" const char* zent_inireads(const char* file, const char* section, const char* key, const char* fallback)
{
    useIniFile(file);
    inireadsResult = INIGETSTRING(cachedIni, text(section), text(key), text(fallback));
    // Callers get a single blank instead of an empty string when both value and fallback are
    // empty.
    if (inireadsResult.empty()) inireadsResult = " ";
    return inireadsResult.c_str();
}

extern "C" int32_t zent_iniread(const char* file, const char* section, const char* key, int32_t fallback)
{
    useIniFile(file);
    // The fallback travels as text, so it takes the same conversion as a stored value.
    std::string result = INIGETSTRING(cachedIni, text(section), text(key), std::to_string(fallback));
    return roundToInt(textToNumber(result));
}

extern "C" void zent_iniwrite(const char* file, const char* section, const char* key, const char* value)
{
    useIniFile(file);
    // The cache changes before the file does, so later reads of this file return the new value
    // even when the write is refused or fails.
    INISETSTRING(cachedIni, text(section), text(key), text(value));
    if (cachedIniUnreadable) {
        logLine(cachedIniName + " : could not write file");
        return;
    }
    ZENT_SAVESTRING(cachedIni, cachedIniName);
}
