#pragma once

#include "common/MemberTable.h"

#include <QString>

namespace outside {

// The language library's class (QEML.DLL_LANGCLS): translates the system's English labels to
// simplified or traditional Chinese (AL, BL, CL, DL in, AG out) and converts simplified
// Chinese texts to traditional ones (FL, GL in, GG out). A request whose access text is wrong
// gets the empty text.
class LangCls : public common::MemberTable {
public:
    LangCls();

    // The English label in the target language ("GB" or "BIG5"); "" when the table has none.
    static QString translate(const QString& english, const QString& target);
    // Simplified Chinese to traditional (OpenCC's s2t); the text unchanged when the
    // converter cannot be opened.
    static QString toTraditional(const QString& text);
    static QString accessConstant();

private:
    QString m_source;
    QString m_target;
    QString m_english;
    QString m_access;
    QString m_bigAccess;
    QString m_gbText;
};

} // namespace outside
