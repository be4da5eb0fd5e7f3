// The broadcast to the contact group: one merged outbox e-mail per listed
// contact with an address, the status window while it runs, the contacts
// skipped, the group commands off meanwhile, and the ways it ends early.

#include <QComboBox>
#include <QFileInfo>
#include <QSqlRecord>
#include <QStatusBar>
#include <QtTest>
#include <optional>

#include "core/Data_Access.h"
#include "core/List_Rows.h"
#include "core/Settings.h"
#include "mainwindow/dialogs/frmStatusForm.h"
#include "mainwindow/Group_Actions.h"
#include "platform/Dialogs.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// The confirmation question; the tests compare the dialog texts against it to show the broadcast
// was asked for.
const char* const Question = "Do you want to send an all points Broadcast to the current Group?";
// The closing message of a broadcast that ran to its end, even one that posted nothing.
const char* const Closing = "The APB has been processed for the current Contacts. Revise them and send them! Turn "
                            "them to Gold!";

// A clock that runs a probe at every pause: the broadcast's first wait and
// each posting's wait, while the broadcast is under way.
struct Probing_Clock : Test_Clock {
    std::function<void(int)> probe;   // gets the number of the pause, from 1
    int pauses = 0;    // since the probe was set
    // The probe runs before the real pause, so it sees the window and the status form just as the
    // broadcast begins each wait.
    void Pause(double seconds) override
    {
        ++pauses;
        if (probe)
            probe(pauses);
        Test_Clock::Pause(seconds);
    }
};

// The status window's heading and its first two panels, compared as a whole; the defaulted
// equality lets QCOMPARE compare lists of them.
struct Panels {
    QString heading, one, two;
    bool operator==(const Panels&) const = default;
};

// Collects what the status window and the APB button looked like at each pause and at each message
// box, so a test can check the whole run after Schedule returns.
struct Broadcast_Fixture : Window_With_Mail_Store {
    Probing_Clock clock;
    QList<Panels> seen;             // the status window at every pause
    QList<bool> group_commands;     // the group toolbar's APB button at every pause
    QList<Panels> at_messages;      // the status window at every message box while it was shown

