/*
 * Tests the workflow run, which posts each contact's due timeline step or birthday e-mail into the
 * Outbox and marks a contact finished when its product has no further step. Workflow_Fixture sets
 * up product Car with two steps and the sender settings. The main check runs a per-contact walk
 * over a copy of the database file, restores the copy, and runs Process_All_Products at the same
 * moment. Both must leave identical Outbox rows and finished contacts. Other tests cover
 * whole-minute due times, local clock changes, contacts changed during a posting's pause, progress
 * panels and closing dialogs.
 */
#include <QtTest>
#include <ctime>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/Settings.h"
#include "core/Workflow_Run.h"
#include "platform/Database.h"
#include "tests/support/Recording_Main_Window.h"
#include "tests/support/Test_Support.h"

namespace {

// The moment every fixture clock starts at, unless a test sets another.
const QDateTime Today(QDate(2026, 12, 10), QTime(10, 0, 0));

// Members are built in declaration order, so the clock, dialogs and window exist before the
// constructor writes the Car product, its two steps and the default sender settings.
struct Workflow_Fixture {
    Test_Program_Folder folder;
    Test_Clock clock{Today};
    Scripted_Dialogs dialogs;
    Recording_Main_Window window;

    Workflow_Fixture()
    {
        Database db = folder.Db();
        db.Execute("INSERT INTO Products (Product) VALUES ('Car')");
        // Step 1 at once, step 2 after 3 days and 4 hours.
        Add_Step(1, 0, 0, "Email Out", "Hello [Firstname]", "Dear [Firstname] [Lastname] of [City]");
        Add_Step(2, 3, 4, "Call Out", "Call [Firstname]", "Phone [Homephone]");
        // The default address and name are what the birthday e-mail is sent from. The default
        // contact name is what it is addressed to when the first name is NULL, checked below as
        // "Friend".
        Update_Settings([&](Program_Settings& s) { s.DefaultEmailAddress = "owner@example.com"; s.DefaultEmailName = "Owner"; s.DefaultContactName = "Friend"; });
    }

    void Add_Step(int step, int days, int hours, const QString& action, const QString& subject,
                  const QString& message)
    {
        folder.Db().Execute(
            "INSERT INTO Events (Product, EventID, Event_Action, DaysAfterInitialContact, "
            "AdditionalHoursToAdd, Subject, Message, SenderEmail, SenderEmailName) "
            "VALUES ('Car', ?, ?, ?, ?, ?, ?, 'sales@example.com', 'Sales')",
            {step, action, days, hours, subject, message});
    }

    // Every contact gets LastName Lee and City Leeds, so merges read "Dear Ann Lee of Leeds". A
    // zero birthday day or month is stored as NULL, not 0.
    qint64 Add_Contact(const QVariant& first, const QString& email, const QDateTime& start,
                       bool stopped = false, bool finished = false, int b_day = 0, int b_month = 0)
    {
        return folder.Db().Insert(
            "INSERT INTO Contacts (FirstName, LastName, City, Email, Product, Workflow_Start_Date, "
            "Stop_Timeline_Action, Finished_Timeline_Execution, B_Day, B_Month) "
            "VALUES (?, 'Lee', 'Leeds', ?, 'Car', ?, ?, ?, ?, ?)",
            {first, email, start, stopped, finished, b_day ? QVariant(b_day) : QVariant(),
             b_month ? QVariant(b_month) : QVariant()});
    }

    // The unique ID is contact * 100 + step + 50. For example, contact 3 at step 1 gives "351",
    // and the birthday step -1 gives contact * 100 + 49.
    void Add_History(qint64 contact, int step, const QString& product = "Car")
    {
        folder.Db().Execute(
            "INSERT INTO Eventhistory (ContactID, Event_Product, Event_Type, Timeline_Step_Number, "
            "Event_Unique_ID) VALUES (?, ?, 'Email Out', ?, ?)",
            {contact, product, step, QString::number(contact * 100 + step + 50)});
    }

    QList<QSqlRecord> Outbox_Of(qint64 contact)
    {
        return folder.Db().Select("SELECT * FROM Outbox WHERE Out_Contact_ID = ? ORDER BY ID", {contact});
    }

