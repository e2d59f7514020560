#pragma once

#include "support/ProbeWindow.h"

#include <QStringList>

// A small start-screen window of the test tree: the run waits for the usage, practice, start
// and next buttons; two answer buttons record the option's number + 1, a time-out 9; items in
// stored order, 20 seconds of budget per item, a 1-second countdown tick. Each feedback is kept.
class FrmTestStartProbe : public ProbeWindow {
    Q_OBJECT
public:
    FrmTestStartProbe();

    // The test index it stands for in a test build (a questionnaire of the sample catalogue).
    static constexpr qint32 kTestIndex = 304;

    // "<code>/<ms>" of every feedback, practice ones included.
    QStringList feedback() const { return m_feedback; }

protected:
    bool hasStartScreen() const override { return true; }
    QString usageHtml() const override { return QStringLiteral("<p>Click the box that shows the larger number.</p>"); }
    QString practiceItem() const override { return QStringLiteral("practice 3 or 5"); }
    int secondsPerItem() const override { return 20; }
    bool itemsInEngineOrder() const override { return false; }
    int tickIntervalMs(const QString&) const override { return 1000; }
    int answerCode(int option) const override { return option + 1; }
    int answerGapMs() const override { return 300; }
    void showFeedback(int answerCode, qint64 ms) override;

private:
    QStringList m_feedback;
};
