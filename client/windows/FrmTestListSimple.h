#pragma once

#include "platform/Form.h"

namespace platform {
class PictureBox;
class WebPane;
} // namespace platform

namespace qemm {

// The main window of a member with assigned tests: one pane with a page the window writes
// itself, listing the tests paid for the member and still to be taken, each linked to its
// introduction; links of the pane become program actions.
class FrmTestListSimple : public platform::Form {
    Q_OBJECT
public:
    FrmTestListSimple();

    static FrmTestListSimple* current();

    // Rewrites the pane with the paid tests still to be taken.
    void ShowMyTests();
    // The page of the list (rows of the test table, as SelectsTests gives them).
    static QString listPage(const QVector<qint32>& rows);
    // The link router: the clicked element's outer HTML; false (the click is cancelled).
    bool mdocDocument_onclick(const QString& outerHtml);
    // The address of a link after completion (relative to the main host or the page).
    static QString completeAddress(const QString& address, const QString& pageAddress);

    platform::WebPane* WB() const { return m_wb; }
    platform::PictureBox* SB() const { return m_sb; }

protected:
    void onLoad() override;
    void onQueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void onUnload() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fail(const QString& description, qint64 number);

    platform::WebPane* m_wb = nullptr;
    platform::PictureBox* m_sb = nullptr;
    bool m_exiting = false;
};

} // namespace qemm
