// pack_info.h -- the name file of a custom level pack: its name and author.
// Depends on nothing but the standard library.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The name file of a pack, "pack.txt": notes start with "#", empty lines
// are skipped, "name=" (at most 32 characters) and "author=" (at most 32);
// blanks around keys and values are dropped and a later line wins.
constexpr const char* packInfoFile = "pack.txt";
constexpr size_t maxPackInfoBytes = 4096;
constexpr size_t maxPackNameLength = 32;

struct PackInfo {
    std::string name, author;
};
// The name and author of a name file's text. A text that is larger than
// 4096 bytes or not text (control characters, broken UTF-8) gives nothing;
// a line that is neither key, or a value that is too long, is left out.
// Each such problem is added to `problems`.
PackInfo parsePackInfo(const std::string& text, std::vector<std::string>& problems);

