#include "mail/Outbox_Sending.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>

#include "core/Data_Access.h"
#include "core/Engine_Notifier.h"
#include "core/Event_History.h"
#include "core/Outbox_Posting.h"
#include "core/Outbox_Removal.h"
#include "core/Process_State.h"
#include "core/Settings.h"
#include "core/Shared_Routines.h"
#include "mail/Outbox_List_Rows.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

const QString Email_Out = "Email Out";
const QString Sent_Quote = "Sent Quote";

struct Unfiled_Row {
    QSqlRecord row;   // as it went out
    Sent_Filing how;
};

struct Outbox_Sending_State {
    Outbox_Sender taken_by = Outbox_Sender::None;
    // Rows sent whose filing failed.
    Outbox_Row_Memory<QMap<qint64, Unfiled_Row>> unfiled;
    QSqlRecord being_sent;

    void Reset()
    {
        taken_by = Outbox_Sender::None;
        unfiled.Clear();
        being_sent = QSqlRecord();
    }
};

Outbox_Sending_State& State()
{
    return Owned_State<Outbox_Sending_State>();
}

QMap<qint64, Unfiled_Row>& Unfiled()
{
    return State().unfiled.Of_Current_Database();
}

QString Not_Filed_Text(const QString& to, const QString& error)
{
    return "The e-mail to " + to + " was sent, but it could not be filed and it could not be taken out "
           "of the outbox. It will not be sent again; its filing is tried at the next send. Error: "
           + error;
}

// Files the row; false with the failure's text when nothing could be filed.
bool File_Row(const QSqlRecord& row, const Sent_Filing& how, QString* failure)
{
    const qint64 id = row.value("ID").toLongLong();
    const QString to = Db_Text(row, "ToEmail");
    const qint64 contact = row.value("Out_Contact_ID").toLongLong();
    QString event_error;
    QString event_row;   // the key of the event's row, announced when it was added
    QStringList files_left;
    try {
        Database db = Open_Database();
        Database_Transaction filing(db);
        if (contact > 0) {
            try {
                Database_Transaction event(db);
                const int files = db.Scalar("SELECT count(*) FROM Outbox_Attachments WHERE Outbox_ID = ?", {id}).toInt();
                const QString unique_id = QString::number(Create_Unique_Number());
                const QString type = Db_Text(row, "Out_Event_Type");
                const QString subject = Db_Text(row, "Subject");
                const qint64 event_id = Add_Event_History(
                    contact, how.Event_Date, Db_Text(row, "Product_Name"), type,
                    row.value("Out_Timeline_Event_Number").toInt(), how.Sender, subject, Db_Text(row, "Message"),
                    true, how.Event_Date, unique_id, false, files);
                if (event_id > 0) {
                    event_row = Event_List_Row(how.Event_Date, type, subject, unique_id, contact, files > 0).key;
                    if (files > 0)
                        Move_Outbox_Attachments_To_Event(id, event_id);
                }
                event.Commit();
            } catch (const Database_Error& e) {
                event_error = e.Description();
                if (!event_row.isEmpty())
                    Q_EMIT Engine_Notices().Event_Row_Gone(event_row);
                event_row.clear();
            }
        }
        // Files no event took (a copy's, or those of a row whose contact went)
        // go with the row, their stored copies once that has committed.
        Outbox_Entries_Removal removal(db, "ID = ?", {id});
        filing.Commit();
        files_left = removal.Finish();
    } catch (const Database_Error& e) {
        if (!event_row.isEmpty())
            Q_EMIT Engine_Notices().Event_Row_Gone(event_row);
        Unfiled().insert(id, Unfiled_Row{row, how});
        *failure = Not_Filed_Text(to, e.Description());
        return false;
    }
    Unfiled().remove(id);
    // The message went out: it left the outbox, with or without its event.
    if (!event_error.isEmpty())
        Message_Box("The e-mail to " + to + " was sent, but it could not be written into the contact's "
                    "history. Error: " + event_error);
    Say_Files_Left("Error on Delete Outbox Attachments. msg: ", files_left);
    return true;
}

