#pragma once

#include "tests/speeded/SeriesItems.h"
#include "tests/speeded/SpeededSeries.h"

namespace qemtest {

// The figure-to-digit key window (test 242): a key of figures (rows of hatched squares) and
// digits to study, then a sum written in figures to be worked out and clicked on ten buttons.
class FrmTest242 : public SpeededWindow {
    Q_OBJECT
public:
    FrmTest242();

    enum class Phase { None, Study, Sum };
    Phase phase() const { return m_phase; }
    const FigureKey& key() const { return m_key; }
    QString history() const { return m_history; }

protected:
    QString practiceCode() const override { return QStringLiteral("122"); }
    int seriesSecondsPerItem() const override { return 30; }
    int gapMs() const override { return 300; }
    double guessing() const override { return 0.15; }
    QString usageHtml() const override;
    bool validCode(const QString& code) const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override;
    int timeoutCode() const override { return 99; }
    bool handleTimeout() override;
    int scoreOf(int code, qint64 ms) const override;
    QString feedbackText(int code, int score, qint64 ms) const override;
    QStringList logFields(int code, int score, qint64 ms) const override;
    void clearItem() override;

private:
    void KeyTableDraw();
    // The figure's parts from (x, y) on, 600 apart.
    void FigureDraw(const QString& figure, double x, double y);
    void ExpressionShow();

    Phase m_phase = Phase::None;
    int m_parts = 1, m_pairs = 1, m_operands = 1;
    FigureKey m_key;
    QString m_history;
};

} // namespace qemtest
