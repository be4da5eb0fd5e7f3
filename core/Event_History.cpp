/*
 * Writes and removes event-history rows and looks up rows written just before. Adding checks that
 * the contact exists, refuses a unique id already stored for that contact inside the transaction,
 * inserts, optionally marks the contact pending, commits, and only then announces the change
 * through Engine_Notices. Deletes make their row changes in one transaction and, after it commits,
 * remove files no row still names and, for events, the mail-store copy, with a
 * Mail_Store_Delete_Hold keeping the message id marked for the whole call. Look_Up and the deletes
 * show database failures in a message box; Add_Event_History and Find_Contact_By_Email let them
 * propagate.
 */
#include "core/Event_History.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include "core/Attachment_Store.h"
#include "core/Data_Access.h"
#include "core/Engine_Notifier.h"
#include "core/Outbox_Removal.h"
#include "core/Shared_Routines.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

const QString CRLF = "\r\n";

// what names the step and sql the statement that failed; both are joined to the error's
// description in an OK-only box.
void Show_Query_Error(const QString& what, const Program_Error& e, const QString& sql)
{
    Message_Box(what + e.Description() + CRLF + CRLF + "On query: " + sql, vbOKOnly);
}

// Runs a look-up statement; a failure is shown and counts as no row.
bool Query_Id(const QString& sql, const QVariantList& params, qint64* id)
{
    try {
        const QVariant value = Open_Database().Scalar(sql, params);
        *id = value.isNull() ? 0 : value.toLongLong();
        return true;
    } catch (const Database_Error& e) {
        // A failed look-up sets id to 0 and returns false, which makes Look_Up stop at once
        // instead of retrying.
        Show_Query_Error("Error on open temp record. msg: ", e, sql);
        *id = 0;
        return false;
    }
}

// A row written just now may not be visible yet: look again, one second
// apart, handling window messages meanwhile.
qint64 Look_Up(const QString& sql, const QVariantList& params, int tries)
{
    // Tries of 0 or less still query once.
    if (tries < 1)
        tries = 1;
    for (int attempt = 1; attempt <= tries; ++attempt) {
        qint64 id = 0;
        if (!Query_Id(sql, params, &id))
            return 0;
        if (id != 0)
            return id;
        // No pause after the last try: with tries 5, a row that is never found costs four pauses,
        // not five.
        if (attempt < tries)
            Time_Pause(1);
    }
    return 0;
}

// Deletes an owner's attachment rows in one transaction and, once that has
// committed, the files no row names any more, so a failure never leaves a row
// whose file is gone. A database failure is shown and nothing is deleted;
// the paths of files that could not be removed are added to Left.
void Delete_Owned_Files(const QString& what, const QString& select, const QString& remove,
                        const QVariantList& params, QStringList& Left)
{
    // sql follows the step under way, so the error box names the statement that failed.
    QString sql = select;
    try {
        Database db = Open_Database();
        QStringList files;
        {
            Database_Transaction transaction(db);
            // Paths are read inside the same transaction as the delete, so they are those of the
            // rows removed.
            for (const QSqlRecord& row : db.Select(select, params))
                files << Db_Text(row, row.fieldName(0));
            sql = remove;
            db.Execute(remove, params);
            transaction.Commit();
        }
        // Outside the transaction, so a rolled-back delete can never follow a removed file.
        Left << Remove_Unreferenced_Files(db, files);
    } catch (const Database_Error& e) {
        Show_Query_Error(what, e, sql);
    }
}

} // namespace

List_Row Event_List_Row(const QDateTime& Email_ID_Date, const QString& Event_Type,
                        const QString& EventSubject, const QString& Event_Unique_ID,
                        qint64 ContactID, bool Has_Attachments)
{
    List_Row row;
    // Example: unique id "abc" and contact 7 give the key "evtabc-:::-7".
    row.key = "evt" + Event_Unique_ID + "-:::-" + QString::number(ContactID);
    // An invalid date leaves the first column empty.
    row.texts << (Email_ID_Date.isValid() ? Email_ID_Date.toString("MM/dd/yy hh:mm:ss") : QString())
              << Event_Type << EventSubject;
    row.bold = {1, 2, 3};
    if (Has_Attachments)
        row.icon = "Clip";
    return row;
}

