// Sending the outbox through the mail client: msmtp as sendmail, delivering
// to an aiosmtpd server on 127.0.0.1.

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

#include "core/GlobalVariables.h"
#include "core/Outbox_Posting.h"
#include "core/Settings.h"
#include "mail/Mapi_Fetch.h"
#include "mail/Mapi_Send.h"
#include "mail/Outbox_Sending.h"
#include "platform/MAPI.h"
#include "tests/support/Intake_Fixture.h"
#include "tests/support/Msmtp_Sendmail.h"
#include "tests/support/Smtp_Test_Server.h"

namespace {

// One received mail as read back. attachment_names and attachment_data are filled together, so
// equal indexes refer to the same attachment.
struct Parsed_Mail {
    QString subject, to, text;
    QStringList attachment_names;
    QList<QByteArray> attachment_data;
};

// Reads what the server received back through the mail-store reader.
QList<Parsed_Mail> Parse(const QList<Received_Mail>& mails)
{
    QList<Parsed_Mail> parsed;
    // A fresh store holds only the received mails. The messages are paired with mails.at(i) by
    // index, so this relies on the reader returning them in delivery order.
    Test_Maildir store;
    for (const Received_Mail& mail : mails)
        store.Deliver_Content(mail.data);
    MAPISession session;
    // The session is signed on before the messages are bound to it and fetched, the same order the
    // tests' own runs use.
    session.SignOn();
    MAPIMessages messages;
    messages.Set_Session(&session);
    messages.Fetch();
    for (int i = 0; i < messages.MsgCount(); ++i) {
        // MsgIndex selects the message that the subject and text accessors then read, and
        // AttachmentIndex does the same for attachments.
        messages.MsgIndex = i;
        Parsed_Mail one{messages.MsgSubject(), mails.at(i).to.join(","), messages.MsgNoteText(), {}, {}};
        for (int a = 0; a < messages.AttachmentCount(); ++a) {
            messages.AttachmentIndex = a;
            one.attachment_names << messages.AttachmentName();
            // Contents are read from the path the reader gives, so tests compare the bytes exactly
            // as received.
            QFile file(messages.AttachmentPathName());
            file.open(QIODevice::ReadOnly);
            one.attachment_data << file.readAll();
        }
        parsed << one;
    }
    return parsed;
}

// Inserts one outbox row and returns its ID. Product "Sedan", timeline step 3, recipient name
// "Name", sender "me@x"/"Me" and lead time 0 are fixed; the body is "Text of <subject>\r\nsecond
// line". Tests space their rows' posted times one second apart, and the assertions expect the rows
// to be sent in that order.
qint64 Add_Outbox(Database& db, qint64 contact, const QString& type, const QString& to, const QString& subject,
                  const QDateTime& due, const QDateTime& posted)
{
    return db.Insert("INSERT INTO Outbox (Out_Contact_ID, Product_Name, Out_Event_Type, Out_Timeline_Event_Number, "
                     "ToEmail, ToEmailName, Subject, Message, FromEmail, FromEmailName, Date_To_Execute_Event, "
                     "Date_Sent_To_Outbox, Lead_Time) VALUES (?, 'Sedan', ?, 3, ?, 'Name', ?, ?, 'me@x', 'Me', ?, ?, 0)",
                     {contact, type, to, subject, "Text of " + subject + "\r\nsecond line", due, posted});
}

// The intake's fixture, its waits in real time: the mail program and the
// server behind it are processes of their own, slow on a busy machine.
struct Send_Fixture : Intake_Fixture {
    // Makes the fixture's clock do real waits instead of simulated ones, so the separate mail
    // processes get real time to respond.
    Send_Fixture() { clock.real_time_waits = true; }
};

} // namespace

