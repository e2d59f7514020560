#pragma once

#include "assistant/core/WebSave.h"
#include "platform/Form.h"

class QPushButton;

namespace platform {
class WebPane;
}

namespace pilo {

// The two savers of the web windows, twins that differ in their form and page: the clipping
// saver ("加入我的网摘") keeps a page or its selected text in the member's clippings, the
// picture saver ("图片收藏器") a picture of the page. Each builds a small form in its page,
// filled from the page it was called from, and sends it to the service.
class FrmPilo_IESave : public platform::Form {
    Q_OBJECT
public:
    enum Kind { Clipping, Picture };

    // The one window of the kind, loaded on first use.
    static FrmPilo_IESave* instance(Kind kind);

    // Keeps the values, builds the form and shows the window. The clipping callers pass the
    // page's address, title and text; the picture callers the page's address, the picture's
    // alternative text and the page's title (the picture itself is ImageSaveInfo()).
    void WBSet(const QString& url, const QString& title, const QString& text);
    // "立即加入(&E)": reads the form, checks and sends it; true when the service took it (the
    // window then unloads).
    bool send();

    Kind kind() const { return m_kind; }
    platform::WebPane* WB = nullptr;
    QPushButton* Cmd[2] = {nullptr, nullptr};
    // What the window keeps (the form's values once read).
    SaverEntry entry;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void onKeyDown(int& keyCode, int shift) override;

private:
    explicit FrmPilo_IESave(Kind kind);
    QString fieldValue(const QString& id, const QString& prefix, const QString& kept);
    Kind m_kind;
};

// The window names: "FrmPilo_IESave" and "FrmPilo_IESaveImage".
QString saverWindowName(FrmPilo_IESave::Kind kind);

} // namespace pilo
