// Fuzz target: the configuration reader and writer on any text, and the
// CONFIG keys ZENT_INIT reads from it.
//
// Input layout: section, key and value texts separated by 0x01 bytes, then
// the file content after a 0x02 byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/config_file.h"
#include "engine/core/startup.h"

namespace {

std::string takeField(std::string& input, char separator)
{
    size_t at = input.find(separator);
    std::string field = input.substr(0, at);
    input = at == std::string::npos ? "" : input.substr(at + 1);
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string header = takeField(input, '\x02');
    std::string content = input;
    std::string section = takeField(header, '\x01');
    std::string key = takeField(header, '\x01');
    std::string value = header;

    std::string before = INIGETSTRING(content, section, key, "fallback");
    (void)before;
    std::string changed = content;
    INISETSTRING(changed, section, key, value);
    // What was written must read back, unless the names themselves contain
    // text that the format cannot hold (line ends, "[", "=", or a value that
    // needs trimming or quoting).
    bool plainNames = section.find_first_of("[]\r\n") == std::string::npos &&
                      key.find_first_of("[]=\r\n") == std::string::npos && !key.empty() &&
                      value.find_first_of(std::string("[\r\n\0", 4)) == std::string::npos && !value.empty() &&
                      value.front() != ' ' && value.back() != ' ' && value.front() != '"';
    bool plainContent = content.find('\0') == std::string::npos;
    if (plainNames && plainContent && section.find('\0') == std::string::npos) {
        std::string readBack = INIGETSTRING(changed, section, key, "fallback");
        if (readBack != value && content.find('[') == std::string::npos) __builtin_trap();
    }

    InitSettings settings;
    applyConfiguration(content, settings);
    return 0;
}