class tst_mapi_send : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        server_ = std::make_unique<Smtp_Test_Server>();
        QVERIFY(server_->Started());
        sendmail_ = std::make_unique<Msmtp_Sendmail>(server_->Port());
    }
    void cleanup()
    {
        // Tears down in reverse order of creation, then signs off the shared session. A later test
        // checks that no session is open (SessionID 0), which depends on this sign-off.
        sendmail_.reset();
        server_.reset();
        MAPISession1().SignOff();
    }

    void every_due_email_goes_out_with_its_files_and_is_filed();
    void a_failure_on_a_later_row_never_sends_an_earlier_one_twice();
    void rows_that_cannot_be_sent_stay_and_the_others_go();
    void no_mail_program_is_said_once_whole_data();
    void no_mail_program_is_said_once_whole();
    void a_sent_row_that_cannot_be_filed_is_not_sent_again();
    void a_row_deleted_or_edited_meanwhile_goes_as_it_stands();
    void the_cc_copy_carries_the_same_subject_and_files();
    void nothing_due_sends_nothing_and_counts_nothing_data();
    void nothing_due_sends_nothing_and_counts_nothing();
    void not_during_an_smtp_batch();
    void the_sender_is_the_rows_else_the_settings_data();
    void the_sender_is_the_rows_else_the_settings();
    void a_failure_of_the_run_names_its_error_number_data();
    void a_failure_of_the_run_names_its_error_number();

private:
    std::unique_ptr<Smtp_Test_Server> server_;
    std::unique_ptr<Msmtp_Sendmail> sendmail_;
};

