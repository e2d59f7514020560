#pragma once

#include "tests/frame/TestWindow.h"

#include <QStringList>
#include <QVector>

namespace platform {
class WebPane;
}

namespace qemtest {

// --- The questionnaire's rules, callable without the window ---

// The item code of item n (1-based): the two characters at 2n - 1 and 2n of the response codes
// as a number, 0 counting as 1. Raises common::Error when the code is missing or no number.
int itemCode(const QString& responseCodes, int n);
// The seven button captions (empty beyond the scale's count) of an item code in a test: the
// tens digit picks the scale kind, the units digit its label family; tests 231 and 262 put
// their own captions over them. Raises common::Error for a family the kind does not have.
QStringList optionCaptions(qint32 testIndex, int code);
// An item of tests 231 and 262, "stem#first#second", as the stem with the two statements
// below it. Raises common::Error for a text without two "#".
QString statementItemText(const QString& text);
// The page of an item: the text centred, large and bold, in the language font.
QString itemPageHtml(const QString& text, const QString& fontName);
// The countdown's tick for an item text of `length` characters: the square root of the length
// / 3 x 2000 ms, rounded; the item times out on the eleventh tick.
int itemTickMs(int length);
// The section sizes of a test whose items are shuffled only within sections (empty: none).
QVector<qint32> sectionSizes(qint32 testIndex);
// The instruction text shown before the item at a position (empty: none there).
QString sectionText(qint32 testIndex, qint32 position);

// The generic questionnaire: every test the window table maps to no window of its own. One item
// at a time as an HTML page, beside it up to seven answer buttons captioned by the item's code,
// answered by a click or the keys A to G; each item counts down by the length of its text, the
// run has 12 seconds of budget per item, and three tests run their items in sections, each
// opened by an instruction box.
class FrmTest0 : public TestWindow {
    Q_OBJECT
public:
    FrmTest0();

    // The instruction box at the first position of a section.
    void SectionTipShow();

protected:
    int secondsPerItem() const override { return 12; }
    void loadWindow() override;
    QString loadReportSuffix() const override { return QStringLiteral("_From_Load"); }
    int firstGapMs() const override { return 100; }
    void beforeItemShow() override { SectionTipShow(); }
    QPointF itemNumberPlace() const override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString& text) const override;
    void clearItem() override;
    void finishRun() override;

private:
    void OptionBoxesLayout();

    int m_tickMs = 0;
};

} // namespace qemtest
