/*
 * Gives the client's windows their shared helpers: window lookup, place keeping, the screen check,
 * the fatal end and a stopwatch. The place helpers work in twips on a WindowRect owned by the
 * caller, while the stopwatch keeps its single start time here, so overlapping measurements
 * disturb each other.
 */
#include "client/core/ClientUtils.h"

#include "client/core/ClientActions.h"
#include "client/core/ClientState.h"
#include "client/core/ErrReport.h"
#include "client/core/ClientTips.h"
#include "client/core/WindowSeams.h"
#include "common/ErrorReport.h"
#include "platform/Clock.h"
#include "platform/Form.h"
#include "platform/Screen.h"
#include "platform/Shell.h"
#include "platform/Twips.h"
#include "platform/Wait.h"

#include <QApplication>
#include <cmath>

namespace qemm {

namespace {
quint32 g_timeStart = 0;

// Rounds to the nearest whole twip; in the default rounding mode a half goes to the even
// neighbour, so 100.5 gives 100.
double twipsOf(double v) { return std::nearbyint(v); }
} // namespace

void OpenInBrowser(const QString& address, QWidget*)
{
    if (!address.contains(QLatin1String("http://")))
        return;
    platform::shellOpen(address);
    platform::pump();
}

bool FormLoadedCHK(const QString& name)
{
    for (platform::Form* form : platform::openForms(QLatin1String(kOwner))) {
        if (form->name() == name)
            return true;
    }
    return false;
}

bool NoWindowCHK(const QString& caption, const QWidget* except)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == except || w->windowTitle() != caption)
            continue;
        // An unloaded window only waits to be deleted: it is gone.
        if (auto* form = qobject_cast<platform::Form*>(w); form && !form->isLoaded())
            continue;
        return false;
    }
    return true;
}

bool ScreenSettingsCHK(int minWidth, int minHeight)
{
    const int tpp = platform::twipsPerPixelX();
    const int width = int(std::nearbyint(platform::screenWidthTwips() / tpp));
    const int height = int(std::nearbyint(platform::screenHeightTwips() / platform::twipsPerPixelY()));
    // Both sides must fall short: with a minimum of 1024 by 768, a screen of 800 by 900 pixels
    // still passes.
    if (width < minWidth && height < minHeight) {
        ErrReport(QStringLiteral("ScreenSettingsCHK"), common::err::Custom, QStringLiteral("屏幕分辨率不符合要求"),
                  QString::number(width) + QLatin1Char('*') + QString::number(height) + QLatin1Char('/') + QString::number(tpp));
        showNotice(QStringLiteral("您的计算机屏幕的分辨率或者字体设置不符合本程序的要求。<br>本程序至少需要") + QString::number(minWidth) +
                   QLatin1Char('*') + QString::number(minHeight) +
                   QStringLiteral("分辨率的显示器。<br>因此很抱歉，本程序无法正常运行！\r\n现在将退出本程序！"));
        return false;
    }
    return true;
}

void ErrEnd(const QString& name, const QString& description, const QString& detail, qint64 number)
{
    // Reports before releasing, and swallows whatever is thrown, so a failure during the fatal end
    // never reaches the caller. Control returns to the caller afterwards.
    try {
        ErrReport(name, number, description, detail);
        ShowFatalNoticeWindow();
        ReleaseAll();
    } catch (...) {
    }
}

void FormRectSave(QWidget* window, WindowRect& rect)
{
    if (!window)
        return;
    const double left = platform::controlLeft(window), top = platform::controlTop(window);
    const double width = platform::controlWidth(window);
    // A maximised window must not overwrite the kept place, or FormMaxToggle would have nothing
    // smaller to go back to.
    if (width == platform::screenWidthTwips() || left == 0 || top == 0)
        return;
    rect.Left = qint32(twipsOf(left));
    rect.Top = qint32(twipsOf(top));
    rect.Width = qint32(twipsOf(width));
    rect.Height = qint32(twipsOf(platform::controlHeight(window)));
}

void FormMaxToggle(QWidget* window, WindowRect& rect)
{
    if (!window)
        return;
    const double left = platform::controlLeft(window), top = platform::controlTop(window);
    // The same test as in FormRectSave decides the direction. When maximising, only left and top
    // are stored below; the width and height used on the way back are those already in the rect,
    // so it must hold a usable size beforehand.
    if (platform::controlWidth(window) == platform::screenWidthTwips() || left == 0 || top == 0) {
        platform::moveControl(window, rect.Left, rect.Top, rect.Width, rect.Height);
        return;
    }
    rect.Left = qint32(twipsOf(left));
    rect.Top = qint32(twipsOf(top));
    platform::moveControl(window, 0, 0, platform::screenWidthTwips(), platform::screenHeightTwips() - 400);
}

// Calling this again restarts the measurement; TimeSpan only reads the start and can be called
// repeatedly.
void TimeStart() { g_timeStart = platform::clock().multimediaMs(); }

qint64 TimeSpan()
{
    // The unsigned difference wraps with the clock, so a span across either of its turning
    // points comes out right.
    return qint64(platform::multimediaSpan(g_timeStart, platform::clock().multimediaMs()));
}

} // namespace qemm
