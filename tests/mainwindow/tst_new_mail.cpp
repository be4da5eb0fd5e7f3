// What the main window shows of new mail: the bold row of a contact that got
// an e-mail, the "New Mail" sign from filed or unread mail until the
// contact-group command hides it, what Get eMail says on the status bar, and
// what is wrong with a mail store.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtTest>

#include "core/List_Rows.h"
#include "mail/Mapi_Fetch.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace {

QLabel* Panel(frmContactSystem& window, int panel)
{
    return Control<QLabel>(&window, qPrintable(QString("StatusBar1_Panel%1").arg(panel)));
}

bool Row_Bold(frmContactSystem& window, qint64 contact)
{
    List_Item* row = Control<List_View>(&window, "ListContacts")->Find_Key(Make_Contact_Key(contact));
    if (!row)
        qFatal("no row of contact %lld", contact);
    return List_View::Is_Bold(row, 1) && List_View::Is_Bold(row, 2);
}

// Two contacts; the mail of the store's fixtures comes from Frank.
std::pair<qint64, qint64> Add_Alice_And_Frank(Database& db)
{
    const qint64 alice =
        db.Insert("INSERT INTO Contacts (FirstName, LastName, Email) VALUES ('Alice', 'Able', 'alice@example.com')");
    const qint64 frank =
        db.Insert("INSERT INTO Contacts (FirstName, LastName, Email) VALUES ('Frank', 'Fleet', 'frank@example.com')");
    return {alice, frank};
}

} // namespace

