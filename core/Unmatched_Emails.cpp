#include "core/Unmatched_Emails.h"

#include <QElapsedTimer>

#include "core/Attachment_Store.h"
#include "core/Data_Access.h"
#include "core/Event_History.h"
#include "core/Field_Rules.h"
#include "core/List_Rows.h"
#include "core/Outbox_Removal.h"
#include "core/Report_Document.h"
#include "core/Shared_Routines.h"
#include "platform/Clock.h"
#include "platform/Report_Preview.h"

namespace {

const char* const Shown_Email =
    "SELECT * FROM NewEmails WHERE Email_Unique_ID = ? AND Email_Received_Date = ? ORDER BY ID";

// One e-mail with its stored files, its list row and its copy in the mail
// store: its rows go in one transaction, the files only once that has
// committed (the paths of those that could not be removed are added to
// Files_Left). The rows were read before the deletes of the others, which
// let the user act meanwhile: an e-mail no longer in the table (converted to
// a contact, deleted) is left alone, its message too.
void Delete_Email_Row(Database& db, const QSqlRecord& row, QStringList& Files_Left)
{
    const qint64 id = row.value("ID").toLongLong();
    const QString unique_id = Db_Text(row, "Email_Unique_ID");
    QStringList files;
    {
        Database_Transaction transaction(db);
        if (db.Execute("DELETE FROM NewEmails WHERE ID = ?", {id}) == 0)
            return;
        files = Delete_Attachment_Rows(db, id, "U");
        transaction.Commit();
    }
    Files_Left << Remove_Unreferenced_Files(db, files);
    Remove_Unmatched_List_Item(Db_To_Date(row.value("Email_Received_Date")), unique_id);
    Delete_Mapi_Message(unique_id);
}

void Delete_Email_Rows(const QString& where, const QVariantList& params, QStringList* Files_Left)
{
    Database db = Open_Database();
    const QList<QSqlRecord> rows =
        db.Select("SELECT ID, Email_Unique_ID, Email_Received_Date FROM NewEmails " + where + " ORDER BY ID", params);
    Mail_Store_Delete_Hold deleting;
    for (const QSqlRecord& row : rows)
        deleting.Add(Db_Text(row, "Email_Unique_ID"));
    QStringList files_left;
    QElapsedTimer since_events;
    for (const QSqlRecord& row : rows) {
        // Exit: the e-mails not come to stay, whole.
        if (Program_Ending())
            break;
        Delete_Email_Row(db, row, files_left);
        // The store is looked into aside only when it changed: e-mails whose
        // messages are gone from it would otherwise hold the window. Not after
        // every row: a long list would be laid out again each time.
        if (!since_events.isValid() || since_events.hasExpired(40)) {
            Let_Events_Run();
            since_events.start();
        }
    }
    if (Files_Left)
        *Files_Left << files_left;
    else
        Report_Files_Left(files_left);
}

QString Shown_Date(const QVariant& value)
{
    const QDateTime date = Db_To_Date(value);
    return date.isValid() ? date.toString("MM/dd/yyyy hh:mm:ss") : value.toString();
}

} // namespace

