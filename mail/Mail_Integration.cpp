#include "mail/Mail_Integration.h"

#include <QCoreApplication>
#include <optional>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QSqlRecord>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/Attachment_Store.h"
#include "core/Data_Access.h"
#include "core/Engine_Notifier.h"
#include "core/Event_History.h"
#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "core/Main_Window_Lists.h"
#include "core/Outbox_Removal.h"
#include "core/Settings.h"
#include "core/Shared_Routines.h"
#include "leadimport/Email_Lead_Import.h"
#include "mail/Mail_Intake_State.h"
#include "mail/Mapi_Fetch.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

// The longest stretch of filing between two looks at the window's events.
constexpr int Slice_Ms = 30;
constexpr int Intake_Cache_Kib = 16 * 1024;

// A message that could not be filed whole; what it left is undone.
class Filing_Error : public Program_Error {
public:
    explicit Filing_Error(const QString& description, const QString& box = QString())
        : Program_Error(description), Box(box)
    {
    }
    QString Box;  // what to say instead of listing it with the others
};

// What one message wrote outside the database, to take back when its
// database work is rolled back.
struct Message_Undo {
    QStringList files;   // stored paths whose copies still wait in the incoming folder
    QStringList events;     // keys of the event rows announced
    QList<qint64> marked;   // contacts announced as having unread events

    void Revert() const
    {
        for (const QString& file : files)
            Drop_Incoming(file);
        for (const QString& key : events)
            Q_EMIT Engine_Notices().Event_Row_Gone(key);
        // Rolled back by now: the marks say what the database kept.
        try {
            Database db = Open_Database();
            for (const qint64 contact : marked)
                Q_EMIT Engine_Notices().Contact_Pending_Changed(
                    contact, db.Scalar("SELECT Pending_Events_To_Read FROM Contacts WHERE ID = ?", {contact}).toBool());
        } catch (const Database_Error&) {
        }
    }
    void Take(const Message_Undo& other)
    {
        files << other.files;
        events << other.events;
        marked << other.marked;
    }
};

// A message that keeps failing is said once per run of the program, not at
// every check of the mail.
bool First_Report(const QString& message_id, const QString& description)
{
    QSet<QString>& reported = Mail_Intake().Reported;
    const QString key = message_id + "\n" + description;
    if (reported.contains(key))
        return false;
    reported.insert(key);
    return true;
}

struct Unmatched_Row {
    QString name, subject, id;
    QDateTime received;
    bool has_attachments;
};

// A failure of one message, said once its batch is stored.
struct Failure {
    QString key, description, listed, box;
};

// What the messages of one batch leave to do once the batch is stored.
struct Batch {
    Message_Undo undo;
    QList<qint64> new_contacts;   // leads, listed when the intake ends
    QList<int> stored;
    QList<int> whole;      // of them, filed now with every attachment
    QStringList kept_ids;  // filed now without some of them
    QStringList ids;
    QList<Unmatched_Row> unmatched;
    QList<Failure> failures;
    QStringList notes;
    int filed = 0;   // filed now; the others of stored were held already
};

bool Is_Address_Character(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-'
        || u == '.' || u == '_';
}

// The address around the next "@" of a text from position on, as the look-up
// of its addresses takes them, position moved past that "@" (-1 once there
// is none). The empty text when it has no name before or no domain after it.
QString Next_Body_Address(const QString& text, qsizetype& position);

// A local part in quotes ("System Administrator"): any text but bare quotes
// and line ends, a backslash taking the character after it as it is.
bool Is_Quoted_Local_Part(QStringView local)
{
    if (local.size() < 2 || !local.startsWith('"') || !local.endsWith('"'))
        return false;
    for (qsizetype i = 1; i < local.size() - 1; ++i) {
        const QChar c = local.at(i);
        if (c == '\\') {
            if (++i >= local.size() - 1)
                return false;
            continue;
        }
        if (c == '"' || c == '\r' || c == '\n')
            return false;
    }
    return true;
}

// Something before the "@" (without blanks, or in quotes) and a domain after it.
bool Is_Valid_Address(const QString& address)
{
    const qsizetype at = address.lastIndexOf('@');
    if (at <= 0 || at == address.size() - 1)
        return false;
    const auto plain = [](QStringView part) {
        for (const QChar c : part) {
            if (c.isSpace() || c == '<' || c == '>' || c == ',' || c == '"')
                return false;
        }
        return true;
    };
    const QStringView local = QStringView(address).left(at);
    const QStringView domain = QStringView(address).mid(at + 1);
    if (!plain(domain) || !(plain(local) || Is_Quoted_Local_Part(local)))
        return false;
    return domain.contains('.') || domain == QLatin1StringView("localhost");
}

QString Quoted_Subject(const QString& subject)
{
    return subject.isEmpty() ? QString("(no subject)") : "\"" + subject + "\"";
}

