// Incoming mail from a real Maildir filed into the database: events of the
// contacts, unmatched e-mails, attachments, duplicates and deletion.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QtTest>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

#include "core/Attachment_Store.h"
#include "core/Contact_Removal.h"
#include "core/Event_History.h"
#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "core/Process_State.h"
#include "core/Settings.h"
#include "core/Shared_Routines.h"
#include "core/Unmatched_Emails.h"
#include "mail/Mail_Intake_State.h"
#include "mail/Mail_Integration.h"
#include "mail/Mapi_Fetch.h"
#include "platform/Dialogs.h"
#include "tests/support/Intake_Fixture.h"
#include "tests/support/Notice_Recorder.h"
#include "tests/support/Recording_Main_Window.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"

namespace {

// The ID of the new contact, as the tests compare it with ContactID; every contact here is given
// the last name Tester.
qint64 Add_Contact(Database& db, const QString& first, const QString& email)
{
    return db.Insert("INSERT INTO Contacts (FirstName, LastName, Email) VALUES (?, 'Tester', ?)", {first, email});
}

// The first column of the first row as an int; a NULL or a missing row gives 0, the same as a
// count of nothing.
int Count(Database& db, const QString& sql, const QVariantList& params = {})
{
    return db.Scalar(sql, params).toInt();
}

// The result of open is not checked: a file that cannot be read gives an empty array, and the
// comparison that uses it then fails.
QByteArray Read_All(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A single-part UTF-8 text message with a fixed Date and To; the body follows the blank line
// unchanged.
QByteArray Message(const QString& from, const QString& subject, const QString& body)
{
    return QString("From: %1\nTo: sales@dealer.example\nSubject: %2\nDate: Thu, 10 Dec 2026 09:00:00 +0000\n"
                   "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n%3\n")
        .arg(from, subject, body)
        .toUtf8();
}

// The message file's modification time cut to whole seconds, the form in which the tests compare
// it with the received dates the intake stores.
QDateTime Received(const Test_Maildir& maildir, const QString& unique)
{
    QDateTime when = QFileInfo(maildir.Path_Of(unique)).lastModified();
    when.setTime(QTime(when.time().hour(), when.time().minute(), when.time().second()));
    return when;
}

// The message of "Three files" from Frank: its second file is larger than a
// file may grow under Limit, so writing it fails with EFBIG.
constexpr rlim_t Limit = 4 * 1024 * 1024;

QByteArray Three_Files_Message()
{
    // Limit plus 1024 bytes of 'b', base64-encoded: decoding gives back a file 1024 bytes larger
    // than a file may grow under Limit.
    const QByteArray big = QByteArray(Limit + 1024, 'b').toBase64(QByteArray::Base64Encoding);
    QByteArray lines;
    // Cut into 76-character lines as MIME wants: 4,195,328 bytes encode to 5,593,772 characters,
    // which fill 73,603 lines.
    for (qsizetype at = 0; at < big.size(); at += 76)
        lines += big.mid(at, 76) + "\n";
    // The three files in order small.txt, big.bin, after.txt: the first fits under the limit, the
    // second goes over it, and the third comes after the failure.
    return "From: frank@example.com\nSubject: Three files\nMIME-Version: 1.0\n"
           "Content-Type: multipart/mixed; boundary=b\n\n"
           "--b\nContent-Type: text/plain\n\nSee the files.\n"
           "--b\nContent-Type: text/plain\nContent-Disposition: attachment; filename=small.txt\n\nsmall\n"
           "--b\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=big.bin\n"
           "Content-Transfer-Encoding: base64\n\n" + lines +
           "--b\nContent-Type: text/plain\nContent-Disposition: attachment; filename=after.txt\n\nafter\n--b--\n";
}

} // namespace

// QtTest runs each slot on its own; a slot ending in _data fills the rows of the slot of the same
// name, which then runs once per row.
class tst_mail_integration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matched_mail_becomes_an_email_in_event_with_its_attachments();
    void unmatched_mail_becomes_a_new_emails_row();
    void a_second_fetch_files_nothing_twice();
    void an_invalid_sender_subject_finds_the_contact_in_the_text();
    void delete_remote_email_data();
    void delete_remote_email();
    void a_message_the_store_cannot_give_does_not_stop_the_others();
    void a_message_whose_attachments_cannot_be_stored_is_filed_without_them();
    void an_attachment_that_cannot_be_copied_stops_the_copy_of_the_others();
    void a_message_filed_without_an_attachment_stays_in_the_store();
    void a_message_of_too_many_parts_files_a_thousand_and_stays_in_the_store();
    void a_full_disk_files_nothing_and_keeps_every_file();
    void a_check_during_an_intake_starts_no_second_one();
    void a_row_deleted_while_its_batch_commits_leaves_no_file_nor_list_row_data();
    void a_row_deleted_while_its_batch_commits_leaves_no_file_nor_list_row();
    void no_box_waits_inside_the_intakes_transaction();
    void a_store_that_cannot_be_read_is_reported_and_the_program_goes_on();
    void get_email_says_what_it_filed_data();
    void get_email_says_what_it_filed();
    void deleting_a_stored_message_by_id();
    void a_message_being_deleted_is_never_filed_again_data();
    void a_message_being_deleted_is_never_filed_again();
    void two_files_of_one_name_take_numbers_in_turn();
    void the_unread_check_sees_what_changed_in_the_store();
    void a_message_is_filed_once_whatever_its_file_time_or_the_zone();
    void a_truncated_attachment_and_a_sender_without_address_are_said();
    void mail_from_outside_is_filed_once_as_it_came_data();
    void mail_from_outside_is_filed_once_as_it_came();
    void copies_left_waiting_by_a_killed_intake_are_finished_or_dropped();
    void addresses_in_a_text_data();
    void addresses_in_a_text();
    void the_first_contact_address_of_a_text_wins_data();
    void the_first_contact_address_of_a_text_wins();
    void a_text_of_many_addresses_lets_the_window_work();
    void the_intake_looks_up_many_addresses_outside_its_transaction();
    void a_contact_made_while_the_addresses_are_looked_up_is_found_data();
    void a_contact_made_while_the_addresses_are_looked_up_is_found();
    void every_count_made_while_the_intake_waits_is_kept();
};

void tst_mail_integration::matched_mail_becomes_an_email_in_event_with_its_attachments()
{
    Intake_Fixture f;
    // The fixture's parts, bound by reference in the order the fixture declares them.
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const qint64 frank = Add_Contact(db, "Frank", "FRANK@Example.com");
    const QString unique = maildir.Deliver("attachments.eml");
    // A stored file of the same name: the copy gets a number in front.
    folder.Write_File("Attachments/" + QString::fromUtf8("Präsentation Q4.pdf"), "older");

    Mapi_Sign_On();
    // Files the store's mail; it needs the session opened by the sign-on just before.
    Get_Mapi_Email();

    const QSqlRecord event = db.Select_First("SELECT * FROM Eventhistory");
    QVERIFY(!event.isEmpty());
    QCOMPARE(event.value("ContactID").toLongLong(), frank);
    QCOMPARE(event.value("Event_Type").toString(), QString("Email In"));
    QCOMPARE(event.value("Sender").toString(), QString("frank@example.com"));
    QCOMPARE(event.value("EventSubject").toString(), QString("Documents for the order"));
    QCOMPARE(event.value("EventMessage").toString(), QString("Here are the documents."));
    QCOMPARE(event.value("Event_Unique_ID").toString(), unique);
    // The e-mail's date is the message file's time in the store, cut to seconds, not its Date
    // header.
    QCOMPARE(Db_To_Date(event.value("Email_ID_Date")), Received(maildir, unique));
    QCOMPARE(event.value("EventRead").toInt(), 0);
    QCOMPARE(event.value("Has_Attachments").toInt(), 1);
    // One unread event for Frank.
    QCOMPARE(Count(db, "SELECT Pending_Events_To_Read FROM Contacts WHERE ID = ?", {frank}), 1);
    // A matched e-mail is filed only as an event, never also as an unmatched e-mail.
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 0);

    const QList<QSqlRecord> files = db.Select("SELECT * FROM Attachments ORDER BY rowid");
    QCOMPARE(files.size(), 2);
    const QString store = folder.Path("Attachments/");
    QCOMPARE(files.at(0).value("Link_ID").toLongLong(), event.value("ID").toLongLong());
    QCOMPARE(files.at(0).value("Link_Database").toString(), QString("E"));
    QCOMPARE(files.at(0).value("Attachment_Final_Name").toString(), QString::fromUtf8("Präsentation Q4.pdf"));
    // A file of that name already lay in the folder, so the copy is stored as "1" plus the name,
    // while the final name keeps the name as sent.
    QCOMPARE(files.at(0).value("Attachment_Path_Name").toString(), store + QString::fromUtf8("1Präsentation Q4.pdf"));
    QCOMPARE(Read_All(files.at(0).value("Attachment_Path_Name").toString()), QByteArray("PDF-CONTENT-1"));
    QCOMPARE(files.at(1).value("Attachment_Path_Name").toString(), store + QString::fromUtf8("Angebot für  Frank.txt"));
    QCOMPARE(Read_All(files.at(1).value("Attachment_Path_Name").toString()), QByteArray("offer text\n"));

    // Panel 5 showed the intake's status at some point, and panel 6 began its progress at "0/1";
    // both are empty when the intake is over.
    QVERIFY(window.panel_history.value(5).contains("Integrating Emails"));
    QCOMPARE(window.panel_history.value(6).first(), QString("0/1"));
    QCOMPARE(window.panels.value(5), QString());
    QCOMPARE(window.panels.value(6), QString());
    // The store is the user's: without Delete_Remote_Email it stays as it was.
    QCOMPARE(maildir.Files().size(), 1);
    QVERIFY(dialogs.messages.isEmpty());
}

