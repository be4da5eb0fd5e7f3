#include "platform/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>
#include <exception>

#include "platform/Database.h"

namespace {

QList<QPointer<QEventLoop>> wait_loops;

// Runs an event loop for at most milliseconds, ended early by Wake_Waits.
void Run_Wait_Loop(int milliseconds)
{
    if (!QCoreApplication::instance())
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(milliseconds);
    wait_loops << QPointer<QEventLoop>(&loop);
    loop.exec();
    wait_loops.removeAll(QPointer<QEventLoop>(&loop));
}

class Real_Clock : public Clock {
public:
    QDateTime Now() override { return QDateTime::currentDateTime(); }

    void Pause(double seconds) override
    {
        if (seconds <= 0 || !QCoreApplication::instance())
            return;
        // Measured on a monotonic timer: a pause across midnight or a clock change still ends.
        QElapsedTimer elapsed;
        elapsed.start();
        const qint64 total = qint64(seconds * 1000.0);
        while (elapsed.elapsed() < total) {
            QEventLoop loop;
            QTimer::singleShot(int(qMin<qint64>(total - elapsed.elapsed(), 100)), &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    // Short, so a wait whose condition changes without Wake_Waits (a finished
    // process) still ends soon after.
    void Wait_Slice() override { Run_Wait_Loop(100); }
};

Real_Clock real_clock;
Clock* current_clock = nullptr;

} // namespace

Clock* Current_Clock()
{
    return current_clock ? current_clock : &real_clock;
}

void Set_Clock(Clock* clock)
{
    current_clock = clock;
}

QDateTime Now()
{
    return Current_Clock()->Now();
}

QDateTime Local_Date_Time(const QDate& day, const QTime& time)
{
    const QDateTime exact(day, time);
    if (exact.isValid() || !day.isValid() || !time.isValid())
        return exact;
    // The first second whose clock shows this time or later. No zone is more
    // than a day off UTC, so the clock is earlier two days before the time
    // read as UTC, and later two days after it.
    const auto shows_it = [&day, &time](qint64 second) {
        const QDateTime clock = QDateTime::fromSecsSinceEpoch(second);
        return clock.date() > day || (clock.date() == day && clock.time() >= time);
    };
    const qint64 as_utc = QDateTime(day, time, Qt::UTC).toSecsSinceEpoch();
    qint64 before = as_utc - 2 * 86400;
    qint64 after = as_utc + 2 * 86400;
    while (after - before > 1) {
        const qint64 middle = before + (after - before) / 2;
        (shows_it(middle) ? after : before) = middle;
    }
    return QDateTime::fromSecsSinceEpoch(after);
}

void Time_Pause(double seconds)
{
    Current_Clock()->Pause(seconds);
}

bool Wait_Until(const std::function<bool()>& done, double timeout_seconds)
{
    const QDateTime deadline = Now().addMSecs(qint64(timeout_seconds * 1000.0));
    while (!done()) {
        if (Now() >= deadline)
            return done();
        Current_Clock()->Wait_Slice();
    }
    return true;
}

void Wake_Waits()
{
    for (const QPointer<QEventLoop>& loop : wait_loops)
        if (loop)
            loop->quit();
}

QThreadPool* Waiting_Work_Pool()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        // Sized for waits, not for the processors: a window waiting on a
        // commit must not wait for a download to free a thread first.
        made->setMaxThreadCount(64);
        return made;
    }();
    return pool;
}

namespace {

bool On_Application_Thread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && application->thread() == QThread::currentThread();
}

} // namespace

void Wait_Letting_Events(QFuture<void> future)
{
    if (On_Application_Thread()) {
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        // A finished future is told as an event too: the events waiting
        // before it are handled even when the work was quick.
        watcher.setFuture(future);
        // Ends with the work, or at once when the application quits.
        loop.exec();
    }
    future.waitForFinished();
}

void Run_Letting_Events(const std::function<void()>& work)
{
    if (!On_Application_Thread()) {
        work();
        return;
    }
    std::exception_ptr failure;
    Wait_Letting_Events(QtConcurrent::run(Waiting_Work_Pool(), [&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // A pooled thread serves other work next: what work opened goes now.
        // (A wait that took the work over runs it on the application's thread.)
        if (!On_Application_Thread())
            Database::Close_This_Thread();
    }));
    if (failure)
        std::rethrow_exception(failure);
}
