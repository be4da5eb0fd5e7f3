/*
 * Gathers fixtures that swap process-wide seams for test doubles and put them back on destruction:
 * the program folder and database globals, the message, input and file dialog handlers, the clock,
 * the file size limit, the TZ variable and a database lock held through a second SQLite
 * connection. Each constructor installs or saves state and each destructor undoes it, so a
 * fixture's effect ends with its scope. Test_Clock's time moves only through Advance and Set,
 * which are called from Pause, Wait_Slice or a Clock_Jump timer.
 */
#include "tests/support/Test_Support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <ctime>
#include <sys/prctl.h>
#include <sys/resource.h>

#include "core/GlobalVariables.h"
#include "core/Process_State.h"
#include "platform/Dialogs.h"
#include "schema/Schema.h"

Test_Program_Folder::Test_Program_Folder()
{
    // Connections left open by an earlier test are closed before the new database is created, and
    // process state is reset so that test's flags do not carry over.
    Database::Close_All();
    Reset_Process_State();
    if (!dir_.isValid())
        qFatal("cannot make a temporary folder");
    QString error;
    if (!Create_Empty_Database(Database_File(), &error))
        qFatal("cannot make the test database: %s", qPrintable(error));
    QDir(dir_.path()).mkpath("Attachments");
    GlobalVariables::Program_Folder = Folder();
    GlobalVariables::Database_Path = Database_File();
}

Test_Program_Folder::~Test_Program_Folder()
{
    Database::Close_All();
    Reset_Process_State();
}

QString Test_Program_Folder::Folder() const
{
    return dir_.path() + "/";
}

QString Test_Program_Folder::Path(const QString& name) const
{
    return Folder() + name;
}

QString Test_Program_Folder::Database_File() const
{
    return Path("data2000.mdb");
}

Database Test_Program_Folder::Db() const
{
    return Database(Database_File());
}

