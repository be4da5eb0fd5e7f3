// The program's waits: timed on the clock's monotonic time, so a change of
// the time of day neither stretches nor cuts one short; and none hands out
// an event while a transaction of its thread is open (a handler would write
// inside it), a wait that cannot do without them stopping a test build.

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/MAPI.h"
#include "tests/support/Test_Support.h"

namespace {

const char* const Child_Option = "--wait-inside-a-transaction";

// The child: the wait of that kind inside an open transaction. It is meant
// to stop there; coming back, it says so and ends normally.
int Wait_Inside_A_Transaction(const QString& kind)
{
    Test_Program_Folder folder;
    Database db = folder.Db();
    db.Begin();
    if (kind == "Time_Pause")
        Time_Pause(0.1);
    else if (kind == "Wait_Until")
        Wait_Until([] { return false; }, 0.1);
    else if (kind == "a question")
        Message_Box("Delete the contact?", vbYesNo);
    else if (kind == "Input_Box")
        Input_Box("The name of the group:");
    else if (kind == "a file dialog")
        Open_File_Dialog("Open", "Lead Files (*.txt)");
    else if (kind == "a dialog of the window side") {
        const Known_Wait wait("A dialog of the window side");
    }
    db.Rollback();
    fprintf(stderr, "the wait came back\n");
    return 0;
}

// One wait of the platform's, named as the tables name it; work is what a
// wait for work aside waits for.
void Wait_Of_Kind(const QString& kind, const std::function<void()>& work)
{
    if (kind == "Let_Events_Run")
        Let_Events_Run();
    else if (kind == "Let_Events_Run, not the user's input")
        Let_Events_Run(Waiting_Events::Not_User_Input);
    else if (kind == "Wait_Letting_Events")
        Wait_Letting_Events(QtConcurrent::run(work));
    else if (kind == "Wait_Letting_Events, not the user's input")
        Wait_Letting_Events(QtConcurrent::run(work), Waiting_Events::Not_User_Input);
    else if (kind == "Run_Letting_Events")
        Run_Letting_Events(work);
    else if (kind == "Wait_For_Window_System")
        Wait_For_Window_System([] { return false; }, 50);
    else if (kind == "Time_Pause")
        Time_Pause(1);
    else
        QFAIL(qPrintable("no wait named " + kind));
}

} // namespace

