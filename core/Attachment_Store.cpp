/*
 * Keeps copies of attached files in the Attachments folder under the program folder, with their
 * rows in Attachments or Outbox_Attachments. Adding works in steps: a free name is chosen, the
 * source is copied into ".incoming" under that name, the row is inserted, and the copy is then
 * renamed into the store. A failing step drops the waiting copy. Finish_Incoming_Attachments
 * settles copies left in ".incoming" by asking whether a row names their target. Deleting removes
 * rows first, then hands their paths to Remove_Unreferenced_Files and whatever that returns to
 * Report_Files_Left.
 */
#include "core/Attachment_Store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <functional>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/Outbox_Removal.h"
#include "platform/Dialogs.h"

namespace {

// Only Target's file name is kept, so ".../Attachments/a.pdf" waits as
// ".../Attachments/.incoming/a.pdf".
QString Incoming_Path(const QString& Target)
{
    return Attachment_Incoming_Folder() + QFileInfo(Target).fileName();
}

// The record callback gets the open connection, the target path in the store and the source's bare
// file name. The function returns true only when the copy, the row and the final move all
// succeeded. A Program_Error from any step is shown after failure_text.
bool Copy_And_Record(const QString& failure_text, const QString& Source_Path,
                     const std::function<void(Database&, const QString& copy, const QString& name)>& record)
{
    QString copy;
    try {
        if (!QFileInfo(Source_Path).isFile())
            throw File_Error("File not found: " + Source_Path);
        // copy is set before Copy_To_Incoming, so a failed copy also reaches Drop_Incoming;
        // removing a waiting file that is not there does nothing.
        copy = Attachment_Free_Name(Source_Path);
        Copy_To_Incoming(Source_Path, copy);
        Database db = Open_Database();
        record(db, copy, QFileInfo(Source_Path).fileName());
        Move_From_Incoming(copy);
        return true;
    } catch (const Program_Error& e) {
        // A copy without its row would lie in the store for ever.
        if (!copy.isEmpty())
            Drop_Incoming(copy);
        Message_Box(failure_text + e.Description(), vbOKOnly);
    }
    return false;
}

} // namespace

QString Attachments_Folder()
{
    return GlobalVariables::Program_Folder + "Attachments/";
}

QString Attachment_Free_Name(const QString& Source_Path)
{
    const QString folder = Attachments_Folder();
    const QString name = QFileInfo(Source_Path).fileName();
    QString candidate = folder + name;
    // A name is taken when it exists in the store or waits in ".incoming". For example, with
    // "a.pdf" taken, the next tried is "0a.pdf", then "1a.pdf", and so on.
    for (qint64 counter = 0; Attachment_Name_Taken(candidate); ++counter)
        candidate = folder + QString::number(counter) + name;
    return candidate;
}

QString Attachment_Incoming_Folder()
{
    return Attachments_Folder() + ".incoming/";
}

bool Attachment_Name_Taken(const QString& Path)
{
    // Both places are checked so that a name waiting for its row is not handed out a second time.
    return QFileInfo::exists(Path) || QFileInfo::exists(Incoming_Path(Path));
}

// The waiting place of Target, its folder made.
QString Make_Incoming_Path(const QString& Target)
{
    const QString folder = Attachment_Incoming_Folder();
    // mkpath also returns true when the folder already exists.
    if (!QDir().mkpath(folder))
        throw File_Error("Cannot make the folder " + folder + ".");
    return Incoming_Path(Target);
}

void Copy_To_Incoming(const QString& Source, const QString& Target)
{
    QFile source(Source);
    // QFile::copy never overwrites, so a file already waiting under that name makes this throw.
    if (!source.copy(Make_Incoming_Path(Target)))
        throw File_Error("Cannot copy " + QFileInfo(Source).fileName() + ": " + source.errorString());
}

void Move_To_Incoming(const QString& Source, const QString& Target)
{
    QFile source(Source);
    // Across file systems this copies and removes the source.
    if (!source.rename(Make_Incoming_Path(Target)))
        throw File_Error("Cannot move " + QFileInfo(Source).fileName() + ": " + source.errorString());
}

void Move_From_Incoming(const QString& Target)
{
    QFile copy(Incoming_Path(Target));
    // QFile::rename does not replace an existing Target, so a name taken meanwhile makes this
    // throw.
    if (!copy.rename(Target))
        throw File_Error("Cannot move " + QFileInfo(Target).fileName() + " into " + Attachments_Folder() + ": "
                         + copy.errorString());
}

