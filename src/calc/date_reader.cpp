/*
 * Reads a written Thelemic date in three stages. Tokens splits UTF-8 (or stray Windows-1252 bytes)
 * into words, numbers, degree signs and symbols, with letters folded to small case. Reader then
 * walks those tokens with one cursor: first the year, through TwoTierCount and RomanValue for the
 * numerals, then Sol, Luna and the weekday in any order, stopping at the first token that is none
 * of them, which CivilRest either accepts as the civil date or rejects. Every failure goes through
 * Fail as a DateTextError quoting the span of the original text that Part cuts out. SignNameAt and
 * PlacePhrase write a read body back in English.
 */
#include "calc/date_reader.h"

#include "calc/thelemic_date.h"
#include "platform/utf8_text.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace nivor {

namespace {

// Index i is sign i of BodyPattern (0 Aries). Tokens maps the twelve sign symbols onto it in the
// same order. Body matches a name in full or by its first three letters, which are all distinct,
// so at most one sign matches.
constexpr std::array<const char*, 12> kSigns = {"Aries",       "Taurus",    "Gemini",   "Cancer",
                                                "Leo",         "Virgo",     "Libra",    "Scorpio",
                                                "Sagittarius", "Capricorn", "Aquarius", "Pisces"};
// Index 0 is day 1 (Sunday). Weekday also accepts the spellings luna, iovis and saturni.
constexpr std::array<const char*, 7> kLatinDays = {"solis", "lunae",   "martis",  "mercurii",
                                                   "jovis", "veneris", "saturnii"};
constexpr std::array<const char*, 7> kEnglishDays = {"sunday",   "monday", "tuesday", "wednesday",
                                                     "thursday", "friday", "saturday"};
constexpr std::array<const char*, 12> kMonths = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};

struct Token {
    enum class Kind { Word, Number, Degree, Other };
    Kind kind = Kind::Other;
    std::string text; // a word in small letters ("æ" as "ae"), a number's digits
    std::string raw;  // the word's letters as written, for the numeral's case
    // begin and end are byte offsets into the original text. Part uses them to quote what the user
    // wrote, and Year uses them to tell a number touching a numeral (iv5) from one after a blank.
    std::size_t begin = 0;
    std::size_t end = 0;
    bool symbol = false; // written as a symbol (☉, ☽, ♈ ...)
};

// One character of UTF-8 at `pos`, or a single byte read as Windows-1252
// where the bytes are not UTF-8. Sets `length`.
char32_t CodePointAt(const std::string& text, std::size_t pos, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    length = 1;
    if (lead < 0x80) {
        return lead;
    }
    // A lead byte of the form 110xxxxx, 1110xxxx or 11110xxx announces 1, 2 or 3 continuation
    // bytes; any other byte at or above 0x80 stands alone.
    std::size_t count = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        count = 1;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        count = 2;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        count = 3;
        value = lead & 0x07;
    } else {
        return lead; // a Windows-1252 byte such as 0xB0
    }
    for (std::size_t i = 1; i <= count; ++i) {
        // A missing or malformed continuation byte makes the lead byte stand alone with length 1,
        // and the next call starts at the following byte. So 0xB0 comes out both from its two
        // UTF-8 bytes and from the single Windows-1252 byte.
        if (pos + i >= text.size() || (byte(pos + i) & 0xC0) != 0x80) {
            return lead;
        }
        value = (value << 6) | (byte(pos + i) & 0x3F);
    }
    length = count + 1;
    return value;
}

// Commas and semicolons separate tokens the same way spaces do, so 'Sol, 6° Taurus' and 'Sol 6°
// Taurus' read alike. A U+FE0E after a symbol is dropped the same way.
bool IsBlank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';' ||
           c == 0xA0 || c == 0xFE0E || c == 0xFE0F || c == 0x200B;
}

// Only ASCII letters and æ/Æ (0xE6/0xC6) start or continue a word. Any other letter becomes a
// one-character Other token, which the Reader passes to CivilRest.
bool IsLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == 0xE6 || c == 0xC6;
}