class tst_new_mail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { MAPISession1().SignOff(); }

    void the_row_of_a_contact_with_new_mail_turns_bold_at_once_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("start-up") << "start-up";
        QTest::newRow("Get eMail") << "Get eMail";
        QTest::newRow("tab click") << "tab click";
        QTest::newRow("tab click on another page") << "other tab";
    }
    void the_row_of_a_contact_with_new_mail_turns_bold_at_once()
    {
        QFETCH(QString, way);
        Window_With_Mail_Store m;
        Database db = m.s.Db();
        const auto [alice, frank] = Add_Alice_And_Frank(db);
        if (way == "start-up")
            m.maildir.Deliver("attachments.eml");
        frmContactSystem& w = m.Start();
        if (way == "other tab")
            w.TabStrip1_Click(4);
        if (way != "start-up") {
            QVERIFY(!Row_Bold(w, frank));
            m.maildir.Deliver("attachments.eml");
        }
        if (way == "Get eMail")
            m.C<QAction>("mnu_Get_Mapi_Mail")->trigger();
        else if (way == "tab click")
            w.TabStrip1_Click(1);
        else if (way == "other tab")
            w.TabStrip1_Click(3);
        QVERIFY2(m.s.dialogs.messages.isEmpty(), qPrintable(m.s.dialogs.Texts().join("\n")));
        QCOMPARE(db.Scalar("SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {frank}).toInt(), 1);
        // Without a click on the row.
        QVERIFY(Row_Bold(w, frank));
        QVERIFY(!Row_Bold(w, alice));

        // Opening its one unread event takes the mark away again.
        w.TabStrip1_Click(1);
        Click_Row(m.C<List_View>("ListContacts"),
                  m.C<List_View>("ListContacts")->Find_Key(Make_Contact_Key(frank)));
        QCOMPARE(w.Shown_Contact_ID(), QString::number(frank));
        QCOMPARE(m.C<QLineEdit>("txtPendingEvents")->text(), QString("True"));
        Click_Row(m.C<List_View>("ListEvents"), m.C<List_View>("ListEvents")->Row_At(1));
        QVERIFY(!Row_Bold(w, frank));
        QCOMPARE(db.Scalar("SELECT Pending_Events_To_Read FROM Contacts WHERE ID = ?", {frank}).toInt(), 0);
    }

    void the_shown_contact_gets_its_mark_and_its_bold_event()
    {
        Window_With_Mail_Store m;
        Database db = m.s.Db();
        const qint64 frank =
            db.Insert("INSERT INTO Contacts (FirstName, LastName, Email) VALUES ('Frank', 'Fleet', 'frank@example.com')");
        frmContactSystem& w = m.Start();
        QCOMPARE(w.Shown_Contact_ID(), QString::number(frank));
        QCOMPARE(m.C<QLineEdit>("txtPendingEvents")->text(), QString("False"));
        m.maildir.Deliver("attachments.eml");
        m.C<QAction>("mnu_Get_Mapi_Mail")->trigger();
        QVERIFY(Row_Bold(w, frank));
        QCOMPARE(m.C<QLineEdit>("txtPendingEvents")->text(), QString("True"));
        QCOMPARE(m.C<List_View>("ListEvents")->Row_Count(), 1);
        QVERIFY(List_View::Is_Bold(m.C<List_View>("ListEvents")->Row_At(1), 1));
    }

    void another_contacts_event_stays_out_of_the_shown_history()
    {
        Window_With_Mail_Store m;
        Database db = m.s.Db();
        const auto [alice, frank] = Add_Alice_And_Frank(db);
        frmContactSystem& w = m.Start();
        QCOMPARE(w.Shown_Contact_ID(), QString::number(alice));
        m.maildir.Deliver("attachments.eml");
        m.C<QAction>("mnu_Get_Mapi_Mail")->trigger();
        QCOMPARE(db.Scalar("SELECT count(*) FROM Eventhistory WHERE ContactID = ?", {frank}).toInt(), 1);
        QVERIFY(Row_Bold(w, frank));
        QCOMPARE(m.C<QLineEdit>("txtPendingEvents")->text(), QString("False"));
        QCOMPARE(m.C<List_View>("ListEvents")->Row_Count(), 0);
    }

    void the_new_mail_sign_shows_until_the_contact_group_command_hides_it()
    {
        Window_With_Mail_Store m;
        frmContactSystem& w = m.Start();
        QAction* get = m.C<QAction>("mnu_Get_Mapi_Mail");
        QLabel* sign = Panel(w, 7);
        QCOMPARE(sign->text(), QString("New Mail"));
        const auto hide = [&] {
            Click_Tool_Menu(&w, "Toolbar1", "Select", "SelectPending");
            QVERIFY(sign->isHidden());
        };

        // Nothing filed, no unread mail: no sign.
        get->trigger();
        QCOMPARE(Panel(w, 1)->text(), QString("No new e-mail was found."));
        QVERIFY(sign->isHidden());
        w.TabStrip1_Click(1);
        QVERIFY(sign->isHidden());

        // Filed by Get eMail: shown, and it stays through a fetch that finds nothing new.
        const QString plain = m.maildir.Deliver("plain.eml");
        const QString base64 = m.maildir.Deliver("base64.eml");
        get->trigger();
        QCOMPARE(Panel(w, 1)->text(), QString("2 new e-mails were filed."));
        QVERIFY(!sign->isHidden());
        get->trigger();
        QCOMPARE(Panel(w, 1)->text(), QString("No new e-mail was found."));
        QVERIFY(!sign->isHidden());

        // A tab click that finds unread mail shows it, though that mail was filed before.
        hide();
        w.TabStrip1_Click(3);
        QVERIFY(!sign->isHidden());
        w.TabStrip1_Click(1);
        QVERIFY(!sign->isHidden());

        // Read in the mail client: a tab click finds no unread mail and leaves the sign as it is.
        for (const QString& unique : {plain, base64})
            QVERIFY(QFile::rename(m.maildir.Path_Of(unique), m.maildir.Folder() + "/cur/" + unique + ":2,S"));
        w.TabStrip1_Click(1);
        QVERIFY(!sign->isHidden());
        hide();
        w.TabStrip1_Click(1);
        QVERIFY(sign->isHidden());

        // Filed by a tab click: shown.
        m.maildir.Deliver("alternative.eml");
        w.TabStrip1_Click(3);
        QCOMPARE(m.C<List_View>("ListUnmatched")->Row_Count(), 3);
        QVERIFY(!sign->isHidden());
        hide();

        // Get eMail that files nothing leaves it hidden.
        get->trigger();
        QVERIFY(sign->isHidden());
        // No contact has events to read here: each pick of the group says so.
        QCOMPARE(m.s.dialogs.Texts(), QStringList(3, "There are no contacts for this selection"));
    }

    // The count of listed contacts on the status bar follows the contacts
    // that come in: a lead e-mail filed as a new contact, an unmatched e-mail
    // converted to one.
    void the_contact_count_follows_leads_and_converted_emails()
    {
        Window_With_Mail_Store m;
        Database db = m.s.Db();
        Add_Alice_And_Frank(db);
        const qint64 site = db.Insert(
            "INSERT INTO EmailContactImports (Name_Of_Site, Search_String_On_Subject_Line) VALUES ('Web', 'New lead')");
        db.Execute("INSERT INTO EmailImportFieldsInfo (Email_Import_ID, Event_Field, Import_Type, Label) "
                   "VALUES (?, 'Email', 'Label Search', 'Email:')",
                   {site});
        frmContactSystem& w = m.Start();
        QCOMPARE(Panel(w, 2)->text(), QString("2"));

        m.maildir.Deliver_Content("From: site@web.example\nSubject: New lead\n\nEmail: gina@example.com\n");
        m.C<QAction>("mnu_Get_Mapi_Mail")->trigger();
        QCOMPARE(db.Scalar("SELECT count(*) FROM Contacts").toInt(), 3);
        QCOMPARE(Panel(w, 2)->text(), QString("3"));

        m.maildir.Deliver("plain.eml");
        m.C<QAction>("mnu_Get_Mapi_Mail")->trigger();
        w.TabStrip1_Click(3);
        Click_Row(m.C<List_View>("ListUnmatched"), m.C<List_View>("ListUnmatched")->Row_At(1));
        Click_Tool(&w, "ToolUnmatchedActions", "Convert");
        QCOMPARE(db.Scalar("SELECT count(*) FROM Contacts").toInt(), 4);
        QCOMPARE(Panel(w, 2)->text(), QString("4"));
        QVERIFY2(m.s.dialogs.messages.isEmpty(), qPrintable(m.s.dialogs.Texts().join("\n")));
    }

    void the_start_up_fetch_shows_the_sign_for_the_mail_it_filed()
    {
        Window_With_Mail_Store m;
        // Read already in the mail client, yet new to the program.
        m.maildir.Deliver("plain.eml", QDateTime(), true, "S");
        frmContactSystem& w = m.Start();
        QVERIFY(!Panel(w, 7)->isHidden());
    }

    void the_mail_store_messages_say_what_is_wrong_data()
    {
        QTest::addColumn<bool>("eml_files_only");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing") << false << "There is no mail store at %1: the folder does not exist.";
        QTest::newRow("not a Maildir") << true
                                       << "The folder %1 is not a Maildir: it has no cur/ and no new/ folder.";
    }
    void the_mail_store_messages_say_what_is_wrong()
    {
        QFETCH(bool, eml_files_only);
        QFETCH(QString, said);
        Started_Window s;
        QTemporaryDir dir;
        const QString store = dir.filePath("Mail");
        if (eml_files_only) {
            QDir().mkpath(store);
            QFile file(store + "/offer.eml");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(Maildir_Fixture("plain.eml"));
        }
        const QByteArray old = qgetenv("MAILDIR");
        qputenv("MAILDIR", QFile::encodeName(store));
        const QString text = said.arg(store) + " $MAILDIR chooses the mail store (else ~/Maildir).";

        frmContactSystem& w = s.Start();
        // At start-up on the status bar, with no box of its own.
        QVERIFY2(!s.dialogs.Texts().join("\n").contains("mail store"), qPrintable(s.dialogs.Texts().join("\n")));
        s.dialogs.messages.clear();
        QCOMPARE(Panel(w, 5)->text(), "No incoming mail: " + text);
        QCOMPARE(Panel(w, 5)->toolTip(), "No incoming mail: " + text);

        Control<QAction>(&w, "mnu_Get_Mapi_Mail")->trigger();
        QCOMPARE(s.dialogs.Texts(), QStringList({"Error on Get eMail: " + text}));
        qputenv("MAILDIR", old);
    }
};

WINDOW_TEST_MAIN(tst_new_mail)
#include "tst_new_mail.moc"