// Checks filing into NewEmails of mail from no contact: plain, with odd attachment names,
// malformed, and with no sender.
void tst_mail_integration::unmatched_mail_becomes_a_new_emails_row()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    // A contact without an address must not take mail that has no sender.
    Add_Contact(db, "Nobody", "");
    const QString plain = maildir.Deliver("plain.eml");
    const QString hostile = maildir.Deliver("hostile_names.eml");
    const QString broken = maildir.Deliver("malformed.eml");
    const QString no_sender = maildir.Deliver_Content("Subject: who sent this?\n\nno From header\n");
    // With the unmatched list marked loaded, filed rows also reach the window's list, checked at
    // the end.
    GlobalVariables::Unmatched_List_Loaded = true;

    Mapi_Sign_On();
    Get_Mapi_Email();

    QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 0);
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 4);
    const QSqlRecord row = db.Select_First("SELECT * FROM NewEmails WHERE Email_Unique_ID = ?", {plain});
    QCOMPARE(row.value("Email_From").toString(), QString("jane@example.com"));
    QCOMPARE(row.value("Email_From_Name").toString(), QString("Jane Buyer"));
    QCOMPARE(row.value("Email_Subject").toString(), QString("Question about the blue sedan"));
    // Stored message text has CR LF line ends.
    QVERIFY(row.value("Email_Message").toString().startsWith("Hello,\r\n\r\nis the blue sedan"));
    QCOMPARE(Db_To_Date(row.value("Email_Received_Date")), Received(maildir, plain));
    // The received date is the file's time; Email_Date is the clock's time at filing.
    QCOMPARE(Db_To_Date(row.value("Email_Date")), clock.Now());
    QCOMPARE(row.value("Email_New").toInt(), 1);
    QCOMPARE(row.value("Has_Attachments").toInt(), 0);
    QCOMPARE(row.value("Email_Number_On_Server").toInt(), 0);
    // The comparison in the query gives 1 when the stored sender is the empty string.
    QCOMPARE(Count(db, "SELECT Email_From = '' FROM NewEmails WHERE Email_Unique_ID = ?", {no_sender}), 1);
    // The malformed message is still filed, its text taken as it stands.
    QCOMPARE(db.Scalar("SELECT Email_Message FROM NewEmails WHERE Email_Unique_ID = ?", {broken}).toString(),
             QString("This body has no boundary lines at all.\r\nAnd the header block above is damaged.\r\n"));

    // Every file is linked to its own row, by the id the insert gave.
    const qint64 hostile_id = db.Scalar("SELECT ID FROM NewEmails WHERE Email_Unique_ID = ?", {hostile}).toLongLong();
    // Has_Attachments is 1 on the row whose files were stored.
    QCOMPARE(Count(db, "SELECT Has_Attachments FROM NewEmails WHERE ID = ?", {hostile_id}), 1);
    const QList<QSqlRecord> files = db.Select("SELECT * FROM Attachments ORDER BY rowid");
    QCOMPARE(files.size(), 4);
    QStringList names;
    for (const QSqlRecord& file : files) {
        // Link_Database 'U' links a file to an unmatched e-mail, and 'E' (in the first test) to an
        // event.
        QCOMPARE(file.value("Link_ID").toLongLong(), hostile_id);
        QCOMPARE(file.value("Link_Database").toString(), QString("U"));
        const QFileInfo copy(file.value("Attachment_Path_Name").toString());
        // Every copy lands directly in the Attachments folder, whatever name the message gave.
        QCOMPARE(copy.absolutePath() + "/", folder.Path("Attachments/"));
        QVERIFY(copy.isFile());
        names << file.value("Attachment_Final_Name").toString();
    }
    // The final names in the order of the message's parts, as the intake gives them.
    QCOMPARE(names, QStringList({"escape.txt", "win.ini", "badname.txt", "attachment"}));
    // Nothing was written under the name escape.txt beside the Attachments folder.
    QVERIFY(!QFileInfo::exists(folder.Path("escape.txt")));

    // Each unmatched e-mail filed adds one to this count.
    QCOMPARE(db.Scalar("SELECT NumOfEvents FROM Stats WHERE Event = 'Added to Unmatched'").toInt(), 4);
    // The list row is keyed by the received time and the unique id together.
    const List_Row* shown = window.Row(Main_List::Unmatched, Make_Unmatched_Key(Received(maildir, hostile), hostile));
    QVERIFY(shown);
    // The clip icon marks the e-mail that has files; its first column shows Gina.
    QCOMPARE(shown->icon, QString("Clip"));
    QCOMPARE(shown->texts.value(0), QString("Gina"));
    QCOMPARE(window.List_Row_Count(Main_List::Unmatched), 4);
}

// Checks that later fetches and checks of the store file nothing twice, and when the new-mail sign
// shows.
void tst_mail_integration::a_second_fetch_files_nothing_twice()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    Add_Contact(db, "Frank", "frank@example.com");
    maildir.Deliver("attachments.eml");
    // Delivered with the Maildir flag S (seen); the first fetch files it all the same, as the
    // counts below show: one event and two unmatched.
    maildir.Deliver("plain.eml", QDateTime(), true, "S");
    const QString unread = maildir.Deliver("base64.eml");
    GlobalVariables::Unmatched_List_Loaded = true;

    Mapi_Sign_On();
    Get_Mapi_Email();
    QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 1);
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 2);
    QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 2);
    // Panel 7 is the new-mail sign.
    QCOMPARE(window.panel_visible.value(7), true);

    // Hidden by the contact-group command; a fetch that files nothing leaves it so.
    window.panel_visible[7] = false;
    Get_Mapi_Email();
    QCOMPARE(window.panel_visible.value(7), false);
    // Each check succeeds and, as the counts after it show, files nothing again.
    QVERIFY(MDICheck_Email_And_Integrate_If_Needed());
    QVERIFY(MDICheck_Email_And_Integrate_If_Needed());
    QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 1);
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 2);
    QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 2);
    QCOMPARE(QDir(folder.Path("Attachments")).entryList(QDir::Files).size(), 2);
    QCOMPARE(window.List_Row_Count(Main_List::Unmatched), 2);
    QCOMPARE(db.Scalar("SELECT NumOfEvents FROM Stats WHERE Event = 'Added to Unmatched'").toInt(), 2);
    // Unread mail is there, though all of it was filed before: the sign shows.
    QCOMPARE(window.panel_visible.value(7), true);

    // With no unread mail the check integrates nothing, and the sign keeps its state.
    QFile::rename(maildir.Path_Of(unread), maildir.Folder() + "/cur/" + unread + ":2,S");
    const QString frank = db.Scalar("SELECT Event_Unique_ID FROM Eventhistory").toString();
    // Frank's message gets the flags R and S, so no message in the store is left unread.
    QFile::rename(maildir.Path_Of(frank), maildir.Folder() + "/cur/" + frank + ":2,RS");
    // Both states of the sign: with no unread mail the check neither sets nor clears it.
    for (const bool shown : {false, true}) {
        window.panel_visible[7] = shown;
        window.panel_history.clear();
        QVERIFY(MDICheck_Email_And_Integrate_If_Needed());
        QCOMPARE(window.panel_visible.value(7), shown);
        // The status panel never showed the intake running.
        QVERIFY(!window.panel_history.value(5).contains("Integrating Emails"));
    }
    QVERIFY(dialogs.messages.isEmpty());
}

// Checks that mail under a subject marked invalid is matched by a contact address in its text.
void tst_mail_integration::an_invalid_sender_subject_finds_the_contact_in_the_text()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const qint64 jane = Add_Contact(db, "Jane", "jane@example.com");
    const qint64 first = Add_Contact(db, "First", "first@example.com");
    // NULL and empty rows stand beside the one real search text.
    db.Execute("INSERT INTO InvalidSearchStrings (Subject_Search_String) VALUES (NULL), (''), ('Web inquiry')");
    // A lead filter whose text also appears in the at_start message's subject.
    db.Execute("INSERT INTO EmailContactImports (Name_Of_Site, Search_String_On_Subject_Line) VALUES ('Leads', 'New Lead')");

    // Another address first, then the contact's: the contact's wins.
    const QString found = maildir.Deliver_Content(Message(
        "webmaster@site.example", "Web inquiry #42",
        "Sent by the form for stranger@nowhere.example.\nReply to jane@example.com please."));
    // An address at the very start of the text; the subject also holds a filter's text.
    const QString at_start = maildir.Deliver_Content(
        Message("webmaster@site.example", "New Lead - Web inquiry", "first@example.com wrote in."));
    // "@ all", "a@" and "@b" hold no address with both a name and a domain, so the text names no
    // contact and the message stays unmatched under its sender.
    const QString nobody = maildir.Deliver_Content(
        Message("webmaster@site.example", "Web inquiry #43", "No address here @ all, only a@ and @b."));
    // The sender of this one is a contact, but its subject says it is not the contact.
    const QString sender_is_contact = maildir.Deliver_Content(
        Message("jane@example.com", "Web inquiry #44", "Nothing to go by."));

    Mapi_Sign_On();
    Get_Mapi_Email();

    const QSqlRecord to_jane = db.Select_First("SELECT * FROM Eventhistory WHERE Event_Unique_ID = ?", {found});
    QCOMPARE(to_jane.value("ContactID").toLongLong(), jane);
    // The sender stored is still the form's address.
    QCOMPARE(to_jane.value("Sender").toString(), QString("webmaster@site.example"));
    QCOMPARE(to_jane.value("Event_Type").toString(), QString("Email In"));
    QCOMPARE(db.Scalar("SELECT ContactID FROM Eventhistory WHERE Event_Unique_ID = ?", {at_start}).toLongLong(), first);
    // The contact count is unchanged: the lead filter made no contact for the at_start message.
    QCOMPARE(Count(db, "SELECT count(*) FROM Contacts"), 2);  // no lead was made
    QCOMPARE(db.Scalar("SELECT Email_From FROM NewEmails WHERE Email_Unique_ID = ?", {nobody}).toString(),
             QString("webmaster@site.example"));
    // The sender is a contact, yet the invalid subject sends the message to the unmatched list.
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails WHERE Email_Unique_ID = ?", {sender_is_contact}), 1);
    // Two events: the messages for Jane and for First.
    QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 2);
}