qint64 Add_Event_History(qint64 ContactID, const QDateTime& EventDate, const QString& Event_Product,
                         const QString& Event_Type, int Timeline_Step_Number, const QString& Sender,
                         const QString& EventSubject, const QString& EventMessage, bool EventRead,
                         const QDateTime& Email_ID_Date, const QString& Event_Unique_ID,
                         bool Mark_Pending, int Attachment_Count)
{
    // ID 0 never names a contact, so it is refused before the database is opened.
    if (ContactID == 0) {
        Message_Box("Cannot add event for this customer. The contact no longer exists!", vbOKOnly);
        return 0;
    }
    Database db = Open_Database();
    if (db.Scalar("SELECT ID FROM Contacts WHERE ID = ?", {ContactID}).isNull()) {
        Message_Box("Event history was not added to non-existent contact #: "
                        + QString::number(ContactID),
                    vbOKOnly);
        return 0;
    }

    const bool has_attachments = Attachment_Count > 0;
    qint64 id = 0;
    {
        Database_Transaction transaction(db);
        // One contact never holds two events of the same unique id.
        if (!db.Scalar("SELECT ID FROM Eventhistory WHERE ContactID = ? AND Event_Unique_ID = ? LIMIT 1",
                       {ContactID, Event_Unique_ID})
                 .isNull())
            return 0;
        // Has_Attachments stores only whether Attachment_Count is above 0, not the count itself.
        id = db.Insert(
            "INSERT INTO Eventhistory (ContactID, EventDate, Event_Product, Event_Type, "
            "Timeline_Step_Number, Sender, EventSubject, EventMessage, EventRead, Email_ID_Date, "
            "Event_Unique_ID, Has_Attachments) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {ContactID, EventDate, Event_Product, Event_Type, Timeline_Step_Number, Sender,
             EventSubject, EventMessage, EventRead, Email_ID_Date, Event_Unique_ID,
             has_attachments});
        if (Mark_Pending)
            db.Execute("UPDATE Contacts SET Pending_Events_To_Read = 1 WHERE ID = ?", {ContactID});
        transaction.Commit();
    }

    // Notices go out only after commit, so listeners never hear of an event the database does not
    // hold.
    if (Mark_Pending)
        Q_EMIT Engine_Notices().Contact_Pending_Changed(ContactID, true);
    Q_EMIT Engine_Notices().Event_Added(
        ContactID, Event_List_Row(Email_ID_Date, Event_Type, EventSubject, Event_Unique_ID, ContactID, has_attachments),
        EventDate);
    // Counted under the type, e.g. "Event History: Email" for the type "Email".
    Add_Stats("Event History: " + Event_Type, 1);
    return id;
}

// Dates compare with IS: a row stored without a date is found by a missing one.
qint64 Find_Event_History(qint64 ContactID, const QString& Event_Unique_ID,
                          const QDateTime& Email_ID_Date, int tries)
{
    // When several rows match, ORDER BY ID returns the oldest.
    return Look_Up("SELECT ID FROM Eventhistory WHERE ContactID = ? AND Event_Unique_ID = ? "
                   "AND Email_ID_Date IS ? ORDER BY ID LIMIT 1",
                   {ContactID, Event_Unique_ID, Email_ID_Date}, tries);
}

qint64 Find_New_Email(const QString& Email_Unique_ID, const QDateTime& Email_Received_Date, int tries)
{
    return Look_Up("SELECT ID FROM NewEmails WHERE Email_Received_Date IS ? AND Email_Unique_ID = ? "
                   "ORDER BY ID LIMIT 1",
                   {Email_Received_Date, Email_Unique_ID}, tries);
}

qint64 Find_Outbox_Email(qint64 Out_Contact_ID, const QString& ToEmail,
                         const QDateTime& Date_Sent_To_Outbox, int tries)
{
    return Look_Up("SELECT ID FROM Outbox WHERE Date_Sent_To_Outbox IS ? AND Out_Contact_ID = ? "
                   "AND ToEmail = ? ORDER BY ID LIMIT 1",
                   {Date_Sent_To_Outbox, Out_Contact_ID, ToEmail}, tries);
}

