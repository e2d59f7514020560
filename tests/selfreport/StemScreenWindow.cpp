/*
 * Runs a questionnaire in which each engine step is a whole screen of one stem and up to six
 * answer boxes. prepareRun has the derived window fill m_screens and m_order, and screenAt then
 * turns a step into a screen for the text, the drawing and the answer. drawItem lets the derived
 * window edit the text, lays out the boxes and stores the tick length that tickIntervalMs hands
 * back. recordAnswer passes the answer on with its screen number, and finishRun saves the data
 * before the state becomes End.
 */
#include "tests/selfreport/StemScreenWindow.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/WebPane.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"
#include "tests/engine/core/EngineNumeric.h"
#include "tests/selfreport/HtmlStem.h"

#include <QPointer>
#include <cmath>

namespace qemtest {

namespace {

constexpr double kShowWidth = 12000;
constexpr double kShowHeight = 2400;
constexpr double kPanelHeight = 4200;
// Six boxes of 615 fit the panel one under the other, the sixth ending above its edge.
constexpr double kBoxTop = 120;
// The sixth box starts at 120 + 5 x 680 = 3520 and ends at 4135, inside the panel's 4200.
constexpr double kBoxPitch = 680;

double areaLeft() { return (platform::screenWidthTwips() - kShowWidth) / 2; }

} // namespace

QString screenStem(const QString& text)
{
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    return hash < 0 ? text : text.left(hash);
}

QStringList screenOptions(const QString& text) { return htmlStemItem(text, StemScreenWindow::kBoxes).options; }

// A text of 36 characters gives 6 / 3 x 2600 = 5200 ms, so four times the length only doubles the
// tick.
int groupedTickMs(int length) { return int(common::num::roundHalfEven(std::sqrt(double(length)) / 3 * 2000 * 1.3)); }

int threePartTickMs(int length) { return int(common::num::roundHalfEven(std::sqrt(double(length)) / 3 * 1500)); }

StemScreenWindow::StemScreenWindow(const QString& name)
    : TestWindow(name)
{
}

// With the order 3, 1, 2, step 1 shows screen 3. A step outside the list, or past the end of a
// short order, gives 0, which stepText turns into an empty text and recordAnswer into an error.
int StemScreenWindow::screenAt(int position) const
{
    if (position < 1 || position > screenCount())
        return 0;
    if (randomOrder())
        return position <= m_order.size() ? m_order.at(position - 1) : 0;
    return position;
}

void StemScreenWindow::loadWindow()
{
    TestRunState& s = runState();
    s.CharsPerRow = 24;
    s.RowGap = 90;
    placeItemPane(QRectF(areaLeft(), showTop(), kShowWidth, kShowHeight), 560);
    m_picSels = new platform::PictureBox(this, QStringLiteral("PicSels"));
    m_picSels->setBackColor(Qt::white);
    m_picSels->Move(areaLeft(), showTop() + kShowHeight + 460, kShowWidth, kPanelHeight);
    m_picSels->hide();
    connect(m_picSels, &platform::Surface::mouseMove, this, [](int, int, double, double) { SelHoverClear(); });
    for (int j = 0; j < kBoxes; ++j) {
        // All six boxes are made once, empty and hidden. drawItem later only fills, resizes and
        // shows as many as the screen has options.
        addSelButton(j, QString(), 700, kBoxTop + kBoxPitch * j, 960, 615, m_picSels);
        PicSel(j)->hide();
    }
}

TestWindow::CountdownLook StemScreenWindow::countdownLook() const
{
    CountdownLook look;
    look.ring = false;
    look.digit = QPointF(470, 470);
    look.digitColor = QColor(194, 190, 184);
    return look;
}

void StemScreenWindow::paintStartBackground()
{
    const double bandBottom = common::num::roundHalfEven(PicShow()->Top() + PicShow()->Height() + 450);
    Line(0, 450, ScaleWidth(), bandBottom, Qt::white, platform::LineKind::FilledBox);
    m_picSels->Cls();
    m_picSels->show();
    // The panel is ruled in light grey like the window around it.
    m_picSels->setDrawWidth(2);
    // A panel 4200 high gets 70 rules, one every 60 twips and each 15 high.
    const int rules = int(common::num::roundHalfEven(m_picSels->Height() / 60));
    for (int i = 1; i <= rules; ++i)
        m_picSels->Line(0, 60 * i - 60, platform::screenWidthTwips(), 60 * i - 45, QColor(240, 240, 240), platform::LineKind::Box);
}

bool StemScreenWindow::prepareRun()
{
    TestRunState& s = runState();
    try {
        // Both lists are emptied before ItemIniCreate fills them, so nothing from an earlier run
        // stays in the count or the order.
        m_screens.clear();
        m_order.clear();
        ItemIniCreate();
        return true;
    } catch (const common::Error& e) {
        // An item list that cannot make the screens would leave a window showing nothing until
        // its budget ran out: the run fails at once instead.
        ErrReport(name() + QStringLiteral("_ItemIniCreate"), e.number, e.description, QString());
        s.StateText = state::Error;
        return false;
    }
}

BudgetRule StemScreenWindow::budgetRule() const
{
    BudgetRule rule;
    rule.ownTimer = true;
    rule.intervalMs = 10000;
    rule.decrementSeconds = budgetDecrement();
    rule.overrunSeconds = kSecondsPerScreen;
    // Never more than the time of the screens left, the one on screen included, so that the
    // last screen keeps its own countdown.
    rule.capByItemsLeft = true;
    return rule;
}

QString StemScreenWindow::stepText(int position) const
{
    const int screen = screenAt(position);
    return screen >= 1 && screen <= screenCount() ? m_screens.at(screen - 1).text : QString();
}

QString StemScreenWindow::itemNumberText(int position) const
{
    return QStringLiteral("- %1 / %2 -").arg(position).arg(screenCount());
}

QPointF StemScreenWindow::itemNumberPlace() const { return QPointF(PicShow()->Left() + 1030, 1500); }

bool StemScreenWindow::drawItem(const QString& screenText)
{
    if (screenText.isEmpty())
        return false;
    // A copy, because prepareScreen may change it in place. Options, stem and tick length below
    // all come from the changed text.
    QString text = screenText;
    // prepareScreen may pause, and the window can be closed or deleted meanwhile. The guarded
    // pointer must be tested before isLoaded, since a deleted window's members cannot be touched.
    QPointer<StemScreenWindow> self(this);
    prepareScreen(text, screenAt(runState().CurrentItem));
    if (!self || !isLoaded())
        return false; // closed while an instruction box was up
    const QStringList options = screenOptions(text);
    const QString stem = screenStem(text);
    // Kept in a member because tickIntervalMs ignores the text it is given; it has to be set
    // before that method is asked.
    m_tickMs = screenTickMs(text, stem);
    for (int i = 0; i < kBoxes; ++i) {
        platform::Label* label = lblSel(i);
        platform::PictureBox* box = PicSel(i);
        if (i >= options.size()) {
            box->hide();
            continue;
        }
        // The caption comes before the Move, because the box is made 960 twips wider than its
        // label.
        label->setCaption(GBShow(options.at(i)));
        box->Move(700, kBoxTop + kBoxPitch * i, label->Width() + 960, 615);
        PicSelDraw(i, look::Normal, box, label, selKeyRoom());
    }
    WBItem()->show();
    WBItemShow(htmlStemScreenPage(shownStem(stem), languageFontName()));
    PicShow()->show();
    for (int i = 0; i < options.size(); ++i) {
        PicSel(i)->show();
        PicSel(i)->setEnabled(true);
    }
    m_picSels->setEnabled(true);
    return true;
}

int StemScreenWindow::tickIntervalMs(const QString& text) const
{
    Q_UNUSED(text)
    return m_tickMs;
}

void StemScreenWindow::recordAnswer(int answerCode, qint32 ms)
{
    // Screen 0 has no items to write to, so the error is raised before recordScreen could use it
    // as an index.
    const int screen = screenAt(runState().CurrentItem);
    if (screen < 1)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    recordScreen(screen, answerCode, ms);
}

void StemScreenWindow::clearItem()
{
    m_picSels->setEnabled(false);
    if (hidesStemInGap())
        PicShow()->hide();
    for (int j = 0; j < kBoxes; ++j)
        PicSelDraw(j, look::Disabled, PicSel(j), lblSel(j), selKeyRoom());
}

void StemScreenWindow::finishRun()
{
    TestRunState& s = runState();
    // The budget timer stops before anything else, so that it cannot run on while the closing page
    // is shown and the data saved.
    stopBudget();
    for (int j = 0; j < kBoxes; ++j)
        PicSel(j)->hide();
    s.QuitTries = 99;
    PicClose()->setEnabled(false);
    PicPause()->setEnabled(false);
    ItemNumShow(QStringLiteral("Finished."), PicItemNum(), LblItemNumber());
    WBItem()->hide();
    // clearItem may have hidden the pane for the gap, and the closing text is drawn on it.
    PicShow()->show();
    TheEndShow(PicShow(), 470, 470);
    SaveMyData();
    s.StateText = state::End;
}

} // namespace qemtest
