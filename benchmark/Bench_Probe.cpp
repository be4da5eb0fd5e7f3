/*
 * Supplies the benchmark's clocks and probes. Bench_Ns counts nanoseconds from its first call.
 * Monotonic_Seconds reads the system's monotonic clock as seconds. A stall probe notes the moment
 * of each turn of a 10 ms timer while the event loop runs, so the widest gap between noted turns
 * is the longest time the loop could not run. Resident memory figures come from /proc/self/status,
 * and the peak can be reset so that it covers only one stretch.
 */
#include "benchmark/Bench_Probe.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <ctime>

qint64 Bench_Ns()
{
    // The static is made on the first call only, so every Bench_Ns value in the process counts
    // from that same moment.
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.nsecsElapsed();
}

double Monotonic_Seconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

Stall_Probe::Stall_Probe()
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] { turns_.push_back(Bench_Ns()); });
}

void Stall_Probe::Start()
{
    turns_.clear();
    // Room is made up front so that noting a turn seldom has to grow the vector while work is
    // being timed.
    turns_.reserve(1 << 16);
    timer_.start();
}

void Stall_Probe::Stop()
{
    timer_.stop();
}

double Stall_Probe::Longest_Stall_Ms(qint64 from, qint64 to) const
{
    qint64 last = from;
    qint64 longest = 0;
    for (const qint64 turn : turns_) {
        if (turn <= from)
            continue;
        if (turn >= to)
            break;
        longest = std::max(longest, turn - last);
        last = turn;
    }
    // The gap after the last noted turn up to to also counts. Turns at 30 and 40 ms, with from 0
    // and to 100 ms, give gaps of 30, 10 and 60 ms, so the result is 60.
    longest = std::max(longest, to - last);
    return double(longest) / 1e6;
}

namespace {

// A "Name:   123 kB" line of /proc/self/status, in KiB.
qint64 Status_Kib(const char* name)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ":";
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

qint64 Resident_Kib()
{
    return Status_Kib("VmRSS");
}

qint64 Peak_Resident_Kib()
{
    return Status_Kib("VmHWM");
}

void Reset_Peak_Resident()
{
    // "5" resets the peak resident size to the present one (Linux 4.0 on).
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}