    bool Finished(qint64 contact)
    {
        return folder.Db().Scalar("SELECT Finished_Timeline_Execution FROM Contacts WHERE ID = ?", {contact}).toBool();
    }
};

// The test clock, which runs a change of the user's at the first pause: the
// wait of the first posting.
struct Pausing_Clock : Test_Clock {
    // The change to run at the first pause; it is empty once it has run.
    std::function<void()> meanwhile;
    Pausing_Clock(const QDateTime& start, std::function<void()> change)
        : Test_Clock(start)
        , meanwhile(std::move(change))
    {
    }
    void Pause(double seconds) override
    {
        // std::exchange empties meanwhile before the change runs, so the change runs only once,
        // even when a later posting pauses again.
        if (const std::function<void()> change = std::exchange(meanwhile, {}))
            change();
        // Then the pause itself, as the test clock handles it.
        Test_Clock::Pause(seconds);
    }
};

// A second product with steps timed by days, by hours and by both, and one
// without steps.
void Add_Van_And_Boat(Database db)
{
    db.Execute("INSERT INTO Products (Product) VALUES ('Van')");
    db.Execute("INSERT INTO Products (Product) VALUES ('Boat')");
    // Each entry is EventID, days after the start, added hours and action. Step 2 comes after 3
    // days, step 3 after 30 hours, and step 4 after 2 days and 4 hours.
    const QList<QVariantList> steps{{1, 0, 0, "Email Out"}, {2, 3, 0, "Call Out"},
                                    {3, 0, 30, "To Do"},   {4, 2, 4, "Email Out"}};
    for (const QVariantList& step : steps)
        db.Execute("INSERT INTO Events (Product, EventID, DaysAfterInitialContact, AdditionalHoursToAdd, "
                   "Event_Action, Subject, Message, SenderEmail, SenderEmailName) "
                   "VALUES ('Van', ?, ?, ?, ?, 'Van step for [Firstname]', 'Dear [Lastname]', "
                   "'vans@example.com', 'Vans')",
                   {step.at(0), step.at(1), step.at(2), step.at(3)});
}

// The data rows below brace-initialise the fields in this order: product, history, history
// product, start, stopped, finished, waiting.
struct Contact_Case {
    QString product;
    QList<int> history;
    QString history_product;   // empty: the contact's product
    // A date-time, NULL or a text, so stored starts of any form reach the run as they are.
    QVariant start;
    bool stopped = false;
    bool finished = false;
    int waiting = 0;           // a step already in the outbox
};

// The e-mail address is the name lowered with spaces removed. Each history row gets its own unique
// ID "h<contact>.<n>", with n counting from 1.
qint64 Add_Case(Database db, const Contact_Case& c, const QString& name)
{
    const qint64 id = db.Insert(
        "INSERT INTO Contacts (FirstName, LastName, Email, Product, Workflow_Start_Date, "
        "Stop_Timeline_Action, Finished_Timeline_Execution) VALUES (?, 'Lee', ?, ?, ?, ?, ?)",
        {name, name.toLower().remove(' ') + "@example.com", c.product, c.start, c.stopped, c.finished});
    int n = 0;
    for (int step : c.history)
        db.Execute("INSERT INTO Eventhistory (ContactID, Event_Product, Event_Type, Timeline_Step_Number, "
                   "Event_Unique_ID) VALUES (?, ?, 'Email Out', ?, ?)",
                   {id, c.history_product.isEmpty() ? c.product : c.history_product, step,
                    QString("h%1.%2").arg(id).arg(++n)});
    // The waiting row carries only the contact, step number, product and type, so it has no
    // Subject.
    if (c.waiting)
        db.Execute("INSERT INTO Outbox (Out_Contact_ID, Out_Timeline_Event_Number, Product_Name, Out_Event_Type) "
                   "VALUES (?, ?, ?, 'Email Out')",
                   {id, c.waiting, c.product});
    return id;
}

// The walk the set-based selection replaces: every running contact of each
// product in turn, each with its own statements.
void Walk_Every_Contact()
{
    // Products run in name order and their contacts in ID order, taking only contacts that are
    // neither stopped nor finished.
    Database db = Open_Database();
    for (const QSqlRecord& product : db.Select("SELECT Product FROM Products ORDER BY Product")) {
        const QString name = product.value(0).toString();
        for (const QSqlRecord& contact :
             db.Select("SELECT * FROM Contacts WHERE Stop_Timeline_Action = 0 AND Finished_Timeline_Execution = 0 "
                       "AND Product = ? ORDER BY ID",
                       {name}))
            Process_Contact_Timeline(contact, name);
    }
}

// What a run left: every posting in order and the finished contacts.
QStringList Run_Result(Database db)
{
    // One pipe-joined text per Outbox row in ID order, then "finished <ID>" for each finished
    // contact. A single list comparison thus checks the postings, their order and the finished
    // flags.
    QStringList result;
    for (const QVariantList& row : db.Select_Values(
             "SELECT Out_Contact_ID, Out_Timeline_Event_Number, Product_Name, Out_Event_Type, ToEmail, "
             "ToEmailName, Subject, Message, FromEmail, FromEmailName, Date_To_Execute_Event FROM Outbox ORDER BY ID")) {
        QStringList texts;
        for (const QVariant& value : row)
            texts << value.toString();
        result << texts.join(" | ");
    }
    for (const QVariantList& row :
         db.Select_Values("SELECT ID FROM Contacts WHERE Finished_Timeline_Execution = 1 ORDER BY ID"))
        result << "finished " + row.at(0).toString();
    return result;
}

} // namespace

// Needed so Contact_Case can be a QTest column type and a QFETCH target.
Q_DECLARE_METATYPE(Contact_Case)

namespace {

// The walk on the database as it is, then the run on the same database as it
// was before the walk, at the same time of day: what each left.
std::pair<QStringList, QStringList> Walk_Then_Run(Workflow_Fixture& f, const QDateTime& at = Today)
{
    // The walk and the run need the same starting database, so the file is copied before the walk
    // and copied back before the run.
    const QString before = f.folder.Path("before.mdb");
    // Closes every open connection so the file can be copied, removed and replaced.
    Database::Close_All();
    QFile::remove(before);
    // A failure returns marker texts, which make the caller's QCOMPARE fail with a readable cause.
    if (!QFile::copy(f.folder.Database_File(), before))
        return {{"copy failed"}, {}};
    // Each without a sync of the disk after every row, which changes nothing
    // they do, so that the test does not wait for the disk. (Not in one
    // transaction: their pauses hand out events, which no transaction may hold.)
    const auto without_syncs = [&f](const std::function<void()>& work) {
        Database db = f.folder.Db();
        // The current setting is read first and restored after the work.
        const QString kept = db.Scalar("PRAGMA synchronous").toString();
        db.Execute("PRAGMA synchronous = OFF");
        work();
        db.Execute("PRAGMA synchronous = " + kept);
    };
    // The clock is set again before the run, so both start at the same moment whatever the walk
    // left it at.
    f.clock.Set(at);
    without_syncs(Walk_Every_Contact);
    const QStringList walked = Run_Result(f.folder.Db());
    Database::Close_All();
    // Deletes the walked file and puts the saved copy back in its place.
    if (!QFile::remove(f.folder.Database_File()) || !QFile::copy(before, f.folder.Database_File()))
        return {walked, {"restore failed"}};
    f.clock.Set(at);
    without_syncs(Process_All_Products);
    return {walked, Run_Result(f.folder.Db())};
}

} // namespace

