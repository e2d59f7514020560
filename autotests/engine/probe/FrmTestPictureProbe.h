#pragma once

#include "tests/frame/TestWindow.h"

// A picture window of the test tree: it fetches its pack before the first item (the frame's
// default GetPic cuts it), then shows each item's picture with two answer buttons.
class FrmTestPictureProbe : public qemtest::TestWindow {
    Q_OBJECT
public:
    FrmTestPictureProbe();

    QString shownText() const { return m_shown; }
    int pictureWindowsStarted() const { return m_started; }

protected:
    int secondsPerItem() const override { return 10; }
    void loadWindow() override;
    bool startsWithPicturePack() override;
    bool drawItem(const QString& text) override;
    int tickIntervalMs(const QString&) const override { return 1000; }

private:
    QString m_shown;
    int m_started = 0;
};
