/*
 * Shows a block figure with an arrow at one side and takes the choice among six flat views of that
 * side. Each gap runs beforeItemShow(), which moves m_step and may show a tip; stepText() picks a
 * practice or formal item text by that step, and drawItem() parses it, draws new layers and passes
 * them to ItemCreate() and BannerShow(). The answer to a tile click or a time-out is kept in
 * m_lastAnswer, which the next practice gap reads to repeat or advance. m_hovered holds the one
 * highlighted tile, with 9 for none.
 */
#include "tests/speeded/FrmTest237.h"

#include "common/ErrorReport.h"
#include "platform/Label.h"
#include "platform/PictureBox.h"
#include "platform/Screen.h"
#include "tests/engine/ErrReport.h"
#include "tests/engine/LangWrap.h"
#include "tests/engine/TestPainters.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

QEM_TEST_WINDOW(FrmTest237, qemtest::FrmTest237)

namespace qemtest {

namespace {

constexpr double kTileSize = 2235;
// A square of 1330 has a diagonal of about 1881, so a view turned by any angle still fits inside a
// tile of 2235.
constexpr double kFaceSize = 1330;
const QColor kTileColour(214, 211, 206);

// Left edge of a 12000 twips wide area centred on the screen: a screen 20480 twips wide gives
// 4240. The figure, the banner and the status items are placed from it.
double areaLeft() { return (platform::screenWidthTwips() - 12000) / 2; }

QString practiceIntroHtml()
{
    return QStringLiteral("<p><font style=font-size:10.5pt><b>练习题（1-4）</b></font></p>"
                          "<p style=font-size:9pt;line-height:16pt>本测验由两个部分组成，第一部分是练习题。<br>"
                          "练习题总计四题，不用于最终正式结果的分数计算，目的在于帮助您熟悉测试方法。"
                          "您可以反复练习，直到自己满意，愿意正式开始测试为止！</p>"
                          "<p style=font-size:10.5pt;color:green>请您点击下面的“确定”按钮开始练习 ...</p>");
}

QString practiceResultHtml(int answered, bool right)
{
    // The verdict lands inside a paragraph that is already open, so the text for a wrong answer
    // closes that paragraph and opens its own. Its last paragraph is closed by the tag added at
    // the end.
    const QString verdict = right
        ? QStringLiteral("恭喜您，您答对了，请再接再厉！")
        : QStringLiteral("<font color=#CC0000>您没有选中合适的答案，请再仔细想想好么？</font></p><p><font style=font-size:10.5pt>"
                         "您需要从自己的心里推断左侧的“立方体图形”中箭头所指向的侧面的样子，从右边的六幅“平面几何图形”中找出和"
                         "“立方体图形”中箭头所指向的侧面相符的图形。<font color=#CC0000>如果提示说明“平面几何图形”向右经过了某个角度的旋转，"
                         "则您需要先将这些被旋转了的图形转回到正常的状态，然后再做判断。</font>请用鼠标点击相应的“平面几何图形”即可完成选择。"
                         "</font></p><p style=font-size:10.5pt;color:green>下面将再给您呈现一道相似的题目，相信您一定能答对的！");
    return QStringLiteral("<p><font style=font-size:10.5pt><b>练习题（%1/4）的结果</b></font></p>"
                          "<p style=font-size:10.5pt;color:green>")
               .arg(answered)
        + verdict + QStringLiteral("</p>");
}

QString formalStartHtml(int items)
{
    // One arg() call fills both %1 markers, so the title and the rules name the same item count.
    return QStringLiteral("<p><font style=font-size:10.5pt><b>正式开始测验 1-%1</b></font></p>"
                          "<p style=font-size:9pt;line-height:16pt>[1] 练习结束，恭喜您答对了以上四道练习题，下面即将正式开始测试！<br>"
                          "[2] 正式测验由%1题组成。<font color=#CC0000>请注意：每个题目都有时间限制，请在预定的时间内完成测试。</font>"
                          "此外本测验有总计的时间限制，倘若超过预定的时间，将会自动退出本测试，导致您的测评数据全部丢失！</p>"
                          "<p style=font-size:10.5pt;color:green>请您点击下面的“确定”按钮开始正式测试 ...</p>")
        .arg(items);
}

} // namespace

CubeItem cubeItem(const QString& text)
{
    const QStringList fields = text.split(QLatin1Char('.'));
    bool ok[3] = {false, false, false};
    // Fields after the third are ignored; fewer than three raise the error here, before at() could
    // run past the list.
    if (fields.size() < 3)
        common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    CubeItem item;
    item.kind = fields.at(0).trimmed().toInt(&ok[0]);
    item.angle = fields.at(1).trimmed().toInt(&ok[1]);
    const int view = fields.at(2).trimmed().toInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2] || view < 1 || view > 3)
        common::raise(common::err::InvalidCall, QStringLiteral("Invalid procedure call or argument"));
    // The view number picks a character of "164": "7.45.3" gives kind 7, angle 45 and side 4, and
    // view 2 gives side 6. The range check above keeps the index within the string.
    item.side = QStringLiteral("164").at(view - 1).digitValue();
    return item;
}

