// Mail dropped into the Maildir before start-up is, after start-up, in its
// contact's history, a new contact from a lead filter, or on the Unmatched
// tab, with its files; the next start files nothing twice.

#include <QDir>
#include <QListWidget>
#include <QSqlRecord>
#include <QtTest>

#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "mail/Mapi_Fetch.h"
#include "mainwindow/frmContactSystem.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"
#include "widgets/List_View.h"
#include "tests/support/Window_Test_Main.h"

// Runs the application's start-up twice against one database and one Maildir. Each run is a fresh
// main window. The checks are identical on both passes, so any mail filed a second time would
// change a count.
class tst_mail_intake_startup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mail_before_start_up_is_filed_once()
    {
        Test_Program_Folder folder;
        Test_Maildir maildir;
        Scripted_Dialogs dialogs;
        Test_Clock clock;
        // The program folder is made the working directory while the window runs. The previous one
        // is kept so it can be restored at the end.
        const QString old_folder = QDir::currentPath();
        QDir::setCurrent(folder.Folder());
        Database db = folder.Db();
        const qint64 frank =
            db.Insert("INSERT INTO Contacts (FirstName, LastName, Email) VALUES ('Frank', 'Fleet', 'frank@example.com')");
        // The filter matches on the subject line. Its two field rows below are tied to it by
        // passing its ID once for each placeholder.
        const qint64 filter = db.Insert(
            "INSERT INTO EmailContactImports (Name_Of_Site, Search_String_On_Subject_Line) VALUES ('AutoLeads', "
            "'New AutoLeads Inquiry')");
        db.Insert("INSERT INTO EmailImportFieldsInfo (Email_Import_ID, Event_Field, Import_Type, Label) VALUES "
                  "(?, 'Name', 'Label Search', 'Name:'), (?, 'Email', 'Label Search', 'Email:')",
                  {filter, filter});
        // Deliver's return value is used as the Event_Unique_ID that history rows are keyed by,
        // and as the Unmatched list key.
        const QString to_frank = maildir.Deliver("attachments.eml");
        const QString lead = maildir.Deliver("lead.eml");
        const QString stranger = maildir.Deliver("hostile_names.eml");

        // The second pass reuses the same database and Maildir, so it shows that start-up skips
        // messages it has already filed.
        for (int start = 1; start <= 2; ++start) {
            auto window = std::make_unique<frmContactSystem>();
            QVERIFY(window->Start_Up());
            QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));

            // The two history rows are Frank's message and the lead. The stranger's message gets
            // no history row.
            QCOMPARE(db.Scalar("SELECT count(*) FROM Eventhistory").toInt(), 2);
            QCOMPARE(db.Scalar("SELECT ContactID FROM Eventhistory WHERE Event_Unique_ID = ?", {to_frank}).toLongLong(),
                     frank);
            // The two attachment rows linked with 'E' come from the message to Frank.
            QCOMPARE(db.Scalar("SELECT count(*) FROM Attachments WHERE Link_Database = 'E'").toInt(), 2);
            const QSqlRecord new_contact = db.Select_First(
                "SELECT Contacts.* FROM Contacts JOIN Eventhistory ON Eventhistory.ContactID = Contacts.ID "
                "WHERE Event_Unique_ID = ?",
                {lead});
            QCOMPARE(new_contact.value("Email").toString(), QString("john.smith@example.com"));
            // Two contacts means Frank plus the one contact the lead filter created, on both
            // passes.
            QCOMPARE(db.Scalar("SELECT count(*) FROM Contacts").toInt(), 2);
            const qint64 new_id = new_contact.value("ID").toLongLong();
            QVERIFY(Control<List_View>(window.get(), "ListContacts")->Find_Key(Make_Contact_Key(new_id)));
            QCOMPARE(Control<List_View>(window.get(), "ListContacts")->Row_Count(), 2);

            // Tab index 3 is the one that shows the Unmatched list.
            window->TabStrip1_Click(3);
            QCOMPARE(Control<List_View>(window.get(), "ListUnmatched")->Row_Count(), 1);
            QCOMPARE(Get_Key_ID(Control<List_View>(window.get(), "ListUnmatched")->Key_At(1)), stranger);
            // The stranger's four attachments are listed even though the mail matched no contact.
            QCOMPARE(Control<QListWidget>(window.get(), "ListUnmatchedAttachments")->count(), 4);
            QCOMPARE(db.Scalar("SELECT count(*) FROM NewEmails").toInt(), 1);
            // The window is closed and destroyed, and the MAPI session signed off, so the next
            // pass starts from a new window and session.
            window->close();
            window.reset();
            MAPISession1().SignOff();
        }
        // Start-up leaves the three delivered files in the Maildir.
        QCOMPARE(maildir.Files().size(), 3);
        QDir::setCurrent(old_folder);
    }
};

WINDOW_TEST_MAIN(tst_mail_intake_startup)
#include "tst_mail_intake_startup.moc"
