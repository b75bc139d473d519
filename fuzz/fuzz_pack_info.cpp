// fuzz_pack_info.cpp -- any bytes as a level pack's name file: the reader
// gives a name and an author within their length, made of the text's own
// characters, and a reason for every text it refuses whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/pack_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const PackInfo info = parsePackInfo(text, problems);
    for (const std::string* value : {&info.name, &info.author}) {
        // At most 32 characters of at most 4 bytes each, found in the text.
        if (value->size() > 4 * maxPackNameLength) abort();
        if (!value->empty() && text.find(*value) == std::string::npos) abort();
        for (char c : *value) {
            if (c == '\n' || c == '\r' || c == 0) abort();
        }
    }
    if (size > maxPackInfoBytes && (problems.empty() || !info.name.empty() || !info.author.empty())) abort();
    return 0;
}
