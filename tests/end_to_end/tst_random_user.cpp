// A seeded random user drives the whole program (random_user_child, in a
// process of its own with the program's own event loop): a few hundred steps
// of every command of the main and planning windows, and at the waits of
// long work what a user may do meanwhile. After each step it checks what
// must always hold; at the end it presses Exit, and the process must end.
//
// The suite runs a fixed set of seeds. Longer runs:
//   BRACKENLEAD_RANDOM_USER_SEED=N     this seed only (a failing seed replays so)
//   BRACKENLEAD_RANDOM_USER_REPEAT=N   that seed N times (the timing of the program's work can lead a replay elsewhere)
//   BRACKENLEAD_RANDOM_USER_STEPS=N    steps a run
//   BRACKENLEAD_RANDOM_USER_SECONDS=N  fresh seeds (from SEED on, else from the clock) for N seconds;
//                                      longer than CTest waits: run build-ci/tests/end_to_end_tst_random_user
//   BRACKENLEAD_RANDOM_USER_JOBS=N     runs at once (default 2)

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace {

#if defined(__SANITIZE_ADDRESS__)
const int Default_Steps = 120;
#else
const int Default_Steps = 200;
#endif

// The seeds the suite runs; after the first six, the fresh seeds that found
// a fault (1797164733: a refused catalog cell on a page out of sight, and
// on a busy machine two refused cells that reopened each other).
const quint32 Fixed_Seeds[] = {1, 2, 7, 19, 21, 24, 1797164733};

int Steps()
{
    bool ok = false;
    const int steps = qEnvironmentVariableIntValue("BRACKENLEAD_RANDOM_USER_STEPS", &ok);
    return ok && steps > 0 ? steps : Default_Steps;
}

// Where every thread of a hung child stands, when gdb is there to say it.
QByteArray Stacks(qint64 pid)
{
    const QString gdb = QStandardPaths::findExecutable("gdb");
    if (gdb.isEmpty() || pid <= 0)
        return "(no gdb for the threads' stacks)\n";
    QProcess trace;
    trace.setProcessChannelMode(QProcess::MergedChannels);
    trace.start(gdb, {"-q", "-batch", "-p", QString::number(pid), "-ex", "thread apply all bt 40"});
    if (!trace.waitForFinished(30000))
        trace.kill();
    return "the threads' stacks:\n" + trace.readAll();
}

// One run of the child over one seed. Only a hang is timed: no step for
// two minutes (a program that repeats one box for ever still talks), or no end
// minutes after Exit was taken.
class Child_Run {
public:
    explicit Child_Run(quint32 seed)
        : seed_(seed)
    {
        QStringList arguments{QString::number(seed), QString::number(Steps())};
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QCoreApplication::applicationDirPath() + "/end_to_end_random_user_child", arguments);
        since_step_.start();
        running_.start();
    }

    // Reads what the child said; true once it has ended (or was ended).
    bool Ended()
    {
        if (ended_)
            return true;
        const QByteArray said = process_.readAll();
        if (!said.isEmpty()) {
            // A step may be said across two reads.
            const qsizetype from = qMax<qsizetype>(0, output_.size() - 32);
            output_ += said;
            if (output_.indexOf("\nstep ", from) >= 0 || output_.indexOf("\n  in a wait of step ", from) >= 0)
                since_step_.restart();
        }
        if (!exit_taken_ && output_.contains("\nExit taken\n")) {
            exit_taken_ = true;
            since_exit_.start();
        }
        if (process_.state() == QProcess::NotRunning) {
            output_ += process_.readAll();
            ended_ = true;
            return true;
        }
        // Well inside the test's time, so that the report is seen.
        if (exit_taken_ ? since_exit_.elapsed() > 120000 : since_step_.elapsed() > 120000) {
            hung_ = exit_taken_ ? "the process did not end after Exit" : "the program took no step for two minutes";
            output_ += process_.readAll();
            stacks_ = Stacks(process_.processId());
            process_.kill();
            process_.waitForFinished(10000);
            output_ += process_.readAll();
            ended_ = true;
        }
        return ended_;
    }

    bool Passed() const
    {
        return hung_.isEmpty() && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }

    QString Report() const
    {
        const QStringList lines = QString::fromUtf8(output_).split('\n');
        QString what = !hung_.isEmpty() ? hung_
                       : process_.exitStatus() != QProcess::NormalExit
                           ? QString("the program crashed")
                           : QString("what must hold did not (exit code %1)").arg(process_.exitCode());
        for (const QString& line : lines)
            if (line.startsWith("FAIL "))
                what = line.mid(5);
        // Every step it took, for a failure the last ones do not explain.
        const QString kept = QDir::temp().filePath(QString("brackenlead-random-user-%1.log").arg(seed_));
        QFile file(kept);
        const bool saved = file.open(QIODevice::WriteOnly) && file.write(output_ + stacks_) == output_.size() + stacks_.size();
        return QString("seed %1: %2\nreplay: BRACKENLEAD_RANDOM_USER_SEED=%1 BRACKENLEAD_RANDOM_USER_STEPS=%3 "
                       "ctest --test-dir build-ci -R tst_random_user --output-on-failure\n%4the last of its steps:\n%5\n%6")
            .arg(seed_)
            .arg(what)
            .arg(Steps())
            .arg(saved ? "all its steps: " + kept + "\n" : QString())
            .arg(lines.mid(qMax(0, int(lines.size()) - 60)).join('\n'), QString::fromUtf8(stacks_));
    }

    quint32 Seed() const { return seed_; }
    double Seconds() const { return running_.elapsed() / 1000.0; }

private:
    quint32 seed_;
    QProcess process_;
    QByteArray output_;
    QElapsedTimer since_step_;
    QElapsedTimer since_exit_;
    QElapsedTimer running_;
    bool exit_taken_ = false;
    bool ended_ = false;
    QString hung_;
    QByteArray stacks_;
};