void tst_mail_integration::delete_remote_email_data()
{
    QTest::addColumn<bool>("delete_remote");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

// Checks, with the setting on and off, whether filed messages leave the store.
void tst_mail_integration::delete_remote_email()
{
    QFETCH(bool, delete_remote);
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    Add_Contact(db, "Frank", "frank@example.com");
    db.Execute("INSERT INTO EmailContactImports (Name_Of_Site, Search_String_On_Subject_Line) VALUES ('Leads', 'New Lead')");
    maildir.Deliver("plain.eml");
    Mapi_Sign_On();
    Get_Mapi_Email();  // filed before: a duplicate next time

    // Three new messages beside the duplicate: Frank's, a lead by the filter, and a seen HTML one.
    maildir.Deliver("attachments.eml");
    maildir.Deliver_Content(Message("form@leads.example", "New Lead arrived", "Email: lead@example.com"));
    maildir.Deliver("html_only.eml", QDateTime(), true, "S");
    // Changed only after the first fetch, so the setting acts on the second fetch alone.
    Update_Settings([&](Program_Settings& s) { s.Delete_Remote_Email = delete_remote; });
    Get_Mapi_Email();

    QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 2);  // Frank's and the lead's
    // The plain message of the first fetch and the HTML one.
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 2);
    // With the setting on every message goes, the duplicate and the seen one too; with it off all
    // four stay.
    QCOMPARE(maildir.Files().size(), delete_remote ? 0 : 4);
    // The shared message set follows what the store holds.
    QCOMPARE(MAPIMessages1().MsgCount(), delete_remote ? 0 : 4);
    QVERIFY(dialogs.messages.isEmpty());
}

// Checks that a message gone between listing and reading is reported while the others are filed.
void tst_mail_integration::a_message_the_store_cannot_give_does_not_stop_the_others()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const QString first = maildir.Deliver("plain.eml");
    const QString vanishing = maildir.Deliver("base64.eml");
    const QString last = maildir.Deliver("alternative.eml");
    Update_Settings([&](Program_Settings& s) { s.Delete_Remote_Email = true; });

    Mapi_Sign_On();
    // A set of the test's own: the intake files the set it is handed.
    MAPIMessages messages;
    messages.Set_Session(&MAPISession1());
    // All messages are listed, not only the unread ones.
    messages.FetchUnreadOnly = false;
    messages.Fetch();
    // Taken away by the mail client between the fetch and the reading.
    QVERIFY(QFile::remove(maildir.Path_Of(vanishing)));
    Integrate_Mapi_Emails(messages);
    // The shared set is empty after the intake, though it was handed a set of the test's own.
    QCOMPARE(MAPIMessages1().MsgCount(), 0);

    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails WHERE Email_Unique_ID IN (?, ?)", {first, last}), 2);
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 2);
    // With the setting on, the two filed messages went; the vanished one was gone already.
    QCOMPARE(maildir.Files().size(), 0);
    QCOMPARE(dialogs.messages.size(), 1);
    // The one box names the id of the message that could not be read.
    QVERIFY(dialogs.messages.at(0).text.contains(vanishing));
}

// Checks that messages whose files cannot be stored are filed without them and stay in the store.
void tst_mail_integration::a_message_whose_attachments_cannot_be_stored_is_filed_without_them()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const qint64 frank = Add_Contact(db, "Frank", "frank@example.com");
    // Records the notices the intake sends the window, such as event rows and pending marks.
    Notice_Recorder notices;
    maildir.Deliver("plain.eml");
    const QString with_files = maildir.Deliver("attachments.eml");
    const QString unmatched_with_files = maildir.Deliver("hostile_names.eml");
    Update_Settings([&](Program_Settings& s) { s.Delete_Remote_Email = true; });
    GlobalVariables::Unmatched_List_Loaded = true;
    // The store cannot take files: where the folder should be lies a file.
    QDir(folder.Path("Attachments")).removeRecursively();
    folder.Write_File("Attachments", "not a folder");

    Mapi_Sign_On();
    Get_Mapi_Email();

    // Every message is filed, none with a file, and none says it has one.
    QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory WHERE Event_Unique_ID = ? AND Has_Attachments = 0",
                   {with_files}),
             1);
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails WHERE Email_Unique_ID = ? AND Has_Attachments = 0",
                   {unmatched_with_files}),
             1);
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 2);
    // No Attachments row at all, since no copy could be made.
    QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 0);
    QCOMPARE(Count(db, "SELECT Pending_Events_To_Read FROM Contacts WHERE ID = ?", {frank}), 1);
    QCOMPARE(notices.Event_Rows(frank).size(), 1);
    // The event row shows no clip icon, as the event has no files.
    QCOMPARE(notices.Event_Rows(frank).first().icon, QString());
    QCOMPARE(window.List_Row_Count(Main_List::Unmatched), 2);
    // Frank is marked as having an unread event.
    QCOMPARE(notices.pending_marks.value(frank), true);
    QCOMPARE(window.panel_visible.value(7), true);
    // Of the store's messages only the one filed whole goes: the others'
    // files are found nowhere else.
    QCOMPARE(maildir.Files().size(), 2);
    QVERIFY(!maildir.Path_Of(with_files).isEmpty());
    QVERIFY(!maildir.Path_Of(unmatched_with_files).isEmpty());
    // One box, one line a message, naming the attachments it was filed without.
    QCOMPARE(dialogs.messages.size(), 1);
    const QString said = dialogs.messages.first().text;
    QVERIFY2(said.startsWith("These e-mails were filed, but not all of them came whole:"), qPrintable(said));
    QVERIFY2(said.contains("Error on Downloading Attachment for frank@example.com. Attachment corrupt. Cannot make the "
                           "folder "),
             qPrintable(said));
    QVERIFY2(said.contains(QString::fromUtf8("The e-mail \"Documents for the order\" was filed without its attachments "
                                             "Präsentation Q4.pdf, Angebot für  Frank.txt. It was kept in the mail "
                                             "store.")),
             qPrintable(said));
    QVERIFY2(said.contains("The e-mail \"Odd names\" was filed without its attachments escape.txt, win.ini, "
                           "badname.txt, attachment. It was kept in the mail store."),
             qPrintable(said));
    // One error line per message whose files failed: Frank's and the unmatched one.
    QCOMPARE(said.count("Error on Downloading Attachment for "), 2);
    // A second fetch neither files those two again nor reports them again, and they stay in the
    // store.
    Get_Mapi_Email();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(maildir.Files().size(), 2);
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 2);
}

// Checks that once one attachment cannot be written the rest are not copied, and the e-mail is
// filed with what was stored.
void tst_mail_integration::an_attachment_that_cannot_be_copied_stops_the_copy_of_the_others()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const qint64 frank = Add_Contact(db, "Frank", "frank@example.com");
    // The database file must stay well under the limit, so that the limit stops the big attachment
    // and not the database.
    QVERIFY(QFileInfo(folder.Database_File()).size() < qint64(Limit) / 2);
    const QString unique = maildir.Deliver_Content(Three_Files_Message());

    // The current limits, to be put back after the fetch.
    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG rather than end the process.
    const auto old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Only the soft limit is lowered, so it can be raised again below.
    limited.rlim_cur = Limit;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    Mapi_Sign_On();
    Get_Mapi_Email();
    // The limit and the handler go back before the checks, so nothing after them is cut short.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);

    const QSqlRecord event = db.Select_First("SELECT * FROM Eventhistory WHERE Event_Unique_ID = ?", {unique});
    QCOMPARE(event.value("ContactID").toLongLong(), frank);
    // Still marked as having files: one was stored.
    QCOMPARE(event.value("Has_Attachments").toInt(), 1);
    const QList<QSqlRecord> files = db.Select("SELECT * FROM Attachments");
    QCOMPARE(files.size(), 1);
    QCOMPARE(files.at(0).value("Attachment_Final_Name").toString(), QString("small.txt"));
    QCOMPARE(files.at(0).value("Link_ID").toLongLong(), event.value("ID").toLongLong());
    QCOMPARE(Read_All(files.at(0).value("Attachment_Path_Name").toString()), QByteArray("small"));
    // Nothing of big.bin is left in the folder, and after.txt was never written.
    QCOMPARE(QDir(folder.Path("Attachments")).entryList(QDir::Files), QStringList{"small.txt"});
    QCOMPARE(dialogs.messages.size(), 1);
    const QString said = dialogs.messages.first().text;
    QVERIFY2(said.contains("Error on Downloading Attachment for frank@example.com. Attachment corrupt. Cannot write "),
             qPrintable(said));
    // Both the failed file and the one after it are named.
    QVERIFY2(said.contains("The e-mail \"Three files\" was filed without its attachments big.bin, after.txt."),
             qPrintable(said));
    // Filed: the next fetch neither files it again nor says it again.
    Get_Mapi_Email();
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 1);
}

// Checks that a message filed with only part of its files stays in the store as it came.
void tst_mail_integration::a_message_filed_without_an_attachment_stays_in_the_store()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    Add_Contact(db, "Frank", "frank@example.com");
    Update_Settings([&](Program_Settings& s) { s.Delete_Remote_Email = true; });
    maildir.Deliver("plain.eml");
    maildir.Deliver("attachments.eml");
    QVERIFY(QFileInfo(folder.Database_File()).size() < qint64(Limit) / 2);
    const QString partial = maildir.Deliver_Content(Three_Files_Message());
    const QString partial_file = maildir.Path_Of(partial);
    const QByteArray content = Read_All(partial_file);
    // How many events hold the partial message.
    const auto filed = [&] {
        return Count(db, "SELECT count(*) FROM Eventhistory WHERE Event_Unique_ID = ?", {partial});
    };
    // How many stored files belong to the partial message's event.
    const auto its_files = [&] {
        return Count(db, "SELECT count(*) FROM Attachments a JOIN Eventhistory e ON a.Link_ID = e.ID "
                         "WHERE a.Link_Database = 'E' AND e.Event_Unique_ID = ?",
                     {partial});
    };

    Mapi_Sign_On();
    {
        // The file size limit holds only inside this block, for this one fetch.
        const File_Size_Limit full(Limit);
        Get_Mapi_Email();
    }
    // Filed with the one file it could take; the store keeps it as it came,
    // while the messages filed whole leave it.
    QCOMPARE(filed(), 1);
    QCOMPARE(its_files(), 1);
    // The two files of attachments.eml and small.txt.
    QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 3);
    // plain.eml and attachments.eml were filed whole and deleted, so only the partial message
    // remains.
    QCOMPARE(maildir.Files().size(), 1);
    QCOMPARE(maildir.Path_Of(partial), partial_file);
    // The kept file holds the same bytes as before the intake.
    QCOMPARE(Read_All(partial_file), content);
    QCOMPARE(dialogs.messages.size(), 1);
    const QString said = dialogs.messages.first().text;
    QVERIFY2(said.contains("The e-mail \"Three files\" was filed without its attachments big.bin, after.txt. "
                           "It was kept in the mail store."),
             qPrintable(said));

    // Neither the next intake nor one after a restart, each able to write
    // the file now, files it again, says it again or deletes it; a message
    // new to the latter is filed and deleted as before.
    for (const bool restart : {false, true}) {
        if (restart) {
            Mail_Intake().Reset();
            Mapi_Sign_On();
        }
        // A new whole message each round: it is filed and then leaves the store, so the store's
        // count stays at 1.
        const QString whole = maildir.Deliver_Content(Message("frank@example.com", "After", "All of it."));
        Get_Mapi_Email();
        QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory WHERE Event_Unique_ID = ?", {whole}), 1);
        QCOMPARE(filed(), 1);
        // Although the file size limit is gone, the partial message gets no further files and no
        // second event.
        QCOMPARE(its_files(), 1);
        QCOMPARE(maildir.Files().size(), 1);
        QCOMPARE(maildir.Path_Of(partial), partial_file);
        QCOMPARE(dialogs.messages.size(), 1);
    }
}