bool Delete_Event_History(qint64 ID, QStringList& Files_Left)
{
    const QString select = "SELECT ID, Event_Unique_ID FROM Eventhistory WHERE ID = ?";
    const QString remove_files = "DELETE FROM Attachments WHERE Link_ID = ? AND Link_Database = ?";
    const QString remove = "DELETE FROM Eventhistory WHERE ID = ?";
    QString what = "Error on open temp record. msg: ";
    QString sql = select;
    QString message_id;
    // Declared before the try, so the hold lasts through the mail-store delete below and ends when
    // the function returns, early returns included.
    Mail_Store_Delete_Hold deleting;
    try {
        Database db = Open_Database();
        const QSqlRecord row = db.Select_First(select, {ID});
        // A missing event counts as deleted: the result is true and nothing else runs.
        if (row.isEmpty())
            return true;
        message_id = Db_Text(row, "Event_Unique_ID");
        deleting.Add(message_id);
        QStringList files;
        {
            // The event and its attachment rows go together; whatever its
            // flag says, no attachment row outlives its event.
            Database_Transaction transaction(db);
            // what and sql are set before each step so the error box names the step that threw.
            what = "Error on Delete Attachments. msg: ";
            sql = remove_files;
            // Link_Database "E" marks rows owned by an event; the list this returns is what the
            // file step considers.
            files = Delete_Attachment_Rows(db, ID, "E");
            what = "Error on open temp record. msg: ";
            sql = remove;
            db.Execute(remove, {ID});
            transaction.Commit();
        }
        Files_Left << Remove_Unreferenced_Files(db, files);
    } catch (const Database_Error& e) {
        Show_Query_Error(what, e, sql);
        // Nothing committed, so the mail-store copy is kept as well.
        return false;
    }
    // Whatever the event's type: an id that names no stored message deletes nothing.
    Delete_Mapi_Message(message_id);
    return true;
}

bool Delete_Event_History(qint64 ID)
{
    QStringList left;
    const bool gone = Delete_Event_History(ID, left);
    // The files left are said in one box after the event is gone; the result tells only whether
    // the row went.
    Say_Files_Left("Error on Delete Attachments. msg: ", left);
    return gone;
}

void Delete_Event_Attachments(qint64 ID)
{
    QStringList left;
    // The same read, delete and file order as Delete_Event_History's attachment step, but the
    // event row stays.
    Delete_Owned_Files("Error on Delete Attachments. msg: ",
                       "SELECT Attachment_Path_Name FROM Attachments WHERE Link_ID = ? AND Link_Database = ?",
                       "DELETE FROM Attachments WHERE Link_ID = ? AND Link_Database = ?",
                       {ID, QString("E")}, left);
    Say_Files_Left("Error on Delete Attachments. msg: ", left);
}

void Delete_Outbox_Attachments(qint64 Outbox_ID)
{
    QStringList left;
    // Outbox attachment paths come from Attachment_Path, keyed by Outbox_ID alone.
    Delete_Owned_Files("Error on Delete Outbox Attachments. msg: ",
                       "SELECT Attachment_Path FROM Outbox_Attachments WHERE Outbox_ID = ?",
                       "DELETE FROM Outbox_Attachments WHERE Outbox_ID = ?", {Outbox_ID}, left);
    Say_Files_Left("Error on Delete Outbox Attachments. msg: ", left);
}

qint64 Find_Contact_By_Email(const QString& Email)
{
    // Checked first because an equality test with an empty address would match contacts stored
    // with none.
    if (Email.isEmpty())
        return 0;
    // Equality, not LIKE: "_" and "%" in an address are ordinary characters.
    const QVariant id = Open_Database().Scalar(
        "SELECT ID FROM Contacts WHERE Email = ? ORDER BY ID LIMIT 1", {Email});
    // ORDER BY makes the lowest ID win when several contacts share the address; no row gives 0.
    return id.isNull() ? 0 : id.toLongLong();
}
