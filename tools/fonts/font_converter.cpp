// font_converter.cpp -- build-time program that turns the VGA console fonts
// (PSF files, 8 pixels wide, 8, 14 and 16 rows high) into the engine's three
// built-in code-page-437 text fonts, written out as a C++ source file.
//
//   font_converter <console font folder> <output .cpp>
//
// Each code of code page 437 is looked up by its Unicode character in the
// Unicode tables of the fonts, family by family in a fixed order, so that
// the result is the same on every machine with the same fonts. A code that
// no font of a size has (a few symbols lack 8- and 14-row glyphs) is made
// from the 16-row glyph by picking rows. Code 0 and code 255 (no-break
// space) stay blank when no font draws them; the two pointer triangles,
// which no console font has, are drawn by rule.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Unicode character of every code of code page 437, with the graphic
// characters of codes 1 to 31 and 127.
const uint16_t codePage437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Font families in the order they are searched; the Unicode sets first, then
// the regional sets that fill the symbols the first lack.
const char* const families[] = {"Uni2",  "Uni1",    "Lat15",   "FullGreek", "FullCyrSlav", "Lat2",  "Lat7",
                                "Lat38", "CyrSlav", "CyrKoi",  "Greek",     "Hebrew",      "Arabic"};

const int rowCounts[] = {8, 14, 16};

// Console fonts are small; anything larger is not one.
constexpr size_t maxFontFileSize = 4 * 1024 * 1024;

struct ConsoleFont {
    int rows = 0;
    std::vector<uint8_t> glyphs;        // rows bytes per glyph, top row first, bit 7 leftmost
    std::map<uint32_t, size_t> glyphOf; // Unicode character -> glyph index
};

bool readGzipFile(const std::string& path, std::vector<uint8_t>& data)
{
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return false;
    data.clear();
    uint8_t buffer[65536];
    bool ok = true;
    for (;;) {
        int got = gzread(file, buffer, sizeof buffer);
        if (got < 0) {
            ok = false;
            break;
        }
        if (got == 0) break;
        data.insert(data.end(), buffer, buffer + got);
        if (data.size() > maxFontFileSize) {
            ok = false;
            break;
        }
    }
    gzclose(file);
    return ok;
}

uint32_t readLe32(const std::vector<uint8_t>& data, size_t at)
{
    return data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (uint32_t(data[at + 3]) << 24);
}

// Decodes one UTF-8 character at `at`; false at a malformed or cut sequence.
bool decodeUtf8(const std::vector<uint8_t>& data, size_t& at, size_t end, uint32_t& character)
{
    uint8_t lead = data[at];
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || at + extra >= end) return false;
    character = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 1; i <= extra; i++) {
        uint8_t next = data[at + i];
        if ((next & 0xC0) != 0x80) return false;
        character = (character << 6) | (next & 0x3F);
    }
    at += extra + 1;
    return true;
}

// Reads a PSF version 1 or 2 font that is 8 pixels wide and has a Unicode
// table. Sequences (several characters drawn by one glyph) are skipped; the
// first glyph found for a character wins.
bool loadConsoleFont(const std::string& path, ConsoleFont& font)
{
    std::vector<uint8_t> data;
    if (!readGzipFile(path, data)) return false;

    size_t glyphCount = 0, glyphBytes = 0, glyphStart = 0;
    bool version2 = false;
    if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
        uint8_t mode = data[2];
        if (!(mode & 0x06)) return false;  // no Unicode table
        glyphCount = (mode & 0x01) ? 512 : 256;
        glyphBytes = data[3];
        font.rows = data[3];
        glyphStart = 4;
    } else if (data.size() >= 32 && readLe32(data, 0) == 0x864AB572u) {
        uint32_t headerSize = readLe32(data, 8), flags = readLe32(data, 12);
        uint32_t count = readLe32(data, 16), bytes = readLe32(data, 20);
        uint32_t height = readLe32(data, 24), width = readLe32(data, 28);
        if (!(flags & 1) || width != 8 || bytes != height || count > 65536 || headerSize > data.size()) return false;
        glyphCount = count;
        glyphBytes = bytes;
        font.rows = static_cast<int>(height);
        glyphStart = headerSize;
        version2 = true;
    } else {
        return false;
    }
    if (font.rows < 1 || font.rows > 32) return false;
    size_t tableStart = glyphStart + glyphCount * glyphBytes;
    if (tableStart > data.size()) return false;
    font.glyphs.assign(data.begin() + glyphStart, data.begin() + tableStart);

    size_t at = tableStart;
    for (size_t glyph = 0; glyph < glyphCount && at < data.size(); glyph++) {
        bool inSequence = false;
        if (!version2) {
            while (at + 1 < data.size()) {
                uint16_t value = data[at] | (data[at + 1] << 8);
                at += 2;
                if (value == 0xFFFF) break;
                if (value == 0xFFFE) inSequence = true;
                else if (!inSequence) font.glyphOf.emplace(value, glyph);
            }
        } else {
            while (at < data.size()) {
                uint8_t value = data[at];
                if (value == 0xFF) {
                    at++;
                    break;
                }
                if (value == 0xFE) {
                    inSequence = true;
                    at++;
                    continue;
                }
                uint32_t character = 0;
                if (!decodeUtf8(data, at, data.size(), character)) return false;
                if (!inSequence) font.glyphOf.emplace(character, glyph);
            }
        }
    }
    return true;
}