std::vector<Token> Tokens(const std::string& text) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t length = 0;
        const char32_t c = CodePointAt(text, pos, length);
        if (IsBlank(c)) {
            pos += length;
            continue;
        }
        Token token;
        token.begin = pos;
        // Digits are read as ASCII bytes only, and a number ends at the first non-digit, so '12°'
        // gives a Number followed by a Degree.
        if (c >= '0' && c <= '9') {
            token.kind = Token::Kind::Number;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                token.text += text[pos++];
            }
        } else if (IsLetter(c)) {
            token.kind = Token::Kind::Word;
            while (pos < text.size()) {
                const char32_t d = CodePointAt(text, pos, length);
                // æ is stored as two letters in both text and raw, which keeps the two the same
                // length. TwoTierCount relies on this to split raw at indices found in text.
                if (d == 0xE6 || d == 0xC6) {
                    token.text += "ae";
                    token.raw += d == 0xE6 ? "ae" : "AE";
                } else if (IsLetter(d) || d == '.') {
                    const char letter = static_cast<char>(d);
                    token.raw += letter;
                    token.text += (letter >= 'A' && letter <= 'Z')
                                      ? static_cast<char>(letter - 'A' + 'a')
                                      : letter;
                } else {
                    break;
                }
                pos += length;
            }
        } else if (c == 0xB0 || c == 0xBA) {
            token.kind = Token::Kind::Degree;
            pos += length;
        } else if (c == 0x2609) {
            token.kind = Token::Kind::Word;
            token.text = "sol";
            token.symbol = true;
            pos += length;
        } else if (c == 0x263D || c == 0x263E) {
            token.kind = Token::Kind::Word;
            token.text = "luna";
            token.symbol = true;
            pos += length;
        } else if (c >= 0x2648 && c <= 0x2653) {
            token.kind = Token::Kind::Word;
            token.text = AsciiLower(kSigns[c - 0x2648]);
            token.symbol = true;
            pos += length;
        } else {
            // Any other character becomes a token of its own, one code point long.
            token.kind = Token::Kind::Other;
            token.text = text.substr(pos, length);
            pos += length;
        }
        token.end = pos;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

[[noreturn]] void Fail(const std::string& part, const std::string& why) {
    throw DateTextError("'" + part + "': " + why);
}

// The value of a Roman numeral in small letters written in the standard
// subtractive form; -1 for anything else ("iiii", "vx").
int RomanValue(const std::string& letters) {
    if (letters.empty() || letters.size() > 15) {
        return -1;
    }
    int value = 0;
    const auto digit = [](char c) {
        switch (c) {
        case 'i': return 1;
        case 'v': return 5;
        case 'x': return 10;
        case 'l': return 50;
        case 'c': return 100;
        case 'd': return 500;
        case 'm': return 1000;
        default: return -1;
        }
    };
    // Each letter counts as negative when a larger letter follows it: 'xiv' is 10 - 1 + 5 = 14.
    // Any letter outside ivxlcdm gives -1.
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const int here = digit(letters[i]);
        const int next = i + 1 < letters.size() ? digit(letters[i + 1]) : 0;
        if (here < 0 || next < 0) {
            return -1;
        }
        value += here < next ? -here : here;
    }
    // Summing alone would accept non-standard forms ('iiii' sums to 4, 'vx' to 5). So the value
    // stands only when RomanNumeral's spelling of it, in small letters, equals the input exactly:
    // 'xiv' passes, 'iiii' does not.
    if (value <= 0 || AsciiLower(RomanNumeral(static_cast<unsigned>(value))) != letters) {
        return -1;
    }
    return value;
}

// Checks only whether the token could be a numeral: letters from ivxlcdm alone, not from a symbol.
// RomanValue still decides whether it actually reads.
bool IsRomanWord(const Token& token) {
    return token.kind == Token::Kind::Word && !token.symbol &&
           token.text.find_first_not_of("ivxlcdm") == std::string::npos;
}

// Returns true for an empty string, which is why TwoTierCount requires 0 < at < size before
// testing the case of each half.
bool AllOf(const std::string& text, char from, char to) {
    for (const char c : text) {
        if (c < from || c > to) {
            return false;
        }
    }
    return true;
}

