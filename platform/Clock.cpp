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
#include <utility>

#include "platform/Database.h"

namespace {

// The loops of the waits under way: Wake_Waits ends the slices, the
// program's end ends them all.
QList<QPointer<QEventLoop>> slice_loops;
QList<QPointer<QEventLoop>> other_loops;
bool program_ending = false;
std::function<void()> wait_observer;

// Runs loop until it quits, known to the wake-ups meanwhile.
void Run_Known_Loop(QEventLoop& loop, QList<QPointer<QEventLoop>>& known)
{
    known << QPointer<QEventLoop>(&loop);
    loop.exec();
    known.removeAll(QPointer<QEventLoop>(&loop));
}

// Runs an event loop for at most milliseconds, ended early by Wake_Waits.
void Run_Wait_Loop(int milliseconds, QList<QPointer<QEventLoop>>& known)
{
    if (!QCoreApplication::instance() || program_ending)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(milliseconds);
    Run_Known_Loop(loop, known);
}

void (*wait_hook)(bool) = nullptr;

bool On_Application_Thread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && application->thread() == QThread::currentThread();
}

// The waits under way on the application's thread, and the work that waits
// for their end (Run_Outside_Waits).
int waits_under_way = 0;
QList<std::pair<QPointer<QObject>, std::function<void()>>> outside_waits;

// One wait that lets events run, from its beginning to its end: told to the
// window side, and to a test's observer as it begins.
class Wait_Scope {
public:
    Wait_Scope()
        : counted_(On_Application_Thread())
    {
        if (wait_hook)
            wait_hook(true);
        // Not again from a wait the observer itself runs into; a copy, as
        // the observer may put another in its place.
        static bool observing = false;
        if (wait_observer && !observing) {
            observing = true;
            const std::function<void()> observer = wait_observer;
            observer();
            observing = false;
        }
        if (counted_)
            ++waits_under_way;
    }
    ~Wait_Scope()
    {
        if (wait_hook)
            wait_hook(false);
        if (counted_ && --waits_under_way == 0)
            for (auto& [context, work] : std::exchange(outside_waits, {}))
                if (context)
                    Run_Outside_Waits(context, std::move(work));
    }
    Wait_Scope(const Wait_Scope&) = delete;
    Wait_Scope& operator=(const Wait_Scope&) = delete;

private:
    const bool counted_;
};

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
        while (elapsed.elapsed() < total && !program_ending)
            Run_Wait_Loop(int(qMin<qint64>(total - elapsed.elapsed(), 100)), other_loops);
    }

    // Short, so a wait whose condition changes without Wake_Waits (a finished
    // process) still ends soon after.
    void Wait_Slice() override { Run_Wait_Loop(100, slice_loops); }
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
    if (program_ending)
        return;
    const Wait_Scope wait;
    Current_Clock()->Pause(seconds);
}

bool Wait_Until(const std::function<bool()>& done, double timeout_seconds)
{
    const QDateTime deadline = Now().addMSecs(qint64(timeout_seconds * 1000.0));
    if (done())
        return true;
    const Wait_Scope wait;
    while (!done()) {
        if (program_ending || Now() >= deadline)
            return done();
        Current_Clock()->Wait_Slice();
    }
    return true;
}

void Wake_Waits()
{
    for (const QPointer<QEventLoop>& loop : std::as_const(slice_loops))
        if (loop)
            loop->quit();
}

void Run_Outside_Waits(QObject* context, std::function<void()> work)
{
    // Where a wait's loop picks it up, it waits for the end of the waits.
    QMetaObject::invokeMethod(
        context,
        [context, work = std::move(work)]() mutable {
            if (waits_under_way > 0)
                outside_waits << std::make_pair(QPointer<QObject>(context), std::move(work));
            else
                work();
        },
        Qt::QueuedConnection);
}

void Set_Program_Ending(bool Ending)
{
    program_ending = Ending;
    if (!Ending)
        return;
    for (QList<QPointer<QEventLoop>>* known : {&slice_loops, &other_loops})
        for (const QPointer<QEventLoop>& loop : std::as_const(*known))
            if (loop)
                loop->quit();
}

bool Program_Ending()
{
    return program_ending;
}

void Set_Wait_Hook(void (*Hook)(bool Begins))
{
    wait_hook = Hook;
}

void Set_Wait_Observer(std::function<void()> Observer)
{
    wait_observer = std::move(Observer);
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

void Let_Events_Run()
{
    if (!On_Application_Thread() || program_ending || Database::Transaction_Open_Here())
        return;
    const Wait_Scope wait;
    QCoreApplication::processEvents();
}

void Wait_Letting_Events(QFuture<void> future)
{
    if (On_Application_Thread() && !program_ending && !Database::Transaction_Open_Here()) {
        const Wait_Scope wait;
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        // A finished future is told as an event too: the events waiting
        // before it are handled even when the work was quick.
        watcher.setFuture(future);
        // Ends with the work, or at once when the program ends (after quit()
        // the loop would return at once, and again).
        Run_Known_Loop(loop, other_loops);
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
