// The unmatched page of the main window and its ways into the mail client:
// Get eMail, the check on every tab click, the list and display, the
// attachment menu and the outbox's send-all command.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QtTest>

#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "mail/Mapi_Fetch.h"
#include "mainwindow/frmContactSystem.h"
#include "mainwindow/pages/Unmatched_Page.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/List_View.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Tests for the unmatched-mail page of the main window. Each test builds a Page_Fixture, delivers
// messages into its test maildir, triggers Get eMail to file them into the NewEmails table, then
// clicks tab 3 to list them and show a row. The fixture owns the program folder, maildir, clock,
// scripted dialogs, window and database handle. Members are built in declaration order, so db is
// made from a folder that already exists. Tests read what the user saw through the dialogs'
// recorded messages and file-dialog titles; file answers queued beforehand stand in for the user's
// choice in the save dialog. The attachment commands act on the current row of
// ListUnmatchedAttachments, so each test selects a row before it calls
// ToolManageEmaiAttachment_ButtonMenuClick.
struct Page_Fixture {
    Test_Program_Folder folder;
    Test_Maildir maildir;
    Test_Clock clock;
    Scripted_Dialogs dialogs;
    frmContactSystem window;
    Database db{folder.Db()};

    Unmatched_Page* Page() { return Control<Unmatched_Page>(&window, "frameUnmatched"); }
    List_View* List() { return Control<List_View>(&window, "ListUnmatched"); }

    QStringList Listed_Senders()
    {
        QStringList senders;
        // List_View rows count from 1 up to Row_Count, and column 1 holds the sender's name.
        for (int i = 1; i <= List()->Row_Count(); ++i)
            senders << List()->Row_At(i)->text(1);
        return senders;
    }
    QStringList Attachment_Entries()
    {
        QStringList names;
        for (int i = 0; i < Control<QListWidget>(&window, "ListUnmatchedAttachments")->count(); ++i)
            names << Control<QListWidget>(&window, "ListUnmatchedAttachments")->item(i)->text();
        return names;
    }
    // The caption is found as the label whose buddy is the attachment list, not by its object
    // name; the result is nullptr when no label has that buddy.
    QLabel* Attachments_Caption()
    {
        for (QLabel* label : window.findChildren<QLabel*>())
            if (label->buddy() == Control<QListWidget>(&window, "ListUnmatchedAttachments"))
                return label;
        return nullptr;
    }
    // Every row whose sender matches is clicked, so with duplicate senders the last one stays
    // shown, and a name with no row shows nothing new.
    void Show_Row_Of(const QString& sender)
    {
        for (int i = 1; i <= List()->Row_Count(); ++i) {
            if (List()->Row_At(i)->text(1) == sender)
                Page()->ListUnmatched_ItemClick(List()->Row_At(i));
        }
    }
};

} // namespace

