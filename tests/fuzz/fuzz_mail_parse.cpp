// libFuzzer target: any bytes as a message file of the mail store, read by
// the parse the intake uses (its attachments written into a folder emptied
// after each input), and as HTML made into text. It looks for crashes and
// undefined behaviour, and aborts when a reading breaks what it must hold:
// every attachment a regular file of a plain, short name inside its folder,
// nothing else written, the text with CR LF line ends only, the HTML's text
// no longer than the HTML.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/Mail_Parse.h"
#include "platform/MAPI.h"

namespace {

// Says which invariant broke, then ends the run as a finding.
void Require(bool condition, const char* what)
{
    if (condition)
        return;
    fprintf(stderr, "broken: %s\n", what);
    abort();
}
#define REQUIRE(condition) Require((condition), #condition)

// The longest name in bytes that an attachment's copy may have.
constexpr qsizetype Name_Limit = 200;

bool Crlf_Only(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '\n' && (i == 0 || text.at(i - 1) != '\r'))
            return false;
        if (text.at(i) == '\r' && (i + 1 == text.size() || text.at(i + 1) != '\n'))
            return false;
    }
    return true;
}

bool Plain_Name(const QString& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains(QChar(0))
        && QFile::encodeName(name).size() <= Name_Limit;
}

// Every file and folder below root, as paths.
QStringList Everything_In(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

struct Folders {
    QTemporaryDir root;
    QString message = root.filePath("store/message");
    QString attachments = root.filePath("attachments");
    Folders()
    {
        REQUIRE(root.isValid() && QDir().mkpath(root.filePath("store")) && QDir().mkpath(attachments));
        Init_GMime();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Removed when the run ends (not after a finding: what it wrote stays to be looked at).
    static Folders made;
    Folders* folders = &made;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(folders->message);
        REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }

    // Only a file that cannot be read may fail, and this one can.
    Mail_Content mail;
    try {
        mail = Parse_Mail_File(folders->message, "fuzz", folders->attachments + "/part");
    } catch (...) {
        REQUIRE(false);
    }
    REQUIRE(Crlf_Only(mail.Text) && !mail.Text.isNull());

    const QString inside = QFileInfo(folders->attachments).canonicalFilePath() + "/";
    QSet<QString> expected;
    for (int i = 0; i < mail.Attachments.size(); ++i) {
        const Mail_Attachment& attachment = mail.Attachments.at(i);
        REQUIRE(Plain_Name(attachment.Name));
        const QString folder = folders->attachments + "/part-" + QString::number(i);
        expected.insert(folder);
        if (!attachment.Error.isEmpty())
            continue;
        REQUIRE(attachment.Written == folder + "/" + attachment.Name);
        const QFileInfo copy(attachment.Written);
        REQUIRE(copy.isFile() && !copy.isSymLink() && copy.fileName() == attachment.Name);
        REQUIRE(copy.canonicalFilePath().startsWith(inside));
        expected.insert(attachment.Written);
    }
    // Nothing but the copies and their folders, nothing beside the message.
    for (const QString& path : Everything_In(folders->attachments))
        REQUIRE(expected.contains(path));
    REQUIRE(Everything_In(folders->root.filePath("store")) == QStringList{folders->message});
    QDir(folders->attachments).removeRecursively();
    REQUIRE(QDir().mkpath(folders->attachments));

    const QString html = QString::fromUtf8(bytes);
    REQUIRE(Html_To_Text(html).size() <= html.size());
    return 0;
}