// Checks the cap of 1000 attachments per e-mail and that a capped message stays in the store.
void tst_mail_integration::a_message_of_too_many_parts_files_a_thousand_and_stays_in_the_store()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    Update_Settings([&](Program_Settings& s) { s.Delete_Remote_Email = true; });
    // 1,003 parts of one "x" each: the first is the text, the others attachments.
    QFile message(Fixture_Path("mail_seeds/item-many-parts.eml"));
    QVERIFY(message.open(QIODevice::ReadOnly));
    const QString flood = maildir.Deliver_Content(message.readAll());
    const QString flood_file = maildir.Path_Of(flood);
    const QString plain = maildir.Deliver("plain.eml");

    // The second round shows that the capped message is neither filed nor reported again.
    for (int round = 0; round < 2; ++round) {
        // True when the sign-on and the fetch succeed.
        QVERIFY(Sign_On_And_Get_All_Mail());
        const QSqlRecord row = db.Select_First("SELECT * FROM NewEmails WHERE Email_Unique_ID = ?", {flood});
        QCOMPARE(row.value("Email_Message").toString(), QString("x"));
        // Exactly 1000 of the 1002 attachments are stored.
        QCOMPARE(Count(db, "SELECT count(*) FROM Attachments WHERE Link_Database = 'U' AND Link_ID = ?",
                       {row.value("ID")}),
                 1000);
        QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 2);
        // The message whole stays where its other parts are still found.
        QCOMPARE(maildir.Files().size(), 1);
        QCOMPARE(maildir.Path_Of(flood), flood_file);
        // Only one box over both rounds.
        QCOMPARE(dialogs.messages.size(), 1);
    }
    // The second round added no copies to the folder.
    QCOMPARE(QDir(Attachments_Folder()).entryList(QDir::Files).size(), 1000);
    const QString said = dialogs.messages.first().text;
    QVERIFY2(said.contains("The e-mail \"Many parts\" from flood@example.com has 1002 attachments; 2 of them were "
                           "not filed, as at most 1000 are filed for one e-mail. It was kept in the mail store."),
             qPrintable(said));
}

// Checks that a batch the database cannot store rolls back whole and leaves the store untouched.
void tst_mail_integration::a_full_disk_files_nothing_and_keeps_every_file()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const qint64 frank = Add_Contact(db, "Frank", "frank@example.com");
    // Too big for what is left of the disk: the database rolls back the whole
    // batch, the first, and the intake stops there.
    maildir.Deliver_Content(Message("nobody@example.com", "Huge", QString(2 * 1024 * 1024, QChar('x'))));
    maildir.Deliver("plain.eml");
    const QString with_files = maildir.Deliver("attachments.eml");   // Frank's, with two files
    Update_Settings([&](Program_Settings& s) { s.Delete_Remote_Email = true; });
    // The database may grow by only 40 pages more than it has now, and the intake is expected to
    // fail on the huge body.
    const int pages = db.Scalar("PRAGMA page_count").toInt();
    db.Scalar(QString("PRAGMA max_page_count = %1").arg(pages + 40));

    Mapi_Sign_On();
    Get_Mapi_Email();

    // The failure is reported in a box.
    QVERIFY(dialogs.Shown("Error on Integrating Emails: "));
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 0);
    QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {frank}), 0);
    QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 0);
    QCOMPARE(QDir(folder.Path("Attachments")).entryList(QDir::Files).size(), 0);
    // Even with the setting on, all three messages stay, as none was filed.
    QCOMPARE(maildir.Files().size(), 3);

    // With room again, the next fetch files all three whole.
    db.Scalar("PRAGMA max_page_count = 1073741823");
    Get_Mapi_Email();
    // Huge and the plain message unmatched; Frank's message is an event with its two files.
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 2);
    QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 2);
    // Each stored row points at a file that exists.
    for (const QSqlRecord& row : db.Select("SELECT Attachment_Path_Name FROM Attachments"))
        QVERIFY(QFileInfo::exists(row.value(0).toString()));
    QCOMPARE(maildir.Files().size(), 0);
    QVERIFY(maildir.Path_Of(with_files).isEmpty());
}

// Checks that a check or fetch started while a box of the intake waits starts no second intake.
void tst_mail_integration::a_check_during_an_intake_starts_no_second_one()
{
    // Without scripted dialogs the boxes reach the handler set below.
    Test_Program_Folder folder;
    Test_Maildir maildir;
    Test_Clock clock;
    Recording_Main_Window window;
    Database db = folder.Db();
    maildir.Deliver("hostile_names.eml");
    maildir.Deliver("plain.eml");
    // A file already there under a name of hostile_names.eml's files; then the folder itself is
    // replaced by a file so that no copy can be made and a box comes up.
    folder.Write_File("Attachments/escape.txt", "taken");
    QDir(folder.Path("Attachments")).removeRecursively();
    folder.Write_File("Attachments", "not a folder");
    int nested = 0;
    // The box that says what was filed without its files waits for the user; a tab click comes meanwhile.
    Set_Message_Box_Handler([&](const QString&, int, const QString&) {
        ++nested;
        // A tab click's check and a full fetch, both tried while the intake's box is up.
        MDICheck_Email_And_Integrate_If_Needed();
        Sign_On_And_Get_All_Mail();
        return int(vbOK);
    });
    Mapi_Sign_On();
    Get_Mapi_Email();
    Set_Message_Box_Handler({});
    // The box came at least once.
    QVERIFY(nested >= 1);
    // Still two rows: the calls from within the box filed nothing twice.
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 2);
    // No intake is left marked as running afterwards.
    QVERIFY(!Mail_Intake_Running());
}

// The batch's commit lets the window work: the contact whose e-mail it
// filed, or the unmatched e-mail it filed, deleted meanwhile takes the
// e-mail's files with it; none is left in the store without its row, and
// the unmatched list does not show the e-mail that went.
void tst_mail_integration::a_row_deleted_while_its_batch_commits_leaves_no_file_nor_list_row_data()
{
    QTest::addColumn<bool>("of_a_contact");
    QTest::newRow("the contact of the e-mail") << true;
    QTest::newRow("the unmatched e-mail") << false;
}

// Checks that a delete during the batch's commit leaves neither files nor list rows behind.
void tst_mail_integration::a_row_deleted_while_its_batch_commits_leaves_no_file_nor_list_row()
{
    QFETCH(bool, of_a_contact);
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    GlobalVariables::Unmatched_List_Loaded = true;
    // Frank exists only for the contact row; otherwise the e-mail stays unmatched and 0 goes
    // unused.
    const qint64 frank = of_a_contact ? Add_Contact(db, "Frank", "frank@example.com") : 0;
    const QString unique = maildir.Deliver("attachments.eml");
    bool deleted = false;
    // Called at each wait of the intake, while the window handles its events.
    Set_Wait_Observer([&] {
        // The user's delete, once the batch's rows can be seen: what uses
        // the connection waits for the commit under way.
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                // Runs once, and only when the batch's Attachments rows are visible.
                if (deleted || Count(db, "SELECT count(*) FROM Attachments") == 0)
                    return;
                deleted = true;
                if (of_a_contact)
                    Delete_Contact_Records(frank);
                else
                    Delete_Unmatched_Email(unique, Received(maildir, unique));
            },
            Qt::QueuedConnection);
    });
    Mapi_Sign_On();
    Get_Mapi_Email();
    Set_Wait_Observer({});
    // The delete did run during the fetch.
    QVERIFY(deleted);
    QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 0);
    // Hidden entries count too, so no left-over copy in a hidden folder escapes the check.
    QCOMPARE(QDir(folder.Path("Attachments")).entryList(QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(window.List_Row_Count(Main_List::Unmatched), 0);
}

// A lead whose new contact is gone before its event is written (a trigger
// stands in for whatever took it): the history's box waits until the intake's
// transaction has ended, and what the user does while it is up is kept,
// though that lead's filing is rolled back.
void tst_mail_integration::no_box_waits_inside_the_intakes_transaction()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    db.Insert("INSERT INTO EmailContactImports (Name_Of_Site, Search_String_On_Subject_Line) "
              "VALUES ('Leads', 'Lead:')");
    // Deletes each new contact at once unless it is named Typed; IS NOT also holds where FirstName
    // is NULL. So the lead's new contact is gone before its event.
    db.Execute("CREATE TRIGGER gone AFTER INSERT ON Contacts WHEN NEW.FirstName IS NOT 'Typed' "
               "BEGIN DELETE FROM Contacts WHERE ID = NEW.ID; END");
    // A lead by the 'Lead:' filter, then an ordinary unmatched message.
    maildir.Deliver_Content(Message("leads@example.com", "Lead: a buyer", "Name: Bo"));
    maildir.Deliver_Content(Message("zed@example.com", "Hello", "text"));
    QList<bool> open_while_shown;
    // For each box: whether a transaction is open while it is shown, and a contact added as the
    // user might add one.
    dialogs.while_shown = [&](const Shown_Message&) {
        open_while_shown << Database::Transaction_Open_Here();
        Add_Contact(db, "Typed", "typed@example.com");
    };
    Mapi_Sign_On();
    Get_Mapi_Email();
    QVERIFY2(dialogs.Shown("Event history was not added to non-existent contact #: "),
             qPrintable(dialogs.Texts().join("\n")));
    QVERIFY(dialogs.Shown("These e-mails could not be filed; they stay in the mail store:"));
    // No box was shown inside a transaction.
    QCOMPARE(open_while_shown, QList<bool>(dialogs.messages.size(), false));
    // Each box's contact was kept: one per box shown.
    QCOMPARE(Count(db, "SELECT count(*) FROM Contacts WHERE FirstName = 'Typed'"), int(dialogs.messages.size()));
    // The lead's filing was rolled back.
    QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 0);
    // zed's message was filed all the same.
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 1);
}

