// The composer and the schedule frame: opening them from the contact toolbar,
// the template pickers with their merges, the due date, what each posting
// stores, the attachment pick lists, spell checking, and the failures that
// keep the user's text.

#include <QCalendarWidget>
#include <QSqlRecord>
#include <QtTest>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "mainwindow/frames/Schedule_Frame.h"
#include "platform/Dialogs.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Scripted_Spell_Check.h"
#include "tests/support/Window_Test_Main.h"

namespace G = GlobalVariables;

namespace {

// A started window with its own mail store and one contact, Ann, whose vehicle and place columns
// are filled for template merges while her address is left NULL.
struct Frames_Fixture : Window_With_Mail_Store {
    // Row id of Ann's contact; tests compare the composer's contact box and each outbox row's
    // Out_Contact_ID against it.
    qint64 ann = 0;

    Frames_Fixture()
    {
        // Address is inserted as NULL so the merge tests can show what a null column does to its
        // token; the e-mail is bound as a parameter.
        ann = s.Db().Insert(
            "INSERT INTO Contacts (FirstName, LastName, Email, Product, City, Address, Year, Make, Model, "
            "Exterior_Color, Interior_Color) VALUES ('Ann', 'Lee', ?, 'Car', 'Springfield', NULL, '98', 'Ford', "
            "'Focus', 'Red', 'Black')",
            {QString("ann@example.com")});
        // These defaults feed the From fields of every outbox row and the name the composer falls
        // back to when the contact has no first name.
        s.Db().Execute("UPDATE Settings SET DefaultEmailAddress = 'sales@dealer.example', "
                       "DefaultEmailName = 'Sales', DefaultContactName = 'Customer'");
        // Started only after the rows exist, so the window comes up on Ann and the start-up
        // messages are cleared by Start.
        Start();
    }
    void Add_Template(const QString& name, const QString& subject, const QString& message)
    {
        // Templates live in emailformats keyed by FormatID, the name the template pickers list and
        // Choose looks up.
        s.Db().Execute("INSERT INTO emailformats (FormatID, EmailSubject, EmailMessage) VALUES (?, ?, ?)",
                       {name, subject, message});
    }
    QString Text(const char* box) { return C<QLineEdit>(box)->text(); }
    // The composer's message box is a QTextEdit and the schedule frame's a QPlainTextEdit, so a
    // QPlainTextEdit of that name is tried first and the QTextEdit lookup is the fallback.
    QString Message(const char* box)
    {
        if (auto* plain = w->findChild<QPlainTextEdit*>(box))
            return plain->toPlainText();
        return C<QTextEdit>(box)->toPlainText();
    }
    QString Text_Or_Message(const char* box)
    {
        // Line edits are read with text(), any other box through Message, so a row of data can
        // name either kind of box.
        return qobject_cast<QLineEdit*>(C<QWidget>(box)) ? Text(box) : Message(box);
    }
    // Ordered by ID, so rows[0] is the row posted first.
    QList<QSqlRecord> Outbox() { return s.Db().Select("SELECT * FROM Outbox ORDER BY ID"); }
    // Names come back in insertion order, so the same file attached twice shows up twice.
    QStringList Attachment_Names(qint64 outbox_id)
    {
        QStringList names;
        for (const QSqlRecord& row :
             s.Db().Select("SELECT Attachment_Name FROM Outbox_Attachments WHERE Outbox_ID = ? ORDER BY ID",
                           {outbox_id}))
            names << row.value(0).toString();
        return names;
    }
    // Send_Email is the contact toolbar's button key; triggering it opens the composer for the
    // contact on display.
    void Compose() { Click_Tool(w, "ToolContactActions", "Send_Email"); }
    // The schedule kinds are entries of the drop-down menu under the Schedule button, picked by
    // their key.
    void Schedule(const QString& menu_key)
    {
        Click_Tool_Menu(w, "ToolContactActions", "Schedule", menu_key);
    }
};

} // namespace

