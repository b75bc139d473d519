// config_writer.cpp -- setting one key of the configuration file in use.
#include "engine/core/config_writer.h"

#include <cerrno>

#include "engine/core/config_file.h"
#include "engine/core/engine_state.h"
#include "engine/core/file_utils.h"
#include "engine/core/log.h"
#include "engine/core/screen_note.h"
#include "engine/core/string_utils.h"
#include "engine/platform/system.h"

namespace {

// The line end the file already uses: that of its first line.
std::string lineEndOf(const std::string& content)
{
    // Only the first line decides: "a\nb\r\n" counts as LF. The test for a position above 0 covers
    // content that begins with a line feed.
    size_t newline = content.find('\n');
    if (newline == std::string::npos) return "\r\n";
    return newline > 0 && content[newline - 1] == '\r' ? "\r\n" : "\n";
}

}  // namespace

void setConfigValue(std::string& content, const std::string& section, const std::string& key,
                    const std::string& value)
{
    const std::string lineEnd = lineEndOf(content);
    const std::string lower = lowerCase(content);
    const size_t header = lower.find("[" + lowerCase(section) + "]");
    if (header == std::string::npos) {
        // An unfinished last line is closed first, then a blank line sets the section apart:
        // "[A]\nk=1" with x=2 for B becomes "[A]\nk=1\n\n[B]\nx=2\n". Empty content gets no
        // leading blank line.
        if (!content.empty()) {
            if (content.back() != '\n') content += lineEnd;
            content += lineEnd;
        }
        content += "[" + section + "]" + lineEnd + key + "=" + value + lineEnd;
        return;
    }
    // NOTE: the same places the reader looks at: the first line of the
    // section that starts with the key and "=", before the next "[".
    size_t sectionEnd = content.find('[', header + section.size() + 3);
    if (sectionEnd == std::string::npos) sectionEnd = content.size();
    const std::string pattern = "\n" + lowerCase(key) + "=";
    const size_t found = lower.find(pattern, header);
    if (found != std::string::npos && found <= sectionEnd) {
        const size_t valueStart = found + pattern.size();
        size_t valueEnd = content.find_first_of(std::string("\r\n\0", 3), valueStart);
        if (valueEnd == std::string::npos) valueEnd = content.size();
        // Only the text after "=" goes, up to the line end, so the key's spelling and the line end
        // stay. Old quotes and blanks around the value are replaced with it.
        content.replace(valueStart, valueEnd - valueStart, value);
        return;
    }
    // The new line goes in after the whole header line, so text behind the "]" stays where it is.
    // A header that ends the file without a line end is given one first.
    size_t lineStart = content.find('\n', header);
    if (lineStart == std::string::npos) {
        content += lineEnd;
        lineStart = content.size();
    } else {
        lineStart++;
    }
    content.insert(lineStart, key + "=" + value + lineEnd);
}

bool saveConfigValues(const std::string& section, const std::vector<std::pair<std::string, std::string>>& values,
                      std::string& reason)
{
    std::string content;
    if (!platformReadWholeFile(configPath, maxLoadedFileSize, content)) {
        // A file that is there but cannot be read is never replaced by one
        // holding these keys alone.
        if (errno != ENOENT) {
            // Turned into text before logging, since the log call may change errno.
            reason = fileErrorText(errno);
            logLine("System : " + configPath + " : settings not saved : " + reason);
            return false;
        }
        // A missing file is no error: the keys are set in empty content and the write creates the
        // file.
        content.clear();
    }
    const std::string before = content;
    for (const auto& [key, value] : values) setConfigValue(content, section, key, value);
    // Values already in place count as saved, without a write or a "Saved" log line.
    if (content == before) return true;
    if (!writeFileAtomically(configPath, content)) {
        reason = fileErrorText(errno);
        logLine("System : " + configPath + " : settings not saved : " + reason);
        return false;
    }
    // Logged only after the single write has succeeded, since either all the keys reach the file
    // or none do.
    for (const auto& [key, value] : values) logLine("System : Saved " + key + "=" + value + " in " + configPath);
    return true;
}

bool saveConfigValue(const std::string& section, const std::string& key, const std::string& value,
                     std::string& reason)
{
    return saveConfigValues(section, {{key, value}}, reason);
}

bool keepSetting(const std::string& key, const std::string& value)
{
    std::string reason;
    if (saveConfigValue("CONFIG", key, value, reason)) return true;
    // Both failing paths of saveConfigValues fill `reason` before returning false, so the note can
    // name the cause.
    ZENT_NOTE("Could not save the settings: " + reason, 240);
    return false;
}