void tst_mapi_send::every_due_email_goes_out_with_its_files_and_is_filed()
{
    Send_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const qint64 jane = db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('Jane', 'jane@example.com')");
    const qint64 bob = db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('Bob', 'bob@example.org')");
    const QDateTime past = clock.Now().addDays(-1);
    const QDateTime posted = clock.Now().addDays(-2);
    // The rows, in posted order: Jane's offer with two files, Bob's quote, a row with no contact
    // that carries one file, a "Call Out" row, and a row due tomorrow.
    const qint64 with_files = Add_Outbox(db, jane, "Email Out", "jane@example.com", "Offer", past, posted);
    // The explicit length of 12 keeps the zero bytes inside the data, so the test checks that
    // binary attachments arrive unchanged.
    const QString first = folder.Write_File("Attachments/price list.pdf", QByteArray("%PDF \x00\x01 list", 12));
    const QString second = folder.Write_File("Attachments/notes.txt", "notes");
    db.Insert("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) VALUES (?, ?, ?), (?, ?, ?)",
              {with_files, first, "price list.pdf", with_files, second, "notes.txt"});
    Add_Outbox(db, bob, "Sent Quote", "bob@example.org", "Your quote", past, posted.addSecs(1));
    const qint64 nobody = Add_Outbox(db, 0, "Email Out", "walkin@example.net", "No contact", past, posted.addSecs(2));
    const QString kept = folder.Write_File("Attachments/kept.txt", "kept");
    db.Insert("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) VALUES (?, ?, 'kept.txt')",
              {nobody, kept});
    const qint64 call = Add_Outbox(db, jane, "Call Out", "jane@example.com", "Call her", past, posted.addSecs(3));
    const qint64 later = Add_Outbox(db, jane, "Email Out", "jane@example.com", "Later", clock.Now().addDays(1),
                                    posted.addSecs(4));
    // With the outbox list marked as loaded, the run is expected to remove the window row of each
    // sent e-mail. Only the row due tomorrow stays.
    GlobalVariables::Outbox_List_Loaded = true;
    window.Add_List_Row(Main_List::Outbox, {Make_Outbox_Key("jane@example.com", posted), {}, {}, {}, {}});
    window.Add_List_Row(Main_List::Outbox, {Make_Outbox_Key("jane@example.com", posted.addSecs(4)), {}, {}, {}, {}});

    // Captured before the run because every event of the run is expected to carry this moment.
    const QDateTime start = clock.Now();
    Send_All_Mapi_Messages();
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));

    const QList<Parsed_Mail> mails = Parse(server_->Messages());
    // Three mails arrive: the "Call Out" row is not sent as an e-mail, and the row due tomorrow is
    // not due yet.
    QCOMPARE(mails.size(), 3);
    QCOMPARE(mails.at(0).to, QString("jane@example.com"));
    QCOMPARE(mails.at(0).subject, QString("Offer"));
    QCOMPARE(mails.at(0).text, QString("Text of Offer\r\nsecond line"));
    QCOMPARE(mails.at(0).attachment_names, QStringList({"price list.pdf", "notes.txt"}));
    QCOMPARE(mails.at(0).attachment_data.at(0), QByteArray("%PDF \x00\x01 list", 12));
    QCOMPARE(mails.at(1).to, QString("bob@example.org"));
    QVERIFY(mails.at(1).attachment_names.isEmpty());
    QCOMPARE(mails.at(2).to, QString("walkin@example.net"));
    QCOMPARE(mails.at(2).attachment_names, QStringList({"kept.txt"}));

    const QSqlRecord event = db.Select_First("SELECT * FROM Eventhistory WHERE ContactID = ?", {jane});
    QCOMPARE(event.value("Event_Type").toString(), QString("Email Out"));
    QCOMPARE(event.value("Event_Product").toString(), QString("Sedan"));
    QCOMPARE(event.value("Timeline_Step_Number").toInt(), 3);
    // Outgoing events are filed with an empty Sender and are already marked as read.
    QCOMPARE(event.value("Sender").toString(), QString(""));
    QCOMPARE(event.value("EventRead").toInt(), 1);
    QCOMPARE(event.value("Has_Attachments").toInt(), 1);
    // Every event of one run carries the moment the run started.
    QCOMPARE(Db_To_Date(event.value("EventDate")), start);
    QCOMPARE(Db_To_Date(event.value("Email_ID_Date")), start);
    QCOMPARE(db.Scalar("SELECT count(DISTINCT EventDate) FROM Eventhistory").toInt(), 1);
    const QList<QSqlRecord> files =
        db.Select("SELECT * FROM Attachments WHERE Link_ID = ? AND Link_Database = 'E' ORDER BY rowid",
                  {event.value("ID")});
    QCOMPARE(files.size(), 2);
    QCOMPARE(files.at(0).value("Attachment_Path_Name").toString(), first);
    QCOMPARE(files.at(1).value("Attachment_Final_Name").toString(), QString("notes.txt"));
    // The attachment file itself stays on disk, now referenced from the event's Attachments rows.
    QVERIFY(QFileInfo::exists(first));
    QCOMPARE(db.Scalar("SELECT Event_Type FROM Eventhistory WHERE ContactID = ?", {bob}).toString(),
             QString("Sent Quote"));
    // Only two events are filed: the row with contact 0 has no contact to file an event under.
    QCOMPARE(db.Scalar("SELECT count(*) FROM Eventhistory").toInt(), 2);

    // The "Call Out" row and the row due tomorrow remain in the outbox.
    QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 2);
    QVERIFY(!db.Select_First("SELECT ID FROM Outbox WHERE ID = ?", {call}).isEmpty());
    QVERIFY(!db.Select_First("SELECT ID FROM Outbox WHERE ID = ?", {later}).isEmpty());
    QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox_Attachments WHERE Outbox_ID = ?", {with_files}).toInt(), 0);
    // Without a contact there is no event to take the file: it goes with its row.
    QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox_Attachments WHERE Outbox_ID = ?", {nobody}).toInt(), 0);
    // With no event to take it, the file of the no-contact row is deleted from disk along with its
    // row.
    QVERIFY(!QFileInfo::exists(kept));
    // The sent counter adds one for each of the three mails that went out.
    QCOMPARE(db.Scalar("SELECT NumOfEvents FROM Stats WHERE Event = 'Messages Sent'").toInt(), 3);
    QCOMPARE(window.List_Row_Count(Main_List::Outbox), 1);
    // The count is 1, so index 1 here reads the single remaining row, which is the one due
    // tomorrow.
    QCOMPARE(window.List_Row_Key(Main_List::Outbox, 1), Make_Outbox_Key("jane@example.com", posted.addSecs(4)));
    // Once the run ends, the outbox is no longer held by any sender.
    QVERIFY(Outbox_Sending() == Outbox_Sender::None);
}

