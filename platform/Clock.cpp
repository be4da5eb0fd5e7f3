#include "platform/Clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>
#include <atomic>
#include <exception>
#include <utility>

#include "platform/Database.h"

namespace {

// The loops of the waits under way: Wake_Waits ends the slices, the
// program's end ends them all.
QList<QPointer<QEventLoop>> slice_loops;
QList<QPointer<QEventLoop>> other_loops;
// Read by long work on other threads too.
std::atomic<bool> program_ending = false;
std::function<void()> wait_observer;

QEventLoop::ProcessEventsFlags Flags_Of(Waiting_Events events)
{
    return events == Waiting_Events::All ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents;
}

// Runs loop until it quits, known to the wake-ups meanwhile. Not once the
// program ends (as the wait began, a test's observer may have ended it).
void Run_Known_Loop(QEventLoop& loop, QList<QPointer<QEventLoop>>& known,
                    Waiting_Events events = Waiting_Events::All)
{
    if (program_ending)
        return;
    known << QPointer<QEventLoop>(&loop);
    loop.exec(Flags_Of(events));
    known.removeAll(QPointer<QEventLoop>(&loop));
}

// Runs an event loop for at most milliseconds, ended early by Wake_Waits.
void Run_Wait_Loop(int milliseconds, QList<QPointer<QEventLoop>>& known,
                   Waiting_Events events = Waiting_Events::All)
{
    if (!QCoreApplication::instance() || program_ending)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(milliseconds);
    Run_Known_Loop(loop, known, events);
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
// Of each of them, the innermost last: whether it holds back the user's input.
QList<bool> input_held;

// A wait that lets events run begins: told to the window side, and to a
// test's observer unless it is a dialog's (Known_Wait). True when it is
// counted among the waits under way.
bool Begin_Wait(bool observed, Waiting_Events events = Waiting_Events::All)
{
    if (wait_hook)
        wait_hook(true);
    const bool counted = On_Application_Thread();
    if (counted)
        input_held << (events == Waiting_Events::Not_User_Input);
    if (!observed) {
        if (counted)
            ++waits_under_way;
        return counted;
    }
    // Not again from a wait the observer itself runs into; a copy, as
    // the observer may put another in its place.
    static bool observing = false;
    if (wait_observer && !observing) {
        observing = true;
        const std::function<void()> observer = wait_observer;
        observer();
        observing = false;
    }
    if (counted)
        ++waits_under_way;
    return counted;
}

void End_Wait(bool counted)
{
    if (wait_hook)
        wait_hook(false);
    if (counted && !input_held.isEmpty())
        input_held.removeLast();
    if (counted && --waits_under_way == 0)
        for (auto& [context, work] : std::exchange(outside_waits, {}))
            if (context)
                Run_Outside_Waits(context, std::move(work));
}

// One wait that lets events run, from its beginning to its end.
class Wait_Scope {
public:
    explicit Wait_Scope(Waiting_Events events = Waiting_Events::All)
        : counted_(Begin_Wait(true, events))
    {
    }
    ~Wait_Scope() { End_Wait(counted_); }
    Wait_Scope(const Wait_Scope&) = delete;
    Wait_Scope& operator=(const Wait_Scope&) = delete;

private:
    const bool counted_;
};

// A wait refused its events: the time passes (real time: no test clock
// moves without them) until done() holds or the program ends.
bool Wait_Without_Events(const std::function<bool()>& done, double seconds)
{
    const QDeadlineTimer deadline(qint64(seconds * 1000.0));
    while (!done() && !deadline.hasExpired() && !program_ending)
        QThread::msleep(10);
    return done();
}

class Real_Clock : public Clock {
public:
    QDateTime Now() override { return QDateTime::currentDateTime(); }
    qint64 Monotonic_Ms() override { return QDeadlineTimer::current().deadline(); }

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

Clock_Deadline::Clock_Deadline(double Seconds)
    : at_ms_(Current_Clock()->Monotonic_Ms() + qint64(Seconds * 1000.0))
{
}

bool Clock_Deadline::Passed() const
{
    return !at_ms_ || Current_Clock()->Monotonic_Ms() >= *at_ms_;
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
    if (Transaction_Refuses_Wait("Time_Pause", true)) {
        Wait_Without_Events([] { return false; }, seconds);
        return;
    }
    const Wait_Scope wait;
    Current_Clock()->Pause(seconds);
}

bool Wait_Until(const std::function<bool()>& done, double timeout_seconds)
{
    const Clock_Deadline deadline(timeout_seconds);
    if (done())
        return true;
    if (Transaction_Refuses_Wait("Wait_Until", true))
        return Wait_Without_Events(done, timeout_seconds);
    const Wait_Scope wait;
    while (!done()) {
        if (program_ending || deadline.Passed())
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

bool User_Input_Held()
{
    return !input_held.isEmpty() && input_held.last();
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

void Let_Events_Run(Waiting_Events Events)
{
    if (!On_Application_Thread() || program_ending || Transaction_Refuses_Wait("Let_Events_Run", false))
        return;
    const Wait_Scope wait(Events);
    QCoreApplication::processEvents(Flags_Of(Events));
}

void Wait_Letting_Events(QFuture<void> future, Waiting_Events Events)
{
    if (On_Application_Thread() && !program_ending && !Transaction_Refuses_Wait("Wait_Letting_Events", false)) {
        const Wait_Scope wait(Events);
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        // A finished future is told as an event too: the events waiting
        // before it are handled even when the work was quick.
        watcher.setFuture(future);
        // Ends with the work, or at once when the program ends (after quit()
        // the loop would return at once, and again).
        Run_Known_Loop(loop, other_loops, Events);
    }
    future.waitForFinished();
}

bool Wait_For_Window_System(const std::function<bool()>& done, int Milliseconds)
{
    if (done() || !On_Application_Thread() || program_ending
        || Transaction_Refuses_Wait("Wait_For_Window_System", false))
        return done();
    const Wait_Scope wait(Waiting_Events::Not_User_Input);
    const QDeadlineTimer deadline(Milliseconds);
    // Looked at every few milliseconds: the window system says nothing of it.
    while (!done() && !deadline.hasExpired() && !program_ending)
        Run_Wait_Loop(int(qMin<qint64>(deadline.remainingTime(), 5)), other_loops, Waiting_Events::Not_User_Input);
    return done();
}

Known_Wait::Known_Wait(const char* What)
{
    Transaction_Refuses_Wait(What, true);
    // A test acts in the waits of long work; a dialog's is the user's own.
    // Counted too: work kept for after the waits (the sending cycle) would
    // otherwise hold up the answer given in the dialog.
    counted_ = Begin_Wait(false);
}

Known_Wait::~Known_Wait()
{
    End_Wait(counted_);
}

bool Transaction_Refuses_Wait(const char* Wait, bool Needs_Events)
{
    if (!Database::Transaction_Open_Here())
        return false;
#ifdef QT_NO_DEBUG
    Q_UNUSED(Wait)
    Q_UNUSED(Needs_Events)
#else
    if (Needs_Events)
        qFatal("%s inside an open transaction: a handler of the events it would hand out would write inside it.",
               Wait);
#endif
    return true;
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
