// Fuzz target: the list, token, replacement and wrapping routines on any text.
//
// Input layout: first byte picks a width, then separator text and subject text
// separated by a 0x01 byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/string_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    int32_t width = static_cast<int8_t>(data[0]);
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t at = input.find('\x01');
    std::string separators = input.substr(0, at);
    std::string text = at == std::string::npos ? "" : input.substr(at + 1);

    std::string copy = text;
    for (int32_t index = 0; index < 4; index++) {
        STRINGFROMLIST(copy, index, separators);
        STRINGFROMLIST2(text, index, separators);
    }
    StringList list;
    STRING2ARRAY(text, separators, list, width & 1);
    STRINGTOARRAY_(text, separators, list);
    STRINGTOARRAY2(text, list);
    for (std::string token = STR_TOK(text, separators); !token.empty(); token = STR_TOK("", separators)) {
    }
    std::string replaced = text;
    STRINGREPLACE(replaced, separators, "ab");
    std::string wrapped = text.substr(0, 4096);
    ZENT_STRINGLINEWRAP(wrapped, width);
    ZENT_STRING2CHR(text.substr(0, 256));
    return 0;
}
