/*
 * Answers requests that are made in steps: a caller stores values through setters, then reads a
 * getter, which compares the stored access text and computes the answer at that moment. The
 * setters may run in any order but must precede the getter, and their values stay until set again.
 * Labels are looked up in a fixed table of simplified Chinese, and traditional Chinese is made
 * from simplified text by one shared OpenCC converter. The two kinds of request keep separate
 * fields, so each needs its own access text.
 */
#include "outside/language/LangCls.h"

#include "outside/language/LanguageAccess.h"
#include "platform/Component.h"
#include "platform/Settings.h"

#include <QHash>

#include <opencc.h>

namespace outside {

namespace {

// The English labels the system's windows pass through the language wrapper, and their
// simplified Chinese forms; the traditional forms are converted from these.
const QHash<QString, QString>& englishTable()
{
    // Lookup is exact and case-sensitive, so odd spellings such as "wrang" and pairs such as
    // "Recover Password" and "Recover password" are part of the keys; correcting one would make
    // its label miss.
    static const QHash<QString, QString> table = {
        {QStringLiteral("&Apply"), QStringLiteral("应用(&A)")},
        {QStringLiteral("&Cancel"), QStringLiteral("取消(&C)")},
        {QStringLiteral("Are you sure to exit?"), QStringLiteral("确定要退出吗？")},
        {QStringLiteral("Are you sure to log out?"), QStringLiteral("确定要注销登录吗？")},
        {QStringLiteral("Cancel"), QStringLiteral("取消")},
        {QStringLiteral("Cancel(Esc)"), QStringLiteral("取消(Esc)")},
        {QStringLiteral("Copy"), QStringLiteral("复制")},
        {QStringLiteral("Cut"), QStringLiteral("剪切")},
        {QStringLiteral("Delete"), QStringLiteral("删除")},
        {QStringLiteral("Help(F1)"), QStringLiteral("帮助(F1)")},
        {QStringLiteral("If you meet this problem again, please report to custom service center!"),
         QStringLiteral("如果再次遇到这个问题，请向客户服务中心报告！")},
        {QStringLiteral("Input Again:"), QStringLiteral("再次输入：")},
        {QStringLiteral("Inputing Name and Password"), QStringLiteral("正在输入用户名和密码")},
        {QStringLiteral("Log on successfully"), QStringLiteral("登录成功")},
        {QStringLiteral("Message"), QStringLiteral("消息")},
        {QStringLiteral("New Password:"), QStringLiteral("新密码：")},
        {QStringLiteral("Old Password:"), QStringLiteral("旧密码：")},
        {QStringLiteral("Paste"), QStringLiteral("粘贴")},
        {QStringLiteral("Print"), QStringLiteral("打印")},
        {QStringLiteral("Recover Password"), QStringLiteral("找回密码")},
        {QStringLiteral("Recover password"), QStringLiteral("找回密码")},
        {QStringLiteral("Refresh"), QStringLiteral("刷新")},
        {QStringLiteral("Select all"), QStringLiteral("全选")},
        {QStringLiteral("Sure(Enter)"), QStringLiteral("确定(Enter)")},
        {QStringLiteral("Test Start(Enter)"), QStringLiteral("开始测验(Enter)")},
        {QStringLiteral("The length of password is limited to 3-15 codes!"), QStringLiteral("密码长度限于3到15个字符！")},
        {QStringLiteral("The old password is wrang!"), QStringLiteral("旧密码不正确！")},
        {QStringLiteral("The password is modified successfully!"), QStringLiteral("密码修改成功！")},
        {QStringLiteral("The password setting is failed!"), QStringLiteral("密码设置失败！")},
        {QStringLiteral("The password that you fillined is invalid!"), QStringLiteral("您填写的密码无效！")},
        {QStringLiteral("Try again?"), QStringLiteral("再试一次吗？")},
        {QStringLiteral("Twice new passwords are not same!"), QStringLiteral("两次输入的新密码不一致！")},
        {QStringLiteral("User password"), QStringLiteral("用户密码")},
    };
    return table;
}

// One converter for the life of the process; opening it reads its dictionaries.
class Converter {
public:
    Converter()
    {
        m_handle = opencc_open("s2t.json");
        // opencc_open reports failure as -1 cast to the handle type, not as null, so a null test
        // would miss it.
        if (m_handle == reinterpret_cast<opencc_t>(-1))
            m_handle = opencc_open("/usr/share/opencc/s2t.json");
    }
    ~Converter()
    {
        // After a failed open the handle still holds the -1 mark, which must not reach
        // opencc_close.
        if (ok())
            opencc_close(m_handle);
    }
    bool ok() const { return m_handle != reinterpret_cast<opencc_t>(-1); }
    QString convert(const QString& text) const
    {
        const QByteArray in = text.toUtf8();
        // The length counts UTF-8 bytes, not characters: 取消 is 2 characters but 6 bytes.
        char* out = opencc_convert_utf8(m_handle, in.constData(), size_t(in.size()));
        if (!out)
            return text;
        const QString result = QString::fromUtf8(out);
        // The result was copied into a QString above, so the library's buffer can go now, through
        // OpenCC's own release function.
        opencc_convert_utf8_free(out);
        return result;
    }

private:
    opencc_t m_handle;
};

} // namespace

LangCls::LangCls()
{
    addSetter(QStringLiteral("AL"), [this](const QVariant& v) { m_source = v.toString(); });
    addSetter(QStringLiteral("BL"), [this](const QVariant& v) { m_target = v.toString(); });
    addSetter(QStringLiteral("CL"), [this](const QVariant& v) { m_english = v.toString(); });
    addSetter(QStringLiteral("DL"), [this](const QVariant& v) { m_access = v.toString(); });
    addGetter(QStringLiteral("AG"), [this]() -> QVariant {
        // The source language may be written in either letter case, but the access text must match
        // exactly.
        if (m_access != accessConstant() || m_source.compare(QLatin1String("EN"), Qt::CaseInsensitive) != 0)
            return QString();
        return translate(m_english, m_target);
    });
    addSetter(QStringLiteral("FL"), [this](const QVariant& v) { m_bigAccess = v.toString(); });
    addSetter(QStringLiteral("GL"), [this](const QVariant& v) { m_gbText = v.toString(); });
    addGetter(QStringLiteral("GG"), [this]() -> QVariant {
        if (m_bigAccess != accessConstant())
            return QString();
        return toTraditional(m_gbText);
    });
}

QString LangCls::accessConstant()
{
    const QString v = platform::setting(QLatin1String(language::kAccessConstantKey)).toString();
    // A missing or empty setting falls back to the built-in text.
    return v.isEmpty() ? QLatin1String(language::kAccessConstant) : v;
}

QString LangCls::translate(const QString& english, const QString& target)
{
    // Case and outer spaces of the target do not matter: " big5 " counts as "BIG5".
    const QString t = target.trimmed().toUpper();
    if (t == QLatin1String("EN"))
        return english;
    if (t != QLatin1String("GB") && t != QLatin1String("BIG5"))
        return {};
    const auto& table = englishTable();
    // The label is tried as given and trimmed only after a miss, so " Copy " still finds "Copy".
    QString gb = table.value(english);
    if (gb.isEmpty())
        gb = table.value(english.trimmed());
    if (gb.isEmpty())
        return {};
    return t == QLatin1String("BIG5") ? toTraditional(gb) : gb;
}

QString LangCls::toTraditional(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Built at the first text that is not empty and kept from then on. A failed open is not tried
    // again: every later text then comes back unchanged.
    static const Converter converter;
    return converter.ok() ? converter.convert(text) : text;
}

} // namespace outside

QEM_COMPONENT_FACTORY(QEM_COMPONENT_CLASS("QEML.DLL_LANGCLS", outside::LangCls))
