/*
 * Tests the Outbox page of the main window: filling its list and editor, keeping the posted
 * address, saving edits with their attachment copies, refusing moves while a save fails, single
 * and bulk deletion, which controls are enabled, entries that vanish or are being sent, and
 * workflow posting. Each test builds an Outbox_Tab_Fixture, inserts Outbox rows through its
 * Add_Row, then loads the page either with a tab click to page 4 or with Fill. Checks then read
 * widgets by object name, the scripted dialogs' record, and the database and Attachments folder of
 * the test program folder.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QtTest>

#include "core/Engine_Notifier.h"
#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "core/Outbox_Posting.h"
#include "core/Settings.h"
#include "mail/Outbox_List_Rows.h"
#include "mail/Outbox_Sending.h"
#include "mail/SMTP_Sender.h"
#include "mail/SMTP_Session.h"
#include "mainwindow/frmContactSystem.h"
#include "mainwindow/pages/Outbox_Page.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Smtp_Test_Server.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/List_View.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// C++ builds members in declaration order and destroys them in reverse, so the program folder,
// clock and scripted dialogs exist for the whole life of the window that uses them.
struct Outbox_Tab_Fixture {
    Test_Program_Folder folder;
    Test_Clock clock;
    Scripted_Dialogs dialogs;
    frmContactSystem window;

    // Both lookups go through the window by object name on each call, so they always return the
    // live widget.
    Outbox_Page* Page() { return Control<Outbox_Page>(&window, "frameOutbox"); }
    List_View* List() { return Control<List_View>(&window, "ListOutbox"); }

    // Inserts one Outbox row for contact 1 and product Car and returns its new ID. ToEmailName is
    // built in SQL as 'Name of ' followed by the address. The due date is the test clock's now
    // plus 60 × due_minutes seconds, so -30 means due half an hour ago. The "Call Out" and "To Do"
    // types are used below for rows the list leaves out.
    qint64 Add_Row(const QString& to, const QDateTime& sent, int due_minutes, const QString& type = "Email Out",
                   const QString& subject = "Subject")
    {
        return folder.Db().Insert(
            "INSERT INTO Outbox (Out_Contact_ID, Product_Name, Out_Event_Type, Out_Timeline_Event_Number, "
            "ToEmail, ToEmailName, Subject, Message, FromEmail, FromEmailName, Date_To_Execute_Event, "
            "Date_Sent_To_Outbox, Lead_Time) VALUES (1, 'Car', ?, 1, ?, 'Name of ' || ?, ?, 'Body', "
            "'me@example.com', 'Me', ?, ?, 0)",
            {type, to, to, subject, clock.Now().addSecs(60 * due_minutes), sent});
    }
    // Fills the list straight from the page and sets the global flag that a first tab visit leaves
    // set (the first test checks it), so the page is in its visited state without a tab click or a
    // mail fetch.
    void Fill()
    {
        Page()->Fill_Outbox_List();
        GlobalVariables::Outbox_List_Loaded = true;
    }
    // An empty record from Select_First means no row with that ID is left.
    bool Exists(qint64 id)
    {
        return !folder.Db().Select_First("SELECT ID FROM Outbox WHERE ID = ?", {id}).isEmpty();
    }
    // List rows are numbered from 1. Each row's key goes through Get_Key_ID, and the tests compare
    // the results with e-mail addresses, in list order.
    QStringList Listed_Addresses()
    {
        QStringList addresses;
        for (int i = 1; i <= List()->Row_Count(); ++i)
            addresses << Get_Key_ID(List()->Key_At(i));
        return addresses;
    }
};

} // namespace

class Outbox_Tab_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_first_visit_fills_the_list_and_shows_the_earliest_due()
    {
        Test_Maildir mail_store;   // a tab click also looks for new mail: there is none
        Outbox_Tab_Fixture f;
        // Sent ten minutes before the test clock's now; the later rows add seconds to keep their
        // sent times apart.
        const QDateTime sent = f.clock.Now().addSecs(-600);
        f.Add_Row("late@example.com", sent, 30);
        const qint64 early = f.Add_Row("early@example.com", sent.addSecs(1), -30);
        f.Add_Row("call@example.com", sent.addSecs(2), -60, "Call Out");
        f.window.TabStrip1_Click(4);
        QVERIFY(GlobalVariables::Outbox_List_Loaded);
        // Early is listed first though it was sent a second after late, because it is due 60
        // minutes sooner; the "Call Out" row is not listed. The editor then shows the first listed
        // entry.
        QCOMPARE(f.Listed_Addresses(), QStringList({"early@example.com", "late@example.com"}));
        QCOMPARE(Control<QLineEdit>(&f.window, "txtFrameOutbox_ID")->text(), QString::number(early));
        QCOMPARE(Control<QLineEdit>(&f.window, "txtFrameOutbox_Email")->text(), QString("early@example.com"));
        QCOMPARE(Control<QTextEdit>(&f.window, "txtFrameOutbox_Message")->toPlainText(), QString("Body"));
        QVERIFY(!f.Page()->Modified());
        auto* caption = Control<QLabel>(&f.window, "lblOutboxFields");
        QVERIFY(caption->isVisibleTo(f.Page()));
        QCOMPARE(caption->text(), QString("Name                         Email                          Attachments   "
                                          "      Subject                       Message"));
        // A second visit adds nothing.
        f.window.TabStrip1_Click(1);
        f.window.TabStrip1_Click(4);
        // Still two rows after leaving and coming back, so the second visit does not add the rows
        // again.
        QCOMPARE(f.List()->Row_Count(), 2);
    }

    // The entry is sent to the address it was posted with: the box shows that
    // one and takes no typing, before and after a tab change.
    void the_address_is_shown_and_not_typed_over()
    {
        Test_Maildir mail_store;
        Outbox_Tab_Fixture f;
        f.Add_Row("ann@example.com", f.clock.Now().addSecs(-600), -30);
        f.window.TabStrip1_Click(4);
        auto* address = Control<QLineEdit>(&f.window, "txtFrameOutbox_Email");
        QVERIFY(address->isEnabled());
        address->setFocus();
        // End, ".org" and Backspace would change an editable text; the address stays the same
        // although the box is enabled.
        QTest::keyClick(address, Qt::Key_End);
        QTest::keyClicks(address, ".org");
        QTest::keyClick(address, Qt::Key_Backspace);
        QCOMPARE(address->text(), QString("ann@example.com"));
        QVERIFY(!f.Page()->Modified());
        f.window.TabStrip1_Click(1);
        f.window.TabStrip1_Click(4);
        QCOMPARE(address->text(), QString("ann@example.com"));
        QCOMPARE(f.Listed_Addresses(), QStringList({"ann@example.com"}));
        QCOMPARE(f.folder.Db().Scalar("SELECT ToEmail FROM Outbox").toString(), QString("ann@example.com"));
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void an_edited_entry_is_saved_when_another_is_chosen()
    {
        Outbox_Tab_Fixture f;
        const QDateTime sent = f.clock.Now().addSecs(-600);
        const qint64 a = f.Add_Row("ann@example.com", sent, -30);
        f.Add_Row("bob@example.com", sent.addSecs(1), -20);
        const QString users_file = f.folder.Write_File("Documents/brochure.pdf", "PDF");
        // Fill shows the first listed entry, a, which is due soonest at -30 minutes.
        f.Fill();

        Control<QLineEdit>(&f.window, "txtFrameOutbox_Name")->setText("Ann Lee");
        Control<QLineEdit>(&f.window, "txtFrameOutbox_Subject")->setText("New subject");
        Control<QTextEdit>(&f.window, "txtFrameOutbox_Message")->setPlainText("New body");
        Control<QLineEdit>(&f.window, "txtFrameOutbox_Product")->setText("Van");
        Control<QLineEdit>(&f.window, "txtFrameOutbox_Email")->setText("changed@example.com");
        // The scripted dialogs answer the next file pick with this path and record the title of
        // the box that asked.
        f.dialogs.file_answers << users_file;
        f.Page()->ToolOutboxAttachmentActions_ButtonMenuClick("Add");
        QVERIFY(f.Page()->Modified());
        QCOMPARE(f.dialogs.file_titles, QStringList({"Open Attachment"}));

        // Choosing row 2 first saves the modified entry a, then shows bob. The empty message list
        // shows the save raised nothing.
        f.Page()->ListOutbox_ItemClick(f.List()->Row_At(2));
        QVERIFY(f.dialogs.messages.isEmpty());
        const QSqlRecord row = f.folder.Db().Select_First("SELECT * FROM Outbox WHERE ID = ?", {a});
        QCOMPARE(row.value("ToEmailName").toString(), QString("Ann Lee"));
        QCOMPARE(row.value("Subject").toString(), QString("New subject"));
        QCOMPARE(row.value("Message").toString(), QString("New body"));
        QCOMPARE(row.value("Product_Name").toString(), QString("Van"));
        QCOMPARE(row.value("ToEmail").toString(), QString("ann@example.com"));   // not stored
        // The entry keeps a copy of the user's file in the store.
        const QList<QSqlRecord> files = f.folder.Db().Select(
            "SELECT * FROM Outbox_Attachments WHERE Outbox_ID = ?", {a});
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].value("Attachment_Name").toString(), QString("brochure.pdf"));
        // The picked file is copied into the program folder's Attachments under its own name, and
        // the row points at that copy.
        QCOMPARE(files[0].value("Attachment_Path").toString(), f.folder.Path("Attachments/brochure.pdf"));
        QCOMPARE(Control<QLineEdit>(&f.window, "txtFrameOutbox_Email")->text(), QString("bob@example.com"));

        // Back on the entry, its file is listed; removing it and saving empties the rows.
        f.Page()->ListOutbox_ItemClick(f.List()->Row_At(1));
        QCOMPARE(Control<QComboBox>(&f.window, "List_Outbox_Attachments")->count(), 1);
        // Remove only takes the file off the combo box; the Outbox_Attachments row goes when the
        // entry is saved.
        f.Page()->ToolOutboxAttachmentActions_ButtonMenuClick("Remove");
        QCOMPARE(Control<QComboBox>(&f.window, "List_Outbox_Attachments")->count(), 0);
        f.Page()->Save_Outbox_Email();
        QCOMPARE(f.folder.Db().Scalar("SELECT count(*) FROM Outbox_Attachments").toInt(), 0);
        // Its copy goes with its row: no file lies in the store without one.
        QCOMPARE(QDir(f.folder.Path("Attachments")).entryList(QDir::Files | QDir::Hidden), QStringList{});

        // Deleting the entry never touches the user's own file.
        f.Page()->ToolOutbox_ButtonClick("Delete");
        QVERIFY(QFile::exists(users_file));
    }

    // A file's copy in the store may bear a number (another entry's file of
    // that name came first); saving the edited entry keeps each file's own
    // name, the one it goes out under.
    void a_saved_entry_keeps_the_names_of_its_files()
    {
        Outbox_Tab_Fixture f;
        Database db = f.folder.Db();
        const QDateTime sent = f.clock.Now().addSecs(-600);
        const qint64 a = f.Add_Row("ann@example.com", sent, -30);
        const qint64 b = f.Add_Row("bob@example.com", sent.addSecs(1), -20);
        // Writes a file with the given stored name into Attachments and links it to the entry
        // under the name it goes out under.
        const auto attach = [&](qint64 entry, const QString& stored_as, const QString& name) {
            db.Execute("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) "
                       "VALUES (?, ?, ?)",
                       {entry, f.folder.Write_File("Attachments/" + stored_as, name.toUtf8()), name});
        };
        // Entry b's report.pdf takes the plain name, so a's copy of a file of the same name lies
        // as 0report.pdf.
        attach(b, "report.pdf", "report.pdf");
        attach(a, "0report.pdf", "report.pdf");
        attach(b, "notes.txt", "notes.txt");
        // Same name as b's stored notes.txt, so the copy made for a has to bear a number:
        // 0notes.txt.
        const QString users_file = f.folder.Write_File("Documents/notes.txt", "the user's notes");
        // Gives "name | stored file name" for each of the entry's files in insertion order, so
        // both the name and the copy are checked.
        const auto files_of = [&](qint64 entry) {
            QStringList files;
            for (const QSqlRecord& row : db.Select("SELECT Attachment_Name, Attachment_Path FROM Outbox_Attachments "
                                                   "WHERE Outbox_ID = ? ORDER BY ID",
                                                   {entry}))
                files << row.value(0).toString() + " | " + QFileInfo(row.value(1).toString()).fileName();
            return files;
        };
        f.Fill();
        QCOMPARE(Control<QLineEdit>(&f.window, "txtFrameOutbox_ID")->text(), QString::number(a));

        Control<QLineEdit>(&f.window, "txtFrameOutbox_Subject")->setText("Edited");
        f.dialogs.file_answers << users_file;
        f.Page()->ToolOutboxAttachmentActions_ButtonMenuClick("Add");
        // Save_Outbox_Email returns true when the entry was stored.
        QVERIFY(f.Page()->Save_Outbox_Email());
        const QStringList expected{"report.pdf | 0report.pdf", "notes.txt | 0notes.txt"};
        QCOMPARE(files_of(a), expected);
        QCOMPARE(files_of(b), QStringList({"report.pdf | report.pdf", "notes.txt | notes.txt"}));
        // Saved again, now that both copies lie in the store.
        Control<QLineEdit>(&f.window, "txtFrameOutbox_Subject")->setText("Edited again");
        // A second save must neither copy nor rename the files already in the store; a's list
        // stays exactly as expected.
        QVERIFY(f.Page()->Save_Outbox_Email());
        QCOMPARE(files_of(a), expected);
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void an_edit_that_cannot_be_stored_stays_in_the_editor()
    {
        Test_Maildir mail_store;
        Outbox_Tab_Fixture f;
        const QDateTime sent = f.clock.Now().addSecs(-600);
        const qint64 a = f.Add_Row("ann@example.com", sent, -30);
        f.Add_Row("bob@example.com", sent.addSecs(1), -20);
        f.Fill();
        f.window.TabStrip1_Click(4);
        // The trigger aborts every update of Outbox with that text, so each save fails; the error
        // box below shows the database's own text.
        f.folder.Db().Execute("CREATE TRIGGER no_updates BEFORE UPDATE ON Outbox "
                              "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
        Control<QTextEdit>(&f.window, "txtFrameOutbox_Message")->setPlainText("Edited body");

        // Neither another entry nor another page replaces the edit.
        f.Page()->ListOutbox_ItemClick(f.List()->Row_At(2));
        // The failed save cancels the move: the ID, the edited body, the modified flag and the
        // list's current row all stay on entry a.
        QVERIFY(f.dialogs.Shown("Error on Save Outbox Email: disk is full"));
        QCOMPARE(Control<QLineEdit>(&f.window, "txtFrameOutbox_ID")->text(), QString::number(a));
        QCOMPARE(Control<QTextEdit>(&f.window, "txtFrameOutbox_Message")->toPlainText(), QString("Edited body"));
        QVERIFY(f.Page()->Modified());
        QCOMPARE(f.List()->currentItem(), f.List()->Row_At(1));
        // Leaving the page is refused the same way: the window stays on tab 4 and
        // Save_Pending_Edits returns false while the save fails.
        f.window.TabStrip1_Click(1);
        QCOMPARE(f.window.Current_Tab_Number(), 4);
        QVERIFY(!f.window.Save_Pending_Edits());
        QCOMPARE(Control<QTextEdit>(&f.window, "txtFrameOutbox_Message")->toPlainText(), QString("Edited body"));

        // Once the database takes it again, the edit is stored on the next move.
        f.folder.Db().Execute("DROP TRIGGER no_updates");
        // With the trigger gone the same click saves a and only then shows bob.
        f.Page()->ListOutbox_ItemClick(f.List()->Row_At(2));
        QCOMPARE(f.folder.Db().Scalar("SELECT Message FROM Outbox WHERE ID = ?", {a}).toString(),
                 QString("Edited body"));
        QCOMPARE(Control<QLineEdit>(&f.window, "txtFrameOutbox_Email")->text(), QString("bob@example.com"));
    }

    void delete_removes_the_shown_entry_and_shows_the_next()
    {
        Outbox_Tab_Fixture f;
        const QDateTime sent = f.clock.Now().addSecs(-600);
        // This entry and twin share address and sent time; the list shows three addresses for four
        // rows.
        const qint64 a = f.Add_Row("ann@example.com", sent, -30);
        // Same address, same second: listed once, deleted with the other, files and all.
        const qint64 twin = f.Add_Row("ann@example.com", sent, -25);
        f.folder.Db().Execute("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) "
                              "VALUES (?, ?, 'twin.txt')",
                              {twin, f.folder.Write_File("Attachments/twin.txt", "t")});
        const qint64 b = f.Add_Row("bob@example.com", sent.addSecs(1), -20);
        const qint64 c = f.Add_Row("cy@example.com", sent.addSecs(2), -10);
        f.folder.Db().Execute("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) "
                              "VALUES (?, ?, 'x.txt')",
                              {b, f.folder.Write_File("Attachments/x.txt", "x")});
        f.Fill();
        QCOMPARE(f.Listed_Addresses(), QStringList({"ann@example.com", "bob@example.com", "cy@example.com"}));

        // One Delete removes a, its twin and the twin's stored file, then shows bob, the next
        // listed entry.
        f.Page()->ToolOutbox_ButtonClick("Delete");
        QVERIFY(!f.Exists(a));
        QVERIFY(!f.Exists(twin));
        QVERIFY(!QFile::exists(f.folder.Path("Attachments/twin.txt")));
        QCOMPARE(f.Listed_Addresses(), QStringList({"bob@example.com", "cy@example.com"}));
        QCOMPARE(Control<QLineEdit>(&f.window, "txtFrameOutbox_ID")->text(), QString::number(b));

        // With confirmation on, Cancel keeps it; OK deletes it and its files.
        Update_Settings([](Program_Settings& s) { s.Confirm_Email_Deletes = true; });
        // Answers are consumed in order by the confirmation boxes; vbCancel keeps b, and the box's
        // text is checked after.
        f.dialogs.answers << vbCancel;
        f.Page()->ToolOutbox_ButtonClick("Delete");
        QVERIFY(f.Exists(b));
        QCOMPARE(f.dialogs.messages.last().text, QString("Delete this outgoing e-mail?"));
        f.dialogs.answers << vbOK;
        f.Page()->ToolOutbox_ButtonClick("Delete");
        QVERIFY(!f.Exists(b));
        QVERIFY(!QFile::exists(f.folder.Path("Attachments/x.txt")));
        QCOMPARE(f.folder.Db().Scalar("SELECT count(*) FROM Outbox_Attachments").toInt(), 0);
        QCOMPARE(Control<QLineEdit>(&f.window, "txtFrameOutbox_ID")->text(), QString::number(c));

        // The last one: the editor empties, the date-sent field keeps its text.
        f.dialogs.answers << vbOK;
        f.Page()->ToolOutbox_ButtonClick("Delete");
        QVERIFY(!f.Exists(c));
        QCOMPARE(f.List()->Row_Count(), 0);
        QVERIFY(Control<QLineEdit>(&f.window, "txtFrameOutbox_ID")->text().isEmpty());
        QVERIFY(Control<QLineEdit>(&f.window, "txtFrameOutbox_Email")->text().isEmpty());
        QVERIFY(!Control<QLineEdit>(&f.window, "txtFrameOutboxDateSent")->text().isEmpty());
        QVERIFY(!f.Page()->Modified());
        // Nothing shown: delete does nothing.
        const int asked = f.dialogs.messages.size();
        f.Page()->ToolOutbox_ButtonClick("Delete");
        QCOMPARE(f.dialogs.messages.size(), asked);
    }

    void delete_all_removes_the_listed_e_mails_only()
    {
        Outbox_Tab_Fixture f;
        const QDateTime sent = f.clock.Now().addSecs(-600);
        f.Add_Row("ann@example.com", sent, -30);
        f.Add_Row("bob@example.com", sent.addSecs(1), -20);
        const qint64 call = f.Add_Row("call@example.com", sent.addSecs(2), -10, "To Do");
        f.Fill();
        // The vbNo declines the first Delete All and keeps both listed rows. The second finds no
        // answer queued, and its rows go.
        f.dialogs.answers << vbNo;
        f.Page()->ToolOutboxAll_ButtonClick("DeleteAll");
        QCOMPARE(f.List()->Row_Count(), 2);
        f.Page()->ToolOutboxAll_ButtonClick("DeleteAll");
        QCOMPARE(f.dialogs.messages.last().text, QString("Do you want to remove all the messages on the Outbox?"));
        QCOMPARE(f.List()->Row_Count(), 0);
        // The "To Do" row was never listed and survives: only listed rows are deleted.
        QCOMPARE(f.folder.Db().Scalar("SELECT count(*) FROM Outbox").toInt(), 1);
        QVERIFY(f.Exists(call));
        QVERIFY(Control<QLineEdit>(&f.window, "txtFrameOutbox_ID")->text().isEmpty());
    }

    void with_no_entry_shown_the_editor_and_its_commands_are_disabled()
    {
        Outbox_Tab_Fixture f;
        // Gives the enabled state of seven editor widgets in a fixed order, to compare with
        // all_off and all_on.
        const auto editor_enabled = [&f] {
            QList<bool> enabled;
            for (const char* name : {"txtFrameOutbox_Name", "txtFrameOutbox_Email", "txtFrameOutbox_Subject",
                                     "txtFrameOutbox_Product", "txtFrameOutbox_Date_Due", "txtFrameOutbox_Message",
                                     "List_Outbox_Attachments"})
                enabled << Control<QWidget>(&f.window, name)->isEnabled();
            return enabled;
        };
        const QList<bool> all_off(7, false), all_on(7, true);
        QAction* remove = Control<Key_Toolbar>(&f.window, "ToolOutbox")->Button("Delete");
        QAction* remove_all = Control<Key_Toolbar>(&f.window, "ToolOutboxAll")->Button("DeleteAll");
        // The Outbox table is empty here, so nothing is listed or shown.
        f.Fill();
        QCOMPARE(editor_enabled(), all_off);
        QVERIFY(!remove->isEnabled());
        QVERIFY(!remove_all->isEnabled());
        // Typing goes nowhere.
        QTest::keyClicks(Control<QLineEdit>(&f.window, "txtFrameOutbox_Subject"), "typed");
        QVERIFY(Control<QLineEdit>(&f.window, "txtFrameOutbox_Subject")->text().isEmpty());

        // A posted entry is listed: the whole list can go, the editor still shows none.
        const QDateTime sent = f.clock.Now().addSecs(-600);
        const qint64 a = f.Add_Row("ann@example.com", sent, -30);
        // The row is added to the list by hand, without a fill and without showing it, so Delete
        // All turns on while the editor and Delete stay off.
        QVERIFY(f.List()->Add_Row(Outbox_List_Row(a, "Ann", "ann@example.com", sent, "Subject")));
        QCOMPARE(editor_enabled(), all_off);
        QVERIFY(!remove->isEnabled());
        QVERIFY(remove_all->isEnabled());

        f.Page()->ListOutbox_ItemClick(f.List()->Row_At(1));
        QCOMPARE(editor_enabled(), all_on);
        QVERIFY(remove->isEnabled());

        // Its deletion leaves nothing to act on.
        f.Page()->ToolOutbox_ButtonClick("Delete");
        QCOMPARE(f.List()->Row_Count(), 0);
        QCOMPARE(editor_enabled(), all_off);
        QVERIFY(!remove->isEnabled());
        QVERIFY(!remove_all->isEnabled());

        f.Add_Row("bob@example.com", sent.addSecs(1), -20);
        // A fill with one entry shows it, which turns the editor back on.
        f.Page()->Fill_Outbox_List();
        QCOMPARE(editor_enabled(), all_on);
        f.Page()->ToolOutboxAll_ButtonClick("DeleteAll");
        QCOMPARE(editor_enabled(), all_off);
        QVERIFY(!remove->isEnabled());
        QVERIFY(!remove_all->isEnabled());
    }

    void an_entry_sent_meanwhile_leaves_the_editor()
    {
        Outbox_Tab_Fixture f;
        const qint64 a = f.Add_Row("ann@example.com", f.clock.Now().addSecs(-600), -30);
        f.Fill();
        Control<QLineEdit>(&f.window, "txtFrameOutbox_Subject")->setText("Edited");
        QVERIFY(f.Page()->Modified());
        // A notice for another ID leaves the shown entry alone; the notice for the shown ID clears
        // the editor and drops its edits without saving.
        Q_EMIT Engine_Notices().Outbox_Entry_Gone(a + 1);
        QCOMPARE(Control<QLineEdit>(&f.window, "txtFrameOutbox_ID")->text(), QString::number(a));
        Q_EMIT Engine_Notices().Outbox_Entry_Gone(a);
        QVERIFY(Control<QLineEdit>(&f.window, "txtFrameOutbox_ID")->text().isEmpty());
        QVERIFY(!f.Page()->Modified());

        // Saving an entry that has gone says so instead of failing quietly, and
        // leaves no copy of a file picked for it.
        f.Page()->ListOutbox_ItemClick(f.List()->Row_At(1));
        // The row is deleted behind the editor, so the next save finds no entry to update.
        f.folder.Db().Execute("DELETE FROM Outbox WHERE ID = ?", {a});
        Control<QLineEdit>(&f.window, "txtFrameOutbox_Subject")->setText("Edited again");
        f.dialogs.file_answers << f.folder.Write_File("Documents/brochure.pdf", "PDF");
        f.Page()->ToolOutboxAttachmentActions_ButtonMenuClick("Add");
        f.Page()->Save_Outbox_Email();
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY(f.dialogs.messages[0].text.startsWith("This e-mail is no longer in the outbox"));
        // Walks Attachments, hidden files and subfolders included. On failure the message names
        // the first file found.
        QDirIterator stored(f.folder.Path("Attachments"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY2(!stored.hasNext(), qPrintable(stored.hasNext() ? stored.next() : QString()));
    }

    // The user edits or deletes the entry while the sender waits on a slow
    // server for it: the change is refused and said; what goes is what was
    // read, and it is filed as it went.
    void an_entry_being_sent_is_not_changed_under_its_sender_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("edit") << "edit" << "This e-mail is being sent now, as it was before your changes";
        QTest::newRow("delete") << "delete" << "This e-mail is being sent now; it cannot be deleted.";
        QTest::newRow("delete all") << "delete all" << "An e-mail of the outbox is being sent now; nothing was deleted.";
    }
    void an_entry_being_sent_is_not_changed_under_its_sender()
    {
        QFETCH(QString, action);
        QFETCH(QString, refusal);
        // The slow server makes the sender wait long enough for the action to be queued and run
        // mid-send.
        Smtp_Test_Server server(Smtp_Test_Server::Mode::Slow);
        QVERIFY(server.Started());
        Outbox_Tab_Fixture f;
        // The peer is a process of its own: the sender's waits are real time.
        f.clock.real_time_waits = true;
        Update_Settings([](Program_Settings& s) {
            s.SMTP_Server = "127.0.0.1";
            s.DefaultEmailAddress = "owner@example.com";
        });
        GlobalVariables::Message_Center_Running = true;
        // Points the SMTP session at the test server's port; the scope guard sets it back to 0 on
        // every way out of the test, a failed check included.
        SMTP_Session::Set_Port_Override(server.Port());
        const auto no_override = qScopeGuard([] { SMTP_Session::Set_Port_Override(0); });
        // The rows are the contact's with ID 1.
        f.folder.Db().Execute("INSERT INTO Contacts (ID, FirstName, Email) VALUES (1, 'Ann', 'ann@example.com')");
        const qint64 a = f.Add_Row("ann@example.com", f.clock.Now().addSecs(-600), -30, "Email Out", "As posted");
        f.Fill();
        QCOMPARE(Control<QLineEdit>(&f.window, "txtFrameOutbox_ID")->text(), QString::number(a));

        bool acted = false;
        // The observer runs at the sender's waits. It acts once, at the first wait during which a
        // row is being sent, and queues the action to the event loop so that it runs while the
        // sender waits, not inside the observer call.
        Set_Wait_Observer([&] {
            if (acted || Outbox_Row_Being_Sent().isEmpty())
                return;
            acted = true;
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    if (action == "edit") {
                        Control<QLineEdit>(&f.window, "txtFrameOutbox_Subject")->setText("Edited");
                        f.Page()->Save_Outbox_Email();
                    } else if (action == "delete") {
                        f.Page()->ToolOutbox_ButtonClick("Delete");
                    } else {
                        f.Page()->ToolOutboxAll_ButtonClick("DeleteAll");
                    }
                },
                Qt::QueuedConnection);
        });
        // Clears the observer on every way out, so later tests are not acted on.
        const auto no_observer = qScopeGuard([] { Set_Wait_Observer({}); });
        SMTP_Sender sender;
        // Send_All_Messages returns after the batch; by then the queued action has run and its
        // refusal has been shown.
        sender.Send_All_Messages();
        QVERIFY(acted);
        QVERIFY2(f.dialogs.Shown(refusal), qPrintable(f.dialogs.Texts().join("\n")));
        QCOMPARE(sender.Sent_In_Last_Batch(), 1);
        // The server is a process of its own, so its received messages are polled for up to 30
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 30000);
        // The message went with the subject read before the edit, and Eventhistory files it under
        // that same subject.
        QVERIFY(server.Messages()[0].data.contains("Subject: As posted\r\n"));
        const QList<QSqlRecord> filed = f.folder.Db().Select("SELECT EventSubject FROM Eventhistory");
        QCOMPARE(filed.size(), 1);
        QCOMPARE(filed[0].value(0).toString(), QString("As posted"));
        QVERIFY(!f.Exists(a));
        // It went: it has left the list and the editor.
        QCOMPARE(f.List()->Row_Count(), 0);
        QVERIFY(Control<QLineEdit>(&f.window, "txtFrameOutbox_ID")->text().isEmpty());
    }

    void process_workflows_posts_and_lists_the_due_steps()
    {
        Outbox_Tab_Fixture f;
        Database db = f.folder.Db();
        db.Execute("INSERT INTO Products (Product) VALUES ('Car')");
        // Step 1 of the Car workflow sends an e-mail whose subject holds the [Firstname]
        // placeholder.
        db.Execute("INSERT INTO Events (Product, EventID, Event_Action, Subject, Message, SenderEmail) "
                   "VALUES ('Car', 1, 'Email Out', 'Hi [Firstname]', 'Text', 'me@example.com')");
        // Ann's workflow started a day ago, so the trigger posts her step as an outbox entry.
        db.Execute("INSERT INTO Contacts (FirstName, LastName, Email, Product, Workflow_Start_Date) "
                   "VALUES ('Ann', 'Lee', 'ann@example.com', 'Car', ?)",
                   {f.clock.Now().addDays(-1)});
        f.Fill();
        QVERIFY(Control<QAction>(&f.window, "mnuProcessWorkflows")->isEnabled());
        Control<QAction>(&f.window, "mnuProcessWorkflows")->trigger();
        QCOMPARE(f.Listed_Addresses(), QStringList({"ann@example.com"}));
        // Column 3 holds the subject, with the placeholder filled from Ann's first name.
        QCOMPARE(f.List()->Row_At(1)->text(3), QString("Hi Ann"));
        QCOMPARE(f.dialogs.Texts(),
                 QStringList({"All Prospects Have Been Processed. Revise them using the respective viewers."}));
    }
};

WINDOW_TEST_MAIN(Outbox_Tab_Test)
#include "tst_outbox_tab.moc"