    Broadcast_Fixture()
    {
        // As the scripted dialogs answer, looking at the status window first.
        Set_Message_Box_Handler([this](const QString& text, int style, const QString& title) {
            // Before the window exists w is null and no snapshot is taken; a status window that is
            // hidden or not yet made is skipped too.
            if (frmStatusForm* status = w ? Status() : nullptr; status && status->isVisible())
                at_messages << Snapshot(status);
            s.dialogs.messages << Shown_Message{text, style, title};
            if (!s.dialogs.answers.isEmpty())
                return s.dialogs.answers.takeFirst();
            // With no scripted answer left, a Yes/No box is answered Yes and any other box OK, so
            // a broadcast goes ahead unless a test scripts No.
            return (style & 0x0F) == vbYesNo ? int(vbYes) : int(vbOK);
        });
        // These settings give the From address and name of every posting and the recipient name
        // used when a contact has no first name.
        s.Db().Execute("UPDATE Settings SET DefaultEmailAddress = 'sales@dealer.example', DefaultEmailName = 'Sales', "
                       "DefaultContactName = 'Valued Customer'");
    }
    // Every contact gets the city Leeds, so a [City] placeholder merges to Leeds in the expected
    // messages.
    qint64 Contact(const QVariant& first, const QVariant& last, const QVariant& email, const QVariant& product = {})
    {
        return s.Db().Insert("INSERT INTO Contacts (FirstName, LastName, Email, Product, City) VALUES (?, ?, ?, ?, ?)",
                             {first, last, email, product, QString("Leeds")});
    }
    // Looked up by object name each time, so it is null while no status window has been made.
    frmStatusForm* Status() { return w->findChild<frmStatusForm*>("frmStatusForm"); }
    static Panels Snapshot(frmStatusForm* status)
    {
        return {Control<QLabel>(status, "Heading")->text(), status->Status_Panel(1), status->Status_Panel(2)};
    }
    // Resetting the count makes pause 1 the first wait of the broadcast started after this call;
    // each probe records the status window and the APB button's state, then runs the test's own
    // step for that pause.
    void Watch(std::function<void(int)> meanwhile = {})
    {
        clock.pauses = 0;
        clock.probe = [this, meanwhile](int pause) {
            if (frmStatusForm* status = Status(); status && status->isVisible())
                seen << Snapshot(status);
            group_commands << C<Key_Toolbar>("Toolbar1")->Button("APB")->isEnabled();
            if (meanwhile)
                meanwhile(pause);
        };
    }
    // The time of 16:30 entered here is what Due() expects; each file is queued as the next file
    // dialog answer before Add is clicked, so Add picks up that file.
    void Open_Broadcast(const QString& subject, const QString& message, const QStringList& files = {})
    {
        Click_Tool(w, "Toolbar1", "APB");
        QCOMPARE(w->Current_Detail_Frame(), Frame(w, "frameSchedule"));
        C<QLineEdit>("txtFrameSchedule_Subject")->setText(subject);
        C<QPlainTextEdit>("txtFrameSchedule_Message")->setPlainText(message);
        C<QLineEdit>("txtFrameSchedule_Hour")->setText("16");
        C<QLineEdit>("txtFrameSchedule_Minutes")->setText("30");
        for (const QString& file : files) {
            s.dialogs.file_answers << file;
            Click_Tool(w, "ToolScheduleAttachment", "Add");
        }
    }
    void Schedule() { Click_Tool(w, "ToolSchedule", "Schedule"); }
    QList<QSqlRecord> Outbox() { return s.Db().Select("SELECT * FROM Outbox ORDER BY ID"); }
    // The clock's current date at the 16:30 typed into the schedule frame.
    QDateTime Due() { return QDateTime(clock.Now().date(), QTime(16, 30)); }
    // An empty where clause lists every contact, as one test does while the broadcast runs.
    void Group(const QString& where, const QVariantList& values = {})
    {
        w->Actions_On_Group->Choose_Group({where, values}, std::nullopt);
    }
};

} // namespace

