// string_utils.h -- list and token splitting, replacement and word wrapping of
// 8-bit text. Positions and list items are numbered from 1; a list
// (StringList) keeps an unused empty element 0 so that its indexes are the
// item numbers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using StringList = std::vector<std::string>;

// Item `index` of `text`; every character of `separators` separates items and
// empty items are skipped. As a side effect every occurrence of the whole
// `separators` text in `text` becomes its first character.
std::string STRINGFROMLIST(std::string& text, int32_t index, const std::string& separators);
// Like STRINGFROMLIST, but every single separator counts (empty items are
// returned as empty texts); CR, LF and NUL also separate; `text` is unchanged.
std::string STRINGFROMLIST2(const std::string& text, int32_t index, const std::string& separators);
// Tokenizer with its own state: a non-empty `text` starts a new text, an empty
// one continues the stored text.
std::string STR_TOK(const std::string& text, const std::string& delimiters);
void STRINGREPLACE(std::string& text, const std::string& find, const std::string& replace);
void STRING2ARRAY(const std::string& text, const std::string& separator, StringList& list, int32_t appendSeparator);
void STRINGTOARRAY_(const std::string& text, const std::string& separator, StringList& list);
void STRINGTOARRAY2(const std::string& text, StringList& list);
void ZENT_STRINGLINEWRAP(std::string& text, int32_t width);
std::string ZENT_STRING2CHR(const std::string& text);

std::string lowerCase(std::string text);
std::string upperCase(std::string text);
// Removes leading and trailing blanks (space characters only).
std::string trimBlanks(const std::string& text);
