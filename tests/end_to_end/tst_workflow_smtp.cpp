/*
 * These tests run the workflow sender end to end against a local SMTP server. Workflow_Fixture
 * gives each test a fresh program database, a test clock and scripted dialogs; Set_Up_Sending
 * writes the sending settings, and Load_Settings must follow before the window is built. Each run
 * triggers Process Workflows, waits with QTRY until the server receives mail and the Outbox
 * empties, then stops the message center and waits for it to go. The first test walks a product's
 * two timed steps, moving the clock between runs. The second checks that a placeholder sender
 * gives way to the settings' sender.
 */
#include <QtTest>

#include <QApplication>
#include <QLabel>

#include "widgets/List_View.h"

#include "core/GlobalVariables.h"
#include "core/Settings.h"
#include "core/Workflow_Run.h"
#include "mail/ui/MessageCenter.h"
#include "mainwindow/frmContactSystem.h"
#include "mainwindow/pages/Outbox_Page.h"
#include "platform/Database.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Smtp_Test_Server.h"
#include "tests/support/Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// A fresh database, a real SMTP server on a port of its own, the test clock
// (its waits in real time, as the server is a process of its own) and dialogs.
struct Workflow_Fixture {
    Smtp_Test_Server server;
    Test_Program_Folder folder;
    const QDateTime start{QDate(2026, 12, 10), QTime(9, 0, 0)};
    // The clock starts 60 seconds after the workflow start, so step 1 (0 days, 0 hours) is already
    // due on the first run.
    Test_Clock clock{start.addSecs(60)};
    Scripted_Dialogs dialogs;
    // Members initialise in declaration order, so folder exists before db is taken from it, and
    // start exists before clock.
    Database db{folder.Db()};

    Workflow_Fixture() { clock.real_time_waits = true; }

    // The settings as the user fills them in: the server named with its port.
    void Set_Up_Sending()
    {
        db.Execute("UPDATE Settings SET SMTP_Server = ?, DefaultEmailAddress = 'owner@example.com', "
                   "DefaultEmailName = 'Owner', Automatically_Send_Emails = 1",
                   {"127.0.0.1:" + QString::number(server.Port())});
    }
};

} // namespace