// Checks that a missing store is reported once and a later fetch works.
void tst_mail_integration::a_store_that_cannot_be_read_is_reported_and_the_program_goes_on()
{
    Test_Program_Folder folder;
    Test_Clock clock;
    Scripted_Dialogs dialogs;
    QTemporaryDir dir;
    // The store's place is taken from MAILDIR here, set to a folder that does not exist.
    qputenv("MAILDIR", QFile::encodeName(dir.filePath("missing")));
    // The fetch fails and says so in a box.
    QVERIFY(!Sign_On_And_Get_All_Mail());
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.Shown("Error on Get eMail: There is no mail store at "));
    // No session was opened.
    QCOMPARE(MAPISession1().SessionID(), 0);
    // The tab click's check stays silent.
    QVERIFY(!MDICheck_Email_And_Integrate_If_Needed());
    QCOMPARE(dialogs.messages.size(), 1);
    // MAILDIR is cleared before the test's own store is made.
    qunsetenv("MAILDIR");

    Test_Maildir maildir;
    maildir.Deliver("plain.eml");
    QVERIFY(Sign_On_And_Get_All_Mail());
    Database db = folder.Db();
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 1);
}

// Rows of what the status panel says after a fetch, depending on what was filed before and what
// the database refuses.
void tst_mail_integration::get_email_says_what_it_filed_data()
{
    QTest::addColumn<QStringList>("before");    // filed by an earlier Get eMail
    QTest::addColumn<QStringList>("delivered");
    QTest::addColumn<bool>("refused");   // the database refuses "Financing" and "Test drive"
    QTest::addColumn<QString>("said");
    QTest::newRow("empty store") << QStringList() << QStringList() << false << "No new e-mail was found.";
    QTest::newRow("all filed before") << QStringList({"plain.eml", "base64.eml"}) << QStringList() << false
                                      << "No new e-mail was found.";
    QTest::newRow("one") << QStringList({"plain.eml"}) << QStringList({"base64.eml"}) << false
                         << "1 new e-mail was filed.";
    QTest::newRow("three") << QStringList() << QStringList({"plain.eml", "base64.eml", "alternative.eml"}) << false
                           << "3 new e-mails were filed.";
    // The database refuses base64.eml, whose subject is Financing, and files plain.eml.
    QTest::newRow("one left") << QStringList() << QStringList({"plain.eml", "base64.eml"}) << true
                              << "1 new e-mail was filed. 1 could not be filed and stays in the mail store.";
    // Both are refused: two found, none filed.
    QTest::newRow("none filed") << QStringList() << QStringList({"base64.eml", "alternative.eml"}) << true
                                << "2 new e-mails were found, but they could not be filed; they stay in the mail store.";
}

// Checks the status text of each fetch and when the new-mail sign shows.
void tst_mail_integration::get_email_says_what_it_filed()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, delivered);
    QFETCH(bool, refused);
    QFETCH(QString, said);
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    Add_Contact(db, "Frank", "frank@example.com");
    for (const QString& fixture : before)
        maildir.Deliver(fixture);
    QVERIFY(Sign_On_And_Get_All_Mail());
    // The first fetch's text, by how many messages it filed.
    QCOMPARE(window.panels.value(1), QString(before.isEmpty() ? "No new e-mail was found."
                                                              : before.size() == 1 ? "1 new e-mail was filed."
                                                                                   : "2 new e-mails were filed."));
    for (const QString& fixture : delivered)
        maildir.Deliver(fixture);
    // From here on inserts into NewEmails with either subject are aborted.
    if (refused)
        db.Execute("CREATE TRIGGER refuse BEFORE INSERT ON NewEmails "
                   "WHEN NEW.Email_Subject IN ('Financing', 'Test drive') BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Cleared so the second fetch's text and sign come from it alone.
    window.panels.remove(1);
    window.panel_visible.remove(7);
    QVERIFY(Sign_On_And_Get_All_Mail());
    QCOMPARE(window.panels.value(1), said);
    // The sign shows when new mail was filed.
    QCOMPARE(window.panel_visible.value(7), said.contains("filed."));

    // The fetch of the start-up says nothing there: its window has its own.
    window.panels.remove(1);
    // With false, the fetch writes nothing into panel 1.
    QVERIFY(Sign_On_And_Get_All_Mail(false));
    QVERIFY(!window.panels.contains(1));
}

// Checks deleting messages from the store by their unique id.
void tst_mail_integration::deleting_a_stored_message_by_id()
{
    Test_Program_Folder folder;
    Test_Maildir maildir;
    Test_Clock clock;
    Scripted_Dialogs dialogs;
    const QString first = maildir.Deliver("plain.eml");
    const QString second = maildir.Deliver("base64.eml", QDateTime(), true, "S");
    MAPISession1().SignOff();
    // Signed off, the delete leaves both files.
    Delete_Mapi_Message(first);  // no session: the store is not reached
    QCOMPARE(maildir.Files().size(), 2);
    Mapi_Sign_On();
    // An id that is not in the store is passed over without a box.
    Delete_Mapi_Message("no such id");
    // A seen message is deleted like any other.
    Delete_Mapi_Message(second);
    QCOMPARE(maildir.Files().size(), 1);
    QVERIFY(!maildir.Path_Of(first).isEmpty());
    QVERIFY(dialogs.messages.isEmpty());
}

// Every delete that takes a message's rows and then its copy in the store
// lets the window handle its events in between (commits, the store's listing):
// a tab click then checks the unread mail. What is being deleted must not come
// back as new mail; what really is new is filed.
void tst_mail_integration::a_message_being_deleted_is_never_filed_again_data()
{
    QTest::addColumn<QString>("removal");
    QTest::addColumn<bool>("of_a_contact");   // the messages are events of Ann
    QTest::addColumn<int>("deleted");         // of the three, how many go
    QTest::newRow("delete all unmatched") << "all" << false << 3;
    QTest::newRow("delete one unmatched") << "one" << false << 1;
    QTest::newRow("delete a sender's unmatched") << "sender" << false << 3;
    QTest::newRow("erase a contact's history") << "erase" << true << 3;
    QTest::newRow("delete a contact") << "contact" << true << 3;
    QTest::newRow("delete an event") << "event" << true << 1;
}

void tst_mail_integration::a_message_being_deleted_is_never_filed_again()
{
    QFETCH(QString, removal);
    QFETCH(bool, of_a_contact);
    QFETCH(int, deleted);
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const qint64 ann = of_a_contact ? Add_Contact(db, "Ann", "ann@example.com") : 0;
    QStringList ids;
    // Three messages from Ann: events when she is a contact, unmatched otherwise.
    for (const char* subject : {"One", "Two", "Three"})
        ids << maildir.Deliver_Content(Message("ann@example.com", subject, "text"));
    Mapi_Sign_On();
    // True when the fetch succeeds.
    QVERIFY(Get_Mapi_Email());
    const QString table = of_a_contact ? "Eventhistory" : "NewEmails";
    const QString id_column = of_a_contact ? "Event_Unique_ID" : "Email_Unique_ID";
    QCOMPARE(Count(db, "SELECT count(*) FROM " + table), 3);

    // The tab click's check, asked for whenever events are handled during the
    // delete. A new e-mail from another sender has come: the store changed,
    // so the delete's look into it lets the window handle its events.
    const QString arrived = maildir.Deliver_Content(Message("zed@example.com", "New", "new"));
    int checks = 0;
    // An interval of 0 fires whenever the event loop runs, so each time the delete lets the window
    // work a check runs.
    QTimer tab_clicks;
    tab_clicks.setInterval(0);
    QObject::connect(&tab_clicks, &QTimer::timeout, [&] {
        ++checks;
        MDICheck_Email_And_Integrate_If_Needed();
    });
    tab_clicks.start();
    // The first filed row by ID, for the deletes of one row.
    const QString first_id = db.Scalar("SELECT " + id_column + " FROM " + table + " ORDER BY ID").toString();
    if (removal == "all")
        Delete_All_Unmatched_Emails();
    else if (removal == "one")
        Delete_Unmatched_Email(first_id,
                               db.Scalar("SELECT Email_Received_Date FROM NewEmails ORDER BY ID").toDateTime());
    else if (removal == "sender")
        Delete_Unmatched_Emails_From("ann@example.com");
    else if (removal == "erase")
        Erase_Contact_History(ann);
    else if (removal == "contact")
        Delete_Contact_Records(ann);
    else
        QVERIFY(Delete_Event_History(db.Scalar("SELECT ID FROM Eventhistory ORDER BY ID").toLongLong()));
    tab_clicks.stop();
    QVERIFY2(checks >= 1, "no check of the mail ran during the delete");

    // The one first row, or all three ids.
    const QStringList gone = deleted == 1 ? QStringList{first_id} : ids;
    for (const QString& id : gone) {
        QVERIFY2(maildir.Path_Of(id).isEmpty(), qPrintable(id + " is still in the store"));
        QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails WHERE Email_Unique_ID = ?", {id}), 0);
        QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory WHERE Event_Unique_ID = ?", {id}), 0);
    }
    // What is left of the three, e.g. deleting one leaves 2 rows.
    QCOMPARE(Count(db, "SELECT count(*) FROM " + table + " WHERE " + id_column + " <> ?", {arrived}), 3 - deleted);
    // The same remainder plus the arrived message, e.g. 2 + 1 = 3 files.
    QCOMPARE(maildir.Files().size(), 3 - deleted + 1);
    // The new e-mail was filed while the delete waited, and stays.
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails WHERE Email_Unique_ID = ?", {arrived}), 1);
    QVERIFY(!maildir.Path_Of(arrived).isEmpty());
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));
}

