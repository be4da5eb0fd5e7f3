/*
 * Posts an outgoing message or task as one Outbox row plus its attachment rows, and shows it in
 * the outbox or to-do list. Post_To_Outbox first copies each attachment beside the store, then
 * inserts the row and its attachment rows in one transaction. After that it records the new ID,
 * moves the copies in, announces the entry and pauses one second. Send_To_Outbox wraps it and
 * shows a failure in a message box. Last_Posted_Outbox_ID reads the ID kept in the Posting_State
 * object, which Reset sets back to zero.
 */
#include "core/Outbox_Posting.h"

#include <QFileInfo>

#include "core/Attachment_Store.h"
#include "core/Data_Access.h"
#include "core/Engine_Notifier.h"
#include "core/Field_Rules.h"
#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "core/Process_State.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

struct Posting_State {
    qint64 last_posted_id = 0;
    void Reset() { last_posted_id = 0; }
};

qint64& Last_Posted_ID()
{
    return Owned_State<Posting_State>().last_posted_id;
}

// Drops the milliseconds, so 10:15:30.742 is stored as 10:15:30. The stored moment then matches
// the list key and the equality lookups that later find the posting by its moment.
QDateTime To_The_Second(const QDateTime& value)
{
    QDateTime whole = value;
    whole.setTime(QTime(value.time().hour(), value.time().minute(), value.time().second()));
    return whole;
}

// True as soon as one attachment row names the entry; only the first match is fetched.
bool Has_Attachments(Database& db, qint64 outbox_id)
{
    return !db.Select_First("SELECT ID FROM Outbox_Attachments WHERE Outbox_ID = ?", {outbox_id})
                .isEmpty();
}

} // namespace

QString Make_Outbox_Key(const QString& ToEmail, const QDateTime& Date_Sent_To_Outbox)
{
    return "out" + ToEmail + Key_Separator + Key_Date_Text(Date_Sent_To_Outbox);
}

// Opens its own connection for the attachment lookup, so it can be called apart from any posting.
List_Row Outbox_List_Row(qint64 Outbox_ID, const QString& ToEmailName, const QString& ToEmail,
                         const QDateTime& Date_Sent_To_Outbox, const QString& Subject)
{
    Database db = Open_Database();
    List_Row row;
    row.key = Make_Outbox_Key(ToEmail, Date_Sent_To_Outbox);
    row.texts = QStringList{ToEmailName, ToEmail, Subject};
    row.icon = Has_Attachments(db, Outbox_ID) ? "Clip" : "Remove";
    return row;
}

qint64 Last_Posted_Outbox_ID()
{
    return Last_Posted_ID();
}