class tst_mail_unmatched_page : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs cleanup after every test function, so no test starts with a MAPI session left
    // open by the one before.
    void cleanup() { MAPISession1().SignOff(); }

    void get_email_fills_the_page_on_its_first_visit()
    {
        Page_Fixture f;
        f.maildir.Deliver("plain.eml");
        f.maildir.Deliver("hostile_names.eml");
        QVERIFY(Control<QAction>(&f.window, "mnu_Get_Mapi_Mail")->isEnabled());
        Control<QAction>(&f.window, "mnu_Get_Mapi_Mail")->trigger();
        // The first session's ID is kept so the second trigger can be shown to open a new session.
        const qint64 first_session = MAPISession1().SessionID();
        QVERIFY(first_session != 0);
        QCOMPARE(f.db.Scalar("SELECT count(*) FROM NewEmails").toInt(), 2);
        // Get eMail again signs off and on before it fetches.
        Control<QAction>(&f.window, "mnu_Get_Mapi_Mail")->trigger();
        QVERIFY(MAPISession1().SessionID() != first_session);
        // Fetching the same two messages again still leaves two rows, so a refetch files no
        // duplicates.
        QCOMPARE(f.db.Scalar("SELECT count(*) FROM NewEmails").toInt(), 2);

        f.window.resize(1280, 820);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // Tab index 3 is the unmatched page; clicking it lists the filed mail and shows the first
        // row.
        f.window.TabStrip1_Click(3);
        QCOMPARE(f.Listed_Senders(), QStringList({"Gina", "Jane Buyer"}));
        // Every column is in sight, "Received" too.
        QApplication::processEvents();
        // The widths of all columns are summed and must fit in the viewport, so no column is
        // pushed out of view.
        int columns = 0;
        for (int i = 0; i < f.List()->columnCount(); ++i)
            columns += f.List()->columnWidth(i);
        QVERIFY2(f.List()->viewport()->width() >= columns,
                 qPrintable(QString("%1 < %2").arg(f.List()->viewport()->width()).arg(columns)));
        QCOMPARE(f.List()->Row_At(1)->text(2), QString("Odd names"));
        // An icon in column 0 marks an e-mail with attachments: row 1, from Gina, has files and
        // row 2 has none.
        QVERIFY(!f.List()->Row_At(1)->icon(0).isNull());
        QVERIFY(f.List()->Row_At(2)->icon(0).isNull());
        // The first row is shown, with its files.
        QCOMPARE(Control<QLineEdit>(&f.window, "UnmatchedName")->text(), QString("Gina"));
        QCOMPARE(Control<QLineEdit>(&f.window, "UnmatchedEmail")->text(), QString("gina@example.com"));
        QCOMPARE(Control<QLineEdit>(&f.window, "UnmatchedSubject")->text(), QString("Odd names"));
        QCOMPARE(Control<QTextEdit>(&f.window, "UnmatchedMessage")->toPlainText(), QString("Attached."));
        QVERIFY(Control<QTextEdit>(&f.window, "UnmatchedMessage")->isReadOnly());
        // All four attachments of the first e-mail are listed in the order the mail carries them.
        QCOMPARE(f.Attachment_Entries(), QStringList({"escape.txt", "win.ini", "badname.txt", "attachment"}));
        QVERIFY(!Control<QListWidget>(&f.window, "ListUnmatchedAttachments")->isHidden());
        QVERIFY(f.Attachments_Caption() && !f.Attachments_Caption()->isHidden());

        f.Show_Row_Of("Jane Buyer");
        QCOMPARE(Control<QLineEdit>(&f.window, "UnmatchedSubject")->text(), QString("Question about the blue sedan"));
        const QString message = Control<QTextEdit>(&f.window, "UnmatchedMessage")->toPlainText();
        QVERIFY(message.startsWith("Hello,\n\nis the blue sedan"));
        // With no attachments, the list, its toolbar and its caption are all hidden rather than
        // left showing empty.
        QVERIFY(Control<QListWidget>(&f.window, "ListUnmatchedAttachments")->isHidden());
        QVERIFY(Control<Key_Toolbar>(&f.window, "ToolManageEmaiAttachment")->isHidden());
        QVERIFY(f.Attachments_Caption()->isHidden());
        // The whole run, both fetches included, must show no message to the user.
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void every_tab_click_files_new_unread_mail_into_the_shown_list()
    {
        Page_Fixture f;
        f.maildir.Deliver("plain.eml");
        Control<QAction>(&f.window, "mnu_Get_Mapi_Mail")->trigger();
        f.window.TabStrip1_Click(3);
        QCOMPARE(f.List()->Row_Count(), 1);

        f.maildir.Deliver("base64.eml");
        f.window.TabStrip1_Click(3);   // the tab already shown still checks
        QCOMPARE(f.List()->Row_Count(), 2);
        // Filed: the new-mail sign shows.
        QVERIFY(!Control<QLabel>(&f.window, "StatusBar1_Panel7")->isHidden());
        // The mail delivered after the first fetch is now in NewEmails as well, bringing the count
        // to 2.
        QCOMPARE(f.db.Scalar("SELECT count(*) FROM NewEmails").toInt(), 2);
        // A click on another tab files nothing more and leaves the unmatched list as it was.
        f.window.TabStrip1_Click(1);
        QCOMPARE(f.db.Scalar("SELECT count(*) FROM NewEmails").toInt(), 2);
        QCOMPARE(f.List()->Row_Count(), 2);
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void attachments_are_saved_where_the_user_says()
    {
        Page_Fixture f;
        f.maildir.Deliver("attachments.eml");
        Control<QAction>(&f.window, "mnu_Get_Mapi_Mail")->trigger();
        f.window.TabStrip1_Click(3);
        QCOMPARE(f.Attachment_Entries().size(), 2);

        // The target already holds "old content", so reading back the attachment's bytes proves
        // the save overwrote the file.
        const QString target = f.folder.Path("saved/offer.pdf");
        QDir().mkpath(f.folder.Path("saved"));
        f.folder.Write_File("saved/offer.pdf", "old content");
        // The queued path is the answer the save dialog returns; file_titles records that dialog's
        // title.
        f.dialogs.file_answers << target;
        Control<QListWidget>(&f.window, "ListUnmatchedAttachments")->setCurrentRow(0);
        f.Page()->ToolManageEmaiAttachment_ButtonMenuClick("Save");
        QCOMPARE(f.dialogs.file_titles, QStringList({"Save Attachment"}));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("PDF-CONTENT-1"));

        // Cancelled: nothing happens, nothing is said.
        f.Page()->ToolManageEmaiAttachment_ButtonMenuClick("Save");
        QVERIFY(f.dialogs.messages.isEmpty());

        // A folder that cannot take the file is said so.
        f.dialogs.file_answers << f.folder.Path("no such folder/offer.pdf");
        f.Page()->ToolManageEmaiAttachment_ButtonMenuClick("Save");
        QVERIFY(f.dialogs.Shown("Error on Save Attachment: "));

        // Row -1 clears the selection, and Save and Delete each give their own message.
        Control<QListWidget>(&f.window, "ListUnmatchedAttachments")->setCurrentRow(-1);
        f.Page()->ToolManageEmaiAttachment_ButtonMenuClick("Save");
        QVERIFY(f.dialogs.Shown("There is either no attachment to save or no attachment has been selected!"));
        f.Page()->ToolManageEmaiAttachment_ButtonMenuClick("Delete");
        QVERIFY(f.dialogs.Shown("First select the attachment to remove."));
    }

    // Names that differ only in case are names of their own, as on the disk.
    void files_of_one_name_are_saved_and_deleted_each_as_listed_data()
    {
        // One data row uses the same name three times; the other uses names that differ only in
        // case.
        QTest::addColumn<QStringList>("names");
        QTest::newRow("one name") << QStringList({"same.txt", "same.txt", "same.txt"});
        QTest::newRow("names differing in case") << QStringList({"Same.txt", "same.txt", "SAME.txt"});
    }
    void files_of_one_name_are_saved_and_deleted_each_as_listed()
    {
        QFETCH(QStringList, names);
        Page_Fixture f;
        // The mail is built by hand: a text part, then three attachment parts whose contents are
        // "one", "two" and "three", in that order.
        QByteArray mail = "From: a@example.com\nSubject: twins\nMIME-Version: 1.0\n"
                          "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nhi\n";
        for (const auto& [name, content] : {std::pair{names[0], "one"}, {names[1], "two"}, {names[2], "three"}})
            mail += "--b\nContent-Disposition: attachment; filename=" + name.toUtf8() + "\n\n" + content + "\n";
        f.maildir.Deliver_Content(mail + "--b--\n");
        Control<QAction>(&f.window, "mnu_Get_Mapi_Mail")->trigger();
        f.window.TabStrip1_Click(3);
        QCOMPARE(f.Attachment_Entries(), names);
        // The helper queues a target path for the row, selects the row, saves and reads the file
        // back; it returns "(not saved)" when no file appeared, so a failed save shows as a plain
        // mismatch.
        const auto saved_content = [&f](int row) {
            const QString target = f.folder.Path(QString("saved%1.txt").arg(row));
            f.dialogs.file_answers << target;
            Control<QListWidget>(&f.window, "ListUnmatchedAttachments")->setCurrentRow(row);
            f.Page()->ToolManageEmaiAttachment_ButtonMenuClick("Save");
            QFile saved(target);
            return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray("(not saved)");
        };
        // Rows 1 and 2 must each give their own content, not that of the first entry with a
        // matching name.
        QCOMPARE(saved_content(1), QByteArray("two"));
        QCOMPARE(saved_content(2), QByteArray("three"));

        // Deleting the middle one leaves the first and the last.
        Control<QListWidget>(&f.window, "ListUnmatchedAttachments")->setCurrentRow(1);
        // After row 1 is deleted, the old row 2 moves up to row 1, so saving row 1 now gives
        // "three" and overwrites the saved1.txt that held "two".
        f.Page()->ToolManageEmaiAttachment_ButtonMenuClick("Delete");
        QCOMPARE(f.Attachment_Entries().size(), 2);
        QCOMPARE(saved_content(0), QByteArray("one"));
        QCOMPARE(saved_content(1), QByteArray("three"));
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void deleting_the_last_attachment_clears_the_mark()
    {
        Page_Fixture f;
        f.maildir.Deliver("attachments.eml");
        Control<QAction>(&f.window, "mnu_Get_Mapi_Mail")->trigger();
        f.window.TabStrip1_Click(3);
        // The ID of the shown e-mail is read now, for the Has_Attachments checks later.
        const qint64 id = Control<QLineEdit>(&f.window, "txtUnmatched_ID")->text().toLongLong();
        // The stored paths are collected before any delete, so the test can check afterwards that
        // the files left the disk.
        const QStringList paths = [&] {
            QStringList list;
            for (const QSqlRecord& row : f.db.Select("SELECT Attachment_Path_Name FROM Attachments"))
                list << row.value(0).toString();
            return list;
        }();
        QCOMPARE(paths.size(), 2);

        Control<QListWidget>(&f.window, "ListUnmatchedAttachments")->setCurrentRow(0);
        f.Page()->ToolManageEmaiAttachment_ButtonMenuClick("Delete");
        QCOMPARE(f.Attachment_Entries(), QStringList({QString::fromUtf8("Angebot für  Frank.txt")}));
        QVERIFY(!QFile::exists(paths.at(0)));
        // With one attachment left, the e-mail keeps Has_Attachments = 1 and its row keeps the
        // icon.
        QCOMPARE(f.db.Scalar("SELECT Has_Attachments FROM NewEmails WHERE ID = ?", {id}).toInt(), 1);
        QVERIFY(!f.List()->Row_At(1)->icon(0).isNull());

        Control<QListWidget>(&f.window, "ListUnmatchedAttachments")->setCurrentRow(0);
        f.Page()->ToolManageEmaiAttachment_ButtonMenuClick("Delete");
        QVERIFY(f.Attachment_Entries().isEmpty());
        QVERIFY(!QFile::exists(paths.at(1)));
        // Deleting the last attachment sets the flag to 0, empties the Attachments table and
        // clears the row's icon.
        QCOMPARE(f.db.Scalar("SELECT Has_Attachments FROM NewEmails WHERE ID = ?", {id}).toInt(), 0);
        QCOMPARE(f.db.Scalar("SELECT count(*) FROM Attachments").toInt(), 0);
        QVERIFY(f.List()->Row_At(1)->icon(0).isNull());
    }

    // Its row is gone: the entry leaves the list, and the file left is said once.
    void an_attachment_whose_file_cannot_be_removed_leaves_the_list()
    {
        Page_Fixture f;
        f.maildir.Deliver("attachments.eml");
        Control<QAction>(&f.window, "mnu_Get_Mapi_Mail")->trigger();
        f.window.TabStrip1_Click(3);
        // Messages from the fetch are cleared so that Texts holds only what the delete says.
        f.dialogs.messages.clear();
        // ORDER BY rowid picks the first stored attachment, the one shown at row 0.
        const QString file = f.db.Scalar("SELECT Attachment_Path_Name FROM Attachments ORDER BY rowid").toString();
        // A folder where the stored file should be cannot be deleted as a file.
        QVERIFY(QFile::remove(file));
        // The new directory holds an entry, so the delete cannot remove the path.
        QVERIFY(QDir().mkpath(file + "/inside"));

        Control<QListWidget>(&f.window, "ListUnmatchedAttachments")->setCurrentRow(0);
        f.Page()->ToolManageEmaiAttachment_ButtonMenuClick("Delete");
        // Exactly one message is shown, and it names the path that could not be deleted.
        QCOMPARE(f.dialogs.Texts(), QStringList{"Error on Delete Attachment: Could not delete " + file});
        QCOMPARE(f.Attachment_Entries(), QStringList({QString::fromUtf8("Angebot für  Frank.txt")}));
        // The database row goes even though the file stays on disk.
        QCOMPARE(f.db.Scalar("SELECT count(*) FROM Attachments").toInt(), 1);
    }

    void reselection_after_a_removal()
    {
        Page_Fixture f;
        f.maildir.Deliver("plain.eml");
        f.maildir.Deliver("hostile_names.eml");
        Control<QAction>(&f.window, "mnu_Get_Mapi_Mail")->trigger();
        f.window.TabStrip1_Click(3);
        QCOMPARE(f.List()->Row_Count(), 2);
        // Remove_Key returns the position the removed row held, here 2 of 2.
        int position = f.List()->Remove_Key(f.List()->Key_At(2));
        QCOMPARE(position, 2);
        // Select_Unmatched_Item_At takes the position by reference and moves it back to the last
        // row left: after row 2 of 2 is removed, 2 becomes 1 and that row is shown.
        f.Page()->Select_Unmatched_Item_At(position);
        QCOMPARE(position, 1);
        QCOMPARE(Control<QLineEdit>(&f.window, "UnmatchedName")->text(), f.List()->Row_At(1)->text(1));
        QCOMPARE(Control<QListWidget>(&f.window, "ListUnmatchedAttachments")->count(), 4);
        // Removing the only remaining row leaves an empty list, so selecting clears every field of
        // the display.
        position = f.List()->Remove_Key(f.List()->Key_At(1));
        f.Page()->Select_Unmatched_Item_At(position);
        QCOMPARE(Control<QLineEdit>(&f.window, "UnmatchedName")->text(), QString());
        QCOMPARE(Control<QTextEdit>(&f.window, "UnmatchedMessage")->toPlainText(), QString());
        QCOMPARE(Control<QLineEdit>(&f.window, "txtUnmatchedUniqueID")->text(), QString());
        // The files of the e-mail that went are no longer offered.
        QCOMPARE(Control<QListWidget>(&f.window, "ListUnmatchedAttachments")->count(), 0);
        QVERIFY(Control<QListWidget>(&f.window, "ListUnmatchedAttachments")->isHidden());
        QVERIFY(Control<Key_Toolbar>(&f.window, "ToolManageEmaiAttachment")->isHidden());
        QCOMPARE(Control<QLineEdit>(&f.window, "txtUnmatched_ID")->text(), QString());

        // A row whose e-mail has gone from the database.
        f.Page()->Show_Unmatched_Email("unmgone-:::-2026-12-01 10:00:00");
        QVERIFY(f.dialogs.Shown("Error on accessing unmatched emails!"));
    }

    void send_all_goes_through_the_mail_client_data()
    {
        // With show_later false the due entry for Jane stays shown; with true, Kim's entry, which
        // is not due yet, is clicked first.
        QTest::addColumn<bool>("show_later");
        QTest::newRow("the due entry shown: sent, the editor empties") << false;
        QTest::newRow("an entry not due shown: it stays shown") << true;
    }

    void send_all_goes_through_the_mail_client()
    {
        QFETCH(bool, show_later);
        Page_Fixture f;
        // The temporary directory and the script in it are removed when the test ends.
        QTemporaryDir dir;
        const QString script = dir.filePath("sendmail.sh");
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The script appends whatever it reads on standard input to its own path plus ".out", so
        // the test can read back the message that was sent.
        file.write("#!/bin/sh\ncat >> \"$0.out\"\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // SENDMAIL points the mail client at the script; it is unset right after sending so later
        // tests don't inherit it.
        qputenv("SENDMAIL", QFile::encodeName(script));
        const qint64 jane = f.db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('Jane', 'jane@example.com')");
        const qint64 kim = f.db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('Kim', 'kim@example.com')");
        // Jane's entry was due a minute ago; Kim's is not due for two days, so a send-all sends
        // only Jane's.
        f.db.Insert("INSERT INTO Outbox (Out_Contact_ID, Out_Event_Type, ToEmail, ToEmailName, Subject, Message, "
                    "Date_To_Execute_Event, Date_Sent_To_Outbox) VALUES (?, 'Email Out', 'jane@example.com', 'Jane', "
                    "'Hello Jane', 'Body', ?, ?)",
                    {jane, f.clock.Now().addSecs(-60), f.clock.Now().addSecs(-120)});
        f.db.Insert("INSERT INTO Outbox (Out_Contact_ID, Out_Event_Type, ToEmail, ToEmailName, Subject, Message, "
                    "Date_To_Execute_Event, Date_Sent_To_Outbox) VALUES (?, 'Email Out', 'kim@example.com', 'Kim', "
                    "'Hello Kim', 'Later', ?, ?)",
                    {kim, f.clock.Now().addDays(2), f.clock.Now().addSecs(-100)});
        // Tab index 4 is the outbox; its list shows both entries, and the first one is displayed.
        f.window.TabStrip1_Click(4);
        auto* outbox = Control<List_View>(&f.window, "ListOutbox");
        QCOMPARE(outbox->Row_Count(), 2);
        if (show_later)
            Click_Row(outbox, outbox->Row_At(2));
        QCOMPARE(Control<QLineEdit>(&f.window, "txtFrameOutbox_Email")->text(),
                 QString(show_later ? "kim@example.com" : "jane@example.com"));
        // Button returns the toolbar's MapiSend action, which must exist and be enabled before it
        // is triggered.
        QAction* send_all = Control<Key_Toolbar>(&f.window, "ToolOutboxAll")->Button("MapiSend");
        QVERIFY(send_all && send_all->isEnabled());
        send_all->trigger();
        qunsetenv("SENDMAIL");
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.Texts().join("\n")));
        QCOMPARE(outbox->Row_Count(), 1);
        // When the sent entry was the one shown, the editor empties; when Kim's entry was shown,
        // it stays.
        QCOMPARE(Control<QLineEdit>(&f.window, "txtFrameOutbox_Email")->text(),
                 show_later ? QString("kim@example.com") : QString());
        QCOMPARE(Control<QLineEdit>(&f.window, "txtFrameOutbox_Subject")->text(),
                 show_later ? QString("Hello Kim") : QString());
        QCOMPARE(Control<QTextEdit>(&f.window, "txtFrameOutbox_Message")->toPlainText(),
                 show_later ? QString("Later") : QString());
        QCOMPARE(f.db.Scalar("SELECT count(*) FROM Outbox").toInt(), 1);
        // The sent message is recorded in Eventhistory under Jane's contact ID, with its subject.
        QCOMPARE(f.db.Scalar("SELECT EventSubject FROM Eventhistory WHERE ContactID = ?", {jane}).toString(),
                 QString("Hello Jane"));
        QFile out(script + ".out");
        QVERIFY(out.open(QIODevice::ReadOnly));
        QVERIFY(out.readAll().contains("Subject: Hello Jane"));
    }
};

WINDOW_TEST_MAIN(tst_mail_unmatched_page)
#include "tst_mail_unmatched_page.moc"