void tst_mapi_send::a_failure_on_a_later_row_never_sends_an_earlier_one_twice()
{
    Send_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const qint64 jane = db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('Jane', 'jane@example.com')");
    const QDateTime past = clock.Now().addDays(-1);
    Add_Outbox(db, jane, "Email Out", "jane@example.com", "First", past, past);
    const qint64 refused = Add_Outbox(db, jane, "Email Out", "refuse@example.com", "Second", past, past.addSecs(1));
    Add_Outbox(db, jane, "Email Out", "jane@example.com", "Third", past, past.addSecs(2));

    // The refused row is reported in its own dialog, and the run goes on to send the third row.
    Send_All_Mapi_Messages();
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.Shown("This e-mail could not be sent; it stays in the outbox:\n\nto refuse@example.com, "
                          "\"Second\": The mail program "));
    QCOMPARE(server_->Messages().size(), 2);
    QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 1);
    // Only the rows that actually went out are filed as events, in posted order.
    QCOMPARE(db.Scalar("SELECT group_concat(EventSubject) FROM Eventhistory").toString(), QString("First,Third"));
    QCOMPARE(db.Scalar("SELECT NumOfEvents FROM Stats WHERE Event = 'Messages Sent'").toInt(), 2);

    db.Execute("UPDATE Outbox SET ToEmail = 'jane@example.com' WHERE ID = ?", {refused});
    clock.Advance(5);
    // No new dialog appears on the retry, and only the corrected row is sent, arriving after the
    // two mails sent earlier.
    Send_All_Mapi_Messages();
    QCOMPARE(dialogs.messages.size(), 1);
    const QList<Parsed_Mail> mails = Parse(server_->Messages());
    QStringList subjects;
    for (const Parsed_Mail& mail : mails)
        subjects << mail.subject;
    QCOMPARE(subjects, QStringList({"First", "Third", "Second"}));
    QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 0);
    QCOMPARE(db.Scalar("SELECT count(*) FROM Eventhistory").toInt(), 3);
    QCOMPARE(db.Scalar("SELECT NumOfEvents FROM Stats WHERE Event = 'Messages Sent'").toInt(), 3);
}

// Rows that cannot go come first; each is named once, in one message, and
// every other due row goes.
void tst_mapi_send::rows_that_cannot_be_sent_stay_and_the_others_go()
{
    Send_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const qint64 jane = db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('Jane', 'jane@example.com')");
    const QDateTime past = clock.Now().addDays(-1);
    const qint64 no_address = Add_Outbox(db, jane, "Email Out", "", "Nowhere", past, past);
    const qint64 refused = Add_Outbox(db, jane, "Email Out", "refuse@example.com", "Refused", past, past.addSecs(1));
    const qint64 lost_file = Add_Outbox(db, jane, "Email Out", "jane@example.com", "File gone", past, past.addSecs(2));
    db.Insert("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) VALUES (?, ?, 'gone.pdf')",
              {lost_file, folder.Path("Attachments/gone.pdf")});
    Add_Outbox(db, jane, "Email Out", "jane@example.com", "Good one", past, past.addSecs(3));
    Add_Outbox(db, 0, "Sent Quote", "bob@example.org", "Good two", past, past.addSecs(4));

    // The second run shows that failed rows are reported again while the rows already sent are not
    // sent a second time.
    for (int run = 1; run <= 2; ++run) {
        Send_All_Mapi_Messages();
        QCOMPARE(dialogs.messages.size(), run);
        const QString text = dialogs.messages.last().text;
        QVERIFY2(text.startsWith("These e-mails could not be sent; they stay in the outbox:\n\n"), qPrintable(text));
        // The first two lines are the heading and a blank line, and the three failed rows follow
        // in posted order.
        const QStringList lines = text.split('\n').mid(2);
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith("with no address, \"Nowhere\": The message has no recipient."), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith("to refuse@example.com, \"Refused\": The mail program "), qPrintable(lines[1]));
        QVERIFY2(lines[2].startsWith("to jane@example.com, \"File gone\": Cannot read the attachment "),
                 qPrintable(lines[2]));
        QVERIFY(!text.contains("Error on Send All Messages"));
        QVERIFY(!db.Select_First("SELECT ID FROM Outbox WHERE ID = ?", {no_address}).isEmpty());
        QVERIFY(!db.Select_First("SELECT ID FROM Outbox WHERE ID = ?", {refused}).isEmpty());
        QVERIFY(!db.Select_First("SELECT ID FROM Outbox WHERE ID = ?", {lost_file}).isEmpty());
        QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 3);
        clock.Advance(5);
    }
    QStringList subjects;
    for (const Parsed_Mail& mail : Parse(server_->Messages()))
        subjects << mail.subject;
    QCOMPARE(subjects, QStringList({"Good one", "Good two"}));
    // "Good two" has no contact, so only "Good one" is filed as an event, while the counter still
    // counts both mails.
    QCOMPARE(db.Scalar("SELECT group_concat(EventSubject) FROM Eventhistory").toString(), QString("Good one"));
    QCOMPARE(db.Scalar("SELECT NumOfEvents FROM Stats WHERE Event = 'Messages Sent'").toInt(), 2);
}

