/*
 * Shows one task at a time and asks two things about it: first whether it has been done, then how
 * confident the member is. drawItem opens the first row and keeps the confidence row closed;
 * selClicked notes the first choice and opens the second row, and evaClicked ends the item through
 * SelDone. m_firstChoice carries the first step across to recordAnswer, which logs it, while the
 * confidence level is the answer code. paintStartBackground must run before drawItem, because it
 * sets m_answerTop, from which both rows are placed.
 */
#include "tests/selfreport/FrmTest201.h"

#include "common/ErrorReport.h"
#include "common/Numeric.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

#include <QPointer>
#include <cmath>

QEM_TEST_WINDOW(FrmTest201, qemtest::FrmTest201)

namespace qemtest {

namespace doneornot {

// The order of the two choices fixes the log digits: done is index 0, not yet done is index 1.
QString withChoices(const QString& task) { return task + QStringLiteral("#我已经做过了#我还没做过"); }

int paneHeight(int length, int rowPitch)
{
    if (length >= 108)
        return 3435;
    // Counts 18 characters to a row plus one row, capped at the full pane. A length of 40 with a
    // pitch of 550 gives 3 rows and a height of 1650.
    return qMin(3435, (length / 18 + 1) * rowPitch);
}

// A 9 means that no first choice was made; otherwise the digit is the index of the choice.
QString logDigit(int firstChoice) { return firstChoice < 0 ? QStringLiteral("9") : QString::number(firstChoice); }

// The interval grows with the square root of the length, so long tasks gain time slowly: 36
// characters give 6 / 3 * 4000 = 8000 ms, and 144 give 16000.
int tickMs(int length) { return int(common::num::roundHalfEven(std::sqrt(double(length)) / 3 * 4000)); }

} // namespace doneornot

namespace {

const char* const kConfidence[] = {"毫无把握", "有点把握", "有些把握", "很有把握", "完全有把握"};
const QColor kPanel(214, 211, 206);

} // namespace

FrmTest201::FrmTest201()
    : TestWindow(QStringLiteral("FrmTest201"))
{
}

void FrmTest201::loadWindow()
{
    TestRunState& s = runState();
    PicShow()->setBackColor(Qt::white);
    PicShow()->setAutoRedraw(true);
    PicShow()->hide();
    // Must agree with the 18 used for wrapping in drawItem and for counting rows in paneHeight.
    s.CharsPerRow = 18;
    // No top offset: the task's lines stand one plain pitch apart.
    s.RowGap = 0;
    PicShow()->Move(4860, 480, Width() - 1000, 3435);
    QFont f(QStringLiteral("宋体"), 12);
    for (int k = 0; k < 5; ++k) {
        addSelButton(k, QString(), PicShow()->Left(), 0, 960, 615, this);
        lblSel(k)->setFont(f);
        PicSel(k)->hide();
        auto* box = new platform::PictureBox(this, QStringLiteral("PicEva(%1)").arg(k));
        auto* label = new platform::Label(this, QStringLiteral("lblEva(%1)").arg(k));
        label->setFont(f);
        label->setAutoSize(true);
        label->setCaption(QString::fromUtf8(kConfidence[k]));
        label->hide();
        box->setDrawFont(f);
        box->hide();
        m_eva[k] = box;
        m_evaLabels[k] = label;
        connect(box, &platform::Surface::mouseMove, this, [this, k](int, int, double, double) { evaHover(k); });
        connect(box, &platform::Surface::mouseDown, this, [this, k](int, int, double, double) {
            PicSelDraw(k, look::Pressed, m_eva[k], m_evaLabels[k], true);
        });
        // A click may close the row before the button's release is handled, so a disabled box
        // keeps its look.
        connect(box, &platform::Surface::mouseUp, this, [this, k](int, int, double, double) {
            if (m_eva[k]->isEnabled())
                PicSelDraw(k, look::Normal, m_eva[k], m_evaLabels[k], true);
        });
        connect(box, &platform::Surface::clicked, this, [this, k] { evaClicked(k); });
    }
    m_ask = new platform::PictureBox(this, QStringLiteral("PicAsk2"));
    m_ask->setBackColor(kPanel);
    m_ask->setDrawFont(f);
    m_ask->hide();
    m_log = QVector<QString>(s.ItemCount + 1);
}

void FrmTest201::paintStartBackground()
{
    PicShow()->show();
    PicShow()->Cls();
    // Taken once from the pane's position at the start. drawItem later resizes and moves the pane,
    // but the answer area stays where it is.
    m_answerTop = PicShow()->Top() + PicShow()->Height() + 180;
    Line(0, m_answerTop, ScaleWidth(), ScaleHeight(), kPanel, platform::LineKind::FilledBox);
    setDrawWidth(2);
    Line(0, m_answerTop + 60, ScaleWidth(), m_answerTop + 60, Qt::white);
    setDrawWidth(1);
    const QString ask = QStringLiteral("顺利做好这件事的把握有多大？");
    m_ask->Move(PicShow()->Left(), m_answerTop + 1000, m_ask->TextWidth(ask) + 500, m_ask->TextHeight(ask) + 60);
    m_ask->setEnabled(false);
    m_ask->Cls();
    m_ask->setCurrentX(390);
    m_ask->setCurrentY(30);
    // The question is the same for all tasks, so it is painted once here; later steps only move,
    // show or hide it.
    m_ask->Print(ask);
}

QPointF FrmTest201::itemNumberPlace() const { return QPointF(PicShow()->Left() + 2700, PicShow()->Top() - 900); }

bool FrmTest201::drawItem(const QString& task)
{
    const TestRunState& s = runState();
    if (task.isEmpty())
        return false;
    const QString text = doneornot::withChoices(task);
    // The first "#" ends the task, so a task must not contain one itself: the rest of it would
    // become a choice.
    const qsizetype hash = text.indexOf(QLatin1Char('#'));
    const QStringList choices = text.mid(hash + 1).split(QLatin1Char('#'));
    if (choices.size() > 5)
        common::raise(common::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    // The length includes the 13 characters of the added choices, so a task of 23 characters
    // counts as 36. The result is kept because tickIntervalMs ignores its own argument.
    m_tickMs = doneornot::tickMs(int(text.size()));
    const QString shown = WordsWrap(QString(QChar(0xE5E5)) + text.left(hash), 18);
    PicShow()->hide();
    // With 18 characters in a row, character 19 starts the second one, so its distance from
    // character 1 is the row pitch; 550 serves when there are too few positions.
    const int pitch = s.WordY.size() > 19 ? s.WordY.at(19) - s.WordY.at(1) : 550;
    const double height = doneornot::paneHeight(int(shown.size()), pitch);
    // Centres the pane in a band 3800 high that starts at 700: a height of 1650 puts its top at
    // 1775.
    PicShow()->Move(500, 700 + (3800 - height) / 2, PicShow()->Width(), height);
    ItemWordsShow(shown);
    PicShow()->show();
    // The first step is open, the confidence row closed until it is taken.
    m_firstChoice = -1;
    double left = PicShow()->Left();
    for (int k = 0; k < 5; ++k) {
        platform::PictureBox* box = PicSel(k);
        if (k >= choices.size()) {
            box->hide();
            continue;
        }
        // The caption is set before the box is moved, because the box takes its width from the
        // label.
        lblSel(k)->setCaption(choices.at(k));
        box->Move(left, m_answerTop + 300, lblSel(k)->Width() + 960, 615);
        PicSelDraw(k, look::Normal, box, lblSel(k), true);
        box->show();
        box->setEnabled(true);
        left += box->Width() + 90;
    }
    left = PicShow()->Left();
    for (int k = 0; k < 5; ++k) {
        m_eva[k]->Move(left, m_answerTop + 1500, m_evaLabels[k]->Width() + 960, 615);
        PicSelDraw(k, look::Disabled, m_eva[k], m_evaLabels[k], true);
        m_eva[k]->setEnabled(false);
        m_eva[k]->hide();
        left += m_eva[k]->Width() + 90;
    }
    m_ask->hide();
    m_evaHovered = -1;
    return true;
}

int FrmTest201::tickIntervalMs(const QString& text) const
{
    Q_UNUSED(text)
    return m_tickMs;
}

// Takes the first step without ending the item. All first-row boxes are closed, so the choice
// cannot be changed, and the chosen one keeps its pressed look. The countdown is not touched here,
// so it runs on into the second step.
void FrmTest201::selClicked(int index)
{
    platform::PictureBox* box = PicSel(index);
    if (!takesInputNow() || !box || !box->isVisible() || !box->isEnabled())
        return;
    PicSelDraw(index, look::Pressed, box, lblSel(index), true);
    m_firstChoice = index;
    for (int k = 0; k < 5; ++k) {
        PicSel(k)->setEnabled(false);
        if (k != index)
            PicSelDraw(k, look::Disabled, PicSel(k), lblSel(k), true);
    }
    // The first row sits at m_answerTop + 300, so the confidence row lands at + 1900 and the
    // question above it at + 1500.
    const double top = PicSel(0)->Top() + 1600;
    for (int k = 0; k < 5; ++k) {
        m_eva[k]->setTop(top);
        m_eva[k]->show();
        m_eva[k]->setEnabled(true);
        PicSelDraw(k, look::Normal, m_eva[k], m_evaLabels[k], true);
    }
    m_ask->setTop(top - 400);
    m_ask->show();
}

void FrmTest201::evaClicked(int index)
{
    if (!takesInputNow() || m_firstChoice < 0 || !m_eva[index]->isVisible() || !m_eva[index]->isEnabled())
        return;
    SelDone(index);
}

void FrmTest201::evaHover(int i)
{
    if (i == m_evaHovered || !m_eva[i]->isEnabled())
        return;
    // The box left behind goes back to its normal look only while enabled, so a closed row is not
    // redrawn as open.
    if (m_evaHovered >= 0 && m_eva[m_evaHovered]->isEnabled())
        PicSelDraw(m_evaHovered, look::Normal, m_eva[m_evaHovered], m_evaLabels[m_evaHovered], true);
    m_evaHovered = i;
    PicSelDraw(i, look::Hover, m_eva[i], m_evaLabels[i], true);
}

void FrmTest201::recordAnswer(int answerCode, qint32 ms)
{
    TestWindow::recordAnswer(answerCode, ms);
    const int item = itemIndex(runState().CurrentItem);
    // The base class gets the confidence code and the log gets the first step. If time runs out
    // between the two steps, the log still holds the choice made, not 9.
    if (item >= 1 && item < m_log.size())
        m_log[item] = doneornot::logDigit(m_firstChoice);
}

void FrmTest201::clearItem()
{
    PicShow()->Cls();
    m_ask->hide();
    for (int k = 0; k < 5; ++k) {
        // The first-row boxes are emptied and disabled but stay in place between items, while the
        // confidence row is hidden.
        PicSelDraw(k, look::Disabled, PicSel(k), lblSel(k), true);
        lblSel(k)->setCaption(QString());
        PicSel(k)->setEnabled(false);
        m_eva[k]->hide();
        m_eva[k]->setEnabled(false);
        PicSelDraw(k, look::Disabled, m_eva[k], m_evaLabels[k], true);
    }
}

QString FrmTest201::runLogCode() const
{
    QStringList digits;
    // One entry per item in item order; an item that was never recorded adds an empty one, so
    // later entries keep their places.
    for (int item = 1; item < m_log.size(); ++item)
        digits << m_log.at(item);
    return runLogCodeText(true, digits);
}

void FrmTest201::finishRun()
{
    TestRunState& s = runState();
    stopBudget();
    for (int k = 0; k < 5; ++k)
        PicSel(k)->hide();
    s.QuitTries = 99;
    PicClose()->setEnabled(false);
    PicPause()->setEnabled(false);
    ItemNumShow(QStringLiteral(" "), PicItemNum(), LblItemNumber());
    PicShow()->Move(500, 760, Width(), 3435);
    TheEndShow(PicShow(), 1900, 1470);
    // Saving and the End state both depend on the log having been sent; on failure the end screen
    // stays up and neither happens.
    if (!sendRunLog())
        return;
    SaveMyData();
    s.StateText = state::End;
}

} // namespace qemtest
