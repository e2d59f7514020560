#pragma once

#include "ClientSession.h"
#include "client/core/ClientState.h"
#include "client/windows/FrmIntro.h"
#include "client/core/WindowSeams.h"
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "support/Desktop.h"
#include "support/ManualTime.h"

#include <QElapsedTimer>

// Steps of the introduction's road the tests share.
namespace clienttest {

using ::eventually;

// Waits until the introduction window that has just opened shows its introduction page loaded
// to its end (or, for an account with assigned tests, the question page); null when no window
// opened or it closed meanwhile.
inline qemm::FrmIntro* waitForIntroduction()
{
    qemm::FrmIntro* intro = qemm::FrmIntro::current();
    if (!intro)
        return nullptr;
    const QString main = qemm::state().MainSite;
    // The page as the member sees it: loaded to its end.
    const bool loaded = eventually([&] {
        return !qemm::FrmIntro::current() || ((intro->address() == main + intro->aboutPath() ||
                                               intro->address() == main + intro->askPath()) &&
                                              !intro->WB()->isLoading());
    });
    return loaded ? qemm::FrmIntro::current() : nullptr;
}

// Opens the introduction of a test of the table and waits until its page has loaded.
inline qemm::FrmIntro* openIntroduction(qint32 testId)
{
    select(rowOf(testId));
    qemm::ShowIntroductionWindow(nullptr);
    return waitForIntroduction();
}

// Waits for the question page and sends its form, as the member does.
inline bool answerQuestionPage(qemm::FrmIntro* intro)
{
    const QString ask = qemm::state().MainSite + intro->askPath();
    if (!eventually([&] { return !qemm::FrmIntro::current() || intro->address() == ask; }) || !qemm::FrmIntro::current())
        return false;
    if (!intro->WB()->waitForLoad(30000))
        return false;
    return desktop::clickElement(intro->WB(), QStringLiteral("#askDone"));
}

} // namespace clienttest
