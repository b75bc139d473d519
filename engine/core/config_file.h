// config_file.h -- whole-file load and save, and the section/key format of the
// configuration file: "[SECTION]" headers and "key=value" lines.
//
// The routines work on the whole file content held as one string; nothing is
// parsed into a table. Section and key names match without regard to case.
#pragma once

#include <cstdint>
#include <string>

std::string ZENT_LOADSTRING(const std::string& path);
void ZENT_SAVESTRING(const std::string& data, const std::string& path);
// A malloc'ed block with the whole file, or null; the caller frees it.
// `length`, when given, receives the block's size.
unsigned char* LOADBUFFER(const std::string& path, size_t* length = nullptr);

std::string INIGETSTRING(const std::string& buffer, const std::string& section, const std::string& key,
                         const std::string& fallback);
void INISETSTRING(std::string& buffer, const std::string& section, const std::string& key, const std::string& value);

// Files larger than this are refused by the readers: no setting, level or
// picture file comes near it, and it keeps a stray huge file from taking all
// memory.
constexpr uint64_t maxLoadedFileSize = 256ull * 1024 * 1024;

// Forgets the one-file cache of the C entry points (tests).
void resetIniCache();

extern "C" {
// C-callable access for callers outside the engine, with a one-file cache.
__attribute__((visibility("default"))) const char* zent_inireads(const char* file, const char* section,
                                                                 const char* key, const char* fallback);
__attribute__((visibility("default"))) int32_t zent_iniread(const char* file, const char* section, const char* key,
                                                            int32_t fallback);
__attribute__((visibility("default"))) void zent_iniwrite(const char* file, const char* section, const char* key,
                                                          const char* value);
}
