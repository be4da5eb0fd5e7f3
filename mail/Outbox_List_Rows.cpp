/*
 * Tells listeners that an outbox row left the list, by its key, and hands an outbox entry's
 * attachment rows over to an event in one transaction, leaving the files themselves where they
 * are.
 */
#include "mail/Outbox_List_Rows.h"

#include <QSqlRecord>

#include "core/Data_Access.h"
#include "core/Engine_Notifier.h"

void Remove_Outbox_List_Item(const QString& ToEmail, const QDateTime& Date_Sent_To_Outbox)
{
    Q_EMIT Engine_Notices().Outbox_Row_Gone(Make_Outbox_Key(ToEmail, Date_Sent_To_Outbox));
}

int Move_Outbox_Attachments_To_Event(qint64 Outbox_ID, qint64 Event_ID)
{
    Database db = Open_Database();
    const QList<QSqlRecord> files = db.Select(
        "SELECT Attachment_Path, Attachment_Name FROM Outbox_Attachments WHERE Outbox_ID = ? "
        "ORDER BY ID",
        {Outbox_ID});
    // With no attachment rows it returns 0 at once and opens no transaction.
    if (files.isEmpty())
        return 0;
    Database_Transaction transaction(db);
    for (const QSqlRecord& file : files)
        db.Execute("INSERT INTO Attachments (Link_ID, Link_Database, Attachment_Path_Name, "
                   "Attachment_Final_Name) VALUES (?, 'E', ?, ?)",
                   {Event_ID, file.value("Attachment_Path"), file.value("Attachment_Name")});
    // The delete runs only after every insert and inside the same transaction, so any failure
    // leaves the outbox rows in place.
    db.Execute("DELETE FROM Outbox_Attachments WHERE Outbox_ID = ?", {Outbox_ID});
    transaction.Commit();
    return files.size();
}