class tst_waits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void waits_are_timed_on_the_monotonic_clock_data()
    {
        QTest::addColumn<int>("set_by");        // seconds the time of day is set by as the wait begins
        QTest::addColumn<int>("comes_after");   // seconds until what the wait waits for comes; -1: never
        QTest::addColumn<bool>("came");
        QTest::addColumn<int>("waited");
        QTest::newRow("set back, nothing comes") << -180 << -1 << false << 30;
        QTest::newRow("set forward, nothing comes") << 3600 << -1 << false << 30;
        QTest::newRow("set back, the answer comes") << -180 << 10 << true << 10;
        QTest::newRow("set forward, the answer comes") << 3600 << 10 << true << 10;
    }

    // A wait of half a minute for a server's answer lasts half a minute, or
    // until the answer comes, whatever is done to the time of day meanwhile.
    void waits_are_timed_on_the_monotonic_clock()
    {
        QFETCH(int, set_by);
        QFETCH(int, comes_after);
        QFETCH(bool, came);
        QFETCH(int, waited);
        Test_Clock clock;
        const qint64 start = clock.Monotonic_Ms();
        const auto elapsed = [&] { return int((clock.Monotonic_Ms() - start) / 1000); };
        Set_Wait_Observer([&] {
            Set_Wait_Observer({});
            clock.Set(clock.Now().addSecs(set_by));
        });
        const bool answer = Wait_Until([&] { return comes_after >= 0 && elapsed() >= comes_after; }, 30);
        Set_Wait_Observer({});
        QCOMPARE(answer, came);
        QCOMPARE(elapsed(), waited);
    }

    // A mail program slower than a change of the time of day: its message is
    // still handed over, not given up.
    void a_mail_program_is_waited_for_whatever_the_time_of_day_does()
    {
        Test_Clock clock;
        QTemporaryDir dir;
        const QString out = dir.filePath("sent.eml");
        qputenv("SENDMAIL", QFile::encodeName("/bin/sh -c \"sleep 1; cat > '" + out + "'\""));
        // The time of day goes an hour on as each of the send's waits begins.
        Set_Wait_Observer([&clock] { clock.Set(clock.Now().addSecs(3600)); });
        MAPIMessages messages;
        messages.Compose();
        messages.RecipAddress = "jane@example.com";
        messages.ComposeSubject = "Your offer";
        messages.ComposeNoteText = "Dear Jane";
        try {
            messages.Send();
        } catch (const Program_Error& e) {
            QFAIL(qPrintable(e.Description()));
        }
        Set_Wait_Observer({});
        qunsetenv("SENDMAIL");
        QFile sent(out);
        QVERIFY(sent.open(QIODevice::ReadOnly));
        QVERIFY(sent.readAll().contains("Subject: Your offer"));
    }

    void a_wait_inside_a_transaction_hands_out_no_event_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"Let_Events_Run", "Let_Events_Run, not the user's input", "Wait_Letting_Events",
                                 "Run_Letting_Events", "Wait_For_Window_System"})
            QTest::newRow(kind) << kind;
    }

    // A handler waiting when the wait begins runs after the transaction,
    // never inside it; the wait still does what it is for.
    void a_wait_inside_a_transaction_hands_out_no_event()
    {
        QFETCH(QString, kind);
        Test_Program_Folder folder;
        Database db = folder.Db();
        bool ran = false;
        bool ran_inside = false;
        db.Begin();
        QTimer::singleShot(0, [&] {
            ran = true;
            ran_inside = Database::Transaction_Open_Here();
        });
        bool worked = false;
        const auto work = [&worked] {
            QThread::msleep(20);
            worked = true;
        };
        Wait_Of_Kind(kind, work);
        QVERIFY(!ran_inside);
        db.Commit();
        QTRY_VERIFY(ran);
        QVERIFY(!ran_inside);
        if (kind.contains("Letting_Events"))
            QVERIFY(worked);
    }

    // A test acting as the user asks whether the wait under way lets the
    // user's input in: not in one that holds it back, also when its
    // observer is told of it; again in a wait that does, inside it; and
    // again once it has ended.
    void a_wait_that_holds_back_the_user_s_input_says_so_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("held");
        QTest::newRow("Let_Events_Run") << "Let_Events_Run" << false;
        QTest::newRow("Let_Events_Run, not the user's input") << "Let_Events_Run, not the user's input" << true;
        QTest::newRow("Wait_Letting_Events") << "Wait_Letting_Events" << false;
        QTest::newRow("Wait_Letting_Events, not the user's input") << "Wait_Letting_Events, not the user's input"
                                                                   << true;
        QTest::newRow("Wait_For_Window_System") << "Wait_For_Window_System" << true;
        QTest::newRow("Time_Pause") << "Time_Pause" << false;
    }
    void a_wait_that_holds_back_the_user_s_input_says_so()
    {
        QFETCH(QString, kind);
        QFETCH(bool, held);
        Test_Clock clock;
        QList<bool> told;     // by the observer, the outer wait first
        bool inside = false;  // in a handler the wait ran
        bool nested = true;   // in a wait that lets the input in, inside
        Set_Wait_Observer([&told] { told << User_Input_Held(); });
        QTimer::singleShot(0, [&] {
            inside = User_Input_Held();
            Set_Wait_Observer({});
            Let_Events_Run();
            Set_Wait_Observer([&nested] { nested = User_Input_Held(); });
            Let_Events_Run();
        });
        const auto work = [] { QThread::msleep(20); };
        Wait_Of_Kind(kind, work);
        Set_Wait_Observer({});
        QCOMPARE(told.value(0), held);
        QCOMPARE(inside, held);
        QVERIFY(!nested);
        QVERIFY(!User_Input_Held());
    }

    void a_wait_that_needs_events_is_a_fault_inside_a_transaction_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("named");
        QTest::newRow("a pause") << "Time_Pause" << "Time_Pause";
        QTest::newRow("a wait for an answer") << "Wait_Until" << "Wait_Until";
        QTest::newRow("a question") << "a question" << "A question";
        QTest::newRow("an input box") << "Input_Box" << "Input_Box";
        QTest::newRow("a file dialog") << "a file dialog" << "A file dialog";
        QTest::newRow("a dialog of the window side") << "a dialog of the window side"
                                                     << "A dialog of the window side";
    }

    // Such a wait is of no use without its events: in a test build it stops
    // the program there and names itself.
    void a_wait_that_needs_events_is_a_fault_inside_a_transaction()
    {
        QFETCH(QString, kind);
        QFETCH(QString, named);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {Child_Option, kind});
        QVERIFY(child.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::CrashExit, qPrintable(said));
        QVERIFY2(said.contains(named + " inside an open transaction"), qPrintable(said));
        QVERIFY(!said.contains("the wait came back"));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == Child_Option)
        return Wait_Inside_A_Transaction(QString::fromLocal8Bit(argv[2]));
    tst_waits test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_waits.moc"
