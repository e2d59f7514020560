// Masking of the scrambled credentials that "code=" fields carry in addresses and reports.
#include "common/CodeMask.h"

#include <gtest/gtest.h>

// A value runs to "&", "#", a blank or the end of the text, so an "=" inside it is masked too. The
// name matches in any case but as a whole, which leaves zipcode alone; an empty value still
// becomes ***.
TEST(CodeMask, EveryCodeValueIsMaskedToTheEndOfItsField)
{
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {"a?Code=X1=&b=2 and code=Y", "a?Code=***&b=2 and code=***"},
        {"http://h/x.asp?id=3&code=SECRET.scrambled/answer", "http://h/x.asp?id=3&code=***"},
        {"code=A.b$c#top", "code=***#top"},
        {"l=1&CODE=abc def", "l=1&CODE=*** def"},
        {"zipcode=12345&code=", "zipcode=12345&code=***"},
        {"no fields here", "no fields here"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::maskCodeValues(QString::fromLatin1(c.text)), QString::fromLatin1(c.masked)) << c.text;
}
