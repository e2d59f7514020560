// The percent-encoding forms of query values, form values and error-report values.
#include "common/UrlEncode.h"

#include <gtest/gtest.h>

using namespace common::url;

TEST(UrlEncode, EachFormOnItsTable)
{
    struct Case {
        // A plain function pointer, so a row can hold a free function or a lambda, as long as the
        // lambda captures nothing.
        QString (*encode)(const QString&);
        const char* form;
        QString text;
        QString encoded;
    };
    const auto report = [](const QString& t) { return reportValue(t); };
    // The rows fix where the forms differ. A space becomes %20 in a query, + in a form and _ in a
    // report, while / and ? are escaped in a query but kept in a form. Other scripts go out as
    // their code page 936 bytes, so 中 gives two escapes, %D6%D0. A form drops the NUL character,
    // and a report turns CR LF into ///.
    const Case cases[] = {
        {queryValue, "query", QStringLiteral("a&b#c=d e+f"), QStringLiteral("a%26b%23c%3Dd%20e%2Bf")},
        {queryValue, "query", QStringLiteral("李小明"), QStringLiteral("%C0%EE%D0%A1%C3%F7")},
        {queryValue, "query", QStringLiteral("ab.C-9_~"), QStringLiteral("ab.C-9_~")},
        {queryValue, "query", QStringLiteral("a/b?c"), QStringLiteral("a%2Fb%3Fc")},
        {URLEnCode, "form", QStringLiteral("A b&c"), QStringLiteral("A+b%26c")},
        {URLEnCode, "form", QStringLiteral("\n"), QStringLiteral("%0A")},
        {URLEnCode, "form", QStringLiteral("中"), QStringLiteral("%D6%D0")},
        {URLEnCode, "form", QStringLiteral("x=1;y:2\t"), QStringLiteral("x%3D1%3By%3A2%09")},
        {URLEnCode, "form", QStringLiteral("%+\"[]{}"), QStringLiteral("%25%2B%22%5B%5D%7B%7D")},
        {URLEnCode, "form", QStringLiteral("/?#@,'<>!$"), QStringLiteral("/?#@,'<>!$")},
        {URLEnCode, "form", QString(QChar(0)) + QStringLiteral("a") + QChar(0x7F), QStringLiteral("a%7F")},
        {report, "report", QStringLiteral("Invalid call\r\nat a & b=c #1 100%"),
         QStringLiteral("Invalid_call///at_a_%26_b%3Dc_%231_100%25")},
        {report, "report", QStringLiteral("code=x+y?z"), QStringLiteral("code%3Dx%2By%3Fz")},
        {report, "report", QStringLiteral("屏幕"), QStringLiteral("%C6%C1%C4%BB")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.encode(c.text), c.encoded) << c.form << ": " << c.text.toStdString();
}

TEST(UrlEncode, QueryValuesDecodeBackAsCodePage936)
{
    // The last text is a null string. Qt compares null and empty strings as equal, so it just has
    // to come back empty.
    for (const QString& text : {QStringLiteral("李小明 & co"), QStringLiteral("a=b#c"), QString()})
        EXPECT_EQ(queryValueDecoded(queryValue(text)), text) << text.toStdString();
    // A value that is already decoded stays as it is.
    EXPECT_EQ(queryValueDecoded(QStringLiteral("测验%41")), QStringLiteral("测验%41"));
}
