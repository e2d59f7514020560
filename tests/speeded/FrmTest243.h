#pragma once

#include "tests/speeded/SeriesItems.h"
#include "tests/speeded/SpeededSeries.h"

namespace platform {
class PictureBox;
class Timer;
} // namespace platform

namespace qemtest {

// The equation window (test 243): a few different digits and a row of empty boxes (big ones
// for digits, small ones for signs) ending in "=" and a result; the member fills the boxes by
// buttons, keys or clicks. Only a right equation using every given digit once ends the item
// early; it is right when it came within 13 s per digit.
class FrmTest243 : public SpeededWindow {
    Q_OBJECT
public:
    FrmTest243();

    static constexpr int kTimeout = 9999;

    const SignedSum& equation() const { return m_equation; }
    QString givenDigits() const { return m_given; }
    int slotCount() const { return m_slots; }
    int currentSlot() const { return m_current; }
    QStringList entries() const { return m_entries; }
    int entryCount() const { return m_entryCount; }
    platform::PictureBox* PicNum(int index) const { return m_picNum.value(index); }
    platform::Timer* TmrPicNum() const { return m_tmrPicNum; }
    // An answer button (0 to 8 the digits 1 to 9, 9 "+", 10 "-") on the current slot.
    void PicSelEnter(int index);
    void PicNumClick(int index);

protected:
    QString practiceCode() const override { return QStringLiteral("210"); }
    int seriesSecondsPerItem() const override { return 90; }
    int gapMs() const override { return 600; }
    double guessing() const override { return 0.05; }
    int answerButtons() const override { return 11; }
    QString usageHtml() const override;
    bool validCode(const QString& code) const override;
    void loadSeriesWindow() override;
    double startBandBelow() const override { return 420; }
    bool practiceWaits() const override { return true; }
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override;
    int timeoutCode() const override { return kTimeout; }
    void selClicked(int index) override;
    int scoreOf(int code, qint64 ms) const override;
    QString feedbackText(int code, int score, qint64 ms) const override;
    QStringList logFields(int code, int score, qint64 ms) const override;
    void clearItem() override;
    void onKeyDown(int& keyCode, int shift) override;
    void onKeyPress(int& keyAscii) override;

private:
    bool waiting() const;
    void SlotPaint(int index);
    void checkEntries();
    void blinkNow();

    QVector<platform::PictureBox*> m_picNum; // 1-based, 0 unused
    platform::Timer* m_tmrPicNum = nullptr;
    SignedSum m_equation;
    QString m_history;
    QString m_given;
    int m_digits = 0;
    int m_slots = 0;
    int m_current = 1;
    QStringList m_entries; // 0-based: slot i at i - 1
    int m_entryCount = 0;
    QString m_entryText;
    bool m_blinkSolid = false;
};

} // namespace qemtest
