// The language library (QEML.DLL_LANGCLS) installed from its served file and used late bound,
// as the language wrapper of the libraries uses it.
#include "outside/language/LanguageAccess.h"
#include "platform/Component.h"
#include "platform/Settings.h"
#include "support/ServedComponents.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::ObjectRef;

class LanguageLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile::remove(platform::settingsFile());
        ASSERT_TRUE(m_folder.isValid());
        platform::setSetting(QStringLiteral("ProgramFolder"), m_folder.path());
        for (const ServedComponent& c : servedComponents({QStringLiteral(QEM_SERVED_DIR)})) {
            if (c.fileName == QLatin1String(outside::language::kFileName)) {
                ASSERT_FALSE(installComponent(c).isEmpty());
            }
        }
        m_obj = platform::createObject(QLatin1String(outside::language::kProgId));
        ASSERT_TRUE(m_obj) << m_obj.lastErrorDescription().toStdString();
    }
    void TearDown() override { QFile::remove(platform::settingsFile()); }

    // LangShow's request: AL, BL, CL, DL, then AG.
    QString english(const QString& text, const QString& target, const QString& access = QLatin1String(outside::language::kAccessConstant))
    {
        m_obj.set("AL", "EN");
        m_obj.set("BL", target);
        m_obj.set("CL", text);
        m_obj.set("DL", access);
        return m_obj.get("AG").toString();
    }
    // GB2BIG5's request: FL, GL, then GG.
    QString big5(const QString& text, const QString& access = QLatin1String(outside::language::kAccessConstant))
    {
        m_obj.set("FL", access);
        m_obj.set("GL", text);
        return m_obj.get("GG").toString();
    }

    QTemporaryDir m_folder;
    ObjectRef m_obj;
};

TEST_F(LanguageLibrary, TranslatesTheSystemsEnglishLabels)
{
    EXPECT_EQ(QString::fromLatin1(outside::language::kAccessConstant).size(), 35);
    EXPECT_EQ(english("Cancel(Esc)", "GB"), QStringLiteral("取消(Esc)"));
    EXPECT_EQ(english("Are you sure to exit?", "GB"), QStringLiteral("确定要退出吗？"));
    EXPECT_EQ(english("Are you sure to exit?", "BIG5"), QStringLiteral("確定要退出嗎？"));
    EXPECT_EQ(english("Test Start(Enter)", "BIG5"), QStringLiteral("開始測驗(Enter)"));
    // A label the table does not hold, and a wrong access text, give the empty text (the
    // wrapper then shows the English label).
    EXPECT_EQ(english("Some label nobody wrote", "GB"), "");
    EXPECT_EQ(english("Cancel(Esc)", "GB", "not the access text"), "");
}

TEST_F(LanguageLibrary, ConvertsSimplifiedChineseToTraditional)
{
    EXPECT_EQ(big5(QStringLiteral("简体中文测验报告")), QStringLiteral("簡體中文測驗報告"));
    EXPECT_EQ(big5(QStringLiteral("会员登录，请稍候……")), QStringLiteral("會員登錄，請稍候……"));
    EXPECT_EQ(big5(QStringLiteral("ABC 123")), QStringLiteral("ABC 123"));
    EXPECT_EQ(big5(QString()), QString());
    EXPECT_EQ(big5(QStringLiteral("简体"), "wrong"), "");
    // An installation may replace the access text, on both sides at once.
    platform::setSetting(QLatin1String(outside::language::kAccessConstantKey), "another access text");
    EXPECT_EQ(big5(QStringLiteral("简体")), "");
    EXPECT_EQ(big5(QStringLiteral("简体"), "another access text"), QStringLiteral("簡體"));
}
