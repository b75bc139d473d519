// List splitting, tokenizer, replacement and word wrapping.
#include <gtest/gtest.h>

#include "engine/core/string_utils.h"

// Items count from 1, and empty ones are passed over, so item 2 of "a,,b" is "b". An index of 0,
// below 0 or past the end gives an empty string.
TEST(StringFromList, SkipsEmptyItemsAndCollapsesTheSeparatorText)
{
    // textAfter is there because the call may change the text it is given. "\r\n" stands in its
    // text as a whole and shrinks to "\r"; ",;" does not occur as a whole in "a;b,c", so that text
    // stays, yet both characters separate.
    struct { const char* text; int index; const char* separators; const char* item; const char* textAfter; } cases[] = {
        {"a,,b", 2, ",", "b", "a,,b"},
        {"a,,b", 3, ",", "", "a,,b"},
        {"1024x768", 1, "x", "1024", "1024x768"},
        {"1024x768", 2, "x", "768", "1024x768"},
        {"x768", 1, "x", "768", "x768"},
        {",a,", 1, ",", "a", ",a,"},
        {"a b", 0, " ", "", "a b"},
        {"a b", -1, " ", "", "a b"},
        {"a\r\nb\r\nc", 2, "\r\n", "b", "a\rb\rc"},     // the whole separator text becomes its first character
        {"a;b,c", 2, ",;", "b", "a;b,c"},
        {"abc", 1, "", "abc", "abc"},
        {"", 1, ",", "", ""},
    };
    for (auto c : cases) {
        // A copy of its own, since the call can rewrite its argument.
        std::string text = c.text;
        EXPECT_EQ(STRINGFROMLIST(text, c.index, c.separators), c.item) << c.text << " #" << c.index;
        EXPECT_EQ(text, c.textAfter) << c.text;
    }
}

// Here two separators in a row hold an empty item between them. In "a\r\nb" both line-end
// characters separate, so "b" is item 3 and not 2.
TEST(StringFromList2, KeepsEmptyItemsAndBreaksAtLineEnds)
{
    struct { const char* text; int index; const char* item; } cases[] = {
        {"a,,b", 1, "a"}, {"a,,b", 2, ""}, {"a,,b", 3, "b"}, {"a,,b", 4, ""},
        {"a\nb", 2, "b"}, {"a\r\nb", 3, "b"}, {",a", 1, ""}, {"a", 0, ""},
    };
    for (auto c : cases) EXPECT_EQ(STRINGFROMLIST2(c.text, c.index, ","), c.item) << c.text << " #" << c.index;
}

// An empty text means to go on in the text of an earlier call, so these lines depend on their
// order. Runs of separators count as one, and after the last word the result stays empty.
TEST(StrTok, KeepsItsPlaceBetweenCalls)
{
    EXPECT_EQ(STR_TOK("  one, two,,three ", " ,"), "one");
    EXPECT_EQ(STR_TOK("", " ,"), "two");
    EXPECT_EQ(STR_TOK("", " ,"), "three");
    EXPECT_EQ(STR_TOK("", " ,"), "");
    EXPECT_EQ(STR_TOK("", " ,"), "");
    EXPECT_EQ(STR_TOK("x", " ,"), "x");   // a new text starts over
}

// The search goes on behind the inserted text: "aaa" gets three replacements and ends with six
// letters, where searching the result again would never finish. An empty search text changes
// nothing.
TEST(StringReplace, ReplacesLeftToRightWithoutLooping)
{
    struct { const char* text; const char* find; const char* replace; const char* result; } cases[] = {
        {"aXbXc", "X", "--", "a--b--c"},
        {"aaa", "a", "aa", "aaaaaa"},      // the replacement contains the text looked for
        {"aaaa", "aa", "b", "bb"},
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
        {"abc", "b", "b", "abc"},
        {"abc", "b", "", "ac"},
    };
    for (auto c : cases) {
        std::string text = c.text;
        STRINGREPLACE(text, c.find, c.replace);
        EXPECT_EQ(text, c.result) << c.text;
    }
}

