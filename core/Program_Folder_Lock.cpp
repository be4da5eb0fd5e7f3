#include "core/Program_Folder_Lock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <memory>

#include "platform/Dialogs.h"

namespace {

// A copy writes its lock file's few lines at once as it makes it; one that
// still names no process after this long was cut short (the copy killed
// between the two) and names none ever.
constexpr qint64 Unwritten_Lock_Seconds = 10;

// Let go of at the end of the process, as it ends.
std::unique_ptr<QLockFile>& Held()
{
    static std::unique_ptr<QLockFile> held;
    return held;
}

bool Unwritten_Lock_Left(const QLockFile& lock)
{
    if (lock.error() != QLockFile::LockFailedError || lock.getLockInfo(nullptr, nullptr, nullptr))
        return false;
    const QDateTime made = QFileInfo(lock.fileName()).lastModified();
    return made.isValid() && made.secsTo(QDateTime::currentDateTime()) > Unwritten_Lock_Seconds;
}

} // namespace

QString Program_Folder_Lock_File(const QString& Folder)
{
    return QDir::cleanPath(QDir(Folder).absoluteFilePath("brackenlead.lock"));
}

bool Hold_Program_Folder(const QString& Folder)
{
    const QString file = Program_Folder_Lock_File(Folder);
    std::unique_ptr<QLockFile>& held = Held();
    if (held && held->fileName() == file)
        return true;
    auto lock = std::make_unique<QLockFile>(file);
    // Held for as long as the program runs: a lock is stale when its process
    // has ended, never for its age alone.
    lock->setStaleLockTime(0);
    bool taken = lock->tryLock(0);
    // Removing it fails while a running copy still holds it open.
    if (!taken && Unwritten_Lock_Left(*lock) && lock->removeStaleLockFile())
        taken = lock->tryLock(0);
    if (taken) {
        held = std::move(lock);
        return true;
    }
    if (lock->error() == QLockFile::LockFailedError)
        Message_Box("Brackenlead is already running on this folder.", vbOKOnly | vbExclamation);
    else
        Message_Box("The program folder " + QDir::toNativeSeparators(QDir::cleanPath(Folder))
                        + " cannot be used: its lock file " + QDir::toNativeSeparators(file)
                        + " cannot be made there.",
                    vbOKOnly | vbCritical);
    return false;
}
