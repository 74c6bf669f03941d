#include "calc/date_reader.h"

#include <gtest/gtest.h>

namespace nivor {
namespace {

constexpr int kAries = 0, kTaurus = 1, kGemini = 2, kLeo = 4, kScorpio = 7, kSagittarius = 8,
              kPisces = 11;

struct ReadCase {
    const char* text;
    int count;
    int solSign, solDegree, lunaSign, lunaDegree, weekday;
};

// Texts as Nivor writes them under its format options, and as people write
// them by hand; -1 and 0 where a part is not named.
TEST(ReadThelemicDate, ReadsWrittenAndHandWrittenForms) {
    const ReadCase cases[] = {
        // Nivor's own forms: An / Anno / none, IVv and iv5, degrees or not, lines.
        {"An Vx Sol 6° Taurus, Luna 17° Taurus Dies Solis", 120, kTaurus, 6, kTaurus, 17, 1},
        {"Anno IVvi Sol in Taurus, Luna in Gemini Dies Solis Sunday, April 26, 1998 e.v. 10:00 AM",
         94, kTaurus, -1, kGemini, -1, 1},
        {"An v6 Sol 6° Taurus, Luna 16° Gemini Dies Solis\nSunday, April 26, 2020 e.v. 10:00 AM",
         116, kTaurus, 6, kGemini, 16, 1},
        {"Vix Sol 29° Pisces, Luna 0° Leo\nDies Martis\n3/19/24 e.v. 11:59 PM", 119, kPisces, 29,
         kLeo, 0, 3},
        {"An v10 Sol 1° Gemini, Luna 14° Sagittarius Dies Martis", 120, kGemini, 1, kSagittarius,
         14, 3},
        {"Anno V Sol in Aries, Luna in Leo Dies Jovis  e.v. ", 110, kAries, -1, kLeo, -1, 5},
        {"An v0 Sol in Aries Dies Jovis", 110, kAries, -1, -1, -1, 5},
        {"Anno Sol in Aries, Luna in Leo Dies Lunæ 10:00 AM", 0, kAries, -1, kLeo, -1, 2},
        {"An 0 Sol in Aries", 0, kAries, -1, -1, -1, 0},
        {"xxi Sol in Pisces", 21, kPisces, -1, -1, -1, 0},
        {"XLIX Sol in Pisces", 49 * 22, kPisces, -1, -1, -1, 0},
        // Symbols, with and without U+FE0E after each.
        {"An v12 ☉︎ 24° ♐︎, ☽︎ 14° ♓︎ Dies Mercurii", 122, kSagittarius, 24, kPisces, 14, 4},
        {"Anno IVxx ☉ in 12° ♈ ☽ in 3° ♏", 108, kAries, 12, kScorpio, 3, 0},
        // Windows-1252 bytes for the degree sign and "æ".
        {"An Vx Sol 6\xB0 Taurus, Luna 3\xB0 Leo Dies Lun\xE6", 120, kTaurus, 6, kLeo, 3, 2},
        // By hand: prefixes, case, blanks, English names, abbreviations, order.
        {"A.N. IVxx Sol in 12° Aries", 108, kAries, 12, -1, -1, 0},
        {"a. n. ivxx sol in 12 aries sunday", 108, kAries, 12, -1, -1, 1},
        {"ANNO IVXX SOL 12° ARIES", 108, kAries, 12, -1, -1, 0},
        {"  Anno   Vix    Sun 6 °  Tau ,, Moon at 17º Gem   Saturday  ", 119, kTaurus, 6, kGemini,
         17, 7},
        {"Anno Vx Luna 17 Taurus Dies Solis", 120, -1, -1, kTaurus, 17, 1},
        {"Anno Vx Dies Saturnii Sol in Leo", 120, kLeo, -1, -1, -1, 7},
        {"An Vx Dies Saturnii 3/21/20 e.v. 4:00 PM", 120, -1, -1, -1, -1, 7},
        {"An Vx Dies Solis Sunday, 26 April 2020", 120, -1, -1, -1, -1, 1},
        {"An Vx", 120, -1, -1, -1, -1, 0},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        const DatePattern pattern = ReadThelemicDate(c.text);
        EXPECT_EQ(pattern.YearCount, c.count);
        EXPECT_EQ(pattern.Sol.Sign, c.solSign);
        EXPECT_EQ(pattern.Sol.Degree, c.solDegree);
        EXPECT_EQ(pattern.Luna.Sign, c.lunaSign);
        EXPECT_EQ(pattern.Luna.Degree, c.lunaDegree);
        EXPECT_EQ(pattern.Weekday, c.weekday);
    }
}

// What cannot be read is refused with one message naming the part, never
// read as a wider date than was written.
TEST(ReadThelemicDate, NamesThePartItCannotRead) {
    const std::pair<const char*, const char*> cases[] = {
        {"Anno Vx Sol 31° Aries", "'Sol 31° Aries': a degree is 0–29"},
        {"Anno Vx Sol 6° Taurs", "'Sol 6° Taurs': the Sun's sign (Aries to Pisces) is missing"},
        {"Anno Vx Sol 6° Taurus, Luna 17°", "'Luna 17°': the Moon's sign (Aries to Pisces) is "
                                            "missing"},
        {"Anno IVxxv Sol in Aries", "'Anno IVxxv': not a year numeral (such as IVxx or iv20)"},
        {"An v25 Sol in Aries", "'An v25': the year in a cycle is 0–21"},
        {"Sol in Aries", "'Sol': a Thelemic date begins with its year (An Vx, Anno IVxx)"},
        {"Anno Vx Sool 6° Taurus", "'Sool 6° Taurus': not part of a Thelemic date (the year, "
                                   "Sol, Luna, the weekday, then the civil date with e.v.)"},
        {"Anno Vx Dies Solus", "'Dies Solus': not a weekday (Dies Solis to Dies Saturnii)"},
        {"Anno Vx Sol in Aries Sol in Taurus", "'Sol': the Sun is named twice"},
        {"Anno Vx Sunday Dies Lunae", "'Dies Lunae': the weekday is named twice"},
        {"", "No Thelemic date given (such as 'Anno Vx Sol 6° Taurus')"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            ReadThelemicDate(text);
            ADD_FAILURE() << "read without an error";
        } catch (const DateTextError& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

} // namespace
} // namespace nivor
