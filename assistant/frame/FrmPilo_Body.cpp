/*
 * Draws a member's rhythm curves on a window without a title bar. open() builds the window, has
 * draw() paint it, and shows it only when a chart came out. The constructor makes the labels that
 * stay; draw() makes the day and weekday labels anew on each run that has a chart. It fills the
 * value table first, then takes today's numbers and the curves from it.
 */
#include "assistant/frame/FrmPilo_Body.h"

#include "assistant/core/MeInfo.h"
#include "assistant/frame/PILO_XW_MDL_SETTING.h"
#include "platform/Clock.h"
#include "platform/Label.h"
#include "platform/Screen.h"

#include <QMouseEvent>

namespace pilo {

namespace {

// The curve index 0 to 3 is shared by these colours, kValueLefts, lblInfo and the first index of
// values, so a change of order has to be made in all of them.
const QColor kCurveColours[4] = {QColor(0, 121, 201), QColor(148, 118, 15), QColor(199, 0, 36), QColor(15, 161, 60)};
const char* const kWeekdays[7] = {"日", "一", "二", "三", "四", "五", "六"};
constexpr int kValueLefts[4] = {5250, 6900, 8445, 10395};

// The first format that fits wins; M and d take one or two digits, so "2010-3-5" and "2010-03-05"
// both pass the first. Text that fits none gives an invalid date, which makes draw() return false.
QDate readDate(const QString& text)
{
    for (const char* format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

} // namespace

FrmPilo_Body::FrmPilo_Body() : platform::Form(QStringLiteral("FrmPilo_Body"), QLatin1String(kLibraryOwner))
{
    Move(0, 0, 11340, 7485);
    setBackColor(Qt::black);
    platform::RemoveTitleBar(this);
    const auto label = [this](const QString& name, double left, double top) {
        auto* l = new platform::Label(this, name);
        l->setTransparent(true);
        l->setForeColor(QColor(200, 200, 200));
        l->setAutoSize(true);
        l->Move(left, top);
        return l;
    };
    lblName = label(QStringLiteral("lblName"), 480, 300);
    lblNow = label(QStringLiteral("lblNow"), 480, 1050);
    lblToday = label(QStringLiteral("lblToday"), 2580, 1980);
    for (int c = 0; c < 4; ++c)
        lblInfo << label(QStringLiteral("lblInfo%1").arg(c), kValueLefts[c], 1200);
    lblMonth << label(QStringLiteral("lblMonth0"), 420, 6660) << label(QStringLiteral("lblMonth1"), 10440, 6660);
}

bool FrmPilo_Body::draw(const QString& memberName, const QString& birthday)
{
    setCaption(QStringLiteral("Pilo Physiological Rhythms 心理节律周期图 for ") + memberName);
    lblName->setCaption(QStringLiteral("Physiological Rhythms 心理节律周期变化图"));
    for (platform::Label* l : lblInfo)
        l->setCaption(QString());
    Cls();
    const QDate today = platform::clock().now().date();
    lblToday->setCaption(today.toString(QStringLiteral("yy年MM月dd日")));
    setDrawWidth(3);
    // 4140 is midway between the grid's top at 2280 and its bottom at 6000.
    Line(300, 4140, 11040, 4140, QColor(100, 100, 100));
    setDrawWidth(1);
    const QDate born = readDate(birthday);
    if (!born.isValid())
        return false;
    const qint64 days = rhythmDays(born, today);
    if (!rhythmChartDrawn(days))
        return false;
    lblNow->setCaption(memberName + QStringLiteral("\r\n\r\n生日：") + born.toString(QStringLiteral("yyyy年MM月dd日")));
    qDeleteAll(lblDate);
    qDeleteAll(LblWeek);
    lblDate.clear();
    LblWeek.clear();
    for (int i = 1; i <= kRhythmColumns; ++i) {
        const QDate day = today.addDays(i - kRhythmToday);
        auto* d = new platform::Label(this, QStringLiteral("lblDate%1").arg(i));
        d->setTransparent(true);
        d->setForeColor(QColor(200, 200, 200));
        d->setFontName(QStringLiteral("Arial"));
        d->setCaption(QString::number(day.day()));
        d->Move(rhythmColumnLeft(i), 6060, 270, 240);
        auto* w = new platform::Label(this, QStringLiteral("LblWeek%1").arg(i));
        w->setTransparent(true);
        w->setForeColor(QColor(200, 200, 200));
        // dayOfWeek() runs from 1 for Monday to 7 for Sunday; the remainder turns 7 into 0, where
        // the table keeps Sunday.
        w->setCaption(QString::fromUtf8(kWeekdays[day.dayOfWeek() % 7]));
        w->Move(rhythmColumnLeft(i), 6300, 270, 240);
        lblDate << d;
        LblWeek << w;
    }
    // The offsets 29 and -9 are columns 39 and 1 with today in column 10; they must follow
    // kRhythmColumns and kRhythmToday.
    lblMonth[1]->setCaption(QString::number(today.addDays(29).month()) + QStringLiteral("月"));
    lblMonth[0]->setCaption(QString::number(today.addDays(-9).month()) + QStringLiteral("月"));
    values = rhythmTable(days);
    for (int c = 0; c < 4; ++c) {
        lblInfo[c]->setCaption(rhythmValueText(values[size_t(c)][kRhythmToday - 1]));
        lblInfo[c]->setForeColor(kCurveColours[c]);
        lblInfo[c]->show();
    }
    for (int i = 1; i <= kRhythmColumns; ++i) {
        const double x = rhythmColumnLeft(i) + 60;
        setDrawStyle(platform::DrawStyle::Dot);
        Line(x, 2280, x, 6000, QColor(100, 100, 100));
        setDrawStyle(platform::DrawStyle::Solid);
        // Column 1 has no day before it, so its segment has no length and no ring. Each later
        // column draws from the previous day's point and puts the ring there.
        const int previous = qMax(1, i - 1);
        const double px = rhythmColumnLeft(previous) + 60;
        for (int c = 0; c < 4; ++c) {
            const double py = rhythmY(values[size_t(c)][size_t(previous - 1)]);
            Line(px, py, x, rhythmY(values[size_t(c)][size_t(i - 1)]), kCurveColours[c]);
            if (i > 1)
                Circle(px, py, 30, kCurveColours[c]);
        }
    }
    // Today's grid line stands out.
    setDrawWidth(3);
    const double todayX = rhythmColumnLeft(kRhythmToday) + 60;
    Line(todayX, 2280, todayX, 6000, QColor(150, 150, 100));
    setDrawWidth(1);
    return true;
}

FrmPilo_Body* FrmPilo_Body::open()
{
    auto* w = new FrmPilo_Body;
    w->Move((platform::screenWidthTwips() - w->Width()) / 2, (platform::screenHeightTwips() - w->Height()) / 3);
    platform::SetFormTopmost(w, true);
    platform::SetRoundRgn(w);
    // Drawn before it is shown, so a member without a valid birthday sees no empty window.
    if (!w->draw(meInfo().memberName, meInfo().birthday)) {
        w->Unload();
        return nullptr;
    }
    w->Show(false);
    return w;
}

void FrmPilo_Body::mousePressEvent(QMouseEvent* event)
{
    // With the title bar gone, the top 460 twips serve to drag the window; the mouse position
    // comes in pixels and is converted first.
    if (fromPixels(event->position().y()) < 460)
        platform::ObjectDragMove(this);
    platform::Form::mousePressEvent(event);
}

} // namespace pilo
