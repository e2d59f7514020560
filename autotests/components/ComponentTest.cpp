/*
 * Takes components through their whole life: a wrapped file is unpacked into the test's own
 * program folder, registered from there, created by class name, used through an ObjectRef and
 * released. The order matters, because createObject finds a class through its registration.
 * Failures show up in two ways, as codes returned by the registration calls and as lastError on
 * the reference. The tests about time run on a manual clock, with a Timer that fires while a
 * member of the object is still running.
 */
#include "ComponentFixture.h"

#include "platform/Signature.h"
#include "platform/Timer.h"
#include "platform/Wait.h"
#include "support/ScopedClock.h"

using namespace platform;

namespace {

// Gives the tab-separated fields of the first line whose first field is exactly fileName, or an
// empty list when there is none. Empty fields are kept, so a field's index does not shift.
QStringList manifestLine(const QString& manifest, const QString& fileName)
{
    for (const QString& line : QString::fromUtf8(readBytes(manifest)).split('\n', Qt::SkipEmptyParts)) {
        if (line.section('\t', 0, 0) == fileName)
            return line.split('\t');
    }
    return {};
}

} // namespace

class Components : public ProgramFolderTest {
protected:
    // The decompression component, unpacked with zlib in process, registered and created.
    ObjectRef installDecompression()
    {
        // zlib in process is needed here because the component that would do the unpacking is the
        // one being installed.
        const QString path = installWithZlib(servedDir(), "KODeCompress2010.dll");
        EXPECT_EQ(registerComponent(path), RegistrationCode::Registered);
        QString failure;
        ObjectRef obj = createObject("KODECOMPRESS.Obj", &failure);
        EXPECT_TRUE(obj) << failure.toStdString();
        return obj;
    }

    // Unpacks a served ".jpg" the way a client does: the head stripped, the rest inflated by
    // the decompression component, the result renamed over the target.
    QString unwrapWithComponent(ObjectRef& decompress, const QString& served, const QString& jpgName, const QString& dllName)
    {
        const QByteArray wrapped = readBytes(served + '/' + jpgName);
        // The third argument is an empty slot that the component fills with the inflated bytes.
        // The list must be a named variable, since the result is read back from it after the call.
        QVariantList args{wrapped.mid(common::kPictureHeadBytes), 0, QVariant()};
        EXPECT_EQ(decompress.call("Decompress", args).toInt(), 0);
        const QString target = file(dllName);
        EXPECT_TRUE(replaceFile(target, args[2].toByteArray()));
        return target;
    }
};

TEST_F(Components, WrappedServedUnwrappedRegisteredCreatedAndUsedByName)
{
    // The build wrapped the test component and wrote its manifest line.
    const QString jpg = testServedDir() + "/QemProbe2010.jpg";
    const QByteArray wrapped = readBytes(jpg);
    const QStringList line = manifestLine(testServedDir() + "/manifest.tsv", "QemProbe2010.dll");
    // Stops here on a missing or short line, because the fields are read by index below.
    ASSERT_EQ(line.size(), 6);
    EXPECT_EQ(line[1], "1.2.7");
    EXPECT_EQ(line[2], "1.2.0.7");
    EXPECT_EQ(line[3].toLongLong(), wrapped.size());
    EXPECT_EQ(line[5], "QemProbe2010.jpg");
    EXPECT_TRUE(wrapped.startsWith("\xff\xd8\xff\xe0"));

    ObjectRef decompress = installDecompression();
    ASSERT_TRUE(decompress);
    const QString path = unwrapWithComponent(decompress, testServedDir(), "QemProbe2010.jpg", "QemProbe2010.dll");
    // Field 3 is the size of the wrapped file and field 4 the size after unpacking, so this ties
    // the unpacked file to the manifest.
    EXPECT_EQ(QFileInfo(path).size(), line[4].toLongLong());
    EXPECT_TRUE(verifyFileSignature(path));
    EXPECT_EQ(fileVersionText(path), "1.2.0.7");

    EXPECT_EQ(registerComponent(path), RegistrationCode::Registered);
    // The class was registered as QEMPROBE.ProbeCls; lookup and creation both ignore case.
    EXPECT_EQ(registeredPath("qemprobe.PROBECLS"), path);
    QString failure;
    ObjectRef probe = createObject("qemprobe.probecls", &failure);
    ASSERT_TRUE(probe) << failure.toStdString();

    // Members by name in any case.
    EXPECT_TRUE(probe.set("name", "tester"));
    EXPECT_EQ(probe.get("NAME").toString(), "tester");
    EXPECT_TRUE(probe.set("NaMe", "again"));
    EXPECT_EQ(probe.get("name").toString(), "again");
    // Two writes to name were made above, in different spellings, and the reads between them do
    // not count.
    EXPECT_EQ(probe.get("writes").toInt(), 2);
    EXPECT_EQ(probe.call("add", {2, 3}).toInt(), 5);
    // Arguments in a named list are passed by reference, so the member can change them for the
    // caller.
    QVariantList byRef{"left", "right"};
    probe.call("SWAP", byRef);
    EXPECT_EQ(byRef, (QVariantList{"right", "left"}));
    EXPECT_EQ(probe.lastError(), 0);
}

