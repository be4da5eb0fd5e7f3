// The sending window follows the SMTP sender: shown while the sender starts,
// hidden while its cycle runs, its panels as the sender has them, and closed
// when the cycle ends.

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include "core/GlobalVariables.h"
#include "core/Settings.h"
#include "core/Workflow_Run.h"
#include "mail/SMTP_Sender.h"
#include "mail/SMTP_Session.h"
#include "mail/ui/MessageCenter.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Recording_Main_Window.h"
#include "tests/support/Smtp_Test_Server.h"
#include "tests/support/Test_Support.h"

class Message_Center_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_window_shows_the_start_follows_the_cycle_and_closes_with_it()
    {
        Smtp_Test_Server server;
        // Without a listening server the sender has nowhere to deliver, so the test stops here if
        // the server did not start.
        QVERIFY(server.Started());
        Test_Program_Folder folder;
        Test_Clock clock;
        Scripted_Dialogs dialogs;
        Recording_Main_Window main_window;
        // Sending goes to the loopback address with automatic sending on; the port is set just
        // below from the test server, which reports its own.
        Update_Settings([](Program_Settings& s) {
            s.SMTP_Server = "127.0.0.1";
            s.DefaultEmailAddress = "owner@example.com";
            s.Automatically_Send_Emails = true;
        });
        SMTP_Session::Set_Port_Override(server.Port());
        Database db = folder.Db();
        const qint64 ann = db.Insert("INSERT INTO Contacts (FirstName, Email) VALUES ('Ann', 'ann@example.com')");
        // One outbox row for Ann, due a minute before the test clock's now and queued two minutes
        // before it, so it is already due when the cycle runs.
        db.Execute("INSERT INTO Outbox (Out_Contact_ID, Out_Event_Type, ToEmail, Subject, Message, FromEmail, "
                   "Date_To_Execute_Event, Date_Sent_To_Outbox) VALUES (?, 'Email Out', 'ann@example.com', "
                   "'One', 'Body', 'sales@example.com', ?, ?)",
                   {ann, clock.Now().addSecs(-60), clock.Now().addSecs(-120)});

        // The workflow run starts the sender through the window's starter.
        Install_Smtp_Sender();
        // The workflow run is the only trigger here; the window and the running sender are both
        // looked up afterwards through their global accessors.
        Process_All_Contacts();
        MessageCenter* window = Message_Center();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QString("Brackenlead Mailer"));
        QCOMPARE(Control<QLabel>(window, "Label1")->text(), QString("Brackenlead for Windows Mailer"));
        QCOMPARE(Control<QProgressBar>(window, "ProgressBar1")->maximum(), 99);
        // The window must hold the very sender object that Running_Smtp_Sender returns, compared
        // by address.
        QVERIFY(&window->Sender() == Running_Smtp_Sender());
        // A second start while it runs opens no second window.
        Load_Message_Center();
        // With a sender already running, Load_Message_Center must leave the same window pointer in
        // place.
        QCOMPARE(Message_Center(), window);

        // The QTRY_ macros keep the event loop turning until the condition holds or the wait runs
        // out, so the sender's cycle runs while they poll.
        QTRY_VERIFY(!window->isVisible());
        QTRY_COMPARE(server.Messages().size(), 1);
        // Panel 1 carries the sender's state and panel 2 its result; they are read once the cycle
        // has ended and the window is hidden.
        QTRY_COMPARE(window->Panel_Text(1), QString("Brackenlead is done"));
        QCOMPARE(window->Panel_Text(2), QString("All Messages Sent"));
        QVERIFY(Control<QProgressBar>(window, "ProgressBar1")->isHidden());

        Stop_Message_Center();
        // The window goes away through the event loop, so its pointer is polled until it is null;
        // the running sender and the global flag must then be cleared as well.
        QTRY_VERIFY(!Message_Center());
        QVERIFY(!Running_Smtp_Sender());
        QVERIFY(!GlobalVariables::Message_Center_Running);
        QVERIFY(dialogs.messages.isEmpty());
        SMTP_Session::Set_Port_Override(0);
    }
};

QTEST_MAIN(Message_Center_Test)
#include "tst_message_center.moc"
