/*
 * Deletes either a contact's event history or the contact itself, with its events and, on request,
 * its outbox entries. The work runs in two phases. Rows change inside one transaction, and
 * attachment files and stored mail messages are removed only after it commits. Events_Removal
 * gathers the attachment paths and message ids while deleting rows, and its Finish removes them
 * later. Outbox_Entries_Removal is used the same way for the outbox.
 */
#include "core/Contact_Removal.h"

#include <QSqlRecord>
#include <QStringList>
#include <optional>

#include "core/Data_Access.h"
#include "core/Outbox_Removal.h"
#include "core/Shared_Routines.h"

namespace {

// The events' rows and attachment rows, deleted through the caller's
// transaction; what is to go after it commits is kept.
struct Events_Removal {
    QStringList files;
    QStringList message_ids;
    Mail_Store_Delete_Hold deleting;
    int count = 0;

    Events_Removal(Database& db, qint64 ContactID)
    {
        const QList<QSqlRecord> events =
            db.Select("SELECT ID, Event_Unique_ID FROM Eventhistory WHERE ContactID = ? ORDER BY ID", {ContactID});
        // Each event's attachment paths are read and its attachment rows deleted one event at a
        // time. The event rows themselves go in one statement after the loop.
        for (const QSqlRecord& event : events) {
            const QVariant id = event.value("ID");
            for (const QSqlRecord& file :
                 db.Select("SELECT Attachment_Path_Name FROM Attachments WHERE Link_ID = ? AND Link_Database = ?",
                           {id, QString("E")}))
                files << Db_Text(file, "Attachment_Path_Name");
            db.Execute("DELETE FROM Attachments WHERE Link_ID = ? AND Link_Database = ?", {id, QString("E")});
            message_ids << Db_Text(event, "Event_Unique_ID");
            deleting.Add(message_ids.last());
        }
        db.Execute("DELETE FROM Eventhistory WHERE ContactID = ?", {ContactID});
        // The count is taken from the events read before deletion, so it is 0 for a contact
        // without events.
        count = int(events.size());
    }

    QStringList Finish(Database& db) const
    {
        const QStringList failed = Remove_Unreferenced_Files(db, files);
        // An id that names no stored message deletes nothing.
        for (const QString& id : message_ids)
            if (!id.isEmpty())
                Delete_Mapi_Message(id);
        return failed;
    }
};

} // namespace

int Erase_Contact_History(qint64 ContactID)
{
    Database db = Open_Database();
    // std::optional lets the removal be built inside the transaction's scope and still be used
    // after the commit.
    std::optional<Events_Removal> events;
    {
        Database_Transaction transaction(db);
        events.emplace(db, ContactID);
        db.Execute("UPDATE Contacts SET Pending_Events_To_Read = 0 WHERE ID = ?", {ContactID});
        transaction.Commit();
    }
    Report_Files_Left(events->Finish(db));
    return events->count;
}

Contact_Removed Delete_Contact_Records(qint64 ContactID, const QString& Junk_Address, bool With_Outbox)
{
    Database db = Open_Database();
    std::optional<Events_Removal> events;
    std::optional<Outbox_Entries_Removal> outbox;
    {
        Database_Transaction transaction(db);
        // The junk-list entry, the contact row, its events and, when asked, its outbox rows all
        // change within this one transaction.
        Put_On_Junk_List(db, Junk_Address);
        db.Execute("DELETE FROM Contacts WHERE ID = ?", {ContactID});
        events.emplace(db, ContactID);
        if (With_Outbox)
            outbox.emplace(db, "Out_Contact_ID = ?", QVariantList{ContactID});
        transaction.Commit();
    }
    QStringList failed = events->Finish(db);
    if (outbox)
        failed << outbox->Finish();
    Report_Files_Left(failed);
    // The outbox count is 0 when With_Outbox is false.
    return {events->count, outbox ? outbox->Count() : 0};
}

int Contact_Outbox_Entry_Count(qint64 ContactID)
{
    return Open_Database().Scalar("SELECT count(*) FROM Outbox WHERE Out_Contact_ID = ?", {ContactID}).toInt();
}
