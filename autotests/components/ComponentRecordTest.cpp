/*
 * Checks that a component's version and class names can be read from the bytes of its file,
 * without loading it as a library. Hand-built byte strings go through parseComponentRecord first,
 * to pin down which records are accepted; then files on disk go through the calls that take a
 * path. A record that is not accepted gives no value from the parser and an empty version text
 * from the path call.
 */
#include "ComponentFixture.h"

using platform::parseComponentRecord;

namespace {
// Frames a body as the parser expects it: the marker between the bytes 1 and 2 in front, the byte
// 3 behind.
QByteArray record(const QByteArray& body) { return QByteArray("\x01QEM-COMPONENT-RECORD-1\x02") + body + '\x03'; }
} // namespace

TEST(ComponentRecord, ParsesWhatTheBuildWrites)
{
    // The version and classes of a row count just where found is true.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool found;
        QString version;
        QStringList classes;
    };
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape.
    const QByteArray elf = QByteArray("\x7f" "ELF", 4) + QByteArray(300, '\0');
    // In the signed row 65535 shows as -1, 32768 as -32768 and 40000 as 40000 - 65536 = -25536.
    // 65535 is thus the largest part accepted, and 65536 refuses the whole record.
    const Case cases[] = {
        {"plain", elf + record("file=A.dll\nversion=1.0.0.25\nclasses=A.Cls\n") + elf, true, "1.0.0.25", {"A.Cls"}},
        {"several classes", record("version=2.3.4.5\nclasses=A.One,B.Two\n"), true, "2.3.4.5", {"A.One", "B.Two"}},
        // Each half is shown as a signed 16-bit number.
        {"signed halves", record("version=1.65535.32768.40000\nclasses=A.Cls\n"), true, "1.-1.-32768.-25536", {"A.Cls"}},
        {"first well-formed record wins",
         record("garbage") + record("version=1.0.0.1\nclasses=A.Cls\n"), true, "1.0.0.1", {"A.Cls"}},
        {"unknown keys are passed over", record("version=1.0.0.1\nclasses=A.Cls\nsomething=else\n"), true, "1.0.0.1", {"A.Cls"}},
        {"no marker", QByteArray("version=1.0.0.1\nclasses=A.Cls\n"), false, {}, {}},
        {"no end", QByteArray("\x01QEM-COMPONENT-RECORD-1\x02version=1.0.0.1\nclasses=A.Cls\n"), false, {}, {}},
        {"three parts", record("version=1.0.1\nclasses=A.Cls\n"), false, {}, {}},
        {"part too large", record("version=1.0.0.65536\nclasses=A.Cls\n"), false, {}, {}},
        {"no classes", record("version=1.0.0.1\nclasses=\n"), false, {}, {}},
        {"class with a path", record("version=1.0.0.1\nclasses=../x\n"), false, {}, {}},
        {"empty", QByteArray(), false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = parseComponentRecord(c.bytes);
        // Fatal, so a wrong result here ends the test and the later rows do not run.
        ASSERT_EQ(r.has_value(), c.found);
        if (r) {
            EXPECT_EQ(r->version, c.version);
            EXPECT_EQ(r->classes, c.classes);
        }
    }
}

TEST(ComponentRecord, VersionOfBuiltFilesWithoutLoadingThem)
{
    EXPECT_EQ(platform::fileVersionText(servedDir() + "/KODeCompress2010.dll"), "1.0.0.1");
    EXPECT_EQ(platform::fileVersionText(testServedDir() + "/QemProbe2010.dll"), "1.2.0.7");
    const auto r = platform::readComponentRecord(testServedDir() + "/QemProbe2010.dll");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fileName, "QemProbe2010.dll");
    EXPECT_EQ(r->classes, QStringList{"QEMPROBE.ProbeCls"});
    // A library of the system that is not a component, and a file that is not there.
    EXPECT_EQ(platform::fileVersionText(QStringLiteral(QEM_WRAP_TOOL)), "");
    // A missing file gives the same empty text as a file without a record, so callers cannot tell
    // the two apart by it.
    EXPECT_EQ(platform::fileVersionText(testServedDir() + "/missing.dll"), "");
}
