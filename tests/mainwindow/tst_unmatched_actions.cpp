// The commands of the Unmatched page: convert, reply with its sending
// toolbar, print, the deletes and the junk, the whole-list commands and the
// sort, over a real Maildir.

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlRecord>
#include <QTextEdit>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

#include "core/List_Rows.h"
#include "core/Settings.h"
#include "mail/Mapi_Fetch.h"
#include "mainwindow/frmContactSystem.h"
#include "mainwindow/pages/Unmatched_Page.h"
#include "platform/Dialogs.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Report_Capture.h"
#include "tests/support/Scripted_Spell_Check.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/List_View.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Builds a raw mail message. An empty from leaves out the From header, so the message has no
// sender at all. With attachment set, the message becomes multipart/mixed with boundary "b", and
// its second part is a file named offer.txt holding OFFER, which gives the intake an Attachments
// row to file.
QByteArray Mail(const QString& from, const QString& subject, const QString& body, bool attachment = false)
{
    QByteArray mail = (from.isEmpty() ? QString() : "From: " + from + "\n").toUtf8();
    // Every message carries the same To and Date headers, so messages made here differ only in
    // sender, subject, body and attachment.
    mail += "To: sales@dealer.example\nSubject: " + subject.toUtf8() + "\nDate: Tue, 08 Dec 2026 09:15:00 +0000\n"
            "MIME-Version: 1.0\n";
    if (!attachment)
        return mail + "Content-Type: text/plain; charset=utf-8\n\n" + body.toUtf8() + "\n";
    return mail + "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\n" + body.toUtf8() +
           "\n--b\nContent-Disposition: attachment; filename=offer.txt\n\nOFFER\n--b--\n";
}

// One fixture per test. Members are built in declaration order, so the program folder, maildir,
// clock and scripted dialogs exist before the window is built, and they are destroyed in reverse
// order, after the window.
struct Actions_Fixture {
    Test_Program_Folder folder;
    Test_Maildir maildir;
    Test_Clock clock;
    Scripted_Dialogs dialogs;
    frmContactSystem window;
    // Declared after the window, so this handle on the folder's database is opened once the window
    // has been built.
    Database db{folder.Db()};

    // Files what the store holds and opens the page.
    void Open_Page()
    {
        Control<QAction>(&window, "mnu_Get_Mapi_Mail")->trigger();
        window.TabStrip1_Click(3);
        // Cleared so each test sees only the dialogs raised by its own commands, not any raised
        // while the store was read.
        dialogs.messages.clear();
    }
    Unmatched_Page* Page() { return Control<Unmatched_Page>(&window, "frameUnmatched"); }
    List_View* List() { return Control<List_View>(&window, "ListUnmatched"); }
    QLineEdit* Box(const char* name) { return Control<QLineEdit>(&window, name); }
    QTextEdit* Message() { return Control<QTextEdit>(&window, "UnmatchedMessage"); }
    Key_Toolbar* Sending() { return Control<Key_Toolbar>(&window, "ToolUnmatchedEmailing"); }
    // Rows are numbered from 1 and column 1 holds the sender's name. The first matching row is
    // clicked as a user would, so the page shows that e-mail.
    void Show_Row_Of(const QString& sender)
    {
        for (int i = 1; i <= List()->Row_Count(); ++i)
            if (List()->Row_At(i)->text(1) == sender) {
                Click_Row(List(), List()->Row_At(i));
                return;
            }
        // QFAIL returns only from this helper; the test is marked failed, but the caller's next
        // line still runs.
        QFAIL(qPrintable("no row of " + sender));
    }
    // Action presses a key on the page's actions toolbar. Reply_Tool presses a key on the sending
    // toolbar that a reply brings up.
    void Action(const QString& key) { Click_Tool(&window, "ToolUnmatchedActions", key); }
    void Reply_Tool(const QString& key) { Click_Tool(&window, "ToolUnmatchedEmailing", key); }
    // Runs a one-value query with bound parameters and reads the value as an int, as in a
    // count(*).
    int Count(const QString& sql, const QVariantList& params = {}) { return db.Scalar(sql, params).toInt(); }
    QStringList Listed_Senders() { return Column_Texts(List(), 1); }
};

} // namespace

