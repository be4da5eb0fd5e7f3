// The program's last guard: a failure thrown by an event's handler, on a
// click, in the event loop or on a worker thread, is said in a message box,
// and the program goes on handling events.

#include <QEventLoop>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <stdexcept>

#include "platform/Database.h"
#include "tests/support/Test_Support.h"
#include "widgets/Guarded_Application.h"

namespace {

// Throws one of three kinds by name: a Database_Error, a std::runtime_error, or an int, which the
// guard can report only as an unknown failure.
[[noreturn]] void Fail(const QString& kind)
{
    if (kind == "database")
        throw Database_Error("database is locked");
    if (kind == "standard")
        throw std::runtime_error("No space left on device");
    throw 42;
}

} // namespace

class tst_application_guard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row names where the handler runs and what it throws; the expected text names the object
    // whose event failed, which is the button, the timer or the worker.
    void a_thrown_failure_is_said_and_events_go_on_data()
    {
        QTest::addColumn<QString>("where");     // "click", "loop" or "thread"
        QTest::addColumn<QString>("kind");      // what is thrown
        QTest::addColumn<QString>("said");
        QTest::newRow("a click, the database") << "click" << "database" << "Error on cmdImport: database is locked";
        QTest::newRow("a click, a standard failure")
            << "click" << "standard" << "Error on cmdImport: No space left on device";
        QTest::newRow("a click, anything else") << "click" << "other" << "Error on cmdImport: an unknown failure.";
        QTest::newRow("the event loop") << "loop" << "database" << "Error on Import_Timer: database is locked";
        QTest::newRow("a worker thread") << "thread" << "database" << "Error on Mail_Worker: database is locked";
    }

    void a_thrown_failure_is_said_and_events_go_on()
    {
        QFETCH(QString, where);
        QFETCH(QString, kind);
        QFETCH(QString, said);
        Scripted_Dialogs dialogs;
        int runs = 0;
        // runs counts every call, so a count of two shows that events went on after the first
        // throw.
        const auto handler = [&runs, kind] {
            ++runs;
            Fail(kind);
        };
        if (where == "click") {
            QWidget window;
            auto* button = new QPushButton("Import", &window);
            button->setObjectName("cmdImport");
            (new QVBoxLayout(&window))->addWidget(button);
            connect(button, &QPushButton::clicked, this, handler);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTest::mouseClick(button, Qt::LeftButton);
            // The second click reaches the handler only if event handling survived the first
            // throw.
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (where == "loop") {
            // Thrown inside a running event loop, which goes on to its end.
            QEventLoop loop;
            QTimer timer;
            timer.setObjectName("Import_Timer");
            connect(&timer, &QTimer::timeout, this, [&] {
                // The first tick throws with runs at 0. The second tick finds runs at 1, stops the
                // timer and queues the quit before throwing, so the loop ends after exactly two
                // runs, and only if it kept going past the first throw.
                if (runs == 1) {
                    timer.stop();
                    QTimer::singleShot(0, &loop, &QEventLoop::quit);
                }
                handler();
            });
            timer.start(0);
            loop.exec();
        } else {
            QThread thread;
            QObject worker;
            worker.setObjectName("Mail_Worker");
            worker.moveToThread(&thread);
            thread.start();
            // Both calls are queued on the worker's thread; the second runs only if that thread's
            // event loop survived the first throw.
            QMetaObject::invokeMethod(&worker, handler, Qt::QueuedConnection);
            QMetaObject::invokeMethod(&worker, handler, Qt::QueuedConnection);
            // Events are handled while polling, up to the macro's timeout, until both boxes have
            // been recorded.
            QTRY_COMPARE(dialogs.messages.size(), 2);
            QVERIFY(thread.isRunning());
            thread.quit();
            QVERIFY(thread.wait(30000));
        }
        QCOMPARE(runs, 2);
        // Both boxes carry the same text, so the second failure is reported the same way as the
        // first.
        QCOMPARE(dialogs.Texts(), QStringList({said, said}));
    }
};

int main(int argc, char** argv)
{
    // Guarded_Application is the object under test: the failures thrown above reach it through its
    // event handling.
    Guarded_Application app(argc, argv);
    tst_application_guard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application_guard.moc"
