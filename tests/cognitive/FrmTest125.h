#pragma once

#include "tests/frame/TestWindow.h"

#include <QStringList>

namespace platform {
class PictureBox;
} // namespace platform

namespace qemtest {

// --- The word completion's item, callable without the window ---

// The word as shown (each "?" as "(?)") and the two options of an item text: word, "#", first
// option, "#", second option. Raises common::Error for a text with fewer than two options.
struct WordCompletionItem {
    QString word;
    QStringList options; // two
};
WordCompletionItem wordCompletionItem(const QString& text);

// The word completion window (tests 125, 126, 130, 131, 147, 148, 159): a word with its
// missing characters marked and two options in black boxes in random left-right order. A box
// records its option's number in the item text (1 or 2) wherever it stands, a time-out 10.
class FrmTest125 : public TestWindow {
    Q_OBJECT
public:
    FrmTest125();

    // Box b (0 or 1, the b + 1-th option) and the box standing at place p (0 left, 1 right).
    platform::PictureBox* CmdSel(int b) const { return b == 0 || b == 1 ? m_box[b] : nullptr; }
    int boxAtPlace(int place) const { return place == 0 || place == 1 ? m_boxAt[place] : -1; }
    platform::PictureBox* PicWord() const { return m_picWord; }
    // The word and the options as printed for the item on screen.
    QString shownWord() const { return m_word; }
    QString shownOption(int b) const { return b == 0 || b == 1 ? m_option[b] : QString(); }

protected:
    int secondsPerItem() const override { return 15; }
    void loadWindow() override;
    double showTop() const override { return 2100; }
    int firstGapMs() const override { return 400; }
    int budgetTimerMs() const override { return 5000; }
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString&) const override { return 1500; }
    int timeoutCode() const override { return 10; }
    int answerGapMs() const override { return 600; }
    void clearItem() override;
    bool takesKeyAnswers() const override { return false; }

private:
    void answer(int box);

    platform::PictureBox* m_picWord = nullptr;
    platform::PictureBox* m_box[2] = {};
    double m_placeLeft[2] = {};
    QPointF m_printAt;
    int m_boxAt[2] = {-1, -1};
    QString m_word;
    QString m_option[2];
};

} // namespace qemtest