bool isBlank(const uint8_t* glyph, int rows)
{
    for (int row = 0; row < rows; row++) {
        if (glyph[row]) return false;
    }
    return true;
}

// The glyph of `character` in the first font that draws it, or null. A blank
// glyph counts only for the blank characters: some fonts list a character
// they have no drawing for.
const uint8_t* findGlyph(const std::vector<ConsoleFont>& fonts, uint32_t character)
{
    const bool blankCharacter = character == 0x0000 || character == 0x0020 || character == 0x00A0;
    for (const ConsoleFont& font : fonts) {
        auto found = font.glyphOf.find(character);
        if (found == font.glyphOf.end()) continue;
        const uint8_t* glyph = &font.glyphs[found->second * font.rows];
        if (blankCharacter || !isBlank(glyph, font.rows)) return glyph;
    }
    return nullptr;
}

const uint8_t* findCodeGlyph(const std::vector<ConsoleFont>& fonts, int code)
{
    return findGlyph(fonts, codePage437[code]);
}

// The two pointers (codes 16 and 17) are in none of the console fonts: they
// are drawn as filled triangles, pointing right or left, centred in the cell.
bool drawPointer(int code, int rows, uint8_t* target)
{
    if (codePage437[code] != 0x25BA && codePage437[code] != 0x25C4) return false;
    const int height = rows == 8 ? 7 : rows == 14 ? 11 : 13;
    const int half = height / 2, top = (rows - height) / 2;
    for (int i = 0; i < height; i++) {
        int distance = i < half ? half - i : i - half;
        int width = 7 - (distance * 6 + half / 2) / half;
        uint8_t bits = static_cast<uint8_t>(0xFF00 >> width);
        target[top + i] = codePage437[code] == 0x25BA ? bits : static_cast<uint8_t>(bits >> (7 - width));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s <console font folder> <output .cpp>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];

    std::vector<ConsoleFont> fontsBySize[3];
    for (int size = 0; size < 3; size++) {
        for (const char* family : families) {
            std::string path = folder + "/" + family + "-VGA" + std::to_string(rowCounts[size]) + ".psf.gz";
            ConsoleFont font;
            if (loadConsoleFont(path, font) && font.rows == rowCounts[size]) fontsBySize[size].push_back(std::move(font));
        }
        if (fontsBySize[size].empty()) {
            fprintf(stderr, "font_converter: no usable %d-row VGA console font in %s\n", rowCounts[size], folder.c_str());
            return 1;
        }
    }

    std::vector<uint8_t> tables[3];
    std::vector<int> derived[3];
    for (int size = 2; size >= 0; size--) {
        const int rows = rowCounts[size];
        tables[size].assign(256 * rows, 0);
        for (int code = 0; code < 256; code++) {
            uint8_t* target = &tables[size][code * rows];
            if (const uint8_t* glyph = findCodeGlyph(fontsBySize[size], code)) {
                memcpy(target, glyph, rows);
            } else if (drawPointer(code, rows, target)) {
                // Drawn by rule.
            } else if (code == 0 || code == 255) {
                // Blank: NUL and the no-break space draw nothing.
            } else if (size < 2) {
                // Rows picked from the 16-row glyph at their centres.
                for (int row = 0; row < rows; row++) target[row] = tables[2][code * 16 + (row * 2 + 1) * 16 / (rows * 2)];
                derived[size].push_back(code);
            } else {
                fprintf(stderr, "font_converter: no 16-row glyph for code %d (U+%04X)\n", code, codePage437[code]);
                return 1;
            }
        }
    }

    std::string text =
        "// Generated at build time by tools/fonts/font_converter from the VGA console fonts; not to be edited.\n"
        "#include \"engine/platform/text_font_data.h\"\n";
    for (int size = 0; size < 3; size++) {
        const int rows = rowCounts[size];
        text += "\n";
        if (!derived[size].empty()) {
            text += "// Made from the 16-row glyphs:";
            for (int code : derived[size]) text += " " + std::to_string(code);
            text += "\n";
        }
        text += "const uint8_t textFont" + std::to_string(rows) + "[256 * " + std::to_string(rows) + "] = {\n";
        for (int code = 0; code < 256; code++) {
            text += "    ";
            for (int row = 0; row < rows; row++) {
                char byte[8];
                snprintf(byte, sizeof byte, "0x%02X,", tables[size][code * rows + row]);
                text += byte;
            }
            text += "  // " + std::to_string(code) + "\n";
        }
        text += "};\n";
    }

    std::string temporary = std::string(argv[2]) + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            fprintf(stderr, "font_converter: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (rename(temporary.c_str(), argv[2]) != 0) {
        fprintf(stderr, "font_converter: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
