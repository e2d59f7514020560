#pragma once

#include "platform/Form.h"

namespace pilo {

// The hide strip: a thin, half-transparent, topmost strip at the screen's top right corner that
// stands for the whole hidden assistant; F8 on it brings back what it hid.
class FrmPilo_Hide : public platform::Form {
    Q_OBJECT
public:
    FrmPilo_Hide();
    // Opens the strip and hides every other visible window of the library.
    static FrmPilo_Hide* open();
    static constexpr double kHeight = 375;

protected:
    void onKeyDown(int& keyCode, int shift) override;
    void onUnload() override;
};

} // namespace pilo