Outbox_Posting Post_To_Outbox(qint64 Contact_ID, const QString& ToEmail, const QString& ToEmailName,
                              const QString& Subject, const QString& Message, const QString& FromEmail,
                              const QString& FromEmailName, const QString& Product_Name, int Step_Number,
                              const QString& Event_Type, const QDateTime& Due_Date, int Lead_Time,
                              const QStringList& Attachments)
{
    Outbox_Posting posting;
    // The copies wait beside the store until their rows are stored: a program
    // ended in between leaves neither a row without its files nor a file
    // without its row (the next start clears the waiting room).
    QStringList copies;
    try {
        for (const QString& path : Attachments) {
            // A missing file throws before its copy is made; the copies made so far are dropped in
            // the catch below, since nothing is posted yet.
            if (!QFileInfo(path).isFile())
                throw File_Error("File not found: " + path);
            const QString copy = Attachment_Free_Name(path);
            Copy_To_Incoming(path, copy);
            copies << copy;
        }
        Database db = Open_Database();
        const QDateTime sent = To_The_Second(Now());
        qint64 id = 0;
        {
            Database_Transaction transaction(db);
            // The new row's ID comes from the insert itself: finding it again by
            // contact, address and second could pick another row of that second.
            id = db.Insert(
                "INSERT INTO Outbox (Out_Contact_ID, ToEmail, ToEmailName, Subject, Message, FromEmail, "
                "FromEmailName, Product_Name, Out_Timeline_Event_Number, Out_Event_Type, "
                "Date_To_Execute_Event, Date_Sent_To_Outbox, Lead_Time) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {Contact_ID, ToEmail, ToEmailName, Subject, Message, FromEmail, FromEmailName,
                 Product_Name, Step_Number, Event_Type, Due_Date, sent, Lead_Time});
            // copies and Attachments share their order, so index i pairs the stored copy's path
            // with the name of the file it came from.
            for (qsizetype i = 0; i < copies.size(); ++i)
                db.Insert("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) "
                          "VALUES (?, ?, ?)",
                          {id, copies.at(i), QFileInfo(Attachments.at(i)).fileName()});
            transaction.Commit();
        }
        // Set only after the commit: from here on the catch below keeps the copies, because their
        // rows exist.
        posting.Posted = true;
        Last_Posted_ID() = id;
        for (const QString& copy : std::as_const(copies)) {
            // Each move is tried alone, so one file that cannot move does not stop the others.
            try {
                Move_From_Incoming(copy);
            } catch (const File_Error&) {
                // Its row is stored: the copy moves in at the next start.
            }
        }

        if (Event_Type == "Email Out") {
            if (GlobalVariables::Outbox_List_Loaded)
                Q_EMIT Engine_Notices().Outbox_Row_Added(Outbox_List_Row(id, ToEmailName, ToEmail, sent, Subject));
        } else if (Event_Type == "Send Quote") {
            // A quote shows in the outbox once its send day has come, whether or not the list is
            // marked filled. With a due date on the 10th and a lead time of 3 the send day is the
            // 7th, and any moment after the start of the 7th shows it.
            if (Due_Date.addDays(-Lead_Time) < Now())
                Q_EMIT Engine_Notices().Outbox_Row_Added(Outbox_List_Row(id, ToEmailName, ToEmail, sent, Subject));
        } else if (Event_Type == "Call Out" || Event_Type == "To Do") {
            if (GlobalVariables::ToDo_List_Loaded) {
                QString name = ToEmailName;
                // The name is split at its first word: "Ann Marie Lee" gives first "Ann" and last
                // "Marie Lee".
                const QString first = Get_First_Word(name);
                const QString last = Get_After_First_Word(name);
                Add_ToDo_List_Item(Contact_ID, sent, first, last, Event_Type, Subject, Due_Date);
            }
        }
    } catch (const std::exception& e) {
        // A failure after the commit, such as in a list notice, leaves Posted true and keeps the
        // stored copies; the failure is still reported.
        if (!posting.Posted)
            for (const QString& copy : std::as_const(copies))
                Drop_Incoming(copy);
        posting.Failure = Error_Description(e);
        return posting;
    }
    // Reached only on success, so a failed posting returns without waiting.
    Time_Pause(1);
    return posting;
}

bool Send_To_Outbox(qint64 Contact_ID, const QString& ToEmail, const QString& ToEmailName,
                    const QString& Subject, const QString& Message, const QString& FromEmail,
                    const QString& FromEmailName, const QString& Product_Name, int Step_Number,
                    const QString& Event_Type, const QDateTime& Due_Date, int Lead_Time,
                    const QStringList& Attachments)
{
    const Outbox_Posting posting =
        Post_To_Outbox(Contact_ID, ToEmail, ToEmailName, Subject, Message, FromEmail, FromEmailName, Product_Name,
                       Step_Number, Event_Type, Due_Date, Lead_Time, Attachments);
    // Posted can be true while Failure is set, when a step after the commit threw; the box is
    // shown and true is returned.
    if (!posting.Failure.isEmpty())
        Message_Box("Error on Send to Outbox. Email: " + ToEmail + " Error: " + posting.Failure);
    return posting.Posted;
}
