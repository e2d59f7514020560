// Time to read every value of a 999-item test definition from the definition window's store:
// the text written, then the test information, the questionnaire, the items until the first
// empty one, the report texts and every norm group, as a test start and its report read them.
#include "secondline/core/FrmWb.h"

#include <benchmark/benchmark.h>

namespace {

// This list and kInfoTags each serve both sides: makeDefinition writes one element per tag and
// readAll asks for the same tags, so a tag added here is written and read without other changes.
const QStringList kExpTags = {"COUNT", "DES_H", "DES_M", "DES_L", "SUG_H", "SUG_M", "SUG_L", "SUG_H_JOB", "SUG_M_JOB", "SUG_L_JOB",
                              "WORDS_H", "WORDS_L", "EXP"};
const QStringList kInfoTags = {"TYPE", "CHS", "PRICE", "SCORE", "HOWTOUSE", "TIME_LIMIT", "ABOUT", "NAME", "ABR", "TIME_UPDATE"};
// Unlike the two lists above, these tags are spelled out again in makeDefinition's norm line; the
// two places have to agree.
const QStringList kNormTags = {"S", "SE", "M", "A", "I", "D", "P"};

QString makeDefinition(int items, int norms)
{
    QString html = QStringLiteral("<div id=\"TESTINFO\">");
    for (const QString& t : kInfoTags)
        html += QStringLiteral("<%1>%1 的值</%1>").arg(t);
    html += QStringLiteral("</div>\r\n<div id=\"ITEMS\"><ITEM_INFO>请按平时的情况作答。</ITEM_INFO><ITEM_ORDER>1</ITEM_ORDER></div>\r\n");
    html += QStringLiteral("<div id=\"QUES\"><TT>基本情况</TT></div>\r\n");
    for (int q = 1; q <= 20; ++q)
        html += QStringLiteral("<div id=\"q%1\">第%1题#甲#乙#丙</div>\r\n").arg(q);
    for (int i = 1; i <= items; ++i)
        html += QStringLiteral("<div id=\"i%1\">%2第%1条：我在陌生的场合里常常感到拘束#非常符合#比较符合#说不清#不太符合#很不符合</div>\r\n")
                    .arg(i)
                    .arg(i % 3 ? 1 : 0);
    html += QStringLiteral("<div id=\"EXPS\">");
    for (const QString& t : kExpTags)
        html += QStringLiteral("<%1>%1 的报告文字，较长的一段说明。</%1>").arg(t);
    html += QStringLiteral("</div>\r\n");
    for (int n = 1; n <= norms; ++n)
        html += QStringLiteral("<div id=\"n%1\" t=\"常模%1\"><S>1</S><SE>2</SE><M>30.5</M><A>1</A><I>3</I><D>6.2</D><P>0.5</P></div>\r\n").arg(n);
    return html;
}

// Adds one to count for each value that comes back non-empty. With 20 norm groups and every value
// found, that is 10 + 1 + 20 + 999 + 13 + 20 * 8 = 1203; with 200 groups it is 2643.
void readAll(const zub::FrmWb& wb, int& count)
{
    for (const QString& t : kInfoTags)
        count += !wb.GetValue(QStringLiteral("TESTINFO"), t).isEmpty();
    count += !wb.GetValue(QStringLiteral("ITEMS"), QStringLiteral("ITEM_INFO")).isEmpty();
    for (int q = 1; q <= 99 && !wb.GetValue(QStringLiteral("q%1").arg(q), {}).isEmpty(); ++q)
        ++count;
    // With 999 items the bound ends this loop, whereas the questionnaire loop above ends on a
    // lookup of q21, which was not written.
    for (int i = 1; i <= 999 && !wb.GetValue(QStringLiteral("i%1").arg(i), {}).isEmpty(); ++i)
        ++count;
    for (const QString& t : kExpTags)
        count += !wb.GetValue(QStringLiteral("EXPS"), t).isEmpty();
    // A norm group's end is told by the missing element, not by an empty value; each group then
    // gives its t attribute and seven tags.
    for (int n = 1; n <= 9999 && wb.hasElement(QStringLiteral("n%1").arg(n)); ++n) {
        count += !wb.attribute(QStringLiteral("n%1").arg(n), QStringLiteral("t")).isEmpty();
        for (const QString& t : kNormTags)
            count += !wb.GetValue(QStringLiteral("n%1").arg(n), t).isEmpty();
    }
}

void BM_WriteAndReadEveryValue(benchmark::State& state)
{
    // Built before the timed loop, so only storing and reading the text are measured.
    const QString html = makeDefinition(999, int(state.range(0)));
    zub::FrmWb wb;
    int count = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counter reported at the end is the number of values of one
        // pass.
        count = 0;
        wb.WBAddHtml(html);
        readAll(wb, count);
        benchmark::DoNotOptimize(count);
    }
    state.counters["values"] = count;
    state.counters["chars"] = double(html.size());
}
BENCHMARK(BM_WriteAndReadEveryValue)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