// A Message-ID made from what names a message for good, so that every try of
// it carries the same one and a receiver can drop a second copy.
QString Stable_Message_ID(const QStringList& parts, const QString& label, const QString& from_address)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part : parts)
        hash.addData((part + '\n').toUtf8());
    const QString from = from_address.trimmed();
    const int at = from.lastIndexOf('@');
    QString domain = at < 0 ? QString() : from.mid(at + 1);
    static const QRegularExpression atom("^[A-Za-z0-9!#$%&'*+/=?^_`{|}~.-]+$");
    if (!atom.match(domain).hasMatch() || domain.startsWith('.') || domain.endsWith('.') || domain.contains(".."))
        domain = "brackenlead.invalid";
    return QString::fromLatin1(hash.result().toHex().left(32)) + "." + label + "@" + domain;
}

// A copy that did not go waits in the outbox as a row of its own, without a
// contact and with the ID of the row it copies as its step number.
qint64 Copied_Row_ID(const QSqlRecord& row)
{
    const qint64 step = row.value("Out_Timeline_Event_Number").toLongLong();
    return row.value("Out_Contact_ID").toLongLong() == 0 && step > 0 ? step : 0;
}

// The copy's own Message-ID, the same whether it goes with its row or later
// as a row of its own.
QString Copy_Message_ID(qint64 copied_row, const QString& from, const QString& to, const QString& text)
{
    return Stable_Message_ID({"copy", QString::number(copied_row), from, to, text},
                             "cc" + QString::number(copied_row), from);
}

QString Row_Message_ID(const QSqlRecord& row)
{
    if (const qint64 copied = Copied_Row_ID(row))
        return Copy_Message_ID(copied, Db_Text(row, "FromEmail"), Db_Text(row, "ToEmail"), Db_Text(row, "Message"));
    return Stable_Message_ID({row.value("ID").toString(), row.value("Date_Sent_To_Outbox").toString(),
                              Db_Text(row, "FromEmail"), Db_Text(row, "ToEmail"), QString()},
                             row.value("ID").toString(), Db_Text(row, "FromEmail"));
}

QList<Outgoing_Mail::File> Outbox_Files(qint64 outbox_id)
{
    QList<Outgoing_Mail::File> files;
    for (const QSqlRecord& file :
         Open_Database().Select("SELECT Attachment_Path, Attachment_Name FROM Outbox_Attachments "
                                "WHERE Outbox_ID = ? ORDER BY ID",
                                {outbox_id}))
        files << Outgoing_Mail::File{Db_Text(file, "Attachment_Path"), Db_Text(file, "Attachment_Name")};
    return files;
}

Outbox_Message Message_Of(const QSqlRecord& row)
{
    Outbox_Message message;
    message.Row = row;
    message.From_Address = Db_Text(row, "FromEmail");
    message.From_Name = Db_Text(row, "FromEmailName");
    message.To_Address = Db_Text(row, "ToEmail");
    message.To_Name = Db_Text(row, "ToEmailName");
    message.Subject = Db_Text(row, "Subject");
    message.Text = Db_Text(row, "Message");
    message.Files = Outbox_Files(row.value("ID").toLongLong());
    message.Message_ID = Row_Message_ID(row);
    return message;
}

Outbox_Message Copy_Of(const Outbox_Message& message, const QString& cc)
{
    Outbox_Message copy = message;
    copy.Copy = true;
    copy.To_Address = cc;
    copy.To_Name.clear();
    copy.Message_ID = Copy_Message_ID(message.Row.value("ID").toLongLong(), Db_Text(message.Row, "FromEmail"), cc,
                                      Db_Text(message.Row, "Message"));
    return copy;
}