Unmatched_Conversion Convert_Unmatched_Email_To_Contact(const QString& Email_Unique_ID,
                                                        const QDateTime& Email_Received_Date)
{
    Unmatched_Conversion result;
    Database db = Open_Database();
    const QSqlRecord shown = db.Select_First(Shown_Email, {Email_Unique_ID, Email_Received_Date});
    if (shown.isEmpty())
        return result;
    const QString stored_from = Db_Text(shown, "Email_From");
    const QString address = stored_from.trimmed();
    if (address.isEmpty()) {
        // No contact can be found or made by its address.
        result.Result = Unmatched_Conversion::Outcome::No_Sender_Address;
        return result;
    }
    result.Result = Unmatched_Conversion::Outcome::Converted;

    // Found or made in one transaction: a contact of that address stored
    // meanwhile by other work (a lead file's writer) is found, not made twice.
    Database_Transaction find_or_make(db);
    result.Contact_ID = Find_Contact_By_Email(address);
    QVariant first_name;   // unset for a one-word name
    QString last_name;
    if (result.Contact_ID == 0) {
        QString name = Db_Text(shown, "Email_From_Name");
        const QString after_first = Get_After_First_Word(name);
        last_name = name;
        if (!after_first.isEmpty()) {
            first_name = Get_First_Word(name);
            last_name = after_first;
        }
        const QDateTime received = Db_To_Date(shown.value("Email_Received_Date"));
        result.Contact_ID = db.Insert(
            "INSERT INTO Contacts (FirstName, LastName, Email, Contact_Received_Date, Workflow_Start_Date, "
            "Pending_Events_To_Read, New_Contact) VALUES (?, ?, ?, ?, ?, 1, 1)",
            {first_name, last_name, address, received, received});
        result.Contact_Created = true;
    }
    find_or_make.Commit();
    if (result.Contact_Created)
        Add_Contact_List_Item(result.Contact_ID, first_name, last_name, QString(), QString(), QString(), true,
                              true, address);

    const QList<QSqlRecord> emails = db.Select(
        "SELECT ID, Email_From, Email_Subject, Email_Message, Email_Received_Date, Email_Unique_ID FROM NewEmails "
        "WHERE Email_From = ? ORDER BY ID",
        {stored_from});
    for (const QSqlRecord& email : emails) {
        const qint64 id = email.value("ID").toLongLong();
        const QString unique_id = Db_Text(email, "Email_Unique_ID");
        const QDateTime received = Db_To_Date(email.value("Email_Received_Date"));
        try {
            Database_Transaction transaction(db);
            const int files =
                db.Scalar("SELECT count(*) FROM Attachments WHERE Link_ID = ? AND Link_Database = 'U'", {id})
                    .toInt();
            // Each keeps its own sender, as the intake files one.
            const qint64 event = Add_Event_History(result.Contact_ID, Now(), QString(), "Email Convert", 0,
                                                   Db_Text(email, "Email_From"),
                                                   Db_Text(email, "Email_Subject"), Db_Text(email, "Email_Message"),
                                                   false, received, unique_id, true, files > 0 ? 1 : 0);
            if (event == 0)
                throw Database_Error("The contact's history holds this e-mail already.");
            // The files stay where they are; only their owner changes.
            db.Execute("UPDATE Attachments SET Link_ID = ?, Link_Database = 'E' "
                       "WHERE Link_ID = ? AND Link_Database = 'U'",
                       {event, id});
            db.Execute("DELETE FROM NewEmails WHERE ID = ?", {id});
            transaction.Commit();
        } catch (const Program_Error& e) {
            ++result.Not_Filed;
            if (result.Failure.isEmpty())
                result.Failure = e.Description();
            continue;
        }
        ++result.Filed;
        Remove_Unmatched_List_Item(received, unique_id);
    }
    return result;
}

void Delete_Unmatched_Email(const QString& Email_Unique_ID, const QDateTime& Email_Received_Date,
                            QStringList* Files_Left)
{
    Delete_Email_Rows("WHERE Email_Unique_ID = ? AND Email_Received_Date = ?",
                             {Email_Unique_ID, Email_Received_Date}, Files_Left);
}

void Delete_Unmatched_Emails_From(const QString& Email_From, QStringList* Files_Left)
{
    if (Email_From.isEmpty())
        Delete_Email_Rows("WHERE Email_From IS NULL OR Email_From = ''", {}, Files_Left);
    else
        Delete_Email_Rows("WHERE Email_From = ?", {Email_From}, Files_Left);
}

void Delete_All_Unmatched_Emails(QStringList* Files_Left)
{
    Delete_Email_Rows(QString(), {}, Files_Left);
}

bool Junk_Unmatched_Emails_From(const QString& Email_From, QStringList* Files_Left)
{
    // Deleted without being junk, the sender's next e-mail would come in again.
    if (!Add_To_Junk_Emails(Email_From))
        return false;
    Delete_Unmatched_Emails_From(Email_From, Files_Left);
    return true;
}

Report_Document rptEmail_Unmatched_Report::Build(const QList<QSqlRecord>& Emails)
{
    Report_Document report("Email Listing");
    for (const QSqlRecord& email : Emails) {
        report.Add_Field("From:", Db_Text(email, "Email_From"));
        report.Add_Field("Date:", Shown_Date(email.value("Email_Date")));
        report.Add_Rule();
        report.Add_Field("Subject:", Db_Text(email, "Email_Subject"));
        report.Add_Field("Message:", Db_Text(email, "Email_Message"));
    }
    return report;
}

bool Print_Unmatched_Email(const QString& Email_Unique_ID, const QDateTime& Email_Received_Date)
{
    const QList<QSqlRecord> emails = Open_Database().Select(Shown_Email, {Email_Unique_ID, Email_Received_Date});
    if (emails.isEmpty())
        return false;
    const Report_Document report = rptEmail_Unmatched_Report::Build(emails);
    Preview_Report(report.Title(), report.Sections());
    return true;
}

void Print_All_Unmatched_Emails()
{
    const Report_Document report =
        rptEmail_Unmatched_Report::Build(Open_Database().Select("SELECT * FROM NewEmails ORDER BY ID"));
    Preview_Report(report.Title(), report.Sections());
}
