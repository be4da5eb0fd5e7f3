/*
 * Exercises SMTP_Sender, the batch that reads due Outbox rows, hands each to its SMTP_Session and
 * files what the server confirmed. Filing writes an Eventhistory row, counts the message in Stats,
 * moves the row's attachments to Attachments and removes the Outbox row and its list entry.
 * Sending_Fixture builds a test program folder whose database holds one product and one contact;
 * it turns automatic sending on and points the session at a peer's port, and Add_Row queues rows
 * with a chosen due time, type and contact. The tests follow refusals, rows held for missing
 * files, unconfirmed data retried under one Message-ID, Cc copies queued as rows of their own,
 * changes of the clock, and the cycle that Start_Smtp_Sender runs on the event loop until
 * Stop_Smtp_Sender. Database triggers stand in for a delete or an insert that fails.
 */
#include <QtTest>

#include <QSet>
#include <QTimer>

#include "core/GlobalVariables.h"
#include "core/Outbox_Posting.h"
#include "core/Settings.h"
#include "mail/Outbox_List_Rows.h"
#include "mail/SMTP_Sender.h"
#include "mail/SMTP_Session.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Mail_Parse.h"
#include "tests/support/Recording_Main_Window.h"
#include "tests/support/Smtp_Test_Server.h"
#include "tests/support/Test_Support.h"

namespace {

struct Sending_Fixture {
    // A program folder of its own, whose Db() opens this test's database.
    Test_Program_Folder folder;
    Test_Clock clock;
    Scripted_Dialogs dialogs;
    Recording_Main_Window window;
    // Id of the one contact that the constructor inserts; Add_Row uses it unless told otherwise.
    qint64 contact = 0;

    // port is where the session connects; Unused_Port() is passed when no peer should answer.
    explicit Sending_Fixture(int port)
    {
        // The peers are processes of their own, slow on a busy machine: the
        // sender's waits are real time.
        clock.real_time_waits = true;
        Update_Settings([](Program_Settings& s) {
            s.SMTP_Server = "127.0.0.1";
            s.DefaultEmailAddress = "owner@example.com";
            s.Automatically_Send_Emails = true;
        });
        // As while the sending cycle runs (cleared by the program's exit).
        GlobalVariables::Message_Center_Running = true;
        // The destructor puts the override back to 0 so that later tests do not inherit this port.
        SMTP_Session::Set_Port_Override(port);
        Database db = folder.Db();
        db.Execute("INSERT INTO Products (Product) VALUES ('Car')");
        // Insert returns the id of the new row.
        contact = db.Insert("INSERT INTO Contacts (FirstName, Email, Product) VALUES ('Ann', 'ann@example.com', 'Car')");
    }
    ~Sending_Fixture() { SMTP_Session::Set_Port_Override(0); }

    // minutes_due sets Date_To_Execute_Event to now plus that many minutes. The default -1 makes
    // the row due a minute ago; the batch test shows that 0, due exactly now, is not yet sent.
    // contact_id -1 means the fixture's contact, and 0 queues a row with no contact.
    qint64 Add_Row(const QString& to, const QString& subject, int minutes_due = -1,
                   const QString& type = "Email Out", qint64 contact_id = -1)
    {
        const QDateTime sent = clock.Now().addSecs(-3600 + 60 * Rows());
        // Date_Sent_To_Outbox is an hour back plus one minute per row already queued: -3600 s for
        // the first row, -3540 s for the second. Rows to the same address therefore have distinct
        // list keys.
        return folder.Db().Insert(
            "INSERT INTO Outbox (Out_Contact_ID, Product_Name, Out_Event_Type, Out_Timeline_Event_Number, "
            "ToEmail, ToEmailName, Subject, Message, FromEmail, FromEmailName, Date_To_Execute_Event, "
            "Date_Sent_To_Outbox, Lead_Time) VALUES (?, 'Car', ?, 3, ?, 'Name', ?, 'Body', "
            "'sales@example.com', 'Sales', ?, ?, 0)",
            {contact_id < 0 ? contact : contact_id, type, to, subject,
             clock.Now().addSecs(60 * minutes_due), sent});
    }
    // Counts all rows in Outbox, due or not.
    int Rows() { return folder.Db().Scalar("SELECT count(*) FROM Outbox").toInt(); }
    // Cc redirection on, to that address.
    void Copy_To(const QString& cc)
    {
        Update_Settings([&](Program_Settings& s) {
            s.Enabled_Cc_Redirection = true;
            s.Cc_Address = cc;
        });
    }
    // Select_First gives an empty record when no row has that id.
    bool Row_Exists(qint64 id) { return !folder.Db().Select_First("SELECT ID FROM Outbox WHERE ID = ?", {id}).isEmpty(); }
    QList<QSqlRecord> History() { return folder.Db().Select("SELECT * FROM Eventhistory ORDER BY ID"); }
    // The Stats row "Messages Sent" counts messages sent.
    int Sent_Counter()
    {
        return folder.Db().Scalar("SELECT NumOfEvents FROM Stats WHERE Event = 'Messages Sent'").toInt();
    }
};

// The attachments of a received message as a reader finds them: name and bytes.
QList<QPair<QString, QByteArray>> Attachments_Of(const QByteArray& data)
{
    // The directory, the message file and the attachments written under "att" are removed on
    // return, after their bytes have been read.
    QTemporaryDir dir;
    QFile file(dir.filePath("mail.eml"));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(data);
    file.close();
    // Pairs come in the parser's order, which the tests compare against the order in which the
    // files were attached.
    QList<QPair<QString, QByteArray>> found;
    for (const Mail_Attachment& attachment : Parse_Mail_File(file.fileName(), "mail", dir.filePath("att")).Attachments) {
        // An attachment whose written file cannot be opened is left out of the result, so
        // comparing the lists still catches it.
        QFile written(attachment.Written);
        if (written.open(QIODevice::ReadOnly))
            found << qMakePair(attachment.Name, written.readAll());
    }
    return found;
}

} // namespace