// An empty sendmail value means SENDMAIL is unset, so the standard program path is the one looked
// for. Every expected text ends with the same advice.
void tst_mapi_send::no_mail_program_is_said_once_whole_data()
{
    QTest::addColumn<QString>("sendmail");   // empty: the standard one
    QTest::addColumn<QString>("shown");
    const QString advice = ". Install a sendmail-compatible mail program (for example the package msmtp-mta, set up "
                           "for your mail server), or set $SENDMAIL to the command of the one you use.";
    QTest::newRow("the standard one") << "" << "No mail program was found to send the e-mail: there is no "
                                               "/usr/sbin/sendmail on this computer" + advice;
    QTest::newRow("a path") << "/nonexistent/sendmail -t -i" << "No mail program was found to send the e-mail: "
        "$SENDMAIL names \"/nonexistent/sendmail -t -i\", which cannot be run (no such program)" + advice;
    QTest::newRow("a name not on the path") << "no-such-mail-program -t" << "No mail program was found to send the "
        "e-mail: $SENDMAIL names \"no-such-mail-program -t\", which cannot be run (no such program)" + advice;
}

void tst_mapi_send::no_mail_program_is_said_once_whole()
{
    QFETCH(QString, sendmail);
    QFETCH(QString, shown);
    // The "standard one" row can only be checked on a machine that does not have that program.
    if (sendmail.isEmpty() && QFileInfo::exists("/usr/sbin/sendmail"))
        QSKIP("this machine has /usr/sbin/sendmail");
    Send_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const QDateTime past = clock.Now().addDays(-1);
    Add_Outbox(db, 0, "Email Out", "jane@example.com", "One", past, past);
    Add_Outbox(db, 0, "Email Out", "bob@example.org", "Two", past, past.addSecs(1));
    if (sendmail.isEmpty())
        qunsetenv("SENDMAIL");
    else
        qputenv("SENDMAIL", sendmail.toUtf8());
    Send_All_Mapi_Messages();
    // Although two rows are due, exactly one dialog appears, holding the whole text.
    QCOMPARE(dialogs.Texts(), QStringList({shown}));
    QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 2);
    // No counter row is written when nothing was sent.
    QCOMPARE(db.Scalar("SELECT count(*) FROM Stats").toInt(), 0);
}

