#pragma once

#include "platform/Form.h"

#include <QString>

namespace platform {
class Timer;
class WebPane;
} // namespace platform

namespace zub {

// The library's HTML message box: a caption, an HTML text and one or two buttons in a page;
// it closes by itself after the record's number of one-second ticks.
class FrmMsg : public platform::Form {
    Q_OBJECT
public:
    FrmMsg();
    ~FrmMsg() override;

    static FrmMsg* current();
    platform::WebPane* WB() const { return m_wb; }
    platform::Timer* TmrClose() const { return m_tmrClose; }
    int ticks() const { return m_ticks; }
    // A click in the box's page (an INPUT by id, a link by its outer HTML); always false.
    bool mdocDocument_onclick(const QString& tag, const QString& id, const QString& outerHtml);

protected:
    void onLoad() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void TmrClose_Timer();

    platform::WebPane* m_wb = nullptr;
    platform::Timer* m_tmrClose = nullptr;
    int m_ticks = 0;
};

// The box's page body for the record: the text, then the button row.
QString msgPage(const QString& body, bool yesNo, bool okOnly);
// Fills the record and shows the box modally (the caption after the application title).
void MsgPop(const QString& caption, const QString& body, bool yesNo, bool okOnly, int seconds);
// The box of the book recommended with a test.
void Show_AD_Book(qint32 testId);
// The box of a request that found no service.
void UserCmd_Msg_NetFailed(const QString& action);

} // namespace zub
