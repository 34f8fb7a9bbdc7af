// The language text table: its layout, and every field of the six blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "langue.h"

namespace {

// Checks the raw bytes of langues against kFields, the offsets and widths that LANGUE_FIELDS
// gives. The first test proves that these fields tile a block, and the later ones reach into each
// block through them. block and text_of turn a language number and an offset into bytes or a
// string without any range check, so their callers keep the number below LANGUAGE_COUNT. The last
// test goes through LangText instead, which also has to cope with numbers out of range.
struct Field {
    const char *name;
    unsigned offset, width;
};

#define FIELD_ENTRY(name, offset, width) {#name, offset, width},
const Field kFields[] = {LANGUE_FIELDS(FIELD_ENTRY)};
#undef FIELD_ENTRY

const unsigned char *block(unsigned language) {
    return reinterpret_cast<const unsigned char *>(&langues[language]);
}

// Copies up to the first NUL, so a field that fills its whole width would run on into the next
// one.
std::string text_of(unsigned language, const Field &f) {
    return std::string(reinterpret_cast<const char *>(block(language) + f.offset));
}

// The format directives of a text, in order ("%lu", "%d", ...).
std::vector<std::string> directives(const std::string &s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') continue;
        std::size_t j = i + 1;
        while (j < s.size() && std::string("-+ #0123456789.lh").find(s[j]) != std::string::npos) ++j;
        // The end index j stands on the conversion letter, hence the + 1: in "%lu blocks" it stops
        // at 'u' and gives "%lu". At the end of the text substr cuts the length short.
        out.push_back(s.substr(i, j - i + 1));
        // Resuming after the conversion letter keeps the second sign of "%%" from starting another
        // directive.
        i = j;
    }
    return out;
}

TEST(Langue, FiftyFieldsOfTheGivenWidthsFillEachBlock) {
    // Widths in block order.
    const std::vector<unsigned> widths = {21, 50, 50, 20, 20, 20, 20, 20, 50, 20, 20, 20, 20,
                                          20, 20, 20, 60, 60, 60, 60, 60, 50, 50, 50, 50, 50,
                                          50, 50, 70, 70, 70, 70, 70, 70, 70, 10, 10, 30, 30,
                                          30, 30, 30, 30, 30, 100, 100, 100, 100, 100, 100};
    // Must stop the test on a mismatch, since the loop below indexes kFields by the size of
    // widths.
    ASSERT_EQ(std::size(kFields), widths.size());
    unsigned offset = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // The running sum gives 0, 21, 71 and so on, so a gap or an overlap between fields shows
        // at the first field it moves.
        EXPECT_EQ(kFields[i].offset, offset) << kFields[i].name;
        EXPECT_EQ(kFields[i].width, widths[i]) << kFields[i].name;
        offset += widths[i];
    }
    EXPECT_EQ(offset, 2381u);
    EXPECT_EQ(sizeof langues, 14286u);
    EXPECT_EQ(reinterpret_cast<const char *>(&langues[3]) - reinterpret_cast<const char *>(&langues[0]), 3 * 2381);
}

TEST(Langue, EveryFieldIsAPlainTextEndedAndPaddedWithNulsInItsWidth) {
    int high_bytes = 0;
    for (unsigned l = 0; l < LANGUE_COUNT; ++l) {
        for (const Field &f : kFields) {
            const unsigned char *p = block(l) + f.offset;
            unsigned length = 0;
            while (length < f.width && p[length]) ++length;
            ASSERT_LT(length, f.width) << "no NUL in field " << f.name << " of block " << l;
            EXPECT_GT(length, 0u) << "empty field " << f.name << " of block " << l;
            for (unsigned i = length; i < f.width; ++i)
                EXPECT_EQ(p[i], 0) << "padding of field " << f.name << " of block " << l;
            for (unsigned i = 0; i < length; ++i) {
                unsigned char c = p[i];
                bool plain = c == '\n' || (c >= 0x20 && c < 0x7F);
                // The one byte above 0x7F is accepted in this field of block 2 alone, and counted
                // so that its loss fails too.
                if (c == 0xF1 && l == 2 && f.offset == TXT_FORMAT_DONE) {
                    ++high_bytes;
                    continue;
                }
                EXPECT_TRUE(plain) << "byte " << int(c) << " in field " << f.name << " of block " << l;
            }
        }
    }
    EXPECT_EQ(high_bytes, 1) << "the n with tilde of the Spanish end-of-format text";
}

TEST(Langue, EveryLanguageKeepsTheFormatDirectivesOfTheEnglishText) {
    for (const Field &f : kFields) {
        auto english = directives(text_of(1, f));
        for (unsigned l = 0; l < LANGUE_COUNT; ++l)
            EXPECT_EQ(directives(text_of(l, f)), english) << "field " << f.name << " of block " << l;
    }
    // Guards the comparisons above, which would also pass if directives found nothing anywhere.
    EXPECT_EQ(directives(LangText(1, TXT_FORMAT_DONE)), std::vector<std::string>{"%lu"});
}

// The Spanish text is split after \xF1 because a hex escape takes in every hex digit that follows,
// here the 'a' and 'd' of "ados".
TEST(Langue, TextsTheScreensShow) {
    struct Case {
        unsigned language;
        unsigned field;
        const char *text;
    } cases[] = {
        {0, TXT_LANGUAGE_NAME, "Deutsch"},
        {1, TXT_LANGUAGE_NAME, "English"},
        {2, TXT_LANGUAGE_NAME, "Espanol"},
        {3, TXT_LANGUAGE_NAME, "Francais"},
        {4, TXT_LANGUAGE_NAME, "Portugues (BR)"},
        {5, TXT_LANGUAGE_NAME, "Svenska"},
        {3, TXT_LAUNCH_FAILED, "Lancement rate!"},
        {3, TXT_LANGUAGE, "Language"},
        {0, TXT_LANGUAGE, "Sprache"},
        {1, TXT_ROOT, " root"},
        {1, TXT_LAUNCHING, "    Launching    \n    wait ..."},
        {3, TXT_LAUNCHING, "    Lancement\n  Patientez ...  "},
        {5, TXT_PARENT, "foralder"},
        {2, TXT_FORMAT_DONE, "Formateo terminado\n%lu bloques da\xF1"
                             "ados"},
        // A language past the last block reads the first.
        {6, TXT_LANGUAGE, "Sprache"},
        {0xFFFFFFFFu, TXT_LANGUAGE_NAME, "Deutsch"},
    };
    for (const Case &c : cases) EXPECT_STREQ(LangText(c.language, c.field), c.text) << c.language << "/" << c.field;
}

}  // namespace
