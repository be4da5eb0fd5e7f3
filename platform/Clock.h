#pragma once
// The clock: the time of day and waits that keep the window responsive.
// Tests install a clock whose waits handle pending events and move time on at
// once, so a five-second pause costs no test time.

#include <QDateTime>
#include <QFuture>
#include <functional>
#include <optional>

class QObject;
class QThreadPool;

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() = 0;
    // Milliseconds on a clock that moves on only with the time that passes,
    // whatever is done to the time of day: the waits are timed on it.
    virtual qint64 Monotonic_Ms() = 0;
    // Waits the given seconds, handling window messages meanwhile.
    virtual void Pause(double seconds) = 0;
    // Handles events for a short while, or until Wake_Waits() is called.
    virtual void Wait_Slice() = 0;
};

QDateTime Now();

// A moment some seconds from now on the clock's monotonic time (Clock::Monotonic_Ms):
// setting the time of day back or forward neither puts it off nor brings it on.
class Clock_Deadline {
public:
    // None: one that has passed.
    Clock_Deadline() = default;
    explicit Clock_Deadline(double Seconds);
    bool Passed() const;

private:
    std::optional<qint64> at_ms_;
};

// The moment the local clock shows time on day. A time that the clock skips
// when it moves forward is the first moment after the skip (02:30 on a day
// whose clock goes from 02:00 to 03:00 is 03:00); QDateTime makes such a
// time invalid. A time shown twice is the moment QDateTime picks.
QDateTime Local_Date_Time(const QDate& day, const QTime& time);

// Which events a wait hands out: all, or all but the user's input, whose
// clicks and keys then wait for the work that comes after (a list being
// filled, a window being drawn).
enum class Waiting_Events { All, Not_User_Input };

// Waits the given seconds (fractions honoured) while handling window messages.
void Time_Pause(double seconds);

// Handles events until done() holds or timeout_seconds of the clock's
// monotonic time passed. Returns done() at the end.
bool Wait_Until(const std::function<bool()>& done, double timeout_seconds);

// Ends the current Wait_Slice early, so a waiting loop looks at its flag now.
void Wake_Waits();

// Runs work from the event loop where no wait that lets events run is under
// way on the application's thread (a dialog's loop is one): at once when the
// loop picks it up outside every wait, else once the outermost wait under
// way has ended. For work of
// its own accord (a cycle that pauses) started from the event loop: inside
// another work's wait its own waits would hold that work up until they end.
// Dropped when context (an object of the application's thread) goes first.
void Run_Outside_Waits(QObject* context, std::function<void()> work);

// The threads for work that waits (on the disk, a lock, the network) more
// than it computes: as many as such work asks for, so none queues behind
// another while the window waits for it.
QThreadPool* Waiting_Work_Pool();

// Handles this thread's events (at least those already waiting) until
// future has finished, then hands back what its work threw. Off the
// application's thread, once the program ends, and while a transaction of
// this thread is open, it simply waits.
void Wait_Letting_Events(QFuture<void> future, Waiting_Events Events = Waiting_Events::All);

// Runs work on Waiting_Work_Pool() while this thread handles its events,
// and returns when it is done; what work throws is thrown here. For work
// that waits on the disk (a sync, a long listing), which on a busy disk can
// take far longer than its computing. Off the application's thread work
// runs here. The caller keeps what work touches to itself until it is done.
void Run_Letting_Events(const std::function<void()>& work);

// ---- The program's end ----------------------------------------------------------
// Set once Exit has been taken: from then on every wait that lets events run
// returns at once (after quit() no event would be handled in it anyway), and
// long work stops at its next safe point, keeping what it finished (work on
// any thread may ask). Tests set it back.
void Set_Program_Ending(bool Ending);
bool Program_Ending();

// Handles the events waiting now: between two steps of long work the window
// repaints and answers the user. Nothing once the program ends, nor while a
// transaction of this thread is open (a handler would write inside it).
void Let_Events_Run(Waiting_Events Events = Waiting_Events::All);

// Handles the events but the user's input until done() holds or Milliseconds
// of real time passed (test clocks do not time it): a wait on the window
// system, a window shown or drawn. Returns done() at the end.
bool Wait_For_Window_System(const std::function<bool()>& done, int Milliseconds);

// While one lives, a nested event loop of the caller's own that no wait above
// runs (a modal dialog's) is one of the program's waits: the window side's
// hook hears of it as of the others (a test's observer, which acts in the
// waits of long work, does not). Exit ends it by closing every window and
// quitting every loop. Made inside an open transaction it is a fault
// (Transaction_Refuses_Wait).
class Known_Wait {
public:
    explicit Known_Wait(const char* What);
    ~Known_Wait();
    Known_Wait(const Known_Wait&) = delete;
    Known_Wait& operator=(const Known_Wait&) = delete;

private:
    bool counted_ = false;
};

// No wait lets events run while a transaction of its thread is open: a
// handler run then would write inside it. True when one is open. A wait
// that is of no use without the events (Needs_Events: a pause, a wait for a
// reply, a question to the user) is then a fault of its caller: a test build
// stops the program there, naming the wait; the program's own build goes on
// without the events (a question takes its way out).
bool Transaction_Refuses_Wait(const char* Wait, bool Needs_Events);

// The window side's hook, told as each wait that lets events run begins
// (true) and ends (false).
void Set_Wait_Hook(void (*Hook)(bool Begins));

// Test seam: called as each wait that lets events run begins (a pause, a
// wait, Let_Events_Run, a wait for work aside), so a test can act as a user
// would while long work waits. Empty: none.
void Set_Wait_Observer(std::function<void()> Observer);

// Test seam: the innermost wait under way on the application's thread holds
// back the user's input (Waiting_Events::Not_User_Input): a test that acts
// as the user does not act now, the observer told of such a wait included.
bool User_Input_Held();

// Test seam: installs a clock (nullptr restores the real one). Not owned.
void Set_Clock(Clock* clock);
Clock* Current_Clock();