// The same list is used throughout, so each call also shows that the earlier content is replaced.
// Entry 0 is an empty filler.
TEST(StringToArray, SplitsIntoListsNumberedFromOne)
{
    StringList list;
    STRING2ARRAY("/bin::/usr/bin", ":", list, 0);
    EXPECT_EQ(list, (StringList{"", "/bin", "/usr/bin"}));
    // With 1 as the last argument the pieces keep the separator, and the final piece gets one too.
    STRING2ARRAY("a,b", ",", list, 1);
    EXPECT_EQ(list, (StringList{"", "a,", "b,"}));
    STRING2ARRAY("one\r\ntwo\r\n", "\r\n", list, 0);   // two-character separators are not cut
    EXPECT_EQ(list, (StringList{"", "one", "two"}));
    // Three characters minus two leaves one to cut: "abcd" becomes "abc" and "efgh" becomes "efg".
    STRING2ARRAY("abcd-efgh", "-+x", list, 0);         // longer separators cut length - 2 characters
    EXPECT_EQ(list, (StringList{"", "abc", "efg"}));
    STRING2ARRAY("", ",", list, 0);
    EXPECT_EQ(list, (StringList{""}));

    // This call leaves the pieces whole although its separator also has three characters.
    STRINGTOARRAY_("abcd--xefgh", "--x", list);
    EXPECT_EQ(list, (StringList{"", "abcd", "efgh"}));
}

TEST(StringToArray2, PiecesEndWithTheirBreakCharacter)
{
    StringList list;
    STRINGTOARRAY2("Hi there, you!", list);
    // The text's end counts as a break character too, so the list closes with a piece holding a
    // zero character. It is built by count, because a plain "\0" literal would become an empty
    // string.
    EXPECT_EQ(list, (StringList{"", "Hi ", "there,", " ", "you!", std::string(1, '\0')}));
    STRINGTOARRAY2("word", list);
    EXPECT_EQ(list, (StringList{"", std::string("word\0", 5)}));
    STRINGTOARRAY2("", list);
    EXPECT_EQ(list, (StringList{"", std::string(1, '\0')}));
}

// A blank gives way to a line break, and joined words must stay shorter than the width: "five six"
// has 8 characters, so it is split at 8 and kept at 9. Widths of 0 or less change nothing.
TEST(StringLineWrap, BreaksAtBlanks)
{
    struct { const char* text; int width; const char* result; } cases[] = {
        {"aaa bbb ccc ddd", 10, "aaa bbb\r\nccc ddd"},
        {"aaa bbb", 10, "aaa bbb"},
        {"aaaaaaaaaaaaaaaaaaaa", 10, "aaaaaaaaaaaaaaaaaaaa"},     // no blank: unchanged
        {"a bbbbbbbbbbbbbbbbbbbb ccc", 10, "a\r\nbbbbbbbbbbbbbbbbbbbb ccc"},
        {"one two three four five six", 8, "one two\r\nthree\r\nfour\r\nfive\r\nsix"},
        {"one two three four five six", 9, "one two\r\nthree\r\nfour\r\nfive six"},
        {"", 10, ""},
        {"a b", 0, "a b"},
        {"a b", -3, "a b"},
    };
    for (auto c : cases) {
        std::string text = c.text;
        ZENT_STRINGLINEWRAP(text, c.width);
        EXPECT_EQ(text, c.result) << c.text << " / " << c.width;
    }
}

// Many words are longer than the width of 5 and can never fit; the wrapping still has to move
// forward past them and come to an end.
TEST(StringLineWrap, EndsOnLongTextWithManyBlanks)
{
    std::string text;
    for (int i = 0; i < 2000; i++) text += (i % 7 == 3) ? "averyveryverylongword " : "ab ";
    ZENT_STRINGLINEWRAP(text, 5);
    EXPECT_NE(text.find("\r\n"), std::string::npos);
}

TEST(String2Chr, JoinsCharacterCodes)
{
    EXPECT_EQ(ZENT_STRING2CHR("Hi"), "chr(72)+chr(105)");
    // Codes run from 0 to 255; read as a signed character, this byte would give -1.
    EXPECT_EQ(ZENT_STRING2CHR("\xff"), "chr(255)");
    EXPECT_EQ(ZENT_STRING2CHR(""), "");
}
