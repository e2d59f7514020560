#pragma once

// The second line started as its hosts start it, against the real service on a loopback port,
// in the real browser engine, under the manual clock; and clicks in its panes.
#include "platform/Wait.h"
#include "platform/WebPane.h"
#include "secondline/core/ZubGlobals.h"
#include "support/SecondLineStarted.h"

#include <gtest/gtest.h>

#include <functional>

// Clicks an element of a pane's page the way the member does (the page's own click).
inline void click(platform::WebPane* pane, const QString& id)
{
    // A page still coming in (a busy machine) gets its time first.
    ASSERT_TRUE(platform::waitUntil([&] { return pane->hasElement(id); }, 20000)) << id.toStdString();
    // Not waited for: the click may close the pane's window before the page could answer.
    pane->runScript(QStringLiteral("document.getElementById('%1').click()").arg(id));
}

inline bool waitFor(const std::function<bool()>& condition, qint64 ms = 20000) { return platform::waitUntil(condition, ms); }

using namespace zub;

class SecondLineMain : public SecondLineStarted {
protected:
    using SecondLineStarted::waitFor;
    QString tabDisplay(FrmMain* main, int i) { return main->WBList()->elementStyle(QStringLiteral("class%1").arg(i), QStringLiteral("display")); }
};
