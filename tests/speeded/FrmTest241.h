#pragma once

#include "tests/speeded/SeriesItems.h"
#include "tests/speeded/SpeededSeries.h"

#include <QColor>

namespace platform {
class ImageArea;
class Timer;
} // namespace platform

namespace qemtest {

// The number connection window (test 241): numbered blocks shown in reading order for 3 s,
// then scattered over a larger grid, some numbers turned by 45 degrees; the member clicks them
// in the order 1, 2, 3, ... A wrong click shows a cross and locks the blocks for a second. The
// item never times out and is right when finished within 2.5 s per block.
class FrmTest241 : public SpeededWindow {
    Q_OBJECT
public:
    FrmTest241();

    static constexpr int kMaxBlocks = 100;

    platform::ImageArea* ImgSel(int n) const { return m_imgSel.value(n); }
    platform::Timer* TmrError() const { return m_tmrError; }
    const ConnectionLayout& layout() const { return m_layout; }
    int blocks() const { return m_blocks; }
    int nextExpected() const { return m_next; }
    int wrongClicks() const { return m_wrong; }
    void ImgSelClick(int n);

protected:
    QString practiceCode() const override { return QStringLiteral("330"); }
    int seriesSecondsPerItem() const override { return 30; }
    int gapMs() const override { return 600; }
    double guessing() const override { return 0.25; }
    int answerButtons() const override { return 0; }
    QString usageHtml() const override;
    bool validCode(const QString& code) const override;
    void loadSeriesWindow() override;
    double startButtonsBelow() const override { return 520; }
    double startBandBelow() const override { return 180; }
    bool practiceWaits() const override { return true; }
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override;
    bool handleTimeout() override { return true; } // the countdown only shows
    int scoreOf(int code, qint64 ms) const override;
    QString feedbackText(int code, int score, qint64 ms) const override;
    QStringList logFields(int code, int score, qint64 ms) const override;
    void clearItem() override;

private:
    void BlocksLay(int columns, int rows, int spread);
    void BlockPaint(int n, const QColor& fill, const QColor& text, bool cross = false);
    void RotatedTextPrint(const QString& text, double x, double y, int angle, const QColor& color);
    void ImgSelHover(int n);
    void TmrErrorTick();

    QVector<platform::ImageArea*> m_imgSel; // 1-based
    platform::Timer* m_tmrError = nullptr;
    ConnectionLayout m_layout;
    int m_blocks = 0;
    int m_next = 1;
    int m_lastRight = 0;
    int m_wrong = 0;
    int m_flash = -1;
    int m_flashStep = 0;
    int m_hover = -1;
};

} // namespace qemtest
