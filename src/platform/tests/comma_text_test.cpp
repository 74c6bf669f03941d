/*
 * Checks, with table-driven gtest cases, how SplitCommaText breaks a line into fields and how
 * QuoteCommaValue writes a value so that it reads back. Each row carries a name or value streamed
 * into its failure message, so a failing row identifies itself. The last test joins quoted values
 * and splits them again, tying the two functions together.
 */
#include "platform/comma_text.h"

#include <gtest/gtest.h>

namespace nivor {
namespace {

using Fields = std::vector<std::string>;

// Each row pairs a line with the fields expected. For example, "a,," gives {"a", ""}: the middle
// pair of commas still makes an empty field, while the last comma adds none.
TEST(SplitCommaText, SplitsByTheCommaTextRules) {
    struct {
        const char* name;
        std::string line;
        Fields fields;
    } const cases[] = {
        {"plain", "a,b,c", {"a", "b", "c"}},
        {"blanks around commas", "  a , b", {"a", "b"}},
        {"a blank ends an unquoted field", "a b,c", {"a", "b", "c"}},
        {"quoted comma and blank", "\"x, y\",z", {"x, y", "z"}},
        {"doubled quotes", "\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
        {"empty quoted field", "\"\"", {""}},
        {"two empty quoted fields", "\"\",\"\"", {"", ""}},
        {"two commas give an empty field", "a,,b", {"a", "", "b"}},
        {"comma at the start", ",a", {"", "a"}},
        {"comma at the end adds no field", "a,", {"a"}},
        {"two commas at the end", "a,,", {"a", ""}},
        {"only a comma", ",", {""}},
        {"empty line", "", {}},
        {"blank line", "   \t", {}},
        {"control bytes are blanks",
         "\t\x01"
         "a\x1f,\x02"
         "b",
         {"a", "b"}},
        {"DEL belongs to the field",
         "a\x7f"
         "b",
         {"a\x7f"
          "b"}},
        {"quote inside an unquoted field", "ab\"c,d", {"ab\"c", "d"}},
        {"text after a closing quote starts a field", "\"ab\"cd,e", {"ab", "cd", "e"}},
        {"blank after a closing quote", "\"ab\" cd", {"ab", "cd"}},
        {"unclosed quote runs to the end", "\"unclosed, to the end ", {"unclosed, to the end "}},
        {"unclosed after a doubled quote", "\"a\"\"", {"a\""}},
        {"NUL ends the line", std::string("a\0b,c", 5), {"a"}},
        {"high bytes", "Lun\xE6,6\xB0 Taurus", {"Lun\xE6", "6\xB0", "Taurus"}},
        {"time with a blank before its marker",
         "x,y,12/25/1997,11:50 pm,6,93W21,45N05",
         {"x", "y", "12/25/1997", "11:50", "pm", "6", "93W21", "45N05"}},
        {"quoted Info1 with a comma",
         "\"Smith, J.\",born,5/21/2024,3:07 PM",
         {"Smith, J.", "born", "5/21/2024", "3:07", "PM"}},
    };
    for (const auto& c : cases) {
        // The row's name tells which case failed, since the loop alone would report only this
        // line.
        EXPECT_EQ(SplitCommaText(c.line), c.fields) << c.name;
    }
}

TEST(QuoteCommaValue, QuotesOnlyValuesWithACommaOrAQuote) {
    struct {
        const char* value;
        const char* written;
    } const cases[] = {
        {"plain", "plain"},
        {" 6\xB0 Taurus", " 6\xB0 Taurus"},
        {"", ""},
        {"Smith, J.", "\"Smith, J.\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuoteCommaValue(c.value), c.written) << c.value;
    }
}

TEST(QuoteCommaValue, QuotedValuesReadBackUnchanged) {
    const Fields values = {"Smith, J.", "say \"hi\"", "\"", ",", "a, \"b\", c", "x\"", "\"x"};
    std::string line;
    for (const auto& value : values) {
        EXPECT_EQ(SplitCommaText(QuoteCommaValue(value)), Fields{value}) << value;
        // Every value gets a trailing comma, the last one included. The line reads back as exactly
        // these values only because a comma at the end adds no field, as the "comma at the end
        // adds no field" row expects.
        line += QuoteCommaValue(value) + ",";
    }
    EXPECT_EQ(SplitCommaText(line), values);
}

} // namespace
} // namespace nivor
