#pragma once

#include "tests/frame/TestWindow.h"

#include <QVector>

namespace platform {
class ImageArea;
class Label;
class PictureBox;
} // namespace platform

namespace qemtest {

// --- The dot figure rule's item, callable without the window ---

// A figure of six dots (1 to 3 the top row, 4 to 6 the bottom): which are red.
using DotFigure = QVector<bool>; // 6
// The red dots of a figure written as their digits ("245"; "0" for none).
DotFigure dotFigure(const QString& digits);

struct DotCandidate {
    QString figure; // the digits of its red dots, "0" for none
    double share = 0; // percent of people who chose it
};
struct DotRuleItem {
    DotFigure left;
    DotFigure right;
    QVector<DotCandidate> candidates; // candidate k at k - 1
};
// Reads an item: left figure "/" right figure "@", then entries of figure "," share "#". An
// entry without "," after its first character is skipped; the last entry is read with or
// without its closing "#". Raises common::Error for a text without "@".
DotRuleItem dotRuleItem(const QString& text);
// What the practice tells after a click on a candidate with that share.
QString dotRulePracticeMessage(double share);

// The dot figure rule test (test 156): a left and a right dot figure and eight candidates in
// shuffled places lettered Ａ to Ｈ. A click records the candidate's own number (1 to 8), a
// time-out 9, on the last item 99. Start screen without a confirmation; the practice tells
// right or wrong and the share of people who chose the same.
class FrmTest156 : public TestWindow {
    Q_OBJECT
public:
    FrmTest156();

    static constexpr int kCandidates = 8;

    platform::PictureBox* PicTarget() const { return m_picTarget; }
    // Candidate k (1 to 8), its click area, and the letter of slot k.
    platform::PictureBox* PicAims(int k) const { return k >= 1 && k <= kCandidates ? m_aim[k - 1] : nullptr; }
    platform::ImageArea* ImgSel(int k) const { return k >= 1 && k <= kCandidates ? m_img[k - 1] : nullptr; }
    platform::Label* lblAim(int k) const { return k >= 1 && k <= kCandidates ? m_letter[k - 1] : nullptr; }
    // The candidate standing at slot j (1 to 8).
    int candidateAtSlot(int slot) const { return slot >= 1 && slot <= kCandidates ? m_atSlot[slot - 1] : 0; }
    // A click on candidate k (what its click area does).
    void CmdSelClick(int k);
    const DotRuleItem& item() const { return m_item; }

protected:
    int secondsPerItem() const override { return 30; }
    void loadWindow() override;
    BudgetRule budgetRule() const override;
    bool itemsInEngineOrder() const override { return false; }
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString&) const override { return 10000; }
    int timeoutCode() const override;
    int answerGapMs() const override { return 600; }
    void clearItem() override;
    bool showsTheEnd() const override { return false; }
    bool takesKeyAnswers() const override { return false; }
    bool hasStartScreen() const override { return true; }
    bool waitsForNextButton() const override { return false; }
    bool confirmsStart() const override { return false; }
    QString usageHtml() const override;
    QString practiceItem() const override;
    int startGapMs() const override { return 400; }
    void layoutStartScreen() override;

private:
    void parseItem(const QString& text);
    void drawFigure(platform::PictureBox* box, const DotFigure& dots, double x0, double y0, double barLeft,
                    double barTop);
    void showCandidates();
    void hideCandidates();

    platform::PictureBox* m_picTarget = nullptr;
    platform::PictureBox* m_aim[kCandidates] = {};
    platform::ImageArea* m_img[kCandidates] = {};
    platform::Label* m_letter[kCandidates] = {};
    QPointF m_home[kCandidates];
    int m_atSlot[kCandidates] = {1, 2, 3, 4, 5, 6, 7, 8};
    DotRuleItem m_item;
    bool m_practiceShown = false;
};

} // namespace qemtest
