/*
 * Tests for the automatic file import menu command. The first checks that triggering it saves the
 * contact being edited, merges the CSV lines of a local source, reports the result in two status
 * panels and a single message, and leaves the contact list as it was until the group is loaded
 * again. The second merges 10000 lines fetched from an FTP server while a timer samples the
 * progress panel, so the window is seen to keep handling events. The third checks the message
 * shown when no source imports automatically. Each test builds its own program folder, scripted
 * dialogs and window.
 */
#include <QElapsedTimer>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "tests/support/Find_Control.h"
#include "tests/support/Ftp_Server.h"

#include "mainwindow/frmContactSystem.h"
#include "mainwindow/Shown_Contact.h"
#include "platform/Database.h"
#include "tests/support/Lead_Sources.h"
#include "tests/support/Test_Support.h"
#include "widgets/List_View.h"
#include "tests/support/Window_Test_Main.h"

class File_Import_Menu_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_menu_saves_the_edit_and_imports_leaving_the_list()
    {
        Test_Program_Folder folder;
        Test_Clock clock;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        // The contact exists before the window is built, so the first tree setup lists exactly
        // this one row.
        const qint64 id = db.Insert("INSERT INTO Contacts (FirstName, MiddleInitial, LastName, Email) "
                                    "VALUES ('Old', '', 'Lead', 'old@example.com')");
        // The file holds two lines shaped like the contact above, with an empty middle initial,
        // and the source is marked for automatic import so the menu command picks it up.
        Add_Contact_Source(db, "Site", {{"Path_For_File", folder.Write_File("leads.csv",
                                                                            "Ann,,Cole,ann@example.com\r\n"
                                                                            "Bob,,Doe,bob@example.com\r\n")},
                                        {"Automatically_Import", true}});
        frmContactSystem window;
        window.Contact_On_Display->Setup_The_Contacts_Tree(window.Contacts_Where_Clause);
        QCOMPARE(Control<List_View>(&window, "ListContacts")->Row_Count(), 1);
        window.Contact_On_Display->Show_Current_Contact_Record(id);
        Control<QLineEdit>(&window, "txtfirstname")->setText("Edited");
        // The edit must still be unsaved here, so the checks below can show that the import saved
        // it first.
        QVERIFY(window.Contact_On_Display->Modified());

        QVERIFY(Control<QAction>(&window, "mnuAutomaticFileImport")->isEnabled());
        Control<QAction>(&window, "mnuAutomaticFileImport")->trigger();
        // The edited first name reached the table, so the displayed record was saved before the
        // merge ran.
        QCOMPARE(db.Scalar("SELECT FirstName FROM Contacts WHERE ID = ?", {id}).toString(), QString("Edited"));
        // One contact already there plus the two lines of the file gives 3.
        QCOMPARE(Contact_Count(db), 3);
        // The list keeps what it showed until the group is selected again.
        QCOMPARE(Control<List_View>(&window, "ListContacts")->Row_Count(), 1);
        // The field still shows the edit: the record on display was neither reloaded nor cleared
        // by the import.
        QCOMPARE(Control<QLineEdit>(&window, "txtfirstname")->text(), QString("Edited"));
        window.Contact_On_Display->Setup_The_Contacts_Tree(window.Contacts_Where_Clause);
        // Only setting up the tree again brings the two merged contacts into the list.
        QCOMPARE(Control<List_View>(&window, "ListContacts")->Row_Count(), 3);
        QCOMPARE(Control<QLabel>(&window, "StatusBar1_Panel3")->text(), QString("File Merge Finished"));
        QCOMPARE(Control<QLabel>(&window, "StatusBar1_Panel4")->text(), QString("2 Records Merged"));
        QCOMPARE(dialogs.messages.size(), 1);
        // Only the start of the text is checked; anything after the first sentence is not pinned.
        QVERIFY(dialogs.messages.first().text.startsWith("All import sources have been integrated."));
    }

    void ten_thousand_ftp_leads_with_the_window_responsive()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        QByteArray content;
        // Every line whose index leaves 5 after dividing by 100 (5, 105, ... 9905) is the same
        // duplicate lead, 100 lines in all; the other 9900 are each unique.
        for (int i = 0; i < 10000; ++i)
            content += i % 100 == 5 ? QByteArray("Dup,,Lead,dup@example.com\r\n")
                                    : QString("First%1,,Last%1,lead%1@example.com\r\n").arg(i).toUtf8();
        Ftp_Server server;
        QVERIFY(server.Started());
        server.Write_File("today.csv", content);
        Add_Contact_Source(db, "Big Site", {{"Type_Of_Source", "FTP"}, {"Domain_Name", server.Host()},
                                            {"Path_For_File", "today.csv"}, {"Username", "leads"},
                                            {"Password", "secret"}, {"Automatically_Import", true}});
        // This contact has pending events, so it alone fills the group shown below and lets the
        // list count prove the import did not reload the list.
        db.Execute("INSERT INTO Contacts (FirstName, LastName, Email, Pending_Events_To_Read) "
                   "VALUES ('Pending', 'Reader', 'pending@example.com', 1)");
        frmContactSystem window;
        // The group shown is the pending contacts, which the import leaves alone.
        window.Contacts_Where_Clause = {"WHERE ((Contacts.Pending_Events_To_Read) = ?)", {true}};
        window.Contact_On_Display->Setup_The_Contacts_Tree(window.Contacts_Where_Clause);
        window.show();
        QSet<QString> progress_seen;
        QTimer ticker;
        // Every 20 ms the ticker reads panel 5 and keeps only texts that parse as an integer; it
        // can fire only if the event loop runs while the trigger call is still working.
        connect(&ticker, &QTimer::timeout, [&] {
            bool number = false;
            Control<QLabel>(&window, "StatusBar1_Panel5")->text().toInt(&number);
            if (number)
                progress_seen << Control<QLabel>(&window, "StatusBar1_Panel5")->text();
        });
        ticker.start(20);
        QElapsedTimer timer;
        timer.start();
        Control<QAction>(&window, "mnuAutomaticFileImport")->trigger();
        // The timing and the checks after it rely on trigger returning only once the import has
        // finished.
        const qint64 elapsed = timer.elapsed();
        ticker.stop();
        // Speed and pauses are measured by ./bench; this says what a run gave.
        qInfo("%lld ms, %lld progress values", elapsed, qint64(progress_seen.size()));
        // 9900 unique leads plus one copy of the duplicate plus the pending contact gives 9902;
        // the 100 duplicate lines merge as one.
        QCOMPARE(Contact_Count(db), 9902);
        // 9900 unique lines plus the one duplicate kept makes 9901 records merged.
        QCOMPARE(Control<QLabel>(&window, "StatusBar1_Panel4")->text(), QString("9901 Records Merged"));
        // Still just the pending contact: the imported leads are not in the group shown.
        QCOMPARE(Control<List_View>(&window, "ListContacts")->Row_Count(), 1);
        // The window was handled while the lines were merged: its timer saw the count move.
        QVERIFY(!progress_seen.isEmpty());
        // The work ended by itself, not cut off: about a second usually.
        QVERIFY2(elapsed < 60000, qPrintable(QString::number(elapsed)));
    }

    void without_automatic_sources_the_menu_says_so()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        frmContactSystem window;
        // The folder has no import sources at all, so no source is set to automatic import.
        Control<QAction>(&window, "mnuAutomaticFileImport")->trigger();
        QCOMPARE(dialogs.Texts(), QStringList{"There are no Import Sources set to automatic import."});
    }
};

WINDOW_TEST_MAIN(File_Import_Menu_Test)
#include "tst_file_import_menu.moc"
