/*
 * Makes one pass over the member table, collecting totals, an age sum and ready-made link text per
 * age and sex, then writes the HTML from these: a header row, one row per occupied age, a summary
 * line and the list of members in the square. Only the collecting loop reads the table, so a
 * member it skips appears in none of the parts.
 */
#include "assistant/core/ManList.h"

#include "assistant/core/ChatText.h"
#include "common/UrlEncode.h"

#include <cmath>

namespace pilo {

QString ManListHtml(const UrTable& table, const QString& base, const QDateTime& now)
{
    struct Cell {
        int count = 0;
        QString names;
    };
    // Indexed by the age itself, which is why there are 101 rows; row 0 stays empty.
    Cell ages[101][2]; // [age][0 female, 1 male]
    int total[2] = {0, 0};
    int full[2] = {0, 0};
    int tagA = 0;
    qint64 ageSum = 0;
    QString square;
    const QString b = htmlEscaped(base);
    for (int s = 1; s <= table.size(); ++s) {
        const UrInfo& r = table.at(s);
        if (!r.Online || UrTable::IsSystemAccount(r.Name))
            continue;
        // Every non-zero Sex value is counted in the male column.
        const int sex = r.Sex == 0 ? 0 : 1;
        const QString shownName = r.Level > 1 ? QStringLiteral("<font color=#CC0000>") + htmlEscaped(r.Name) + QStringLiteral("</font>")
                                              : htmlEscaped(r.Name);
        const QString link = QStringLiteral("<a href=") + b + QStringLiteral("/info.asp?id=") + htmlEscaped(common::url::URLEnCode(r.Name)) +
                             QStringLiteral(" target=_blank>") + shownName + QStringLiteral("</a>");
        ++total[sex];
        if (r.Level > 0)
            ++full[sex];
        if (r.Tag == QLatin1String("A"))
            ++tagA;
        // Summed before the range test because the average divides by all counted members,
        // including those without a row.
        ageSum += r.Age;
        if (r.Age >= 1 && r.Age <= 100) {
            Cell& c = ages[r.Age][sex];
            ++c.count;
            // A missing login time shows as 0 minutes. nearbyint rounds halves to even by default:
            // 90 seconds give 2 and 150 seconds also give 2.
            const double seconds = r.LoginTime.isValid() ? double(r.LoginTime.secsTo(now)) : 0.0;
            c.names += (r.Tag == QLatin1String("A") ? QStringLiteral(".") : QString()) + link +
                       QStringLiteral("(%1) ").arg(qint64(std::nearbyint(seconds / 60.0)));
        }
        if (r.InSquare)
            square += link + QLatin1Char(' ');
    }
    const int all = total[0] + total[1];
    QString html = QStringLiteral("<table border=0 width=100% cellspacing=1 cellpadding=5 bgcolor=#DDDDDD "
                                  "style=font-size:8pt;font-family:Arial;letter-spacing:1pt>") +
                   QStringLiteral("<tr bgcolor=#C0C0C0 height=33><td nowrap align=center><b>年龄</b></td><td nowrap align=center><b>男</b></td>"
                                  "<td>%1人 / 正式会员 %2 人</td><td nowrap align=center><b>女</b></td><td>%3人 / 正式会员 %4 人</td>"
                                  "<td nowrap><b>总数</b> %5人</td></tr>")
                       .arg(total[1])
                       .arg(full[1])
                       .arg(total[0])
                       .arg(full[0])
                       .arg(all);
    bool first = true;
    for (int age = 1; age <= 100; ++age) {
        const Cell& m = ages[age][1];
        const Cell& f = ages[age][0];
        const int n = m.count + f.count;
        if (n == 0)
            continue;
        // Names are appended after arg() has run, since their percent-encoded links could
        // otherwise be taken for place markers. The count has at least two digits and the bar at
        // most 49 marks: 7 shows "07" and seven marks, 60 shows "60" and 49.
        html += QStringLiteral("<tr bgcolor=#") + (first ? QStringLiteral("F6F6F6") : QStringLiteral("EEEEEE")) +
                QStringLiteral("><td align=center>%1岁</td><td align=center>%2</td><td>").arg(age).arg(m.count) + m.names +
                QStringLiteral("</td><td align=center>%1</td><td>").arg(f.count) + f.names +
                QStringLiteral("</td><td nowrap>%1 %2</td></tr>").arg(n, 2, 10, QLatin1Char('0')).arg(QString(qMin(n, 49), QChar(0x203B)));
        // Flipped only for rows written, so the shading alternates across skipped ages.
        first = !first;
    }
    html += QStringLiteral("</table>");
    // Guards the divisions: ages 20, 25 and 31 give 76 / 3, shown as 25.3; one "A" tag among them
    // gives 33.
    if (all > 0)
        html += QStringLiteral("<div align=right style=font-size:8pt;letter-spacing:1pt;color:#808080;font-family:Arial>Avg. %1yrs / %2 xw %3 /%4</div>")
                    .arg(QString::number(double(ageSum) / all, 'f', 1))
                    .arg(tagA)
                    .arg(qint64(std::nearbyint(100.0 * tagA / all)))
                    .arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    if (!square.isEmpty())
        html += QStringLiteral("<p style=font-size:10.5pt>当前闲聊广场会员 ") + square + QStringLiteral("</p>");
    return html;
}

} // namespace pilo
