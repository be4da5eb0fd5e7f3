#pragma once

// One round of a kill test: the child runs until the moment to kill it. Its
// end is looked for at every poll (a QProcess learns of it only in a wait of
// its own), so a child that ends by itself is seen at once and told apart
// from one killed.

#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <functional>

enum class Round_End {
    Killed,     // killed while it still ran
    Finished,   // ended by itself, with exit code 0
    Failed,     // ended by itself otherwise: it crashed or said a failure
    Hung,       // neither ended nor came to its moment: killed
};

inline const char* Round_End_Text(Round_End end)
{
    switch (end) {
    case Round_End::Killed: return "killed";
    case Round_End::Finished: return "finished";
    case Round_End::Failed: return "failed";
    case Round_End::Hung: return "hung";
    }
    return "";
}

// Waits for the started child until kill_now() holds, looking every
// poll_us microseconds, then kills it.
inline Round_End Kill_When(QProcess& child, const std::function<bool()>& kill_now, unsigned long poll_us)
{
    const QDeadlineTimer give_up(120000);
    const auto ended = [&child] {
        if (child.exitStatus() == QProcess::NormalExit)
            return child.exitCode() == 0 ? Round_End::Finished : Round_End::Failed;
        return Round_End::Failed;
    };
    for (;;) {
        child.waitForFinished(0);
        if (child.state() == QProcess::NotRunning)
            return ended();
        const bool now = kill_now();
        if (now || give_up.hasExpired()) {
            child.kill();
            child.waitForFinished(10000);
            // It may have ended by itself just before.
            if (child.exitStatus() == QProcess::NormalExit)
                return ended();
            return now ? Round_End::Killed : Round_End::Hung;
        }
        QThread::usleep(poll_us);
    }
}