bool Any_Event_With_Id(qint64 contact, const QString& id)
{
    return !Open_Database()
                .Scalar("SELECT ID FROM Eventhistory WHERE ContactID = ? AND Event_Unique_ID = ? LIMIT 1",
                        {contact, id})
                .isNull();
}

// The subject texts that sort messages, in table order, read once a batch.
struct Subject_Searches {
    QStringList invalid_sender;
    QStringList lead;

    static Subject_Searches Read(Database& db)
    {
        Subject_Searches searches;
        for (const QSqlRecord& row :
             db.Select("SELECT Subject_Search_String FROM InvalidSearchStrings ORDER BY rowid"))
            searches.invalid_sender << Db_Text(row, "Subject_Search_String");
        for (const QSqlRecord& row :
             db.Select("SELECT Search_String_On_Subject_Line FROM EmailContactImports ORDER BY ID"))
            searches.lead << Db_Text(row, "Search_String_On_Subject_Line");
        return searches;
    }

    int Classify(const QString& subject) const
    {
        for (const QString& search : invalid_sender) {
            if (!search.isEmpty() && subject.contains(search, Qt::CaseSensitive))
                return 1;
        }
        for (const QString& search : lead) {
            if (!search.isEmpty() && subject.contains(search, Qt::CaseSensitive))
                return 2;
        }
        return 3;
    }
};

QString Sender_Or_Unknown(const QString& sender)
{
    return sender.isEmpty() ? QString("an unknown sender") : sender;
}

// Copies the attachments of the current message into the store, linked to
// its owner, until one cannot be copied: the message is filed with the
// copies made, and the note says which attachments are not (and, with
// Delete_Remote_Email set, that the message stays in the mail store, the one
// place they are still found). The counter in front of a taken name runs
// across the message. The copies wait in the incoming folder until the batch
// is stored. Attachments beyond the most that one message gives are counted
// in a note; such a message stays in the mail store too. Returns how many
// were copied.
int Save_Mapi_Attachments(MAPIMessages& messages, qint64 Owner_ID, const QString& Link_Database,
                          const QString& sender, Message_Undo& undo, QStringList& notes)
{
    Database db = Open_Database();
    const QString folder = Attachments_Folder();
    const int count = messages.AttachmentCount();
    QString failure;
    if (!QDir().mkpath(folder))
        failure = "Cannot make the folder " + folder + ".";
    int counter = 1;
    int copied = 0;
    for (; failure.isEmpty() && copied < count; ++copied) {
        QString name, target;
        bool truncated = false;
        try {
            messages.AttachmentIndex = copied;
            name = Safe_Attachment_Name(messages.AttachmentName());
            const QString source = messages.AttachmentPathName();
            if (!QFileInfo(source).isFile())
                throw MAPI_Error("The attachment " + name + " is missing.");
            truncated = messages.AttachmentTruncated();
            target = folder + name;
            while (Attachment_Name_Taken(target))
                target = folder + QString::number(counter++) + name;
            // The copy is the intake's own: it moves rather than being copied again.
            Move_To_Incoming(source, target);
        } catch (const Program_Error& e) {
            // The store could not give the attachment, or its copy failed.
            failure = e.Description();
            break;
        }
        undo.files << target;
        db.Insert("INSERT INTO Attachments (Link_ID, Link_Database, Attachment_Path_Name, "
                  "Attachment_Final_Name) VALUES (?, ?, ?, ?)",
                  {Owner_ID, Link_Database, target, name});
        if (truncated)
            notes << "The attachment " + name + " of the e-mail " + Quoted_Subject(messages.MsgSubject()) + " from "
                         + Sender_Or_Unknown(sender)
                         + " is incomplete: the message ends inside it. It was saved as far as it goes.";
    }
    if (!failure.isEmpty()) {
        QStringList left;
        for (int i = copied; i < count; ++i) {
            messages.AttachmentIndex = i;
            left << Safe_Attachment_Name(messages.AttachmentName());
        }
        notes << "Error on Downloading Attachment for " + Sender_Or_Unknown(sender) + ". Attachment corrupt. "
                     + failure + " The e-mail " + Quoted_Subject(messages.MsgSubject()) + " was filed without "
                     + (left.size() == 1 ? "its attachment " : "its attachments ") + left.join(", ") + "."
                     + (Current_Settings().Delete_Remote_Email ? " It was kept in the mail store." : "");
    }
    if (const int left_out = messages.AttachmentsLeftOut())
        notes << "The e-mail " + Quoted_Subject(messages.MsgSubject()) + " from " + Sender_Or_Unknown(sender)
                     + " has " + QString::number(count + left_out) + " attachments; "
                     + QString::number(left_out) + " of them were not filed, as at most "
                     + QString::number(count) + " are filed for one e-mail."
                     + (Current_Settings().Delete_Remote_Email ? " It was kept in the mail store." : "");
    return copied;
}

