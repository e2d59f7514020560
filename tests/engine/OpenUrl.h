#pragma once

#include <QString>

class QWidget;

// Opening an address outside and the busy mouse pointer of the test library.
namespace qemtest {

// Opens a web address in the user's browser; anything but an http or https address is not
// opened. Errors are ignored.
void OpenUrl(const QString& address, QWidget* owner);

// The target's pointer: the default one with defaultPointer, else the arrow with hourglass. A
// null target means the whole application.
void MousePointerSet(bool defaultPointer, QWidget* target = nullptr);

} // namespace qemtest
