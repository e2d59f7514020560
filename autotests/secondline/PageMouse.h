#pragma once

// The member's mouse on a pane's page: an element's centre, and a drag of an element.
#include "platform/Wait.h"
#include "platform/WebPane.h"

#include <QPoint>
#include <QTest>
#include <QWebEngineView>

namespace pagemouse {

// The centre of an element of a pane, in its view's coordinates, brought into sight first.
inline QPoint centreOf(platform::WebPane* pane, const QString& id)
{
    pane->scrollIntoView(id, false);
    const QVariantList xy = pane->evaluate(QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                          ".getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                                               .arg(id))
                                .toList();
    return xy.size() == 2 ? QPoint(int(xy[0].toDouble()), int(xy[1].toDouble())) : QPoint();
}

// The widget of the pane that takes the mouse.
inline QWidget* input(platform::WebPane* pane)
{
    QWidget* proxy = pane->view()->focusProxy();
    return proxy ? proxy : pane->view();
}

// Drags an element by `dx` pixels with the mouse, in steps, and waits until the hidden input it
// writes to holds the expected value.
inline bool drag(platform::WebPane* pane, const QString& id, int dx, const QString& target, const QString& expected)
{
    const QPoint from = centreOf(pane, id);
    QWidget* w = input(pane);
    QTest::mouseMove(w, from);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(w, from + QPoint(dx * i / 4, 0));
    QTest::mouseRelease(w, Qt::LeftButton, {}, from + QPoint(dx, 0));
    return platform::waitUntil([&] { return pane->elementValue(target) == expected; }, 20000);
}

} // namespace pagemouse
