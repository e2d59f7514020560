#pragma once

#include "tests/speeded/SeriesItems.h"
#include "tests/speeded/SpeededSeries.h"

namespace qemtest {

// The signed digit chain window (test 240): one chain of b signed digits summed in the head,
// the result clicked on ten buttons; a chain is never shown twice in the window's life.
class FrmTest240 : public SpeededWindow {
    Q_OBJECT
public:
    FrmTest240();

    const SignedSum& chain() const { return m_chain; }
    QString displayedText() const { return m_chain.text + QStringLiteral(" = ?"); }
    QString history() const { return m_history; }

protected:
    QString practiceCode() const override { return QStringLiteral("2"); }
    int seriesSecondsPerItem() const override { return 30; }
    int gapMs() const override { return 600; }
    double guessing() const override { return 0.25; }
    QString usageHtml() const override;
    bool validCode(const QString& code) const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override;
    int timeoutCode() const override { return 99; }
    int scoreOf(int code, qint64 ms) const override;
    QString feedbackText(int code, int score, qint64 ms) const override;
    QStringList logFields(int code, int score, qint64 ms) const override;
    bool practiceWaits() const override { return true; }

private:
    SignedSum m_chain;
    QString m_history;
};

} // namespace qemtest