class tst_unmatched_actions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and every data row, so each test starts with the MAPI session
    // signed off.
    void cleanup() { MAPISession1().SignOff(); }

    // Two e-mails from Ann differ in the quoting of her name and the case of her address.
    // Converting one of them must make a single contact and file both e-mails as its events,
    // keeping the attachment and the maildir files.
    void convert_files_both_emails_of_the_sender()
    {
        Actions_Fixture f;
        const QString first = f.maildir.Deliver_Content(Mail("\"Ann O'Hara\" <ann@example.com>", "Price", "How much?"));
        const QString second =
            f.maildir.Deliver_Content(Mail("Ann O'Hara <ANN@example.com>", "Offer", "See the offer.", true));
        // A third e-mail from another sender, Jane Buyer, must stay unmatched after the convert.
        f.maildir.Deliver("plain.eml");
        // Snapshot of the maildir's file names, to show later that converting leaves the store
        // untouched.
        const QStringList store = f.maildir.Files();
        f.window.resize(1200, 800);
        f.window.show();
        f.Open_Page();
        QCOMPARE(f.Listed_Senders(), QStringList({"Ann O'Hara", "Ann O'Hara", "Jane Buyer"}));
        // Only the second e-mail has an attachment, so this reads the single Attachments row.
        const QString file = f.db.Scalar("SELECT Attachment_Path_Name FROM Attachments").toString();
        QVERIFY(QFile::exists(file));

        f.Show_Row_Of("Ann O'Hara");
        f.Action("Convert");
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.Texts().join("\n")));
        const QSqlRecord contact = f.db.Select_First("SELECT * FROM Contacts");
        // The quoted display name "Ann O'Hara" splits into first name Ann and last name O'Hara,
        // with the apostrophe kept.
        QCOMPARE(contact.value("FirstName").toString(), QString("Ann"));
        QCOMPARE(contact.value("LastName").toString(), QString("O'Hara"));
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts"), 1);
        const qint64 id = contact.value("ID").toLongLong();
        // The new contact must also be listed on the contacts page, under the key made from its
        // ID.
        QVERIFY(Control<List_View>(&f.window, "ListContacts")->Find_Key(Make_Contact_Key(id)));

        const QList<QSqlRecord> events =
            f.db.Select("SELECT * FROM Eventhistory WHERE ContactID = ? AND Event_Type = 'Email Convert' ORDER BY "
                        "Event_Unique_ID",
                        {id});
        QCOMPARE(events.size(), 2);
        QStringList ids = {first, second};
        // Sorted because the query orders the events by Event_Unique_ID, not by the order of
        // delivery.
        ids.sort();
        QCOMPARE(QStringList({events[0].value("Event_Unique_ID").toString(), events[1].value("Event_Unique_ID").toString()}),
                 ids);
        // Each keeps the sender it came from, as the intake files it.
        for (const QSqlRecord& event : events)
            QCOMPARE(event.value("Sender").toString(),
                     QString(event.value("Event_Unique_ID").toString() == first ? "ann@example.com"
                                                                                : "ANN@example.com"));
        // The attachment row now points at the event of the e-mail it came with: Link_Database
        // 'E', Link_ID that event's ID, and the same stored path, whose file still exists.
        const qint64 with_file =
            f.db.Scalar("SELECT ID FROM Eventhistory WHERE Event_Unique_ID = ?", {second}).toLongLong();
        QCOMPARE(f.db.Scalar("SELECT Link_ID FROM Attachments WHERE Link_Database = 'E'").toLongLong(), with_file);
        QCOMPARE(f.db.Scalar("SELECT Attachment_Path_Name FROM Attachments").toString(), file);
        QVERIFY(QFile::exists(file));
        QCOMPARE(f.maildir.Files(), store);

        // Jane's e-mail moved up and is shown.
        QCOMPARE(f.Listed_Senders(), QStringList({"Jane Buyer"}));
        // With both of Ann's rows gone, Jane's row moves to the top, and its sender fills the name
        // box.
        QCOMPARE(f.Box("UnmatchedName")->text(), QString("Jane Buyer"));
        QCOMPARE(f.Count("SELECT count(*) FROM NewEmails"), 1);
    }

    void convert_refuses_an_email_without_sender()
    {
        Actions_Fixture f;
        f.maildir.Deliver_Content(Mail("", "Anonymous", "Who am I?"));
        f.Open_Page();
        // The sender-less e-mail is still listed, with an empty address box.
        QCOMPARE(f.List()->Row_Count(), 1);
        QCOMPARE(f.Box("UnmatchedEmail")->text(), QString());
        f.Action("Convert");
        QCOMPARE(f.dialogs.Texts(), QStringList({"This e-mail has no sender address to make a contact of!"}));
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts"), 0);
        QCOMPARE(f.Count("SELECT count(*) FROM NewEmails"), 1);
        QCOMPARE(f.List()->Row_Count(), 1);

        // Neither is a reply to no address sent, nor the sender junked.
        f.Action("Reply");
        // Reply opens anyway, but Send stops on the missing address, posts nothing, and leaves the
        // sending toolbar up.
        f.Reply_Tool("SendEmail");
        QVERIFY(f.dialogs.Shown("There is no address to send this reply to!"));
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox"), 0);
        QVERIFY(!f.Sending()->isHidden());
        f.Action("Junk");
        QVERIFY(f.dialogs.Shown("This e-mail has no sender address to junk!"));
        QCOMPARE(f.Count("SELECT count(*) FROM NewEmails"), 1);
    }

    // Each command key paired with the exact text it shows when the page has no e-mail. SDelete is
    // the sender-wide delete, reached from the Delete key's drop-down menu.
    void with_no_email_shown_each_command_only_says_so_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("Convert") << "Convert" << "There is no message to convert!";
        QTest::newRow("Reply") << "Reply" << "There is no message to reply!";
        QTest::newRow("Print") << "Print" << "There is no message to print!";
        QTest::newRow("Delete") << "Delete" << "There is no message to delete!";
        QTest::newRow("SDelete") << "SDelete" << "There are no messages to delete!";
        QTest::newRow("Junk") << "Junk" << "There is no message to junk!";
    }
    void with_no_email_shown_each_command_only_says_so()
    {
        QFETCH(QString, key);
        QFETCH(QString, message);
        Actions_Fixture f;
        Captured_Reports reports;
        // Nothing was delivered, so the page opens with an empty list.
        f.Open_Page();
        // SDelete has no key of its own, only an entry on the Delete key's menu.
        if (key == "SDelete")
            Click_Tool_Menu(&f.window, "ToolUnmatchedActions", "Delete", key);
        else
            f.Action(key);
        QCOMPARE(f.dialogs.Texts(), QStringList({message}));
        // The notice has an empty title, and no report is made, not even for Print.
        QCOMPARE(f.dialogs.messages.first().title, QString());
        QVERIFY(reports.reports.isEmpty());
        // No reply was started: there is nothing to send.
        QVERIFY(f.Sending()->isHidden());
    }

    void a_reply_ends_when_another_email_is_shown()
    {
        Actions_Fixture f;
        // A body with a CRLF between its two lines, so the quoting has to handle Windows line
        // breaks.
        f.maildir.Deliver_Content(Mail("Bob <bob@example.com>", "Two lines", "line one\r\nline two"));
        f.maildir.Deliver("plain.eml");
        f.window.resize(1200, 800);
        f.window.show();
        f.Open_Page();
        QVERIFY(f.Sending()->isHidden());
        f.Show_Row_Of("Bob");
        f.Action("Reply");
        // Reply brings up the sending toolbar and puts the page into its replying state.
        QVERIFY(!f.Sending()->isHidden());
        QVERIFY(f.Page()->Replying());
        // The message's own last line break marks an empty last line too.
        QCOMPARE(f.Message()->toPlainText(), QString("\n> \n> > line one\n> line two\n> "));
        // The name, subject and date boxes and the message become editable for the reply. The
        // address box stays read-only.
        for (const char* name : {"UnmatchedName", "UnmatchedSubject", "UnmatchedDate"})
            QVERIFY2(!f.Box(name)->isReadOnly(), name);
        QVERIFY(!f.Message()->isReadOnly());
        QVERIFY(f.Box("UnmatchedEmail")->isReadOnly());
        QCOMPARE(f.Box("UnmatchedSubject")->text(), QString("Two lines"));

        // Showing another row ends the reply without asking: the toolbar hides, the fields turn
        // read-only, and the new e-mail's text is shown.
        f.Show_Row_Of("Jane Buyer");
        QVERIFY(f.Sending()->isHidden());
        QVERIFY(!f.Page()->Replying());
        QVERIFY(f.Message()->isReadOnly());
        QVERIFY(f.Box("UnmatchedSubject")->isReadOnly());
        QVERIFY(f.Message()->toPlainText().startsWith("Hello,"));
        // Its keys do nothing now.
        f.Reply_Tool("SendEmail");
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox"), 0);
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void send_posts_the_reply_to_the_outbox_for_no_contact()
    {
        Actions_Fixture f;
        // Set before the page opens, so the reply's From fields take these values.
        Update_Settings([](Program_Settings& s) {
            s.DefaultEmailAddress = "owner@example.com";
            s.DefaultEmailName = "Owner";
        });
        f.maildir.Deliver("plain.eml");
        f.Open_Page();
        f.Action("Reply");
        f.Box("UnmatchedSubject")->setText("Re: Question about the blue sedan");
        // The answer goes above the quoted text, and the whole text must reach the outbox
        // unchanged.
        f.Message()->setPlainText("Yes, it is.\n" + f.Message()->toPlainText());
        const QString reply = f.Message()->toPlainText();
        f.Reply_Tool("SendEmail");
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.Texts().join("\n")));
        const QSqlRecord out = f.db.Select_First("SELECT * FROM Outbox");
        // No contact owns this e-mail, so the outbox row carries contact ID 0.
        QCOMPARE(out.value("Out_Contact_ID").toLongLong(), 0);
        QCOMPARE(out.value("Out_Event_Type").toString(), QString("Email Out"));
        QCOMPARE(out.value("ToEmail").toString(), QString("jane@example.com"));
        QCOMPARE(out.value("ToEmailName").toString(), QString("Jane Buyer"));
        QCOMPARE(out.value("Subject").toString(), QString("Re: Question about the blue sedan"));
        QCOMPARE(out.value("Message").toString(), reply);
        QCOMPARE(out.value("FromEmail").toString(), QString("owner@example.com"));
        QCOMPARE(out.value("FromEmailName").toString(), QString("Owner"));
        // The row is due one second before the test clock's time. For example, with the clock at
        // 10:00:00 it is due at 09:59:59.
        QCOMPARE(Db_To_Date(out.value("Date_To_Execute_Event")), f.clock.Now().addSecs(-1));
        // The e-mail is shown again as it came, and stays.
        QVERIFY(f.Sending()->isHidden());
        QCOMPARE(f.Box("UnmatchedSubject")->text(), QString("Question about the blue sedan"));
        QVERIFY(f.Message()->toPlainText().startsWith("Hello,"));
        QVERIFY(f.Message()->isReadOnly());
        // Sending does not file the e-mail: it stays unmatched and listed, and no event history is
        // written.
        QCOMPARE(f.Count("SELECT count(*) FROM NewEmails"), 1);
        QCOMPARE(f.List()->Row_Count(), 1);
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory"), 0);
    }

    void a_failed_posting_keeps_the_reply()
    {
        Actions_Fixture f;
        f.maildir.Deliver("plain.eml");
        f.Open_Page();
        // This SQLite trigger makes every insert into Outbox abort, so Send hits a database error.
        f.db.Execute("CREATE TRIGGER no_outbox BEFORE INSERT ON Outbox BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        f.Action("Reply");
        f.Message()->setPlainText("My answer");
        f.Reply_Tool("SendEmail");
        QVERIFY(f.dialogs.Shown("Error on Send to Outbox"));
        // After the error the reply is kept as written: toolbar up, text unchanged, still
        // editable.
        QVERIFY(!f.Sending()->isHidden());
        QCOMPARE(f.Message()->toPlainText(), QString("My answer"));
        QVERIFY(!f.Message()->isReadOnly());

        // Once the outbox takes it, it goes.
        f.db.Execute("DROP TRIGGER no_outbox");
        // The same text is sent again once inserts succeed, and the reply then ends.
        f.Reply_Tool("SendEmail");
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox WHERE Message = 'My answer'"), 1);
        QVERIFY(f.Sending()->isHidden());
    }

    void spell_and_cancel()
    {
        Actions_Fixture f;
        Scripted_Spell_Check speller;
        // The scripted speller replaces "teh" with "the" and records each text it was given.
        speller.changes.insert("teh", "the");
        f.maildir.Deliver("plain.eml");
        f.Open_Page();
        const QString text = f.Message()->toPlainText();
        f.Action("Reply");
        f.Message()->setPlainText("teh car");
        // The subject is changed so the test can see that Cancel restores it too.
        f.Box("UnmatchedSubject")->setText("changed");
        f.Reply_Tool("Spell");
        QCOMPARE(speller.checked_texts, QStringList({"teh car"}));
        QCOMPARE(f.Message()->toPlainText(), QString("the car"));

        // Cancel throws away both edits, shows the e-mail as it was, keeps the first row current,
        // and posts nothing.
        f.Reply_Tool("Cancel");
        QCOMPARE(f.Message()->toPlainText(), text);
        QCOMPARE(f.Box("UnmatchedSubject")->text(), QString("Question about the blue sedan"));
        QVERIFY(f.Sending()->isHidden());
        QVERIFY(f.Message()->isReadOnly());
        QCOMPARE(f.List()->currentItem(), f.List()->Row_At(1));
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox"), 0);
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    // Each command runs twice: first refused with the queued answer, then run again. Both runs
    // must ask the same question.
    void the_deletes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("left");   // senders listed after
        QTest::addColumn<bool>("stuck");         // the stored file cannot be removed
        // Each command comes in two forms: once with the stored attachment file removable, and
        // once with a folder standing at its path.
        for (const bool stuck : {false, true}) {
            const char* with = stuck ? ", file left" : "";
            QTest::addRow("Delete%s", with) << "Delete" << int(vbCancel) << "Do you want to delete the message?"
                                            << QStringList({"Ann", "Jane Buyer"}) << stuck;
            QTest::addRow("SDelete%s", with)
                << "SDelete" << int(vbNo) << "Do you want to delete all the emails from this source?"
                << QStringList({"Jane Buyer"}) << stuck;
            QTest::addRow("Junk%s", with) << "Junk" << int(vbCancel) << "Do you want to Junk this e-mail?"
                                          << QStringList({"Jane Buyer"}) << stuck;
            QTest::addRow("DeleteAll%s", with)
                << "DeleteAll" << int(vbCancel) << "Do you want to Delete all Unmatched e-mails?" << QStringList()
                << stuck;
        }
    }
    void the_deletes()
    {
        QFETCH(QString, command);
        QFETCH(int, refusal);
        QFETCH(QString, question);
        QFETCH(QStringList, left);
        QFETCH(bool, stuck);
        Actions_Fixture f;
        // Confirmation is switched on, so every command asks first.
        Update_Settings([](Program_Settings& s) { s.Confirm_Email_Deletes = true; });
        const QString with_file = f.maildir.Deliver_Content(Mail("Ann <ann@example.com>", "One", "first", true));
        f.maildir.Deliver_Content(Mail("Ann <ann@example.com>", "Two", "second"));
        const QString jane = f.maildir.Deliver("plain.eml");
        f.Open_Page();
        QCOMPARE(f.Listed_Senders(), QStringList({"Ann", "Ann", "Jane Buyer"}));
        f.List()->Select_At(1);
        // Row 1 is selected and shown through the page's own method rather than by a click.
        f.Page()->Show_Unmatched_Email(f.List()->Key_At(1));
        QCOMPARE(f.Box("UnmatchedSubject")->text(), QString("One"));
        const QString file = f.db.Scalar("SELECT Attachment_Path_Name FROM Attachments").toString();
        if (stuck) {
            // A folder where the stored file should be cannot be deleted as a file.
            QVERIFY(QFile::remove(file));
            // Write_File is given the path relative to the program folder. It makes a folder at
            // the file's path, with a file named inside in it.
            f.folder.Write_File(QDir(f.folder.Folder()).relativeFilePath(file) + "/inside", "x");
        }
        // Each command is reached the way a user reaches it: DeleteAll on the whole-list toolbar,
        // SDelete through the Delete key's menu, the others by key.
        const auto run = [&] {
            if (command == "DeleteAll")
                Click_Tool(&f.window, "ToolUnmatchedAll", command);
            else if (command == "SDelete")
                Click_Tool_Menu(&f.window, "ToolUnmatchedActions", "Delete", command);
            else
                f.Action(command);
        };

        f.dialogs.answers << refusal;
        run();
        // After the refusal the question was asked once, and no row, maildir file or attachment
        // file was removed.
        QCOMPARE(f.dialogs.Texts(), QStringList({question}));
        if (command == "DeleteAll")
            QCOMPARE(f.dialogs.messages.first().title, QString("Deleting all Unmatched Emails"));
        QCOMPARE(f.Count("SELECT count(*) FROM NewEmails"), 3);
        QCOMPARE(f.maildir.Files().size(), 3);
        QVERIFY(QFile::exists(file));

        f.dialogs.messages.clear();
        // The second run has no answer queued.
        run();
        // The rows are gone: a file left behind is said once, after the page shows what is left.
        QStringList said{question};
        if (stuck)
            said << QString("Error on Tool_Unmatched %1: Could not delete ")
                        .arg(command == "DeleteAll" ? "All" : "Actions") + file;
        QCOMPARE(f.dialogs.Texts(), said);
        QCOMPARE(f.Listed_Senders(), left);
        QCOMPARE(f.Count("SELECT count(*) FROM NewEmails"), int(left.size()));
        QCOMPARE(f.maildir.Files().size(), int(left.size()));
        // The attached e-mail's maildir file is gone in every row. Jane's file is gone exactly
        // when she is no longer listed.
        QVERIFY(f.maildir.Path_Of(with_file).isEmpty());
        QCOMPARE(f.maildir.Path_Of(jane).isEmpty(), left.isEmpty() || !left.contains("Jane Buyer"));
        // Only the folder put in the file's place survives, yet its Attachments row is still
        // removed.
        QCOMPARE(QFile::exists(file), stuck);
        QCOMPARE(f.Count("SELECT count(*) FROM Attachments"), 0);
        QCOMPARE(f.Count("SELECT count(*) FROM JunkEmails WHERE Email = 'ann@example.com'"), command == "Junk" ? 1 : 0);
        // The row that moved up is shown, or nothing when none is left.
        QCOMPARE(f.Box("UnmatchedName")->text(), left.isEmpty() ? QString() : left.first());
        // The hidden unique-ID box ties the shown fields to one NewEmails row. It is empty when
        // nothing is shown.
        const QString shown = f.Box("txtUnmatchedUniqueID")->text();
        QCOMPARE(shown.isEmpty(), left.isEmpty());
        if (!left.isEmpty())
            QCOMPARE(f.Box("UnmatchedSubject")->text(),
                     f.db.Scalar("SELECT Email_Subject FROM NewEmails WHERE Email_Unique_ID = ?", {shown}).toString());
        if (!left.isEmpty())
            QCOMPARE(f.List()->currentItem(), f.List()->Row_At(1));
    }

    void the_next_row_shown_takes_the_place_of_the_last_one_removed_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("next");
        const QStringList without_ann{"Bob", "Cara"};
        // Bob is row 2; once he goes, Cara moves up to row 2 and is shown.
        QTest::newRow("one in the middle") << "Bob" << "Delete" << 0 << QStringList({"Ann", "Cara", "Zed"}) << "Cara";
        // Zed is row 4; once he goes only three rows are left, so row 3, Cara, is shown.
        QTest::newRow("the last one") << "Zed" << "Delete" << 0 << QStringList({"Ann", "Bob", "Cara"}) << "Cara";
        // Ann's address is on the first and the last row: the list ends before the place the last left.
        QTest::newRow("from the sender") << "Ann" << "SDelete" << int(vbYes) << without_ann << "Cara";
        QTest::newRow("junk") << "Ann" << "Junk" << int(vbOK) << without_ann << "Cara";
        QTest::newRow("convert") << "Ann" << "Convert" << 0 << without_ann << "Cara";
    }
    void the_next_row_shown_takes_the_place_of_the_last_one_removed()
    {
        QFETCH(QString, shown);
        QFETCH(QString, command);
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        QFETCH(QString, next);
        Actions_Fixture f;
        // Deletes need no confirmation here. An answer is queued only for the rows whose answer is
        // non-zero.
        Update_Settings([](Program_Settings& s) { s.Confirm_Email_Deletes = false; });
        f.maildir.Deliver_Content(Mail("Ann <ann@example.com>", "From Ann", "a"));
        f.maildir.Deliver_Content(Mail("Bob <bob@example.com>", "From Bob", "b"));
        f.maildir.Deliver_Content(Mail("Cara <cara@example.com>", "From Cara", "c"));
        f.maildir.Deliver_Content(Mail("Zed <ann@example.com>", "From Zed", "z"));
        f.Open_Page();
        QCOMPARE(f.Listed_Senders(), QStringList({"Ann", "Bob", "Cara", "Zed"}));
        f.Show_Row_Of(shown);
        QCOMPARE(f.Box("UnmatchedName")->text(), shown);
        if (answer)
            f.dialogs.answers << answer;
        if (command == "SDelete")
            Click_Tool_Menu(&f.window, "ToolUnmatchedActions", "Delete", command);
        else
            f.Action(command);
        QCOMPARE(f.Listed_Senders(), left);
        QCOMPARE(f.Box("UnmatchedName")->text(), next);
        // indexOf counts from 0 while rows count from 1, hence the plus one.
        QCOMPARE(f.List()->currentItem(), f.List()->Row_At(int(left.indexOf(next)) + 1));
    }

    // E-mails whose messages the mail client took from the store leave no
    // look into it to wait on: the window's events run between them all the
    // same.
    void a_delete_of_e_mails_gone_from_the_store_lets_the_window_work()
    {
        Actions_Fixture f;
        QStringList ids;
        for (const char* sender : {"Ann", "Bob", "Cara"})
            ids << f.maildir.Deliver_Content(Mail(QString(sender) + " <" + QString(sender).toLower() + "@example.com>",
                                                  "Hello", "text"));
        f.Open_Page();
        // The files are removed behind the program's back after the intake has filed them.
        for (const QString& id : ids)
            QVERIFY(QFile::remove(f.maildir.Path_Of(id)));
        // Changed long ago, so the listing taken by the next Get eMail holds
        // for the deletes.
        const timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
        for (const char* sub : {"/new", "/cur"})
            QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(f.maildir.Folder() + sub).constData(), long_ago, 0), 0);
        Control<QAction>(&f.window, "mnu_Get_Mapi_Mail")->trigger();
        // The rows stay in NewEmails although their files are gone.
        QCOMPARE(f.Count("SELECT count(*) FROM NewEmails"), 3);

        // Counts each wait the delete makes. The scope guard clears the observer even when a check
        // returns early.
        int waits = 0;
        Set_Wait_Observer([&] { ++waits; });
        const auto no_observer = qScopeGuard([] { Set_Wait_Observer({}); });
        // The Delete All question is answered with OK.
        f.dialogs.answers << int(vbOK);
        Click_Tool(&f.window, "ToolUnmatchedAll", "DeleteAll");
        QVERIFY(waits > 0);
        QCOMPARE(f.Count("SELECT count(*) FROM NewEmails"), 0);
    }

    // A tab click handled while the delete waits checks the unread mail: the
    // e-mails being deleted stay deleted, a new one is filed and listed, and
    // the list shows what the table holds.
    void a_tab_click_during_a_delete_brings_nothing_deleted_back_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("left");   // senders listed after, the new e-mail's among them
        // Delete All removes the three e-mails listed before Zed came. Delete removes only Ann's,
        // the one shown.
        QTest::newRow("Delete All") << "DeleteAll" << QStringList({"Zed"});
        QTest::newRow("Delete") << "Delete" << QStringList({"Bob", "Cara", "Zed"});
    }
    void a_tab_click_during_a_delete_brings_nothing_deleted_back()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, left);
        Actions_Fixture f;
        Update_Settings([](Program_Settings& s) { s.Confirm_Email_Deletes = false; });
        // Ann's e-mail has an attachment, so its Attachments row can be checked as gone.
        const QString ann = f.maildir.Deliver_Content(Mail("Ann <ann@example.com>", "From Ann", "a", true));
        f.maildir.Deliver_Content(Mail("Bob <bob@example.com>", "From Bob", "b"));
        f.maildir.Deliver_Content(Mail("Cara <cara@example.com>", "From Cara", "c"));
        f.Open_Page();
        QCOMPARE(f.Listed_Senders(), QStringList({"Ann", "Bob", "Cara"}));
        // The store as it was before Zed's e-mail arrives.
        const QStringList before = f.maildir.Files();
        f.Show_Row_Of("Ann");

        // A new e-mail has come: the store changed, so the delete's look into
        // it lets the window handle its events, and the clicks come then.
        f.maildir.Deliver_Content(Mail("Zed <zed@example.com>", "From Zed", "z"));
        int clicks = 0;
        // Guards against re-entry: a click that runs the event loop itself could let the timer
        // fire again inside this handler.
        bool clicking = false;
        QTimer tab_clicks;
        // An interval of 0 fires each time the event loop runs, which here is during the delete's
        // waits.
        tab_clicks.setInterval(0);
        QObject::connect(&tab_clicks, &QTimer::timeout, [&] {
            if (clicking)
                return;
            clicking = true;
            ++clicks;
            f.window.TabStrip1_Click(3);
            clicking = false;
        });
        tab_clicks.start();
        if (command == "DeleteAll")
            Click_Tool(&f.window, "ToolUnmatchedAll", command);
        else
            f.Action(command);
        tab_clicks.stop();
        QVERIFY2(clicks >= 1, "no tab click came during the delete");

        QCOMPARE(f.Listed_Senders(), left);
        QStringList listed, stored;
        // Keys built from the list's rows and from the table's rows must match as sets, so both
        // lists are sorted before comparing.
        for (int i = 1; i <= f.List()->Row_Count(); ++i)
            listed << f.List()->Key_At(i);
        for (const QSqlRecord& row : f.db.Select("SELECT Email_Received_Date, Email_Unique_ID FROM NewEmails"))
            stored << Make_Unmatched_Key(Db_To_Date(row.value(0)), row.value(1).toString());
        listed.sort();
        stored.sort();
        QCOMPARE(listed, stored);
        QCOMPARE(f.Count("SELECT count(*) FROM NewEmails WHERE Email_Unique_ID = ?", {ann}), 0);
        QVERIFY(f.maildir.Path_Of(ann).isEmpty());
        QCOMPARE(f.maildir.Files().size(), left.size());
        // Each file from before survives only under Delete, and then only if it is not Ann's.
        // Under Delete All every old file is gone.
        for (const QString& file : before)
            QCOMPARE(f.maildir.Files().contains(file), command == "Delete" && !file.contains(ann));
        QCOMPARE(f.Count("SELECT count(*) FROM Attachments"), 0);
        // The first row left is shown.
        QCOMPARE(f.Box("UnmatchedName")->text(), left.first());
    }

    void delete_without_confirmation_asks_nothing()
    {
        Actions_Fixture f;
        // With confirmation off, Delete removes the e-mail without a single dialog.
        Update_Settings([](Program_Settings& s) { s.Confirm_Email_Deletes = false; });
        f.maildir.Deliver("plain.eml");
        f.Open_Page();
        // Delete is reached here through its own entry on the Delete key's menu.
        Click_Tool_Menu(&f.window, "ToolUnmatchedActions", "Delete", "Delete");
        QVERIFY(f.dialogs.messages.isEmpty());
        QCOMPARE(f.Count("SELECT count(*) FROM NewEmails"), 0);
        QVERIFY(f.maildir.Files().isEmpty());
        QCOMPARE(f.List()->Row_Count(), 0);
    }

    void print_one_and_print_all()
    {
        Actions_Fixture f;
        Captured_Reports reports;
        // The body holds text that looks like markup. The PDF text must show the tags literally,
        // so the body is not read as HTML.
        f.maildir.Deliver_Content(Mail("Ann <ann@example.com>", "Tags", "a < b\r\n</table><b>bold</b>"));
        f.maildir.Deliver("plain.eml");
        f.Open_Page();
        // Print takes only the shown e-mail, Ann's, so Jane's subject must not appear.
        f.Action("Print");
        QCOMPARE(reports.reports.size(), 1);
        QCOMPARE(reports.reports[0].title, QString("Email Listing"));
        const QString one = reports.Last_Pdf_Text();
        QVERIFY2(one.contains("</table><b>bold</b>"), qPrintable(one));
        QVERIFY(one.contains("ann@example.com"));
        QVERIFY(!one.contains("Question about the blue sedan"));

        // PrintAll prints every listed e-mail under Subject and Message labels, in list order, so
        // Tags comes before Jane's subject.
        Click_Tool(&f.window, "ToolUnmatchedAll", "PrintAll");
        QCOMPARE(reports.reports.size(), 2);
        QCOMPARE(reports.reports[1].title, QString("Email Listing"));
        const QString all = reports.Last_Pdf_Text();
        QVERIFY(all.contains("Subject:"));
        QVERIFY(all.contains("Message:"));
        QVERIFY(all.indexOf("Tags") >= 0 && all.indexOf("Tags") < all.indexOf("Question about the blue sedan"));
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void the_column_sort()
    {
        Actions_Fixture f;
        f.maildir.Deliver_Content(Mail("Carl <c@example.com>", "Apples", "x"));
        f.maildir.Deliver_Content(Mail("Ann <a@example.com>", "Cherries", "x"));
        f.maildir.Deliver_Content(Mail("Bea <b@example.com>", "Bananas", "x"));
        f.window.resize(1200, 800);
        f.window.show();
        // The window is shown and exposed so the header clicks land on a visible header.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.Open_Page();
        // Listed as Ann, Bea, Carl, although delivered as Carl, Ann, Bea.
        QCOMPARE(f.Listed_Senders(), QStringList({"Ann", "Bea", "Carl"}));
        // The first click on the subject column sorts ascending, and a second click on it reverses
        // the order.
        Click_Header(f.List(), 2);
        QCOMPARE(Column_Texts(f.List(), 2), QStringList({"Apples", "Bananas", "Cherries"}));
        Click_Header(f.List(), 2);
        QCOMPARE(Column_Texts(f.List(), 2), QStringList({"Cherries", "Bananas", "Apples"}));
        // Another column keeps the order last used.
        Click_Header(f.List(), 1);
        QCOMPARE(f.Listed_Senders(), QStringList({"Carl", "Bea", "Ann"}));
        // Rows that come later take their place.
        f.maildir.Deliver_Content(Mail("Bob <bob@example.com>", "Dates", "x"));
        f.window.TabStrip1_Click(3);
        QCOMPARE(f.Listed_Senders(), QStringList({"Carl", "Bob", "Bea", "Ann"}));
    }
};

WINDOW_TEST_MAIN(tst_unmatched_actions)
#include "tst_unmatched_actions.moc"
