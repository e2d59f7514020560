/*
 * Publishes the common MD5 class to late-bound callers by registering its members by name in the
 * table. All entries but the static rotation work on the one digest object held here, so calls on
 * the same instance share its running state.
 */
#include "client/core/Cls_Md5.h"

namespace qemm {

// The number after each name is its argument count, which the lambda's a[0] and a[1] rely on. The
// lambdas capture this, so they are valid only while this object exists. A digest built piecewise
// goes MD5Init, MD5Update, MD5Final, then GetValues.
Cls_Md5::Cls_Md5()
{
    addGetter(QStringLiteral("RegisterA"), [this] { return m_md5.RegisterA(); });
    addGetter(QStringLiteral("RegisterB"), [this] { return m_md5.RegisterB(); });
    addGetter(QStringLiteral("RegisterC"), [this] { return m_md5.RegisterC(); });
    addGetter(QStringLiteral("RegisterD"), [this] { return m_md5.RegisterD(); });
    addMethod(QStringLiteral("Md5_String_Calc"), 1, [this](QVariantList& a) -> QVariant {
        return m_md5.Md5_String_Calc(a[0].toString());
    });
    addMethod(QStringLiteral("Md5_File_Calc"), 1, [this](QVariantList& a) -> QVariant {
        return m_md5.Md5_File_Calc(a[0].toString());
    });
    addMethod(QStringLiteral("GetValues"), 0, [this](QVariantList&) -> QVariant { return m_md5.GetValues(); });
    addMethod(QStringLiteral("MD5Init"), 0, [this](QVariantList&) -> QVariant {
        m_md5.MD5Init();
        return {};
    });
    addMethod(QStringLiteral("MD5Final"), 0, [this](QVariantList&) -> QVariant {
        m_md5.MD5Final();
        return {};
    });
    addMethod(QStringLiteral("MD5Update"), 2, [this](QVariantList& a) -> QVariant {
        m_md5.MD5Update(a[0].toInt(), a[1].toByteArray());
        return {};
    });
    addMethod(QStringLiteral("LongLeftRotate"), 2, [](QVariantList& a) -> QVariant {
        return common::Cls_Md5::LongLeftRotate(a[0].toInt(), a[1].toInt());
    });
}

} // namespace qemm
