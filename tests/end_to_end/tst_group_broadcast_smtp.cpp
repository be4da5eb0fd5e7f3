// A broadcast to a product group as a user makes it, with the mouse and the
// keyboard: the group picked, "Hello [Firstname]" with a file scheduled for
// it, the outbox sent to a real SMTP server (through the mail client's msmtp,
// or by the program's own SMTP cycle), then the group deleted after the password.

#include <QFileInfo>
#include <QPushButton>
#include <QSqlRecord>
#include <QtTest>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "mail/SMTP_Session.h"
#include "mail/ui/MessageCenter.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Msmtp_Sendmail.h"
#include "tests/support/Smtp_Test_Server.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// A fixture for the group broadcast test. It sets the sender address in Settings and adds the two
// products Car and Boat. It adds three Car contacts, one of them without an e-mail address, and
// one Boat contact with a history row. It keeps their IDs for the checks after the group is
// deleted.
struct Broadcast_User : Window_With_Mail_Store {
    // These are the IDs that Insert returns. ann, bob and cid show that the deleted contacts'
    // history is gone, and eve shows that the Boat contact and its history survive.
    qint64 ann = 0, bob = 0, cid = 0, eve = 0;

    Broadcast_User()
    {
        Database db = s.Db();
        db.Execute("UPDATE Settings SET DefaultEmailAddress = 'sales@dealer.example', DefaultEmailName = 'Sales'");
        for (const char* product : {"Car", "Boat"})
            db.Execute("INSERT INTO Products (Product) VALUES (?)", {QString(product)});
        const auto contact = [&db](const char* first, const char* last, const char* email, const char* product) {
            return db.Insert("INSERT INTO Contacts (FirstName, LastName, Email, Product) VALUES (?, ?, ?, ?)",
                             {QString(first), QString(last), QString(email), QString(product)});
        };
        ann = contact("Ann", "Abbot", "ann@example.com", "Car");
        bob = contact("Bob", "O'Brien", "bob@example.com", "Car");
        // Cid belongs to the Car group but has no address, so only two Outbox rows are expected
        // from the three Car contacts.
        cid = contact("Cid", "Cole", "", "Car");
        eve = contact("Eve", "Evans", "eve@example.com", "Boat");
        // This is the only Eventhistory row before the broadcast, and it has to outlast the group
        // delete.
        db.Execute("INSERT INTO Eventhistory (ContactID, EventDate, Event_Type, EventSubject, Event_Unique_ID) "
                   "VALUES (?, '2026-12-01 10:00:00', 'Outgoing Call', 'Boat talk', 'e1')",
                   {eve});
    }
    void Click_Button(const char* toolbar, const QString& key) { Click_Button_On_Screen(w, toolbar, key); }
    void Click_Tab(int number) { Click_Tab_On_Screen(w, number); }
    // Fills the schedule frame with keystrokes, as a user would. An empty file adds no attachment,
    // so the frame keeps whatever file it held before.
    void Broadcast(const QString& subject, const QString& message, const QString& hour, const QString& file = {})
    {
        Click_Button("Toolbar1", "APB");
        QCOMPARE(w->Current_Detail_Frame(), Frame(w, "frameSchedule"));
        QTest::keyClicks(C<QLineEdit>("txtFrameSchedule_Subject"), subject);
        auto* box = C<QPlainTextEdit>("txtFrameSchedule_Message");
        // The message is typed one line at a time with a Return key press between lines. So "a\nb"
        // becomes keyClicks "a", then Return, then keyClicks "b".
        const QStringList lines = message.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, lines[i]);
        }
        // Selecting the field first makes the typed hour replace the frame's current value instead
        // of being appended to it.
        C<QLineEdit>("txtFrameSchedule_Hour")->selectAll();
        QTest::keyClicks(C<QLineEdit>("txtFrameSchedule_Hour"), hour);
        if (!file.isEmpty()) {
            // The answer is queued before the click, because the file dialog opened by Add takes
            // it from this list.
            s.dialogs.file_answers << file;
            Click_Button("ToolScheduleAttachment", "Add");
        }
        Click_Button("ToolSchedule", "Schedule");
    }
    // Returns the first column of the first result row as an int, which fits count(*) queries.
    int Count(const QString& sql, const QVariantList& values = {}) { return s.Db().Scalar(sql, values).toInt(); }
};

} // namespace