QString cubePracticeItem(int step)
{
    static const int angles[] = {0, 45, 90, 135};
    static const int views[] = {1, 1, 2, 2};
    // Steps outside 1 to 4 are pulled to the nearest end. Step 3 becomes index 2 and gives
    // "7.90.2".
    const int i = qBound(1, step, 4) - 1;
    return QStringLiteral("7.%1.%2").arg(angles[i]).arg(views[i]);
}

FrmTest237::FrmTest237()
    : TestWindow(QStringLiteral("FrmTest237"))
{
}

void FrmTest237::loadWindow()
{
    // The pictures nest: PicBoxBG sits in PicShow and PicBox in PicBoxBG, so each position counts
    // from its parent. The margins come out equal: 300 on every side of 5500 in 6100, and 290 on
    // every side of 4920 in 5500.
    PicShow()->Move(areaLeft(), 2100, 6100, 6100);
    PicShow()->setBackColor(backColor());
    PicShow()->hide();
    m_picBoxBG = new platform::PictureBox(PicShow(), QStringLiteral("PicBoxBG"));
    m_picBoxBG->Move(300, 300, 5500, 5500);
    m_picBoxBG->setBackColor(Qt::white);
    m_picBoxBG->hide();
    m_picBox = new platform::PictureBox(m_picBoxBG, QStringLiteral("PicBox"));
    m_picBox->Move(290, 290, 4920, 4920);
    m_picBox->setBackColor(Qt::white);
    m_picBox->hide();
    for (int i = 0; i < kTiles; ++i) {
        m_tiles[i] = new platform::PictureBox(this, QStringLiteral("PicAskShow(%1)").arg(i));
        m_tiles[i]->Move(0, 0, kTileSize, kTileSize);
        m_tiles[i]->hide();
        m_faces[i] = new platform::PictureBox(m_tiles[i], QStringLiteral("PicFaceX(%1)").arg(i));
        m_faces[i]->Move(0, 0, kFaceSize, kFaceSize);
        m_faces[i]->hide();
        // The handlers take i by value, since the loop variable is gone by the time a mouse event
        // arrives.
        connect(m_tiles[i], &platform::Surface::clicked, this, [this, i] { PicAskShowClick(i); });
        connect(m_tiles[i], &platform::Surface::mouseDown, this, [this, i](int, int, double, double) { AskShowLook(i, QStringLiteral("down")); });
        connect(m_tiles[i], &platform::Surface::mouseUp, this, [this, i](int, int, double, double) { AskShowLook(i, QStringLiteral("up")); });
        connect(m_tiles[i], &platform::Surface::mouseMove, this, [this, i](int, int, double, double) { tileMoved(i); });
    }
    // Moves over the free window surface, or over PicShow below, end the highlight of the tile the
    // pointer has left.
    connect(this, &platform::Surface::mouseMove, this, [this](int, int, double, double) {
        SelHoverClear();
        AskHoverReset();
    });
    connect(PicShow(), &platform::Surface::mouseMove, this, [this](int, int, double, double) { AskHoverReset(); });
    m_picDu = new platform::PictureBox(this, QStringLiteral("PicDu"));
    m_picDu->setBackColor(QColor(189, 182, 173));
    m_picDu->hide();
    m_lblDu = new platform::Label(this, QStringLiteral("lblDu"));
    m_lblDu->setAutoSize(true);
    m_lblDu->hide();
    // 9 is the time-out answer, so no practice item counts as answered right before a real answer
    // comes in.
    m_lastAnswer = 9;
    m_step = 0;
    m_introShown = false;
    m_hovered = 9;
    AskShowIni();
}