// A copy that did not go waits in the outbox as an e-mail of its own:
// "Email Out", so that the senders take it next time, under its own Message-ID.
void Queue_Copy(const Outbox_Message& copy)
{
    QStringList paths;
    for (const Outgoing_Mail::File& file : copy.Files)
        paths << file.Path;
    if (!Send_To_Outbox(0, copy.To_Address, copy.To_Name, copy.Subject, copy.Text, Db_Text(copy.Row, "FromEmail"),
                        Db_Text(copy.Row, "FromEmailName"), QString(), copy.Row.value("ID").toInt(), "Email Out",
                        Now(), 0, paths))
        return;
    // Its own copies of the files keep the names they went with (a copy is
    // named after the stored file it was made of).
    try {
        Database db = Open_Database();
        for (const Outgoing_Mail::File& file : copy.Files)
            if (!file.Name.isEmpty())
                db.Execute("UPDATE Outbox_Attachments SET Attachment_Name = ? WHERE ID = (SELECT ID FROM "
                           "Outbox_Attachments WHERE Outbox_ID = ? AND Attachment_Name = ? ORDER BY ID LIMIT 1)",
                           {file.Name, Last_Posted_Outbox_ID(), QFileInfo(file.Path).fileName()});
    } catch (const Database_Error&) {
        // The copy goes all the same, its files named as they are stored.
    }
}

bool Real_Sender(const QString& address)
{
    return !address.trimmed().isEmpty() && !Is_Placeholder_Sender(address);
}

} // namespace

QString Sending_Address(const QString& Row_From)
{
    if (Real_Sender(Row_From))
        return Row_From;
    const QString settings = Current_Settings().DefaultEmailAddress;
    return Real_Sender(settings) ? settings.trimmed() : QString();
}

void Take_Settings_Sender(Outbox_Message& Message)
{
    if (Real_Sender(Message.From_Address))
        return;
    Message.From_Address = Sending_Address(Message.From_Address);
    Message.From_Name = Message.From_Address.isEmpty() ? QString() : Current_Settings().DefaultEmailName;
}

bool Is_Outbox_Email_Type(const QString& Event_Type)
{
    return Event_Type == Email_Out || Event_Type == Sent_Quote;
}

Outbox_Sender Outbox_Sending()
{
    return State().taken_by;
}

Outbox_Sending_Guard::Outbox_Sending_Guard(Outbox_Sender Sender)
    : previous_(State().taken_by)
{
    State().taken_by = Sender;
}

Outbox_Sending_Guard::~Outbox_Sending_Guard()
{
    State().taken_by = previous_;
}

QList<qint64> Due_Outbox_Emails(const QDateTime& Bound)
{
    const QMap<qint64, Unfiled_Row>& unfiled = Unfiled();
    QList<qint64> due;
    for (const QSqlRecord& row :
         Open_Database().Select("SELECT ID FROM Outbox WHERE Out_Event_Type IN (?, ?) "
                                "AND Date_To_Execute_Event < ? ORDER BY ID",
                                {Email_Out, Sent_Quote, Bound})) {
        const qint64 id = row.value(0).toLongLong();
        if (!unfiled.contains(id))   // sent already
            due << id;
    }
    return due;
}

QSqlRecord Outbox_Row_Now(qint64 Outbox_ID)
{
    return Open_Database().Select_First("SELECT * FROM Outbox WHERE ID = ?", {Outbox_ID});
}

QSqlRecord Outbox_Row_Being_Sent()
{
    return State().being_sent;
}

QString Cc_Copy_Address(const QString& ToEmail)
{
    const Program_Settings& settings = Current_Settings();
    const QString cc = settings.Cc_Address.trimmed();
    if (!settings.Enabled_Cc_Redirection || cc.isEmpty()
        || cc.compare(ToEmail.trimmed(), Qt::CaseInsensitive) == 0)
        return QString();
    return cc;
}

bool File_Sent_Outbox_Row(const QSqlRecord& Row, const Sent_Filing& How)
{
    QString failure;
    if (File_Row(Row, How, &failure))
        return true;
    Message_Box(failure, vbOKOnly);
    return false;
}

