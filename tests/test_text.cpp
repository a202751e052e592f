// Text helpers: numbers and leading white space.
#include <gtest/gtest.h>
#include <cstring>
#include "core/text.h"

// Both tests run a string helper over a table of inputs and expected results. The number reader
// must skip white space, accept a minus but no plus, and stop at the first character that is not a
// digit, so "32.5" gives 32 and "- 5" gives 0. The trimming helper is judged by what remains at
// the front of its buffer.
TEST(ParseInt, ReadsLeadingSignedDecimal) {
    const struct {
        const char* text;
        int         value;
    } cases[] = {
        {"32", 32},
        {"32mb", 32},
        {"32.5", 32},
        {" \t\n\v\f\r7", 7},
        {"-8", -8},
        {"+5", 0},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"- 5", 0},
        {"--5", 0},
        {"007", 7},
        {"12 34", 12},
        {"2147483647", 2147483647},
        // Beyond an int the number saturates instead of wrapping: these once read as
        // -1294967296, 1, 4 and 1294967296.
        {"2147483648", INT32_MAX},
        {"3000000000", INT32_MAX},
        {"4294967297", INT32_MAX},
        {"4294967300", INT32_MAX},
        {"-3000000000", INT32_MIN},
        {"99999999999999999999999mb", INT32_MAX},
        {"-2147483647", -2147483647},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_int(c.text), c.value);
    }
}

TEST(TrimLeadingSpace, MovesTheRestToTheFront) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"  go\n", "go\n"}, {"\t\r\v\fx y", "x y"}, {"x  ", "x  "}, {" \n", ""}, {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The helper edits its argument in place, so each literal is first copied into a writable
        // array; a new case must fit in 31 characters plus the terminator.
        char buffer[32];
        std::strcpy(buffer, c.text);
        trim_leading_space(buffer);
        EXPECT_STREQ(buffer, c.trimmed);
    }
}
