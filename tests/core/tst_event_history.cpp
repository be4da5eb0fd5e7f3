/*
 * Checks the event-history store end to end. It covers adding events with their duplicate guard,
 * the contact's pending mark, the Stats counter and list-row announcements, then look-ups that
 * retry with pauses. It also covers copying attachments into the store under the first free name,
 * deleting events, contacts' events and attachments, and the start-up sweep of waiting copies.
 * Each test builds a fresh Test_Program_Folder and its database, a Scripted_Dialogs whose captured
 * messages are compared or required empty, and where needed a Test_Clock whose paused_seconds
 * measures the waits and a Notice_Recorder that collects announcements. Dialog messages and file
 * errors are expected in exact wording.
 */
#include <QtTest>

#include "core/Attachment_Store.h"
#include "core/Data_Access.h"
#include "core/Event_History.h"
#include "core/GlobalVariables.h"
#include "core/Shared_Routines.h"
#include "platform/Dialogs.h"
#include "tests/support/Notice_Recorder.h"
#include "tests/support/Test_Support.h"

namespace {

// One timestamp serves as both event date and mail date. Its 7 seconds show up in the list text
// "12/10/26 10:05:07", and look-ups shifted by a second from it must miss.
const QDateTime Received(QDate(2026, 12, 10), QTime(10, 5, 7));

// Adds a contact named Ann with the given address, empty by default, and returns its new row ID.
qint64 Add_Contact(Database& db, const QString& email = QString())
{
    return db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('Ann', ?)", {email});
}

// Fixes every Add_Event_History argument except contact, unique id, attachment count, pending flag
// and type. The fixed ones are product "Truck", timeline step 2, a sender, subject "Quote please",
// message "Hello", false, and Received as the mail date. Callers read the result as the new
// event's ID, or 0 when nothing was added.
qint64 Add_Event(qint64 contact, const QString& unique_id, int attachments = 0, bool pending = false,
                 const QString& type = "Email In")
{
    return Add_Event_History(contact, Received, "Truck", type, 2, "ann@example.com", "Quote please",
                             "Hello", false, Received, unique_id, pending, attachments);
}

// A program folder whose mail store only records the ids it is told to delete.
struct Deleting_Fixture {
    // The four fields are torn down in reverse order, so the database handle goes before the
    // folder that holds its file.
    Test_Program_Folder folder;
    Scripted_Dialogs dialogs;
    // Members initialize in declaration order, so folder exists before Db() is called on it;
    // moving this field above folder would use an unbuilt folder.
    Database db = folder.Db();
    // Collects every message id handed to the deleter, in call order; tests compare it to see
    // which stored messages were asked to go.
    QStringList deleted_messages;

    // The lambda captures this, so the fixture must not be copied or moved; tests bind to it by
    // reference. The destructor clears the deleter so that no later test calls into a destroyed
    // fixture.
    Deleting_Fixture() { Set_Mapi_Message_Deleter([this](const QString& id) { deleted_messages << id; }); }
    ~Deleting_Fixture() { Set_Mapi_Message_Deleter({}); }
};

// Reads the first column of the first result row as an int; used both for count(*) and for single
// stored numbers.
int Count(Database& db, const QString& sql, const QVariantList& params = {})
{
    return db.Scalar(sql, params).toInt();
}

// An unreadable or absent file gives "<missing>" rather than empty bytes, so a lost file cannot
// compare equal to empty content.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class Event_History_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void an_event_is_stored_counted_and_announced_with_its_row()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        Notice_Recorder notices;
        Database db = folder.Db();
        const qint64 contact = Add_Contact(db);

        // Two attachments and a pending flag. The row stores Has_Attachments as 1, a flag and not
        // the count. EventRead stays 0, the contact's Pending_Events_To_Read becomes 1, and the
        // Stats row named "Event History: " plus the type counts 1.
        const qint64 id = Add_Event(contact, "<1733.2@mail.example.com>", 2, true);
        QVERIFY(id > 0);
        const QSqlRecord row = db.Select_First("SELECT * FROM Eventhistory WHERE ID = ?", {id});
        QCOMPARE(row.value("ContactID").toLongLong(), contact);
        QCOMPARE(Db_To_Date(row.value("EventDate")), Received);
        QCOMPARE(Db_Text(row, "Event_Product"), QString("Truck"));
        QCOMPARE(Db_Text(row, "Event_Type"), QString("Email In"));
        QCOMPARE(row.value("Timeline_Step_Number").toInt(), 2);
        QCOMPARE(Db_Text(row, "Event_Unique_ID"), QString("<1733.2@mail.example.com>"));
        QCOMPARE(row.value("Has_Attachments").toInt(), 1);
        QCOMPARE(row.value("EventRead").toInt(), 0);
        QCOMPARE(Count(db, "SELECT Pending_Events_To_Read FROM Contacts WHERE ID = ?", {contact}), 1);
        QCOMPARE(Count(db, "SELECT NumOfEvents FROM Stats WHERE Event = 'Event History: Email In'"), 1);