bool File_Unfiled_Outbox_Rows(QString* Failure)
{
    bool all_filed = true;
    // Each was reported when it failed; one that still cannot be filed holds back none of the others.
    for (const Unfiled_Row& unfiled : QMap<qint64, Unfiled_Row>(Unfiled())) {
        QString failure;
        if (!File_Row(unfiled.row, unfiled.how, &failure) && all_filed) {
            all_filed = false;
            if (Failure)
                *Failure = failure;
        }
    }
    return all_filed;
}

void Count_Sent_Messages(int Sent)
{
    if (Sent > 0)
        Add_Stats("Messages Sent", Sent);
}

Outbox_Send_Loop::Outbox_Send_Loop(Outbox_Transport& Transport)
    : transport_(Transport)
{
}

bool Outbox_Send_Loop::Stopping() const
{
    return transport_.Stopping() || Program_Ending();
}

Outbox_Transport::Result Outbox_Send_Loop::Send_In_Hand(const Outbox_Message& Message)
{
    in_hand_ = Message;
    has_in_hand_ = true;
    concluded_ = false;
    // A copy's row has been filed already.
    if (!Message.Copy)
        State().being_sent = Message.Row;
    const auto done = qScopeGuard([] { State().being_sent = QSqlRecord(); });
    const Outbox_Transport::Result result = transport_.Send(Message);
    Conclude_In_Hand(result);
    has_in_hand_ = false;
    return result;
}

void Outbox_Send_Loop::Conclude_In_Hand(Outbox_Transport::Result Result)
{
    if (concluded_ || !has_in_hand_)
        return;
    concluded_ = true;
    const bool sent = Result == Outbox_Transport::Result::Sent;
    if (!in_hand_.Copy && sent) {
        ++sent_;
        // Filed and out of the outbox at once, so no later failure sends it again.
        filed_ = File_Sent_Outbox_Row(in_hand_.Row, transport_.Filing(in_hand_.Row, bound_));
    } else if (in_hand_.Copy && !sent) {
        transport_.Copy_Not_Sent(in_hand_);
        Queue_Copy(in_hand_);
    }
}

int Outbox_Send_Loop::Run()
{
    using Result = Outbox_Transport::Result;
    Outbox_Sending_Guard guard(transport_.Sender());
    bound_ = Now();
    sent_ = 0;
    bool counted = false;
    try {
        QString failure;
        if (!File_Unfiled_Outbox_Rows(&failure) && !transport_.Send_Despite_Unfiled(failure))
            return 0;
        const QList<qint64> due = transport_.Rows_To_Send(Due_Outbox_Emails(bound_));
        if (!transport_.Begin(int(due.size())))
            return 0;
        bool whole = true;
        for (const qint64 id : due) {
            if (Stopping()) {
                whole = false;
                break;
            }
            const QSqlRecord row = Outbox_Row_Now(id);
            if (row.isEmpty())
                continue;
            Outbox_Message message = Message_Of(row);
            transport_.Prepare(message);
            const Result result = Send_In_Hand(message);
            if (result == Result::Stop) {
                whole = false;
                break;
            }
            const QString cc = result == Result::Sent ? Cc_Copy_Address(Db_Text(row, "ToEmail")) : QString();
            if (!cc.isEmpty()) {
                Outbox_Message copy = Copy_Of(message, cc);
                transport_.Prepare(copy);
                // When the program ends meanwhile the copy waits in the outbox.
                if (Stopping())
                    Queue_Copy(copy);
                else if (Send_In_Hand(copy) == Result::Stop)
                    whole = false;
            }
            transport_.Row_Done(result == Result::Sent);
            if (!whole)
                break;
            // The database takes no filing now: the next rows would fare no better.
            if (result == Result::Sent && !filed_)
                break;
            if (Stopping()) {
                whole = false;
                break;
            }
        }
        Count_Sent_Messages(sent_);
        counted = true;
        transport_.End(whole);
    } catch (const std::exception& e) {
        has_in_hand_ = false;
        if (!counted)
            Count_Sent_Messages(sent_);
        transport_.Failed(e);
    }
    return sent_;
}
