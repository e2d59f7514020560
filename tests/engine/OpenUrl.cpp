/*
 * Opens addresses through the platform shell and switches the busy pointer, for one window or for
 * the whole application.
 */
#include "tests/engine/OpenUrl.h"

#include "platform/Form.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QCursor>

namespace qemtest {

void OpenUrl(const QString& address, QWidget* owner)
{
    Q_UNUSED(owner)
    try {
        platform::shellOpen(address);
    } catch (...) {
    }
}

void MousePointerSet(bool defaultPointer, QWidget* target)
{
    if (target) {
        platform::setMousePointer(target, defaultPointer ? 0 : 13);
        return;
    }
    if (defaultPointer) {
        // Qt stacks override cursors, so all are popped here, while the busy one is pushed only
        // onto an empty stack.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    } else if (!QApplication::overrideCursor()) {
        QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    }
}

} // namespace qemtest