// A numeral of the "IVv" form: capitals for the cycles, small letters for the
// year in the cycle. Where the letters are all of one case, the split that
// Nivor would write is taken: all capitals are whole cycles, all small
// letters a year of the first cycle, unless only one split reads.
int TwoTierCount(const Token& word, const std::string& part) {
    const std::string& raw = word.raw;
    const std::string& letters = word.text;
    struct Split {
        std::size_t at;
        int count;
    };
    std::vector<Split> splits;
    // Every cut point is tried, including 0 (no cycles) and the full length (year 0). A cut counts
    // when both halves read and the year is at most 21, giving cycle*22 + year. For 'ivxx' only
    // the cut after 'iv' reads: 4*22 + 20 = 108.
    for (std::size_t at = 0; at <= letters.size(); ++at) {
        const int cycle = at == 0 ? 0 : RomanValue(letters.substr(0, at));
        const int year = at == letters.size() ? 0 : RomanValue(letters.substr(at));
        if (cycle >= 0 && year >= 0 && year <= 21) {
            splits.push_back({at, cycle * 22 + year});
        }
    }
    if (splits.empty()) {
        Fail(part, "not a year numeral (such as IVxx or iv20)");
    }
    // A cut where the written case changes from capitals to small letters wins: 'IVxx' splits at 2
    // and returns 108.
    for (const Split& split : splits) {
        if (split.at > 0 && split.at < raw.size() && AllOf(raw.substr(0, split.at), 'A', 'Z') &&
            AllOf(raw.substr(split.at), 'a', 'z')) {
            return split.count;
        }
    }
    if (splits.size() == 1) {
        return splits.front().count;
    }
    // All capitals take the whole word as cycles when that reads, and otherwise the first cut.
    // 'IV' has cuts at 0 (4), 1 (1*22+5 = 27) and 2 (88), and gives 88.
    if (AllOf(raw, 'A', 'Z')) {
        return splits.back().at == letters.size() ? splits.back().count : splits.front().count;
    }
    // All small letters take the cut at 0, a year of the first cycle: 'iv' gives 4. Mixed case
    // that fits no cut, such as 'iV', falls through to the failure below.
    if (AllOf(raw, 'a', 'z') && splits.front().at == 0) {
        return splits.front().count;
    }
    Fail(part, "the year numeral can be read more than one way (write the cycles in capitals, "
               "the year in small letters: IVxx)");
}

// Holds a reference to the text, so the text must outlive the Reader. p_ is the single cursor that
// every step advances, and each step starts at the token the previous one left.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text), tokens_(Tokens(text)) {}

    DatePattern Read() {
        DatePattern pattern;
        // The year must come first; Year throws when the text has no tokens or does not begin with
        // a year.
        pattern.YearCount = Year();
        while (p_ < tokens_.size()) {
            const Token& token = tokens_[p_];
            const std::string& word = token.kind == Token::Kind::Word ? token.text : kNone;
            if (word == "sol" || word == "sun") {
                Body(pattern.Sol, "Sun");
            } else if (word == "luna" || word == "moon") {
                Body(pattern.Luna, "Moon");
            } else if (word == "dies" || (pattern.Weekday == 0 && EnglishDay(word) > 0)) {
                Weekday(pattern);
            } else {
                // The first token that is not a known part goes to CivilRest, which either accepts
                // it and everything after as the civil date or throws. Either way, reading ends
                // here.
                CivilRest();
                break;
            }
        }
        return pattern;
    }