class tst_action_frames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void the_composer_opens_for_the_contact_and_refuses_one_without_an_address()
    {
        Frames_Fixture f;
        f.Add_Template("Welcome", "s", "m");
        f.Compose();
        // Compose must put the composer frame in the detail area, filled from Ann's record.
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameEmailOutView"));
        QCOMPARE(f.C<QGroupBox>("frameEmailOutView")->title(), QString("Email Composer"));
        QCOMPARE(f.Text("txtFrameEmailOutAddress"), QString("ann@example.com"));
        QCOMPARE(f.Text("txtFrameEmailOutName"), QString("Ann Lee"));
        QCOMPARE(f.Text("txtFrameEmailOutContactID"), QString::number(f.ann));
        QCOMPARE(f.C<QComboBox>("lstSendEmailTemplate")->count(), 2);   // "Birthday" too
        // The template picker opens with no entry chosen, so nothing is merged until the user
        // picks one.
        QVERIFY(f.C<QComboBox>("lstSendEmailTemplate")->currentText().isEmpty());

        // Without a first name the default name is the addressee; without an
        // address the composer does not open.
        f.s.Db().Execute("UPDATE Contacts SET FirstName = NULL WHERE ID = ?", {f.ann});
        // The contact is shown again so the window reads the changed row before the next Compose.
        f.w->Contact_On_Display->Show_Current_Contact_Record(f.ann);
        f.Compose();
        // With FirstName NULL the name box takes DefaultContactName, the "Customer" set in the
        // fixture.
        QCOMPARE(f.Text("txtFrameEmailOutName"), QString("Customer"));
        f.s.Db().Execute("UPDATE Contacts SET Email = '' WHERE ID = ?", {f.ann});
        f.w->Contact_On_Display->Show_Current_Contact_Record(f.ann);
        f.Compose();
        // Texts() is compared as a whole list, so this refusal must be the only message said.
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"There must a valid e-mail on the e-mail fields"}));
        // Refused, the detail area stays on the contact's own frame.
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));
    }

    // Each row gives the scripted answer and the message box text expected after it; merged is the
    // template body merged with the typed name "Mary Ann Smith".
    void the_append_question_decides_about_the_old_text_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        // Traced: [Firstname] becomes Mary, [Lastname] the rest, Ann Smith, [City] Springfield,
        // the colors Red/Black, and [Address] stays a token because the column is NULL.
        const QString merged = "Dear Mary/Ann Smith of Springfield in Red/Black, [Address].";
        // Yes puts the merged text first, then a blank line, then the text that was in the box.
        QTest::newRow("yes appends the old text") << int(vbYes) << merged + "\n\nMy own words";
        QTest::newRow("no replaces it") << int(vbNo) << merged;
        // Cancel leaves the box as the user had it.
        QTest::newRow("cancel keeps it") << int(vbCancel) << QString("My own words");
    }
    void the_append_question_decides_about_the_old_text()
    {
        QFETCH(int, answer);
        QFETCH(QString, message);
        Frames_Fixture f;
        // A null address keeps its token; price and VIN are never known here.
        f.Add_Template("Visit", "Your [Year] [Make] [Model], [Firstname][Price][VIN]",
                       "Dear [Firstname]/[Lastname] of [City] in [Color_Exterior]/[Color_Interior], [Address].");
        // Traced subject: [Year] [Make] [Model] give 98 Ford Focus, [Firstname] gives Mary, and
        // [Price] and [VIN] become empty, so "Your 98 Ford Focus, Mary".
        f.Compose();
        // The merge splits the name typed in the composer, not the stored FirstName, which is why
        // Mary and not Ann appears.
        f.C<QLineEdit>("txtFrameEmailOutName")->setText("Mary Ann Smith");

        // An empty message box takes the merged text without a question.
        Choose(f.C<QComboBox>("lstSendEmailTemplate"), "Visit");
        QCOMPARE(f.Text("txtFrameEmailOutSubject"), QString("Your 98 Ford Focus, Mary"));
        QCOMPARE(f.Message("txtFrameEmailOutMessage"),
                 QString("Dear Mary/Ann Smith of Springfield in Red/Black, [Address]."));
        QVERIFY(f.s.dialogs.messages.isEmpty());

        // The subject is cleared so the second choice can be seen merging it again.
        f.C<QTextEdit>("txtFrameEmailOutMessage")->setPlainText("My own words");
        f.C<QLineEdit>("txtFrameEmailOutSubject")->clear();
        // The answer is queued before the choice, so the scripted dialogs hand it back when the
        // question comes.
        f.s.dialogs.answers << answer;
        Choose(f.C<QComboBox>("lstSendEmailTemplate"), "Visit");
        // Exactly one question: a Yes/No/Cancel box with its own title and text.
        QCOMPARE(f.s.dialogs.messages.size(), 1);
        QCOMPARE(f.s.dialogs.messages[0].text,
                 QString("Do you want to append the current message in your Message Box to the generated template?"));
        QCOMPARE(f.s.dialogs.messages[0].title, QString("Message Template Creation"));
        QCOMPARE(f.s.dialogs.messages[0].style, int(vbYesNoCancel));
        QCOMPARE(f.Message("txtFrameEmailOutMessage"), message);
        // The subject is merged whatever the answer.
        QCOMPARE(f.Text("txtFrameEmailOutSubject"), QString("Your 98 Ford Focus, Mary"));
    }

    void the_schedule_template_takes_the_stored_names_and_asks_nothing()
    {
        Frames_Fixture f;
        // This template has no [Year] or [City] but uses the contact's stored names.
        f.Add_Template("Visit", "[Firstname], your [Model]", "Hello [Firstname] [Lastname] [Make]");
        // With Make NULL the [Make] token stays in the merged message.
        f.s.Db().Execute("UPDATE Contacts SET Make = NULL WHERE ID = ?", {f.ann});
        f.Schedule("Email");
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameSchedule"));
        QCOMPARE(f.C<QGroupBox>("frameSchedule")->title(), QString("Schedule Email"));
        f.C<QPlainTextEdit>("txtFrameSchedule_Message")->setPlainText("replaced without a question");
        // The schedule picker merges the stored FirstName and LastName, Ann Lee, and replaces the
        // typed message without a question.
        Choose(f.C<QComboBox>("lstScheduleTemplates"), "Visit");
        QCOMPARE(f.Text("txtFrameSchedule_Subject"), QString("Ann, your Focus"));
        QCOMPARE(f.Message("txtFrameSchedule_Message"), QString("Hello Ann Lee [Make]"));
        QVERIFY(f.s.dialogs.messages.isEmpty());
        // A name that looks like a vehicle token is the name.
        f.s.Db().Execute("UPDATE Contacts SET LastName = '[Model]' WHERE ID = ?", {f.ann});
        // The last name is put in as it stands, so the message reads "Hello Ann [Model] [Make]".
        Choose(f.C<QComboBox>("lstScheduleTemplates"), "Visit");
        QCOMPARE(f.Message("txtFrameSchedule_Message"), QString("Hello Ann [Model] [Make]"));
        f.s.Db().Execute("UPDATE Contacts SET LastName = 'Lee' WHERE ID = ?", {f.ann});

        // A template deleted meanwhile is said, and the list refilled.
        f.s.Db().Execute("DELETE FROM emailformats WHERE FormatID = 'Visit'");
        Choose(f.C<QComboBox>("lstScheduleTemplates"), "Visit");
        // Picking a name no longer in emailformats gives only this message, and the picker no
        // longer lists it.
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"The template \"Visit\" no longer exists."}));
        QCOMPARE(f.C<QComboBox>("lstScheduleTemplates")->findText("Visit"), -1);
        // The subject keeps what the earlier successful choice merged.
        QCOMPARE(f.Text("txtFrameSchedule_Subject"), QString("Ann, your Focus"));
    }

    // Each row gives the hour and minute box texts and the due time expected on 1 March 2026; an
    // invalid QDateTime marks input that must be refused.
    void the_due_date_carries_hours_and_minutes_data()
    {
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QDateTime>("due");   // invalid: refused
        const QDate day(2026, 3, 1);
        // Hour 24 rolls over to 00:00 of the next day.
        QTest::newRow("24 hours is the next midnight") << "24" << "0" << QDateTime(QDate(2026, 3, 2), QTime(0, 0));
        QTest::newRow("60 minutes is the next hour") << "9" << "60" << QDateTime(day, QTime(10, 0));
        // Both at their top add up: 24 hours reach midnight of 2 March and 60 minutes one more
        // hour, so 01:00.
        QTest::newRow("both at their top") << "24" << "60" << QDateTime(QDate(2026, 3, 2), QTime(1, 0));
        // Blanks around the digits and leading zeros are accepted: " 07" and "05 " give 07:05.
        QTest::newRow("leading zeros and blanks") << " 07" << "05 " << QDateTime(day, QTime(7, 5));
        QTest::newRow("midnight") << "0" << "00" << QDateTime(day, QTime(0, 0));
        // An empty box, values past 24 or 60, a negative, a fraction and a word are all refused.
        QTest::newRow("empty hour") << "" << "0" << QDateTime();
        QTest::newRow("empty minutes") << "9" << "" << QDateTime();
        QTest::newRow("hour past 24") << "25" << "0" << QDateTime();
        QTest::newRow("minutes past 60") << "9" << "61" << QDateTime();
        QTest::newRow("negative") << "-1" << "0" << QDateTime();
        QTest::newRow("a fraction") << "9.5" << "0" << QDateTime();
        QTest::newRow("a word") << "nine" << "0" << QDateTime();
    }
    void the_due_date_carries_hours_and_minutes()
    {
        QFETCH(QString, hour);
        QFETCH(QString, minutes);
        QFETCH(QDateTime, due);
        QDateTime computed;
        QString error;
        // The return value says whether the texts were accepted, and it must match whether the row
        // expects a due time.
        QCOMPARE(Schedule_Due_Date(QDate(2026, 3, 1), hour, minutes, &computed, &error), due.isValid());
        if (due.isValid())
            QCOMPARE(computed, due);
        else
            QVERIFY(error.contains("whole number"));
    }

    // Each row gives a zone, a day and the box texts, the due time as the outbox stores it, and
    // the UTC moment that stored time stands for.
    void the_due_time_is_the_clock_time_on_days_the_clocks_change_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("stored");    // the due time as the outbox keeps it
        QTest::addColumn<QDateTime>("moment");  // and the moment it stands for
        // New York moves its clocks from 02:00 to 03:00 on 14 March 2027 and
        // back from 02:00 to 01:00 on 7 November; Berlin from 02:00 to 03:00
        // on 28 March and back from 03:00 to 02:00 on 31 October.
        const QByteArray york = "America/New_York";
        const QByteArray berlin = "Europe/Berlin";
        const auto utc = [](int month, int day, int hour, int minute) {
            return QDateTime(QDate(2027, month, day), QTime(hour, minute), Qt::UTC);
        };
        // New York runs at UTC-4 in summer time, so 09:00 is 13:00 UTC; on the day clocks go back
        // 09:00 already falls in winter time, UTC-5, hence 14:00 UTC.
        QTest::newRow("York, clocks forward") << york << QDate(2027, 3, 14) << "9" << "0" << "2027-03-14 09:00:00" << utc(3, 14, 13, 0);
        QTest::newRow("York, clocks back") << york << QDate(2027, 11, 7) << "9" << "0" << "2027-11-07 09:00:00" << utc(11, 7, 14, 0);
        // Midnight on the skip day is still winter time, UTC-5, so 05:00 UTC; 24 hours on the day
        // before lands on the same moment.
        QTest::newRow("York, midnight before the skip") << york << QDate(2027, 3, 14) << "0" << "0" << "2027-03-14 00:00:00" << utc(3, 14, 5, 0);
        QTest::newRow("York, 24 hours the day before") << york << QDate(2027, 3, 13) << "24" << "0" << "2027-03-14 00:00:00" << utc(3, 14, 5, 0);
        // 02:30 does not exist that day in New York; it is stored as 03:00, the first time after
        // the gap, which is 07:00 UTC at UTC-4.
        QTest::newRow("York, a skipped time") << york << QDate(2027, 3, 14) << "2" << "30" << "2027-03-14 03:00:00" << utc(3, 14, 7, 0);
        QTest::newRow("York, the skip's start") << york << QDate(2027, 3, 14) << "2" << "0" << "2027-03-14 03:00:00" << utc(3, 14, 7, 0);
        // One hour plus 60 minutes is 02:00, inside the gap, so it too becomes 03:00.
        QTest::newRow("York, 60 minutes into the skip") << york << QDate(2027, 3, 14) << "1" << "60" << "2027-03-14 03:00:00" << utc(3, 14, 7, 0);
        QTest::newRow("York, the skip's end") << york << QDate(2027, 3, 14) << "3" << "0" << "2027-03-14 03:00:00" << utc(3, 14, 7, 0);
        // One minute past the gap is kept exactly as typed.
        QTest::newRow("York, after the skip") << york << QDate(2027, 3, 14) << "3" << "1" << "2027-03-14 03:01:00" << utc(3, 14, 7, 1);
        QTest::newRow("York, summer") << york << QDate(2027, 7, 1) << "9" << "0" << "2027-07-01 09:00:00" << utc(7, 1, 13, 0);
        // Berlin runs at UTC+2 in summer time, so 09:00 on 28 March is 07:00 UTC; on 31 October
        // 09:00 is back at UTC+1, so 08:00 UTC.
        QTest::newRow("Berlin, clocks forward") << berlin << QDate(2027, 3, 28) << "9" << "0" << "2027-03-28 09:00:00" << utc(3, 28, 7, 0);
        QTest::newRow("Berlin, clocks back") << berlin << QDate(2027, 10, 31) << "9" << "0" << "2027-10-31 09:00:00" << utc(10, 31, 8, 0);
        // 01:59 comes before the gap, at UTC+1, so 00:59 UTC; 02:30 falls in the gap and moves to
        // 03:00, which is 01:00 UTC.
        QTest::newRow("Berlin, before the skip") << berlin << QDate(2027, 3, 28) << "1" << "59" << "2027-03-28 01:59:00" << utc(3, 28, 0, 59);
        QTest::newRow("Berlin, a skipped time") << berlin << QDate(2027, 3, 28) << "2" << "30" << "2027-03-28 03:00:00" << utc(3, 28, 1, 0);
    }
    void the_due_time_is_the_clock_time_on_days_the_clocks_change()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(QString, hour);
        QFETCH(QString, minutes);
        QFETCH(QString, stored);
        QFETCH(QDateTime, moment);
        // The row's zone is put in force through Local_Time_Zone for the rest of the slot, so one
        // machine can check both New York and Berlin.
        const Local_Time_Zone local(zone);
        QDateTime due;
        QString error;
        QVERIFY(Schedule_Due_Date(day, hour, minutes, &due, &error));
        // The stored text must be the local wall-clock time, while toUTC() checks the moment
        // behind it.
        QCOMPARE(Db_Date_Text(due), stored);
        QCOMPARE(due.toUTC(), moment);
    }

    void a_wrong_hour_posts_nothing_and_the_calendar_day_counts()
    {
        Frames_Fixture f;
        f.Schedule("To Do");
        QCOMPARE(f.C<QGroupBox>("frameSchedule")->title(), QString("Schedule ToDo"));
        auto* schedule = f.C<Schedule_Frame>("frameSchedule");
        // The calendar opens on the test clock's date, and the boxes on 10:00.
        QCOMPARE(schedule->Schedule_Calendar_Date(), f.s.clock.Now().date());
        QCOMPARE(f.Text("txtFrameSchedule_Hour"), QString("10"));
        QCOMPARE(f.Text("txtFrameSchedule_Minutes"), QString("00"));
        f.C<QLineEdit>("txtFrameSchedule_Subject")->setText("Call the bank");
        // "9am" is not a whole number, so the post is refused with the hour message behind the
        // Schedule toolbar's error prefix.
        f.C<QLineEdit>("txtFrameSchedule_Hour")->setText("9am");
        Click_Tool(f.w, "ToolSchedule", "Schedule");
        QCOMPARE(f.s.dialogs.Texts(),
                 QStringList({"Error on Tool Schedule: The hour must be a whole number from 0 to 24."}));
        // Refused, nothing is posted and the frame stays with the typed subject.
        QVERIFY(f.Outbox().isEmpty());
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameSchedule"));
        QCOMPARE(f.Text("txtFrameSchedule_Subject"), QString("Call the bank"));

        // The day chosen on the calendar, the time of the boxes.
        f.C<QCalendarWidget>("Calendar2")->setSelectedDate(QDate(2027, 3, 15));
        QCOMPARE(schedule->Schedule_Calendar_Date(), QDate(2027, 3, 15));
        f.C<QLineEdit>("txtFrameSchedule_Hour")->setText("14");
        f.C<QLineEdit>("txtFrameSchedule_Minutes")->setText("30");
        // The post joins the calendar date, 15 March 2027, with 14:30 from the boxes.
        Click_Tool(f.w, "ToolSchedule", "Schedule");
        QCOMPARE(f.Outbox().size(), 1);
        QCOMPARE(Db_To_Date(f.Outbox()[0].value("Date_To_Execute_Event")),
                 QDateTime(QDate(2027, 3, 15), QTime(14, 30)));
        // A successful post returns the detail area to the contact.
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));
    }

    // Each row gives the menu key, the Out_Event_Type expected, the frame caption, and whether the
    // template and attachment pickers are shown.
    void each_posting_stores_its_outbox_row_and_only_e_mails_take_files_data()
    {
        QTest::addColumn<QString>("menu_key");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("files");
        QTest::newRow("e-mail") << "Email" << "Email Out" << "Schedule Email" << true;
        QTest::newRow("to-do") << "To Do" << "To Do" << "Schedule ToDo" << false;
        QTest::newRow("call") << "Call Out" << "Call Out" << "Schedule Call" << false;
        // The entries under the "Email" button schedule the same way.
        QTest::newRow("call from the Email button") << "Call" << "Call Out" << "Schedule Call" << false;
    }
    void each_posting_stores_its_outbox_row_and_only_e_mails_take_files()
    {
        QFETCH(QString, menu_key);
        QFETCH(QString, type);
        QFETCH(QString, caption);
        QFETCH(bool, files);
        Frames_Fixture f;
        // Write_File gives the full path to pick in the file dialog, while the outbox keeps only
        // the file name.
        const QString brochure = f.s.folder.Write_File("Documents/brochure.pdf", "PDF");
        const QString price_list = f.s.folder.Write_File("Documents/prices.txt", "1000");

        // Files picked for an e-mail first: they stay in the list.
        f.Schedule("Email");
        // Three file dialog answers for three Add clicks: two paths, then an empty string, which
        // counts as a cancelled pick.
        f.s.dialogs.file_answers << brochure << price_list << "";
        for (int i = 0; i < 3; ++i)
            Click_Tool(f.w, "ToolScheduleAttachment", "Add");   // the last one cancelled
        // One title is recorded for each file dialog opened, so all three clicks opened one.
        QCOMPARE(f.s.dialogs.file_titles, QStringList({"Open Attachment", "Open Attachment", "Open Attachment"}));
        QCOMPARE(f.C<QComboBox>("ListScheduleAttachments")->count(), 2);
        // Cancel leaves the picked files in the list but shows no entry as current.
        Click_Tool(f.w, "ToolSchedule", "Cancel");
        QCOMPARE(f.C<QComboBox>("ListScheduleAttachments")->count(), 2);
        QVERIFY(f.C<QComboBox>("ListScheduleAttachments")->currentText().isEmpty());

        // The Call entry sits under the Send_Email button; the other keys are under Schedule.
        if (menu_key == "Call")
            Click_Tool_Menu(f.w, "ToolContactActions", "Send_Email", menu_key);
        else
            f.Schedule(menu_key);
        QCOMPARE(f.C<QGroupBox>("frameSchedule")->title(), caption);
        // isVisibleTo(f.w) checks visibility within the window, whether or not the window itself
        // is on screen.
        QCOMPARE(f.C<QWidget>("lstScheduleTemplates")->isVisibleTo(f.w), files);
        QCOMPARE(f.C<QWidget>("ListScheduleAttachments")->isVisibleTo(f.w), files);
        f.C<QLineEdit>("txtFrameSchedule_Subject")->setText("Subject " + type);
        f.C<QPlainTextEdit>("txtFrameSchedule_Message")->setPlainText("Line one\nLine two");
        f.C<QLineEdit>("txtFrameSchedule_Hour")->setText("16");
        f.C<QLineEdit>("txtFrameSchedule_Minutes")->setText("45");
        Click_Tool(f.w, "ToolSchedule", "Schedule");

        const QList<QSqlRecord> rows = f.Outbox();
        QCOMPARE(rows.size(), 1);
        const QSqlRecord& row = rows[0];
        QCOMPARE(row.value("Out_Contact_ID").toLongLong(), f.ann);
        QCOMPARE(row.value("ToEmail").toString(), QString("ann@example.com"));
        QCOMPARE(row.value("ToEmailName").toString(), QString("Ann Lee"));
        QCOMPARE(row.value("Subject").toString(), "Subject " + type);
        QCOMPARE(row.value("Message").toString(), QString("Line one\nLine two"));
        QCOMPARE(row.value("FromEmail").toString(), QString("sales@dealer.example"));
        QCOMPARE(row.value("FromEmailName").toString(), QString("Sales"));
        // Fields the frame does not fill: an empty product name and zero event number and lead
        // time.
        QCOMPARE(row.value("Product_Name").toString(), QString(""));
        QCOMPARE(row.value("Out_Timeline_Event_Number").toInt(), 0);
        QCOMPARE(row.value("Out_Event_Type").toString(), type);
        QCOMPARE(row.value("Lead_Time").toInt(), 0);
        // Due on the test clock's date at 16:45 from the boxes.
        QCOMPARE(Db_To_Date(row.value("Date_To_Execute_Event")),
                 QDateTime(f.s.clock.Now().date(), QTime(16, 45)));
        // The two files picked earlier go only with an e-mail row; other kinds store none though
        // the list still holds them.
        QCOMPARE(f.Attachment_Names(row.value("ID").toLongLong()),
                 files ? QStringList({"brochure.pdf", "prices.txt"}) : QStringList());
        QVERIFY(f.s.dialogs.messages.isEmpty());
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));
        // The schedule frame's files stay chosen for the next e-mail.
        QCOMPARE(f.C<QComboBox>("ListScheduleAttachments")->count(), 2);
    }

    void the_composer_posts_an_e_mail_due_now_with_its_files()
    {
        Frames_Fixture f;
        const QString brochure = f.s.folder.Write_File("Documents/brochure.pdf", "PDF");
        f.Compose();
        // Two answers for two picks: one by the Add button itself and one by the Add entry of its
        // menu.
        f.s.dialogs.file_answers << brochure << brochure;
        Click_Tool(f.w, "ToolEmailAttachmentActions", "Add");
        Click_Tool_Menu(f.w, "ToolEmailAttachmentActions", "Add", "Add");
        QCOMPARE(f.C<QComboBox>("ListEmailAttachments")->count(), 2);   // the same file twice
        // The latest pick is shown as the current entry.
        QCOMPARE(f.C<QComboBox>("ListEmailAttachments")->currentText(), brochure);
        f.C<QLineEdit>("txtFrameEmailOutSubject")->setText("Your Focus");
        f.C<QTextEdit>("txtFrameEmailOutMessage")->setPlainText("It is ready.");
        Click_Tool(f.w, "ToolEmailComposer", "SendEmail");

        const QList<QSqlRecord> rows = f.Outbox();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("Out_Event_Type").toString(), QString("Email Out"));
        QCOMPARE(rows[0].value("ToEmail").toString(), QString("ann@example.com"));
        QCOMPARE(rows[0].value("Subject").toString(), QString("Your Focus"));
        QCOMPARE(rows[0].value("Message").toString(), QString("It is ready."));
        QCOMPARE(rows[0].value("Product_Name").toString(), QString(""));
        // Due at the moment it was posted, before the posting's pause.
        QCOMPARE(Db_To_Date(rows[0].value("Date_To_Execute_Event")),
                 Db_To_Date(rows[0].value("Date_Sent_To_Outbox")));
        QCOMPARE(f.Attachment_Names(rows[0].value("ID").toLongLong()),
                 QStringList({"brochure.pdf", "brochure.pdf"}));
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));
        // After posting, subject and message are cleared while the picked files remain.
        QVERIFY(f.Text("txtFrameEmailOutSubject").isEmpty());
        QVERIFY(f.Message("txtFrameEmailOutMessage").isEmpty());
        // The files stay until the composer opens again.
        QCOMPARE(f.C<QComboBox>("ListEmailAttachments")->count(), 2);
        f.Compose();
        // Opening the composer again empties its attachment list.
        QCOMPARE(f.C<QComboBox>("ListEmailAttachments")->count(), 0);
    }

    void a_second_click_on_send_during_the_posting_posts_nothing_more()
    {
        Frames_Fixture f;
        f.Compose();
        f.C<QLineEdit>("txtFrameEmailOutSubject")->setText("Once");
        // The posting's one-second pause handles the events that wait: a click among them.
        QTimer::singleShot(0, f.w, [&f] { Click_Tool(f.w, "ToolEmailComposer", "SendEmail"); });
        // This click starts the posting; the queued click comes in during the posting's pause and
        // must add no second row.
        Click_Tool(f.w, "ToolEmailComposer", "SendEmail");
        QCOMPARE(f.Outbox().size(), 1);
        QVERIFY(f.s.dialogs.messages.isEmpty());
        // Once the posting ends the composer toolbar is enabled again.
        QVERIFY(Control<Key_Toolbar>(f.w, "ToolEmailComposer")->isEnabled());
    }

    void an_empty_address_or_a_failed_posting_keeps_the_text_and_files()
    {
        Frames_Fixture f;
        // The file is 2 MiB (2 << 20 bytes), more than the 1 MiB limit used below.
        const QString brochure = f.s.folder.Write_File("Documents/brochure.pdf", QByteArray(2 << 20, 'P'));
        f.Compose();
        f.s.dialogs.file_answers << brochure;
        Click_Tool(f.w, "ToolEmailAttachmentActions", "Add");
        f.C<QLineEdit>("txtFrameEmailOutSubject")->setText("Important");
        f.C<QTextEdit>("txtFrameEmailOutMessage")->setPlainText("Do not lose me");
        // An address of blanks counts as no address.
        f.C<QLineEdit>("txtFrameEmailOutAddress")->setText("  ");
        Click_Tool(f.w, "ToolEmailComposer", "SendEmail");
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"There must a valid e-mail on the e-mail fields"}));
        QVERIFY(f.Outbox().isEmpty());

        f.C<QLineEdit>("txtFrameEmailOutAddress")->setText("ann@example.com");
        // With Outbox renamed away the insert fails, so the error path can be seen; the table is
        // renamed back further on.
        f.s.Db().Execute("ALTER TABLE Outbox RENAME TO Outbox_Away");
        f.s.dialogs.messages.clear();
        Click_Tool(f.w, "ToolEmailComposer", "SendEmail");
        QCOMPARE(f.s.dialogs.messages.size(), 1);
        // The message starts with the fixed prefix and the address; the database's own error text
        // follows.
        QVERIFY(f.s.dialogs.messages[0].text.startsWith("Error on Send to Outbox. Email: ann@example.com Error: "));
        // On failure the composer stays open with its subject, message and attachment.
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameEmailOutView"));
        QCOMPARE(f.Text("txtFrameEmailOutSubject"), QString("Important"));
        QCOMPARE(f.Message("txtFrameEmailOutMessage"), QString("Do not lose me"));
        QCOMPARE(f.C<QComboBox>("ListEmailAttachments")->count(), 1);

        // So does a file the full disk cannot take: nothing of the e-mail is posted.
        f.s.Db().Execute("ALTER TABLE Outbox_Away RENAME TO Outbox");
        f.s.dialogs.messages.clear();
        {
            // While full is in scope the 2 MiB brochure cannot be copied under a 1 MiB limit; the
            // scope closes before the checks.
            const File_Size_Limit full(1 << 20);
            Click_Tool(f.w, "ToolEmailComposer", "SendEmail");
        }
        QCOMPARE(f.s.dialogs.messages.size(), 1);
        QVERIFY2(f.s.dialogs.messages[0].text.startsWith(
                     "Error on Send to Outbox. Email: ann@example.com Error: Cannot copy brochure.pdf: "),
                 qPrintable(f.s.dialogs.messages[0].text));
        // No outbox row and no attachment rows: a failed file copy leaves nothing of the e-mail
        // behind.
        QVERIFY(f.Outbox().isEmpty());
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Outbox_Attachments").toInt(), 0);
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameEmailOutView"));
        QCOMPARE(f.Text("txtFrameEmailOutSubject"), QString("Important"));
        QCOMPARE(f.Message("txtFrameEmailOutMessage"), QString("Do not lose me"));

        // Once the outbox takes it, the same text goes out with its file.
        Click_Tool(f.w, "ToolEmailComposer", "SendEmail");
        // With the limit gone, the same click posts the kept text and its file.
        QCOMPARE(f.Outbox().size(), 1);
        QCOMPARE(f.Outbox()[0].value("Message").toString(), QString("Do not lose me"));
        QCOMPARE(f.Attachment_Names(f.Outbox()[0].value("ID").toLongLong()), QStringList({"brochure.pdf"}));

        // A schedule that cannot be posted keeps its texts as well.
        f.Schedule("Call Out");
        f.C<QLineEdit>("txtFrameSchedule_Subject")->setText("Call about the offer");
        // Outbox is renamed away again so the schedule's post fails too.
        f.s.Db().Execute("ALTER TABLE Outbox RENAME TO Outbox_Away");
        f.s.dialogs.messages.clear();
        Click_Tool(f.w, "ToolSchedule", "Schedule");
        // value(0) gives an empty entry when nothing was said, so this check fails instead of
        // reading past the list.
        QVERIFY(f.s.dialogs.messages.value(0).text.startsWith("Error on Send to Outbox."));
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameSchedule"));
        QCOMPARE(f.Text("txtFrameSchedule_Subject"), QString("Call about the offer"));
        f.s.Db().Execute("ALTER TABLE Outbox_Away RENAME TO Outbox");

        // Scheduling an e-mail for a contact without an address is refused the same way.
        f.s.Db().Execute("UPDATE Contacts SET Email = NULL WHERE ID = ?", {f.ann});
        // Email set to NULL and the contact shown again, so the schedule frame opens with no
        // address.
        f.w->Contact_On_Display->Show_Current_Contact_Record(f.ann);
        f.Schedule("Email");
        f.s.dialogs.messages.clear();
        Click_Tool(f.w, "ToolSchedule", "Schedule");
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"There must a valid e-mail on the e-mail fields"}));
        // The outbox still holds only the composer's earlier row.
        QCOMPARE(f.Outbox().size(), 1);
        // A call needs none.
        f.Schedule("Call Out");
        Click_Tool(f.w, "ToolSchedule", "Schedule");
        // A call without an address is posted, as the second row.
        QCOMPARE(f.Outbox().size(), 2);
    }

    void the_pick_lists_remove_the_shown_entry()
    {
        Frames_Fixture f;
        const QString a = f.s.folder.Write_File("a.txt", "a");
        const QString b = f.s.folder.Write_File("b.txt", "b");
        // Composer: nothing selected, nothing happens and nothing is said.
        f.Compose();
        // Remove on an empty list does nothing and says nothing.
        Click_Tool_Menu(f.w, "ToolEmailAttachmentActions", "Add", "Remove");
        f.s.dialogs.file_answers << a << b;
        Click_Tool(f.w, "ToolEmailAttachmentActions", "Add");
        Click_Tool(f.w, "ToolEmailAttachmentActions", "Add");
        // Remove drops the shown entry, b, the last one added, leaving a.
        Click_Tool_Menu(f.w, "ToolEmailAttachmentActions", "Add", "Remove");
        QCOMPARE(f.C<QComboBox>("ListEmailAttachments")->count(), 1);
        QCOMPARE(f.C<QComboBox>("ListEmailAttachments")->itemText(0), a);
        QVERIFY(f.s.dialogs.messages.isEmpty());

        // Schedule: an added file leaves the box text alone; no entry shown is said.
        f.Schedule("Email");
        f.s.dialogs.file_answers << a;
        // An Add in the schedule frame leaves the box with no current entry.
        Click_Tool(f.w, "ToolScheduleAttachment", "Add");
        auto* box = f.C<QComboBox>("ListScheduleAttachments");
        QVERIFY(box->currentText().isEmpty());
        Click_Tool_Menu(f.w, "ToolScheduleAttachment", "Add", "Remove");
        // With no entry shown the schedule frame says so, where the composer stayed silent.
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"Please select the attachment to remove!"}));
        QCOMPARE(box->count(), 1);
        // Once entry 0 is selected, Remove empties the list.
        box->setCurrentIndex(0);
        Click_Tool_Menu(f.w, "ToolScheduleAttachment", "Add", "Remove");
        QCOMPARE(box->count(), 0);
    }

    void spell_check_puts_the_corrected_message_back()
    {
        Frames_Fixture f;
        Scripted_Spell_Check speller;
        // Pairs of misspelling and correction that the scripted checker applies to the text it
        // gets.
        speller.changes = {{"recieve", "receive"}, {"Teh", "The"}};
        f.Compose();
        f.C<QTextEdit>("txtFrameEmailOutMessage")->setPlainText("You will recieve it.\nRegards");
        Click_Tool(f.w, "ToolEmailComposer", "Spell");
        // The checker got the whole message, line break included, exactly once.
        QCOMPARE(speller.checked_texts, QStringList({"You will recieve it.\nRegards"}));
        QCOMPARE(f.Message("txtFrameEmailOutMessage"), QString("You will receive it.\nRegards"));
        // A checked text of five characters or fewer does not come back.
        f.C<QTextEdit>("txtFrameEmailOutMessage")->setPlainText("Teh");
        // "Teh" would come back as "The", three characters, so the box keeps "Teh".
        Click_Tool(f.w, "ToolEmailComposer", "Spell");
        QCOMPARE(f.Message("txtFrameEmailOutMessage"), QString("Teh"));
        // With cancel set the checker's result is not applied, so the misspelling stays.
        speller.cancel = true;
        f.C<QTextEdit>("txtFrameEmailOutMessage")->setPlainText("Please recieve it");
        Click_Tool(f.w, "ToolEmailComposer", "Spell");
        QCOMPARE(f.Message("txtFrameEmailOutMessage"), QString("Please recieve it"));
        QVERIFY(f.s.dialogs.messages.isEmpty());
    }

    void cancel_empties_the_frame_and_shows_the_contact()
    {
        Frames_Fixture f;
        f.Compose();
        f.C<QLineEdit>("txtFrameEmailOutSubject")->setText("Draft");
        Click_Tool(f.w, "ToolEmailComposer", "Cancel");
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));
        // Cancel clears the subject, address and name boxes of the composer.
        for (const char* box : {"txtFrameEmailOutSubject", "txtFrameEmailOutAddress", "txtFrameEmailOutName"})
            QVERIFY(f.Text(box).isEmpty());
        QVERIFY(f.Outbox().isEmpty());
    }

    // Each row gives the frame opened, the box typed into (empty for none), the text, how the
    // frame is left, and the scripted answer, 0 when no question is expected.
    void leaving_a_frame_with_typed_text_asks_first_data()
    {
        QTest::addColumn<QString>("frame");     // how it is opened
        QTest::addColumn<QString>("box");       // where the user types
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("leave");     // "Escape" or a second click on the Email button
        QTest::addColumn<int>("answer");        // to the question, if it comes
        QTest::newRow("composer, Escape, discarded") << "composer" << "txtFrameEmailOutMessage" << "Dear Ann"
                                                     << "Escape" << int(vbYes);
        QTest::newRow("composer, Escape, kept") << "composer" << "txtFrameEmailOutSubject" << "Offer" << "Escape"
                                                << int(vbNo);
        QTest::newRow("composer, Escape, nothing typed") << "composer" << "" << "" << "Escape" << 0;
        QTest::newRow("composer, second Email click, kept") << "composer" << "txtFrameEmailOutMessage"
                                                            << "Dear Ann" << "Email" << int(vbNo);
        QTest::newRow("composer, second Email click, discarded") << "composer" << "txtFrameEmailOutSubject"
                                                                 << "Offer" << "Email" << int(vbYes);
        QTest::newRow("composer, second Email click, nothing typed") << "composer" << "" << "" << "Email" << 0;
        QTest::newRow("schedule, Escape, kept") << "schedule" << "txtFrameSchedule_Message" << "Call back"
                                                << "Escape" << int(vbNo);
        QTest::newRow("schedule, Escape, discarded") << "schedule" << "txtFrameSchedule_Subject" << "Visit"
                                                     << "Escape" << int(vbYes);
        QTest::newRow("schedule, Escape, nothing typed") << "schedule" << "" << "" << "Escape" << 0;
        QTest::newRow("record, Escape, kept") << "record" << "txtFrameRecordCall_Message" << "Left a message"
                                              << "Escape" << int(vbNo);
        QTest::newRow("record, Escape, discarded") << "record" << "txtFrameRecordCall_Subject" << "Callback"
                                                   << "Escape" << int(vbYes);
        QTest::newRow("record, Escape, nothing typed") << "record" << "" << "" << "Escape" << 0;
    }

    void leaving_a_frame_with_typed_text_asks_first()
    {
        QFETCH(QString, frame);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, leave);
        QFETCH(int, answer);
        Frames_Fixture f;
        // Key events need an active window, so the test waits for it before typing.
        QVERIFY(QTest::qWaitForWindowActive(f.w));
        // Maps each frame row to the object name of its detail frame.
        const char* frame_name = frame == "composer" ? "frameEmailOutView"
                                 : frame == "schedule" ? "frameSchedule"
                                                       : "frameRecordCall";
        // The record-call frame is opened by its menu entry key with an empty button key.
        if (frame == "composer")
            f.Compose();
        else if (frame == "schedule")
            f.Schedule("Email");
        else
            Click_Tool_Menu(f.w, "ToolContactActions", "", "Record_Call_Out");
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, frame_name));
        // With nothing typed, Escape goes to whichever widget has focus once the frame is open.
        QWidget* typed_into = box.isEmpty() ? QApplication::focusWidget() : f.C<QWidget>(box.toLatin1());
        if (!box.isEmpty()) {
            typed_into->setFocus();
            // keyClicks types the text key by key, so the frame sees the user's edits.
            QTest::keyClicks(typed_into, typed);
        }
        // An answer is queued only when a question is expected; rows with 0 expect none.
        if (answer)
            f.s.dialogs.answers << answer;
        // The other way out is a second click on the composer's Email button.
        if (leave == "Escape")
            QTest::keyClick(typed_into, Qt::Key_Escape);
        else
            f.Compose();
        if (typed.isEmpty()) {
            QVERIFY(f.s.dialogs.messages.isEmpty());
        } else {
            QCOMPARE(f.s.dialogs.Texts(), QStringList({"Do you want to discard what you have typed?"}));
            // The record frame's question title is not compared.
            if (frame != "record")
                QCOMPARE(f.s.dialogs.messages[0].title, f.C<QGroupBox>(frame_name)->title());
        }
        // Only vbNo keeps the text; vbYes discards it, and rows with nothing typed have answer 0.
        const bool kept = answer == vbNo;
        // Escape leaves the frame; a second click opens the composer afresh.
        const char* then = kept || leave == "Email" ? frame_name : "frameContactDetails";
        // Traced: composer, Escape, No stays on frameEmailOutView; schedule, Escape, Yes goes to
        // frameContactDetails; a second Email click ends on the composer either way.
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, then));
        if (!box.isEmpty())
            QCOMPARE(f.Text_Or_Message(box.toLatin1()), kept ? typed : QString());
        QVERIFY(f.Outbox().isEmpty());
        // Kept, the next Escape asks again.
        if (kept) {
            // The text is still there, so Escape asks again; Yes now leaves for the contact.
            f.s.dialogs.answers << int(vbYes);
            QTest::keyClick(typed_into, Qt::Key_Escape);
            QCOMPARE(f.s.dialogs.messages.size(), 2);
            QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));
        }
    }

    void the_commands_answer_to_their_keys()
    {
        Frames_Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.w));
        // From a box of the contact: the composer, and Ctrl+Return sends.
        QTest::keyClick(f.C<QLineEdit>("txtCity"), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameEmailOutView"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(f.C<QLineEdit>("txtFrameEmailOutSubject")));
        QTest::keyClicks(f.C<QLineEdit>("txtFrameEmailOutSubject"), "By keyboard");
        // Ctrl+Return from the subject posts the e-mail and returns to the contact.
        QTest::keyClick(f.C<QLineEdit>("txtFrameEmailOutSubject"), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.Outbox().size(), 1);
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));

        // From the contact list: a to-do, and Escape in it cancels it, once the typed text may go.
        QTest::keyClick(f.C<List_View>("ListContacts"), Qt::Key_T, Qt::ControlModifier);
        // Ctrl+T from the contact list opens the to-do schedule.
        QCOMPARE(f.C<QGroupBox>("frameSchedule")->title(), QString("Schedule ToDo"));
        QTest::keyClicks(f.C<QLineEdit>("txtFrameSchedule_Subject"), "Never mind");
        QTest::keyClick(f.C<QLineEdit>("txtFrameSchedule_Subject"), Qt::Key_Escape);
        // Escape with typed text asks exactly this once, then the contact details return.
        QCOMPARE(f.s.dialogs.Texts(), QStringList({"Do you want to discard what you have typed?"}));
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameContactDetails"));
        // Messages are cleared so the last check covers only the recorded call.
        f.s.dialogs.messages.clear();

        // A call, recorded while the keyboard is back in the contact list.
        QTest::keyClick(f.C<List_View>("ListContacts"), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        // Ctrl+Shift+O from the contact list opens the record-call frame.
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameRecordCall"));
        QTest::keyClicks(f.C<QPlainTextEdit>("txtFrameRecordCall_Message"), "Left a message");
        f.C<List_View>("ListContacts")->setFocus();
        // Ctrl+Return with focus back in the contact list still records the call in Eventhistory
        // as an Outgoing Call.
        QTest::keyClick(f.C<List_View>("ListContacts"), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.s.Db().Scalar("SELECT EventMessage FROM Eventhistory WHERE Event_Type = 'Outgoing Call'").toString(),
                 QString("Left a message"));
        // Recording a call adds no outbox row; the one row is the keyboard e-mail.
        QCOMPARE(f.Outbox().size(), 1);
        QVERIFY(f.s.dialogs.messages.isEmpty());
    }

    void a_broadcast_hands_its_texts_on_and_the_frame_stays()
    {
        Frames_Fixture f;
        f.Add_Template("Sale", "Sale for [Firstname]", "Dear [Firstname]");
        f.Schedule("Email");
        // "APB" in the type box turns this posting into a broadcast.
        f.C<QLineEdit>("txtFrameSchedule_Type")->setText("APB");
        // The broadcast merges for each contact itself: the picker leaves the tokens.
        Choose(f.C<QComboBox>("lstScheduleTemplates"), "Sale");
        QCOMPARE(f.Text("txtFrameSchedule_Subject"), QString("Sale for [Firstname]"));
        // The spy records each Broadcast_Wanted emission with its arguments.
        QSignalSpy wanted(f.C<Schedule_Frame>("frameSchedule"), &Schedule_Frame::Broadcast_Wanted);
        f.C<QLineEdit>("txtFrameSchedule_Hour")->setText("8");
        f.C<QLineEdit>("txtFrameSchedule_Minutes")->setText("0");
        // The broadcast itself is not wanted here.
        f.s.dialogs.answers = {vbNo};
        Click_Tool(f.w, "ToolSchedule", "Schedule");
        // Exactly one emission: argument 0 is the subject with its tokens, argument 2 the due
        // time, today at 08:00.
        QCOMPARE(wanted.size(), 1);
        QCOMPARE(wanted[0][0].toString(), QString("Sale for [Firstname]"));
        QCOMPARE(wanted[0][2].toDateTime(), QDateTime(f.s.clock.Now().date(), QTime(8, 0)));
        // The frame posts nothing to the outbox itself.
        QVERIFY(f.Outbox().isEmpty());
        // Answered No: the texts stay for another try.
        QCOMPARE(f.Text("txtFrameSchedule_Subject"), QString("Sale for [Firstname]"));
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameSchedule"));
    }
};

WINDOW_TEST_MAIN(tst_action_frames)
#include "tst_action_frames.moc"