class Workflow_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Contacts at each stage of Car's two steps. No history gets step 1, and step 1 done with a
    // start a day ago is not yet due. Step 1 done with a start five days ago gets step 2, due
    // after 3 days and 4 hours. Both steps done finishes, and a contact that is stopped or has no
    // start gets nothing and stays unfinished.
    void a_run_over_contacts_at_different_steps()
    {
        Workflow_Fixture f;
        Update_Settings([&](Program_Settings& s) { s.AutoSend_Birthdate_Emails = true; });
        const qint64 fresh = f.Add_Contact("Ann", "ann@example.com", Today.addDays(-1));
        const qint64 not_due = f.Add_Contact("Bob", "bob@example.com", Today.addDays(-1));
        f.Add_History(not_due, 1);
        const qint64 due = f.Add_Contact("Cy", "cy@example.com", Today.addDays(-5));
        f.Add_History(due, 1);
        const qint64 done = f.Add_Contact("Di", "di@example.com", Today.addDays(-30));
        f.Add_History(done, 1);
        f.Add_History(done, 2);
        const qint64 stopped = f.Add_Contact("Ed", "ed@example.com", Today.addDays(-30), true);
        // A finished contact whose birthday day and month match Today still gets the birthday
        // e-mail; its first name is NULL.
        const qint64 birthday = f.Add_Contact(QVariant(), "fay@example.com", Today, false, true, 10, 12);
        const qint64 birthday_sent = f.Add_Contact("Gil", "gil@example.com", Today, false, true, 10, 12);
        // Step -1 in history marks the birthday e-mail as already sent.
        f.Add_History(birthday_sent, -1);
        const qint64 no_start = f.Add_Contact("Hal", "hal@example.com", QDateTime());

        Process_All_Contacts();

        // Step 1, merged, due now, from the step's sender.
        QList<QSqlRecord> rows = f.Outbox_Of(fresh);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("Out_Timeline_Event_Number").toInt(), 1);
        QCOMPARE(rows[0].value("Out_Event_Type").toString(), QString("Email Out"));
        QCOMPARE(rows[0].value("Subject").toString(), QString("Hello Ann"));
        QCOMPARE(rows[0].value("Message").toString(), QString("Dear Ann Lee of Leeds"));
        QCOMPARE(rows[0].value("ToEmailName").toString(), QString("Ann Lee"));
        QCOMPARE(rows[0].value("FromEmail").toString(), QString("sales@example.com"));
        QCOMPARE(rows[0].value("Product_Name").toString(), QString("Car"));
        // Due now or later, never in the past.
        QVERIFY(Db_To_Date(rows[0].value("Date_To_Execute_Event")) >= Today);

        QVERIFY(f.Outbox_Of(not_due).isEmpty());
        rows = f.Outbox_Of(due);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("Out_Timeline_Event_Number").toInt(), 2);
        QCOMPARE(rows[0].value("Out_Event_Type").toString(), QString("Call Out"));
        // "[Homephone]" stays: the contact's phone is null.
        QCOMPARE(rows[0].value("Message").toString(), QString("Phone [Homephone]"));

        QVERIFY(f.Outbox_Of(done).isEmpty());
        QVERIFY(f.Finished(done));
        QVERIFY(f.Outbox_Of(stopped).isEmpty());
        QVERIFY(!f.Finished(stopped));
        QVERIFY(f.Outbox_Of(no_start).isEmpty());
        QVERIFY(!f.Finished(no_start));

        // The birthday e-mail, from the template, with the default names.
        rows = f.Outbox_Of(birthday);
        QCOMPARE(rows.size(), 1);
        // Birthday e-mails carry step number -1 and the template's subject, left unmerged.
        QCOMPARE(rows[0].value("Out_Timeline_Event_Number").toInt(), -1);
        QCOMPARE(rows[0].value("Subject").toString(), QString("Happy Birthday, [Firstname]!"));
        QCOMPARE(rows[0].value("ToEmailName").toString(), QString("Friend"));
        QCOMPARE(rows[0].value("FromEmail").toString(), QString("owner@example.com"));
        QVERIFY(f.Outbox_Of(birthday_sent).isEmpty());

        // The run writes no history; it tells the user at the end.
        QCOMPARE(f.folder.Db().Scalar("SELECT count(*) FROM Eventhistory").toInt(), 5);
        QCOMPARE(f.dialogs.Texts(),
                 QStringList({"All Prospects Have Been Processed. Revise them using the respective viewers."}));
        // Panel 3 is left empty when the run ends.
        QCOMPARE(f.window.panels.value(3), QString());

        // A second run posts nothing new: the steps wait in the outbox.
        const int before = f.folder.Db().Scalar("SELECT count(*) FROM Outbox WHERE Out_Timeline_Event_Number >= 0").toInt();
        Process_All_Contacts();
        QCOMPARE(f.folder.Db().Scalar("SELECT count(*) FROM Outbox WHERE Out_Timeline_Event_Number >= 0").toInt(), before);
        // Nor a second birthday e-mail while the first waits to go.
        QCOMPARE(f.Outbox_Of(birthday).size(), 1);
    }

    // panel_history holds every text set on each panel, in order and including empty strings. The
    // sequence on panel 3 shows the birthday pass running before the Car product.
    void the_run_shows_its_progress_in_panels_3_to_5()
    {
        Workflow_Fixture f;
        Update_Settings([&](Program_Settings& s) { s.AutoSend_Birthdate_Emails = true; });
        f.Add_Contact("Fay", "fay@example.com", QDateTime(), false, true, 10, 12);
        f.Add_Contact("Ann", "ann@example.com", Today.addDays(-1));
        Process_All_Contacts();
        QCOMPARE(f.window.panel_history.value(3),
                 QStringList({"Processing Birthdays", "", "Car", ""}));
        QCOMPARE(f.window.panel_history.value(4), QStringList({"", "1", "", "", "ann@example.com", ""}));
        QCOMPARE(f.window.panel_history.value(5), QStringList({"", "fay@example.com", "", "", "Email Out", ""}));
    }

    // Ann started at 10:00:30 with step 1 done, so step 2 is due 3 days and 4 hours later, at
    // 14:00:30. The seconds are dropped, so it is due from 14:00:00 and not at 13:59:59.
    void the_due_moment_counts_whole_minutes_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");
        QTest::newRow("a second early") << QDateTime(QDate(2026, 3, 4), QTime(13, 59, 59)) << false;
        QTest::newRow("on the minute") << QDateTime(QDate(2026, 3, 4), QTime(14, 0, 0)) << true;
    }
    void the_due_moment_counts_whole_minutes()
    {
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        Workflow_Fixture f;
        f.clock.Set(now);
        const qint64 c = f.Add_Contact("Ann", "ann@example.com", QDateTime(QDate(2026, 3, 1), QTime(10, 0, 30)));
        f.Add_History(c, 1);
        // Runs the Car product alone.
        Process_Product_Timeline("Car");
        QCOMPARE(f.Outbox_Of(c).size(), due ? 1 : 0);
    }

    // The product matches whatever the case of its letters, and the posting carries the name as it
    // was passed.
    void one_product_named_in_other_letters_runs_its_contacts()
    {
        Workflow_Fixture f;
        const qint64 c = f.Add_Contact("Ann", "ann@example.com", Today.addDays(-1));
        Process_Product_Timeline("CAR");
        const QList<QSqlRecord> rows = f.Outbox_Of(c);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("Product_Name").toString(), QString("CAR"));
    }

    // Step -1 is not a timeline step, so the last step reads 0 and step 1 is posted.
    void birthday_history_does_not_move_the_workflow()
    {
        Workflow_Fixture f;
        const qint64 c = f.Add_Contact("Ann", "ann@example.com", Today.addDays(-1));
        f.Add_History(c, -1);
        QCOMPARE(Get_Last_Timeline_Step(c, "Car"), 0);
        Process_Product_Timeline("Car");
        QCOMPARE(f.Outbox_Of(c).size(), 1);
        QVERIFY(!f.Finished(c));
    }

    // A product without step 1 has nothing to post, so its contacts are finished at once.
    void a_product_without_step_one_finishes_its_contacts()
    {
        Workflow_Fixture f;
        f.folder.Db().Execute("INSERT INTO Products (Product) VALUES ('Boat')");
        const qint64 c = f.folder.Db().Insert(
            "INSERT INTO Contacts (FirstName, Product, Workflow_Start_Date) VALUES ('Ann', 'Boat', ?)",
            {Today.addDays(-1)});
        Process_All_Products();
        QVERIFY(f.Finished(c));
        QVERIFY(f.Outbox_Of(c).isEmpty());
    }

    // The user works on while each posting waits its second: a contact
    // stopped, moved or given a step meanwhile is taken as it is then.
    void a_contact_changed_during_a_posting_is_taken_as_it_is_then_data()
    {
        // change is the statement run at the first pause; finished and posted are what Vic should
        // end with.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("posted");
        QTest::newRow("stopped") << "UPDATE Contacts SET Stop_Timeline_Action = 1 WHERE ID = ?" << false << 0;
        // Boat sorts before Car, so its turn is over when the change comes, and Vic is not run at
        // all.
        QTest::newRow("moved to a product already run")
            << "UPDATE Contacts SET Product = 'Boat' WHERE ID = ?" << false << 0;
        // The '?' here sits inside a quoted literal. The statement has no "ID = ?", so it runs
        // with no parameters.
        QTest::newRow("its product given a first step")
            << "INSERT INTO Events (Product, EventID, Event_Action, DaysAfterInitialContact, AdditionalHoursToAdd, "
               "Subject, Message) VALUES ('Van', 1, 'Email Out', 0, 0, 'Van for ?', 'M')"
            << false << 1;
        // Van still has no steps, so Vic is finished.
        QTest::newRow("unchanged") << QString() << true << 0;
    }
    void a_contact_changed_during_a_posting_is_taken_as_it_is_then()
    {
        QFETCH(QString, change);
        QFETCH(bool, finished);
        QFETCH(int, posted);
        Workflow_Fixture f;
        Database db = f.folder.Db();
        db.Execute("INSERT INTO Products (Product) VALUES ('Boat'), ('Van')");
        // Car's turn comes before Van's: Ann's posting waits while Vic, of Van
        // (no step yet), is changed.
        const qint64 ann = f.Add_Contact("Ann", "ann@example.com", Today.addDays(-1));
        const qint64 vic = db.Insert("INSERT INTO Contacts (FirstName, Email, Product, Workflow_Start_Date) "
                                     "VALUES ('Vic', 'vic@example.com', 'Van', ?)",
                                     {Today.addDays(-1)});
        // Vic's ID is bound only to statements that contain "ID = ?".
        Pausing_Clock clock(Today, [&] {
            if (!change.isEmpty())
                db.Execute(change, change.contains("ID = ?") ? QVariantList{vic} : QVariantList{});
        });
        Process_All_Products();
        // Ann's posting is made in every case; its pause is where the change happens.
        QCOMPARE(f.Outbox_Of(ann).size(), 1);
        QCOMPARE(f.Finished(vic), finished);
        QCOMPARE(f.Outbox_Of(vic).size(), posted);
    }

    // Within one product too, past the first slice of its contacts.
    void a_contact_stopped_during_a_posting_is_not_finished_by_its_product()
    {
        // Zed has the highest ID, behind 2100 contacts that are not due for a week, so the run
        // reaches Zed only after Ann's posting has paused.
        Workflow_Fixture f;
        const qint64 ann = f.Add_Contact("Ann", "ann@example.com", Today.addDays(-1));
        {
            Database db = f.folder.Db();
            // One transaction for the bulk insert, committed before the run.
            Database_Transaction batch(db);
            // Running, but not due for a week.
            for (int i = 0; i < 2100; ++i)
                f.Add_Contact("Later", "later@example.com", Today.addDays(7));
            batch.Commit();
        }
        // At its last step: nothing follows, so the run would finish it.
        const qint64 zed = f.Add_Contact("Zed", "zed@example.com", Today.addDays(-30));
        f.Add_History(zed, 1);
        f.Add_History(zed, 2);
        // Stopping Zed during that pause must keep the run from finishing Zed.
        Pausing_Clock clock(Today, [&] {
            f.folder.Db().Execute("UPDATE Contacts SET Stop_Timeline_Action = 1 WHERE ID = ?", {zed});
        });
        Process_Product_Timeline("Car");
        QCOMPARE(f.Outbox_Of(ann).size(), 1);
        QVERIFY(!f.Finished(zed));
        // No contact is finished at all: the Later contacts are still running.
        QCOMPARE(f.folder.Db().Scalar("SELECT count(*) FROM Contacts WHERE Finished_Timeline_Execution = 1").toInt(), 0);
    }

    // Van's steps are 2 after 3 days, 3 after 30 hours, and 4 after 2 days and 4 hours. Each row
    // gives the step expected in the Outbox (0 for none) and the finished flag, for the walk and
    // the run alike.
    void the_set_based_run_posts_each_case_as_the_walk_does_data()
    {
        QTest::addColumn<Contact_Case>("contact");
        QTest::addColumn<int>("posted");
        QTest::addColumn<bool>("finished");
        // Starts at which steps 2, 3 and 4 each fall due exactly at Today.
        const QDateTime days3 = Today.addDays(-3);
        const QDateTime hours30 = Today.addSecs(-30 * 3600);
        const QDateTime days2_hours4 = Today.addDays(-2).addSecs(-4 * 3600);
        QTest::newRow("first step due at once") << Contact_Case{"Van", {}, {}, Today.addDays(-1)} << 1 << false;
        QTest::newRow("due by days") << Contact_Case{"Van", {1}, {}, days3} << 2 << false;
        QTest::newRow("a minute short of the days") << Contact_Case{"Van", {1}, {}, days3.addSecs(60)} << 0 << false;
        // Seconds are dropped from the due time: a start 59 seconds later is still due, and 60
        // seconds later is not.
        QTest::newRow("seconds do not count") << Contact_Case{"Van", {1}, {}, days3.addSecs(59)} << 2 << false;
        QTest::newRow("due by hours") << Contact_Case{"Van", {1, 2}, {}, hours30} << 3 << false;
        QTest::newRow("a minute short of the hours") << Contact_Case{"Van", {1, 2}, {}, hours30.addSecs(60)} << 0 << false;
        QTest::newRow("due by days and hours") << Contact_Case{"Van", {1, 2, 3}, {}, days2_hours4} << 4 << false;
        QTest::newRow("a minute short of days and hours")
            << Contact_Case{"Van", {1, 2, 3}, {}, days2_hours4.addSecs(60)} << 0 << false;
        // History {2, 1} makes step 3 next, whatever order the steps were recorded in.
        QTest::newRow("the highest step counts, not the latest") << Contact_Case{"Van", {2, 1}, {}, hours30} << 3 << false;
        QTest::newRow("past the last step") << Contact_Case{"Van", {1, 2, 3, 4}, {}, Today.addDays(-30)} << 0 << true;
        // Past the last step, the contact is finished even without a start date.
        QTest::newRow("past the last step without a start") << Contact_Case{"Van", {1, 2, 3, 4}, {}, QVariant()} << 0 << true;
        QTest::newRow("no start date") << Contact_Case{"Van", {}, {}, QVariant()} << 0 << false;
        // With a start stored as a date text alone, three days before Today is due for step 2 and
        // two days before is not.
        QTest::newRow("start as a date alone") << Contact_Case{"Van", {1}, {}, QString("2026-12-07")} << 2 << false;
        QTest::newRow("start as a date alone, not yet due") << Contact_Case{"Van", {1}, {}, QString("2026-12-08")} << 0 << false;
        // An unreadable start posts nothing and leaves the contact running.
        QTest::newRow("start unreadable") << Contact_Case{"Van", {}, {}, QString("soon")} << 0 << false;
        // A row waiting for the same step blocks the posting; one waiting for a different step
        // does not.
        QTest::newRow("the step waits in the outbox") << Contact_Case{"Van", {1}, {}, days3, false, false, 2} << 0 << false;
        QTest::newRow("another step waits in the outbox") << Contact_Case{"Van", {1}, {}, days3, false, false, 1} << 2 << false;
        QTest::newRow("stopped") << Contact_Case{"Van", {}, {}, Today.addDays(-1), true} << 0 << false;
        QTest::newRow("stopped past the last step") << Contact_Case{"Van", {1, 2, 3, 4}, {}, Today.addDays(-1), true} << 0 << false;
        QTest::newRow("finished") << Contact_Case{"Van", {}, {}, Today.addDays(-1), false, true} << 0 << true;
        QTest::newRow("a birthday step does not count") << Contact_Case{"Van", {-1}, {}, Today.addDays(-1)} << 1 << false;
        // History recorded under another product is ignored, so step 1 is posted.
        QTest::newRow("history of another product") << Contact_Case{"Van", {1, 2}, "Car", Today.addDays(-1)} << 1 << false;
        // A contact whose product differs only in letter case still runs with Van's steps, and the
        // posting is expected to name the product "Van".
        QTest::newRow("product in other letters") << Contact_Case{"vAN", {1}, {}, days3} << 2 << false;
        QTest::newRow("a product without steps") << Contact_Case{"Boat", {}, {}, Today.addDays(-1)} << 0 << true;
        // A product with no Products row is not run at all, so the contact stays unfinished.
        QTest::newRow("a product without a catalog row") << Contact_Case{"Bike", {}, {}, Today.addDays(-1)} << 0 << false;
    }
    void the_set_based_run_posts_each_case_as_the_walk_does()
    {
        QFETCH(Contact_Case, contact);
        QFETCH(int, posted);
        QFETCH(bool, finished);
        Workflow_Fixture f;
        Add_Van_And_Boat(f.folder.Db());
        const qint64 id = Add_Case(f.folder.Db(), contact, "Ann");
        // Both sides of the comparison come from the same starting file at Today.
        const auto [walked, run] = Walk_Then_Run(f);
        QCOMPARE(run, walked);
        // Waiting rows added by Add_Case have no Subject, so this keeps only the postings made by
        // the run.
        const QList<QSqlRecord> rows = f.folder.Db().Select(
            "SELECT * FROM Outbox WHERE Out_Contact_ID = ? AND Out_Event_Type IS NOT NULL AND Subject IS NOT NULL",
            {id});
        QCOMPARE(rows.size(), posted ? 1 : 0);
        if (posted) {
            // The posted step number is the value in the posted column.
            QCOMPARE(rows[0].value("Out_Timeline_Event_Number").toInt(), posted);
            QCOMPARE(rows[0].value("Product_Name").toString(), QString("Van"));
            QCOMPARE(rows[0].value("Subject").toString(), QString("Van step for Ann"));
        }
        QCOMPARE(f.Finished(id), finished);
    }

    void many_contacts_in_slices_get_the_postings_of_the_walk()
    {
        Workflow_Fixture f;
        Add_Van_And_Boat(f.folder.Db());
        {
            Database db = f.folder.Db();
            Database_Transaction batch(db);
            // More running contacts of one product than one statement reads,
            // at every step and start, a few of them due.
            quint32 seed = 7;
            // A fixed-seed linear congruential generator, so the same 2600 contacts are made on
            // every run.
            const auto next = [&seed](quint32 below) {
                seed = seed * 1103515245u + 12345u;
                // Reduces the seed's upper bits to a value in [0, below).
                return (seed >> 16) % below;
            };
            // Van fills three of six slots, beside Car, Boat without steps, and Bike without a
            // Products row.
            const QStringList products{"Van", "Van", "Van", "Car", "Boat", "Bike"};
            for (int i = 0; i < 2600; ++i) {
                Contact_Case c;
                c.product = products.at(int(next(products.size())));
                // last runs from 0 to 5, so history is empty or steps 1 to last, at most one past
                // Van's four steps.
                for (int step = 1, last = int(next(6)); step <= last; ++step)
                    c.history << step;
                // Most not due for days yet, as in a working database.
                const quint32 kind = next(20);
                // kind 0 (1 in 20) gives no start. Kind 1 or 2 gives a start up to 6 days back, in
                // whole minutes, and any other kind a start up to 3 days ahead.
                c.start = kind == 0   ? QVariant()
                          : kind <= 2 ? QVariant(Today.addSecs(-qint64(next(6 * 24 * 60)) * 60))
                                      : QVariant(Today.addSecs(qint64(next(3 * 24 * 60)) * 60));
                c.stopped = next(10) == 0;
                c.finished = next(10) == 0;
                // One contact in eight has a waiting step, numbered 1 to 4.
                c.waiting = next(8) == 0 ? int(next(4)) + 1 : 0;
                Add_Case(db, c, QString("C%1").arg(i));
            }
            batch.Commit();
        }
        const auto [walked, run] = Walk_Then_Run(f);
        // Postings and finished contacts both, so the comparison means something.
        // Beside the rows already waiting, postings.
        QVERIFY(run.size() - run.filter("finished ").size() > 400);
        // More than 100 contacts end up finished.
        QVERIFY(run.filter("finished ").size() > 100);
        // Equal lists mean the same postings, in the same order, and the same finished contacts.
        QCOMPARE(run, walked);
    }

    void the_run_agrees_with_the_walk_when_the_clocks_change_data()
    {
        // day and time give the run's now. History {1} tests step 2 at 3 days, and {1, 2} tests
        // step 3 at 30 hours.
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QList<int>>("history");
        // The clocks go back on 25 October 2026 and forward on 29 March 2026;
        // the due steps fall near those: step 2 after 3 days, step 3 after 30 hours.
        QTest::newRow("back, by days") << QDate(2026, 10, 28) << QTime(1, 30) << QList<int>{1};
        QTest::newRow("back, by hours") << QDate(2026, 10, 26) << QTime(7, 30) << QList<int>{1, 2};
        QTest::newRow("forward, by days") << QDate(2026, 4, 1) << QTime(1, 30) << QList<int>{1};
        QTest::newRow("forward, by hours") << QDate(2026, 3, 30) << QTime(8, 30) << QList<int>{1, 2};
    }
    void the_run_agrees_with_the_walk_when_the_clocks_change()
    {
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(QList<int>, history);
        const Local_Time_Zone london("Europe/London");
        Workflow_Fixture f;
        Add_Van_And_Boat(f.folder.Db());
        const QDateTime now(day, time);
        // The moment the step falls due, found by plain subtraction from now.
        const QDateTime due = history.size() == 1 ? now.addDays(-3) : now.addSecs(-30 * 3600);
        {
            Database db = f.folder.Db();
            Database_Transaction batch(db);
            // Starts every five minutes from three hours before the step falls
            // due to three hours after, as the stored texts of wall-clock times.
            const QDateTime wall(due.date(), due.time(), Qt::UTC);
            // A UTC time keeps the five-minute steps even across the local clock change, and its
            // text is the wall-clock text stored. That gives 73 starts from -180 to +180 minutes,
            // named C20 to C380.
            for (int minutes = -180; minutes <= 180; minutes += 5) {
                const QString text = wall.addSecs(minutes * 60).toString("yyyy-MM-dd hh:mm:ss");
                Add_Case(db, Contact_Case{"Van", history, {}, text}, QString("C%1").arg(minutes + 200));
            }
            batch.Commit();
        }
        const auto [walked, run] = Walk_Then_Run(f, now);
        // More than 10 rows, so some starts were due and the comparison is not between two empty
        // results.
        QVERIFY(run.size() > 10);
        QCOMPARE(run, walked);
    }

    void a_step_falls_due_by_the_clock_on_days_the_clocks_change_data()
    {
        // zone names the local time zone, start is the stored start text, and now is the run's
        // local time. due says whether the next step is posted.
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<int>>("history");   // {1}: step 2, 3 days; {1, 2}: step 3, 30 hours
        QTest::addColumn<QString>("now");
        QTest::addColumn<bool>("due");
        // New York moves its clocks from 02:00 to 03:00 on 14 March 2027 and
        // back from 02:00 to 01:00 on 7 November; Berlin from 02:00 to 03:00
        // on 28 March and back from 03:00 to 02:00 on 31 October.
        const QByteArray york = "America/New_York";
        const QByteArray berlin = "Europe/Berlin";
        // Days are calendar days: the same time of day.
        QTest::newRow("York, days onto the day forward, early") << york << "2027-03-11 09:00:00" << QList<int>{1} << "2027-03-14 08:59" << false;
        QTest::newRow("York, days onto the day forward") << york << "2027-03-11 09:00:00" << QList<int>{1} << "2027-03-14 09:00" << true;
        QTest::newRow("York, days onto the day back, early") << york << "2027-11-04 09:00:00" << QList<int>{1} << "2027-11-07 08:59" << false;
        QTest::newRow("York, days onto the day back") << york << "2027-11-04 09:00:00" << QList<int>{1} << "2027-11-07 09:00" << true;
        QTest::newRow("Berlin, days onto the day forward, early") << berlin << "2027-03-25 09:00:00" << QList<int>{1} << "2027-03-28 08:59" << false;
        QTest::newRow("Berlin, days onto the day forward") << berlin << "2027-03-25 09:00:00" << QList<int>{1} << "2027-03-28 09:00" << true;
        QTest::newRow("Berlin, days onto the day back") << berlin << "2027-10-28 09:00:00" << QList<int>{1} << "2027-10-31 09:00" << true;
        // Hours are hours gone by: 30 hours after 09:00 of the day before.
        QTest::newRow("York, hours across forward, early") << york << "2027-03-13 09:00:00" << QList<int>{1, 2} << "2027-03-14 15:59" << false;
        // By plain addition, 30 hours after 09:00 on the day before the skip reads 15:00. With an
        // hour skipped, 30 hours have passed only at 16:00.
        QTest::newRow("York, hours across forward") << york << "2027-03-13 09:00:00" << QList<int>{1, 2} << "2027-03-14 16:00" << true;
        QTest::newRow("Berlin, hours across back, early") << berlin << "2027-10-30 09:00:00" << QList<int>{1, 2} << "2027-10-31 13:59" << false;
        // Across the hour gained, 30 hours after 09:00 on the day before reads 14:00, an hour
        // earlier than plain addition.
        QTest::newRow("Berlin, hours across back") << berlin << "2027-10-30 09:00:00" << QList<int>{1, 2} << "2027-10-31 14:00" << true;
        // Three days before 02:30 is a time the clock skipped: starts before
        // the skip are due, a start after it not until 03:00.
        QTest::newRow("York, days back into the skip, start before") << york << "2027-03-14 01:59:00" << QList<int>{1} << "2027-03-17 02:30" << true;
        QTest::newRow("York, days back into the skip, start after") << york << "2027-03-14 03:00:00" << QList<int>{1} << "2027-03-17 02:30" << false;
        QTest::newRow("York, start after the skip, at its time") << york << "2027-03-14 03:00:00" << QList<int>{1} << "2027-03-17 03:00" << true;
        QTest::newRow("Berlin, days back into the skip, start after") << berlin << "2027-03-28 03:10:00" << QList<int>{1} << "2027-03-31 02:30" << false;
    }
    void a_step_falls_due_by_the_clock_on_days_the_clocks_change()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, start);
        QFETCH(QList<int>, history);
        QFETCH(QString, now);
        QFETCH(bool, due);
        const Local_Time_Zone local(zone);
        Workflow_Fixture f;
        Add_Van_And_Boat(f.folder.Db());
        const qint64 id = Add_Case(f.folder.Db(), Contact_Case{"Van", history, {}, start}, "Ann");
        // Checks that the now text parsed.
        f.clock.Set(QDateTime::fromString(now, "yyyy-MM-dd hh:mm"));
        QVERIFY(f.clock.Now().isValid());
        Process_Product_Timeline("Van");
        QCOMPARE(f.Outbox_Of(id).size(), due ? 1 : 0);
        // The step looked at one by one says the same.
        f.folder.Db().Execute("DELETE FROM Outbox");
        // Process_Contact_Timeline returns whether it posted, which must match the run's result.
        QCOMPARE(Process_Contact_Timeline(f.folder.Db().Select_First("SELECT * FROM Contacts WHERE ID = ?", {id}), "Van"),
                 due);
    }

    // Adds 2500 Car contacts with step 1 done and a start of Today, none of them due for step 2.
    void a_run_with_nothing_due_lets_the_window_handle_its_events()
    {
        Workflow_Fixture f;
        {
            Database db = f.folder.Db();
            Database_Transaction batch(db);
            for (int i = 0; i < 2500; ++i)
                Add_Case(db, Contact_Case{"Car", {1}, {}, Today}, QString("C%1").arg(i));
            batch.Commit();
        }
        bool handled = false;
        // Queued before the run, it fires only if the run lets the event loop process events, even
        // with nothing to post.
        QTimer::singleShot(0, [&handled] { handled = true; });
        Process_All_Products();
        QVERIFY(handled);
        // Nothing was due, so nothing was posted.
        QCOMPARE(f.folder.Db().Scalar("SELECT count(*) FROM Outbox").toInt(), 0);
    }

    // Even with birthday e-mails on, an empty Contacts table gives one dialog and no panel text.
    void no_contacts_only_says_so()
    {
        Workflow_Fixture f;
        Update_Settings([&](Program_Settings& s) { s.AutoSend_Birthdate_Emails = true; });
        Process_All_Contacts();
        QCOMPARE(f.dialogs.messages.size(), 1);
        QCOMPARE(f.dialogs.messages[0].text, QString("There are no contacts to process."));
        QCOMPARE(f.dialogs.messages[0].title, QString("No contacts to process"));
        QVERIFY(f.window.panels.isEmpty());
    }

    void automatic_sending_starts_the_sender_once()
    {
        Workflow_Fixture f;
        int started = 0;
        // The starter marks the message center as running, so the second run finds it running and
        // does not start it again.
        Set_Smtp_Sender_Starter([&started] {
            ++started;
            GlobalVariables::Message_Center_Running = true;
        });
        Update_Settings([&](Program_Settings& s) { s.Automatically_Send_Emails = true; });
        f.Add_Contact("Ann", "ann@example.com", Today.addDays(-1));
        Process_All_Contacts();
        Process_All_Contacts();
        // Cleared so that later tests do not call into this test's counter.
        Set_Smtp_Sender_Starter({});
        QCOMPARE(started, 1);
        QVERIFY(f.dialogs.messages.isEmpty());
    }

    void the_outbox_test_looks_at_contact_step_and_product()
    {
        Workflow_Fixture f;
        // A waiting row for contact 3, step 2, product Car.
        f.folder.Db().Execute("INSERT INTO Outbox (Out_Contact_ID, Out_Timeline_Event_Number, Product_Name, "
                              "Out_Event_Type) VALUES (3, 2, 'Car', 'To Do')");
        // Returns 0 when contact, step and product all match the row, and 1 when any one of them
        // differs.
        QCOMPARE(Step_Not_In_Outbox(3, 2, "Car"), 0);
        QCOMPARE(Step_Not_In_Outbox(3, 1, "Car"), 1);
        QCOMPARE(Step_Not_In_Outbox(3, 2, "Van"), 1);
        QCOMPARE(Step_Not_In_Outbox(4, 2, "Car"), 1);
    }
};

QTEST_GUILESS_MAIN(Workflow_Test)
#include "tst_workflow.moc"
