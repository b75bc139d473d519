// string_utils.cpp -- list splitting, tokenizer, replacement and word wrapping.
#include "engine/core/string_utils.h"

#include <cctype>

namespace {

// Items of `text` split at any character of `separators`, empty ones skipped.
std::vector<std::string> splitSkippingEmpty(const std::string& text, const std::string& separators)
{
    // Each pass skips a run of separators and then takes the text up to the next one, so with ","
    // the text ",a,,b," gives "a" and "b". Empty separators give the whole text as a single item.
    std::vector<std::string> items;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = text.find_first_not_of(separators, i);
        if (start == std::string::npos) break;
        size_t end = text.find_first_of(separators, start);
        if (end == std::string::npos) end = text.size();
        items.push_back(text.substr(start, end - start));
        i = end;
    }
    return items;
}

// Makes the separator substitution STRINGFROMLIST performs on its text.
void collapseSeparator(std::string& text, const std::string& separators)
{
    // A separator of several characters shrinks to its first one wherever it occurs whole: with ",
    // " the text "a, b" becomes "a,b". Splitting afterwards still breaks at each of its characters
    // on its own.
    if (separators.size() > 1) STRINGREPLACE(text, separators, separators.substr(0, 1));
}

// The one state shared by all STR_TOK calls: only one text can be in progress, and starting
// another drops the rest of the first.
struct Tokenizer {
    std::string text;
    size_t position = 0;
} tokenizer;

}  // namespace

std::string lowerCase(std::string text)
{
    // The cast matters for characters above 127: a negative char passed to tolower is undefined
    // behaviour.
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string upperCase(std::string text)
{
    for (char& c : text) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string trimBlanks(const std::string& text)
{
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(' ');
    return text.substr(start, end - start + 1);
}

std::string STRINGFROMLIST(std::string& text, int32_t index, const std::string& separators)
{
    // This comes before the index check, so the caller's text is changed even when index is below
    // 1.
    collapseSeparator(text, separators);
    if (index < 1) return "";
    std::vector<std::string> items = splitSkippingEmpty(text, separators);
    return static_cast<size_t>(index) <= items.size() ? items[static_cast<size_t>(index) - 1] : "";
}

std::string STRINGFROMLIST2(const std::string& text, int32_t index, const std::string& separators)
{
    if (index < 1) return "";
    std::string breaks = separators;
    breaks += '\r';
    breaks += '\n';
    // The NUL counts as a break because std::string searches by length, not up to a terminator.
    breaks += '\0';
    size_t start = 0;
    // Neighbouring breaks enclose an empty item: in "a,,b" item 2 is empty and item 3 is "b". An
    // index past the last item also gives an empty text, so the two cases look alike to the
    // caller.
    for (int32_t item = 1;; item++) {
        size_t end = text.find_first_of(breaks, start);
        if (item == index) return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos) return "";
        start = end + 1;
    }
}

std::string STR_TOK(const std::string& text, const std::string& delimiters)
{
    if (!text.empty()) {
        tokenizer.text = text;
        tokenizer.position = 0;
    }
    const std::string& source = tokenizer.text;
    size_t start = source.find_first_not_of(delimiters, tokenizer.position);
    if (start == std::string::npos) {
        // Parking at the end makes further continuing calls return an empty text until a new one
        // is started.
        tokenizer.position = source.size();
        return "";
    }
    size_t end = source.find_first_of(delimiters, start);
    if (end == std::string::npos) end = source.size();
    // The position stays on the delimiter, which the next call skips, so delimiters may differ
    // from call to call.
    tokenizer.position = end;
    return source.substr(start, end - start);
}

void STRINGREPLACE(std::string& text, const std::string& find, const std::string& replace)
{
    // An empty find text would match without advancing and loop forever.
    if (text.empty() || find.empty() || find == replace) return;
    std::string result;
    size_t from = 0;
    // The search runs over the unchanged source and resumes behind each match, so inserted text is
    // not searched again: replacing "a" by "aa" ends, and "aaa" with "aa" replaced by "b" gives
    // "ba".
    for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, from)) {
        result.append(text, from, at - from);
        result += replace;
        from = at + find.size();
    }
    result.append(text, from, std::string::npos);
    text.swap(result);
}

void STRING2ARRAY(const std::string& text, const std::string& separator, StringList& list, int32_t appendSeparator)
{
    std::string collapsed = text;
    collapseSeparator(collapsed, separator);
    std::vector<std::string> items = splitSkippingEmpty(collapsed, separator);
    list.assign(1, "");
    for (std::string& item : items) {
        if (separator.size() > 2) {
            size_t cut = separator.size() - 2;
            item.resize(item.size() > cut ? item.size() - cut : 0);
        }
        if (appendSeparator) item += separator;
        list.push_back(item);
    }
}

void STRINGTOARRAY_(const std::string& text, const std::string& separator, StringList& list)
{
    std::string collapsed = text;
    collapseSeparator(collapsed, separator);
    std::vector<std::string> items = splitSkippingEmpty(collapsed, separator);
    list.assign(1, "");
    list.insert(list.end(), items.begin(), items.end());
}

void STRINGTOARRAY2(const std::string& text, StringList& list)
{
    // The length is given so that the NUL stays in the set; without it the string would stop
    // before the NUL.
    static const std::string breakCharacters(" !$%*+,-./:;<=>?\0", 18);
    list.assign(1, "");
    std::string piece;
    // The loop runs one step past the end, where a NUL flushes the last piece. Break characters
    // stay on their pieces: "a+b" gives "a+" and "b" followed by NUL, and an empty text gives a
    // lone NUL.
    for (size_t i = 0; i <= text.size(); i++) {
        char c = i < text.size() ? text[i] : '\0';
        piece += c;
        if (breakCharacters.find(c) != std::string::npos) {
            list.push_back(piece);
            piece.clear();
        }
    }
}

void ZENT_STRINGLINEWRAP(std::string& text, int32_t width)
{
    // `start` counts the characters before the line being fitted; the
    // character at 1-based position start + i is text[start + i - 1].
    int64_t start = 0;
    // Each pass searches backwards from the width for a blank and turns it into a line break. "ab
    // cd ef" at width 5 breaks at position 3, then at position 7 of the lengthened text, giving
    // three lines.
    while (start < static_cast<int64_t>(text.size())) {
        bool broke = false;
        for (int64_t i = width; start + i >= 1; i--) {
            int64_t position = start + i;
            if (position > static_cast<int64_t>(text.size())) return;  // the rest fits
            if (text[position - 1] == ' ') {
                text.replace(position - 1, 1, "\r\n");
                // CR takes the blank's position and LF the next, so the new line starts after
                // position + 1 characters.
                start = position + 1;
                broke = true;
                break;
            }
        }
        if (!broke) return;  // a word longer than the line and no blank before it
    }
}

std::string ZENT_STRING2CHR(const std::string& text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); i++) {
        if (i > 0) result += '+';
        // The cast keeps codes within 0 to 255; "AB" gives chr(65)+chr(66).
        result += "chr(" + std::to_string(static_cast<unsigned char>(text[i])) + ")";
    }
    return result;
}
