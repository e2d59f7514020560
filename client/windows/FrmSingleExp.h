#pragma once

#include "platform/Form.h"

#include <QString>
#include <QVector>

namespace platform {
class Label;
class PictureBox;
class Timer;
class WebPane;
} // namespace platform

namespace qemm {

// The report window: the service's report of one test the member has done, with a bar of
// seven tabs under it (the report, a paid print, saving into a file only its owner can open,
// opening such a file, and two further service pages). Closing it leads to the feedback page
// or back to the client's other windows.
class FrmSingleExp : public platform::Form {
    Q_OBJECT
public:
    // Looks of a tab.
    enum Look { Normal = 0, Hover = 2, Selected = 3, Disabled = 4 };
    static constexpr int kTabs = 7;
    static constexpr int kPrintFee = 5;

    FrmSingleExp();

    // The window that is open, or null.
    static FrmSingleExp* existing();

    // Browser b (1 shows the report; one more for each tab pressed first); null when none.
    platform::WebPane* WB(int b) const;
    platform::WebPane* WBp() const { return m_wbp; }
    int browserCount() const { return int(m_wb.size()) - 1; }
    // A browser's mark: "fail" for a report that failed its check.
    QString browserTag(int b) const { return m_wbTag.value(b); }
    // The browser number a tab holds ("0" until its first press).
    QString tabTag(int tab) const;
    platform::PictureBox* PicSubCmd(int tab) const;
    platform::PictureBox* PicSubBg() const { return m_picSubBg; }
    platform::PictureBox* PicWaiting() const { return m_picWaiting; }
    int currentTab() const { return m_currentTab; }
    int tabLook(int tab) const { return m_look.value(tab); }
    double progress() const { return m_progress; }
    QString progressText() const { return m_progressText; }
    QString reportAddress() const { return m_reportUrl; }
    QString printAddress() const { return m_printUrl; }

    void ShowResult();
    void PicSubDraw(int tab, int look);
    void ProgressShow(double percent, const QString& text = {});
    void HtmlWrite(const QString& html, platform::WebPane* browser, bool clearFirst);
    // A press on tab i.
    void PicSubCmd_MouseDown(int tab);
    // A click on a link in a tab's page; false: the page does nothing more with it.
    bool mdocDocument_onclick(const QString& outerHtml, platform::WebPane* browser);

    // The saved report files.
    void SaveFile();
    void OpenFile();
    void BodyHtmlCreate();

    // Printing the report (tab 2).
    void printReport();

protected:
    void onLoad() override;
    void onUnload() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::WebPane* newBrowser(int tab);
    void layoutControls();
    void browserProgress(platform::WebPane* browser, int percent);
    void reportCheck(platform::WebPane* browser, const QUrl& url);
    void hoverTab(int tab);
    int browserOf(int tab) const;
    void writeTabMessage(const QString& text);
    QString pageAddress(platform::WebPane* browser) const;

    QString m_testId;
    QString m_testName;
    QString m_reportUrl;
    QString m_printUrl;
    QWidget* m_wb0 = nullptr;
    QVector<platform::WebPane*> m_wb;
    QVector<QString> m_wbTag;
    platform::WebPane* m_wbp = nullptr;
    platform::PictureBox* m_picSubBg = nullptr;
    QVector<platform::PictureBox*> m_tabs;
    QVector<platform::Label*> m_lblSubCmd;
    QVector<platform::Label*> m_lblSubCmden;
    QVector<int> m_tabTag;
    QVector<int> m_look;
    platform::PictureBox* m_picSB = nullptr;
    platform::PictureBox* m_picWaiting = nullptr;
    platform::PictureBox* m_imgMyLogo = nullptr;
    platform::PictureBox* m_picPB = nullptr;
    platform::Label* m_lblWaiting = nullptr;
    platform::Timer* m_tmrPB = nullptr;
    int m_currentTab = 1;
    int m_hoverTab = -1;
    bool m_firstLayout = true;
    double m_progress = 0;
    QString m_progressText;
};

} // namespace qemm