class Smtp_Sender_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void outbox_list_rows_and_the_attachment_hand_over()
    {
        // Nothing is sent here; only the list row helpers and the attachment hand-over are
        // checked.
        Sending_Fixture f(Unused_Port());
        const QDateTime sent(QDate(2026, 12, 1), QTime(9, 30, 15));
        const qint64 with_files = f.Add_Row("ann@example.com", "Files");
        const qint64 without = f.Add_Row("bob@example.com", "None");
        Database db = f.folder.Db();
        // Three attachment rows, all for with_files; the files themselves are never written, only
        // their paths recorded.
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            db.Execute("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) "
                       "VALUES (?, ?, ?)",
                       {with_files, f.folder.Path(QString("Attachments/") + name), QString(name)});

        // Add_List_Row returns false if the row could not be added.
        QVERIFY(f.window.Add_List_Row(Main_List::Outbox,
                                      Outbox_List_Row(with_files, "Ann", "ann@example.com", sent, "Files")));
        QVERIFY(f.window.Add_List_Row(Main_List::Outbox, Outbox_List_Row(without, "Bob", "bob@example.com", sent, "None")));
        const QList<List_Row> rows = f.window.Rows(Main_List::Outbox);
        QCOMPARE(rows.size(), 2);
        // The row with attachments shows "Clip", and the row without shows "Remove".
        QCOMPARE(rows[0].icon, QString("Clip"));
        QCOMPARE(rows[1].icon, QString("Remove"));
        QCOMPARE(rows[1].texts, QStringList({"Bob", "bob@example.com", "None"}));
        // The key is made from the recipient address and the time the row was sent to the outbox.
        QCOMPARE(rows[1].key, Make_Outbox_Key("bob@example.com", sent));

        // Removing takes the row by its key; a row that is not listed is no error.
        Remove_Outbox_List_Item("bob@example.com", sent);
        Remove_Outbox_List_Item("bob@example.com", sent);
        Remove_Outbox_List_Item("nobody@example.com", sent);
        QCOMPARE(f.window.Rows(Main_List::Outbox).size(), 1);
        // With one row left, index 1 names it, so the index counts from 1.
        QCOMPARE(f.window.List_Row_Key(Main_List::Outbox, 1), Make_Outbox_Key("ann@example.com", sent));

        // The count moved is the return value; a row without attachments gives 0.
        QCOMPARE(Move_Outbox_Attachments_To_Event(without, 42), 0);
        // Attachments are taken over by event 42 under Link_Database 'E', keeping their names and
        // paths; Outbox_Attachments ends up empty.
        QCOMPARE(Move_Outbox_Attachments_To_Event(with_files, 42), 3);
        const QList<QSqlRecord> moved = db.Select(
            "SELECT * FROM Attachments WHERE Link_ID = 42 AND Link_Database = 'E' ORDER BY rowid");
        QCOMPARE(moved.size(), 3);
        QCOMPARE(moved[0].value("Attachment_Final_Name").toString(), QString("a.txt"));
        QCOMPARE(moved[2].value("Attachment_Path_Name").toString(), f.folder.Path("Attachments/c.txt"));
        QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox_Attachments").toInt(), 0);
    }

    void a_batch_sends_files_and_removes_the_due_rows()
    {
        // Six rows, of which three should go: the due "Email Out", the "Sent Quote" and the row
        // with no contact.
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        // With the list marked as loaded, the sender also removes the sent rows' entries from the
        // Outbox list.
        GlobalVariables::Outbox_List_Loaded = true;
        const qint64 a = f.Add_Row("ann@example.com", "One");
        const qint64 quote = f.Add_Row("bob@example.com", "Quote", -1, "Sent Quote");
        const qint64 later = f.Add_Row("cy@example.com", "Later", 60);
        // Due exactly now is not yet due.
        const qint64 now_due = f.Add_Row("cy@example.com", "Exactly now", 0);
        // A "Call Out" row is not an e-mail, so the sender leaves it in the outbox.
        const qint64 call = f.Add_Row("di@example.com", "Call", -1, "Call Out");
        // Contact 0: the row is sent and counted, but no history event is written for it.
        const qint64 no_contact = f.Add_Row("ed@example.com", "Broadcast", -1, "Email Out", 0);
        const QSqlRecord first = f.folder.Db().Select_First("SELECT * FROM Outbox WHERE ID = ?", {a});
        // The key is built from the stored date read back through Db_To_Date, so it matches the
        // key the sender computes for the row.
        f.window.Add_List_Row(Main_List::Outbox, List_Row{Make_Outbox_Key("ann@example.com",
                                                                          Db_To_Date(first.value("Date_Sent_To_Outbox"))),
                                                          {}, {}, {}, {}});

        SMTP_Sender sender;
        sender.Send_All_Messages();

        // Sent_In_Last_Batch counts the rows that went in this call.
        QCOMPARE(sender.Sent_In_Last_Batch(), 3);
        QVERIFY(f.dialogs.messages.isEmpty());
        // Each of the three rows that went has left the outbox.
        QVERIFY(!f.Row_Exists(a) && !f.Row_Exists(quote) && !f.Row_Exists(no_contact));
        // The rows due later, due exactly now, and of the "Call Out" type are all still queued.
        QVERIFY(f.Row_Exists(later) && f.Row_Exists(now_due) && f.Row_Exists(call));
        // The one listed row was removed from the list once its message was sent.
        QCOMPARE(f.window.Rows(Main_List::Outbox).size(), 0);

        const QList<QSqlRecord> history = f.History();
        QCOMPARE(history.size(), 2);
        // Only two events: the contact-less row gets none. Each event takes over the row's
        // contact, type, step number, sender and subject, and is marked read.
        QCOMPARE(history[0].value("ContactID").toLongLong(), f.contact);
        QCOMPARE(history[0].value("Event_Type").toString(), QString("Email Out"));
        QCOMPARE(history[0].value("Timeline_Step_Number").toInt(), 3);
        QCOMPARE(history[0].value("Sender").toString(), QString("sales@example.com"));
        QCOMPARE(history[0].value("EventSubject").toString(), QString("One"));
        QCOMPARE(history[0].value("EventRead").toInt(), 1);
        QCOMPARE(history[1].value("Event_Type").toString(), QString("Sent Quote"));
        // The counter includes the contact-less row.
        QCOMPARE(f.Sent_Counter(), 3);

        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 3, 30000);
        QCOMPARE(server.Messages()[0].to, QStringList({"ann@example.com"}));
        QCOMPARE(sender.Panel_Text(1), QString("Brackenlead is done"));
        QCOMPARE(sender.Panel_Text(2), QString("All Messages Sent"));
        // The session closed its connection with QUIT at the end of the batch.
        QCOMPARE(sender.Session.Last_SMTP_Verb, QString("QUIT"));
    }

    // A 251 to the final "." is the server's yes as a 250 is: the row is
    // filed once, and nothing goes again.
    void a_251_to_the_final_dot_files_the_row_once()
    {
        // In Replies_251 mode the peer answers 251 where 250 is usual.
        Smtp_Test_Server server(Smtp_Test_Server::Mode::Replies_251);
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        const qint64 a = f.Add_Row("ann@example.com", "One");
        SMTP_Sender sender;
        sender.Send_All_Messages();
        QCOMPARE(sender.Sent_In_Last_Batch(), 1);
        // 121 seconds is past the rest given to rows that failed, so a second try would happen now
        // if the row had been kept.
        f.clock.Advance(121);
        sender.Send_All_Messages();
        // Nothing goes in the second batch: the 251 to the final "." counted as sent, and the row
        // was filed.
        QCOMPARE(sender.Sent_In_Last_Batch(), 0);
        QVERIFY(f.dialogs.messages.isEmpty());
        QVERIFY(!f.Row_Exists(a));
        QCOMPARE(f.History().size(), 1);
        QCOMPARE(f.Sent_Counter(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 30000);
        // The pause lets a late second message show up before the count is checked again.
        QTest::qWait(100);
        QCOMPARE(server.Messages().size(), 1);
    }

    // The row's files go with it and with its copy, byte for byte; the event
    // takes them over once the row is filed, and not before.
    void the_files_go_with_the_row_and_its_copy()
    {
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        f.Copy_To("boss@example.com");
        QByteArray binary;
        // i * 7 % 256 runs through every byte value, since 7 and 256 share no factor; 70000 bytes
        // gives a large attachment.
        for (int i = 0; i < 70000; ++i)
            binary += char(i * 7 % 256);
        const QByteArray text = QString("Preise für Zoë\r\n.\r\nend").toUtf8();
        // One name has a blank and one has non-ASCII letters; the text attachment holds a line
        // that is just ".".
        const QList<QPair<QString, QByteArray>> files = {{"price list.bin", binary}, {"Notizen für Zoë.txt", text}};
        const qint64 row = f.Add_Row("ann@example.com", "Files");
        QStringList paths;
        Database db = f.folder.Db();
        for (const auto& [name, bytes] : files) {
            paths << f.folder.Write_File("Attachments/" + name, bytes);
            db.Execute("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) VALUES (?, ?, ?)",
                       {row, paths.last(), name});
        }
        // The first try cannot file the row: its files stay with it.
        db.Execute("CREATE TRIGGER keep_outbox BEFORE DELETE ON Outbox BEGIN SELECT RAISE(ABORT, 'outbox is locked'); END");
        SMTP_Sender sender;
        sender.Send_All_Messages();
        // The message and its Cc copy both went out even though the row could not be filed.
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 2, 30000);
        QCOMPARE(f.dialogs.messages.size(), 1);
        // The row could not be removed, so its attachments stay with it: none moved to
        // Attachments, and the files are still on disk.
        QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox_Attachments WHERE Outbox_ID = ?", {row}).toInt(), 2);
        QCOMPARE(db.Scalar("SELECT count(*) FROM Attachments").toInt(), 0);
        for (const QString& path : paths)
            QVERIFY(QFileInfo::exists(path));

        // With the delete allowed again, the next batch files the row.
        db.Execute("DROP TRIGGER keep_outbox");
        // This second batch shows no new dialog.
        sender.Send_All_Messages();
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY(!f.Row_Exists(row));
        // The second batch sent nothing: the row that had already gone was filed without sending
        // it again.
        QCOMPARE(server.Messages().size(), 2);
        QCOMPARE(server.Messages()[0].to, QStringList({"ann@example.com"}));
        QCOMPARE(server.Messages()[1].to, QStringList({"boss@example.com"}));
        for (const Received_Mail& mail : server.Messages())
            QCOMPARE(Attachments_Of(mail.data), files);
        const QList<QSqlRecord> history = f.History();
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].value("Has_Attachments").toInt(), 1);
        const QList<QSqlRecord> taken = db.Select("SELECT * FROM Attachments WHERE Link_ID = ? AND Link_Database = 'E' "
                                                  "ORDER BY rowid", {history[0].value("ID")});
        QCOMPARE(taken.size(), 2);
        for (int i = 0; i < 2; ++i) {
            // The event takes the files at their outbox paths; they are neither copied nor
            // deleted.
            QCOMPARE(taken[i].value("Attachment_Path_Name").toString(), paths[i]);
            QCOMPARE(taken[i].value("Attachment_Final_Name").toString(), files[i].first);
            QVERIFY(QFileInfo::exists(paths[i]));
        }
        QCOMPARE(db.Scalar("SELECT count(*) FROM Outbox_Attachments").toInt(), 0);
    }

    // Rows posted while the settings' sender was still the shipped
    // placeholder: with the settings' sender still unset the batch says so
    // and sends nothing; once it is set they go from it, as a posting now
    // would, and are filed under it.
    void rows_posted_under_the_placeholder_go_from_the_sender_set_later()
    {
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        // The settings' sender is set to the placeholder the program ships with.
        Update_Settings([](Program_Settings& s) { s.DefaultEmailAddress = Placeholder_Default_Email_Address; });
        QList<qint64> placeholder;
        for (const char* to : {"ann@example.com", "bob@example.com"}) {
            placeholder << f.Add_Row(to, "From nobody");
            // The first two rows are given the placeholder as their FromEmail and "Your Name" as
            // the sender name.
            f.folder.Db().Execute("UPDATE Outbox SET FromEmail = ?, FromEmailName = 'Your Name' WHERE ID = ?",
                                  {QString(Placeholder_Default_Email_Address), placeholder.last()});
        }
        f.Add_Row("cy@example.com", "Its own sender");
        SMTP_Sender sender;
        sender.Send_All_Messages();
        // One dialog, and not even the row with its own sender went: an unset default sender stops
        // the whole batch.
        QCOMPARE(f.dialogs.Texts(), QStringList({"The default e-mail address has not been set. Go to settings, set it, "
                                                 "and run this option again."}));
        QCOMPARE(f.dialogs.messages[0].title, QString(Program_Title));
        // All three rows are still queued.
        QCOMPARE(f.Rows(), 3);

        Update_Settings([](Program_Settings& s) {
            s.DefaultEmailAddress = "owner@example.com";
            s.DefaultEmailName = "Owner";
        });
        // The same sender, called again once the address and name are set, sends all three with no
        // new dialog.
        sender.Send_All_Messages();
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.Rows(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 3, 30000);
        // Messages are keyed by their first recipient, so the order in which the peer received
        // them does not matter.
        QMap<QString, Received_Mail> by_recipient;
        for (const Received_Mail& mail : server.Messages())
            by_recipient.insert(mail.to.value(0), mail);
        for (const char* to : {"ann@example.com", "bob@example.com"}) {
            QCOMPARE(by_recipient.value(to).from, QString("owner@example.com"));
            QVERIFY(by_recipient.value(to).data.contains("From: Owner <owner@example.com>\r\n"));
        }
        // The row with its own sender goes from that sender.
        QCOMPARE(by_recipient.value("cy@example.com").from, QString("sales@example.com"));
        QStringList senders;
        for (const QSqlRecord& event : f.History())
            senders << event.value("Sender").toString();
        senders.sort();
        QCOMPARE(senders, QStringList({"owner@example.com", "owner@example.com", "sales@example.com"}));
    }

    void a_row_whose_file_is_gone_is_held_and_the_others_go()
    {
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        // The attachment row points at a file that was never written.
        const qint64 gone = f.Add_Row("ann@example.com", "File gone");
        f.folder.Db().Execute("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) "
                              "VALUES (?, ?, 'gone.pdf')", {gone, f.folder.Path("Attachments/gone.pdf")});
        const qint64 fine = f.Add_Row("bob@example.com", "Fine");
        SMTP_Sender sender;
        sender.Send_All_Messages();
        // One dialog names the recipient of the row that cannot be sent.
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY2(f.dialogs.messages[0].text.startsWith("The e-mail to ann@example.com cannot be sent: Cannot read the "
                                                      "attachment "),
                 qPrintable(f.dialogs.messages[0].text));
        QVERIFY(f.Row_Exists(gone));
        QVERIFY(!f.Row_Exists(fine));
        // Held, not said again at every cycle.
        f.clock.Advance(600);
        sender.Send_All_Messages();
        QCOMPARE(f.dialogs.messages.size(), 1);
        // The held row is still queued, and no second dialog was shown for it.
        QVERIFY(f.Row_Exists(gone));
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 30000);
        QCOMPARE(server.Messages()[0].to, QStringList({"bob@example.com"}));
    }

    void an_empty_outbox_shows_its_texts_only()
    {
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        SMTP_Sender sender;
        // With no rows due, no connection is made.
        sender.Send_All_Messages();
        QCOMPARE(sender.Panel_Text(1), QString("Brackenlead is done"));
        QCOMPARE(sender.Panel_Text(2), QString("All Messages Sent"));
        // An empty Last_SMTP_Verb shows the session never spoke to the server.
        QVERIFY(sender.Session.Last_SMTP_Verb.isEmpty());
        // The batch still makes its pause of 3 seconds on the test clock.
        QCOMPARE(f.clock.paused_seconds, 3.0);
        // No Stats row is created when nothing was sent.
        QVERIFY(f.folder.Db().Select("SELECT * FROM Stats").isEmpty());
    }

    void missing_settings_stop_the_batch_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("shown");
        // An empty server setting stops the batch with its own text.
        QTest::newRow("no server") << "" << "owner@example.com" << "There is no valid SMTP server to send e-mail to.";
        // "NetSMTPServer" is the server setting the program ships with, and it counts as not set.
        QTest::newRow("shipped server") << "NetSMTPServer" << "owner@example.com"
                                        << "The SMTP Server settings have not been set. Go to setting and set the SMTP.";
        // The shipped placeholder sender stops the batch in the same way.
        QTest::newRow("shipped sender") << "127.0.0.1" << QString(Placeholder_Default_Email_Address)
                                        << "The default e-mail address has not been set. Go to settings, set it, and run this option again.";
    }
    void missing_settings_stop_the_batch()
    {
        QFETCH(QString, server);
        QFETCH(QString, sender);
        QFETCH(QString, shown);
        Sending_Fixture f(Unused_Port());
        Update_Settings([&](Program_Settings& s) {
            s.SMTP_Server = server;
            s.DefaultEmailAddress = sender;
        });
        const qint64 a = f.Add_Row("ann@example.com", "One");
        SMTP_Sender smtp;
        smtp.Send_All_Messages();
        // Exactly one dialog, with the row's text.
        QCOMPARE(f.dialogs.Texts(), QStringList({shown}));
        // The row is kept for when the setting is fixed.
        QVERIFY(f.Row_Exists(a));
    }

    void a_refused_message_does_not_hold_back_the_others()
    {
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        // The peer refuses this recipient; the next row goes to a normal mailbox.
        const qint64 refused = f.Add_Row("refuse@example.com", "Refused");
        const qint64 fine = f.Add_Row("ann@example.com", "Fine");
        SMTP_Sender sender;
        sender.Send_All_Messages();
        // The refused row stays queued while the other one is sent.
        QVERIFY(f.Row_Exists(refused));
        QVERIFY(!f.Row_Exists(fine));
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].title, QString("Error From Server"));
        // It rests for the next cycles, then it is tried again, alone.
        sender.Send_All_Messages();
        // Called again at once, the refused row is still resting: no new dialog.
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(sender.Panel_Text(1), QString("Brackenlead is done"));
        // After 121 seconds on the clock the refused row is tried again, alone, and refused again.
        f.clock.Advance(121);
        sender.Send_All_Messages();
        QCOMPARE(f.dialogs.messages.size(), 2);
        QVERIFY(f.Row_Exists(refused));
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 30000);
        // Only the one accepted row was ever filed.
        QCOMPARE(f.History().size(), 1);
    }

    // The time of day set while a message goes out, or while a refused one
    // rests: the wait for the server's answers and the rest are timed on the
    // time that passes.
    void a_change_of_the_time_of_day_neither_ends_a_send_nor_holds_back_a_retry()
    {
        // The slow peer keeps the dialogue running long enough for the timer below to act in the
        // middle of it.
        Smtp_Test_Server server(Smtp_Test_Server::Mode::Slow);
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        const qint64 row = f.Add_Row("ann@example.com", "Offer");
        SMTP_Sender sender;
        // An hour on, once the dialogue with the server is under way.
        bool set = false;
        // The timer fires while Send_All_Messages is running, which shows the batch keeps the
        // event loop turning while it waits.
        QTimer clock_set;
        connect(&clock_set, &QTimer::timeout, [&] {
            // The clock is moved only once a command has gone out and the session is waiting on
            // the server.
            if (!set && sender.Session.Busy() && !sender.Session.Last_SMTP_Verb.isEmpty()) {
                f.clock.Set(f.clock.Now().addSecs(3600));
                set = true;
            }
        });
        clock_set.start(5);
        sender.Send_All_Messages();
        clock_set.stop();
        QVERIFY(set);
        // An hour's jump on the clock did not count as a wait running out.
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.Texts().join("\n")));
        QCOMPARE(sender.Sent_In_Last_Batch(), 1);
        QVERIFY(!f.Row_Exists(row));

        // A refused row rests two minutes, the clock set three minutes back meanwhile.
        Smtp_Test_Server refusing;
        QVERIFY(refusing.Started());
        SMTP_Session::Set_Port_Override(refusing.Port());
        const qint64 refused = f.Add_Row("refuse@example.com", "Refused");
        sender.Send_All_Messages();
        QCOMPARE(f.dialogs.messages.size(), 1);
        // The clock now reads 180 seconds earlier than at the refusal.
        f.clock.Set(f.clock.Now().addSecs(-180));
        // Only 121 seconds have passed, although the clock reads 59 seconds before the refusal;
        // the retry below shows the rest counts time passed, not the time of day.
        f.clock.Advance(121);
        sender.Send_All_Messages();
        QCOMPARE(f.dialogs.messages.size(), 2);
        QVERIFY(f.Row_Exists(refused));
    }

    void a_row_deleted_or_edited_during_the_batch_goes_as_it_stands()
    {
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        f.Add_Row("ann@example.com", "First");
        const qint64 deleted = f.Add_Row("ann@example.com", "Deleted meanwhile");
        const qint64 edited = f.Add_Row("ann@example.com", "Edited meanwhile");
        // While the first one goes out, the user deletes one entry and edits another.
        QTimer::singleShot(0, [&] {
            // Runs on the first turn of the event loop inside Send_All_Messages, while the first
            // row is under way.
            f.folder.Db().Execute("DELETE FROM Outbox WHERE ID = ?", {deleted});
            f.folder.Db().Execute("UPDATE Outbox SET Message = 'New body' WHERE ID = ?", {edited});
        });
        SMTP_Sender sender;
        // The batch reads each row again before it sends it: the deleted row does not go, and the
        // edited row goes as it now stands.
        sender.Send_All_Messages();
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.Texts().join("\n")));
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 2, 30000);
        QVERIFY(server.Messages().at(0).data.contains("Subject: First\r\n"));
        // The edited row keeps its subject and carries the new body.
        QVERIFY(server.Messages().at(1).data.contains("Subject: Edited meanwhile\r\n"));
        QVERIFY(server.Messages().at(1).data.contains("\r\nNew body\r\n"));
        QCOMPARE(f.Rows(), 0);
        // The event filed for the edited row records the body that was actually sent.
        QCOMPARE(f.History().size(), 2);
        QCOMPARE(f.History().at(1).value("EventMessage").toString(), QString("New body"));
    }

    void a_connection_closed_in_the_data_keeps_the_row_for_a_retry()
    {
        // The peer closes the connection during the data.
        Smtp_Test_Server server(Smtp_Test_Server::Mode::Hang_Up_In_Data);
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        const qint64 a = f.Add_Row("ann@example.com", "One");
        const qint64 b = f.Add_Row("bob@example.com", "Two");
        SMTP_Sender sender;
        sender.Send_All_Messages();
        QVERIFY(f.Row_Exists(a));
        // The second row was not tried once the first failed this way.
        QVERIFY(f.Row_Exists(b));
        // No event and no count, because the server never confirmed the message.
        QVERIFY(f.History().isEmpty());
        QCOMPARE(f.Sent_Counter(), 0);
        // The data went out, so the server may have it: the row rests and goes again later.
        QCOMPARE(f.dialogs.Texts(), QStringList({"Send SMTP E-mail failed. The server took the e-mail to "
                                                 "ann@example.com but did not confirm it (The server closed the "
                                                 "connection.). It stays in the outbox and goes again later as the "
                                                 "same message (try 1 of 3)."}));
    }

    // A server that misbehaves costs one message for the batch and takes no
    // row for sent.
    void a_misbehaving_server_keeps_every_row_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("kept");   // messages whose data the server received
        using M = Smtp_Test_Server::Mode;
        QTest::newRow("DATA answered 250") << int(M::Data_Answered_250)
            << "The server's reply to DATA was not the 354 due: 250 OK" << 0;
        QTest::newRow("an extra reply after HELO") << int(M::Extra_Reply_After_Helo)
            << "The server sent a reply nobody asked for: 250 one more" << 0;
        QTest::newRow("421 greeting") << int(M::Greeting_421) << "4.3.2 Service not available, closing channel" << 0;
        QTest::newRow("421 to MAIL FROM") << int(M::Mail_421) << "4.7.0 Try again later, closing channel" << 0;
        QTest::newRow("an endless reply line") << int(M::Endless_Line)
            << "The server sent a reply line longer than 4096 bytes." << 0;
        // This is the one row where the peer keeps a message (kept 1); in the others it keeps
        // none.
        QTest::newRow("no reply to the final dot") << int(M::No_Reply_To_Dot)
            << "Send SMTP E-mail failed. The server took the e-mail to ann@example.com but did not confirm it (no "
               "reply came in time). It stays in the outbox and goes again later as the same message (try 1 of 3)."
            << 1;
    }
    void a_misbehaving_server_keeps_every_row()
    {
        QFETCH(int, mode);
        QFETCH(QString, shown);
        QFETCH(int, kept);
        Smtp_Test_Server server{Smtp_Test_Server::Mode(mode)};
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        // Three rows, so a batch that went on after a failure would reach the later rows.
        const QList<qint64> rows = {f.Add_Row("ann@example.com", "One"), f.Add_Row("bob@example.com", "Two"),
                                    f.Add_Row("cy@example.com", "Three")};
        SMTP_Sender sender;
        // Once the peer keeps the batch's message without a word, the wait for its reply runs out.
        int batch = 1;
        // The condition counts per batch: in batch n it holds once the peer has n times kept
        // messages and the session is still waiting for a reply.
        const Clock_Jump in_vain(f.clock, [&] {
            return kept > 0 && sender.Session.Busy() && server.Messages().size() >= batch * kept;
        }, 121);
        // One batch, one message: the failure on the first row ends the batch.
        sender.Send_All_Messages();
        // One dialog for the whole batch.
        QCOMPARE(f.dialogs.Texts(), QStringList({shown}));
        for (const qint64 id : rows)
            QVERIFY(f.Row_Exists(id));
        QVERIFY(f.History().isEmpty());
        QCOMPARE(f.Sent_Counter(), 0);
        // Only the first row's data reached the peer; the other rows were not tried.
        QCOMPARE(server.Messages().size(), kept);
        // The next batch tries again, and again costs one message.
        f.clock.Advance(121);
        // Raising batch makes the clock jump wait for the second batch's message.
        ++batch;
        sender.Send_All_Messages();
        QCOMPARE(f.dialogs.messages.size(), 2);
        for (const qint64 id : rows)
            QVERIFY(f.Row_Exists(id));
        QVERIFY(f.History().isEmpty());
    }

    // The server takes the data but never confirms it: the row goes again a
    // bounded number of times, always as the same message, each time said.
    void an_unconfirmed_message_is_tried_a_few_times_with_one_message_id()
    {
        // The peer takes the data and closes the connection without replying.
        Smtp_Test_Server server(Smtp_Test_Server::Mode::Close_After_Dot);
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        const qint64 a = f.Add_Row("ann@example.com", "One");
        SMTP_Sender sender;
        // Five batches, each 121 seconds apart, so the row is due for a retry at every batch.
        for (int batch = 1; batch <= 5; ++batch) {
            sender.Send_All_Messages();
            f.clock.Advance(121);
        }
        // Only three tries reach the peer; the fourth and fifth batches send nothing.
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 3, 30000);
        QTest::qWait(100);
        QCOMPARE(server.Messages().size(), 3);
        QVERIFY(f.Row_Exists(a));
        QVERIFY(f.History().isEmpty());
        QCOMPARE(f.Sent_Counter(), 0);
        const QStringList texts = f.dialogs.Texts();
        // Three dialogs: one for each of the first two tries, then a last text saying the row is
        // held.
        QCOMPARE(texts.size(), 3);
        QVERIFY(texts[0].endsWith("(try 1 of 3)."));
        QVERIFY(texts[1].endsWith("(try 2 of 3)."));
        // The third try ends with the held text instead of a try number.
        QCOMPARE(texts[2], QString("The e-mail to ann@example.com was handed to the server 3 times and never "
                                   "confirmed (The server closed the connection.); it may have arrived. It stays "
                                   "in the outbox and is not sent again until the program starts again."));
        // Every try carried the same Message-ID, so a reader whose server kept more than one can
        // tell they are duplicates.
        QSet<QByteArray> ids;
        for (const Received_Mail& mail : server.Messages()) {
            const QByteArray data = mail.data;
            // The search starts at the CR LF before the field so that it finds the header field
            // and not a match inside other text.
            const int at = data.indexOf("\r\nMessage-Id: <");
            QVERIFY(at >= 0);
            // at + 2 skips the CR LF; the length runs to the next CR LF, so each entry is the
            // whole "Message-Id: <...>" line.
            ids << data.mid(at + 2, data.indexOf("\r\n", at + 2) - at - 2);
        }
        // The three tries share one id.
        QCOMPARE(ids.size(), 1);
        // The id ends in the domain of the row's sender.
        QVERIFY2(ids.begin()->endsWith("@example.com>"), ids.begin()->constData());

        // Another row is not held back by the one that is held; a copy of the
        // program started afresh sends the held one as that same message.
        const qint64 b = f.Add_Row("bob@example.com", "Two");
        Smtp_Test_Server good;
        // Later connections go to a normal peer.
        SMTP_Session::Set_Port_Override(good.Port());
        sender.Send_All_Messages();
        // The new row goes.
        QVERIFY(!f.Row_Exists(b));
        // The held row stays and is not tried, even against a server that would accept it.
        QVERIFY(f.Row_Exists(a));
        QTRY_COMPARE_WITH_TIMEOUT(good.Messages().size(), 1, 30000);
        QCOMPARE(good.Messages()[0].to, QStringList({"bob@example.com"}));
    }

    // Exit with a message in hand on a server that hangs: a few seconds, then
    // the connection closes and the row stays for the next run.
    void exit_gives_a_hanging_message_a_few_seconds_data()
    {
        QTest::addColumn<int>("mode");
        // The peer never speaks after the connection is made.
        QTest::newRow("no reply at all") << int(Smtp_Test_Server::Mode::Silent);
        QTest::newRow("no reply to the final dot") << int(Smtp_Test_Server::Mode::No_Reply_To_Dot);
    }
    void exit_gives_a_hanging_message_a_few_seconds()
    {
        QFETCH(int, mode);
        Smtp_Test_Server server{Smtp_Test_Server::Mode(mode)};
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        const qint64 a = f.Add_Row("ann@example.com", "One");
        // Cleared so that Start_Smtp_Sender, which sets the flag itself, starts the cycle as it
        // would at program start.
        GlobalVariables::Message_Center_Running = false;
        // Starts the cycle, which Running_Smtp_Sender() then gives access to.
        Start_Smtp_Sender();
        // Exit is chosen once the message is under way.
        QDateTime exit_at;
        // exit_at and exit_done mark the clock before and after Stop_Smtp_Sender; a 0 ms timer
        // watches for the right moment to choose exit.
        QDateTime exit_done;
        QTimer watch;
        // Acts once, when a sender is running, its session is busy and its socket is connected.
        connect(&watch, &QTimer::timeout, this, [&] {
            SMTP_Sender* sender = Running_Smtp_Sender();
            if (exit_at.isValid() || !sender || !sender->Session.Busy() || !sender->Session.Socket_Connected)
                return;
            // Connected: what the exit waits for is counted on the clock alone.
            f.clock.real_time_waits = false;
            // Stop_Smtp_Sender returns only after its grace period, so the time between these two
            // readings is how long the exit waited.
            exit_at = f.clock.Now();
            Stop_Smtp_Sender();
            exit_done = f.clock.Now();
        });
        watch.start(0);
        QTRY_VERIFY_WITH_TIMEOUT(exit_done.isValid(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!Running_Smtp_Sender(), 30000);
        watch.stop();
        // Measured in whole seconds on the test clock.
        const qint64 waited = exit_at.secsTo(exit_done);
        // The exit waited at least 5 seconds for the hanging message, and at most 15.
        QVERIFY2(waited >= 5 && waited <= 15, qPrintable(QString::number(waited)));
        QVERIFY(f.Row_Exists(a));
        QVERIFY(f.History().isEmpty());
        // Leaving on exit shows no dialog, and the row stays for the next run.
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.Texts().join("\n")));
    }

    void a_timeout_ends_the_batch_and_keeps_the_rows()
    {
        // The clock jump below fires once the session is connected and waiting on this silent
        // peer.
        Smtp_Test_Server server(Smtp_Test_Server::Mode::Silent);
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        const qint64 a = f.Add_Row("ann@example.com", "One");
        const qint64 b = f.Add_Row("bob@example.com", "Two");
        SMTP_Sender sender;
        // Connected to a peer that never answers: the wait runs out.
        const Clock_Jump in_vain(f.clock, [&] { return sender.Session.Busy() && sender.Session.Socket_Connected; }, 121);
        // The test reads the clock before the batch and checks afterwards that at least 120
        // seconds passed.
        const QDateTime start = f.clock.Now();
        sender.Send_All_Messages();
        QVERIFY(start.secsTo(f.clock.Now()) >= 120);
        // One dialog for the timeout, after which the batch ends.
        QCOMPARE(f.dialogs.Texts(), QStringList({"Send SMTP E-mail failed. Connection Timed Out!"}));
        // Both rows are kept; the second was not tried after the first timed out.
        QVERIFY(f.Row_Exists(a) && f.Row_Exists(b));
        QVERIFY(f.History().isEmpty());
        // The panel still shows the number of rows the batch had.
        QVERIFY(sender.Panel_Text(1).startsWith("Total # of Messages: 2"));
        QVERIFY(!sender.Session.Busy());
    }

    void an_unreachable_server_ends_the_batch_at_once()
    {
        // No peer listens, so each connection fails at once.
        Sending_Fixture f(Unused_Port());
        const qint64 a = f.Add_Row("ann@example.com", "One");
        // The second row shows the batch stops after the first connection problem.
        f.Add_Row("bob@example.com", "Two");
        SMTP_Sender sender;
        sender.Send_All_Messages();
        // Said once, at once: the second row was not tried and no wait ran out.
        QCOMPARE(f.dialogs.messages.size(), 1);
        // The text begins with the problem and the host; the port that follows varies from run to
        // run.
        QVERIFY(f.dialogs.messages[0].text.startsWith("Problem with Connection\n\nNo connection could be made to the "
                                                      "SMTP server 127.0.0.1 on port "));
        // The row stays for a later cycle.
        QVERIFY(f.Row_Exists(a));
    }

    void an_unreachable_server_is_tried_again_after_a_rest()
    {
        Sending_Fixture f(Unused_Port());
        // Cleared because Start_Smtp_Sender sets it.
        GlobalVariables::Message_Center_Running = false;
        f.Add_Row("ann@example.com", "One");
        // When, on the clock, each connection problem was reported.
        QList<QDateTime> problems;
        // Replaces the message box, so that the clock time of each connection problem is recorded
        // and each dialog answered OK.
        Set_Message_Box_Handler([&](const QString& text, int, const QString&) {
            if (text.startsWith("Problem with Connection"))
                problems << f.clock.Now();
            return int(vbOK);
        });
        Start_Smtp_Sender();
        // Three problems give two rests to measure.
        QTRY_VERIFY_WITH_TIMEOUT(problems.size() >= 3, 30000);
        Stop_Smtp_Sender();
        QTRY_VERIFY_WITH_TIMEOUT(!Running_Smtp_Sender(), 30000);
        // Each rest between two problems is measured on the clock.
        for (int i = 1; i < problems.size(); ++i) {
            const qint64 rest = problems[i - 1].secsTo(problems[i]);
            // At least 120 seconds and under 140 between tries.
            QVERIFY2(rest >= 120 && rest < 140, qPrintable(QString::number(rest)));
        }
    }

    void exit_during_a_pause_ends_the_cycle_at_once()
    {
        Sending_Fixture f(Unused_Port());
        // Nothing listens on the port, so each batch ends quickly and the cycle moves on to its
        // pause.
        GlobalVariables::Message_Center_Running = false;
        Start_Smtp_Sender();
        // Exit is chosen while the cycle pauses after a batch.
        double paused_at_exit = -1;
        QTimer watch;
        // The panel text marks the end of a batch, which is when the cycle pauses.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (paused_at_exit < 0 && Running_Smtp_Sender()
                && Running_Smtp_Sender()->Panel_Text(1) == "Brackenlead is done") {
                paused_at_exit = f.clock.paused_seconds;
                // paused_seconds is read just before exit is chosen.
                Stop_Smtp_Sender();
            }
        });
        watch.start(0);
        QTRY_VERIFY_WITH_TIMEOUT(paused_at_exit >= 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!Running_Smtp_Sender(), 30000);
        watch.stop();
        // At most half a second more of pause after exit: the cycle did not finish its pause.
        QVERIFY2(f.clock.paused_seconds - paused_at_exit <= 0.5,
                 qPrintable(QString::number(f.clock.paused_seconds - paused_at_exit)));
    }

    void cc_redirection_sends_a_copy_and_queues_one_that_fails()
    {
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        // Every sent row also gets a copy to this address.
        f.Copy_To("boss@example.com");
        f.Add_Row("ann@example.com", "One");
        f.Add_Row("bob@example.com", "Two");
        SMTP_Sender sender;
        sender.Send_All_Messages();
        // Copies do not count as rows sent.
        QCOMPARE(sender.Sent_In_Last_Batch(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 4, 30000);
        // The order is message, copy, message, copy: each copy goes right after its row.
        QCOMPARE(server.Messages()[1].to, QStringList({"boss@example.com"}));
        QVERIFY(server.Messages()[1].data.contains("Subject: Cc:One\r\n"));
        // The copy's To field uses the address, quoted, as its display name.
        QVERIFY(server.Messages()[1].data.contains("To: \"boss@example.com\" <boss@example.com>\r\n"));
        // Only the two rows are filed; their copies are not.
        QCOMPARE(f.History().size(), 2);   // copies are not filed
        QCOMPARE(f.Rows(), 0);

        // A copy the server refuses goes back into the outbox, as a type the senders take.
        Update_Settings([&](Program_Settings& s) { s.Cc_Address = "refuse-boss@example.com"; });
        // The new Cc address is one the peer refuses.
        f.Add_Row("cy@example.com", "Three");
        sender.Send_All_Messages();
        // The copy's failure is shown with this text, and the copy is queued.
        QVERIFY(f.dialogs.Shown("Send SMTP CC E-mail failed. Connection Timed Out! Adding CC to Outbox"));
        const QList<QSqlRecord> rows = f.folder.Db().Select("SELECT * FROM Outbox");
        QCOMPARE(rows.size(), 1);
        // The queued copy is an ordinary "Email Out" row with no contact, addressed to the Cc
        // address and keeping the "Cc:" subject.
        QCOMPARE(rows[0].value("Out_Event_Type").toString(), QString("Email Out"));
        QCOMPARE(rows[0].value("Out_Contact_ID").toLongLong(), 0);
        QCOMPARE(rows[0].value("ToEmail").toString(), QString("refuse-boss@example.com"));
        QCOMPARE(rows[0].value("Subject").toString(), QString("Cc:Three"));
        // The row itself was sent and filed, which makes three events.
        QCOMPARE(f.History().size(), 3);

        // The queued copy is tried as a row of its own, with no copy of itself.
        const int shown = f.dialogs.messages.size();
        // 10 seconds is less than the 121-second rest, yet the queued copy is tried: it is a new
        // row, not a resting one.
        f.clock.Advance(10);
        sender.Send_All_Messages();
        // Still one row: the copy was refused again and made no copy of itself.
        QCOMPARE(f.Rows(), 1);
        // One new dialog, from the server's refusal.
        QCOMPARE(f.dialogs.messages.size(), shown + 1);
        QCOMPARE(f.dialogs.messages.last().title, QString("Error From Server"));
    }

    // The copy whose confirmation was lost goes again under its own
    // Message-ID, and only the copy goes again.
    void a_copy_whose_confirmation_was_lost_goes_again_as_the_same_message()
    {
        // The peer keeps the first Cc copy it receives without replying to it.
        Smtp_Test_Server server(Smtp_Test_Server::Mode::No_Reply_To_First_Cc);
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        // Turns Cc redirection on, with this address for the copies.
        f.Copy_To("cc-boss@example.com");
        const qint64 row = f.Add_Row("ann@example.com", "One");
        const QString file = f.folder.Write_File("Attachments/offer.txt", "the offer");
        f.folder.Db().Execute("INSERT INTO Outbox_Attachments (Outbox_ID, Attachment_Path, Attachment_Name) "
                              "VALUES (?, ?, 'Offer for Ann.txt')", {row, file});
        SMTP_Sender sender;
        // The peer keeps the first copy without a word: the wait for its reply runs out.
        bool first_batch = true;
        // Only during the first batch, once the peer holds the message and its copy, does the
        // clock jump end the wait for the copy's reply.
        const Clock_Jump in_vain(f.clock, [&] {
            return first_batch && sender.Session.Busy() && server.Messages().size() == 2;
        }, 121);
        sender.Send_All_Messages();
        // Later batches get no jump.
        first_batch = false;
        // The lost confirmation is reported as a failed copy, and the copy is queued.
        QCOMPARE(f.dialogs.Texts(), QStringList({"Send SMTP CC E-mail failed. Connection Timed Out! Adding CC to Outbox"}));
        QCOMPARE(f.folder.Db().Scalar("SELECT ToEmail FROM Outbox").toString(), QString("cc-boss@example.com"));
        // The copy waits with its own copy of the file, under the name it went with.
        const QSqlRecord queued_file = f.folder.Db().Select_First("SELECT * FROM Outbox_Attachments");
        // The queued copy's attachment keeps the name it went with.
        QCOMPARE(queued_file.value("Attachment_Name").toString(), QString("Offer for Ann.txt"));
        // The queued copy points at its own copy of the file, not at the original path.
        QVERIFY(queued_file.value("Attachment_Path").toString() != file);
        QVERIFY(QFileInfo::exists(queued_file.value("Attachment_Path").toString()));

        // 10 seconds is less than the rest, but the queued copy is a new row and goes at once.
        f.clock.Advance(10);
        sender.Send_All_Messages();
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.Rows(), 0);
        // Only the original row was filed; the resent copy was not.
        QCOMPARE(f.History().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 3, 30000);
        QStringList to;
        QList<QByteArray> ids;
        for (const Received_Mail& mail : server.Messages()) {
            to << mail.to;
            const int at = mail.data.indexOf("\r\nMessage-Id: <");
            QVERIFY(at >= 0);
            ids << mail.data.mid(at + 2, mail.data.indexOf("\r\n", at + 2) - at - 2);
        }
        // The copy reached the peer twice, once in each batch.
        QCOMPARE(to, QStringList({"ann@example.com", "cc-boss@example.com", "cc-boss@example.com"}));
        // The resent copy has the same Message-ID as the first copy, and a different one from the
        // message.
        QCOMPARE(ids[2], ids[1]);
        QVERIFY(ids[1] != ids[0]);
        QVERIFY(server.Messages()[2].data.contains("Subject: Cc:One\r\n"));
        // Every message carries the file under its original name with the same bytes.
        const QList<QPair<QString, QByteArray>> attached = {{"Offer for Ann.txt", "the offer"}};
        for (const Received_Mail& mail : server.Messages())
            QCOMPARE(Attachments_Of(mail.data), attached);
    }

    void a_sent_row_whose_event_fails_still_leaves_the_outbox()
    {
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        const qint64 a = f.Add_Row("ann@example.com", "One");
        // Every insert into Eventhistory now fails with the text "history is locked".
        f.folder.Db().Execute("CREATE TRIGGER no_events BEFORE INSERT ON Eventhistory "
                              "BEGIN SELECT RAISE(ABORT, 'history is locked'); END");
        SMTP_Sender sender;
        sender.Send_All_Messages();
        // The row still leaves the outbox even though its event could not be written.
        QVERIFY(!f.Row_Exists(a));
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY(f.dialogs.messages[0].text.contains("was sent, but it could not be written into the contact's history"));
        QVERIFY(f.dialogs.messages[0].text.contains("history is locked"));
        // Nothing is sent again in the next batch: the message had already gone.
        sender.Send_All_Messages();
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 1, 30000);
        QTest::qWait(200);
        // The pause gives the peer time to show a second message if one had been sent.
        QCOMPARE(server.Messages().size(), 1);
    }

    void a_sent_row_that_cannot_be_removed_is_not_sent_again()
    {
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        const qint64 a = f.Add_Row("ann@example.com", "One");
        // Only the delete of row a fails.
        f.folder.Db().Execute(QString("CREATE TRIGGER keep_outbox BEFORE DELETE ON Outbox WHEN OLD.ID = %1 "
                                      "BEGIN SELECT RAISE(ABORT, 'outbox is locked'); END").arg(a));
        SMTP_Sender sender;
        sender.Send_All_Messages();
        // Filing and removal are one: the event waits with the row.
        QVERIFY(f.Row_Exists(a));
        // No event was written, because filing and removal succeed or fail together.
        QCOMPARE(f.History().size(), 0);
        // The message was counted as soon as the server confirmed it.
        QCOMPARE(f.Sent_Counter(), 1);
        QCOMPARE(f.dialogs.messages.size(), 1);
        QVERIFY(f.dialogs.messages[0].text.contains("could not be taken out of the outbox"));
        QVERIFY(f.dialogs.messages[0].text.contains("will not be sent again"));

        // The row still cannot go: it is neither sent again nor said again,
        // and the sending goes on with the others.
        const qint64 b = f.Add_Row("bob@example.com", "Two");
        // The next batch sends the new row and does not send row a again.
        sender.Send_All_Messages();
        QTRY_COMPARE_WITH_TIMEOUT(server.Messages().size(), 2, 30000);
        QCOMPARE(server.Messages()[1].to, QStringList({"bob@example.com"}));
        QVERIFY(!f.Row_Exists(b));
        QCOMPARE(f.History().size(), 1);
        // No new dialog for row a, which still cannot be removed.
        QCOMPARE(f.dialogs.messages.size(), 1);
        // The cycle keeps running despite the row that cannot be filed.
        QVERIFY(GlobalVariables::Message_Center_Running);
        // Once the outbox takes deletes again the row goes, filed once.
        f.folder.Db().Execute("DROP TRIGGER keep_outbox");
        // Once deletes work again, row a is filed without being sent.
        sender.Send_All_Messages();
        QVERIFY(!f.Row_Exists(a));
        // The peer still has only two messages.
        QCOMPARE(server.Messages().size(), 2);
        QCOMPARE(f.History().size(), 2);
        QCOMPARE(f.folder.Db().Scalar("SELECT count(*) FROM Eventhistory WHERE EventSubject = 'One'").toInt(), 1);
        // The counter does not count row a a second time when it is filed.
        QCOMPARE(f.Sent_Counter(), 2);
        QCOMPARE(f.dialogs.messages.size(), 1);
    }

    void the_cycle_runs_on_the_event_loop_and_exit_stops_it_between_messages()
    {
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        Sending_Fixture f(server.Port());
        const qint64 a = f.Add_Row("ann@example.com", "One");
        const qint64 b = f.Add_Row("bob@example.com", "Two");
        // Cleared so that Start_Smtp_Sender sets it, which the next checks confirm.
        GlobalVariables::Message_Center_Running = false;
        // Cc copies are turned on, to show what becomes of the copy of a message finished during
        // exit.
        f.Copy_To("boss@example.com");

        // Exit is chosen while the first message is under way.
        bool asked = false;
        // The connection is kept in hook but never disconnected; its lambda does nothing after its
        // first call.
        QMetaObject::Connection hook;
        Start_Smtp_Sender();
        // Start_Smtp_Sender sets the flag and shows the sender.
        QVERIFY(GlobalVariables::Message_Center_Running);
        QVERIFY(Running_Smtp_Sender() && Running_Smtp_Sender()->Showing());
        // The first Connect from the running session's socket chooses exit while the first message
        // is under way.
        hook = connect(&Running_Smtp_Sender()->Session.dsSocket1, &dsSocket::Connect, this, [&] {
            if (asked)
                return;
            asked = true;
            Stop_Smtp_Sender();
        });
        // Waits until the exit has been chosen.
        QTRY_VERIFY_WITH_TIMEOUT(asked, 30000);
        // The message in hand was finished and filed; the second was never started.
        QVERIFY(!f.Row_Exists(a));
        // The second row was never started.
        QVERIFY(f.Row_Exists(b));
        QCOMPARE(f.History().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!Running_Smtp_Sender(), 30000);
        // The peer has only the first message.
        QCOMPARE(server.Messages().size(), 1);
        // The stop clears the flag.
        QVERIFY(!GlobalVariables::Message_Center_Running);
        // Its copy was not sent any more: it waits in the outbox.
        QCOMPARE(f.folder.Db().Scalar("SELECT count(*) FROM Outbox WHERE ToEmail = 'boss@example.com' "
                                      "AND Subject = 'Cc:One' AND Out_Event_Type = 'Email Out'").toInt(), 1);
    }
};

// Runs with a QCoreApplication and no GUI; the moc include is needed for the Q_OBJECT class
// declared in this file.
QTEST_GUILESS_MAIN(Smtp_Sender_Test)
#include "tst_smtp_sender.moc"