void FrmTest237::AskShowIni()
{
    // Tile i starts in slot i; ItemCreate() later moves the tiles to the slots drawn for the item.
    // Each tile has its own try block, so a failure on one does not keep the others from being
    // placed.
    for (int i = 0; i < kTiles; ++i) {
        try {
            m_tiles[i]->setBackColor(kTileColour);
            m_faces[i]->setBackColor(kTileColour);
            m_faces[i]->Move((kTileSize - kFaceSize) / 2, (kTileSize - kFaceSize) / 2);
            const QPointF at = cube::slotPlace(i, platform::screenWidthTwips());
            m_tiles[i]->Move(at.x(), at.y());
        } catch (...) {
        }
    }
}

FrmTest237::CountdownLook FrmTest237::countdownLook() const
{
    CountdownLook look;
    look.centre = QPointF(3000, 3000);
    look.digit = QPointF(2470, 2470);
    return look;
}

void FrmTest237::paintStartBackground()
{
    Line(0, -900, areaLeft() + 6100, platform::screenHeightTwips() + 900, Qt::white, platform::LineKind::FilledBox);
}

void FrmTest237::placeStartStatus()
{
    const QColor face(214, 211, 206);
    PicTimeLeft()->Move(6665, 180);
    PicTimeLeft()->hide();
    PicTimeCost()->Move(6305 - PicTimeCost()->Width() - 360, 150);
    PicTimeCost()->setBackColor(face);
    PicTimeCost()->hide();
    TimeCostShow(0);
    PicItemNum()->Move(2500, 760, LblItemNumber()->Width(), LblItemNumber()->Height());
    PicItemNum()->setBackColor(face);
    ItemNumShow(QStringLiteral("Ready."), PicItemNum(), LblItemNumber());
}

BudgetRule FrmTest237::budgetRule() const
{
    // The interval and the decrement describe the same ten seconds, one in milliseconds and one in
    // seconds, so they have to change together.
    BudgetRule rule;
    rule.ownTimer = true;
    rule.intervalMs = 10000;
    rule.decrementSeconds = 10;
    rule.overrunSeconds = 60;
    // Never more than 45 s for each item left, the one on show included, so that an unanswered
    // last item reaches its own time-out.
    rule.capByItemsLeft = true;
    return rule;
}

QPointF FrmTest237::itemNumberPlace() const { return QPointF(areaLeft() + 300, 1200); }

void FrmTest237::beforeItemShow()
{
    // The step moves first because StepTipShow() judges the answer to the step before and may take
    // the increase back.
    m_step += 1;
    StepTipShow();
    PicItemNum()->setBackColor(Qt::white);
}

void FrmTest237::StepTipShow()
{
    QString html;
    // m_introShown keeps the introduction to one showing: a wrong answer to the first practice
    // item brings m_step back to 1, and the next gap then raises it to 2 and shows a result.
    if (m_step == 1 && !m_introShown) {
        m_introShown = true;
        html = practiceIntroHtml();
    } else if (m_step <= kPracticeItems + 1) {
        const bool right = m_lastAnswer == 0;
        // Step 3 reports on practice item 2. After a right answer m_step stays 3; after a wrong
        // one it drops to 2, so stepText() gives item 2 again.
        html = practiceResultHtml(m_step - 1, right);
        if (!right)
            m_step -= 1; // the same practice item again, with new shapes
        // This test has to follow the step back. A right fourth answer leaves m_step at 5 and the
        // formal start text replaces the result; a wrong one has already made it 4, so the result
        // stays.
        if (m_step == kPracticeItems + 1)
            html = formalStartHtml(runState().ItemCount);
    }
    if (html.isEmpty())
        return;
    // A tip that fails to show is dropped. The step has been settled by now, so the item itself
    // can still go on.
    try {
        instructionTip(html);
    } catch (...) {
    }
}

QString FrmTest237::stepText(int position) const
{
    if (m_step <= kPracticeItems)
        return cubePracticeItem(m_step);
    return TestWindow::stepText(position);
}

QString FrmTest237::itemNumberText(int position) const
{
    Q_UNUSED(position)
    const TestRunState& s = runState();
    if (m_step <= kPracticeItems)
        return GBShow(QStringLiteral("练习 ")) + QString::number(m_step) + QStringLiteral(" / 4");
    // The practice steps are taken off the count, so step 5 is shown as formal item 1.
    QString text = QStringLiteral("- %1 / %2").arg(m_step - kPracticeItems).arg(s.ItemCount);
    if (!s.TitleText.isEmpty())
        text += QStringLiteral(" -");
    return text;
}

