// The outbox sending steps both senders share: the due rows, the copy rule,
// filing a sent row in one transaction and the rows sent but not filed.

#include <QtTest>

#include "core/Event_History.h"
#include "core/GlobalVariables.h"
#include "core/Outbox_Posting.h"
#include "core/Process_State.h"
#include "core/Settings.h"
#include "mail/Outbox_Sending.h"
#include "tests/support/Notice_Recorder.h"
#include "tests/support/Recording_Main_Window.h"
#include "tests/support/Test_Support.h"

namespace {

// Holds one test's program folder, clock, scripted dialogs, recording window, notices and
// database. Members are initialised in declaration order, so db opens the folder's database before
// contact is inserted into it.
struct Outbox_Fixture {
    Test_Program_Folder folder;
    Test_Clock clock;
    Scripted_Dialogs dialogs;
    Recording_Main_Window window;
    Notice_Recorder notices;
    Database db{folder.Db()};
    // The ID of the one contact that every added row points at unless Add is given another.
    qint64 contact = db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('Ann', 'ann@example.com')");

    // Inserts an outbox row at timeline step 2 and returns its ID. The row is due due_minutes from
    // the clock's now, so -5 means five minutes ago, and it was posted an hour before now. A
    // negative to_contact means the fixture's contact, while 0 is stored as it is.
    qint64 Add(const QString& type, int due_minutes, const QString& subject = "Offer", qint64 to_contact = -1)
    {
        return db.Insert("INSERT INTO Outbox (Out_Contact_ID, Product_Name, Out_Event_Type, "
                         "Out_Timeline_Event_Number, ToEmail, ToEmailName, Subject, Message, FromEmail, "
                         "Date_To_Execute_Event, Date_Sent_To_Outbox) VALUES (?, 'Car', ?, 2, "
                         "'ann@example.com', 'Ann', ?, 'Body', 'sales@example.com', ?, ?)",
                         {to_contact < 0 ? contact : to_contact, type, subject,
                          clock.Now().addSecs(60 * due_minutes), clock.Now().addSecs(-3600)});
    }
    // Reads the first column of the query's first row as an int, for the count(*) checks.
    int Count(const QString& sql) { return db.Scalar(sql).toInt(); }
    // Files with the clock's now and this sender address, which the written event's Sender must
    // carry.
    Sent_Filing Filing() { return Sent_Filing{clock.Now(), "sales@example.com"}; }
};

} // namespace