void tst_mapi_send::a_sent_row_that_cannot_be_filed_is_not_sent_again()
{
    Send_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const qint64 jane = db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('Jane', 'jane@example.com')");
    const QDateTime past = clock.Now().addDays(-1);
    const qint64 first = Add_Outbox(db, jane, "Email Out", "jane@example.com", "First", past, past);
    Add_Outbox(db, jane, "Email Out", "jane@example.com", "Second", past, past.addSecs(1));
    // Makes every delete from Outbox fail, so a row that was sent cannot be removed from the
    // outbox.
    db.Execute("CREATE TRIGGER outbox_stuck BEFORE DELETE ON Outbox "
               "BEGIN SELECT RAISE(ABORT, 'database is locked'); END");

    // The first goes out and stays in the outbox; the run stops there.
    Send_All_Mapi_Messages();
    // After filing fails, the second row is not handed over in this run either.
    QCOMPARE(server_->Messages().size(), 1);
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.Shown("The e-mail to jane@example.com was sent, but it could not be filed"));
    QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 2);
    QCOMPARE(db.Scalar("SELECT count(*) FROM Eventhistory").toInt(), 0);

    // Still stuck: the sent one is not handed to the mail program again.
    clock.Advance(5);
    Send_All_Mapi_Messages();
    // Neither row goes out on this run, so the server still holds only the first mail.
    QCOMPARE(server_->Messages().size(), 1);

    // Once the database takes it, the sent one is filed without going out again.
    db.Execute("DROP TRIGGER outbox_stuck");
    clock.Advance(5);
    // With the trigger dropped, the first row is filed without being sent again, and the second is
    // sent, giving two mails and two events in total.
    Send_All_Mapi_Messages();
    QStringList subjects;
    for (const Parsed_Mail& mail : Parse(server_->Messages()))
        subjects << mail.subject;
    QCOMPARE(subjects, QStringList({"First", "Second"}));
    QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 0);
    QCOMPARE(db.Scalar("SELECT count(*) FROM Eventhistory").toInt(), 2);
    QVERIFY(db.Select_First("SELECT ID FROM Outbox WHERE ID = ?", {first}).isEmpty());
    QCOMPARE(db.Scalar("SELECT NumOfEvents FROM Stats WHERE Event = 'Messages Sent'").toInt(), 2);
}

void tst_mapi_send::a_row_deleted_or_edited_meanwhile_goes_as_it_stands()
{
    Send_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const qint64 jane = db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('Jane', 'jane@example.com')");
    const QDateTime past = clock.Now().addDays(-1);
    Add_Outbox(db, jane, "Email Out", "jane@example.com", "First", past, past);
    const qint64 deleted = Add_Outbox(db, jane, "Email Out", "jane@example.com", "Deleted", past, past.addSecs(1));
    const qint64 edited = Add_Outbox(db, jane, "Email Out", "jane@example.com", "Edited", past, past.addSecs(2));
    // While the mail program takes the first one, the user deletes one entry and edits another.
    QTimer::singleShot(0, [&] {
        db.Execute("DELETE FROM Outbox WHERE ID = ?", {deleted});
        db.Execute("UPDATE Outbox SET Message = 'New body' WHERE ID = ?", {edited});
    });
    Send_All_Mapi_Messages();
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));
    const QList<Parsed_Mail> mails = Parse(server_->Messages());
    QCOMPARE(mails.size(), 2);
    QCOMPARE(mails.at(0).subject, QString("First"));
    QCOMPARE(mails.at(1).subject, QString("Edited"));
    // The edited row is read as it stands when its turn comes. The body is trimmed because the
    // received text may carry trailing line ends.
    QCOMPARE(mails.at(1).text.trimmed(), QString("New body"));
    QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 0);
    QCOMPARE(db.Scalar("SELECT count(*) FROM Eventhistory").toInt(), 2);
}

void tst_mapi_send::the_cc_copy_carries_the_same_subject_and_files()
{
    Send_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const qint64 jane = db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('Jane', 'jane@example.com')");
    const qint64 row = Add_Outbox(db, jane, "Email Out", "jane@example.com", "Offer", clock.Now().addSecs(-60),
                                  clock.Now().addSecs(-120));
    const QString file = folder.Write_File("Attachments/a.txt", "attached");
    db.Insert("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) VALUES (?, ?, 'a.txt')",
              {row, file});
    // Turning on the copy address makes each sent e-mail go a second time, to Cc_Address.
    Update_Settings([](Program_Settings& s) {
        s.Enabled_Cc_Redirection = true;
        s.Cc_Address = "boss@dealer.example";
    });

    Send_All_Mapi_Messages();
    QVERIFY(dialogs.messages.isEmpty());
    const QList<Parsed_Mail> mails = Parse(server_->Messages());
    QCOMPARE(mails.size(), 2);
    QCOMPARE(mails.at(1).to, QString("boss@dealer.example"));
    QCOMPARE(mails.at(1).subject, mails.at(0).subject);
    QCOMPARE(mails.at(1).attachment_data, QList<QByteArray>({"attached"}));
    QCOMPARE(mails.at(0).attachment_data, QList<QByteArray>({"attached"}));
    // The copy gets no event of its own and is not counted: there is one event and the counter is
    // 1.
    QCOMPARE(db.Scalar("SELECT count(*) FROM Eventhistory").toInt(), 1);
    QCOMPARE(db.Scalar("SELECT NumOfEvents FROM Stats WHERE Event = 'Messages Sent'").toInt(), 1);
}