        // Exactly one announcement carries the contact ID and the list row built for the new
        // event.
        QCOMPARE(notices.events_added.size(), 1);
        QCOMPARE(notices.events_added.first().first, contact);
        const List_Row listed = notices.events_added.first().second;
        // The row key is "evt", the unique id as given, "-:::-" and the contact ID.
        QCOMPARE(listed.key, "evt<1733.2@mail.example.com>-:::-" + QString::number(contact));
        // The columns are the date as MM/dd/yy hh:mm:ss, the type and the subject. The Clip icon
        // appears because the event has attachments; with none the icon is empty, as the list-row
        // test below shows.
        QCOMPARE(listed.texts, (QStringList{"12/10/26 10:05:07", "Email In", "Quote please"}));
        QCOMPARE(listed.bold, (QList<int>{1, 2, 3}));
        QCOMPARE(listed.icon, QString("Clip"));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void the_contact_mark_is_announced_at_once_when_asked_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::newRow("marked") << true;
        QTest::newRow("read event") << false;
    }
    // With pending set, the contact's mark is announced as true right away; without it nothing is
    // announced and the counter stays 0. Another contact is never marked.
    void the_contact_mark_is_announced_at_once_when_asked()
    {
        QFETCH(bool, pending);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        Notice_Recorder notices;
        Database db = folder.Db();
        const qint64 other = Add_Contact(db);
        const qint64 contact = Add_Contact(db);

        QVERIFY(Add_Event(contact, "m1", 0, pending) > 0);
        // contains() checks that a mark was announced at all, and value() checks that it carried
        // true; a read event must announce nothing.
        QCOMPARE(notices.pending_marks.contains(contact), pending);
        QCOMPARE(notices.pending_marks.value(contact, false), pending);
        QVERIFY(!notices.pending_marks.contains(other));
        QCOMPARE(Count(db, "SELECT Pending_Events_To_Read FROM Contacts WHERE ID = ?", {contact}), pending ? 1 : 0);
        // A duplicate adds nothing and marks nothing.
        notices.pending_marks.clear();
        notices.events_added.clear();
        // The duplicate returns 0 even with pending set, and neither a mark nor a list row goes
        // out.
        QCOMPARE(Add_Event(contact, "m1", 0, true), 0);
        QVERIFY(notices.pending_marks.isEmpty());
        QVERIFY(notices.events_added.isEmpty());
    }

    void the_list_row_shows_no_clip_and_an_empty_date_when_there_is_none()
    {
        // The arguments are date, type, subject, unique id, contact ID and an attachment flag. An
        // invalid QDateTime gives an empty date column, and false gives no icon.
        const List_Row row = Event_List_Row(QDateTime(), "Custom Event", "Note", "77", 5, false);
        QCOMPARE(row.key, QString("evt77-:::-5"));
        QCOMPARE(row.texts, (QStringList{"", "Custom Event", "Note"}));
        QVERIFY(row.icon.isEmpty());
    }

    void a_second_event_of_the_same_id_is_dropped_silently()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Notice_Recorder notices;
        Database db = folder.Db();
        const qint64 contact = Add_Contact(db);
        const qint64 other = Add_Contact(db);

        // A second "42" for the same contact returns 0. The guard is per contact and compares ids
        // with case.
        QVERIFY(Add_Event(contact, "42") > 0);
        QCOMPARE(Add_Event(contact, "42"), qint64(0));
        // The same id belongs to another contact, or differs in case: a new event.
        QVERIFY(Add_Event(other, "42") > 0);
        QVERIFY(Add_Event(contact, "<AbC@example.com>") > 0);
        QVERIFY(Add_Event(contact, "<abc@example.com>") > 0);

        // Three events for this contact ("42", "<AbC...>" and "<abc...>") and one for the other
        // make a Stats count of 4; the dropped duplicate counts nothing.
        QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {contact}), 3);
        QCOMPARE(Count(db, "SELECT NumOfEvents FROM Stats WHERE Event = 'Event History: Email In'"), 4);
        // Each added event is announced for its own contact, the dropped one not at all.
        QCOMPARE(notices.Events_Added_For(contact).size(), 3);
        QCOMPARE(notices.Events_Added_For(other).size(), 1);
        QCOMPARE(notices.events_added.size(), 4);
        QVERIFY(dialogs.messages.isEmpty());
        // No event here was added as pending, so the contact's counter stays at 0.
        QCOMPARE(Count(db, "SELECT Pending_Events_To_Read FROM Contacts WHERE ID = ?", {contact}), 0);
    }

    void an_event_of_a_missing_contact_is_refused_with_its_message_data()
    {
        QTest::addColumn<bool>("zero");
        QTest::addColumn<QString>("message");
        // Contact 0 gets a fixed message. A contact ID with no row gets a message ending in that
        // ID, which the test appends below.
        QTest::newRow("contact 0") << true
                                   << "Cannot add event for this customer. The contact no longer exists!";
        QTest::newRow("deleted contact") << false
                                         << "Event history was not added to non-existent contact #: ";
    }
    void an_event_of_a_missing_contact_is_refused_with_its_message()
    {
        QFETCH(bool, zero);
        QFETCH(QString, message);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        qint64 contact = 0;
        if (!zero) {
            contact = Add_Contact(db);
            db.Execute("DELETE FROM Contacts WHERE ID = ?", {contact});
            message += QString::number(contact);
        }
        // Either way the call returns 0, shows exactly one message, and writes nothing to
        // Eventhistory or Stats.
        QCOMPARE(Add_Event(contact, "7"), qint64(0));
        QCOMPARE(dialogs.Texts(), QStringList{message});
        QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 0);
        QCOMPARE(Count(db, "SELECT count(*) FROM Stats"), 0);
    }

    void look_ups_find_the_row_or_give_0_after_their_tries()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        Database db = folder.Db();
        const qint64 contact = Add_Contact(db);
        const qint64 event = Add_Event(contact, "<m1@example.com>");
        // An unmatched mail row needs only its unique id and received date to be found.
        const qint64 unmatched = db.Insert(
            "INSERT INTO NewEmails (Email_Unique_ID, Email_Received_Date) VALUES (?, ?)",
            {"<m2@example.com>", Received});
        const qint64 outbox = db.Insert(
            "INSERT INTO Outbox (Out_Contact_ID, ToEmail, Date_Sent_To_Outbox) VALUES (?, ?, ?)",
            {contact, "ann@example.com", Received});

        // Each look-up matches its own keys at the exact date. The outbox address matches without
        // case ("ANN"), and a paused time of 0 means every row was found on the first try.
        QCOMPARE(Find_Event_History(contact, "<m1@example.com>", Received), event);
        QCOMPARE(Find_New_Email("<m2@example.com>", Received), unmatched);
        QCOMPARE(Find_Outbox_Email(contact, "ANN@example.com", Received), outbox);
        QCOMPARE(clock.paused_seconds, 0.0);

        // A recorded call carries no mail date: found by its missing date.
        const qint64 call = Add_Event_History(contact, Received, "Truck", "Outgoing Call", 0, "",
                                              "Called", "", true, QDateTime(), "991", false, 0);
        QCOMPARE(Find_Event_History(contact, "991", QDateTime()), call);
        // The fourth argument is the number of tries. Searching the call with a real date misses,
        // and a single try adds no pause.
        QCOMPARE(Find_Event_History(contact, "991", Received, 1), qint64(0));
        QCOMPARE(clock.paused_seconds, 0.0);

        QCOMPARE(Find_Event_History(contact, "<M1@example.com>", Received), qint64(0));
        // The default is five tries, one second apart: a miss waits 4 seconds. The unique id
        // compares with case, so "<M1...>" misses.
        QCOMPARE(clock.paused_seconds, 4.0);   // five tries, one second apart
        QCOMPARE(Find_New_Email("<m2@example.com>", Received.addSecs(1), 1), qint64(0));
        QCOMPARE(Find_Outbox_Email(contact, "ann@example.com", Received.addSecs(-1), 3), qint64(0));
        // One try adds 0 seconds and three tries add 2, giving 4 + 0 + 2 = 6.
        QCOMPARE(clock.paused_seconds, 6.0);
        QVERIFY(dialogs.messages.isEmpty());
    }

    void message_ids_of_any_form_are_stored_and_found_as_they_are_data()
    {
        // Each id carries something text handling can trip on: quotes, LIKE wildcards, leading
        // zeros or pure digits that must stay text, non-ASCII letters, blanks and backslash with
        // ";" and "--", and a length of 312.
        QTest::addColumn<QString>("id");
        QTest::newRow("angle brackets") << "<CAF=3d+x.y@mail.example.com>";
        QTest::newRow("double quotes") << "<\"quoted\".part@example.com>";
        QTest::newRow("single quote") << "<o'brien.1@example.com>";
        QTest::newRow("maildir name") << "1733830000.M123P456Q7.host.example";
        QTest::newRow("unicode") << QString::fromUtf8("<zoë.müller@exämple.com>");
        QTest::newRow("wildcards") << "<a%b_c*?@example.com>";
        QTest::newRow("leading zeros") << "0042";
        QTest::newRow("number") << "1733830000123456789";
        QTest::newRow("blanks and backslash") << "a b\\c; --";
        QTest::newRow("long") << QString(300, QChar('m')) + "@example.com";
    }
    void message_ids_of_any_form_are_stored_and_found_as_they_are()
    {
        QFETCH(QString, id);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        Notice_Recorder notices;
        Database db = folder.Db();
        QStringList deleted_messages;
        // The lambda captures the local list by reference, and the deleter is cleared at the end
        // of the test.
        Set_Mapi_Message_Deleter([&](const QString& message) { deleted_messages << message; });
        const qint64 contact = Add_Contact(db);

        const qint64 event = Add_Event(contact, id);
        QVERIFY(event > 0);
        QCOMPARE(Db_Text(db.Select_First("SELECT Event_Unique_ID FROM Eventhistory WHERE ID = ?", {event}),
                         "Event_Unique_ID"),
                 id);
        // Storing the same id again for the same contact returns 0 and leaves one row and one
        // announcement.
        QCOMPARE(Add_Event(contact, id), qint64(0));   // the duplicate guard
        QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 1);
        QCOMPARE(notices.Events_Added_For(contact).size(), 1);
        QCOMPARE(notices.Events_Added_For(contact).first().key,
                 "evt" + id + "-:::-" + QString::number(contact));
        QCOMPARE(Find_Event_History(contact, id, Received), event);

        // An unmatched mail row with the same id must be found by it exactly as written.
        const qint64 unmatched = db.Insert(
            "INSERT INTO NewEmails (Email_Unique_ID, Email_Received_Date) VALUES (?, ?)", {id, Received});
        QCOMPARE(Find_New_Email(id, Received), unmatched);
        QCOMPARE(clock.paused_seconds, 0.0);

        // An id that differs in one character is another message.
        const QString other = id.left(id.size() - 1);
        QCOMPARE(Find_Event_History(contact, other, Received, 1), qint64(0));
        QCOMPARE(Find_New_Email(other, Received, 1), qint64(0));
        // The shorter id is a new message, so it is added rather than caught by the duplicate
        // guard.
        QVERIFY(Add_Event(contact, other) > 0);

        // Deleting the event hands its stored unique id, unchanged, to the message deleter and
        // removes its row.
        Delete_Event_History(event);
        QCOMPARE(deleted_messages, QStringList{id});
        QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory WHERE ID = ?", {event}), 0);
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));
        Set_Mapi_Message_Deleter({});
    }

    void values_holding_double_quotes_pass_every_store_routine()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        Database db = folder.Db();
        const QString address = "o\"neil\"@example.com";
        const qint64 contact = Add_Contact(db, address);
        // The address with its double quotes finds the contact; the same address without quotes
        // finds none.
        QCOMPARE(Find_Contact_By_Email(address), contact);
        QCOMPARE(Find_Contact_By_Email("oneil@example.com"), qint64(0));

        const QString subject = "Re: \"Quote\" for \"Ann\"";
        // Product, sender, subject and message all hold double quotes and must come back from the
        // row unchanged.
        const qint64 event = Add_Event_History(contact, Received, "Truck \"XL\"", "Email In", 1,
                                               "\"Ann\" <" + address + ">", subject, "She said \"yes\"",
                                               false, Received, "7", false, 0);
        QVERIFY(event > 0);
        const QSqlRecord row = db.Select_First("SELECT * FROM Eventhistory WHERE ID = ?", {event});
        QCOMPARE(Db_Text(row, "EventSubject"), subject);
        QCOMPARE(Db_Text(row, "Event_Product"), QString("Truck \"XL\""));
        QCOMPARE(Db_Text(row, "EventMessage"), QString("She said \"yes\""));

        const qint64 outbox = db.Insert(
            "INSERT INTO Outbox (Out_Contact_ID, ToEmail, Date_Sent_To_Outbox) VALUES (?, ?, ?)",
            {contact, address, Received});
        QCOMPARE(Find_Outbox_Email(contact, address, Received), outbox);

        // Add_Stats with a count of 2 on a new event name stores 2.
        Add_Stats("Event History: \"Odd\" type", 2);
        QCOMPARE(Count(db, "SELECT NumOfEvents FROM Stats WHERE Event = ?", {"Event History: \"Odd\" type"}), 2);
        // Adding the same junk address twice keeps a single row.
        Add_To_Junk_Emails(address);
        Add_To_Junk_Emails(address);
        QCOMPARE(Count(db, "SELECT count(*) FROM JunkEmails WHERE Email = ?", {address}), 1);

        // The stored copy keeps the quoted file name, and Delete_One_Attachment finds it by event
        // ID, owner kind "E" and that name, removing both file and row.
        const QString file = folder.Write_File("in/say \"hi\".txt", "hi");
        QVERIFY(Copy_File_To_Event_Attachments(event, file));
        QVERIFY(QFile::exists(Attachments_Folder() + "say \"hi\".txt"));
        Delete_One_Attachment(event, "E", "say \"hi\".txt");
        QVERIFY(!QFile::exists(Attachments_Folder() + "say \"hi\".txt"));
        QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 0);
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));
    }

    void a_failed_look_up_shows_the_query_and_gives_0()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        // With the NewEmails table gone, the look-up returns 0 after one message. The message
        // holds the database error, then a blank line and the query it ran.
        folder.Db().Execute("DROP TABLE NewEmails");
        QCOMPARE(Find_New_Email("<m@example.com>", Received), qint64(0));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages.first().text.startsWith("Error on open temp record. msg: "));
        QVERIFY(dialogs.messages.first().text.contains("\r\n\r\nOn query: SELECT"));
    }

    void a_contact_is_found_by_its_address_only_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("found");   // first name of the contact found, empty for none
        // The search matches the whole address without case and reads '_' and '%' as plain
        // characters. A part of an address, or an empty search, finds no contact, even though the
        // 'Blank' row has an empty address.
        QTest::newRow("same address") << "a_b@example.com" << "Under";
        QTest::newRow("other case") << "A_B@Example.COM" << "Under";
        QTest::newRow("underscore is no wildcard") << "axb@example.com" << "";
        QTest::newRow("percent is no wildcard") << "%@example.com" << "";
        QTest::newRow("part of an address") << "b@example.com" << "";
        QTest::newRow("empty address") << "" << "";
    }
    void a_contact_is_found_by_its_address_only()
    {
        QFETCH(QString, search);
        QFETCH(QString, found);
        Test_Program_Folder folder;
        Database db = folder.Db();
        db.Execute("INSERT INTO Contacts (FirstName, Email) VALUES ('Blank', '')");
        // Two contacts share the address; 'Under' is inserted first and is the one expected.
        db.Execute("INSERT INTO Contacts (FirstName, Email) VALUES ('Under', 'a_b@example.com')");
        db.Execute("INSERT INTO Contacts (FirstName, Email) VALUES ('Second', 'a_b@example.com')");
        const qint64 id = Find_Contact_By_Email(search);
        if (found.isEmpty())
            QCOMPARE(id, qint64(0));
        else
            QCOMPARE(db.Scalar("SELECT FirstName FROM Contacts WHERE ID = ?", {id}).toString(), found);
    }

    void deleting_an_event_removes_its_files_and_its_stored_message()
    {
        Deleting_Fixture f;
        // The binding takes references into the fixture, so the message deleter keeps writing into
        // f.deleted_messages.
        auto& [folder, dialogs, db, deleted_messages] = f;

        const qint64 contact = Add_Contact(db);
        const qint64 kept_contact = Add_Contact(db);
        const qint64 event = Add_Event(contact, "<gone@example.com>", 2);
        const qint64 second = Add_Event(contact, "<second@example.com>");
        const qint64 kept = Add_Event(kept_contact, "<kept@example.com>", 1);
        const QString a = folder.Write_File("in/a.txt", "a");
        const QString b = folder.Write_File("in/b.txt", "b");
        // a.txt and b.txt go to the event, then a.txt again to the kept event. The plain name is
        // taken, so that copy is stored as 0a.txt.
        QVERIFY(Copy_File_To_Event_Attachments(event, a));
        QVERIFY(Copy_File_To_Event_Attachments(event, b));
        QVERIFY(Copy_File_To_Event_Attachments(kept, a));
        const QString stored_b = Attachments_Folder() + "b.txt";
        // A read-only stored file must still be removed with its event.
        QVERIFY(QFile::setPermissions(stored_b, QFileDevice::ReadOwner));   // read-only

        Delete_Event_History(event);
        QVERIFY(!QFile::exists(Attachments_Folder() + "a.txt"));
        QVERIFY(!QFile::exists(stored_b));
        // Only the deleted event's rows and files go; 0a.txt belongs to the kept event and its
        // Attachments row stays, the one row left.
        QVERIFY(QFile::exists(Attachments_Folder() + "0a.txt"));
        QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory WHERE ID = ?", {event}), 0);
        QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 1);
        QCOMPARE(deleted_messages, QStringList{"<gone@example.com>"});

        // Deleting the contact's events removes the remaining one. The deleter only receives the
        // second id, because the first event is already gone, and the other contact's event stays.
        Delete_Contact_Event_History(contact);
        QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {contact}), 0);
        QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory WHERE ID = ?", {kept}), 1);
        QCOMPARE(deleted_messages, (QStringList{"<gone@example.com>", "<second@example.com>"}));
        // second is checked only through its message id above.
        Q_UNUSED(second);

        // With no mail transport registered an event is deleted all the same.
        Set_Mapi_Message_Deleter({});
        // With the deleter cleared, the kept event and its one attachment row still go.
        Delete_Event_History(kept);
        QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 0);
        QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 0);
        Delete_Event_History(kept);   // no such row: nothing happens
        QVERIFY(dialogs.messages.isEmpty());
    }

    void outbox_attachments_are_copied_and_deleted_with_their_files()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        // Owner 9 gets the file twice, as quote.pdf and then 0quote.pdf, and owner 10 gets it as
        // 1quote.pdf. Attachment_Name keeps the original name while the path holds the numbered
        // one.
        const QString source = folder.Write_File("in/quote.pdf", "%PDF");
        QVERIFY(Copy_File_To_Outbox_Attachments(9, source));
        QVERIFY(Copy_File_To_Outbox_Attachments(9, source));
        QVERIFY(Copy_File_To_Outbox_Attachments(10, source));
        const QList<QSqlRecord> rows =
            db.Select("SELECT Attachment_Path, Attachment_Name FROM Outbox_Attachments "
                      "WHERE Outbox_ID = 9 ORDER BY ID");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(Db_Text(rows[0], "Attachment_Path"), Attachments_Folder() + "quote.pdf");
        QCOMPARE(Db_Text(rows[1], "Attachment_Path"), Attachments_Folder() + "0quote.pdf");
        QCOMPARE(Db_Text(rows[1], "Attachment_Name"), QString("quote.pdf"));
        QCOMPARE(Read(Attachments_Folder() + "0quote.pdf"), QByteArray("%PDF"));

        // Both files and rows of outbox 9 go. Outbox 10's copy and the source file stay.
        Delete_Outbox_Attachments(9);
        QVERIFY(!QFile::exists(Attachments_Folder() + "quote.pdf"));
        QVERIFY(!QFile::exists(Attachments_Folder() + "0quote.pdf"));
        QVERIFY(QFile::exists(Attachments_Folder() + "1quote.pdf"));
        QCOMPARE(Count(db, "SELECT count(*) FROM Outbox_Attachments"), 1);
        QVERIFY(QFile::exists(source));
        QVERIFY(dialogs.messages.isEmpty());
    }

    // A delete the database refuses (a full disk) leaves every row, every
    // file and the stored message; the failure is said once.
    void a_failed_event_delete_leaves_every_row_and_file_data()
    {
        QTest::addColumn<QString>("routine");
        // A trigger on this table aborts every delete with "disk is full".
        QTest::addColumn<QString>("refusing");   // the table whose rows cannot be deleted
        // The expected first words of the single message; they name the step that failed, which
        // depends on the refusing table.
        QTest::addColumn<QString>("said");
        QTest::newRow("event, its row") << "event" << "Eventhistory" << "Error on open temp record. msg: ";
        QTest::newRow("event, its files' rows") << "event" << "Attachments" << "Error on Delete Attachments. msg: ";
        QTest::newRow("contact, its events' rows") << "contact" << "Eventhistory" << "Error on open temp record. msg: ";
        QTest::newRow("contact, their files' rows")
            << "contact" << "Attachments" << "Error on Delete Attachments. msg: ";
        QTest::newRow("event files") << "event files" << "Attachments" << "Error on Delete Attachments. msg: ";
        QTest::newRow("outbox files")
            << "outbox files" << "Outbox_Attachments" << "Error on Delete Outbox Attachments. msg: ";
    }
    void a_failed_event_delete_leaves_every_row_and_file()
    {
        QFETCH(QString, routine);
        QFETCH(QString, refusing);
        QFETCH(QString, said);
        Deleting_Fixture f;
        auto& [folder, dialogs, db, deleted_messages] = f;
        const qint64 contact = Add_Contact(db);
        const qint64 first = Add_Event(contact, "<first@example.com>", 2);
        const qint64 second = Add_Event(contact, "<second@example.com>", 1);
        for (const char* name : {"a.txt", "b.txt"})
            QVERIFY(Copy_File_To_Event_Attachments(first, folder.Write_File(QString("in/") + name, name)));
        QVERIFY(Copy_File_To_Event_Attachments(second, folder.Write_File("in/c.txt", "c.txt")));
        QVERIFY(Copy_File_To_Outbox_Attachments(9, folder.Write_File("in/d.txt", "d.txt")));
        // RAISE(ABORT, ...) fails the statement and undoes its changes, and its text becomes the
        // error text the message must carry.
        db.Execute("CREATE TRIGGER full BEFORE DELETE ON " + refusing
                   + " BEGIN SELECT RAISE(ABORT, 'disk is full'); END");

        // Only Delete_Event_History returns a result here, and it must be false on failure.
        if (routine == "event")
            QVERIFY(!Delete_Event_History(first));
        else if (routine == "contact")
            Delete_Contact_Event_History(contact);
        else if (routine == "event files")
            Delete_Event_Attachments(first);
        else
            Delete_Outbox_Attachments(9);

        // Whatever the routine, all rows and all four files are unchanged, no message id went to
        // the deleter, and the failure is shown once with the trigger's text.
        QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 2);
        QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 3);
        QCOMPARE(Count(db, "SELECT count(*) FROM Outbox_Attachments"), 1);
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            QCOMPARE(Read(Attachments_Folder() + name), QByteArray(name));
        QVERIFY(deleted_messages.isEmpty());
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages.first().text.startsWith(said + "disk is full"),
                 qPrintable(dialogs.Texts().join("\n")));
    }

    // Once the rows are gone a file that cannot be removed stays, named once;
    // the event is gone all the same.
    void an_event_whose_file_cannot_be_removed_goes_and_says_so_once()
    {
        Deleting_Fixture f;
        auto& [folder, dialogs, db, deleted_messages] = f;
        const qint64 contact = Add_Contact(db);
        QStringList stuck;
        QStringList removable;
        // Each of the two events gets one row pointing at a folder and one at a plain file, both
        // inside the store.
        for (const char* id : {"<first@example.com>", "<second@example.com>"}) {
            const qint64 event = Add_Event(contact, id, 2);
            const QString name = QString::number(event);
            // A folder where the stored file should be cannot be deleted as a file.
            stuck << QFileInfo(folder.Write_File("Attachments/stuck" + name + "/inside", "x")).absolutePath();
            removable << folder.Write_File("Attachments/gone" + name, "x");
            for (const QString& path : {stuck.last(), removable.last()})
                db.Execute("INSERT INTO Attachments (Link_ID, Link_Database, Attachment_Path_Name, "
                           "Attachment_Final_Name) VALUES (?, 'E', ?, ?)",
                           {event, path, QFileInfo(path).fileName()});
        }
        // The lower ID is the first event added in the loop.
        const qint64 first = db.Scalar("SELECT min(ID) FROM Eventhistory").toLongLong();

        // The call still returns true and removes its rows; only the plain file goes from disk.
        QVERIFY(Delete_Event_History(first));
        QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory WHERE ID = ?", {first}), 0);
        QCOMPARE(Count(db, "SELECT count(*) FROM Attachments WHERE Link_ID = ?", {first}), 0);
        QVERIFY(!QFileInfo::exists(removable.first()));
        QVERIFY(QFileInfo::exists(stuck.first()));
        QCOMPARE(deleted_messages, QStringList{"<first@example.com>"});
        // The one message names the folder that could not be removed.
        QCOMPARE(dialogs.Texts(), QStringList{"Error on Delete Attachments. msg: Could not delete " + stuck.first()});

        // The same for every event of a contact: one message at the end.
        dialogs.messages.clear();
        // Each remaining event gets a further row pointing at the first event's folder, so the
        // contact delete meets two stuck paths.
        db.Execute("INSERT INTO Attachments (Link_ID, Link_Database, Attachment_Path_Name, Attachment_Final_Name) "
                   "SELECT ID, 'E', ?, 'again' FROM Eventhistory",
                   {stuck.first()});
        Delete_Contact_Event_History(contact);
        QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 0);
        QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 0);
        QVERIFY(!QFileInfo::exists(removable.last()));
        // One message lists both paths joined by ", ": the second event's own folder, then the one
        // from the added row.
        QCOMPARE(dialogs.Texts(),
                 QStringList{"Error on Delete Attachments. msg: Could not delete " + stuck.last() + ", " + stuck.first()});
    }

    void copies_take_the_first_free_name()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        const QString first = folder.Write_File("one/a.txt", "first");
        const QString second = folder.Write_File("two/a.txt", "second");
        const QString third = folder.Write_File("three/a.txt", "third");
        // The first copy keeps the name a.txt. The next copies, whatever their owner, take "0"
        // then "1" in front of it: a.txt, 0a.txt, 1a.txt.
        QVERIFY(Copy_File_To_Event_Attachments(1, first));
        QVERIFY(Copy_File_To_Event_Attachments(1, second));
        QVERIFY(Copy_File_To_Event_Attachments(2, third));
        const QString store = Attachments_Folder();
        QCOMPARE(Read(store + "a.txt"), QByteArray("first"));
        QCOMPARE(Read(store + "0a.txt"), QByteArray("second"));
        QCOMPARE(Read(store + "1a.txt"), QByteArray("third"));
        const QList<QSqlRecord> rows = db.Select(
            "SELECT Link_ID, Link_Database, Attachment_Path_Name, Attachment_Final_Name "
            "FROM Attachments ORDER BY rowid");
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[2].value("Link_ID").toLongLong(), qint64(2));
        QCOMPARE(Db_Text(rows[2], "Link_Database"), QString("E"));
        QCOMPARE(Db_Text(rows[2], "Attachment_Path_Name"), store + "1a.txt");
        for (const QSqlRecord& row : rows)
            QCOMPARE(Db_Text(row, "Attachment_Final_Name"), QString("a.txt"));

        // A gap left by a deleted copy is taken first.
        QVERIFY(QFile::remove(store + "0a.txt"));
        // With 0a.txt removed, the lowest free name for a.txt is 0a.txt again. b.txt is free under
        // its own name.
        QCOMPARE(Attachment_Free_Name(first), store + "0a.txt");
        QCOMPARE(Attachment_Free_Name(folder.Path("one/b.txt")), store + "b.txt");
        QVERIFY(dialogs.messages.isEmpty());
    }

    void a_copy_that_fails_is_reported_and_recorded_nowhere_data()
    {
        QTest::addColumn<bool>("outbox");
        QTest::addColumn<bool>("source_missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("event, no source") << false << true << "Error on Add Attachment. msg: ";
        QTest::newRow("outbox, no source") << true << true << "Error on Add Outbox Attachment. msg: ";
        QTest::newRow("event, no table") << false << false << "Error on Add Attachment. msg: ";
        QTest::newRow("outbox, no table") << true << false << "Error on Add Outbox Attachment. msg: ";
    }
    void a_copy_that_fails_is_reported_and_recorded_nowhere()
    {
        QFETCH(bool, outbox);
        QFETCH(bool, source_missing);
        QFETCH(QString, message);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // Either the source file does not exist, or it exists but its table is dropped so the copy
        // cannot be recorded.
        const QString source = source_missing ? folder.Path("in/none.txt")
                                              : folder.Write_File("in/none.txt", "x");
        if (!source_missing)
            folder.Db().Execute(outbox ? "DROP TABLE Outbox_Attachments" : "DROP TABLE Attachments");
        // The copy returns false and shows one message with the routine's prefix and some detail
        // after it. No file is left in the store, even when only recording failed.
        QVERIFY(!(outbox ? Copy_File_To_Outbox_Attachments(3, source)
                         : Copy_File_To_Event_Attachments(3, source)));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages.first().text.startsWith(message), qPrintable(dialogs.Texts().first()));
        QVERIFY(dialogs.messages.first().text.size() > message.size());
        QVERIFY(QDir(Attachments_Folder()).entryList(QDir::Files).isEmpty());
    }

    void deleting_one_attachment_takes_the_first_row_of_that_name()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        const QString source = folder.Write_File("in/a.txt", "a");
        QVERIFY(Copy_File_To_Event_Attachments(4, source));
        QVERIFY(Copy_File_To_Event_Attachments(4, source));
        // Both rows are relabeled to owner kind "U", so the "E" search below finds nothing.
        db.Execute("UPDATE Attachments SET Link_Database = 'U'");

        // Of two rows with the final name a.txt, only the first goes, with its file a.txt; 0a.txt
        // and its row stay.
        Delete_One_Attachment(4, "U", "a.txt");
        QVERIFY(!QFile::exists(Attachments_Folder() + "a.txt"));
        QVERIFY(QFile::exists(Attachments_Folder() + "0a.txt"));
        QCOMPARE(Db_Text(db.Select_First("SELECT Attachment_Path_Name FROM Attachments"),
                         "Attachment_Path_Name"),
                 Attachments_Folder() + "0a.txt");
        QVERIFY(dialogs.messages.isEmpty());

        Delete_One_Attachment(4, "E", "a.txt");
        // With no row for owner "E" the routine shows this message and deletes nothing.
        QCOMPARE(dialogs.Texts(), QStringList{"Could not find Attachment: a.txt"});
        QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 1);

        // A row whose file is already gone goes without a message.
        QVERIFY(QFile::remove(Attachments_Folder() + "0a.txt"));
        Delete_One_Attachment(4, "U", "a.txt");
        QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 0);
        QCOMPARE(dialogs.messages.size(), 1);
    }

    // The rows go first: a file left behind is said, a row without its file never stays.
    void a_file_that_cannot_be_deleted_is_a_file_error_after_its_row_went()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        // A folder where the stored file should be cannot be deleted as a file.
        const QString stuck = QFileInfo(folder.Write_File("Attachments/stuck.txt/inside", "x")).absolutePath();
        const QString add = "INSERT INTO Attachments (Link_ID, Link_Database, Attachment_Path_Name, "
                            "Attachment_Final_Name) VALUES (9, 'U', ?, 'stuck.txt')";
        // Runs the single and the all routine in turn, adding the row again before each, since
        // each run must delete it.
        for (bool all : {false, true}) {
            db.Execute(add, {stuck});
            bool database_error = false;
            QString description;
            try {
                if (all)
                    Delete_All_Attachments(9, "U");
                else
                    Delete_One_Attachment(9, "U", "stuck.txt");
            } catch (const Database_Error&) {
                database_error = true;
            } catch (const File_Error& e) {
                description = e.Description();
            }
            // The failure arrives as a File_Error naming the path, never a Database_Error and
            // never a dialog, and the row is gone either way.
            QVERIFY(!database_error);
            QVERIFY2(description.startsWith("Could not delete " + stuck), qPrintable(description));
            QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 0);
        }
        QVERIFY(dialogs.messages.isEmpty());
    }

    // A delete the database refuses part way through (a full disk) leaves every row and every file.
    void a_failed_delete_leaves_every_file_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("one") << false;
        QTest::newRow("all") << true;
    }
    void a_failed_delete_leaves_every_file()
    {
        QFETCH(bool, all);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        const QString a = folder.Write_File("in/a.txt", "a");
        const QString b = folder.Write_File("in/b.txt", "b");
        QVERIFY(Copy_File_To_Event_Attachments(6, a));
        QVERIFY(Copy_File_To_Event_Attachments(6, b));
        db.Execute("UPDATE Attachments SET Link_Database = 'U'");
        // For all, the trigger refuses only b.txt's row. The expected count of 2 then means a
        // delete of a.txt's row made in the same call must not stay either.
        db.Execute(QString("CREATE TRIGGER full BEFORE DELETE ON Attachments WHEN OLD.Attachment_Final_Name = '%1' "
                           "BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
                       .arg(all ? "b.txt" : "a.txt"));
        // Both routines throw Database_Error and leave both rows and both files.
        QVERIFY_THROWS_EXCEPTION(Database_Error,
                                 all ? Delete_All_Attachments(6, "U") : Delete_One_Attachment(6, "U", "a.txt"));
        QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 2);
        QVERIFY(QFile::exists(Attachments_Folder() + "a.txt"));
        QVERIFY(QFile::exists(Attachments_Folder() + "b.txt"));
    }

    // The store tells names apart by case, as the disk does: a row's file is
    // the one whose path it holds byte for byte.
    void names_that_differ_only_in_case_are_two_files_data()
    {
        QTest::addColumn<QString>("deleted_owner");   // the owner whose row goes
        QTest::addColumn<QString>("kept_owner");      // the owner of the other case's row
        QTest::addColumn<bool>("lower_deleted");
        QTest::newRow("event report.pdf, event Report.pdf stays") << "E" << "E" << true;
        QTest::newRow("event Report.pdf, event report.pdf stays") << "E" << "E" << false;
        QTest::newRow("unmatched report.pdf, outbox Report.pdf stays") << "U" << "O" << true;
        QTest::newRow("outbox report.pdf, event Report.pdf stays") << "O" << "E" << true;
    }
    void names_that_differ_only_in_case_are_two_files()
    {
        QFETCH(QString, deleted_owner);
        QFETCH(QString, kept_owner);
        QFETCH(bool, lower_deleted);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        const QString lower = folder.Write_File("one/report.pdf", "lower");
        const QString upper = folder.Write_File("two/Report.pdf", "upper");
        // Owner 1 holds the name to delete, owner 2 the other one.
        const auto copy = [](const QString& owner, qint64 id, const QString& source) {
            return owner == "O" ? Copy_File_To_Outbox_Attachments(id, source)
                                : Copy_File_To_Event_Attachments(id, source);
        };
        QVERIFY(copy(deleted_owner, 1, lower_deleted ? lower : upper));
        QVERIFY(copy(kept_owner, 2, lower_deleted ? upper : lower));
        if (deleted_owner == "U")
            db.Execute("UPDATE Attachments SET Link_Database = 'U' WHERE Link_ID = 1");
        // The two stored files differ only in case; only the deleted owner's own path may go.
        const QString gone = Attachments_Folder() + (lower_deleted ? "report.pdf" : "Report.pdf");
        const QString kept = Attachments_Folder() + (lower_deleted ? "Report.pdf" : "report.pdf");
        QVERIFY(QFile::exists(gone));
        QVERIFY(QFile::exists(kept));

        // The outbox owner is deleted by its outbox ID, the other kinds by ID and owner kind.
        if (deleted_owner == "O")
            Delete_Outbox_Attachments(1);
        else
            Delete_All_Attachments(1, deleted_owner);
        QVERIFY2(!QFile::exists(gone), "the deleted row's file stays");
        QCOMPARE(Read(kept), QByteArray(lower_deleted ? "upper" : "lower"));
        // One row is left across both tables: the kept owner's.
        QCOMPARE(Count(db, "SELECT count(*) FROM Attachments") + Count(db, "SELECT count(*) FROM Outbox_Attachments"),
                 1);
        QVERIFY(dialogs.messages.isEmpty());
    }

    // The start-up sweep of copies left waiting moves in only a copy whose own
    // path a row holds; one that another case's row only resembles goes.
    void the_sweep_of_waiting_copies_compares_names_exactly()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        const QString store = Attachments_Folder();
        // One event row and one outbox row record the exact stored paths Report.pdf and Quote.pdf.
        db.Execute("INSERT INTO Attachments (Link_ID, Link_Database, Attachment_Path_Name, Attachment_Final_Name) "
                   "VALUES (1, 'E', ?, 'Report.pdf')",
                   {store + "Report.pdf"});
        db.Execute("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) "
                   "VALUES (2, ?, 'Quote.pdf')",
                   {store + "Quote.pdf"});
        // Four waiting copies. Two match a recorded path byte for byte, and two differ from one
        // only in case.
        folder.Write_File("Attachments/.incoming/Report.pdf", "recorded");
        folder.Write_File("Attachments/.incoming/report.pdf", "no row");
        folder.Write_File("Attachments/.incoming/Quote.pdf", "recorded too");
        folder.Write_File("Attachments/.incoming/quote.PDF", "no row either");

        // The matched copies are moved into the store with their contents, the others are removed,
        // and the waiting folder is gone.
        Finish_Incoming_Attachments();
        QCOMPARE(Read(store + "Report.pdf"), QByteArray("recorded"));
        QCOMPARE(Read(store + "Quote.pdf"), QByteArray("recorded too"));
        QVERIFY(!QFile::exists(store + "report.pdf"));
        QVERIFY(!QFile::exists(store + "quote.PDF"));
        QVERIFY(!QDir(Attachment_Incoming_Folder()).exists());
        QVERIFY(dialogs.messages.isEmpty());
    }

    void deleting_all_attachments_of_an_owner()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        const QString a = folder.Write_File("in/a.txt", "a");
        const QString b = folder.Write_File("in/b.txt", "b");
        QVERIFY(Copy_File_To_Event_Attachments(6, a));
        QVERIFY(Copy_File_To_Event_Attachments(6, b));
        QVERIFY(Copy_File_To_Event_Attachments(7, a));
        // Owner 6 becomes kind "U" with a.txt and b.txt. Owner 7 keeps kind "E" with 0a.txt.
        db.Execute("UPDATE Attachments SET Link_Database = 'U' WHERE Link_ID = 6");

        Delete_All_Attachments(8, "U");   // no rows: nothing changes
        Delete_All_Attachments(6, "E");   // another kind of owner
        QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 3);

        // Only owner 6's two rows and files go; owner 7's row and 0a.txt stay.
        Delete_All_Attachments(6, "U");
        QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 1);
        QVERIFY(!QFile::exists(Attachments_Folder() + "a.txt"));
        QVERIFY(!QFile::exists(Attachments_Folder() + "b.txt"));
        QVERIFY(QFile::exists(Attachments_Folder() + "0a.txt"));
        QVERIFY(dialogs.messages.isEmpty());
    }
};

// Runs the tests with a QCoreApplication, since no window is needed.
QTEST_GUILESS_MAIN(Event_History_Test)
#include "tst_event_history.moc"
