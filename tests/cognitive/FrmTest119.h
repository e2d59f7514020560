#pragma once

#include "tests/frame/TestWindow.h"

#include <QVector>

namespace platform {
class ImageArea;
class PictureBox;
} // namespace platform

namespace qemtest {

// --- The pronunciation readings, callable without the window ---

// One glyph of a reading: the letter as shown (a toned vowel with its mark) and its width in
// twips; every glyph is 480 twips high.
struct ReadingGlyph {
    QString shown;
    int width = 0;
};
// The glyphs of a reading written in lower-case letters with a tone digit (1 to 4) before the
// vowel that bears it ("n3i": n, then i with the third tone). Raises common::Error for a
// character that has no glyph (not a to z, or a digit not followed by one of "aeiouv").
QVector<ReadingGlyph> readingGlyphs(const QString& reading);
// Where a reading starts in a box of that width: the glyphs with 50 twips after each, centred,
// every character of the text (tone digits too) counted for the gaps; rounded half to even.
int readingLeft(int boxWidth, const QString& reading);
// The parts of an item text: the character and the four readings ("" for a missing one).
struct PronunciationItem {
    QString character;
    QStringList readings;
};
PronunciationItem pronunciationItem(const QString& text);

// The character pronunciation window (tests 119 to 121): one character very large and four
// readings in boxes shuffled over four places. A box records the number of its reading in the
// item text (1 to 4) wherever it stands, a time-out 10.
class FrmTest119 : public TestWindow {
    Q_OBJECT
public:
    FrmTest119();

    static constexpr int kBoxWidth = 1800;
    static constexpr int kBoxHeight = 480;

    // Answer box b (0 to 3, the b + 1-th reading) and its click area; the box at place p.
    platform::PictureBox* CmdSel(int b) const { return b >= 0 && b < 4 ? m_box[b] : nullptr; }
    platform::ImageArea* ImgSel(int b) const { return b >= 0 && b < 4 ? m_img[b] : nullptr; }
    int boxAtPlace(int place) const { return place >= 0 && place < 4 ? m_boxAt[place] : -1; }
    platform::PictureBox* PicWord() const { return m_picWord; }

protected:
    int secondsPerItem() const override { return 10; }
    void loadWindow() override;
    double showTop() const override { return 2100; }
    int firstGapMs() const override { return 400; }
    int budgetTimerMs() const override { return 5000; }
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString&) const override { return 3000; }
    int timeoutCode() const override { return 10; }
    int answerGapMs() const override { return 600; }
    void clearItem() override;
    bool takesKeyAnswers() const override { return false; }

private:
    void answer(int box);

    platform::PictureBox* m_picWord = nullptr;
    platform::PictureBox* m_box[4] = {};
    platform::ImageArea* m_img[4] = {};
    double m_placeLeft[4] = {};
    int m_boxAt[4] = {-1, -1, -1, -1};
};

} // namespace qemtest
