#include "platform/VerifiedProgram.h"

#include "platform/Settings.h"

#include <QFile>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// Writes all of the bytes or gives up; used between fork and exec, so only plain calls.
void writeAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        size -= size_t(n);
    }
}

} // namespace

bool startCheckedProgram(const CheckedFile& checked, const QString& path, const QStringList& arguments)
{
    // Everything the child needs is prepared before the fork: after it only calls that are
    // safe in a copy of a threaded process may run.
    std::vector<QByteArray> argumentBytes;
    argumentBytes.push_back(QFile::encodeName(path));
    for (const QString& a : arguments)
        argumentBytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : argumentBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray folder = QFile::encodeName(programFolder());
    const int sealed = checked.descriptor();
    if (sealed < 0)
        return false;

    // The grandchild tells why its exec failed on this pipe; a pipe closed by a successful
    // exec reads as empty.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild != 0)
            ::_exit(grandchild < 0 ? 1 : 0);
        int error = 0;
        if (!folder.isEmpty() && ::chdir(folder.constData()) != 0) {
            error = errno;
        } else {
            // The sealed copy closes on exec; a script's interpreter reads it through a
            // descriptor that must stay open, so the program gets a duplicate of its own.
            const int fd = ::fcntl(sealed, F_DUPFD, 3);
            if (fd < 0)
                error = errno;
            else
                ::fexecve(fd, argv.data(), environ);
            error = error ? error : errno;
        }
        writeAll(report[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

bool startVerifiedProgram(const QString& path, const QStringList& arguments)
{
    if (path.isEmpty())
        return false;
    const std::shared_ptr<const CheckedFile> checked = checkFile(path);
    return checked && startCheckedProgram(*checked, path, arguments);
}

} // namespace platform
