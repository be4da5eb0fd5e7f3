/*
 * Removes outbox entries unsent in two phases. The constructor reads the matching rows and their
 * attachment paths and deletes both kinds of row through the caller's connection, inside the
 * caller's transaction. Finish, called once that has committed, deletes the files no row names any
 * more and announces each entry's removal. Delete_Entries runs one removal in its own transaction;
 * Delete_Outbox_Entries runs one per entry in a shared transaction and finishes them all before
 * reporting any file left behind.
 */
#include "core/Outbox_Removal.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <list>
#include <optional>

#include "core/Data_Access.h"
#include "core/Engine_Notifier.h"
#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "core/Outbox_Posting.h"
#include "platform/Dialogs.h"

Outbox_Entries_Removal::Outbox_Entries_Removal(Database& db, const QString& Where, const QVariantList& Values)
    : db_(db)
{
    // Where is spliced into the statement as SQL and Values bind its placeholders; rows come in ID
    // order, so Finish announces them in posting order.
    rows_ = db_.Select("SELECT ID, Out_Contact_ID, Out_Event_Type, ToEmail, Date_Sent_To_Outbox FROM Outbox WHERE "
                           + Where + " ORDER BY ID",
                       Values);
    for (const QSqlRecord& row : std::as_const(rows_)) {
        const QVariant id = row.value("ID");
        // A path named by several rows is collected more than once; the later check finds the file
        // gone and skips it.
        for (const QSqlRecord& file :
             db_.Select("SELECT Attachment_Path FROM Outbox_Attachments WHERE Outbox_ID = ?", {id}))
            files_ << Db_Text(file, "Attachment_Path");
        db_.Execute("DELETE FROM Outbox_Attachments WHERE Outbox_ID = ?", {id});
        db_.Execute("DELETE FROM Outbox WHERE ID = ?", {id});
    }
}

QStringList Outbox_Entries_Removal::Finish()
{
    // Files go before the notices; the paths that stayed are returned, not thrown.
    const QStringList failed = Remove_Unreferenced_Files(db_, files_);
    for (const QSqlRecord& row : std::as_const(rows_)) {
        const QString type = Db_Text(row, "Out_Event_Type");
        const QDateTime sent = Db_To_Date(row.value("Date_Sent_To_Outbox"));
        // Call and to-do entries live in the to-do list, keyed by contact and moment; every other
        // type sits in the outbox list under the key Make_Outbox_Key rebuilds.
        if (type == "Call Out" || type == "To Do") {
            if (GlobalVariables::ToDo_List_Loaded)
                Remove_ToDo_List_Item(row.value("Out_Contact_ID").toLongLong(), sent);
        } else if (GlobalVariables::Outbox_List_Loaded) {
            Q_EMIT Engine_Notices().Outbox_Row_Gone(Make_Outbox_Key(Db_Text(row, "ToEmail"), sent));
        }
        // Sent for each removed row whatever the list flags say.
        Q_EMIT Engine_Notices().Outbox_Entry_Gone(row.value("ID").toLongLong());
    }
    return failed;
}

bool Attachment_Path_In_Use(Database& db, const QString& Path)
{
    // Byte for byte: the columns compare without case, while the store's
    // names are told apart by case, so report.pdf and Report.pdf are two files.
    return db
        .Scalar("SELECT EXISTS (SELECT 1 FROM Attachments WHERE Attachment_Path_Name = ? COLLATE BINARY) "
                "OR EXISTS (SELECT 1 FROM Outbox_Attachments WHERE Attachment_Path = ? COLLATE BINARY)",
                {Path, Path})
        .toBool();
}

QStringList Remove_Unreferenced_Files(Database& db, const QStringList& Paths)
{
    QStringList failed;
    for (const QString& path : Paths) {
        // Empty paths and files already gone are skipped and not counted as failures.
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        try {
            if (Attachment_Path_In_Use(db, path))
                continue;
        } catch (const Database_Error&) {
            // The rows are gone already: a file that cannot be looked up stays, named.
            failed << path;
            continue;
        }
        QFile file(path);
        // Owner read and write are added first, so a read-only file can still be removed.
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
        if (!file.remove())
            failed << path;
    }
    return failed;
}

void Report_Files_Left(const QStringList& Paths)
{
    if (!Paths.isEmpty())
        throw File_Error("Could not delete " + Paths.join(", "));
}

void Say_Files_Left(const QString& Operation, const QStringList& Paths)
{
    try {
        Report_Files_Left(Paths);
    } catch (const File_Error& e) {
        // The File_Error's description follows the operation's text in one OK-only box.
        Message_Box(Operation + e.Description(), vbOKOnly);
    }
}

namespace {

int Delete_Entries(const QString& where, const QVariantList& values)
{
    Database db = Open_Database();
    // Held in an optional, because it must be built inside the transaction's scope and used after
    // the commit.
    std::optional<Outbox_Entries_Removal> removal;
    {
        // The rows go together; the files only once their rows are gone, so a
        // failure never leaves a row whose file is missing.
        Database_Transaction transaction(db);
        removal.emplace(db, where, values);
        transaction.Commit();
    }
    // With no matching row, Finish is skipped and no notice is sent.
    if (removal->Count() == 0)
        return 0;
    removal->Finish();
    return removal->Count();
}

} // namespace

int Delete_Contact_Outbox_Entries(qint64 Out_Contact_ID)
{
    return Delete_Entries("Out_Contact_ID = ?", {Out_Contact_ID});
}

int Delete_Outbox_Entries_Posted(qint64 Out_Contact_ID, const QDateTime& Date_Sent_To_Outbox)
{
    return Delete_Entries("Out_Contact_ID = ? AND Date_Sent_To_Outbox = ?", {Out_Contact_ID, Date_Sent_To_Outbox});
}

int Delete_Outbox_Entries(const QList<Outbox_Entry>& Entries, const QString& Condition)
{
    Database db = Open_Database();
    // Condition is wrapped in parentheses so an OR inside it cannot widen the address and moment
    // match. For example, "A OR B" gives "ToEmail = ? AND Date_Sent_To_Outbox = ? AND (A OR B)".
    const QString where =
        "ToEmail = ? AND Date_Sent_To_Outbox = ?" + (Condition.isEmpty() ? QString() : " AND (" + Condition + ")");
    // The list keeps each removal where it was built while more are added.
    std::list<Outbox_Entries_Removal> removals;
    {
        Database_Transaction transaction(db);
        for (const Outbox_Entry& entry : Entries)
            removals.emplace_back(db, where, QVariantList{entry.ToEmail, entry.Date_Sent_To_Outbox});
        transaction.Commit();
    }
    int count = 0;
    QStringList failed;
    // Every removal finishes before anything is thrown, so all list rows go even when some file
    // stays.
    for (Outbox_Entries_Removal& removal : removals) {
        failed << removal.Finish();
        count += removal.Count();
    }
    Report_Files_Left(failed);
    return count;
}