void tst_mapi_send::nothing_due_sends_nothing_and_counts_nothing_data()
{
    // Covers all four combinations of an empty versus a not-yet-due outbox, with and without a
    // mail store.
    QTest::addColumn<bool>("entry_later");   // an e-mail in the outbox, due tomorrow
    QTest::addColumn<bool>("store");         // a mail store to send through
    QTest::newRow("empty outbox, no mail store") << false << false;
    QTest::newRow("empty outbox") << false << true;
    QTest::newRow("nothing due, no mail store") << true << false;
    QTest::newRow("nothing due") << true << true;
}

void tst_mapi_send::nothing_due_sends_nothing_and_counts_nothing()
{
    QFETCH(bool, entry_later);
    QFETCH(bool, store);
    Send_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    QTemporaryDir elsewhere;
    if (!store)
        qputenv("MAILDIR", QFile::encodeName(elsewhere.filePath("missing")));
    if (entry_later)
        Add_Outbox(db, 0, "Email Out", "jane@example.com", "Later", clock.Now().addDays(1), clock.Now());
    Send_All_Mapi_Messages();
    if (!store)
        qputenv("MAILDIR", QFile::encodeName(maildir.Folder()));
    // Said before the store is looked for, whether there is one or not.
    QCOMPARE(dialogs.Texts(), QStringList({"There is nothing to send: the outbox holds no e-mail that is due."}));
    // A session ID of 0 shows that no session was opened.
    QCOMPARE(MAPISession1().SessionID(), 0);
    QCOMPARE(server_->Messages().size(), 0);
    QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), entry_later ? 1 : 0);
    QCOMPARE(db.Scalar("SELECT count(*) FROM Stats WHERE Event = 'Messages Sent'").toInt(), 0);
    QVERIFY(Outbox_Sending() == Outbox_Sender::None);
}

// Send_All_Mapi_Messages is refused while an SMTP batch holds the outbox, and is allowed while the
// message center runs between batches.
void tst_mapi_send::not_during_an_smtp_batch()
{
    Send_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    Add_Outbox(db, 0, "Email Out", "jane@example.com", "Due", clock.Now().addSecs(-60), clock.Now());
    // In the middle of an SMTP batch: nothing goes.
    GlobalVariables::Message_Center_Running = true;
    {
        // The guard marks the outbox as held by the SMTP sender for this block only, and releases
        // it when the block ends.
        Outbox_Sending_Guard smtp_batch(Outbox_Sender::Smtp);
        Send_All_Mapi_Messages();
    }
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(server_->Messages().size(), 0);
    QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 1);

    // Between its batches the mail client may send, and the outbox is taken meanwhile.
    bool taken = false;
    // Checked from the event loop during the run, this shows the mail client holds the outbox
    // while it sends.
    QTimer::singleShot(0, [&] { taken = Outbox_Sending() == Outbox_Sender::Mail_Client; });
    Send_All_Mapi_Messages();
    GlobalVariables::Message_Center_Running = false;
    // The run between batches adds no dialog: the count is still the one dialog left from the
    // refused run.
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(server_->Messages().size(), 1);
    QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 0);
    QVERIFY(taken);
    QVERIFY(Outbox_Sending() == Outbox_Sender::None);
}

