#pragma once

#include "platform/Form.h"
#include "secondline/core/BookPages.h"

#include <optional>

class QLabel;

namespace platform {
class Timer;
class WebPane;
} // namespace platform

namespace zub {

// The frame the book reader and the paper viewer share: a frameless window with caption
// buttons, a three-rectangle frame, a title label and a progress bar that hides itself at 100.
class ReaderFrame : public platform::Form {
    Q_OBJECT
public:
    ReaderFrame(const QString& name, const QString& tag);
    QString tag() const { return m_tag; }
    QLabel* lblTitle() const { return m_title; }
    // The progress bar, capped at 100; at 100 it hides after 500 ms.
    void PBs(int percent);
    int progress() const { return m_progress; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void onUnload() override;
    virtual void layoutPanes() = 0;

    QLabel* m_title = nullptr;

private:
    QString m_tag;
    int m_progress = 0;
    platform::Timer* m_pbTimer = nullptr;
};

// One book: the chapter list on the left, the chapter text on the right.
class FrmBook : public ReaderFrame {
    Q_OBJECT
public:
    explicit FrmBook(const QString& name);

    // The open reader of a book, or null.
    static FrmBook* find(const QString& name);

    platform::WebPane* listPane() const { return m_list; }
    platform::WebPane* textPane() const { return m_text; }
    QString bookName() const { return m_name; }
    QString bookTitle() const { return m_bookTitle; }
    const book::BookIndex& index() const { return m_index; }

    // Reads the index and the cover; shows the chapter list and the title page.
    void GetBookCat_List(const QString& name);
    // One resource of the book's library: none when it cannot be had (a text answer included).
    std::optional<QByteArray> GetBookResValue(const QString& resource, const QString& type);
    // A click in the list pane: "view.<id>.asp" shows that chapter.
    void listLinkClicked(const QString& outerHtml);
    bool showChapter(const QString& id, const QString& linkText);

protected:
    void layoutPanes() override;

private:
    platform::WebPane* m_list = nullptr;
    platform::WebPane* m_text = nullptr;
    QString m_name;
    QString m_bookTitle;
    book::BookIndex m_index;
};

// One community paper, loaded from the paper site with the member's identity.
class FrmPiloPaperView : public ReaderFrame {
    Q_OBJECT
public:
    explicit FrmPiloPaperView(const QString& paperId);
    static FrmPiloPaperView* find(const QString& paperId);

    platform::WebPane* WB() const { return m_wb; }
    QString address() const { return m_address; }
    // Loads the paper; a member who is not signed in is sent to the login page and the viewer closes.
    void PiloPaperView(const QString& address, const QString& id, const QString& bytes, const QString& title);
    // A click on a link inside the paper.
    void paperLinkClicked(const QString& outerHtml);

protected:
    void layoutPanes() override;

private:
    void webTo(const QString& address, const QByteArray& body);
    platform::WebPane* m_wb = nullptr;
    QString m_address;
};

// The href of a link's outer HTML.
QString hrefOf(const QString& outerHtml);

} // namespace zub