// Checks that two files of one name take numbers in turn, and that the file already there stays.
void tst_mail_integration::two_files_of_one_name_take_numbers_in_turn()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    folder.Write_File("Attachments/same.txt", "there before");
    // Two parts named same.txt, holding "one" and "two".
    maildir.Deliver_Content("From: a@example.com\nSubject: twins\nMIME-Version: 1.0\n"
                            "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nhi\n"
                            "--b\nContent-Disposition: attachment; filename=same.txt\n\none\n"
                            "--b\nContent-Disposition: attachment; filename=same.txt\n\ntwo\n--b--\n");
    Mapi_Sign_On();
    Get_Mapi_Email();
    QStringList stored;
    for (const QSqlRecord& row : db.Select("SELECT * FROM Attachments ORDER BY rowid")) {
        stored << QFileInfo(row.value("Attachment_Path_Name").toString()).fileName();
        QCOMPARE(row.value("Attachment_Final_Name").toString(), QString("same.txt"));
    }
    // The first copy takes 1, the second 2, because same.txt is taken already.
    QCOMPARE(stored, QStringList({"1same.txt", "2same.txt"}));
    QCOMPARE(Read_All(folder.Path("Attachments/2same.txt")), QByteArray("two"));
    // The file there before keeps its content.
    QCOMPARE(Read_All(folder.Path("Attachments/same.txt")), QByteArray("there before"));
}

namespace {

// The store's folders last changed an hour ago: their listing is trusted
// and kept until they change again.
void Age_Folders(const Test_Maildir& maildir)
{
    // Both the access and modification times of new/ and cur/ are set an hour back, so the
    // folder's next change gives it a time other than the one last seen.
    for (const char* sub : {"/new", "/cur"}) {
        const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
        // Whole seconds, nanoseconds 0, the first entry the access time and the second the
        // modification time.
        const timespec times[2] = {{old.toSecsSinceEpoch(), 0}, {old.toSecsSinceEpoch(), 0}};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(maildir.Folder() + sub).constData(), times, 0), 0);
    }
}

// A read message's name under cur/: info ":2," with the flag S.
QString Seen_Name(const QString& unique)
{
    return "/cur/" + unique + ":2,S";
}

} // namespace

// Checks that the unread check sees messages moved, marked read or unread, and new.
void tst_mail_integration::the_unread_check_sees_what_changed_in_the_store()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    const QString first = maildir.Deliver("plain.eml", QDateTime(), true, "S");
    const QString moving = maildir.Deliver("base64.eml");
    Mapi_Sign_On();
    Get_Mapi_Email();
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 2);
    // The sign is cleared first, so what it shows afterwards is the check's own doing.
    const auto check = [&] {
        window.panel_visible.clear();
        QVERIFY(MDICheck_Email_And_Integrate_If_Needed());
    };
    // The shared set's ids, read by moving MsgIndex over every entry.
    const auto unread = [] {
        QStringList ids;
        for (int i = 0; i < MAPIMessages1().MsgCount(); ++i) {
            MAPIMessages1().MsgIndex = i;
            ids << MAPIMessages1().MsgID();
        }
        return ids;
    };

    // Moved from new/ to cur/, still unread: found where it went, and readable there.
    Age_Folders(maildir);
    // The check after ageing takes the folders' listing; the check after the change must notice
    // the new time.
    check();
    QCOMPARE(unread(), QStringList{moving});
    // Into cur/ with no flags: still unread.
    QVERIFY(QFile::rename(maildir.Path_Of(moving), maildir.Folder() + "/cur/" + moving + ":2,"));
    check();
    QCOMPARE(unread(), QStringList{moving});
    MAPIMessages1().MsgIndex = 0;
    // The message is readable where it went: its subject comes from the moved file.
    QCOMPARE(MAPIMessages1().MsgSubject(), QString("Financing"));
    // Unread, though filed before: the sign shows.
    QCOMPARE(window.panel_visible.value(7), true);

    // Marked read by the mail client: no unread mail, the sign left as it is.
    Age_Folders(maildir);
    check();
    // Now flagged S: read.
    QVERIFY(QFile::rename(maildir.Path_Of(moving), maildir.Folder() + Seen_Name(moving)));
    check();
    QCOMPARE(unread(), QStringList{});
    // With nothing unread the check leaves the sign untouched, here absent.
    QVERIFY(!window.panel_visible.contains(7));

    // Marked unread again: the flags changed, so it is unread mail again.
    Age_Folders(maildir);
    check();
    // Flag F without S: unread again.
    QVERIFY(QFile::rename(maildir.Path_Of(first), maildir.Folder() + "/cur/" + first + ":2,F"));
    check();
    QCOMPARE(unread(), QStringList{first});
    QCOMPARE(window.panel_visible.value(7), true);

    // One that arrived is found and filed.
    Age_Folders(maildir);
    check();
    // Delivered with the current time, after the folders were aged.
    const QString arrived = maildir.Deliver("alternative.eml", QDateTime::currentDateTime());
    check();
    // The first message and the new one.
    QCOMPARE(unread(), (QStringList{first, arrived}));
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails WHERE Email_Unique_ID = ?", {arrived}), 1);
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 3);
    QVERIFY(dialogs.messages.isEmpty());
}

// Checks that a new file time or another time zone does not make filed messages look new.
void tst_mail_integration::a_message_is_filed_once_whatever_its_file_time_or_the_zone()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    Add_Contact(db, "Frank", "frank@example.com");
    const QString unmatched = maildir.Deliver("plain.eml");
    const QString with_files = maildir.Deliver("attachments.eml");
    Mapi_Sign_On();
    Get_Mapi_Email();
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 1);
    QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 1);
    QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 2);

    // A restored store gives its files new times; a laptop travels to another zone.
    for (const QString& unique : {unmatched, with_files}) {
        QFile file(maildir.Path_Of(unique));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The file time changes, and with it the time the received date is taken from; the message
        // must still count as filed.
        QVERIFY(file.setFileTime(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5)), QFileDevice::FileModificationTime));
    }
    Get_Mapi_Email();
    // The zone is kept to be put back after the fetch.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "America/New_York");
    // tzset makes the C library take up the new TZ.
    tzset();
    Get_Mapi_Email();
    qputenv("TZ", zone);
    tzset();

    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 1);
    QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 1);
    QCOMPARE(Count(db, "SELECT count(*) FROM Attachments"), 2);
    QCOMPARE(QDir(folder.Path("Attachments")).entryList(QDir::Files).size(), 2);
    // Counted only once, in the first fetch.
    QCOMPARE(db.Scalar("SELECT NumOfEvents FROM Stats WHERE Event = 'Added to Unmatched'").toInt(), 1);
    // An id never filed is new; the filed ones are not.
    QVERIFY(Is_New_Email("not filed"));
    QVERIFY(!Is_New_Email(unmatched));
    QVERIFY(!Is_New_Email(with_files));
}

// Checks the report of a truncated attachment and of senders with no address.
void tst_mail_integration::a_truncated_attachment_and_a_sender_without_address_are_said()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    Add_Contact(db, "Frank", "frank@example.com");
    // The message ends inside its second attachment.
    maildir.Deliver_Content("From: Frank <frank@example.com>\nSubject: Photos\nMIME-Version: 1.0\n"
                            "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nSee both.\n"
                            "--b\nContent-Type: text/plain; name=whole.txt\nContent-Disposition: attachment; "
                            "filename=whole.txt\n\nall of it\n"
                            "--b\nContent-Type: image/jpeg\nContent-Disposition: attachment; filename=car.jpg\n"
                            "Content-Transfer-Encoding: base64\n\nSGVsbG8gV29ybGQh\nSGVs");
    // A From line with a name and no address.
    const QString nameless = maildir.Deliver_Content("From: Sales Team\nSubject: Our offer\n\nbuy now\n");
    // A From line with an empty address.
    const QString empty = maildir.Deliver_Content("From: <>\nSubject: Bounce\n\nreturned\n");
    const QString fine = maildir.Deliver("plain.eml");
    Mapi_Sign_On();
    Get_Mapi_Email();

    const QSqlRecord event = db.Select_First("SELECT * FROM Eventhistory");
    QCOMPARE(event.value("EventSubject").toString(), QString("Photos"));
    const QList<QSqlRecord> files = db.Select("SELECT * FROM Attachments ORDER BY rowid");
    QCOMPARE(files.size(), 2);
    QCOMPARE(Read_All(files.at(0).value("Attachment_Path_Name").toString()), QByteArray("all of it"));
    // The truncated attachment is stored with what could be decoded of it.
    QCOMPARE(Read_All(files.at(1).value("Attachment_Path_Name").toString()), QByteArray("Hello World!Hel"));
    // Filed with an empty sender.
    QCOMPARE(db.Scalar("SELECT Email_From FROM NewEmails WHERE Email_Unique_ID = ?", {empty}).toString(), QString(""));
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails WHERE Email_Unique_ID IN (?, ?, ?)", {nameless, empty, fine}),
             3);

    QCOMPARE(dialogs.messages.size(), 1);
    const QString said = dialogs.messages.first().text;
    QVERIFY2(said.contains("The attachment car.jpg of the e-mail \"Photos\" from frank@example.com is incomplete"),
             qPrintable(said));
    // The whole attachment is not mentioned.
    QVERIFY(!said.contains("whole.txt"));
    QVERIFY2(said.contains("The e-mail \"Our offer\" has no valid sender address (From: Sales Team)"), qPrintable(said));
    QVERIFY2(said.contains("The e-mail \"Bounce\" has no valid sender address (From: <>); it was filed without a sender."),
             qPrintable(said));
    // The flawless message is not mentioned either.
    QVERIFY(!said.contains("Question about the blue sedan"));
    // Said once: the next fetch files nothing and says nothing.
    Get_Mapi_Email();
    QCOMPARE(dialogs.messages.size(), 1);
}

