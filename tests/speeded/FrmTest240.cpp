/*
 * Turns an item code into a chain of signed digits, prints it and offers the digits 0 to 9 as
 * answers. drawItem stores the chain in m_chain, and scoring, display and logging all read it from
 * there. They must therefore run before the next drawItem replaces it.
 */
#include "tests/speeded/FrmTest240.h"

#include "platform/PictureBox.h"
#include "tests/engine/TestProcess.h"
#include "tests/engine/TestRunState.h"

QEM_TEST_WINDOW(FrmTest240, qemtest::FrmTest240)

namespace qemtest {

FrmTest240::FrmTest240()
    : SpeededWindow(QStringLiteral("FrmTest240"))
{
}

QString FrmTest240::usageHtml() const
{
    return QStringLiteral("<p style=font-size:9pt;line-height:15pt><ul><li>测验开始后，在屏幕中会呈现一道数学运算题。</li>"
                          "<li>请您在保证准确性的前提下，以最快的速度完成心算。</li><li>请用鼠标点击选择相应的答案选项完成问题。</li>"
                          "<li>完成之后，请点击“下一题”按钮继续测试直至最终完成任务。</li>"
                          "<li>在正式测验之前，请使用“练习题”，确信完全明白测验的方式以及流程。</li></ul></p>");
}

bool FrmTest240::validCode(const QString& code) const
{
    int b = 0;
    return chainCode(code, b);
}

bool FrmTest240::drawItem(const QString& text)
{
    PicShow()->setEnabled(false);
    int b = 0;
    // An unreadable code leaves here with the picture still disabled and the previous m_chain in
    // place.
    if (text.isEmpty() || !chainCode(text, b))
        return false;
    PicShow()->Cls();
    m_chain = digitChain(b, m_history);
    printCentred(displayedText(), 400);
    SelButtonsSet(QStringLiteral("0#1#2#3#4#5#6#7#8#9#"));
    PicShow()->setEnabled(true);
    return true;
}

int FrmTest240::tickIntervalMs(const QString& text) const
{
    int b = 1;
    chainCode(text, b);
    // The interval grows with the length of the chain: b = 4 gives 2000 ms.
    return b * 500;
}

int FrmTest240::scoreOf(int code, qint64 ms) const
{
    Q_UNUSED(ms)
    return code == m_chain.value ? 1 : 0;
}

QString FrmTest240::feedbackText(int code, int score, qint64 ms) const
{
    // Tested before the score, so that a timeout gets its own text and not the one for a wrong
    // answer.
    if (code == timeoutCode())
        return QStringLiteral("Time out. 超过时间了 ...");
    if (score == 1)
        return QStringLiteral("True. 您答对了！ Response Time 反应时间 ") + feedbackSeconds(ms) + QStringLiteral("秒(s)");
    return QStringLiteral("False. 您答错了！");
}

QStringList FrmTest240::logFields(int code, int score, qint64 ms) const
{
    Q_UNUSED(code)
    const TestRunState& s = runState();
    return {QString::number(s.CurrentItem), currentCode(), QString::number(m_chain.tries), displayedText(),
            QString::number(score), QString::number(ms)};
}

} // namespace qemtest