void tst_mapi_send::the_sender_is_the_rows_else_the_settings_data()
{
    // A row sender that is empty or equal to the placeholder falls back to the settings. When both
    // are unset or the placeholder, no From header is written.
    QTest::addColumn<QString>("row_from");
    QTest::addColumn<QString>("settings_from");
    QTest::addColumn<QString>("from");   // the From header; empty: none
    const QString placeholder = Placeholder_Default_Email_Address;
    QTest::newRow("the row's own") << "sales@dealer.example" << "owner@dealer.example"
                                   << "Sales Desk <sales@dealer.example>";
    QTest::newRow("no sender in the row") << "" << "owner@dealer.example" << "Owner Name <owner@dealer.example>";
    QTest::newRow("the placeholder in the row") << placeholder << "owner@dealer.example"
                                                << "Owner Name <owner@dealer.example>";
    QTest::newRow("the placeholder everywhere") << placeholder << placeholder << "";
    QTest::newRow("no sender set") << "" << "" << "";
}

void tst_mapi_send::the_sender_is_the_rows_else_the_settings()
{
    QFETCH(QString, row_from);
    QFETCH(QString, settings_from);
    QFETCH(QString, from);
    Send_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    Update_Settings([&](Program_Settings& s) {
        s.DefaultEmailAddress = settings_from;
        s.DefaultEmailName = "Owner Name";
    });
    const qint64 row = Add_Outbox(db, 0, "Email Out", "jane@example.com", "Offer", clock.Now().addSecs(-60),
                                  clock.Now());
    db.Execute("UPDATE Outbox SET FromEmail = ?, FromEmailName = 'Sales Desk' WHERE ID = ?", {row_from, row});
    // Captures the messages handed to the mail program, so the header can be read as it was sent.
    Recording_Sendmail sendmail;
    Send_All_Mapi_Messages();
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));
    const QList<QByteArray> handed = sendmail.Messages();
    QCOMPARE(handed.size(), 1);
    // The leading "\n" lets "\nFrom: " match even on the first header line, and the +1 keeps the
    // newline of the last header. For example, "From: A\nTo: B\n\nbody" gives "\nFrom: A\nTo:
    // B\n".
    const QByteArray header = "\n" + handed[0].left(handed[0].indexOf("\n\n") + 1);
    const int at = header.indexOf("\nFrom: ");
    // Skips the 7 characters of "\nFrom: " and takes the text up to the next newline. A missing
    // header compares as an empty string.
    QCOMPARE(at < 0 ? QString() : QString::fromUtf8(header.mid(at + 7, header.indexOf('\n', at + 1) - at - 7)), from);
    // The To header uses the recipient name "Name" that Add_Outbox sets on every row.
    QVERIFY(header.contains("\nTo: Name <jane@example.com>\n"));
}

void tst_mapi_send::a_failure_of_the_run_names_its_error_number_data()
{
    QTest::addColumn<QString>("broken");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // Each row's dialog must start with its start text, end with its error number, and contain "
    // ERROR: " only once.
    QTest::newRow("no mail store") << "store" << "Error on Send All Messages: There is no mail store at "
                                   << " ERROR: 32002";
    QTest::newRow("database") << "database" << "Error on Send All Messages: " << " ERROR: -2147467259";
}

void tst_mapi_send::a_failure_of_the_run_names_its_error_number()
{
    QFETCH(QString, broken);
    QFETCH(QString, start);
    QFETCH(QString, end);
    Send_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    QTemporaryDir elsewhere;
    Add_Outbox(db, 0, "Email Out", "jane@example.com", "Due", clock.Now().addSecs(-60), clock.Now());
    if (broken == "store")
        qputenv("MAILDIR", QFile::encodeName(elsewhere.filePath("missing")));
    else
        db.Execute("DROP TABLE Outbox_Attachments");
    Send_All_Mapi_Messages();
    qputenv("MAILDIR", QFile::encodeName(maildir.Folder()));
    QCOMPARE(dialogs.messages.size(), 1);
    const QString text = dialogs.messages[0].text;
    QVERIFY2(text.startsWith(start) && text.endsWith(end) && text.count(" ERROR: ") == 1, qPrintable(text));
    QCOMPARE(server_->Messages().size(), 0);
    // After the failed run, nothing was sent and the due row is still in the outbox.
    QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_mapi_send)
#include "tst_mapi_send.moc"
