/*
 * Writes a clip into a file that gets its name only when Publish succeeds. Create opens an unnamed
 * O_TMPFILE file in the folder, or a hidden mkstemps file when the file system refuses those. Path
 * is the route through which the file is written. Publish syncs the file, then links or renames it
 * to its name without replacing anything. The destructor closes the descriptor and removes a
 * hidden file that was never published. Publish needs a successful Create first.
 */
#include "ClipTarget.h"

#include "ExportLog.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }
}  // namespace

ClipTarget::~ClipTarget()
{
    // An unnamed file disappears with its last descriptor unless Publish has linked it.
    if (fd_ >= 0)
        ::close(fd_);
    if (!named_.isEmpty() && !published_)
        ::unlink(QFile::encodeName(named_).constData());
}

bool ClipTarget::Create(const QString& folder, QString* why)
{
    const QByteArray dir = QFile::encodeName(folder);
    fd_ = ::open(dir.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
        // The /proc path lets libraries open the unnamed file by name, and it is what linkat
        // follows later.
        path_ = QStringLiteral("/proc/self/fd/%1").arg(fd_);
        // O_TMPFILE ignores the umask's usual share of the mode on some file systems.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, 0666 & ~mask);
        return true;
    }
    // Only these errors are taken as "no unnamed files here". Others, such as a refused or missing
    // folder, fail at once.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        *why = ErrnoText(errno);
        return false;
    }
    QByteArray name = dir + "/.vindrel-export-XXXXXX.part";
    // 5 is the length of ".part", so the six X's before it are replaced.
    fd_ = ::mkstemps(name.data(), 5);
    if (fd_ < 0) {
        *why = ErrnoText(errno);
        return false;
    }
    named_ = QFile::decodeName(name);
    path_ = named_;
    qCDebug(lcExport) << "no unnamed files in" << folder << "; writing" << named_;
    return true;
}

bool ClipTarget::Publish(const QString& target, QString* why)
{
    const QByteArray to = QFile::encodeName(target);
    // The data reaches the disk before the name appears, so a published name never points at a
    // half-written file.
    if (::fsync(fd_) != 0) {
        *why = ErrnoText(errno);
        return false;
    }
    if (named_.isEmpty()) {
        // linkat fails with EEXIST rather than replace a file.
        if (::linkat(AT_FDCWD, QFile::encodeName(path_).constData(), AT_FDCWD, to.constData(), AT_SYMLINK_FOLLOW) !=
            0) {
            *why = ErrnoText(errno);
            return false;
        }
        published_ = true;
        return true;
    }
    const QByteArray from = QFile::encodeName(named_);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        published_ = true;
        return true;
    }
    // Either error is taken as the file system lacking RENAME_NOREPLACE. If the link also fails,
    // its errno is the one reported.
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace rename: a hard link never replaces either.
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            published_ = true;
            return true;
        }
    }
    *why = ErrnoText(errno);
    return false;
}