class tst_group_broadcast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row runs the test below once, with a fresh fixture holding just that contact.
    void each_contact_gets_its_own_merged_e_mail_data()
    {
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("last");
        QTest::addColumn<QVariant>("email");
        QTest::addColumn<QVariant>("product");
        QTest::addColumn<QString>("name");       // recipient name; empty: nothing posted
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("panel_two");

        // A null QVariant stores NULL in the table, unlike the empty strings of other rows, and
        // the two merge differently.
        const QVariant null;
        QTest::newRow("plain") << QVariant("Ann") << QVariant("Abbot") << QVariant("ann@example.com")
                               << QVariant("Car") << "Ann Abbot" << "Hello Ann"
                               << "Dear Ann Abbot of Leeds, your Car" << "ann@example.com";
        QTest::newRow("quotes") << QVariant("Bob \"Bobby\"") << QVariant("O'Brien") << QVariant("bob@example.com")
                                << QVariant("Van \"XL\"") << "Bob \"Bobby\" O'Brien" << "Hello Bob \"Bobby\""
                                << "Dear Bob \"Bobby\" O'Brien of Leeds, your Van \"XL\"" << "bob@example.com";
        // A NULL first name leaves the [Firstname] placeholder in the subject and message, and the
        // recipient name falls back to DefaultContactName.
        QTest::newRow("null first name") << null << QVariant("Cole") << QVariant("cid@example.com") << QVariant("Car")
                                         << "Valued Customer" << "Hello [Firstname]"
                                         << "Dear [Firstname] Cole of Leeds, your Car" << "cid@example.com";
        // An empty first name merges as nothing, leaving two spaces after "Dear", yet the
        // recipient name still falls back to DefaultContactName.
        QTest::newRow("empty first name") << QVariant("") << QVariant("Dunn") << QVariant("dee@example.com")
                                          << QVariant("Car") << "Valued Customer" << "Hello "
                                          << "Dear  Dunn of Leeds, your Car" << "dee@example.com";
        // A NULL last name leaves "Eve " with its trailing space as the name, and both [Lastname]
        // and the NULL [Product] stay as placeholders.
        QTest::newRow("null last name, no product") << QVariant("Eve") << null << QVariant("eve@example.com") << null
                                                    << "Eve " << "Hello Eve" << "Dear Eve [Lastname] of Leeds, your [Product]"
                                                    << "eve@example.com";
        // In this row and the next two, an address that is empty, NULL or only spaces posts
        // nothing and panel two reads "No Email".
        QTest::newRow("empty address") << QVariant("Fay") << QVariant("Fox") << QVariant("") << QVariant("Car") << ""
                                       << "" << "" << "No Email";
        QTest::newRow("null address") << QVariant("Gus") << QVariant("Gray") << null << QVariant("Car") << "" << ""
                                      << "" << "No Email";
        QTest::newRow("blank address") << QVariant("Hal") << QVariant("Hunt") << QVariant("   ") << QVariant("Car")
                                       << "" << "" << "" << "No Email";
    }
    void each_contact_gets_its_own_merged_e_mail()
    {
        QFETCH(QVariant, first);
        QFETCH(QVariant, last);
        QFETCH(QVariant, email);
        QFETCH(QVariant, product);
        QFETCH(QString, name);
        QFETCH(QString, subject);
        QFETCH(QString, message);
        QFETCH(QString, panel_two);
        Broadcast_Fixture f;
        const qint64 ID = f.Contact(first, last, email, product);
        f.Start();
        f.Watch();
        f.Open_Broadcast("Hello [Firstname]", "Dear [Firstname] [Lastname] of [City], your [Product]");
        f.Schedule();

        const QList<QSqlRecord> rows = f.Outbox();
        // An empty expected name marks a row where the contact is passed over and nothing goes to
        // the outbox.
        if (name.isEmpty()) {
            QVERIFY(rows.isEmpty());
        } else {
            QCOMPARE(rows.size(), 1);
            const QSqlRecord& row = rows[0];
            QCOMPARE(row.value("Out_Contact_ID").toLongLong(), ID);
            QCOMPARE(row.value("ToEmail").toString(), email.toString());
            QCOMPARE(row.value("ToEmailName").toString(), name);
            QCOMPARE(row.value("Subject").toString(), subject);
            QCOMPARE(row.value("Message").toString(), message);
            QCOMPARE(row.value("FromEmail").toString(), QString("sales@dealer.example"));
            QCOMPARE(row.value("FromEmailName").toString(), QString("Sales"));
            QCOMPARE(row.value("Product_Name").toString(), product.toString());
            QCOMPARE(row.value("Out_Event_Type").toString(), QString("Email Out"));
            // A broadcast posting has timeline event number 0 and lead time 0.
            QCOMPARE(row.value("Out_Timeline_Event_Number").toInt(), 0);
            QCOMPARE(row.value("Lead_Time").toInt(), 0);
            QCOMPARE(Db_To_Date(row.value("Date_To_Execute_Event")), f.Due());
        }
        // The status window named the contact while the broadcast ran; it is gone now.
        const QString shown = name.isEmpty() ? first.toString() + " " + last.toString() : name;
        // The first pause shows only the heading; a posted contact adds a second pause showing its
        // name and address, while a contact passed over adds no pause.
        const QList<Panels> expected =
            name.isEmpty() ? QList<Panels>{{"Processing All Points Broadcast", "", ""}}
                           : QList<Panels>{{"Processing All Points Broadcast", "", ""},
                                           {"Processing All Points Broadcast", shown, panel_two}};
        QCOMPARE(f.seen, expected);
        // When the closing message comes up, the status window is still shown with the last
        // contact on it.
        QCOMPARE(f.at_messages, QList<Panels>({{"Processing All Points Broadcast", shown, panel_two}}));
        QVERIFY(!f.Status() || !f.Status()->isVisible());
        QCOMPARE(f.s.dialogs.Texts(), QStringList({Question, Closing}));
        QCOMPARE(f.s.dialogs.messages[0].title, QString("All Points Broadcast"));
        QCOMPARE(f.s.dialogs.messages[0].style, int(vbYesNo));
        QVERIFY(f.s.dialogs.messages[1].title.isEmpty());
        // Posted or not, the frame stays open and empty.
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameSchedule"));
        QVERIFY(f.C<QLineEdit>("txtFrameSchedule_Subject")->text().isEmpty());
    }

    void the_contacts_listed_at_the_start_get_it_with_their_own_files()
    {
        Broadcast_Fixture f;
        const qint64 ann = f.Contact("Ann", "Abbot", "ann@example.com", "Car");
        const qint64 bob = f.Contact("Bob", "Brown", "bob@example.com", "Car");
        f.Contact("Cid", "Cole", "", "Car");
        const qint64 dee = f.Contact("Dee", "Dunn", "dee@example.com", "Car");
        const qint64 eve = f.Contact("Eve", "Evans", "eve@example.com", "Boat");
        const QString brochure = f.s.folder.Write_File("files/brochure.pdf", "PDF");
        const QString prices = f.s.folder.Write_File("files/prices.txt", "prices");
        f.Start();
        // The Car group lists Ann, Bob, Cid and Dee; Eve's Boat keeps her out.
        f.Group("WHERE Contacts.Product = ?", {QString("Car")});
        QCOMPARE(f.C<List_View>("ListContacts")->Row_Count(), 4);
        // At the first pause, before any posting, the list switches to every contact and Dee is
        // deleted; the run still works from the four contacts listed when it started.
        f.Watch([&](int pause) {
            if (pause == 1) {
                // All contacts listed now, and one of the group gone from the table.
                f.Group(QString());
                f.s.Db().Execute("DELETE FROM Contacts WHERE ID = ?", {dee});
            }
        });
        f.Open_Broadcast("Hello [Firstname]", "News for you", {brochure, prices});
        f.Schedule();

        const QList<QSqlRecord> rows = f.Outbox();
        // Ann and Bob are posted; Cid has no address, Dee is gone from the table, and Eve was not
        // listed at the start even though she is listed now.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].value("Out_Contact_ID").toLongLong(), ann);
        QCOMPARE(rows[1].value("Out_Contact_ID").toLongLong(), bob);
        QVERIFY(f.s.Db().Select("SELECT * FROM Outbox WHERE Out_Contact_ID = ?", {eve}).isEmpty());
        // Every row its own copies of both files.
        const QList<QSqlRecord> files = f.s.Db().Select("SELECT * FROM Outbox_Attachments ORDER BY ID");
        // Two postings with two files each give four rows, each pointing at a separate existing
        // copy, while the originals stay in place.
        QCOMPARE(files.size(), 4);
        QSet<QString> copies;
        for (const QSqlRecord& file : files) {
            QVERIFY(QFileInfo::exists(file.value("Attachment_Path").toString()));
            copies << file.value("Attachment_Path").toString();
        }
        QCOMPARE(copies.size(), 4);
        QVERIFY(QFileInfo::exists(brochure) && QFileInfo::exists(prices));

        const QString heading = "Processing All Points Broadcast";
        // Only Ann's and Bob's postings caused pauses; Cid and Dee added none.
        QCOMPARE(f.seen, QList<Panels>({{heading, "", ""},
                                        {heading, "Ann Abbot", "ann@example.com"},
                                        {heading, "Bob Brown", "bob@example.com"}}));
        // Cid and Dee were passed over after Bob's wait.
        QCOMPARE(f.group_commands, QList<bool>({false, false, false}));
        QVERIFY(f.C<Key_Toolbar>("Toolbar1")->Button("APB")->isEnabled());
        QCOMPARE(f.s.dialogs.Texts(), QStringList({Question, Closing}));
    }

    // The pane keeps its files for the whole run: left and opened again it
    // shows every file the next broadcast carries, and a file already in its
    // list is not added again.
    void the_files_kept_for_the_next_broadcast_are_shown()
    {
        Broadcast_Fixture f;
        f.Contact("Ann", "Abbot", "ann@example.com");
        const QString brochure = f.s.folder.Write_File("files/brochure.pdf", "PDF");
        const QString prices = f.s.folder.Write_File("files/prices.txt", "prices");
        f.Start();
        f.Open_Broadcast("Hi", "Text", {brochure});
        f.Schedule();
        QCOMPARE(f.Outbox().size(), 1);
        auto* box = f.C<QComboBox>("ListScheduleAttachments");
        // What the box shows: its entry shown, or with none, the names it holds.
        const auto shown = [box] { return box->currentIndex() >= 0 ? box->currentText() : box->placeholderText(); };
        QCOMPARE(shown(), QString("brochure.pdf"));

        // Clicking a contact row leaves the schedule frame for the contact details.
        Click_Row(f.C<List_View>("ListContacts"), f.C<List_View>("ListContacts")->Row_At(1));
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));
        f.Open_Broadcast("Hi again", "More text", {brochure, prices});
        // The brochure was added a second time yet the box holds two entries: a file already
        // listed is not added again.
        QCOMPARE(box->count(), 2);
        QCOMPARE(shown(), QString("brochure.pdf, prices.txt"));
        f.Schedule();
        const QList<QSqlRecord> files =
            f.s.Db().Select("SELECT Attachment_Name FROM Outbox_Attachments WHERE Outbox_ID = ? ORDER BY ID",
                            {f.Outbox().last().value("ID")});
        QCOMPARE(files.size(), 2);
        QCOMPARE(files[0].value(0).toString(), QString("brochure.pdf"));
        QCOMPARE(files[1].value(0).toString(), QString("prices.txt"));
        // Scheduling leaves both files listed for the next broadcast.
        QCOMPARE(shown(), QString("brochure.pdf, prices.txt"));
    }

    void a_contact_gone_from_the_table_is_passed_over()
    {
        Broadcast_Fixture f;
        f.Contact("Ann", "Abbot", "ann@example.com");
        const qint64 zoe = f.Contact("Zoe", "Zane", "zoe@example.com");
        f.Start();
        // Zoe is deleted at the first pause, after the run has listed her but before any posting.
        f.Watch([&](int pause) {
            if (pause == 1)
                f.s.Db().Execute("DELETE FROM Contacts WHERE ID = ?", {zoe});
        });
        f.Open_Broadcast("Hi", "Text");
        f.Schedule();
        QCOMPARE(f.Outbox().size(), 1);
        // The closing message finds the status window on the deleted contact, with no name and "No
        // Contact".
        QCOMPARE(f.at_messages, QList<Panels>({{"Processing All Points Broadcast", "", "No Contact"}}));
        QCOMPARE(f.s.dialogs.Texts(), QStringList({Question, Closing}));
    }

    void answering_no_posts_nothing_and_shows_no_status_window()
    {
        Broadcast_Fixture f;
        f.Contact("Ann", "Abbot", "ann@example.com");
        f.Start();
        f.Watch();
        f.Open_Broadcast("Hi", "Text");
        // No is the answer to the confirmation question.
        f.s.dialogs.answers = {vbNo};
        f.Schedule();
        QVERIFY(f.Outbox().isEmpty());
        QVERIFY(f.seen.isEmpty());
        // No status window was ever made, not just hidden.
        QVERIFY(!f.Status());
        QCOMPARE(f.s.dialogs.Texts(), QStringList({Question}));
        QVERIFY(f.C<Key_Toolbar>("Toolbar1")->Button("APB")->isEnabled());
        // The texts stay for another try.
        QCOMPARE(f.C<QLineEdit>("txtFrameSchedule_Subject")->text(), QString("Hi"));
        QCOMPARE(f.C<QPlainTextEdit>("txtFrameSchedule_Message")->toPlainText(), QString("Text"));
    }

    void an_empty_group_shows_the_window_and_the_closing_message()
    {
        Broadcast_Fixture f;
        f.Start();
        QCOMPARE(f.C<List_View>("ListContacts")->Row_Count(), 0);
        f.Watch();
        f.Open_Broadcast("Hi", "Text");
        f.Schedule();
        QVERIFY(f.Outbox().isEmpty());
        // Even with no contacts, the status window came up for the first wait.
        QCOMPARE(f.seen, QList<Panels>({{"Processing All Points Broadcast", "", ""}}));
        QCOMPARE(f.s.dialogs.Texts(), QStringList({Question, Closing}));
    }

    void the_group_commands_do_nothing_while_it_runs()
    {
        Broadcast_Fixture f;
        f.Contact("Ann", "Abbot", "ann@example.com");
        const qint64 bob = f.Contact("Bob", "Brown", "bob@example.com");
        f.Start();
        // Pause 2 is the only pause taken during a posting here, so these steps run with the
        // broadcast under way.
        f.Watch([&](int pause) {
            if (pause == 2) {
                // The rest of the window answers: a click shows another contact.
                List_View* list = f.C<List_View>("ListContacts");
                Click_Row(list, list->Find_Key(Make_Contact_Key(bob)));
                QCOMPARE(f.C<QLineEdit>("txtContact_ID")->text(), QString::number(bob));
                // Straight to the handlers, as a key would: a delete or a second broadcast is refused.
                f.w->Actions_On_Group->Toolbar1_ButtonClick("Delete");
                f.w->Actions_On_Group->Toolbar1_ButtonClick("APB");
                f.w->Actions_On_Group->Toolbar1_ButtonMenuClick("SelectNew");
            }
        });
        f.Open_Broadcast("Hi", "Text");
        // Were the delete asked, it would be answered No.
        f.s.dialogs.answers = {vbYes, vbNo, vbNo};
        f.Schedule();
        QCOMPARE(f.Outbox().size(), 2);
        // Both contacts remain and both were posted, so the Delete and the second APB were
        // refused.
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Contacts").toInt(), 2);
        QCOMPARE(f.C<List_View>("ListContacts")->Row_Count(), 2);
        // The detail frame is still the one the row click opened: SelectNew changed nothing.
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));
        QCOMPARE(f.s.dialogs.Texts(), QStringList({Question, Closing}));
    }

    void closing_the_status_window_stops_after_the_contact_in_hand()
    {
        Broadcast_Fixture f;
        for (const char* name : {"Ann", "Bob", "Cid"})
            f.Contact(QString(name), "Lee", QString(name).toLower() + "@example.com");
        f.Start();
        f.Watch([&](int pause) {
            if (pause == 2)
                f.Status()->close();
        });
        f.Open_Broadcast("Hi", "Text");
        f.Schedule();
        QCOMPARE(f.Outbox().size(), 1);
        QCOMPARE(f.s.dialogs.Texts(),
                 QStringList({Question, "The APB was stopped after 1 of 3 contacts. The e-mails posted so far stay in "
                                        "the outbox."}));
        QVERIFY(f.C<Key_Toolbar>("Toolbar1")->Button("APB")->isEnabled());
        // The next broadcast runs again in full.
        f.s.dialogs.messages.clear();
        f.Watch();
        f.Open_Broadcast("Again", "Text");
        f.Schedule();
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Outbox WHERE Subject = 'Again'").toInt(), 3);
        QCOMPARE(f.s.dialogs.Texts(), QStringList({Question, Closing}));
    }

    void a_database_failure_is_said_and_the_group_commands_come_back()
    {
        Broadcast_Fixture f;
        f.Contact("Ann", "Abbot", "ann@example.com");
        f.Contact("Bob", "Brown", "bob@example.com");
        f.Start();
        f.Watch([&](int pause) {
            if (pause == 2)
                f.s.Db().Execute("ALTER TABLE Contacts RENAME TO Contacts_Gone");
        });
        f.Open_Broadcast("Hi", "Text");
        f.Schedule();
        QCOMPARE(f.Outbox().size(), 1);
        QCOMPARE(f.s.dialogs.messages.size(), 2);
        QVERIFY2(f.s.dialogs.messages[1].text.startsWith("Error on All Points Broadcast: "),
                 qPrintable(f.s.dialogs.messages[1].text));
        // The count in the error reports that Ann's posting was done before the failure.
        QVERIFY(f.s.dialogs.messages[1].text.endsWith("\n1 of 2 contacts had been posted."));
        QVERIFY(f.C<Key_Toolbar>("Toolbar1")->Button("APB")->isEnabled());
        QVERIFY(!f.Status() || !f.Status()->isVisible());
        // The table gets its name back after the checks.
        f.s.Db().Execute("ALTER TABLE Contacts_Gone RENAME TO Contacts");
    }

    void a_full_disk_ends_it_at_the_first_failed_posting_with_one_message()
    {
        Broadcast_Fixture f;
        for (const char* name : {"Ann", "Bob", "Cid", "Dee", "Eve"})
            f.Contact(QString(name), "Lee", QString(name).toLower() + "@example.com");
        // The file is 2<<20 bytes, twice the 1<<20 limit set below, so no copy made under the
        // limit can be whole.
        const QString brochure = f.s.folder.Write_File("files/brochure.pdf", QByteArray(2 << 20, 'p'));
        f.Start();
        std::optional<File_Size_Limit> full;
        // The disk is full from the third posting on.
        f.Watch([&](int pause) {
            // The limit begins at pause 3; with it, Ann and Bob are posted whole and Cid's copy
            // fails.
            if (pause == 3)
                full.emplace(1 << 20);
        });
        f.Open_Broadcast("Hello [Firstname]", "News", {brochure});
        f.Schedule();
        // The limit ends before the checks, so they run without it.
        full.reset();

        // Two posted, each with its whole file; the third left nothing; the rest were not tried.
        const QList<QSqlRecord> rows = f.Outbox();
        QCOMPARE(rows.size(), 2);
        const QList<QSqlRecord> files = f.s.Db().Select("SELECT * FROM Outbox_Attachments ORDER BY ID");
        QCOMPARE(files.size(), 2);
        for (const QSqlRecord& file : files)
            QCOMPARE(QFileInfo(file.value("Attachment_Path").toString()).size(), qint64(2 << 20));
        // The Attachments folder holds just the two whole copies, and the .incoming folder is
        // empty: the failed copy left nothing behind.
        QCOMPARE(QDir(f.s.folder.Path("Attachments")).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QVERIFY(QDir(f.s.folder.Path("Attachments/.incoming")).isEmpty());
        // One message: why, and how many.
        QCOMPARE(f.s.dialogs.messages.size(), 2);
        const QString said = f.s.dialogs.messages[1].text;
        QVERIFY2(said.startsWith("Error on All Points Broadcast: The e-mail to cid@example.com could not be "
                                 "posted: Cannot copy brochure.pdf: "),
                 qPrintable(said));
        // The broadcast ended at Cid; Dee and Eve were never tried, giving 2 of 5.
        QVERIFY2(said.endsWith("\n2 of 5 contacts had been posted."), qPrintable(said));
        // The texts stay for another try.
        QCOMPARE(f.C<QLineEdit>("txtFrameSchedule_Subject")->text(), QString("Hello [Firstname]"));
        QCOMPARE(f.C<QPlainTextEdit>("txtFrameSchedule_Message")->toPlainText(), QString("News"));
        QVERIFY(f.C<Key_Toolbar>("Toolbar1")->Button("APB")->isEnabled());
    }

    void a_file_that_cannot_be_read_posts_nothing()
    {
        Broadcast_Fixture f;
        f.Contact("Ann", "Abbot", "ann@example.com");
        f.Contact("Bob", "Brown", "bob@example.com");
        const QString file = f.s.folder.Write_File("files/brochure.pdf", "PDF");
        f.Start();
        f.Watch();
        f.Open_Broadcast("Hi", "Text", {file});
        // The file is removed after it was added to the list but before Schedule.
        QFile::remove(file);
        f.Schedule();
        QVERIFY(f.Outbox().isEmpty());
        QVERIFY(f.seen.isEmpty());
        // The unreadable file is reported even before the broadcast question, and the status
        // window never appears.
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"The file " + file + " cannot be read. Nothing has been posted."}));
    }
};

WINDOW_TEST_MAIN(tst_group_broadcast)
#include "tst_group_broadcast.moc"
