#pragma once

#include "common/Inflate.h"
#include "platform/Component.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The served folders the build wraps components into: the service's, and the test
// components' own.
inline QString servedDir() { return QStringLiteral(QEM_SERVED_DIR); }
inline QString testServedDir() { return QStringLiteral(QEM_TEST_SERVED_DIR); }

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Each test works in a program folder of its own.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        platform::setSetting(QStringLiteral("ProgramFolder"), m_dir.path());
    }
    void TearDown() override { platform::setSetting(QStringLiteral("ProgramFolder"), QString()); }

    QString folder() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + '/' + name; }

    // Unpacks a served ".jpg" into the program folder under its ".dll" name with zlib in
    // process, as a client does before the decompression component is there.
    QString installWithZlib(const QString& served, const QString& dllName)
    {
        const QByteArray wrapped = readBytes(served + '/' + QString(dllName).replace(".dll", ".jpg"));
        QByteArray inflated;
        EXPECT_EQ(common::inflateZlib(wrapped.mid(common::kPictureHeadBytes), &inflated, 64 << 20), common::InflateResult::Ok);
        const QString target = file(dllName);
        EXPECT_TRUE(platform::replaceFile(target, inflated));
        return target;
    }

    QTemporaryDir m_dir;
};