bool FrmTest237::drawItem(const QString& text)
{
    m_hovered = 9;
    for (platform::PictureBox* tile : m_tiles)
        tile->hide(); // shown again with the item's views
    PicTimeLeft()->hide(); // this window never shows its budget
    // PicTimeLeft is hidden, but its width still counts in the place of PicTM.
    PicTM()->Move(PicItemNum()->Left() + PicItemNum()->Width() + 280 + PicTimeLeft()->Width() + 280, 1230, 1800, 210);
    setFillColor(Qt::white);
    setFillStyle(platform::FillStyle::Solid);
    // Paints the white panel behind the tiles before they are placed on it.
    Line(areaLeft() + 6745, 2040, areaLeft() + 11455, 8990, Qt::white, platform::LineKind::FilledBox);
    m_itemText = text;
    // An empty text leaves the tiles hidden and reports that nothing was drawn; cubeItem() would
    // raise an error for it.
    if (text.isEmpty())
        return false;
    const CubeItem item = cubeItem(text);
    // One draw sets both the layers and m_signature, so the signature that recordAnswer() logs
    // belongs to the figure on show.
    m_layers = m_used.draw(item.kind, &m_signature);
    PicShow()->show();
    m_picBoxBG->show();
    ItemCreate(m_layers, item.side, item.angle);
    BannerShow(item.angle);
    return true;
}

void FrmTest237::ItemCreate(const cube::Layers& layers, int side, int angle)
{
    cube::FigureDraw(m_picBox, layers);
    // Tile t always carries option t, and only its slot is shuffled. If tile 0 gets slot 3, the
    // right view stands in slot 3 while a click on it still answers 0.
    m_options = cube::makeOptions(layers, side);
    m_record = cube::optionCodesRecord(m_options);
    m_slots = cube::drawSlots();
    m_labels.clear();
    QFont labelFont(QStringLiteral("Arial"), 10);
    labelFont.setBold(true);
    for (int t = 0; t < kTiles; ++t) {
        cube::ViewFaceDraw(m_faces[t], m_options.at(t), side);
        // The face stays hidden and only the tile is shown. The view is therefore drawn on the
        // face first and then passed with its tile and angle to ViewTurn().
        m_faces[t]->hide();
        cube::ViewTurn(m_faces[t], m_tiles[t], angle);
        const int slot = m_slots.at(t);
        const QPointF at = cube::slotPlace(slot, platform::screenWidthTwips());
        m_tiles[t]->Move(at.x(), at.y());
        m_tiles[t]->setDrawFont(labelFont);
        m_tiles[t]->setForeColor(Qt::black);
        m_tiles[t]->setCurrentX(240);
        m_tiles[t]->setCurrentY(240);
        // The label follows the slot and not the tile, so the labels keep their places on the
        // screen however the views are shuffled.
        m_labels.append(cube::slotLabel(slot));
        m_tiles[t]->Print(m_labels.last());
        m_tiles[t]->show();
        m_tiles[t]->raise();
    }
    m_picBox->show();
    // The arrow comes after the figure in the same picture, so it lies on top of it.
    cube::ViewArrowDraw(m_picBox, side);
}

void FrmTest237::BannerShow(int angle)
{
    QFont f = languageFont();
    f.setPointSizeF(12);
    f.setBold(false);
    f.setUnderline(true);
    // lblDu stays hidden and serves to measure the caption: it sizes itself to its text, so the
    // font and the caption must be set before its width and height are read below.
    m_lblDu->setFont(f);
    // The caption leaves one blank for each digit of the angle, two for 45 and three for 135. The
    // number is printed there separately, because it needs its own colour and bold type.
    const QString caption = angle == 0
        ? GBShow(QStringLiteral("* 以下图形未经过任何的旋转"))
        : GBShow(QStringLiteral("* 以下图形都向右旋转了 ") + QString(QString::number(angle).size(), QLatin1Char(' ')) + QStringLiteral(" 度"));
    m_lblDu->setCaption(caption);
    // The extra 240 each way leaves a margin of 120 on every side, matching the print position of
    // 120, 120.
    m_picDu->Move(areaLeft() + 7205, 1140, m_lblDu->Width() + 240, m_lblDu->Height() + 240);
    m_picDu->Cls();
    f.setUnderline(false);
    m_picDu->setDrawFont(f);
    m_picDu->setForeColor(Qt::white);
    m_picDu->setCurrentX(120);
    m_picDu->setCurrentY(120);
    m_picDu->Print(caption);
    m_bannerNumber.clear();
    if (angle != 0) {
        m_bannerNumber = QString::number(angle);
        f.setBold(true);
        m_picDu->setDrawFont(f);
        m_picDu->setForeColor(QColor(214, 0, 0));
        m_picDu->setCurrentX(2700);
        m_picDu->setCurrentY(120);
        m_picDu->Print(m_bannerNumber);
    }
    m_picDu->show();
    const double w = m_picDu->ScaleWidth();
    const double h = m_picDu->ScaleHeight();
    m_picDu->setDrawWidth(1);
    // Light lines at the top and left and dark ones at the bottom and right make the banner look
    // raised. They are drawn last so that the text cannot cover them.
    m_picDu->Line(0, 0, w, 0, Qt::white);
    m_picDu->Line(0, 0, 0, h, Qt::white);
    m_picDu->Line(0, h - 10, w, h - 10, Qt::black);
    m_picDu->Line(w - 10, 0, w - 10, h, Qt::black);
}