// From a fresh database to a delivered workflow e-mail and back again.
class Workflow_Smtp_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workflow_steps_reach_the_server_and_the_history()
    {
        Workflow_Fixture f;
        QVERIFY(f.server.Started());
        // The binding names the fixture's members in declaration order; that order must match the
        // struct.
        auto& [server, folder, start, clock, dialogs, db] = f;
        f.Set_Up_Sending();
        db.Execute("INSERT INTO Products (Product) VALUES ('Car')");
        db.Execute("INSERT INTO Events (Product, EventID, Event_Action, DaysAfterInitialContact, "
                   "AdditionalHoursToAdd, Subject, Message, SenderEmail, SenderEmailName) VALUES "
                   "('Car', 1, 'Email Out', 0, 0, 'Welcome [Firstname]', 'Dear [Firstname],\r\n.\r\nBye', "
                   "'sales@example.com', 'Sales'), "
                   "('Car', 2, 'Email Out', 2, 0, 'Still interested, [Firstname]?', 'Step two', "
                   "'sales@example.com', 'Sales')");
        const qint64 ann = db.Insert(
            "INSERT INTO Contacts (FirstName, LastName, Email, Product, Workflow_Start_Date) "
            "VALUES ('Ann', 'Lee', 'ann@example.com', 'Car', ?)",
            {start});
        QVERIFY(Load_Settings());
        frmContactSystem window;
        // The Outbox page's list is filled and marked loaded, so the row counts below track what
        // is posted and sent.
        Control<Outbox_Page>(&window, "frameOutbox")->Fill_Outbox_List();
        GlobalVariables::Outbox_List_Loaded = true;

        // Process Workflows: step 1 is posted and listed, and the sender starts,
        // without holding the menu's handler.
        Control<QAction>(&window, "mnuProcessWorkflows")->trigger();
        // The trigger returns with the sender still running, so sending goes on after the menu's
        // handler is done.
        QVERIFY(GlobalVariables::Message_Center_Running);
        QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 1);
        QCOMPARE(Control<List_View>(&window, "ListOutbox")->Row_Count(), 1);

        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 0, 30000);
        QCOMPARE(Control<List_View>(&window, "ListOutbox")->Row_Count(), 0);
        const Received_Mail mail = server.Messages().first();
        QCOMPARE(mail.from, QString("sales@example.com"));
        QCOMPARE(mail.to, QStringList({"ann@example.com"}));
        QVERIFY(mail.data.contains("Subject: Welcome Ann\r\n"));
        QVERIFY(mail.data.endsWith("\r\n\r\nDear Ann,\r\n.\r\nBye\r\n"));
        // Delivery leaves one history row for Ann: step 1, with the subject's placeholder filled
        // in.
        QList<QSqlRecord> history = db.Select("SELECT * FROM Eventhistory WHERE ContactID = ? ORDER BY ID", {ann});
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].value("Timeline_Step_Number").toInt(), 1);
        QCOMPARE(history[0].value("Event_Type").toString(), QString("Email Out"));
        QCOMPARE(history[0].value("EventSubject").toString(), QString("Welcome Ann"));

        Stop_Message_Center();
        QTRY_VERIFY_WITH_TIMEOUT(!Message_Center(), 30000);
        QVERIFY(dialogs.messages.isEmpty());

        // Next run, a day later: step 2 is not due yet.
        clock.Set(start.addDays(1));
        // With automatic sending off, this run starts no sender; the Outbox stays empty because
        // step 2 is not due until start + 2 days.
        Update_Settings([](Program_Settings& s) { s.Automatically_Send_Emails = false; });
        Control<QAction>(&window, "mnuProcessWorkflows")->trigger();
        QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox").toInt(), 0);

        // Two days after the start it is, and it goes the same way.
        clock.Set(start.addDays(2).addSecs(30));
        Update_Settings([](Program_Settings& s) { s.Automatically_Send_Emails = true; });
        Control<QAction>(&window, "mnuProcessWorkflows")->trigger();
        const QSqlRecord posted = db.Select_First("SELECT * FROM Outbox");
        QCOMPARE(posted.value("Out_Timeline_Event_Number").toInt(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(db.Scalar("SELECT count(*) FROM Eventhistory WHERE Timeline_Step_Number = 2").toInt(), 1, 30000);
        QVERIFY(server.Messages()[1].data.contains("Subject: Still interested, Ann?\r\n"));
        Stop_Message_Center();
        QTRY_VERIFY_WITH_TIMEOUT(!Message_Center(), 30000);
        // Across the whole test, the scripted dialogs caught only this one message.
        QCOMPARE(dialogs.Texts(),
                 QStringList({"All Prospects Have Been Processed. Revise them using the respective viewers."}));
        // The Stats table counts both sent e-mails.
        QCOMPARE(db.Scalar("SELECT sum(NumOfEvents) FROM Stats WHERE Event = 'Messages Sent'").toInt(), 2);
    }

    // A step made before the sender was set keeps the shipped placeholder: its
    // e-mail goes from the settings' sender; so does an entry posted from the
    // placeholder before.
    void a_step_made_before_the_sender_was_set_goes_from_the_settings_sender()
    {
        Workflow_Fixture f;
        QVERIFY(f.server.Started());
        auto& [server, folder, start, clock, dialogs, db] = f;
        // A fresh database still holds the shipped placeholder as its default address.
        QCOMPARE(db.Scalar("SELECT DefaultEmailAddress FROM Settings").toString(),
                 QString(Placeholder_Default_Email_Address));
        db.Execute("INSERT INTO Products (Product) VALUES ('Car')");
        db.Execute("INSERT INTO Events (Product, EventID, Event_Action, DaysAfterInitialContact, "
                   "AdditionalHoursToAdd, Subject, Message, SenderEmail, SenderEmailName) VALUES "
                   "('Car', 1, 'Email Out', 0, 0, 'Welcome', 'Hello', ?, '')",
                   {QString(Placeholder_Default_Email_Address)});
        db.Insert("INSERT INTO Contacts (FirstName, Email, Product, Workflow_Start_Date) "
                  "VALUES ('Ann', 'ann@example.com', 'Car', ?)",
                  {start});
        // This entry is queued under the placeholder address before the sender is set; its contact
        // ID is 0.
        const qint64 old_entry = db.Insert(
            "INSERT INTO Outbox (Out_Contact_ID, Out_Event_Type, ToEmail, Subject, Message, FromEmail, "
            "Date_To_Execute_Event, Date_Sent_To_Outbox) VALUES (0, 'Email Out', 'bob@example.com', 'Old', 'Text', ?, ?, ?)",
            {QString(Placeholder_Default_Email_Address), start, start});
        // The real sender is set only after both the step and the old entry hold the placeholder.
        f.Set_Up_Sending();
        QVERIFY(Load_Settings());
        frmContactSystem window;

        Control<QAction>(&window, "mnuProcessWorkflows")->trigger();
        const QSqlRecord posted = db.Select_First("SELECT * FROM Outbox WHERE ToEmail = 'ann@example.com'");
        // Posting swaps in both the settings' address and its name for the placeholder.
        QCOMPARE(posted.value("FromEmail").toString(), QString("owner@example.com"));
        QCOMPARE(posted.value("FromEmailName").toString(), QString("Owner"));
        // Two messages reach the server: Ann's step and the old entry.
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 2, 30000);
        for (const Received_Mail& mail : server.Messages()) {
            QCOMPARE(mail.from, QString("owner@example.com"));
            QVERIFY(mail.data.contains("From: Owner <owner@example.com>\r\n"));
        }
        Stop_Message_Center();
        QTRY_VERIFY_WITH_TIMEOUT(!Message_Center(), 30000);
        // The old entry is removed once sent, and the server's count stays at two.
        QVERIFY(db.Select_First("SELECT ID FROM Outbox WHERE ID = ?", {old_entry}).isEmpty());
        QCOMPARE(server.Messages().size(), 2);
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));
    }
};

WINDOW_TEST_MAIN(Workflow_Smtp_Test)
#include "tst_workflow_smtp.moc"
