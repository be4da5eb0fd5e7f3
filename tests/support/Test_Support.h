#pragma once
// Shared fixtures: a temporary program folder with a fresh database, scripted
// answers for the dialog seams, and a clock whose pauses cost no time.

#include <QDateTime>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/Clock.h"
#include "platform/Database.h"

// A program folder in a temporary directory with a fresh data2000.mdb made
// from the schema, set as Program_Folder and Database_Path; process-wide state
// is reset on construction and on destruction.
class Test_Program_Folder {
public:
    Test_Program_Folder();
    ~Test_Program_Folder();
    QString Folder() const;              // ends with "/"
    QString Path(const QString& name) const;
    QString Database_File() const;
    Database Db() const;
    // Writes a file under the folder (creating its folders); returns its path.
    QString Write_File(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir dir_;
};

// One message box shown through the seam.
struct Shown_Message {
    QString text;
    int style = 0;
    QString title;
};

// Records every message box, input box and file dialog; answers from queues
// (message boxes default to the first button: OK or Yes, or to the box's own
// default button when asked; input and file dialogs default to cancelled).
class Scripted_Dialogs {
public:
    Scripted_Dialogs();
    ~Scripted_Dialogs();

    QList<Shown_Message> messages;
    QList<int> answers;            // next Message_Box answers
    bool press_default = false;    // with no answer queued: the box's default button, as Enter does
    // Runs while each message box is up, before it is answered: what the user does meanwhile.
    std::function<void(const Shown_Message&)> while_shown;
    QStringList input_answers;     // next Input_Box answers (accepted)
    QStringList file_answers;      // next file dialog answers (empty text: cancelled)
    QStringList input_prompts;
    QStringList input_titles;
    QStringList file_titles;

    QStringList Texts() const;
    bool Shown(const QString& text_start) const;
    // The last message that starts so; null when none did.
    const Shown_Message* Last_Shown(const QString& text_start) const;
};

// A clock that starts at a fixed time; pauses handle pending events and move
// the time on at once. A wait slice handles events for a short real while and
// then moves the clock one second on, so a wait for what never comes costs
// little test time.
class Test_Clock : public Clock {
public:
    // For waits on a real peer that answers: a wait slice moves the clock only
    // by the real time it took, so the program's waits (30 seconds for a
    // connection, 120 for a message) give a peer slowed by a busy machine
    // their whole length in real time. Where a test wants such a wait to run
    // out it moves the clock on itself (Clock_Jump).
    bool real_time_waits = false;

    explicit Test_Clock(const QDateTime& start = QDateTime(QDate(2026, 12, 10), QTime(10, 0, 0)));
    ~Test_Clock() override;
    QDateTime Now() override;
    qint64 Monotonic_Ms() override;
    void Pause(double seconds) override;
    void Wait_Slice() override;
    // Time passes: the time of day and the monotonic time move on together.
    void Advance(double seconds);
    // The time of day is set, as a user or the network's time sets it: the
    // monotonic time stays where it is.
    void Set(const QDateTime& now);
    double paused_seconds = 0;     // total of every Pause

private:
    QDateTime now_;
    qint64 monotonic_ms_ = 0;
};

class QTimer;

// While it lives, moves the clock on by Seconds each time Due() holds (Due
// is asked as the waits handle events, and may keep its own count): a wait
// the test knows to be in vain runs out at once.
class Clock_Jump {
public:
    Clock_Jump(Test_Clock& clock, std::function<bool()> Due, double Seconds);
    ~Clock_Jump();

private:
    std::unique_ptr<QTimer> timer_;
};

// The source folder of the project (for fixtures and helper scripts).
QString Source_Dir();

// A peer the process is about to start ends when this process does: a test
// killed (its time up, a hang ended) leaves no server behind.
void End_With_This_Process(QProcess& peer);
QString Fixture_Path(const QString& name);

// While it lives, another program holds the database file: a connection of
// its own with a transaction open, "EXCLUSIVE" (no one else reads or writes)
// or "IMMEDIATE" (no one else writes).
class Database_Held_Elsewhere {
public:
    Database_Held_Elsewhere(const QString& File, const QString& Lock);
    ~Database_Held_Elsewhere();
    bool Held() const { return held_; }
    Database_Held_Elsewhere(const Database_Held_Elsewhere&) = delete;
    Database_Held_Elsewhere& operator=(const Database_Held_Elsewhere&) = delete;

private:
    QString connection_;
    bool held_ = false;
};

// While it lives, no file of the process may grow beyond Bytes: a write past
// it fails (EFBIG) as on a full disk, without the signal that would end the
// process. The limit before comes back at the end.
class File_Size_Limit {
public:
    explicit File_Size_Limit(qint64 Bytes);
    ~File_Size_Limit();
    File_Size_Limit(const File_Size_Limit&) = delete;
    File_Size_Limit& operator=(const File_Size_Limit&) = delete;

private:
    qint64 kept_soft_ = 0;
    void (*kept_handler_)(int) = nullptr;
};

// While it lives, local time is that of Zone (a name of the time zone
// database, as TZ takes it); the zone before comes back at the end.
class Local_Time_Zone {
public:
    explicit Local_Time_Zone(const QByteArray& Zone);
    ~Local_Time_Zone();
    Local_Time_Zone(const Local_Time_Zone&) = delete;
    Local_Time_Zone& operator=(const Local_Time_Zone&) = delete;

private:
    std::optional<QByteArray> kept_;
};
