// setting_lines.cpp -- the reader of "key=value" lines.
#include "game/setting_lines.h"

namespace {

// Walks the text line by line, trims each line and cuts it at an equals sign, trimming both halves
// again with the same helper.
std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::vector<SettingLine> settingLines(const std::string& text)
{
    std::vector<SettingLine> lines;
    size_t start = 0;
    int32_t number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without LF runs to the text's end; start then passes the size and ends the
        // loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        number++;
        // The CR must go first: trimmed strips only blanks and tabs and would stop at it.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line = trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        SettingLine setting;
        setting.number = number;
        // Only the first one cuts: "a = b=c" gives key "a" and value "b=c".
        const size_t equals = line.find('=');
        if (equals != std::string::npos) {
            setting.key = trimmed(line.substr(0, equals));
            setting.value = trimmed(line.substr(equals + 1));
        }
        lines.push_back(std::move(setting));
    }
    return lines;
}
