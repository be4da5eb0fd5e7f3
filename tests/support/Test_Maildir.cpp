/*
 * Builds a Maildir with cur, new and tmp in a temporary folder, and points MAILDIR at it for the
 * object's life, restoring or unsetting the variable afterwards. Deliver copies a fixture, and
 * Deliver_Content copies given bytes, into new or, with flags, into cur under a unique name, and
 * sets the file's modification time. The returned unique name is what Path_Of finds again through
 * Files.
 */
#include "tests/support/Test_Maildir.h"

#include "tests/support/Test_Support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

Test_Maildir::Test_Maildir()
{
    for (const char* sub : {"cur", "new", "tmp"})
        QDir().mkpath(dir_.filePath(sub));
    // Whether MAILDIR was set is kept apart from its value, so a variable that was set but empty
    // is restored rather than unset.
    had_maildir_ = qEnvironmentVariableIsSet("MAILDIR");
    old_maildir_ = qgetenv("MAILDIR");
    qputenv("MAILDIR", QFile::encodeName(dir_.path()));
}

Test_Maildir::~Test_Maildir()
{
    if (had_maildir_)
        qputenv("MAILDIR", old_maildir_);
    else
        qunsetenv("MAILDIR");
}

QString Test_Maildir::Folder() const
{
    return dir_.path();
}

QByteArray Maildir_Fixture(const QString& name)
{
    QFile file(Fixture_Path("maildir/" + name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QString Test_Maildir::Deliver(const QString& fixture, const QDateTime& delivered, bool in_cur,
                              const QString& flags)
{
    return Deliver_Content(Maildir_Fixture(fixture), delivered, in_cur, flags);
}

QString Test_Maildir::Deliver_Content(const QByteArray& content, const QDateTime& delivered,
                                      bool in_cur, const QString& flags)
{
    ++count_;
    // With no valid time, each delivery lands one minute after the previous one from a fixed
    // start: the third delivery of this object is 180 seconds past it.
    const QDateTime when = delivered.isValid()
        ? delivered : QDateTime(QDate(2026, 12, 9), QTime(8, 0, 0)).addSecs(count_ * 60);
    // Unique across every Maildir of the test run, as in a real store.
    static int delivered_in_process = 0;
    // The name reads seconds.M<counter>P<pid>.testhost; a message in cur adds ":2," and the flags,
    // so flags "S" give cur/<unique>:2,S.
    const QString unique = QString("%1.M%2P%3.testhost")
                               .arg(when.toSecsSinceEpoch())
                               .arg(++delivered_in_process)
                               .arg(QCoreApplication::applicationPid());
    const QString name = in_cur ? QString("cur/%1:2,%2").arg(unique, flags) : "new/" + unique;
    QFile file(dir_.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot deliver %s", qPrintable(name));
    file.close();
    // setFileTime works on an open file, and it is done after the content is closed so no later
    // write moves the time again.
    file.open(QIODevice::ReadWrite);
    file.setFileTime(when, QFileDevice::FileModificationTime);
    file.close();
    return unique;
}

QStringList Test_Maildir::Files() const
{
    QStringList files;
    for (const char* sub : {"cur", "new"}) {
        for (const QString& entry : QDir(dir_.filePath(sub)).entryList(QDir::Files))
            files << QString(sub) + "/" + entry;
    }
    files.sort();
    return files;
}

QString Test_Maildir::Path_Of(const QString& unique_name) const
{
    for (const QString& file : Files()) {
        // mid(4) drops the four-character "cur/" or "new/" prefix; a name in cur is matched by its
        // unique part before ":".
        const QString name = file.mid(4);
        if (name == unique_name || name.startsWith(unique_name + ":"))
            return dir_.filePath(file);
    }
    return QString();
}