class tst_group_broadcast_smtp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row sets Automatically_Send_Emails and picks the sending path. false clicks Send All in
    // the outbox; true starts the sender from the workflow menu.
    void a_product_group_gets_its_e_mails_and_is_then_deleted_data()
    {
        QTest::addColumn<bool>("smtp_cycle");
        QTest::newRow("Send All through the mail client") << false;
        QTest::newRow("the SMTP cycle") << true;
    }
    void a_product_group_gets_its_e_mails_and_is_then_deleted()
    {
        QFETCH(bool, smtp_cycle);
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        // The server and msmtp are declared before the fixture, so they are destroyed after it and
        // outlive the window.
        Msmtp_Sendmail sendmail(server.Port());
        Broadcast_User f;
        // The server is a process of its own: the program's waits are real time.
        f.s.clock.real_time_waits = true;
        // After the program folder: a fresh one resets the process's state.
        SMTP_Session::Set_Port_Override(server.Port());
        // Clears the port override however the function ends, including when a failed QCOMPARE
        // returns early.
        const auto no_override = qScopeGuard([] { SMTP_Session::Set_Port_Override(0); });
        // int(smtp_cycle) stores 0 or 1.
        f.s.Db().Execute("UPDATE Settings SET SMTP_Server = '127.0.0.1', Automatically_Send_Emails = ?", {int(smtp_cycle)});
        const QString brochure = f.s.folder.Write_File("files/brochure.txt", "Our new models");
        f.Start();

        // The Car group, from the product picker.
        When_Modal_Shown([](QWidget* picker) {
            // This callback answers the picker that the menu click further down opens. It has to
            // be registered before that click.
            auto* list = Control<List_View>(picker, "ListProduct");
            // The rows are numbered from 1, so the loop runs up to Row_Count inclusive.
            for (int i = 1; i <= list->Row_Count(); ++i)
                if (list->Row_At(i)->text(1) == "Car")
                    Click_Row(list, list->Row_At(i));
            Click_Tool(picker, "Toolbar1", "Select");
        });
        Click_Tool_Menu(f.w, "Toolbar1", "Select", "SelectProduct");
        // Shows last names in column 2. Eve, a Boat contact, is missing, while Cid is listed even
        // without an address.
        QCOMPARE(Column_Texts(f.C<List_View>("ListContacts"), 2), QStringList({"Abbot", "Cole", "O'Brien"}));

        // "[Firstname]" in the subject turns into "Hello Ann" and "Hello Bob", and "9" is typed as
        // the hour.
        f.Broadcast("Hello [Firstname]", "Dear [Firstname] [Lastname],\nsee the file.", "9", brochure);
        QCOMPARE(f.s.dialogs.Texts(),
                 QStringList({"Do you want to send an all points Broadcast to the current Group?",
                              "The APB has been processed for the current Contacts. Revise them and send them! "
                              "Turn them to Gold!"}));
        // Ordering by ToEmail puts Ann's row first and Bob's row second.
        const QList<QSqlRecord> rows = f.s.Db().Select("SELECT * FROM Outbox ORDER BY ToEmail");
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value("Subject").toString(), QString("Hello Ann"));
        QCOMPARE(rows[1].value("Subject").toString(), QString("Hello Bob"));
        // The apostrophe in O'Brien passes through the name substitution unchanged.
        QCOMPARE(rows[1].value("Message").toString(), QString("Dear Bob O'Brien,\nsee the file."));
        for (const QSqlRecord& row : rows)
            QCOMPARE(f.Count("SELECT count(*) FROM Outbox_Attachments WHERE Outbox_ID = ?", {row.value("ID")}), 1);

        // One message per contact reaches the server.
        f.s.dialogs.messages.clear();
        // Tab 4 is the one that shows ListOutbox.
        f.Click_Tab(4);
        QCOMPARE(f.C<List_View>("ListOutbox")->Row_Count(), 2);
        if (smtp_cycle) {
            // The workflow run starts the sender, which takes the due rows.
            f.C<QAction>("mnuProcessWorkflows")->trigger();
            QVERIFY(GlobalVariables::Message_Center_Running);
            // QTRY polls for up to 30 seconds while it runs the event loop, which gives the
            // sending time to finish.
            QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 2, 30000);
            QTRY_COMPARE_WITH_TIMEOUT(f.Count("SELECT count(*) FROM Outbox"), 0, 30000);
            Stop_Message_Center();
            // Waits until no message center remains, so no sender carries over into the next data
            // row.
            QTRY_VERIFY_WITH_TIMEOUT(!Message_Center(), 30000);
        } else {
            f.Click_Button("ToolOutboxAll", "MapiSend");
            QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 2, 30000);
            QTRY_COMPARE_WITH_TIMEOUT(f.Count("SELECT count(*) FROM Outbox"), 0, 30000);
        }
        QCOMPARE(f.C<List_View>("ListOutbox")->Row_Count(), 0);
        QStringList recipients;
        for (const Received_Mail& mail : server.Messages()) {
            recipients << mail.to;
            // Picks the expected first name from the recipient address: ann gives Ann, and
            // anything else gives Bob.
            const QString first = mail.to.first().startsWith("ann") ? "Ann" : "Bob";
            QVERIFY(mail.data.contains("Subject: Hello " + first.toUtf8()));
            // Either way the file goes with the text.
            QVERIFY(mail.data.contains("brochure.txt"));
        }
        recipients.sort();
        QCOMPARE(recipients, QStringList({"ann@example.com", "bob@example.com"}));
        // Each sent message leaves one Email Out history row.
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory WHERE Event_Type = 'Email Out'"), 2);

        // A follow-up waits in the outbox when the group is deleted; the frame
        // still holds the file chosen before.
        f.Click_Tab(1);
        // No file argument is passed, so Add is not clicked here.
        f.Broadcast("Still interested, [Firstname]?", "Call us.", "10");
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox"), 2);
        // The attachment paths are read before the delete, so the check can show that both the
        // rows and the files went with the group.
        const QStringList copies = [&] {
            QStringList paths;
            for (const QSqlRecord& row : f.s.Db().Select("SELECT Attachment_Path FROM Outbox_Attachments WHERE "
                                                         "Outbox_ID IN (SELECT ID FROM Outbox)"))
                paths << row.value(0).toString();
            return paths;
        }();
        QCOMPARE(copies.size(), 2);

        // Saving a password and reloading the settings is what makes the delete ask for the
        // password in frmBlockDelete.
        Save_Log_In_Password("Secret");
        Load_Settings();
        // Clearing the messages leaves only the delete confirmation to be compared below.
        f.s.dialogs.messages.clear();
        When_Modal_Shown([](QWidget* dialog) {
            QCOMPARE(dialog->objectName(), QString("frmBlockDelete"));
            QTest::keyClicks(Control<QLineEdit>(dialog, "txtPassword"), "Secret");
            QTest::mouseClick(Control<QPushButton>(dialog, "OK"), Qt::LeftButton);
        });
        // On a small screen the button may stand in the toolbar's overflow menu.
        Click_Tool(f.w, "Toolbar1", "Delete");
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"Confirm DELETE of current group!"}));

        QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE Product = 'Car'"), 0);
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory WHERE ContactID IN (?, ?, ?)", {f.ann, f.bob, f.cid}), 0);
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox"), 0);
        // copies holds exactly two paths, as checked above, so value(0) and value(1) are both real
        // paths.
        QCOMPARE(f.Count("SELECT count(*) FROM Outbox_Attachments WHERE Attachment_Path IN (?, ?)",
                         {copies.value(0), copies.value(1)}),
                 0);
        for (const QString& copy : copies)
            QVERIFY2(!QFileInfo::exists(copy), qPrintable(copy));
        // The copies under the outbox are removed, but the file the user picked is left where it
        // was.
        QVERIFY(QFileInfo::exists(brochure));
        // The other product's contact and its history stay.
        QCOMPARE(f.Count("SELECT count(*) FROM Contacts WHERE ID = ?", {f.eve}), 1);
        QCOMPARE(f.Count("SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {f.eve}), 1);
        // After the delete, the contact list is empty and the welcome frame is shown.
        QCOMPARE(f.C<List_View>("ListContacts")->Row_Count(), 0);
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameWelcomeMessage"));
        // Still two messages: the follow-up was deleted with the group before it was ever sent.
        QCOMPARE(server.Messages().size(), 2);
    }
};

WINDOW_TEST_MAIN(tst_group_broadcast_smtp)
#include "tst_group_broadcast_smtp.moc"
