// The desktop fixture on its own display: a window manager frames ordinary windows and leaves
// frameless ones bare, keys and clicks sent through the X server reach the widget under the
// pointer or with the focus, a click on a covered window lands on the one in front, the title
// bar's close closes, and a window sized beyond the screen is seen.
#include "support/Desktop.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <functional>
#include <memory>

namespace {

// Tests the condition first and then lets Qt handle events for up to 5 ms a round, since a close,
// move or expose reaches the widget only as an event. Gives up with false after 20 seconds.
bool waitFor(const std::function<bool()>& condition)
{
    QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(1000);
    }
    return true;
}

class DesktopTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the case's body from running, so no window is opened without the
    // desktop.
    void SetUp() override { ASSERT_TRUE(desktop::active()) << "these cases run on the desktop only"; }

    // Builds a hidden, parentless window; the caller owns it, and its child widgets go with it.
    std::unique_ptr<QWidget> window(const QString& title, Qt::WindowFlags flags = {})
    {
        auto w = std::make_unique<QWidget>(nullptr, flags);
        w->setObjectName(title);
        w->setWindowTitle(title);
        w->resize(320, 200);
        return w;
    }
};

} // namespace

TEST_F(DesktopTest, AnOrdinaryWindowGetsATitleBarWhoseCloseClosesIt)
{
    auto w = window(QStringLiteral("Framed"));
    w->show();
    const QMargins frame = desktop::frameExtents(w.get());
    // Eight pixels divide a title bar from a thin border; the frameless case below uses the same
    // limit the other way round.
    EXPECT_GE(frame.top(), 8) << "no title bar";
    EXPECT_TRUE(desktop::closeAllowed(w.get()));
    ASSERT_TRUE(desktop::clickTitleBarClose(w.get()));
    EXPECT_TRUE(waitFor([&] { return !w->isVisible(); })) << "the title bar's close did not close the window";
}

TEST_F(DesktopTest, AFramelessWindowHasNoTitleBarToCloseBy)
{
    auto w = window(QStringLiteral("Bare"), Qt::FramelessWindowHint);
    w->show();
    EXPECT_LT(desktop::frameExtents(w.get()).top(), 8);
    EXPECT_FALSE(desktop::clickTitleBarClose(w.get()));
}

TEST_F(DesktopTest, TypedKeysAndClicksReachTheWidgets)
{
    auto w = window(QStringLiteral("Input"));
    auto* layout = new QVBoxLayout(w.get());
    auto* name = new QLineEdit;
    auto* password = new QLineEdit;
    auto* send = new QPushButton(QStringLiteral("Send"));
    layout->addWidget(name);
    layout->addWidget(password);
    layout->addWidget(send);
    // One counter serves both signals: a click adds 1 and Return adds 10, so 10 and then 11 show
    // which one fired.
    int sent = 0;
    QObject::connect(send, &QPushButton::clicked, [&] { ++sent; });
    QObject::connect(password, &QLineEdit::returnPressed, [&] { sent += 10; });
    w->show();

    desktop::type(name, QStringLiteral("Zhang Wei_2024@example.com"));
    desktop::type(password, QStringLiteral("zw2024pass!"));
    EXPECT_EQ(name->text(), QStringLiteral("Zhang Wei_2024@example.com"));
    EXPECT_EQ(password->text(), QStringLiteral("zw2024pass!"));
    // The key is sent to the window, and the password field gets it because typing left the focus
    // there.
    desktop::key(w.get(), Qt::Key_Return);
    EXPECT_EQ(sent, 10);
    desktop::click(send);
    EXPECT_EQ(sent, 11);
    desktop::click(password); // the button took the focus
    desktop::key(w.get(), Qt::Key_A, Qt::ControlModifier); // select all, then type over it
    desktop::key(w.get(), Qt::Key_X);
    EXPECT_EQ(password->text(), QStringLiteral("x"));
}

TEST_F(DesktopTest, AClickOnACoveredWindowLandsOnTheOneInFront)
{
    auto back = window(QStringLiteral("Back"));
    auto* button = new QPushButton(QStringLiteral("Hidden"), back.get());
    button->setGeometry(0, 0, 320, 200);
    int clicked = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicked; });
    back->show();
    // This first click proves that the button can be hit, so that an unchanged count later is down
    // to the covering window.
    desktop::click(button);
    ASSERT_EQ(clicked, 1);

    auto front = window(QStringLiteral("Front"), Qt::WindowStaysOnTopHint);
    front->resize(400, 300);
    front->show();
    // Shifted 40 pixels up and left, the 400 x 300 front window spans -40 to 360 and -40 to 260 in
    // the button's coordinates, and so covers the whole of its 320 x 200.
    front->move(button->mapToGlobal(QPoint(-40, -40)));
    ASSERT_TRUE(waitFor([&] { return front->geometry().contains(button->mapToGlobal(button->rect().center())); }));
    // Passes only if the click helper itself reports one non-fatal failure with this text; the
    // macro catches it, so the case does not fail.
    EXPECT_NONFATAL_FAILURE(desktop::click(button), "landed on");
    EXPECT_EQ(clicked, 1);
}

TEST_F(DesktopTest, AWindowSizedBeyondTheScreenIsSeen)
{
    auto normal = window(QStringLiteral("Normal"));
    normal->show();
    // Waits until the window is really on the screen, or the empty list would prove nothing.
    ASSERT_TRUE(waitFor([&] { return normal->windowHandle() && normal->windowHandle()->isExposed(); }));
    EXPECT_TRUE(desktop::oversizedWindows().isEmpty());

    auto huge = window(QStringLiteral("Huge"));
    huge->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    huge->resize(30000, 30000);
    huge->show();
    EXPECT_TRUE(waitFor([] { return !desktop::oversizedWindows().isEmpty(); }));
    EXPECT_TRUE(desktop::oversizedWindows().join(QLatin1Char(' ')).contains(QStringLiteral("30000")))
        << desktop::oversizedWindows().join(QLatin1Char(' ')).toStdString();
}