private:
    // Stands in for a non-word token's text, so numbers and symbols never match a keyword.
    inline static const std::string kNone;

    // Quotes the original text from token first to token last (last is clamped to the final
    // token), so messages show the user's own spelling and symbols. Beyond 60 bytes the quote is
    // cut to 57 bytes plus '...'.
    std::string Part(std::size_t first, std::size_t last) const {
        const std::size_t end = tokens_[std::min(last, tokens_.size() - 1)].end;
        std::string part = text_.substr(tokens_[first].begin, end - tokens_[first].begin);
        if (part.size() > 60) {
            part = part.substr(0, 57) + "...";
        }
        return part;
    }

    bool WordAt(std::size_t i, const char* word) const {
        return i < tokens_.size() && tokens_[i].kind == Token::Kind::Word &&
               tokens_[i].text == word;
    }

    static int EnglishDay(const std::string& word) {
        for (std::size_t i = 0; i < kEnglishDays.size(); ++i) {
            if (word == kEnglishDays[i]) {
                return static_cast<int>(i) + 1;
            }
        }
        return 0;
    }

    int Year() {
        if (tokens_.empty()) {
            throw DateTextError("No Thelemic date given (such as 'Anno Vx Sol 6° Taurus')");
        }
        const std::size_t first = p_;
        bool prefix = false;
        // The prefix may be 'An', 'Anno', 'A.N.' as one token, or 'A.' and 'N.' as two tokens when
        // a blank separates them.
        if (WordAt(p_, "an") || WordAt(p_, "anno") || WordAt(p_, "a.n.") || WordAt(p_, "a.n")) {
            prefix = true;
            ++p_;
        } else if (WordAt(p_, "a.") && (WordAt(p_ + 1, "n.") || WordAt(p_ + 1, "n"))) {
            prefix = true;
            p_ += 2;
        }
        if (p_ < tokens_.size() && tokens_[p_].kind == Token::Kind::Number) {
            // "iv5" with no cycle: the year of the first cycle in digits.
            const int year = Digits(tokens_[p_], Part(first, p_));
            ++p_;
            return year;
        }
        if (p_ < tokens_.size() && IsRomanWord(tokens_[p_])) {
            const Token& word = tokens_[p_];
            const std::size_t next = p_ + 1;
            // The digits count as the year in the cycle only when they touch the letters. In 'iv
            // 5', 'iv' alone reads as a numeral (4) and '5' is left to begin the civil date.
            if (next < tokens_.size() && tokens_[next].kind == Token::Kind::Number &&
                tokens_[next].begin == word.end) {
                // "iv5": the cycles in letters, the year in the cycle in digits.
                const int cycle = RomanValue(word.text);
                if (cycle < 0) {
                    Fail(Part(first, next), "not a year numeral (such as IVxx or iv20)");
                }
                const int year = Digits(tokens_[next], Part(first, next));
                p_ = next + 1;
                // Example: 'iv5' gives 4*22 + 5 = 93.
                return cycle * 22 + year;
            }
            const int count = TwoTierCount(word, Part(first, p_));
            ++p_;
            return count;
        }
        if (prefix) {
            // The first year's numeral is empty in the "IVv" form: "Anno Sol in Aries".
            return 0;
        }
        // Text that begins with neither a prefix nor a numeral fails here, quoting its first
        // token.
        Fail(Part(first, first), "a Thelemic date begins with its year (An Vx, Anno IVxx)");
    }

    static int Digits(const Token& number, const std::string& part) {
        // More than two digits fail before stoi runs, so a long digit string never reaches the
        // conversion. '05' reads as 5; '22' fails.
        if (number.text.size() > 2 || std::stoi(number.text) > 21) {
            Fail(part, "the year in a cycle is 0–21");
        }
        return std::stoi(number.text);
    }

    void Body(BodyPattern& body, const char* name) {
        const std::size_t first = p_++;
        // A second 'Sol'/'Sun' or 'Luna'/'Moon' fails instead of overwriting the first.
        if (body.Named()) {
            Fail(Part(first, first), std::string("the ") + name + " is named twice");
        }
        if (WordAt(p_, "in") || WordAt(p_, "at")) {
            ++p_;
        }
        int degree = -1;
        if (p_ < tokens_.size() && tokens_[p_].kind == Token::Kind::Number) {
            const std::string& digits = tokens_[p_].text;
            // Four or more digits become 1000 without conversion, so a long number fails below as
            // out of range rather than inside stoi. The degree sign after the number is optional.
            degree = digits.size() > 3 ? 1000 : std::stoi(digits);
            ++p_;
            if (p_ < tokens_.size() && tokens_[p_].kind == Token::Kind::Degree) {
                ++p_;
            }
        } else if (p_ < tokens_.size() && tokens_[p_].kind == Token::Kind::Degree) {
            Fail(Part(first, p_), "the degree sign needs a number before it");
        }
        // Without a number, Degree stays -1 and only the sign is kept, as in 'Sol in Aries'.
        int sign = -1;
        if (p_ < tokens_.size() && tokens_[p_].kind == Token::Kind::Word) {
            const std::string& word = tokens_[p_].text;
            for (std::size_t i = 0; i < kSigns.size(); ++i) {
                const std::string full = AsciiLower(kSigns[i]);
                if (word == full || word == full.substr(0, 3)) {
                    sign = static_cast<int>(i);
                }
            }
        }
        // The sign is checked before the degree: 'Sol 31' with no sign reports the missing sign,
        // while 'Sol 31 Aries' reports the degree.
        if (sign < 0) {
            Fail(Part(first, p_), std::string("the ") + name + "'s sign (Aries to Pisces) is missing");
        }
        if (degree > 29) {
            Fail(Part(first, p_), "a degree is 0–29");
        }
        // Consumes the sign token, leaving the cursor on whatever follows.
        ++p_;
        body.Sign = sign;
        body.Degree = degree;
    }

    void Weekday(DatePattern& pattern) {
        const std::size_t first = p_;
        // An English name gives its day directly (sunday 1 to saturday 7) and is the only token
        // used. Otherwise the current token is 'Dies' and the next one must be a Latin name.
        int day = EnglishDay(tokens_[p_].text);
        if (day == 0) {
            ++p_; // "Dies"
            if (p_ < tokens_.size() && tokens_[p_].kind == Token::Kind::Word) {
                const std::string& word = tokens_[p_].text;
                for (std::size_t i = 0; i < kLatinDays.size(); ++i) {
                    if (word == kLatinDays[i]) {
                        day = static_cast<int>(i) + 1;
                    }
                }
                if (word == "luna") {
                    day = 2;
                } else if (word == "iovis") {
                    day = 5;
                } else if (word == "saturni") {
                    day = 7;
                }
            }
            if (day == 0) {
                Fail(Part(first, p_), "not a weekday (Dies Solis to Dies Saturnii)");
            }
        }
        if (pattern.Weekday != 0) {
            Fail(Part(first, p_), "the weekday is named twice");
        }
        // Consumes the day name, whether the English one or the Latin word after 'Dies'.
        ++p_;
        pattern.Weekday = day;
    }

    // Whatever follows the parts is the civil date ("Sunday, April 26, 2020
    // e.v. 10:00 AM", "4/26/20 e.v."), read no further; anything else is a
    // part Nivor does not know, never silently left out.
    void CivilRest() {
        const Token& token = tokens_[p_];
        const std::string rest = AsciiLower(text_.substr(token.begin));
        // 'e.v.' anywhere in the lowercased rest of the text marks it as civil, even when it is
        // not a separate word; so does a leading number.
        bool civil = rest.find("e.v.") != std::string::npos || token.kind == Token::Kind::Number;
        if (token.kind == Token::Kind::Word) {
            civil = civil || EnglishDay(token.text) > 0;
            for (const char* month : kMonths) {
                const std::string name = month;
                // A month matches in full, by its first three letters, or by those letters with a
                // period ('apr.'), since a period stays part of a word token.
                civil = civil || token.text == name || token.text == name.substr(0, 3) ||
                        token.text == name.substr(0, 3) + ".";
            }
        }
        if (!civil) {
            std::size_t last = p_;
            // The message quotes at most four tokens of the unknown part: the token itself and up
            // to three after it.
            while (last + 1 < tokens_.size() && last < p_ + 3) {
                ++last;
            }
            Fail(Part(p_, last), "not part of a Thelemic date (the year, Sol, Luna, the weekday, "
                                 "then the civil date with e.v.)");
        }
    }

    const std::string& text_;
    std::vector<Token> tokens_;
    std::size_t p_ = 0;
};

} // namespace

// The Reader lives only for this call, so the reference it keeps to `utf8` never outlasts the
// argument.
DatePattern ReadThelemicDate(const std::string& utf8) {
    return Reader(utf8).Read();
}

const char* SignNameAt(int sign) {
    // Any index outside 0 to 11, including -1 for an unnamed body, gives an empty name instead of
    // reading past the table.
    return sign >= 0 && sign < 12 ? kSigns[static_cast<std::size_t>(sign)] : "";
}

std::string PlacePhrase(const BodyPattern& body) {
    // A negative degree means the text named only the sign, so the phrase drops the number and
    // uses 'in'.
    if (body.Degree >= 0) {
        return "at " + std::to_string(body.Degree) + "\xC2\xB0 " + SignNameAt(body.Sign);
    }
    return std::string("in ") + SignNameAt(body.Sign);
}

} // namespace nivor