// Rows of messages from outside, each with its expected sender, name, subject, text, stored files
// and box.
void tst_mail_integration::mail_from_outside_is_filed_once_as_it_came_data()
{
    QTest::addColumn<QString>("fixture");     // under the fixtures folder
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("files");   // the stored copies' contents
    QTest::addColumn<QString>("note");        // what the box says of it; %1 its id
    // The whole text becomes the message, with no sender or subject.
    QTest::newRow("no header block")
        << "maildir/no_headers.eml" << "" << "" << ""
        << "Send Ppp mailing list submissions to\r\n\tppp@lists.example.org\r\n\r\nTo subscribe or unsubscribe, "
           "visit\r\n\thttps://lists.example.org/mailman/listinfo/ppp\r\n"
        << QStringList()
        << "The message %1 in the mail store has no header lines; it was filed without a sender or subject, its "
           "whole text as the message.";
    QTest::newRow("a type without subtype")
        << "maildir/no_subtype.eml" << "karl@example.de" << "Karl Kunde" << "Preisanfrage"
        << QString::fromUtf8("Grüße aus Köln,\r\nwas kostet der Kombi?\r\n") << QStringList() << "";
    QTest::newRow("no blank line after the headers")
        << "maildir/no_blank_line.eml" << "lena@example.com" << "Lena Lang" << "Call me back"
        << "Please call me back tomorrow morning.\r\nMy number is 555-0100.\r\n" << QStringList() << "";
    QTest::newRow("a name with an empty address")
        << "maildir/empty_address.eml" << "" << "Mail Delivery System" << "Undelivered Mail Returned to Sender"
        << "This is the mail system at host mx.example.net.\r\nI'm sorry to have to inform you that your message "
           "could not be delivered.\r\n"
        << QStringList()
        << "The e-mail \"Undelivered Mail Returned to Sender\" has no valid sender address (From: Mail Delivery "
           "System <>); it was filed without a sender.";
    // The quoted local part is kept, quotes and all, both as the address and as the name.
    QTest::newRow("a quoted local part")
        << "maildir/quoted_local_part.eml" << "\"System Administrator\"@example.com"
        << "\"System Administrator\"@example.com" << "Mailbox quota" << "Your mailbox is almost full.\r\n"
        << QStringList() << "";
    // The attached messages are stored as files; the sender has an empty address.
    QTest::newRow("attached messages")
        << "maildir/attached_messages.eml" << "" << "Mail Delivery System" << "Returned mail" << "Two messages were returned."
        << QStringList({"Message removed",
                        "From: sales@dealer.example\r\nTo: mia@example.com\r\nSubject: Your offer\r\nMIME-Version: "
                        "1.0\r\nContent-Type: multipart/alternative; boundary=\"inner\"\r\n\r\n--inner\r\n"
                        "Content-Type: text/plain\r\n\r\nThe offer, as promised."})
        << "The e-mail \"Returned mail\" has no valid sender address (From: Mail Delivery System <>); it was filed "
           "without a sender.";
    QTest::newRow("a NUL in the text")
        << "mail_seeds/item-nul-text.eml" << "form@dealer.example" << "Web Form" << "Website lead"
        << "Name: Ann Lee (form)\r\nCity: Dallas\r\nPhone: 555 0100\r\n" << QStringList() << "";
    QTest::newRow("a digest's messages, CR LF")
        << "mail_seeds/item-digest.eml" << "list@example.org" << "List" << "Digest of the week"
        << "Two messages this week."
        << QStringList({"From: Bob Buyer <bob@example.com>\r\nSubject: First question\r\n\r\nIs the blue sedan "
                        "still there?",
                        "From: Cleo <cleo@example.com>\r\nSubject: Second question\r\n\r\nWhat does it cost?"
                        "\r\n\r\nCleo"})
        << "";
    QTest::newRow("attached messages without a blank line")
        << "mail_seeds/item-attached-no-blank-line.eml" << "returns@example.org" << "Returns" << "Two returned" << ""
        << QStringList({"From: dana@example.com\nSubject: Trade-in\nMy trade-in is a 2019 wagon.\nIt runs well.",
                        "From: eli@example.com\nSubject: Test drive\nCan I come on Saturday?\nEli"})
        << "";
    // Only Content fields, and no From line.
    QTest::newRow("Content fields only")
        << "mail_seeds/item-content-fields-only.eml" << "" << "" << "" << "Hello from the form."
        << QStringList({"The note."})
        << "The e-mail (no subject) has no valid sender address (it has no From line); it was filed without a "
           "sender.";
}

// Checks that each message from outside is filed once, as it came, with the box the row expects.
void tst_mail_integration::mail_from_outside_is_filed_once_as_it_came()
{
    QFETCH(QString, fixture);
    QFETCH(QString, from);
    QFETCH(QString, name);
    QFETCH(QString, subject);
    QFETCH(QString, text);
    QFETCH(QStringList, files);
    QFETCH(QString, note);
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    // A contact without an address takes no mail that has none.
    db.Execute("INSERT INTO Contacts (FirstName, LastName, Email) VALUES ('No', 'Address', '')");
    QFile message(Fixture_Path(fixture));
    QVERIFY(message.open(QIODevice::ReadOnly));
    const QString unique = maildir.Deliver_Content(message.readAll());
    QVERIFY(Sign_On_And_Get_All_Mail());
    // One message filed.
    QCOMPARE(window.panels.value(1), QString("1 new e-mail was filed."));

    const QSqlRecord row = db.Select_First("SELECT * FROM NewEmails WHERE Email_Unique_ID = ?", {unique});
    QVERIFY(!row.isEmpty());
    QCOMPARE(row.value("Email_From").toString(), from);
    QCOMPARE(row.value("Email_From_Name").toString(), name);
    QCOMPARE(row.value("Email_Subject").toString(), subject);
    QCOMPARE(row.value("Email_Message").toString(), text);
    // Has_Attachments is set exactly when files were expected.
    QCOMPARE(row.value("Has_Attachments").toBool(), !files.isEmpty());
    QStringList stored;
    // The stored copies' contents, in the order of the message's parts.
    for (const QSqlRecord& file : db.Select("SELECT Attachment_Path_Name FROM Attachments WHERE Link_ID = ? AND "
                                            "Link_Database = 'U' ORDER BY rowid",
                                            {row.value("ID")}))
        stored << QString::fromUtf8(Read_All(file.value(0).toString()));
    QCOMPARE(stored, files);
    QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory"), 0);
    if (note.isEmpty()) {
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));
    } else {
        QCOMPARE(dialogs.messages.size(), 1);
        // The note is the box's last paragraph, after a blank CR LF line, with the message's id in
        // place of %1.
        QVERIFY2(dialogs.messages.first().text.endsWith("\r\n\r\n" + note.arg(unique)),
                 qPrintable(dialogs.messages.first().text));
    }

    // Filed once: the next fetch neither files nor says anything.
    QVERIFY(Sign_On_And_Get_All_Mail());
    QCOMPARE(window.panels.value(1), QString("No new e-mail was found."));
    QCOMPARE(Count(db, "SELECT count(*) FROM NewEmails"), 1);
    // No new box: the one from the first fetch stays the only one.
    QCOMPARE(dialogs.messages.size(), note.isEmpty() ? 0 : 1);
}

// Checks copies left in .incoming by an intake that was killed.
void tst_mail_integration::copies_left_waiting_by_a_killed_intake_are_finished_or_dropped()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    // Left by an intake killed after its batch was stored (the row is there)
    // and by one killed before (no row).
    const QString stored = folder.Path("Attachments/offer.pdf");
    // A row already points at the final path, while the copy still waits in .incoming.
    db.Execute("INSERT INTO Attachments (Link_ID, Link_Database, Attachment_Path_Name, Attachment_Final_Name) "
               "VALUES (1, 'U', ?, 'offer.pdf')",
               {stored});
    folder.Write_File("Attachments/.incoming/offer.pdf", "stored");
    folder.Write_File("Attachments/.incoming/lost.pdf", "never stored");
    maildir.Deliver("plain.eml");
    Mapi_Sign_On();
    Get_Mapi_Email();
    // The copy with a row is moved to where its row points.
    QCOMPARE(Read_All(stored), QByteArray("stored"));
    // The copy with no row is dropped, not moved in.
    QVERIFY(!QFileInfo::exists(folder.Path("Attachments/lost.pdf")));
    // The waiting folder is gone once it is empty.
    QVERIFY(!QFileInfo::exists(folder.Path("Attachments/.incoming")));
    QCOMPARE(QDir(folder.Path("Attachments")).entryList(QDir::Files), QStringList{"offer.pdf"});
}

// Rows: a text, the 1-based position of its '@', and the address found around it.
void tst_mail_integration::addresses_in_a_text_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("address");
    // The '@' is the 5th character.
    QTest::newRow("start of text") << "jane@example.com wrote" << 5 << "jane@example.com";
    // The '@' is the 17th character; the address runs to the end of the text.
    QTest::newRow("end of text") << "mail to: a.b-c_d@x.example" << 17 << "a.b-c_d@x.example";
    // The angle brackets are left out.
    QTest::newRow("brackets") << "<bob@example.org>" << 5 << "bob@example.org";
    // A '@' between blanks gives only "@".
    QTest::newRow("alone") << "a @ b" << 3 << "@";
}

void tst_mail_integration::addresses_in_a_text()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, address);
    QCOMPARE(Extract_Email_Address(text, position), address);
}

namespace {

// Text of n distinct addresses that belong to no contact, blank-separated.
QString Strangers(int n)
{
    QString text;
    // Room for about 24 characters per address, enough for the shorter ones.
    text.reserve(n * 24);
    for (int i = 0; i < n; ++i)
        text += QString("visitor%1@site.example ").arg(i);
    return text;
}

} // namespace