// Runs the seeds next() hands out, some at once, until it hands out none; the reports of the failing ones.
QStringList Run_Seeds(const std::function<std::optional<quint32>()>& next)
{
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue("BRACKENLEAD_RANDOM_USER_JOBS", &ok);
    const int jobs = ok ? qMax(1, asked) : 2;
    QStringList failures;
    std::list<std::unique_ptr<Child_Run>> running;
    bool more = true;
    while (more || !running.empty()) {
        while (more && int(running.size()) < jobs) {
            const std::optional<quint32> seed = next();
            if (!seed) {
                more = false;
                break;
            }
            running.push_back(std::make_unique<Child_Run>(*seed));
        }
        QCoreApplication::processEvents();
        QThread::msleep(20);
        for (auto run = running.begin(); run != running.end();) {
            if (!(*run)->Ended()) {
                ++run;
                continue;
            }
            qInfo("seed %u: %s, %.1f s", (*run)->Seed(), (*run)->Passed() ? "held" : "FAILED", (*run)->Seconds());
            if (!(*run)->Passed()) {
                failures << (*run)->Report();
                // Said now too: a long run's failures are read while it goes on.
                qWarning("%s", qPrintable(failures.last()));
            }
            run = running.erase(run);
        }
    }
    return failures;
}

} // namespace

class tst_random_user : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void what_must_hold_holds_for_the_suite_s_seeds()
    {
        if (qEnvironmentVariableIsSet("BRACKENLEAD_RANDOM_USER_SECONDS"))
            QSKIP("fresh seeds run instead");
        QList<quint32> seeds(std::begin(Fixed_Seeds), std::end(Fixed_Seeds));
        if (qEnvironmentVariableIsSet("BRACKENLEAD_RANDOM_USER_SEED")) {
            bool ok = false;
            const int times = qEnvironmentVariableIntValue("BRACKENLEAD_RANDOM_USER_REPEAT", &ok);
            seeds = QList<quint32>(ok && times > 0 ? times : 1,
                                   qEnvironmentVariable("BRACKENLEAD_RANDOM_USER_SEED").toUInt());
        }
        const QStringList failures = Run_Seeds([&seeds]() -> std::optional<quint32> {
            if (seeds.isEmpty())
                return std::nullopt;
            return seeds.takeFirst();
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n\n")));
    }

    void what_must_hold_holds_for_fresh_seeds()
    {
        bool ok = false;
        const int seconds = qEnvironmentVariableIntValue("BRACKENLEAD_RANDOM_USER_SECONDS", &ok);
        if (!ok || seconds <= 0)
            QSKIP("BRACKENLEAD_RANDOM_USER_SECONDS names no time to run for");
        quint32 seed = qEnvironmentVariableIsSet("BRACKENLEAD_RANDOM_USER_SEED")
                           ? qEnvironmentVariable("BRACKENLEAD_RANDOM_USER_SEED").toUInt()
                           : quint32(QDateTime::currentSecsSinceEpoch());
        QElapsedTimer running;
        running.start();
        const QStringList failures = Run_Seeds([&]() -> std::optional<quint32> {
            if (running.elapsed() >= qint64(seconds) * 1000)
                return std::nullopt;
            return seed++;
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n\n")));
    }
};

int main(int argc, char** argv)
{
    // Qt Test's watch on a test function (five minutes) would end a run of
    // fresh seeds, or the suite's seeds on a slow machine with one hung,
    // before the hung run is reported; CTest gives this test ten minutes.
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("BRACKENLEAD_RANDOM_USER_SECONDS", &ok);
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT",
                QByteArray::number(ok && seconds > 0 ? (qint64(seconds) + 900) * 1000 : 540000));
    QCoreApplication app(argc, argv);
    tst_random_user test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_random_user.moc"
