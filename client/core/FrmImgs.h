#pragma once

#include "platform/Form.h"

#include <QImage>
#include <QString>

namespace platform {
class WebPane;
}

namespace qemm {

// The picture store: a window that is never shown and holds the client's pictures by name
// (buttons in their normal, hover-and-pressed and disabled states, titles, icons, list and
// state pictures), which the other windows paint from.
class FrmImgs : public platform::Form {
    Q_OBJECT
public:
    // The loaded store, loaded first when needed.
    static FrmImgs* instance();

    // A picture by its name and index ("ImgOk", 1); an empty picture for a name the store
    // does not hold.
    static QImage picture(const QString& name, int index = 0);
    // The names the store holds.
    static QStringList names();
    // Replaces a picture of the store (the login window copies its edition's title picture
    // into "ImgQemTitle"); a null image puts the drawn one back.
    static void setPicture(const QString& name, int index, const QImage& image);

    // The store's browser control, on the empty page.
    platform::WebPane* WB();

protected:
    void onLoad() override;

private:
    FrmImgs();
    platform::WebPane* m_wb = nullptr;
};

} // namespace qemm
