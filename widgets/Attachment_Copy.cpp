/*
 * Saves a copy of a stored attachment where the user chooses. Save_Attachment_Copy asks for a
 * target, looks up the stored file's path in the Attachments table, and hands both to Copy_Over,
 * which writes through a QSaveFile so the target is replaced only by a complete copy.
 * Attachment_Occurrence turns a list row into the offset that query needs when several attachments
 * share one name.
 */
#include "widgets/Attachment_Copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlRecord>

#include "core/Data_Access.h"
#include "platform/Dialogs.h"

namespace {

// Copies Source to Target through a file beside it that takes Target's place
// only when whole: a file the user chose to replace stays as it was when
// the copy fails. Empty, or why it failed.
QString Copy_Over(const QString& Source, const QString& Target)
{
    const QString unreadable = "The stored file " + QDir::toNativeSeparators(Source) + " cannot be read: ";
    QFile in(Source);
    if (!QFileInfo::exists(Source))
        return unreadable + "it is missing.";
    if (!QFileInfo(Source).isFile())
        return unreadable + "it is not a file.";
    if (!in.open(QIODevice::ReadOnly))
        return unreadable + in.errorString();
    QSaveFile out(Target);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    while (!in.atEnd()) {
        // Reads in blocks of 1 MiB, so a large attachment is never held whole in memory.
        const QByteArray block = in.read(1 << 20);
        // An empty block with no error is simply the end; with a read error the partial copy is
        // dropped and the target keeps its old content.
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return unreadable + in.errorString();
        }
        // A failed write fails the commit.
        if (out.write(block) != block.size())
            break;
    }
    if (!out.commit())
        return out.errorString();
    return QString();
}

} // namespace

int Attachment_Occurrence(const QStringList& Entries, int Row)
{
    if (Row < 0 || Row >= Entries.size())
        return 0;
    // Counts earlier entries with the same text: for {"a.pdf", "b.pdf", "a.pdf"}, row 2 gives 1,
    // row 0 gives 0, and a row out of range gives 0.
    return int(Entries.mid(0, Row).count(Entries.at(Row)));
}

void Save_Attachment_Copy(qint64 Link_ID, const QString& Link_Database, const QString& Name,
                          int Occurrence)
{
    const QString ext = QFileInfo(Name).suffix();
    const QString filter =
        (ext.isEmpty() ? QString() : QString("(*.%1) (*.%1);;").arg(ext)) + "All Files (*.*) (*)";
    const QString target = Save_File_Dialog("Save Attachment", filter, Name);
    if (target.isEmpty())
        return;
    QSqlRecord row;
    try {
        // ORDER BY rowid with OFFSET picks the Occurrence-th row of that name, so occurrence 1 is
        // the second stored "a.pdf"; COLLATE BINARY matches the name case-sensitively, and a
        // negative occurrence counts as 0.
        row = Open_Database().Select_First(
            "SELECT Attachment_Path_Name FROM Attachments WHERE Link_ID = ? AND Link_Database = ? "
            "AND Attachment_Final_Name = ? COLLATE BINARY ORDER BY rowid LIMIT 1 OFFSET ?",
            {Link_ID, Link_Database, Name, qMax(Occurrence, 0)});
    } catch (const Database_Error& e) {
        Message_Box("Error on Save Attachment: " + e.Description());
        return;
    }
    // No stored row of that name and occurrence: nothing is copied and nothing is said.
    if (row.isEmpty())
        return;
    const QString source = Db_Text(row, "Attachment_Path_Name");
    // A target that resolves to the stored file itself is left untouched rather than copied onto
    // itself.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
        return;
    const QString reason = Copy_Over(source, target);
    // A failed copy is no silent success.
    if (!reason.isEmpty())
        Message_Box("Error on Save Attachment: " + Name + " could not be saved as " + target + ". " + reason);
}
