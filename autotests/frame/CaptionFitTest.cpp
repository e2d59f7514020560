// Every test window's captions against their controls: each window runs its sample test's own
// items (and picture pack, from the stand-in service) through its start, its start screen and
// practice where it has them, and its first items; at every step of the clock each caption the
// member can see must fit its control in its font.
#include "PictureWindowFixture.h"

#include "support/CaptionFit.h"
#include "support/SampleWindows.h"

#include "platform/MessageBox.h"
#include "service/SampleData.h"
#include "tests/frame/TestWindow.h"

#include <QSet>

using namespace qemtest;

namespace {

class CaptionFit : public PictureWindowTest, public ::testing::WithParamInterface<SampleWindow> {
protected:
    // Records what does not fit on the window's screen now.
    void look(QWidget* w, const QString& when)
    {
        for (const QString& m : captionfit::misfits(w))
            if (!m_seen.contains(m)) {
                m_seen.insert(m);
                m_found << when + QStringLiteral(": ") + m;
            }
    }
    // Runs the clock in steps, looking at the screen after each.
    void run(QWidget* w, int ms, const QString& when)
    {
        for (int t = 0; t < ms && w && w->isVisible(); t += 250) {
            advanceClock(clock(), 250);
            look(w, when);
        }
    }

    QSet<QString> m_seen;
    QStringList m_found;
};

QWidget* visibleControl(QWidget* w, const QString& name)
{
    QWidget* c = w ? w->findChild<QWidget*>(name) : nullptr;
    return c && c->isVisible() && c->isEnabled() ? c : nullptr;
}

} // namespace

TEST_P(CaptionFit, EveryCaptionOnTheScreenFitsItsControl)
{
    const SampleWindow row = GetParam();
    service::SampleData data;
    ASSERT_TRUE(data.load());
    const std::optional<service::ItemFile> file = data.itemFile(row.testId);
    ASSERT_TRUE(file.has_value()) << "no item file for test " << row.testId;
    QStringList items;
    for (const service::ItemFile::Item& item : file->items)
        items << item.text;
    ASSERT_FALSE(items.isEmpty());

    platform::MsgBoxScript anyBox; // a system box gets the neutral answer
    platform::TipBoxScript tips;   // usage panels, instructions and confirmations are confirmed
    for (int i = 0; i < 40; ++i)
        tips.answer(platform::TipBoxAnswer::Confirm);
    auto* w = openFetched<TestWindow>(row.testId, items, 99);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->name(), QString::fromLatin1(row.window));
    look(w, QStringLiteral("start"));
    run(w, 6000, QStringLiteral("first screen"));
    if (QWidget* practice = visibleControl(w, QStringLiteral("CmdExample"))) {
        QTest::mouseClick(practice, Qt::LeftButton, {}, QPoint(5, 5));
        look(w, QStringLiteral("practice"));
        run(w, 2000, QStringLiteral("practice"));
    }
    if (QWidget* start = visibleControl(w, QStringLiteral("CmdStart"))) {
        QTest::mouseClick(start, Qt::LeftButton, {}, QPoint(5, 5));
        look(w, QStringLiteral("formal start"));
    }
    run(w, 8000, QStringLiteral("items"));
    EXPECT_TRUE(m_found.isEmpty()) << m_found.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(SampleWindows, CaptionFit, ::testing::ValuesIn(kSampleWindows),
                         [](const auto& info) { return sampleWindowName(info.param); });