void Drop_Incoming(const QString& Target)
{
    QFile::remove(Incoming_Path(Target));
}

void Finish_Incoming_Attachments()
{
    const QDir incoming(Attachment_Incoming_Folder());
    if (!incoming.exists())
        return;
    // Hidden and system files are listed too, so files whose names begin with a dot are settled as
    // well.
    const QStringList waiting = incoming.entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (!waiting.isEmpty()) {
        Database db = Open_Database();
        for (const QString& name : waiting) {
            const QString target = Attachments_Folder() + name;
            // A waiting copy is kept only when its target is still free in the store and a row
            // already names that path. Every other copy is deleted.
            const bool recorded = !QFileInfo::exists(target) && Attachment_Path_In_Use(db, target);
            // A copy whose row is stored and that cannot move now is tried again next time.
            if (!recorded)
                QFile::remove(incoming.filePath(name));
            else
                QFile::rename(incoming.filePath(name), target);
        }
    }
    // rmdir removes only an empty folder, so copies that could not be moved keep ".incoming" in
    // place for the next call.
    QDir().rmdir(incoming.path());
}

bool Copy_File_To_Event_Attachments(qint64 Event_ID, const QString& Source_Path)
{
    return Copy_And_Record(
        "Error on Add Attachment. msg: ", Source_Path,
        [Event_ID](Database& db, const QString& copy, const QString& name) {
            // "E" marks the owner as an event. The source's own file name becomes
            // Attachment_Final_Name, while the stored path may carry a number in front.
            db.Insert("INSERT INTO Attachments (Link_ID, Link_Database, Attachment_Path_Name, "
                      "Attachment_Final_Name) VALUES (?, ?, ?, ?)",
                      {Event_ID, QString("E"), copy, name});
        });
}

bool Copy_File_To_Outbox_Attachments(qint64 Outbox_ID, const QString& Source_Path)
{
    return Copy_And_Record(
        "Error on Add Outbox Attachment. msg: ", Source_Path,
        [Outbox_ID](Database& db, const QString& copy, const QString& name) {
            db.Insert("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) "
                      "VALUES (?, ?, ?)",
                      {Outbox_ID, copy, name});
        });
}

void Delete_One_Attachment(qint64 Link_ID, const QString& Link_Database,
                           const QString& Attachment_Final_Name, int Occurrence)
{
    Database db = Open_Database();
    // Rows are ordered by rowid, and OFFSET skips Occurrence of them; a negative value counts as
    // 0. For example, with two rows named "a.pdf", Occurrence 1 selects the second. COLLATE BINARY
    // keeps "A.pdf" and "a.pdf" apart.
    const QSqlRecord row = db.Select_First(
        "SELECT rowid, Attachment_Path_Name FROM Attachments WHERE Link_ID = ? AND Link_Database = ? "
        "AND Attachment_Final_Name = ? COLLATE BINARY ORDER BY rowid LIMIT 1 OFFSET ?",
        {Link_ID, Link_Database, Attachment_Final_Name, qMax(Occurrence, 0)});
    if (row.isEmpty()) {
        Message_Box("Could not find Attachment: " + Attachment_Final_Name, vbOKOnly);
        return;
    }
    // The row first: a row whose file is gone would be listed for ever.
    db.Execute("DELETE FROM Attachments WHERE rowid = ?", {row.value(0)});
    Report_Files_Left(Remove_Unreferenced_Files(db, {Db_Text(row, "Attachment_Path_Name")}));
}

// Opens no transaction of its own; the paths are read before the rows are deleted, in rowid order.
QStringList Delete_Attachment_Rows(Database& db, qint64 Link_ID, const QString& Link_Database)
{
    QStringList files;
    for (const QSqlRecord& row :
         db.Select("SELECT Attachment_Path_Name FROM Attachments WHERE Link_ID = ? AND Link_Database = ? "
                   "ORDER BY rowid",
                   {Link_ID, Link_Database}))
        files << Db_Text(row, "Attachment_Path_Name");
    db.Execute("DELETE FROM Attachments WHERE Link_ID = ? AND Link_Database = ?", {Link_ID, Link_Database});
    return files;
}

void Delete_All_Attachments(qint64 Link_ID, const QString& Link_Database)
{
    Database db = Open_Database();
    QStringList files;
    {
        // The rows go in one transaction, and the files are handled only after it commits.
        Database_Transaction transaction(db);
        files = Delete_Attachment_Rows(db, Link_ID, Link_Database);
        transaction.Commit();
    }
    Report_Files_Left(Remove_Unreferenced_Files(db, files));
}