TEST_F(Components, FailuresComeBackAsErrorNumbers)
{
    const QString path = installWithZlib(testServedDir(), "QemProbe2010.dll");
    ASSERT_EQ(registerComponent(path), RegistrationCode::Registered);
    ObjectRef probe = createObject("QEMPROBE.ProbeCls");
    ASSERT_TRUE(probe);

    struct Case {
        const char* name;
        std::function<void()> access;
        int error;
    };
    // The rows share one object and run in this order. The last one needs it: the row before
    // leaves 35761 behind, and a successful read must bring the number back to 0.
    const Case cases[] = {
        {"unknown member read", [&] { EXPECT_FALSE(probe.get("nothing").isValid()); }, componentError::NoSuchMember},
        {"unknown member written", [&] { EXPECT_FALSE(probe.set("nothing", 1)); }, componentError::NoSuchMember},
        {"unknown method", [&] { probe.call("nothing", {1}); }, componentError::NoSuchMember},
        {"read-only written", [&] { EXPECT_FALSE(probe.set("ag", "x")); }, componentError::ReadOnly},
        {"write-only read", [&] { probe.get("stepms"); }, componentError::WriteOnly},
        {"wrong argument count", [&] { probe.call("add", {1}); }, componentError::WrongArguments},
        {"member raises its own error", [&] { probe.call("fail"); }, 35761},
        {"success clears the error", [&] { probe.get("name"); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.access();
        EXPECT_EQ(probe.lastError(), c.error);
    }
    // Raised again because the last row cleared the error.
    probe.call("fail");
    EXPECT_EQ(probe.lastErrorDescription(), "cannotdownload.");

    ObjectRef none;
    EXPECT_FALSE(none.set("name", 1));
    EXPECT_EQ(none.lastError(), componentError::ObjectNotSet);

    // An unknown class, an empty name, and an unknown class that shares its prefix with a
    // registered one. Each gives an empty reference that still carries the error number, and a
    // reason in text.
    for (const char* id : {"NOT.Registered", "", "QEMPROBE.Other"}) {
        QString failure;
        ObjectRef missing = createObject(id, &failure);
        EXPECT_FALSE(missing) << id;
        EXPECT_EQ(missing.lastError(), componentError::CannotCreate) << id;
        EXPECT_FALSE(failure.isEmpty()) << id;
    }
}

TEST_F(Components, AMemberWriteRunsAPumpedWaitWhileTheCallersTimerReadsItsState)
{
    // With a manual clock the waits below take exact times, so the number of timer ticks can be
    // checked exactly.
    ScopedManualClock clock;
    const QString path = installWithZlib(testServedDir(), "QemProbe2010.dll");
    ASSERT_EQ(registerComponent(path), RegistrationCode::Registered);
    ObjectRef job = createObject("QEMPROBE.ProbeCls");
    ASSERT_TRUE(job);
    EXPECT_EQ(job.get("AG").toString(), "");

    // The caller's poller, as a download's is: every 100 ms it reads the state.
    Timer poller(100, nullptr);
    QStringList seen;
    // Runs inside the job.set call below, as its wait pumps events; that makes it a read of an
    // object whose member has not returned yet.
    QObject::connect(&poller, &Timer::timeout, [&] { seen << job.get("ag").toString(); });
    poller.start();
    const qint64 t0 = clock->monotonicMs();
    EXPECT_TRUE(job.set("ol", "token")); // five steps of 250 ms each
    poller.stop();

    // Five steps of 250 ms make 1250 ms, in which a 100 ms timer fires at 100, 200 and so on up to
    // 1200: 12 readings.
    EXPECT_EQ(clock->monotonicMs() - t0, 1250);
    EXPECT_EQ(seen.size(), 12);
    EXPECT_EQ(seen.first(), "0");
    EXPECT_TRUE(seen.contains("20") && seen.contains("40") && seen.contains("60") && seen.contains("80"));
    // There are more readings than steps, so neighbours may be equal, but progress must not go
    // back.
    for (int i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i].toInt(), seen[i - 1].toInt()) << seen.join(',').toStdString();
    EXPECT_EQ(job.get("AG").toString(), "END.");
}

TEST_F(Components, ReleasingEndsTheObjectButNotWhileItsMemberRuns)
{
    ScopedManualClock clock;
    const QString path = installWithZlib(testServedDir(), "QemProbe2010.dll");
    ASSERT_EQ(registerComponent(path), RegistrationCode::Registered);
    // The object creates this file when it is destroyed, so the file's existence tells when that
    // happened.
    const QString marker = file("destroyed.txt");

    {
        ObjectRef probe = createObject("QEMPROBE.ProbeCls");
        ASSERT_TRUE(probe);
        probe.set("DestroyMarker", marker);
        probe.release();
        EXPECT_TRUE(QFile::exists(marker));
        EXPECT_FALSE(probe);
    }
    // Removed so that the next object's end is not mistaken for this one's.
    QFile::remove(marker);

    // The poller releases the object as soon as it has read a state; the job's write goes on.
    ObjectRef job = createObject("QEMPROBE.ProbeCls");
    ASSERT_TRUE(job);
    job.set("DestroyMarker", marker);
    job.set("StepMs", 100);
    Timer poller(100, nullptr);
    // Starts as true so that the check below also fails if the timer never sees the state 40.
    bool markerWhileRunning = true;
    QObject::connect(&poller, &Timer::timeout, [&] {
        if (job.get("AG").toString() == "40") {
            job.release();
            poller.stop();
            // Lets events run for a moment, so that an object destroyed too early would have left
            // its marker before the next line looks.
            pumpFor(10);
            markerWhileRunning = QFile::exists(marker);
        }
    });
    poller.start();
    // The write still succeeds although its own reference was released halfway. Once it has
    // returned, the reference is empty and the object is gone.
    EXPECT_TRUE(job.set("OL", "token"));
    EXPECT_FALSE(markerWhileRunning);
    EXPECT_FALSE(job);
    EXPECT_TRUE(QFile::exists(marker));

    // A reference going out of scope ends its object too.
    QFile::remove(marker);
    {
        ObjectRef scoped = createObject("QEMPROBE.ProbeCls");
        scoped.set("DestroyMarker", marker);
    }
    EXPECT_TRUE(QFile::exists(marker));
}

TEST_F(Components, RegistrationCodesAndUnregistration)
{
    const QString path = installWithZlib(testServedDir(), "QemProbe2010.dll");
    EXPECT_EQ(registerComponent(""), RegistrationCode::NotStarted);
    EXPECT_EQ(registerComponent(file("missing.dll")), RegistrationCode::CannotLoad);
    EXPECT_EQ(registrationFailureText(RegistrationCode::CannotLoad), "File Could Not Be Loaded Into Memory Space");

    // Signed, but no component.
    const signing::KeyPair pair = signing::generateKeyPair();
    // With the test's own key in force the file passes the signature check, so what refuses it is
    // that it holds no component.
    signing::setPublicKeyOverride(pair.publicKey);
    writeBytes(file("plain.dll"), signing::sign("just some bytes", pair.secretKey));
    EXPECT_EQ(registerComponent(file("plain.dll")), RegistrationCode::NotAComponent);
    EXPECT_EQ(registrationFailureText(RegistrationCode::NotAComponent), "Not A Valid ActiveX Component");
    // Must come before the next registration, whose file was not signed with this pair.
    signing::setPublicKeyOverride({});

    // Surrounding blanks are trimmed; registering again changes nothing.
    EXPECT_EQ(registerComponent("  " + path + " "), RegistrationCode::Registered);
    EXPECT_EQ(registerComponent(path), RegistrationCode::Registered);
    EXPECT_EQ(registeredPath("QEMPROBE.ProbeCls"), path);

    // Another file that takes the class over keeps it when the first one unregisters.
    ASSERT_TRUE(QFile::copy(path, file("copy.dll")));
    EXPECT_EQ(registerComponent(file("copy.dll")), RegistrationCode::Registered);
    EXPECT_EQ(registeredPath("qemprobe.probecls"), file("copy.dll"));
    // Unregistering succeeds although the class now belongs to the copy, and leaves the copy's
    // entry alone.
    EXPECT_EQ(unregisterComponent(path), RegistrationCode::Unregistered);
    EXPECT_EQ(registeredPath("QEMPROBE.ProbeCls"), file("copy.dll"));
    EXPECT_EQ(unregisterComponent(file("copy.dll")), RegistrationCode::Unregistered);
    EXPECT_EQ(registeredPath("QEMPROBE.ProbeCls"), "");
    ObjectRef gone = createObject("QEMPROBE.ProbeCls");
    EXPECT_FALSE(gone);
    EXPECT_EQ(gone.lastError(), componentError::CannotCreate);
}

TEST_F(Components, AFetchedFileReplacesTheOldOneWithoutWritingIntoIt)
{
    const QString path = file("QemProbe2010.dll");
    writeBytes(path, "old file");
    // Opened before the replacement, so this handle stays on the old file's content.
    QFile held(path);
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_TRUE(replaceFile(path, "new file"));
    // Whoever had the old file open still reads the old bytes: it was replaced, not rewritten.
    EXPECT_EQ(held.readAll(), "old file");
    EXPECT_EQ(readBytes(path), "new file");
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{"QemProbe2010.dll"});
    // A missing folder is a failure; it is not created on the way.
    EXPECT_FALSE(replaceFile(file("no/such/folder/x.dll"), "x"));
}
