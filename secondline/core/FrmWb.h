#pragma once

#include <QHash>
#include <QString>

// The current test's definition: one page of elements found by id, each holding its values
// between tags of their own. The page is kept as the text it was written with, never handed to
// a browser: a browser would restructure the norm groups' <P>, <A> and <S> tags. Only one
// definition is held at a time; writing a new one replaces the old.
namespace zub {

class FrmWb {
public:
    // Replaces the page body with "<div>testinfoshowlist" + the clock's date and time +
    // "</div>" + html + CR LF.
    void WBAddHtml(const QString& html);

    // The value of `tag` inside the element with id `id` (upper-case tag first, then
    // lower-case), or the element's whole inner text when `tag` is empty; the empty text when
    // there is no such element or tag.
    QString GetValue(const QString& id, const QString& tag) const;

    // The attribute `name` of the start tag of the element with id `id`; empty when missing.
    QString attribute(const QString& id, const QString& name) const;

    bool hasElement(const QString& id) const;

    // The page body as written.
    const QString& body() const { return m_body; }

    // Replaces the body without the date line (tests and the benchmark).
    void setBody(const QString& body);

private:
    struct Element {
        qsizetype tagStart = 0;   // '<' of the start tag
        qsizetype innerStart = 0; // just past the start tag's '>'
        QString name;             // tag name in lower case
        bool closed = false;      // written as <x ... />
    };
    const Element* find(const QString& id) const;
    QString inner(const Element& e) const;
    void index();

    QString m_body;
    QHash<QString, Element> m_elements;
    QHash<QString, QHash<QString, QString>> m_attributes;
};

// The library's one definition window.
FrmWb& frmWb();

} // namespace zub
