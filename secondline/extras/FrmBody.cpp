/*
 * Shows a member's rhythm chart in a window of its own. open() counts the days lived, creates
 * nothing when bio::opens refuses the name or the count, and otherwise sizes, places, draws and
 * shows the form. draw() has bio compute the values once into m_chart and uses them for both
 * today's figures and the curves. Positions are given in twips; rows count from 0 and columns from
 * 1, with today in column kToday.
 */
#include "secondline/extras/FrmBody.h"

#include "platform/Clock.h"
#include "platform/Twips.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace zub {

namespace {

// Takes its position in twips and moves the widget in whole pixels, dropping the fraction. The
// parent owns the label, and the size is adjusted after the font is set because it depends on it.
QLabel* label(QWidget* parent, const QString& text, const QColor& colour, double points, double leftTw, double topTw)
{
    auto* l = new QLabel(text, parent);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    QFont f = l->font();
    f.setPointSizeF(points);
    l->setFont(f);
    l->move(int(leftTw / platform::kTwipsPerPixel), int(topTw / platform::kTwipsPerPixel));
    l->adjustSize();
    return l;
}

const QString kWeekdays = QStringLiteral("日一二三四五六");

} // namespace

FrmBody::FrmBody() : platform::Form(QStringLiteral("FrmBody"), QStringLiteral("ZUB")) {}

FrmBody* FrmBody::open(const QString& name, const QDate& birth, const QRect& main)
{
    const qint64 days = bio::daysLived(birth, platform::clock().now().date());
    // Tested before the form exists, so a refusal leaves nothing to clean up; callers must expect
    // null.
    if (!bio::opens(name, days))
        return nullptr;
    auto* w = new FrmBody;
    w->setCaption(QStringLiteral("Physiological Rhythms 心理节律周期图 for ") + name);
    const QSize size(int(11580 / platform::kTwipsPerPixel), int(8025 / platform::kTwipsPerPixel));
    w->resize(size);
    // Centred across the main window but placed a third of the way down the spare height: with 900
    // and 600 pixels, the top lies 100 below. An invalid rectangle leaves the position alone.
    if (main.isValid())
        w->move(main.left() + (main.width() - size.width()) / 2, main.top() + (main.height() - size.height()) / 3);
    // Must come before Show(), since changing window flags hides a widget that is already visible.
    w->setWindowFlag(Qt::WindowStaysOnTopHint);
    // Needs the final size, because the close button is placed from width().
    w->draw(name, birth, days);
    w->Show();
    return w;
}

void FrmBody::draw(const QString& name, const QDate& birth, qint64 days)
{
    setBackColor(Qt::black);
    Cls();
    const QDate today = platform::clock().now().date();
    // The runs of spaces leave room for the four values laid over this line further down.
    const QString caption = QStringLiteral("今日指数    体能：            情绪：           智能：            平均情况：");
    QLabel* label1 = label(this, caption, QColor(200, 200, 200), 9, 495, 500);
    m_lblToday = label(this, today.toString(QStringLiteral("yy年MM月dd日")), QColor(200, 200, 200), 8, 9000, 300);
    m_lblNow = label(this, name + QStringLiteral("　　生日：") + birth.toString(QStringLiteral("yyyy年MM月dd日")), QColor(200, 200, 200), 9, 495, 200);
    setDrawWidth(3);
    Line(300, 4140, 11040, 4140, QColor(100, 100, 100));
    setDrawWidth(1);
    m_chart = bio::compute(days);
    // Each value stands right after its heading in the caption line.
    const QString headings[4] = {QStringLiteral("体能："), QStringLiteral("情绪："), QStringLiteral("智能："), QStringLiteral("平均情况：")};
    const QFontMetrics fm(label1->font());
    for (int row = 0; row < 4; ++row) {
        const int end = int(caption.indexOf(headings[row]) + headings[row].size());
        // The width of the caption up to the end of the heading, measured in the caption's own
        // font, is turned from pixels into twips and added to the caption's left edge of 495, plus
        // a gap of 30. label() turns the sum back into pixels.
        const double left = 495 + fm.horizontalAdvance(caption.left(end)) * double(platform::kTwipsPerPixel) + 30;
        m_values[row] = label(this, m_chart.todayIndex[row], bio::kRowColors[row], 9, left, 500);
    }
    for (int col = 1; col <= bio::kColumns; ++col) {
        // Column kToday gets today's date, and the column before it yesterday's.
        const QDate d = today.addDays(col - bio::kToday);
        QLabel* day = label(this, QString::number(d.day()), QColor(200, 200, 200), 7, bio::columnLeft(col), 6100);
        day->setFont(QFont(QStringLiteral("Arial"), 7));
        // Qt counts Monday as 1 and Sunday as 7. The remainder makes Sunday 0, the first character
        // of the string, and leaves Wednesday at 3.
        label(this, kWeekdays.mid(d.dayOfWeek() % 7, 1), QColor(200, 200, 200), 8, bio::columnLeft(col), 6350);
    }
    label(this, QString::number(today.addDays(1 - bio::kToday).month()) + QStringLiteral("月"), QColor(200, 200, 200), 8, 495, 6650);
    label(this, QString::number(today.addDays(bio::kColumns - bio::kToday).month()) + QStringLiteral("月"), QColor(200, 200, 200), 8, 10740, 6650);
    setFillStyle(platform::FillStyle::Transparent);
    for (int col = 1; col <= bio::kColumns; ++col) {
        // The first column has no predecessor and is joined to itself, giving a line of no length
        // and keeping the index at 1 or above.
        const int prev = col == 1 ? 1 : col - 1;
        const double x = bio::columnLeft(col) + 60, px = bio::columnLeft(prev) + 60;
        setDrawStyle(platform::DrawStyle::Dot);
        Line(x, 2280, x, 6000, QColor(100, 100, 100));
        // Back to solid before the curves, since the dotted style is meant for the grid line alone
        // and the style lasts until changed.
        setDrawStyle(platform::DrawStyle::Solid);
        for (int row = 0; row < 4; ++row) {
            const double y = bio::valueY(m_chart.values[row][col]), py = bio::valueY(m_chart.values[row][prev]);
            Line(px, py, x, y, bio::kRowColors[row]);
            Circle(px, py, 30, bio::kRowColors[row]);
        }
    }
    setDrawWidth(3);
    // Drawn after the loop so that today's wider line lies over the dotted grid line and the
    // curves. The 60 twips match the shift used for the curve points.
    const double tx = bio::columnLeft(bio::kToday) + 60;
    Line(tx, 2280, tx, 6000, QColor(150, 150, 100));
    setDrawWidth(1);
    auto* close = new QPushButton(QStringLiteral("×"), this);
    close->setObjectName(QStringLiteral("CmdCLose"));
    close->setGeometry(width() - 40, 8, 28, 24);
    connect(close, &QPushButton::clicked, this, [this] { Unload(); });
    connect(this, &platform::Surface::mouseDown, this, [this](int button, int, double, double) {
        if (button == platform::button::Left)
            platform::ObjectDragMove(this);
    });
}

} // namespace zub