// None of the message's attachments could be copied: its event says it has none.
void Event_Without_Attachments(qint64 event, const List_Row& listed)
{
    Open_Database().Execute("UPDATE Eventhistory SET Has_Attachments = 0 WHERE ID = ?", {event});
    List_Row row = listed;
    row.icon.clear();
    Q_EMIT Engine_Notices().Event_Row_Changed(row);
}

// The sender of a message whose From line gives no address the program can use.
QString Sender_Note(MAPIMessages& messages, const QString& sender)
{
    if (!messages.MsgHasHeaders())
        return "The message " + messages.MsgID() + " in the mail store has no header lines; it was filed without "
               "a sender or subject, its whole text as the message.";
    if (Is_Valid_Address(sender))
        return QString();
    const QString header = messages.MsgOrigHeader();
    return "The e-mail " + Quoted_Subject(messages.MsgSubject()) + " has no valid sender address ("
        + (header.isNull() ? QString("it has no From line") : "From: " + header) + "); it was filed "
        + (sender.isEmpty() ? QString("without a sender.") : "with the sender " + sender + ".");
}

// Files the current message, which is not filed yet; false when a contact
// holds it already. Throws when it cannot be filed whole. Whole tells whether
// every attachment was copied.
bool File_Current_Message(MAPIMessages& messages, int index, const Subject_Searches& searches,
                          Message_Undo& undo, QList<Unmatched_Row>& unmatched, QList<qint64>& new_contacts,
                          QStringList& notes, bool& whole, std::optional<qint64> found_before = std::nullopt,
                          const Lead_Found* lead_before = nullptr)
{
    const QString id = messages.MsgID();
    const QDateTime received = messages.MsgDateReceived();
    // Everything is read before anything is written.
    const QString subject = messages.MsgSubject();
    const QString text = messages.MsgNoteText();
    const QString sender = messages.MsgOrigAddress();
    const QString sender_name = messages.MsgOrigDisplayName();
    const int attachments = messages.AttachmentCount();
    whole = true;
    const auto save = [&](qint64 owner, const QString& link) {
        const int copied = Save_Mapi_Attachments(messages, owner, link, sender, undo, notes);
        whole = copied == attachments && messages.AttachmentsLeftOut() == 0;
        return copied;
    };

    const int kind = searches.Classify(subject);
    if (kind == 2) {
        // Listed when the intake ends: each row added to a long list makes it
        // lay out all its rows again at the next paint.
        const Email_Lead_Result lead =
            Import_Contact_From_Email(subject, text, id, received, attachments, false, lead_before);
        if (lead.New_Contact)
            new_contacts << lead.Contact_ID;
        if (lead.Event_ID == 0) {
            if (lead.Contact_ID != 0 && Any_Event_With_Id(lead.Contact_ID, id))
                return false;  // that contact holds this message already
            throw Filing_Error("The lead could not be filed.");
        }
        const List_Row listed = Event_List_Row(received, "Email Entry", subject, id, lead.Contact_ID, attachments > 0);
        undo.events << listed.key;
        undo.marked << lead.Contact_ID;
        if (attachments > 0 && save(lead.Event_ID, "E") == 0)
            Event_Without_Attachments(lead.Event_ID, listed);
        return true;
    }

    const QString sender_note = Sender_Note(messages, sender);
    if (!sender_note.isEmpty())
        notes << sender_note;
    // The contact found before the batch began, unless it went meanwhile.
    const bool found_still_there =
        found_before
        && (*found_before == 0
            || !Open_Database().Scalar("SELECT ID FROM Contacts WHERE ID = ?", {*found_before}).isNull());
    const qint64 contact = kind != 1          ? Find_Contact_By_Email(sender)
                           : found_still_there ? *found_before
                                               : Find_Contact_From_Body_Addresses(text);
    if (contact != 0) {
        const qint64 event = Add_Event_History(contact, Now(), "", "Email In", 0, sender, subject, text,
                                               false, received, id, true, attachments);
        if (event == 0) {
            if (Any_Event_With_Id(contact, id))
                return false;
            throw Filing_Error("The event could not be added.");
        }
        const List_Row listed = Event_List_Row(received, "Email In", subject, id, contact, attachments > 0);
        undo.events << listed.key;
        undo.marked << contact;
        if (attachments > 0 && save(event, "E") == 0)
            Event_Without_Attachments(event, listed);
        return true;
    }

    const qint64 row = Open_Database().Insert(
        "INSERT INTO NewEmails (Email_Message, Email_Subject, Email_From, Email_From_Name, Email_Date, "
        "Email_Received_Date, Email_Unique_ID, Email_Number_On_Server, Email_New, Has_Attachments) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {text, subject, sender, sender_name, Now(), received, id, index, true, attachments > 0});
    bool has_attachments = attachments > 0;
    if (has_attachments && save(row, "U") == 0) {
        Open_Database().Execute("UPDATE NewEmails SET Has_Attachments = 0 WHERE ID = ?", {row});
        has_attachments = false;
    }
    unmatched << Unmatched_Row{sender_name, subject, id, received, has_attachments};
    return true;
}

QString Describe(MAPIMessages& messages)
{
    try {
        const QString subject = messages.MsgSubject();
        return messages.MsgOrigAddress() + ": " + (subject.isEmpty() ? QString("(no subject)") : subject);
    } catch (const MAPI_Error&) {
        try {
            return messages.MsgID();
        } catch (const MAPI_Error&) {
            return QString("message %1").arg(messages.MsgIndex + 1);
        }
    }
}

QString Message_Key(MAPIMessages& messages)
{
    try {
        return messages.MsgID();
    } catch (const MAPI_Error&) {
        return QString::number(messages.MsgIndex);
    }
}


// The ids among these that a row holds (in one look-up): Stored names where
// a row is sought, as the condition of an EXISTS over j.value.
QSet<QString> Message_IDs_Held(const QStringList& ids, const QString& stored)
{
    QSet<QString> held;
    if (ids.isEmpty())
        return held;
    const QString list = Json_List(QJsonArray::fromStringList(ids));
    for (const QVariantList& row : Open_Database().Select_Values("SELECT j.value FROM json_each(?) AS j WHERE " + stored,
                                                                 {list}))
        held.insert(row.at(0).toString());
    return held;
}

// The ids among these that an event or an unmatched e-mail holds.
QSet<QString> Filed_Message_IDs(const QStringList& ids)
{
    return Message_IDs_Held(ids, "EXISTS (SELECT 1 FROM Eventhistory WHERE Event_Unique_ID = j.value) "
                                 "OR EXISTS (SELECT 1 FROM NewEmails WHERE Email_Unique_ID = j.value)");
}

// The ids among these that an unmatched e-mail holds.
QSet<QString> Unmatched_Message_IDs(const QStringList& ids)
{
    return Message_IDs_Held(ids, "EXISTS (SELECT 1 FROM NewEmails WHERE Email_Unique_ID = j.value)");
}

// The indexes of the messages to file; those filed before go to Stored.
QList<int> New_Messages(MAPIMessages& messages, QList<int>& stored)
{
    QSet<QString>& known = Mail_Intake().Known_Filed;
    QList<int> unknown;
    QStringList unknown_ids;
    stored.reserve(stored.size() + messages.MsgCount());
    for (int i = 0; i < messages.MsgCount(); ++i) {
        messages.MsgIndex = i;
        const QString id = messages.MsgID();
        // A message whose rows a delete under way has taken is going from the store too.
        if (Mail_Store_Delete_Held(id))
            continue;
        if (known.contains(id)) {
            stored << i;
        } else {
            unknown << i;
            unknown_ids << id;
        }
    }
    QList<int> todo;
    if (unknown.isEmpty())
        return todo;
    // A look-up a few thousand at a time, the window's events between them.
    constexpr int Chunk = 2000;
    QSet<QString> filed;
    for (qsizetype from = 0; from < unknown_ids.size(); from += Chunk) {
        Let_Events_Run();
        // Exit: nothing is filed now; the store holds them for the next run.
        if (Program_Ending())
            return todo;
        filed.unite(Filed_Message_IDs(unknown_ids.mid(from, Chunk)));
    }
    known.unite(filed);
    QSet<QString> taken;
    for (int k = 0; k < unknown.size(); ++k) {
        const QString& id = unknown_ids.at(k);
        // The same message twice in the store (in new/ and cur/) is filed once.
        if (filed.contains(id) || taken.contains(id)) {
            stored << unknown.at(k);
            continue;
        }
        taken.insert(id);
        todo << unknown.at(k);
    }
    return todo;
}

QString Progress_Text(int index, int count)
{
    return QString("%1/%2").arg(index).arg(count);
}

// A message whose contact is sought among many addresses of its text: the
// look-up lets the window work between its shares, which it may not do
// inside a transaction (what the user did would go with a rollback).
bool Long_Body_Look_Up(MAPIMessages& messages, int index, const Subject_Searches& searches)
{
    messages.MsgIndex = index;
    try {
        return searches.Classify(messages.MsgSubject()) == 1
            && messages.MsgNoteText().count('@') > Body_Addresses_Per_Look_Up;
    } catch (const MAPI_Error&) {
        return false;   // said when it is filed
    }
}

// A lead whose text is so long that its rules are run aside, the window
// working meanwhile: as the look-up above, before the batch's transaction.
bool Long_Lead(MAPIMessages& messages, int index, const Subject_Searches& searches)
{
    messages.MsgIndex = index;
    try {
        return searches.Classify(messages.MsgSubject()) == 2 && messages.MsgNoteText().size() > Long_Lead_Text;
    } catch (const MAPI_Error&) {
        return false;
    }
}

// What a look-up of a text's addresses found while the window handled its
// events: the contact (0: none) and the address it had then.
struct Body_Look_Up {
    qint64 found = 0;
    QString address;
};

// That look-up brought up to date inside the batch's transaction, where
// nothing changes the contacts any more: a contact made or given one of the
// text's addresses meanwhile is the one when its address stands first, as a
// look-up now would find. Nothing when the contact found went or has another
// address now: the text is looked up again.
std::optional<qint64> Found_Still(Database& db, const QString& text, const Body_Look_Up& look_up,
                                  const QList<qint64>& changed)
{
    const qint64 found = look_up.found;
    if (changed.isEmpty())
        return found;
    if (found != 0) {
        const QVariant address = db.Scalar("SELECT Email FROM Contacts WHERE ID = ?", {found});
        if (address.isNull() || Nocase_Key(address.toString()) != look_up.address)
            return std::nullopt;
    }
    QJsonArray ids;
    for (const qint64 id : changed)
        ids << id;
    // Of several contacts of one address the first stored is the one, as in the look-up.
    QHash<QString, qint64> made;
    for (const QVariantList& row : db.Select_Values(
             "SELECT c.ID, c.Email FROM Contacts AS c WHERE c.ID IN (SELECT value FROM json_each(?)) "
             "AND c.ID <> 0 AND c.Email <> '' ORDER BY c.ID",
             {Json_List(ids)}))
        if (const QString address = Nocase_Key(row.at(1).toString()); !made.contains(address))
            made.insert(address, row.at(0).toLongLong());
    if (made.isEmpty())
        return found;
    qsizetype position = 0;
    while (position >= 0) {
        const QString address = Nocase_Key(Next_Body_Address(text, position));
        if (address.isEmpty())
            continue;
        const auto other = made.constFind(address);
        const bool found_here = found != 0 && address == look_up.address;
        if (other != made.constEnd())
            return found_here ? qMin(found, *other) : *other;
        if (found_here)
            return found;
    }
    return found;
}

// Files one batch: as many read messages as a slice gives, in one
// transaction with a savepoint per message. Throws Database_Error when the
// batch cannot be stored; what it wrote outside the database is undone then.
void File_Batch(MAPIMessages& messages, const QList<int>& todo, int& next, Batch& batch)
{
    Main_Window_Lists& window = Main_Window();
    const int count = messages.MsgCount();
    Database db = Open_Database();
    try {
        const Subject_Searches searches = Subject_Searches::Read(db);
        // A long look-up or lead search begins a batch, and is made before
        // its transaction, while every contact of the batches before is stored.
        const int first = todo.at(next);
        std::optional<Lead_Found> lead_before;
        if (Long_Lead(messages, first, searches))
            lead_before = Find_Lead_Letting_Events(messages.MsgSubject(), messages.MsgNoteText());
        std::optional<qint64> found_before;
        std::optional<Body_Look_Up> look_up;
        std::optional<Row_Change_Watch> contacts_changed;
        if (Long_Body_Look_Up(messages, first, searches)) {
            messages.MsgIndex = first;
            contacts_changed.emplace("Contacts");
            look_up = Body_Look_Up{Find_Contact_From_Body_Addresses(messages.MsgNoteText()), QString()};
            if (look_up->found != 0)
                look_up->address = Nocase_Key(
                    db.Scalar("SELECT Email FROM Contacts WHERE ID = ?", {look_up->found}).toString());
        }
        Database_Transaction transaction(db);
        if (look_up) {
            messages.MsgIndex = first;
            found_before = Found_Still(db, messages.MsgNoteText(), *look_up, contacts_changed->Changed());
            contacts_changed.reset();
        }
        // Counted and read once a batch, not at every message.
        Stats_Hold stats;
        Lead_Filters_Hold filters;
        QElapsedTimer slice;
        slice.start();
        window.Set_Status_Panel(6, Progress_Text(first, count));
        do {
            const int i = todo.at(next);
            if (i != first && (Long_Body_Look_Up(messages, i, searches) || Long_Lead(messages, i, searches)))
                break;
            ++next;
            messages.MsgIndex = i;
            Message_Undo undo;
            QList<Unmatched_Row> rows;
            QList<qint64> new_contacts;
            QStringList notes;
            const auto counted = stats.Counts();
            try {
                Database_Transaction one(db);
                bool whole = true;
                const bool filed =
                    File_Current_Message(messages, i, searches, undo, rows, new_contacts, notes, whole,
                                         i == first ? found_before : std::nullopt,
                                         i == first && lead_before ? &*lead_before : nullptr);
                one.Commit();
                if (filed) {
                    ++batch.filed;
                    if (whole)
                        batch.whole << i;
                    else
                        batch.kept_ids << messages.MsgID();
                }
                batch.stored << i;
                batch.ids << messages.MsgID();
                batch.undo.Take(undo);
                batch.unmatched << rows;
                batch.new_contacts << new_contacts;
                batch.notes << notes;
            } catch (const std::exception& e) {
                undo.Revert();
                stats.Set_Counts(counted);
                const auto* filing = dynamic_cast<const Filing_Error*>(&e);
                batch.failures << Failure{Message_Key(messages), Error_Description(e),
                                          Describe(messages) + " - " + Error_Description(e),
                                          filing ? filing->Box : QString()};
            }
            messages.Release(i);
            // The next one is waited for while the slice lasts: a commit costs
            // more than the wait, and events wait for the commit anyway.
        } while (next < todo.size() && slice.elapsed() < Slice_Ms
                 && messages.Wait_Until_Read(todo.at(next), int(qMax<qint64>(0, Slice_Ms - slice.elapsed()))));
        if (!batch.unmatched.isEmpty())
            stats.Add("Added to Unmatched", int(batch.unmatched.size()));
        stats.Store();
        // The window is answered while the batch's commit syncs the file.
        transaction.Commit_Letting_Events();
    } catch (const Database_Error&) {
        batch.undo.Revert();
        throw;
    }
}

// How many attachment rows the events and unmatched e-mails of this message hold.
int Stored_Attachment_Count(Database& db, const QString& message_id)
{
    return db
        .Scalar("SELECT (SELECT count(*) FROM Attachments a JOIN Eventhistory e ON a.Link_ID = e.ID "
                "WHERE a.Link_Database = 'E' AND e.Event_Unique_ID = ?) + "
                "(SELECT count(*) FROM Attachments a JOIN NewEmails n ON a.Link_ID = n.ID "
                "WHERE a.Link_Database = 'U' AND n.Email_Unique_ID = ?)",
                {message_id, message_id})
        .toInt();
}

// Of the messages filed before (at an earlier intake, maybe by an earlier run
// of the program), those whose every attachment has its row: the others were
// filed without some of them and stay in the mail store. The messages are
// read off this thread; one that cannot be read or looked up stays too.
QSet<int> Filed_Whole(MAPIMessages& messages, const QList<int>& indexes)
{
    QSet<int> whole;
    if (indexes.isEmpty())
        return whole;
    messages.Read_Ahead(indexes);
    Database db = Open_Database();
    for (const int i : indexes) {
        Wait_Letting_Events(messages.Reading(i));
        messages.MsgIndex = i;
        try {
            const QString id = messages.MsgID();
            const int count = messages.AttachmentCount();
            if (messages.AttachmentsLeftOut() == 0 && (count == 0 || Stored_Attachment_Count(db, id) >= count))
                whole.insert(i);
            else
                Mail_Intake().Kept_In_Store.insert(id);
        } catch (const Program_Error&) {
        }
        messages.Release(i);
    }
    messages.Read_Ahead({});
    return whole;
}

// Gives back to the system what the intake's reading took.
void Release_Free_Memory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace

bool Is_New_Email(const QString& Message_ID)
{
    Database db = Open_Database();
    if (!db.Scalar("SELECT ID FROM Eventhistory WHERE Event_Unique_ID = ? LIMIT 1", {Message_ID}).isNull())
        return false;
    return db.Scalar("SELECT ID FROM NewEmails WHERE Email_Unique_ID = ? LIMIT 1", {Message_ID}).isNull();
}

int Classify_Email_Subject(const QString& Subject)
{
    Database db = Open_Database();
    return Subject_Searches::Read(db).Classify(Subject);
}

QString Extract_Email_Address(const QString& Text, int Position)
{
    const qsizetype at = Position - 1;
    if (at < 0 || at >= Text.size())
        return QString("@");
    qsizetype start = at;
    while (start > 0 && Is_Address_Character(Text.at(start - 1)))
        --start;
    qsizetype end = at;
    while (end + 1 < Text.size() && Is_Address_Character(Text.at(end + 1)))
        ++end;
    return Text.mid(start, end - start + 1);
}

namespace {

QString Next_Body_Address(const QString& text, qsizetype& position)
{
    position = text.indexOf('@', position, Qt::CaseSensitive);
    if (position < 0)
        return QString();
    const QString address = Extract_Email_Address(text, int(position + 1));
    ++position;
    // Without a name before and a domain after the "@" it is no address.
    return address.startsWith('@') || address.endsWith('@') ? QString() : address;
}

} // namespace

qint64 Find_Contact_From_Body_Addresses(const QString& Text)
{
    Database db = Open_Database();
    // The text is written by a site's visitors and may hold a million
    // addresses: they are looked up a share at a time, in the order they
    // stand, each once a share (the database ignores letter case, and
    // address characters are ASCII). The first share holding a contact's
    // address holds the answer; the window's events are handled between shares.
    qsizetype position = 0;
    while (position >= 0) {
        // Address characters need no escaping inside a JSON string.
        QString list = "[";
        QSet<QString> listed;
        listed.reserve(Body_Addresses_Per_Look_Up);
        for (int examined = 0; examined < Body_Addresses_Per_Look_Up; ++examined) {
            const QString address = Next_Body_Address(Text, position);
            if (position < 0)
                break;
            if (address.isEmpty())
                continue;
            const QString key = address.toLower();
            if (listed.contains(key))
                continue;
            listed.insert(key);
            if (list.size() > 1)
                list += ',';
            list += '"';
            list += address;
            list += '"';
        }
        if (list.size() > 1) {
            const QVariant id = db.Scalar("SELECT c.ID FROM json_each(?) AS j JOIN Contacts AS c "
                                          "ON c.Email = j.value AND c.ID <> 0 ORDER BY j.key, c.ID LIMIT 1",
                                          {list + ']'});
            if (!id.isNull())
                return id.toLongLong();
        }
        if (position >= 0)
            Let_Events_Run();
    }
    return 0;
}

Intake_Result Integrate_Mapi_Emails(MAPIMessages& messages)
{
    Main_Window_Lists& window = Main_Window();
    const int count = messages.MsgCount();
    bool read_any = false;
    Intake_Result result;
    int held = 0;   // found new, yet a contact held it by the time it was filed
    if (count >= 1) {
        window.Set_Status_Panel(5, "Integrating Emails");
        window.Set_Status_Panel(6, Progress_Text(0, count));
        QList<int> stored;                 // content in the database: may leave the store
        QSet<int> whole;                   // of them, filed now with every attachment
        QList<qint64> new_contacts;
        QStringList failures, boxes, notes;
        QString batch_error;
        try {
            // Copies left waiting by an intake that was ended before its time.
            Finish_Incoming_Attachments();
            const QList<int> todo = New_Messages(messages, stored);
            read_any = !todo.isEmpty();
            result.New = int(todo.size());
            messages.Read_Ahead(todo);
            // With the usual small cache a batch's changed pages spill into
            // the file before its commit, each spill a sync on this thread.
            Database db = Open_Database();
            const Page_Cache_Hold cache(db, Intake_Cache_Kib);
            const Journal_Kept_Hold journal(db);
            if (read_any)
                Let_Events_Run();
            int next = 0;
            // Exit stops it between two batches: each is stored whole or not at all.
            while (next < todo.size() && !Program_Ending()) {
                Wait_Letting_Events(messages.Reading(todo.at(next)));
                Batch batch;
                File_Batch(messages, todo, next, batch);
                // Stored: the copies take their names, the rows are shown, the failures said.
                // A row the user deleted while the commit let the window work
                // (with its contact, its e-mail) takes its copy with it.
                for (const QString& file : batch.undo.files) {
                    try {
                        if (Attachment_Path_In_Use(db, file))
                            Move_From_Incoming(file);
                        else
                            Drop_Incoming(file);
                    } catch (const File_Error& e) {
                        failures << e.Description();
                    } catch (const Database_Error&) {
                        // Left waiting: the next intake finishes or drops it.
                    }
                }
                stored << batch.stored;
                whole.unite(QSet<int>(batch.whole.begin(), batch.whole.end()));
                Mail_Intake().Kept_In_Store.unite(QSet<QString>(batch.kept_ids.begin(), batch.kept_ids.end()));
                result.Filed += batch.filed;
                // New mail is filed: the sign shows until the user picks the
                // contacts with events to read.
                if (batch.filed > 0)
                    window.Set_Status_Panel_Visible(7, true);
                held += int(batch.stored.size()) - batch.filed;
                new_contacts << batch.new_contacts;
                Mail_Intake().Known_Filed.unite(QSet<QString>(batch.ids.begin(), batch.ids.end()));
                if (GlobalVariables::Unmatched_List_Loaded && !batch.unmatched.isEmpty()) {
                    // One the user took away while the commit let the window
                    // work (deleted, converted, junked) is not listed.
                    QStringList ids;
                    for (const Unmatched_Row& row : batch.unmatched)
                        ids << row.id;
                    const QSet<QString> still = Unmatched_Message_IDs(ids);
                    for (const Unmatched_Row& row : batch.unmatched)
                        if (still.contains(row.id))
                            Add_Unmatched_List_Item(row.name, row.subject, row.received, row.id, row.has_attachments);
                }
                for (const Failure& failure : batch.failures) {
                    if (!First_Report(failure.key, failure.description))
                        continue;
                    if (failure.box.isEmpty())
                        failures << failure.listed;
                    else
                        boxes << failure.box;
                }
                notes << batch.notes;
                for (const QString& box : std::as_const(boxes))
                    Message_Box(box, vbOKOnly);
                boxes.clear();
                Let_Events_Run();
            }
        } catch (const Database_Error& e) {
            batch_error = e.Description();
        }
        messages.Read_Ahead({});
        std::sort(stored.begin(), stored.end());
        try {
            // A copy that could not move is tried again; the empty waiting room goes.
            Finish_Incoming_Attachments();
        } catch (const Database_Error&) {
        }
        try {
            Add_Contact_List_Items(new_contacts);
        } catch (const Database_Error& e) {
            if (batch_error.isEmpty())
                batch_error = e.Description();
        }

        if (!batch_error.isEmpty())
            Message_Box("Error on Integrating Emails: " + batch_error
                            + "\r\n\r\nThe e-mails not filed stay in the mail store and are read again next time.",
                        vbOKOnly);
        if (!failures.isEmpty())
            Message_Box("These e-mails could not be filed; they stay in the mail store:\r\n\r\n"
                            + failures.join("\r\n"),
                        vbOKOnly);
        if (!notes.isEmpty())
            Message_Box("These e-mails were filed, but not all of them came whole:\r\n\r\n" + notes.join("\r\n"),
                        vbOKOnly);
        // After Exit the store keeps them: those filed go at the next intake.
        if (Current_Settings().Delete_Remote_Email && !Program_Ending()) {
            // A message filed without some of its attachments stays: the store
            // is the one place they are still found. Of those filed before,
            // the ones not known to be such are looked at.
            QList<int> filed_before;
            for (const int i : std::as_const(stored)) {
                messages.MsgIndex = i;
                if (!whole.contains(i) && !Mail_Intake().Kept_In_Store.contains(messages.MsgID()))
                    filed_before << i;
            }
            whole.unite(Filed_Whole(messages, filed_before));
            QStringList not_deleted;
            QElapsedTimer slice;
            slice.start();
            // From the end, so the indexes of the others stay.
            for (int k = int(stored.size()) - 1; k >= 0; --k) {
                if (!whole.contains(stored.at(k)))
                    continue;
                messages.MsgIndex = stored.at(k);
                try {
                    messages.Delete();
                } catch (const MAPI_Error& e) {
                    not_deleted << e.Description();
                }
                if (slice.elapsed() >= Slice_Ms) {
                    Let_Events_Run();
                    if (Program_Ending())
                        break;
                    slice.restart();
                }
            }
            if (!not_deleted.isEmpty())
                Message_Box("Error on deleting e-mails from the mail store:\r\n" + not_deleted.join("\r\n"),
                            vbOKOnly);
        }
    }
    window.Set_Status_Panel(5, "");
    window.Set_Status_Panel(6, "");
    if (read_any)
        Release_Free_Memory();
    result.Left = result.New - result.Filed - held;
    return result;
}

QString Intake_Status_Text(const Intake_Result& Result)
{
    if (Result.Filed == 0 && Result.Left == 0)
        return "No new e-mail was found.";
    if (Result.Filed == 0)
        return Result.Left == 1
            ? QString("1 new e-mail was found, but it could not be filed; it stays in the mail store.")
            : QString("%1 new e-mails were found, but they could not be filed; they stay in the mail store.")
                  .arg(Result.Left);
    QString text = Result.Filed == 1 ? QString("1 new e-mail was filed.")
                                     : QString("%1 new e-mails were filed.").arg(Result.Filed);
    if (Result.Left == 1)
        text += " 1 could not be filed and stays in the mail store.";
    else if (Result.Left > 1)
        text += QString(" %1 could not be filed and stay in the mail store.").arg(Result.Left);
    return text;
}

void Delete_Stored_Mapi_Message(const QString& Message_ID)
{
    // Its row goes: should the message stay in the store, it is filed again.
    Mail_Intake().Known_Filed.remove(Message_ID);
    Mail_Intake().Kept_In_Store.remove(Message_ID);
    if (Message_ID.isEmpty() || MAPISession1().SessionID() == 0)
        return;
    // A set of its own, so an intake that waits meanwhile keeps its messages.
    MAPIMessages messages;
    messages.Set_Session(&MAPISession1());
    try {
        messages.FetchUnreadOnly = false;
        messages.Fetch();
        for (int i = 0; i < messages.MsgCount(); ++i) {
            messages.MsgIndex = i;
            if (messages.MsgID() == Message_ID) {
                messages.Delete();
                return;
            }
        }
    } catch (const MAPI_Error& e) {
        Message_Box("Error on deleting the e-mail from the mail store: " + e.Description(), vbOKOnly);
    }
}

void Register_Mail_Store_Deleter()
{
    Set_Mapi_Message_Deleter(Delete_Stored_Mapi_Message);
}
