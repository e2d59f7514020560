// Item texts a stimulus window cannot draw: the failure is reported under the window's name,
// the item's controls stay off, and its countdown still runs, so the item times out with the
// window's code and the run goes on.
#include "WindowFixture.h"

#include "support/ServiceFixture.h"
#include "tests/cognitive/FrmTest025.h"
#include "tests/cognitive/FrmTest031.h"
#include "tests/cognitive/FrmTest119.h"
#include "tests/cognitive/FrmTest125.h"
#include "tests/cognitive/FrmTest162.h"
#include "tests/engine/TestProcess.h"

namespace {

class UndrawableItems : public SeededWindowTest {
protected:
    struct Case {
        qint32 index;
        QString window;
        QString text;
        QString keys;
        int timeoutMs;
        QString code; // the time-out's answer text
    };

    template <class Window>
    void run(const Case& c)
    {
        SCOPED_TRACE(c.window.toStdString());
        ServiceFixture service;
        ASSERT_TRUE(service.start());
        auto* w = openWindow<Window>(c.index, {c.text}, 3, service.baseUrl(), c.keys);
        ASSERT_NE(w, nullptr);
        advanceClock(clock(), 10);
        advanceClock(clock(), 400);
        rs().BudgetSeconds = 100000; // the item's time-out comes before the budget's end
        const QList<service::LogEntry> reports = service.requestsTo(QStringLiteral("/qem/pri/qem_error.asp"));
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports.at(0).query.startsWith(QStringLiteral("func=DLL_%1_ItemShow&").arg(c.window)))
            << reports.at(0).query.toStdString();
        advanceClock(clock(), c.timeoutMs - 1 - qemtest::TimeSpan());
        EXPECT_EQ(state(), QStringLiteral("DOING."));
        advanceClock(clock(), 1);
        EXPECT_EQ(state(), QStringLiteral("END."));
        EXPECT_EQ(answers(), c.code);
        m_cls.release();
    }
};

} // namespace

TEST_F(UndrawableItems, AreReportedAndTimeOutWithTheWindowsCode)
{
    run<qemtest::FrmTest025>({25, QStringLiteral("FrmTest025"), QString(48, QLatin1Char('1')) + QStringLiteral("9(1,1)"),
                              QStringLiteral("01"), 110000, QStringLiteral("09")});
    run<qemtest::FrmTest025>({25, QStringLiteral("FrmTest025"), QString(49, QLatin1Char('1')) + QStringLiteral("(1,1)"),
                              QStringLiteral("07"), 110000, QStringLiteral("09")});
    run<qemtest::FrmTest031>({31, QStringLiteral("FrmTest031"), QStringLiteral("1234567890123456"), {}, 88000, QStringLiteral("09")});
    run<qemtest::FrmTest119>({119, QStringLiteral("FrmTest119"), QStringLiteral("你#ni3#n2i#n1i#l3i"), {}, 33000, QStringLiteral("10")});
    run<qemtest::FrmTest125>({125, QStringLiteral("FrmTest125"), QStringLiteral("一?不苟#丝"), {}, 16500, QStringLiteral("10")});
    run<qemtest::FrmTest162>({162, QStringLiteral("FrmTest162"), QStringLiteral("ABCDE"), QStringLiteral("05"), 44000,
                              QStringLiteral("10")});
}