// Rows of texts and the contact the body look-up should find in each.
void tst_mail_integration::the_first_contact_address_of_a_text_wins_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");   // first name of the contact found; empty: none
    // Ann is stored first (the smaller ID), Bob after her, and Ann a second time.
    QTest::newRow("the first in the text, not the first stored") << "bob@example.com, ann@example.com" << "Bob";
    // The case of the address in the text does not matter.
    QTest::newRow("other letters than stored") << "write to BOB@Example.COM" << "Bob";
    // The lower ID wins among contacts of one address.
    QTest::newRow("an address stored twice: the first stored") << "ann@example.com" << "Ann";
    // Repeats of one address, in any case, do not keep the look-up from Bob.
    QTest::newRow("repeated, then another") << "x@y.example x@y.example X@Y.example bob@example.com" << "Bob";
    // None of these has both a name and a domain.
    QTest::newRow("no name or no domain is no address") << "@example.com bob@ @ a@@b" << "";
    QTest::newRow("none of them a contact's") << Strangers(10) << "";
    // Ann comes after two full shares and 5 more, so she is found in the third.
    QTest::newRow("in a later share") << Strangers(Body_Addresses_Per_Look_Up * 2 + 5) + "ann@example.com bob@example.com"
                                      << "Ann";
    // Bob is the last address of the first share and Ann the first of the second: Bob is earlier
    // in the text, so he wins.
    QTest::newRow("the last of a share before the first of the next")
        << Strangers(Body_Addresses_Per_Look_Up - 1) + "bob@example.com ann@example.com" << "Bob";
    // Three shares' worth of one stranger before Bob: he is still found.
    QTest::newRow("repeats of one stranger fill shares")
        << QString("a@b.example ").repeated(Body_Addresses_Per_Look_Up * 3) + "bob@example.com" << "Bob";
}

void tst_mail_integration::the_first_contact_address_of_a_text_wins()
{
    QFETCH(QString, text);
    QFETCH(QString, found);
    Test_Program_Folder folder;
    Database db = folder.Db();
    const qint64 ann = Add_Contact(db, "Ann", "ann@example.com");
    const qint64 bob = Add_Contact(db, "Bob", "bob@example.com");
    Add_Contact(db, "Ann again", "Ann@example.com");
    // 0 when the text names no contact.
    QCOMPARE(Find_Contact_From_Body_Addresses(text), found == "Ann" ? ann : found == "Bob" ? bob : 0);
}

// A web form's text of 250,000 addresses, the contact's the last: the window
// handles its events at least once a share of the text's addresses.
void tst_mail_integration::a_text_of_many_addresses_lets_the_window_work()
{
    // Checks that a long look-up lets the window handle its events between shares.
    constexpr int Addresses = 250000;
    Test_Program_Folder folder;
    Database db = folder.Db();
    {
        // One transaction for the 1000 inserts, so filling is quick.
        Database_Transaction fill(db);
        for (int i = 0; i < 1000; ++i)
            Add_Contact(db, QString("Known%1").arg(i), QString("known%1@dealer.example").arg(i));
        fill.Commit();
    }
    const qint64 last = Add_Contact(db, "Last", "last@dealer.example");
    // The contact's address, in other letters, is last of 250,000 addresses.
    const QString text = Strangers(Addresses - 1) + "Last@Dealer.example";
    int handled = 0;
    QTimer window_events;
    window_events.setInterval(0);
    QObject::connect(&window_events, &QTimer::timeout, [&handled] { ++handled; });
    window_events.start();
    QCOMPARE(Find_Contact_From_Body_Addresses(text), last);
    window_events.stop();
    // At least one event turn per share, less one.
    QVERIFY2(handled >= Addresses / Body_Addresses_Per_Look_Up - 1, qPrintable(QString::number(handled)));
}

// In the intake the window works during such a look-up too, but never while
// a batch's transaction is open: what it did there would go with a rollback.
// The contact the look-up found is the one the message is filed under.
void tst_mail_integration::the_intake_looks_up_many_addresses_outside_its_transaction()
{
    // Checks that the intake's body look-up runs outside any transaction and files under the
    // contact it found.
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    // Its subject makes the form's message be matched through its text.
    db.Execute("INSERT INTO InvalidSearchStrings (Subject_Search_String) VALUES ('Web inquiry')");
    const qint64 last = Add_Contact(db, "Last", "last@dealer.example");
    const qint64 ann = Add_Contact(db, "Ann", "ann@example.com");
    const auto mail = [](const QString& from, const QString& subject, const QString& body) {
        return ("From: " + from + "\nSubject: " + subject + "\nDate: Tue, 08 Dec 2026 09:15:00 +0000\n\n" + body
                + "\n")
            .toUtf8();
    };
    maildir.Deliver_Content(mail("ann@example.com", "Before", "Hello"));
    const QString many = maildir.Deliver_Content(
        mail("forms@site.example", "Web inquiry", Strangers(40 * Body_Addresses_Per_Look_Up) + "last@dealer.example"));
    maildir.Deliver_Content(mail("ann@example.com", "After", "Hello again"));
    int handled = 0;
    int inside_a_transaction = 0;
    QTimer window_events;
    window_events.setInterval(0);
    QObject::connect(&window_events, &QTimer::timeout, [&] {
        ++handled;
        // Counts event turns that came while a transaction was open; there must be none.
        if (Database::Transaction_Open_Here())
            ++inside_a_transaction;
    });
    window_events.start();
    int waits = 0;
    // Counts the waits the intake makes.
    Set_Wait_Observer([&waits] { ++waits; });
    Mapi_Sign_On();
    Get_Mapi_Email();
    Set_Wait_Observer({});
    window_events.stop();
    // The window worked between the look-up's shares, not only between the batches.
    QVERIFY2(waits >= 40, qPrintable(QString::number(waits)));
    QVERIFY(handled > 0);
    QCOMPARE(inside_a_transaction, 0);
    QCOMPARE(Count(db, "SELECT ContactID FROM Eventhistory WHERE Event_Unique_ID = ?", {many}), int(last));
    // Ann's messages before and after the long one were filed too.
    QCOMPARE(Count(db, "SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {ann}), 2);
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));
}

// A web form's text of ten shares of addresses: while the look-up lets the
// window work between them, a contact is made for an address of the first
// share (which the look-up has passed), or one is given that address. The
// message is filed under it, as a look-up now would find, not under a
// contact of an address further on, nor left unmatched.
void tst_mail_integration::a_contact_made_while_the_addresses_are_looked_up_is_found_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("found_further_on");
    QTest::newRow("made, the look-up finding none") << "made" << false;
    QTest::newRow("made, the look-up finding one further on") << "made" << true;
    QTest::newRow("given the address, the look-up finding none") << "given" << false;
}

// Checks that a contact made or changed during the look-up is the one the message is filed under.
void tst_mail_integration::a_contact_made_while_the_addresses_are_looked_up_is_found()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, found_further_on);
    // What one intake gave: its waits, the contact filed under (0 when unmatched), the contact
    // acted on and the one further on.
    struct Outcome {
        int waits = 0;
        qint64 filed_under = -1, acted_on = 0, further_on = 0;
        bool acted_before_filing = false;
    };
    // The intake of the message, acting in the wait of that number (none: 0).
    const auto intake = [&](int act_at) {
        Outcome outcome;
        Intake_Fixture f;
        auto& [folder, maildir, clock, dialogs, window, db] = f;
        db.Execute("INSERT INTO InvalidSearchStrings (Subject_Search_String) VALUES ('Web inquiry')");
        const qint64 other = Add_Contact(db, "Other", "other@dealer.example");
        if (found_further_on)
            outcome.further_on = Add_Contact(db, "Further", "further@dealer.example");
        const QString id = maildir.Deliver_Content(
            Message("forms@site.example", "Web inquiry",
                    Strangers(5) + "early.bird@form.example " + Strangers(10 * Body_Addresses_Per_Look_Up)
                        + "further@dealer.example"));
        Set_Wait_Observer([&] {
            if (++outcome.waits != act_at)
                return;
            // True when the act comes before the message's event is written.
            outcome.acted_before_filing =
                Count(db, "SELECT count(*) FROM Eventhistory WHERE Event_Unique_ID = ?", {id}) == 0;
            if (meanwhile == "made") {
                outcome.acted_on = Add_Contact(db, "Early", "Early.Bird@Form.example");
            } else {
                // Gives the existing contact the early address, in other letters.
                db.Execute("UPDATE Contacts SET Email = 'Early.Bird@Form.example' WHERE ID = ?", {other});
                outcome.acted_on = other;
            }
        });
        Mapi_Sign_On();
        Get_Mapi_Email();
        Set_Wait_Observer({});
        // Signs off so the next intake starts from no session.
        MAPISession1().SignOff();
        const QVariant contact = db.Scalar("SELECT ContactID FROM Eventhistory WHERE Event_Unique_ID = ?", {id});
        outcome.filed_under = contact.isNull() ? 0 : contact.toLongLong();
        return outcome;
    };
    // Counted once without acting: the look-up's waits are all but the last
    // few (its batch's commit and the wait after the batch).
    const Outcome counted = intake(0);
    // Without acting, filed under Further, or unmatched (0) when there is no Further.
    QCOMPARE(counted.filed_under, counted.further_on);
    QVERIFY2(counted.waits > 10, qPrintable(QString::number(counted.waits)));
    // Acts four waits before the end, after the look-up has passed the first share but before the
    // batch's commit.
    const Outcome acted = intake(counted.waits - 4);
    QVERIFY(acted.acted_on != 0);
    QVERIFY(acted.acted_before_filing);
    // Filed under the contact that now has the early address.
    QCOMPARE(acted.filed_under, acted.acted_on);
}

// Counts made by other commands while the intake waits, also while a
// batch's commit lets the window work, are kept with the intake's own.
void tst_mail_integration::every_count_made_while_the_intake_waits_is_kept()
{
    // Checks that counts added by other commands during the intake's waits are kept.
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    for (int i = 0; i < 3; ++i)
        maildir.Deliver_Content(Message(QString("stranger%1@site.example").arg(i), "Question", "Hello"));
    int counted = 0;
    Set_Wait_Observer([&] {
        // Each wait adds one to a count, as another command might.
        Add_Stats("Email Convert", 1);
        ++counted;
    });
    Mapi_Sign_On();
    Get_Mapi_Email();
    Set_Wait_Observer({});
    QVERIFY(counted > 0);
    // None of those counts was lost: their sum equals the waits.
    QCOMPARE(Count(db, "SELECT sum(NumOfEvents) FROM Stats WHERE Event = 'Email Convert'"), counted);
    // The intake's own count: three unmatched.
    QCOMPARE(Count(db, "SELECT sum(NumOfEvents) FROM Stats WHERE Event = 'Added to Unmatched'"), 3);
}

// Runs the slots in a core application without a GUI; the queued delete above runs on its event
// loop.
QTEST_GUILESS_MAIN(tst_mail_integration)
#include "tst_mail_integration.moc"