QString Test_Program_Folder::Write_File(const QString& name, const QByteArray& content) const
{
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

Scripted_Dialogs::Scripted_Dialogs()
{
    Set_Message_Box_Handler([this](const QString& text, int style, const QString& title) {
        messages << Shown_Message{text, style, title};
        // while_shown runs before the answer is taken, so it can queue an answer that this same
        // box then uses.
        if (while_shown)
            while_shown(messages.last());
        if (!answers.isEmpty())
            return answers.takeFirst();
        if (press_default)
            return Default_Answer(style);
        // The low four bits of the style pick the button set: vbYesNoCancel | vbQuestion answers
        // vbYes, and vbOKCancel falls to the default case and answers vbOK.
        switch (style & 0x0F) {
        case vbYesNo:
        case vbYesNoCancel: return int(vbYes);
        case vbAbortRetryIgnore: return int(vbAbort);
        case vbRetryCancel: return int(vbRetry);
        default: return int(vbOK);
        }
    });
    Set_Input_Box_Handler([this](const QString& prompt, const QString& title, const QString&, bool* ok) {
        input_prompts << prompt;
        input_titles << title;
        if (input_answers.isEmpty()) {
            *ok = false;
            return QString();
        }
        *ok = true;
        return input_answers.takeFirst();
    });
    Set_File_Dialog_Handler([this](File_Dialog_Kind, const QString& title, const QString&, const QString&) {
        file_titles << title;
        return file_answers.isEmpty() ? QString() : file_answers.takeFirst();
    });
}

Scripted_Dialogs::~Scripted_Dialogs()
{
    Set_Message_Box_Handler({});
    Set_Input_Box_Handler({});
    Set_File_Dialog_Handler({});
}

QStringList Scripted_Dialogs::Texts() const
{
    QStringList texts;
    for (const Shown_Message& m : messages)
        texts << m.text;
    return texts;
}

bool Scripted_Dialogs::Shown(const QString& text_start) const
{
    return Last_Shown(text_start) != nullptr;
}

const Shown_Message* Scripted_Dialogs::Last_Shown(const QString& text_start) const
{
    // The search runs from the end so the newest match is returned; the pointer points into
    // messages and goes stale once that list changes.
    for (auto m = messages.crbegin(); m != messages.crend(); ++m)
        if (m->text.startsWith(text_start))
            return &*m;
    return nullptr;
}

Test_Clock::Test_Clock(const QDateTime& start)
    : now_(start)
{
    Set_Clock(this);
}

Test_Clock::~Test_Clock()
{
    Set_Clock(nullptr);
}

QDateTime Test_Clock::Now()
{
    return now_;
}

qint64 Test_Clock::Monotonic_Ms()
{
    return monotonic_ms_;
}

void Test_Clock::Pause(double seconds)
{
    QCoreApplication::processEvents();
    paused_seconds += seconds;
    Advance(seconds);
}

void Test_Clock::Wait_Slice()
{
    // A short real wait, so replies from real peers arrive, then one second
    // of clock time, or the real time it took.
    QElapsedTimer took;
    took.start();
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    // With real_time_waits, a slice that took 23 ms moves the clock 0.023 seconds; otherwise each
    // slice counts as one whole second.
    Advance(real_time_waits ? double(took.elapsed()) / 1000.0 : 1.0);
}

Clock_Jump::Clock_Jump(Test_Clock& clock, std::function<bool()> Due, double Seconds)
    : timer_(std::make_unique<QTimer>())
{
    // The clock is captured by reference, so the Test_Clock must outlive this Clock_Jump.
    QObject::connect(timer_.get(), &QTimer::timeout, [&clock, Due = std::move(Due), Seconds] {
        if (Due())
            clock.Advance(Seconds);
    });
    // The timer fires about every 5 ms of real time while an event loop runs, and Due is asked on
    // each tick.
    timer_->start(5);
}

Clock_Jump::~Clock_Jump() = default;

void Test_Clock::Advance(double seconds)
{
    // Fractions below a millisecond are dropped: 0.0015 seconds moves both values by 1 ms.
    now_ = now_.addMSecs(qint64(seconds * 1000.0));
    monotonic_ms_ += qint64(seconds * 1000.0);
}

void Test_Clock::Set(const QDateTime& now)
{
    now_ = now;
}

QString Source_Dir()
{
    const QString dir = qEnvironmentVariable("BRACKENLEAD_SOURCE_DIR");
    return dir.isEmpty() ? QString(BRACKENLEAD_FIXTURES "/../..") : dir;
}

void End_With_This_Process(QProcess& peer)
{
    // Run in the peer between fork and exec; the peer keeps no state worth a clean end.
    peer.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

QString Fixture_Path(const QString& name)
{
    return QString(BRACKENLEAD_FIXTURES) + "/" + name;
}

File_Size_Limit::File_Size_Limit(qint64 Bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    kept_soft_ = qint64(limit.rlim_cur);
    // The previous SIGXFSZ handler is kept so the destructor can put it back.
    kept_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(Bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        qFatal("The file size limit could not be set.");
}

File_Size_Limit::~File_Size_Limit()
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(kept_soft_);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, kept_handler_);
}

Local_Time_Zone::Local_Time_Zone(const QByteArray& Zone)
{
    // kept_ stays empty when TZ was unset, so the destructor unsets TZ rather than setting it to
    // empty.
    if (qEnvironmentVariableIsSet("TZ"))
        kept_ = qgetenv("TZ");
    qputenv("TZ", Zone);
    // tzset makes the C library read TZ again; without it, local time conversions keep the old
    // zone.
    tzset();
}

Local_Time_Zone::~Local_Time_Zone()
{
    if (kept_)
        qputenv("TZ", *kept_);
    else
        qunsetenv("TZ");
    tzset();
}

Database_Held_Elsewhere::Database_Held_Elsewhere(const QString& File, const QString& Lock)
    : connection_("held elsewhere " + QString::number(quintptr(this)))
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", connection_);
    db.setDatabaseName(File);
    // held_ is true only when the file opened and BEGIN with the lock, such as "BEGIN EXCLUSIVE",
    // succeeded.
    held_ = db.open() && QSqlQuery(db).exec("BEGIN " + Lock);
}

Database_Held_Elsewhere::~Database_Held_Elsewhere()
{
    {
        QSqlDatabase db = QSqlDatabase::database(connection_, false);
        if (db.isOpen())
            QSqlQuery(db).exec("ROLLBACK");
        db.close();
    }
    QSqlDatabase::removeDatabase(connection_);
}