int FrmTest237::tickIntervalMs(const QString& text) const
{
    Q_UNUSED(text)
    return 7000;
}

void FrmTest237::PicAskShowClick(int index)
{
    // A click in the gap after an answer would answer the next item before it is shown.
    if (!takesInputNow())
        return;
    // Errors stop here, since an exception must not leave a slot and pass through the Qt event
    // loop.
    try {
        SelDone(index);
    } catch (...) {
    }
}

void FrmTest237::recordAnswer(int answerCode, qint32 ms)
{
    TestRunState& s = runState();
    // practiceAnswered() sets the same field, so StepTipShow() finds the latest answer whichever
    // of the two received it.
    m_lastAnswer = answerCode;
    TestWindow::recordAnswer(answerCode, ms);
    // m_step counts the practice items too, so the first formal item is logged with step 5.
    appendLog(QStringLiteral("$%1,%2,%3,%4,%5,%6,%7")
                  .arg(m_step)
                  .arg(m_itemText, m_signature)
                  .arg(itemIndex(s.CurrentItem))
                  .arg(answerCode)
                  .arg(ms)
                  .arg(m_record));
}

void FrmTest237::clearItem()
{
    for (platform::PictureBox* tile : m_tiles)
        tile->Cls();
    m_picBox->Cls();
    // The highlight is wiped along with the tiles, so the hover state must be cleared too;
    // otherwise the next move over that tile would not paint it.
    m_hovered = 9;
}

void FrmTest237::finishRun()
{
    m_picDu->Cls();
    m_picDu->hide();
    for (platform::PictureBox* tile : m_tiles)
        tile->hide();
    // PicBoxBG lies inside PicShow and would cover the closing text that is drawn there next.
    m_picBoxBG->hide();
    TheEndShow(PicShow(), 1080, 2470);
    TestWindow::finishRun();
}

void FrmTest237::AskShowLook(int tile, const QString& state)
{
    try {
        platform::PictureBox* box = PicAskShow(tile);
        // A hidden tile is left alone, so a late mouse event cannot paint on it between items.
        if (!box || !box->isVisible())
            return;
        QColor colour = Qt::black;
        if (state == QLatin1String("no"))
            colour = kTileColour;
        else if (state == QLatin1String("move"))
            colour = QColor(189, 182, 173);
        else if (state == QLatin1String("up"))
            colour = QColor(190, 190, 190);
        else if (state == QLatin1String("down"))
            colour = QColor(250, 250, 250);
        const platform::FillStyle fill = box->fillStyle();
        // With a solid fill the box would cover the view, so only the outline is drawn and the
        // tile's own fill style is put back afterwards.
        box->setFillStyle(platform::FillStyle::Transparent);
        box->setDrawWidth(18);
        box->Line(0, 0, 2215, 2215, colour, platform::LineKind::Box);
        box->setDrawWidth(1);
        box->setFillStyle(fill);
    } catch (...) {
    }
}

void FrmTest237::tileMoved(int tile)
{
    // Going straight from tile 2 to tile 4 takes two moves: the first clears tile 2 and sets
    // m_hovered to 9, the second highlights tile 4.
    if (m_hovered == 9) {
        m_hovered = tile;
        AskShowLook(tile, QStringLiteral("move"));
    } else if (m_hovered != tile) {
        AskHoverReset();
    }
}

void FrmTest237::AskHoverReset()
{
    if (m_hovered == 9)
        return;
    // The frame is painted over in the tile colour, which must match the tile background for it to
    // disappear.
    AskShowLook(m_hovered, QStringLiteral("no"));
    m_hovered = 9;
}

} // namespace qemtest