class Outbox_Sending_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only the two email types are due, and only when due strictly before the bound. The same time
    // is not enough, nor is a later one, another type or another letter case.
    void the_due_emails_are_the_email_types_due_before_the_bound()
    {
        Outbox_Fixture f;
        const qint64 email = f.Add("Email Out", -5);
        const qint64 quote = f.Add("Sent Quote", -1);
        f.Add("Email Out", 0);     // due exactly now: not yet
        f.Add("Email Out", 10);
        f.Add("Send Quote", -5);
        f.Add("Call Out", -5);
        f.Add("To Do", -5);
        // The list is compared in order: the row due five minutes ago comes before the one due one
        // minute ago.
        QCOMPARE(Due_Outbox_Emails(f.clock.Now()), (QList<qint64>{email, quote}));
        QVERIFY(Is_Outbox_Email_Type("Email Out") && Is_Outbox_Email_Type("Sent Quote"));
        QVERIFY(!Is_Outbox_Email_Type("Send Quote") && !Is_Outbox_Email_Type("email out"));
        f.db.Execute("DELETE FROM Outbox WHERE ID = ?", {email});
        // A row deleted from the table reads back as an empty record.
        QVERIFY(Outbox_Row_Now(email).isEmpty());
        QCOMPARE(Outbox_Row_Now(quote).value("Subject").toString(), QString("Offer"));
    }

    // Each row gives the switch, the cc setting, the row's recipient and the copy address
    // expected, where an empty string means no copy.
    void the_copy_goes_to_the_cc_address_unless_the_row_goes_there_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("copy");
        // The spaces around the setting are dropped from the address returned.
        QTest::newRow("on") << true << " boss@example.com " << "ann@example.com" << "boss@example.com";
        QTest::newRow("off") << false << "boss@example.com" << "ann@example.com" << "";
        QTest::newRow("no address") << true << "  " << "ann@example.com" << "";
        // Setting and recipient match only once the space is trimmed and case is ignored, so no
        // copy is made.
        QTest::newRow("the row goes there") << true << "Boss@Example.com" << " boss@example.com" << "";
    }
    void the_copy_goes_to_the_cc_address_unless_the_row_goes_there()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, cc);
        QFETCH(QString, to);
        QFETCH(QString, copy);
        // The settings are process-wide, so the reset after the check clears them before the next
        // data row.
        Update_Settings([&](Program_Settings& s) {
            s.Enabled_Cc_Redirection = enabled;
            s.Cc_Address = cc;
        });
        QCOMPARE(Cc_Copy_Address(to), copy);
        Reset_Process_State();
    }

    void a_sent_row_is_filed_with_its_files_and_leaves_outbox_and_lists()
    {
        Outbox_Fixture f;
        // With the outbox list marked loaded, filing also takes the row out of the main window's
        // outbox list.
        GlobalVariables::Outbox_List_Loaded = true;
        const qint64 id = f.Add("Email Out", -5);
        const QString file = f.folder.Write_File("Attachments/a.txt", "a");
        f.db.Execute("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) "
                     "VALUES (?, ?, 'a.txt')",
                     {id, file});
        // The record is read before filing and passed in as the row that was sent.
        const QSqlRecord row = Outbox_Row_Now(id);
        // The list row is keyed by recipient and posting date, the same values the filed row
        // carries, so the count of zero afterwards shows this row was removed.
        f.window.Add_List_Row(Main_List::Outbox,
                              {Make_Outbox_Key("ann@example.com", Db_To_Date(row.value("Date_Sent_To_Outbox"))),
                               {}, {}, {}, {}});

        QVERIFY(File_Sent_Outbox_Row(row, f.Filing()));
        QVERIFY(f.dialogs.messages.isEmpty());
        QVERIFY(Outbox_Row_Now(id).isEmpty());
        const QSqlRecord event = f.db.Select_First("SELECT * FROM Eventhistory");
        QCOMPARE(event.value("Sender").toString(), QString("sales@example.com"));
        QCOMPARE(event.value("Timeline_Step_Number").toInt(), 2);
        // The attachment moves from the outbox's table into Attachments, linked with 'E', and the
        // event is flagged as having one.
        QCOMPARE(event.value("Has_Attachments").toInt(), 1);
        QCOMPARE(f.Count("SELECT count(*) FROM Attachments WHERE Link_Database = 'E'"), 1);
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox_Attachments"), 0);
        QCOMPARE(f.window.List_Row_Count(Main_List::Outbox), 0);
        // One event row is announced for the contact, and the window is told which outbox ID went.
        QCOMPARE(f.notices.Event_Rows(f.contact).size(), 1);
        QCOMPARE(f.window.gone_outbox_entries, QList<qint64>{id});
    }

    // A sent row that files no event (its contact went since it was posted,
    // or it is a copy, which has none) takes its files with it: neither their
    // rows nor the stored copies are left.
    void a_sent_row_without_an_event_takes_its_files_data()
    {
        QTest::addColumn<bool>("a_copy");
        QTest::newRow("its contact gone") << false;
        QTest::newRow("a copy") << true;
    }
    void a_sent_row_without_an_event_takes_its_files()
    {
        QFETCH(bool, a_copy);
        Outbox_Fixture f;
        // A copy is stored with contact 0, because the default of -1 would mean the fixture's
        // contact.
        const qint64 id = f.Add("Email Out", -5, "Offer", a_copy ? 0 : f.contact);
        if (!a_copy)
            f.db.Execute("DELETE FROM Contacts WHERE ID = ?", {f.contact});
        const QString file = f.folder.Write_File("Attachments/a.txt", "a");
        f.db.Execute("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) "
                     "VALUES (?, ?, 'a.txt')",
                     {id, file});
        QVERIFY(File_Sent_Outbox_Row(Outbox_Row_Now(id), f.Filing()));
        QVERIFY(Outbox_Row_Now(id).isEmpty());
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory"), 0);
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox_Attachments"), 0);
        // The stored file itself is gone from the folder, not just its row.
        QVERIFY(!QFileInfo::exists(file));
    }

    void an_event_that_cannot_be_written_does_not_keep_the_row()
    {
        Outbox_Fixture f;
        const qint64 id = f.Add("Email Out", -5);
        // The trigger aborts every insert into the history, so no event can be written.
        f.db.Execute("CREATE TRIGGER no_events BEFORE INSERT ON Eventhistory "
                     "BEGIN SELECT RAISE(ABORT, 'history is locked'); END");
        // Filing still succeeds and the row still leaves the outbox. The failure shows as one box
        // that carries the database's own message.
        QVERIFY(File_Sent_Outbox_Row(Outbox_Row_Now(id), f.Filing()));
        QVERIFY(Outbox_Row_Now(id).isEmpty());
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY(f.dialogs.messages.first().text.contains("could not be written into the contact's history"));
        QVERIFY(f.dialogs.messages.first().text.contains("history is locked"));
    }

    // The history's box about a contact gone since the posting waits until the
    // filing's transaction has ended: what the user does while it is up is
    // kept, also when the filing is rolled back.
    void no_box_waits_inside_the_filings_transaction_data()
    {
        QTest::addColumn<bool>("outbox_locked");
        QTest::newRow("filed") << false;
        QTest::newRow("filing rolled back") << true;
    }
    void no_box_waits_inside_the_filings_transaction()
    {
        QFETCH(bool, outbox_locked);
        Outbox_Fixture f;
        const qint64 id = f.Add("Email Out", -5);
        f.db.Execute("DELETE FROM Contacts WHERE ID = ?", {f.contact});
        if (outbox_locked)
            f.db.Execute("CREATE TRIGGER keep_outbox BEFORE DELETE ON Outbox "
                         "BEGIN SELECT RAISE(ABORT, 'outbox is locked'); END");
        QList<bool> open_while_shown;
        // Runs while each box is up: it notes whether a transaction is open and inserts a contact,
        // as a user's action would.
        f.dialogs.while_shown = [&](const Shown_Message&) {
            open_while_shown << Database::Transaction_Open_Here();
            f.db.Execute("INSERT INTO Contacts (FirstName, Email) VALUES ('Typed', 'typed@example.com')");
        };
        // When the outbox refuses the delete, filing fails and a second box, about the unfiled
        // row, follows the one about the missing contact.
        QCOMPARE(File_Sent_Outbox_Row(Outbox_Row_Now(id), f.Filing()), !outbox_locked);
        QCOMPARE(f.dialogs.messages.size(), outbox_locked ? 2 : 1);
        QCOMPARE(f.dialogs.messages.first().text,
                 "Event history was not added to non-existent contact #: " + QString::number(f.contact));
        // No box was up while a transaction was open.
        QCOMPARE(open_while_shown, QList<bool>(f.dialogs.messages.size(), false));
        // One typed contact per box shown, so even the inserts made beside a rolled-back filing
        // are kept.
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE FirstName = 'Typed'"), int(f.dialogs.messages.size()));
        QCOMPARE(Outbox_Row_Now(id).isEmpty(), !outbox_locked);
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory"), 0);
    }

    void a_row_that_cannot_leave_the_outbox_is_filed_later_as_it_was_sent()
    {
        Outbox_Fixture f;
        GlobalVariables::Outbox_List_Loaded = true;
        const qint64 id = f.Add("Email Out", -5, "As sent");
        const qint64 other = f.Add("Email Out", -5, "Other");
        f.db.Execute("CREATE TRIGGER keep_outbox BEFORE DELETE ON Outbox "
                     "BEGIN SELECT RAISE(ABORT, 'outbox is locked'); END");
        // The blocked delete makes the filing fail and rolls back everything the filing wrote.
        QVERIFY(!File_Sent_Outbox_Row(Outbox_Row_Now(id), f.Filing()));
        // Nothing of it is filed, not even its row in the event list.
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory"), 0);
        QCOMPARE(f.notices.Event_Rows(f.contact).size(), 0);
        QVERIFY(f.window.gone_outbox_entries.isEmpty());
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY(f.dialogs.messages.first().text.startsWith("The e-mail to ann@example.com was sent, but it could "
                                                           "not be filed"));
        QVERIFY(f.dialogs.messages.first().text.contains("outbox is locked"));
        // It is not due again, and while the database refuses, its filing waits.
        QCOMPARE(Due_Outbox_Emails(f.clock.Now()), QList<qint64>{other});
        QString failure;
        // With a failure string given, the text comes back through it and no further box is shown.
        QVERIFY(!File_Unfiled_Outbox_Rows(&failure));
        QVERIFY(failure.startsWith("The e-mail to ann@example.com was sent, but it could not be filed"));
        QCOMPARE(f.dialogs.messages.size(), 1);

        // Edited meanwhile, it is still filed as it went out, once.
        f.db.Execute("DROP TRIGGER keep_outbox");
        // The edit does not reach the filed event, which keeps the subject the row had when it was
        // sent.
        f.db.Execute("UPDATE Outbox SET Subject = 'Edited' WHERE ID = ?", {id});
        // The second call finds nothing left and still succeeds, and the single subject in the
        // history shows the row was filed only once.
        QVERIFY(File_Unfiled_Outbox_Rows());
        QVERIFY(File_Unfiled_Outbox_Rows());
        QVERIFY(Outbox_Row_Now(id).isEmpty());
        QCOMPARE(f.db.Scalar("SELECT group_concat(EventSubject) FROM Eventhistory").toString(), QString("As sent"));
        QCOMPARE(f.window.gone_outbox_entries, QList<qint64>{id});
        // Filing the held row does not touch the other row, which was never sent and stays due.
        QCOMPARE(Due_Outbox_Emails(f.clock.Now()), QList<qint64>{other});
    }

    void a_new_start_forgets_the_taken_outbox_and_the_rows_not_filed()
    {
        Outbox_Fixture f;
        const qint64 id = f.Add("Email Out", -5);
        f.db.Execute("CREATE TRIGGER keep_outbox BEFORE DELETE ON Outbox "
                     "BEGIN SELECT RAISE(ABORT, 'outbox is locked'); END");
        // Filing fails, so the row is held as unfiled and drops out of the due list.
        QVERIFY(!File_Sent_Outbox_Row(Outbox_Row_Now(id), f.Filing()));
        QVERIFY(Due_Outbox_Emails(f.clock.Now()).isEmpty());
        // The guard stays alive across the reset and is deleted only at the end; while it lives,
        // SMTP is reported as taking the outbox.
        auto* taken = new Outbox_Sending_Guard(Outbox_Sender::Smtp);
        QVERIFY(Outbox_Sending() == Outbox_Sender::Smtp);

        // The path is saved before the reset and set again after it, so the due query reads the
        // fixture's database.
        const QString database = GlobalVariables::Database_Path;
        Reset_Process_State();
        // After the reset no sender holds the outbox, although the guard still exists, and the
        // held row is due again.
        QVERIFY(Outbox_Sending() == Outbox_Sender::None);
        GlobalVariables::Database_Path = database;
        QCOMPARE(Due_Outbox_Emails(f.clock.Now()), QList<qint64>{id});
        delete taken;
    }
};

// Runs every slot of the test class without a GUI application.
QTEST_GUILESS_MAIN(Outbox_Sending_Test)
#include "tst_outbox_sending.moc"
