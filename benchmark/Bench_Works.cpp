/*
 * Holds the benchmark's timed works and picks one by its name. Most works start the main window
 * through the session, lay down their data (mail stores, import filters, a sheet file, events),
 * then time one command from its start until a done test holds. The exceptions are startup, which
 * times the start itself, and exitimport, which ends at the import's return. Measure takes the
 * time, the longest event-loop stall and the memory before, at its peak and after. Timed and
 * Command_Work hold the common steps, and Command_Work puts what table row counts grew by into the
 * result's extra. The file-level span runs from the first Measure to the last Finish, for
 * Timed_Span.
 */
#include "benchmark/Bench_Works.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <functional>

#include "benchmark/Bench_Probe.h"
#include "benchmark/Bench_Session.h"
#include "benchmark/Engine_Calls.h"
#include "mainwindow/frmContactSystem.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "widgets/List_View.h"

namespace {

// No work of the benchmark should take this long; past it the run is a failure.
constexpr double Work_Timeout_Seconds = 900;

// Turns a difference of Bench_Ns values into seconds: 1,500,000,000 ns apart gives 1.5.
double Seconds(qint64 from, qint64 to)
{
    return double(to - from) / 1e9;
}

// span_from is set by the first Measure only; span_to is set by every Finish. Together they run
// from the first measured stretch to the end of the last.
double span_from = 0, span_to = 0;

// The stall probe and the memory peak over one stretch of work, from its
// making on.
class Measure {
public:
    Measure()
    {
        // Zero marks that no Measure has been made yet.
        if (span_from == 0)
            span_from = Monotonic_Seconds();
        // The peak is reset before the memory is read, so peak_kib later covers this stretch and
        // not what came before it.
        Reset_Peak_Resident();
        before_ = Resident_Kib();
        probe_.Start();
        // The start is taken last, so setting up the probe and reading memory are not part of the
        // time.
        begin_ = Bench_Ns();
    }
    qint64 Begin() const { return begin_; }

    // The stretch ended at end; stalls count from stall_from on.
    Work_Result Finish(qint64 end, qint64 stall_from)
    {
        // span_to is moved back by the time that has passed since end. If Finish runs 0.2 s after
        // end, span_to still marks end on the monotonic clock.
        span_to = Monotonic_Seconds() - Seconds(end, Bench_Ns());
        probe_.Stop();
        Work_Result result;
        result.seconds = Seconds(begin_, end);
        // Stalls before stall_from are not counted. The startup work uses this to count only from
        // the moment its window is shown.
        result.stall_ms = probe_.Longest_Stall_Ms(stall_from, end);
        result.before_kib = before_;
        // Peak and after are read once the probe has stopped, so they show the memory when the
        // stretch ends.
        result.peak_kib = Peak_Resident_Kib();
        result.after_kib = Resident_Kib();
        return result;
    }

private:
    Stall_Probe probe_;
    qint64 before_ = 0;
    qint64 begin_ = 0;
};

// Times one work from its start to its done test.
Work_Result Timed(const std::function<void()>& start, const std::function<bool()>& done)
{
    // The measure is made before start is called, so work that start itself does at once is timed
    // too.
    Measure measure;
    start();
    const bool finished = Wait_For(done, Work_Timeout_Seconds);
    // The end is taken after the wait. On a timeout the seconds come out at about
    // Work_Timeout_Seconds, and the error is set.
    Work_Result result = measure.Finish(Bench_Ns(), measure.Begin());
    if (!finished)
        result.error = "did not finish";
    return result;
}

// On failure the start-up's error goes into failed and null is returned, so the caller returns
// failed as its result.
frmContactSystem* Started_Window(Bench_Session& session, Work_Result& failed)
{
    QString error;
    frmContactSystem* window = session.Start_Window(&error);
    if (!window)
        failed.error = error;
    return window;
}

void Use_Mail_Store(const Bench_Session& session)
{
    // Replaces the empty store that the session set, so intake reads the messages of the store
    // given by --maildir.
    qputenv("MAILDIR", QFile::encodeName(session.Options().maildir));
}

// Rows of a table (those matching where, when given) that a work adds.
struct Row_Count {
    // name is the key under which the growth goes into the result's extra.
    const char* name;
    const char* table;
    // A null where becomes an empty text, so Count adds no WHERE clause.
    const char* where = nullptr;
};

// The window started, the rows counted, then the command timed until done;
// what each count grew by goes into the result's extra.
Work_Result Command_Work(Bench_Session& session, const QList<Row_Count>& counts,
                         const std::function<void(frmContactSystem&)>& start, const std::function<bool()>& done,
                         const std::function<void()>& before = {})
{
    Work_Result result;
    frmContactSystem* window = Started_Window(session, result);
    if (!window)
        return result;
    // Rows are counted before the before step runs and again once done holds. For example, 120
    // contacts before and 125 after give new_contacts 5.
    QList<qint64> rows;
    for (const Row_Count& count : counts)
        rows << session.Count(count.table, count.where);
    if (before)
        before();
    // The result from Timed replaces the one used for the start-up, which carried no error on this
    // path.
    result = Timed([&] { start(*window); }, done);
    for (int i = 0; i < counts.size(); ++i)
        result.extra[counts[i].name] = session.Count(counts[i].table, counts[i].where) - rows[i];
    return result;
}

// Notes the moments of the start-up: the main window shown (and the memory
// it holds then, before its contact list is filled), first drawn, and its
// contact list drawn holding every contact.
class Start_Up_Watch : public QObject {
public:
    // contacts is how many rows the contact list must hold before its painting counts.
    Start_Up_Watch(qint64 contacts) : contacts_(contacts) {}
    frmContactSystem* window = nullptr;
    qint64 shown = 0, first_paint = 0, list_painted = 0;
    qint64 shown_kib = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The filter is installed on the application, so it sees events for every object. It looks
        // only at widgets, and only once the window has been set.
        if (window && object->isWidgetType()) {
            QWidget* widget = static_cast<QWidget*>(object);
            // Only the main window's first Show is noted, together with the memory at that moment.
            if (event->type() == QEvent::Show && widget == window && shown == 0) {
                shown = Bench_Ns();
                shown_kib = Resident_Kib();
            }
            // A paint of any widget inside the main window counts as its first paint.
            if (event->type() == QEvent::Paint && widget->window() == window) {
                if (first_paint == 0)
                    first_paint = Bench_Ns();
                // The list counts as drawn at the first paint of its viewport made while it holds
                // every contact.
                if (list_painted == 0 && widget == Contact_List(*window)->viewport()
                    && Contact_List(*window)->Row_Count() >= contacts_)
                    list_painted = Bench_Ns();
            }
        }
        // Events are passed on unchanged; the filter only watches.
        return QObject::eventFilter(object, event);
    }

private:
    qint64 contacts_;
};

// A mail store holding one message whose one attachment has a name of that many characters.
bool Store_With_Attachment_Name(const QString& store, qsizetype length)
{
    // The cur, tmp and new folders of a mail store are made; the message is put in new.
    QDir().mkpath(store + "/cur");
    QDir().mkpath(store + "/tmp");
    QDir().mkpath(store + "/new");
    QFile message(store + "/new/" + QString::number(length) + ".bench:2,");
    if (!message.open(QIODevice::WriteOnly))
        return false;
    // With length 20 the name is 20 x's followed by ".pdf", 24 characters in all.
    const QByteArray name = QByteArray(length, 'x') + ".pdf";
    // True only when the write put out some bytes.
    return message.write("From: sender@example.com\nSubject: A named file\nMIME-Version: 1.0\n"
                         "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nSee the file.\n"
                         "--b\nContent-Type: application/pdf\nContent-Disposition: attachment; filename=\""
                         + name + "\"\n\nbytes\n--b--\n")
        > 0;
}

// A mail store holding one web-form message: its subject names mail sent on
// someone else's behalf, its text is 10 MB of addresses, none a contact's.
bool Store_With_Web_Form(const QString& store, const QString& subject)
{
    QDir().mkpath(store + "/cur");
    QDir().mkpath(store + "/tmp");
    QDir().mkpath(store + "/new");
    QFile message(store + "/new/web-form.bench:2,");
    if (!message.open(QIODevice::WriteOnly))
        return false;
    QByteArray text;
    // 11 MiB is reserved for a 10 MiB target, so the loop does not grow the buffer; its last
    // address may go a little past 10 MiB.
    text.reserve(11 << 20);
    for (int i = 0; text.size() < (10 << 20); ++i)
        text += "visitor" + QByteArray::number(i) + "@form.example" + (i % 30 == 29 ? "\n" : " ");
    return message.write("From: forms@site.example\nSubject: " + subject.toUtf8()
                         + "\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n" + text + "\n")
        > 0;
}

// The lead file a spreadsheet saves: one lead, then every empty row of the
// sheet as a line of delimiters.
constexpr int Sheet_Empty_Rows = 1048575;

// One lead line and 1,048,575 lines of ",,,\r\n", four empty fields each: 1,048,576 lines in all.
bool Write_Sheet(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write("Ann,,Sheet,ann.sheet@form.example\r\n" + QByteArray(",,,\r\n").repeated(Sheet_Empty_Rows)) > 0;
}

// A lead of a web site with a long thread quoted below it: 200,000 lines of
// 80 characters, 16 MB, between the comments' label and the end of the lead.
constexpr int Rule_Test_Lines = 200000;
// What the comments' rule finds first: the comment and the quoted lines after it, joined.
const char* const Comments_Begin = "Please call me back about the offer below. > Earlier";

QString Long_Lead_Text()
{
    QString text = "New Inquiry from Riverside Motors Website\nName: Dana Whitfield\nEmail: dana.whitfield@mail.example\n"
                   "Location: Springfield, IL 62704\nPhone: 217-555-0142\nProduct: Pickup\nVehicle of interest:\n"
                   "2024 Ford Ranger\nComments: Please call me back about the offer below.\n";
    // Each quoted line is at most 79 characters plus its newline, so 81 per line leaves enough
    // room.
    text.reserve(Rule_Test_Lines * 81 + 1024);
    const QString line = QString("> Earlier in this thread: about the trade-in, the financing and the drive. #").left(73);
    for (int i = 0; i < Rule_Test_Lines; ++i)
        text += line + QString::asprintf("%06d\n", i);
    // The closing line is the Notes rule's end label, so that rule takes in every quoted line.
    return text + "-- end of inquiry --\n";
}

// The e-mail import filter of such leads; its last rule takes the comments
// up to the lead's end, over all the quoted lines.
qint64 Add_Long_Lead_Filter(Bench_Session& session)
{
    Database db(session.Database_File());
    // The filter applies to mail whose subject holds the search string; the new row's id is
    // returned for the rules.
    const qint64 filter = db.Insert("INSERT INTO EmailContactImports (Name_Of_Site, Search_String_On_Subject_Line) "
                                    "VALUES ('Long Inquiries', 'New Inquiry from Riverside')");
    // Each rule names a contact field, how it is found, the label it starts after and the text it
    // ends at.
    const struct {
        const char *field, *type, *label, *end;
    } rules[] = {
        {"Name", "Label Search", "Name:", ""},
        {"Email", "Label Search", "Email:", ""},
        {"City, State Zip", "Label Search", "Location:", ""},
        {"Home Phone", "Label Search", "Phone:", ""},
        {"Product", "Label Search", "Product:", ""},
        {"Year Make Model", "Line Instance Search", "Vehicle of interest:", "1"},
        {"Referred By", "Label Search", "Referred by:", ""},
        {"Notes", "Label Search", "Comments:", "-- end of inquiry --"},
    };
    // The values are bound in order to the five placeholders.
    for (const auto& rule : rules)
        db.Insert("INSERT INTO EmailImportFieldsInfo (Email_Import_ID, Event_Field, Import_Type, Label, "
                  "End_Label) VALUES (?, ?, ?, ?, ?)",
                  {filter, rule.field, rule.type, rule.label, rule.end});
    return filter;
}

} // namespace

Work_Result Work_Long_Lead_Mail(Bench_Session& session)
{
    Work_Result result;
    frmContactSystem* window = Started_Window(session, result);
    if (!window)
        return result;
    // The filter is added after the window has started, in the database that the intake then
    // reads.
    Add_Long_Lead_Filter(session);
    const QString store = session.Options().folder + "/store-long-lead";
    for (const char* sub : {"/cur", "/tmp", "/new"})
        QDir().mkpath(store + sub);
    QFile message(store + "/new/long-lead.bench:2,");
    if (!message.open(QIODevice::WriteOnly)
        || message.write("From: webleads@riversidemotors.example\nSubject: New Inquiry from Riverside Motors Website\n"
                         "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n"
                         + Long_Lead_Text().toUtf8())
               <= 0) {
        result.error = "cannot write the mail store " + store;
        return result;
    }
    message.close();
    // Intake now reads only this store, which holds the one long lead.
    qputenv("MAILDIR", QFile::encodeName(store));
    const qint64 contacts = session.Count("Contacts");
    result = Timed([&] { Start_Mail_Intake(*window); }, [] { return Mail_Intake_Done(); });
    result.extra["new_contacts"] = session.Count("Contacts") - contacts;
    const QString notes = Database(session.Database_File())
                              .Scalar("SELECT Notes FROM Contacts WHERE Email = 'dana.whitfield@mail.example'")
                              .toString();
    result.extra["notes_chars"] = qint64(notes.size());
    // The check runs only when the timing succeeded, so a "did not finish" error is not replaced.
    // The stored notes must begin with the comment joined to the first quoted line.
    if (result.error.isEmpty() && !notes.startsWith(QLatin1StringView(Comments_Begin)))
        result.error = "the lead's comments were not stored: " + notes.left(200);
    return result;
}

Work_Result Work_Rule_Tester(Bench_Session& session)
{
    Work_Result result;
    frmContactSystem* window = Started_Window(session, result);
    if (!window)
        return result;
    const qint64 filter = Add_Long_Lead_Filter(session);
    const QString pattern = Long_Lead_Text();
    // The tester gets the filter's id, the Notes field and the whole lead as the text to test.
    Open_Rule_Tester(filter, "Notes", pattern);
    // Events are handled once, so the tester is open before the timing begins.
    QCoreApplication::processEvents();
    // The test is done as soon as the report holds any text.
    result = Timed(Start_Rule_Test, [] { return !Rule_Test_Report().isEmpty(); });
    const QString report = Rule_Test_Report();
    result.extra["pattern_chars"] = qint64(pattern.size());
    result.extra["report_chars"] = qint64(report.size());
    // The report must show the Notes field set to the comments.
    if (result.error.isEmpty() && !report.contains("Notes = " + QLatin1StringView(Comments_Begin)))
        result.error = "the report lacks the comments: " + report.left(300);
    return result;
}

Work_Result Work_Workflow(Bench_Session& session)
{
    // postings is how many Outbox rows the run added; newly_finished is how many more contacts are
    // marked with Finished_Timeline_Execution = 1.
    return Command_Work(session,
                        {{"postings", "Outbox"},
                         {"newly_finished", "Contacts", "Finished_Timeline_Execution = 1"}},
                        Start_Workflow_Run, [&] { return Workflow_Run_Done(session); });
}

Work_Result Work_Intake(Bench_Session& session)
{
    // The mail store is switched in the before step, after the row counts, so the counts come from
    // before the intake.
    Work_Result result = Command_Work(
        session,
        {{"events", "Eventhistory"}, {"unmatched", "NewEmails"}, {"new_contacts", "Contacts"},
         {"attachments", "Attachments"}},
        Start_Mail_Intake, [] { return Mail_Intake_Done(); }, [&] { Use_Mail_Store(session); });
    // The memory the intake left behind. This can be negative when the process ends the stretch
    // smaller than it began.
    result.extra["kept_kib"] = result.after_kib - result.before_kib;
    return result;
}

Work_Result Work_Tab_Click(Bench_Session& session)
{
    Work_Result result;
    frmContactSystem* window = Started_Window(session, result);
    if (!window)
        return result;
    // Events and unmatched mails filed before the fetch. filed_again compares with this after the
    // clicks, so it counts what the fetch and the clicks filed together.
    const qint64 filed = session.Count("Eventhistory") + session.Count("NewEmails");
    Use_Mail_Store(session);
    // The start-up's mail fetch is timed first; if it fails, its result is returned as it stands.
    const Work_Result fetch = Timed([] { Start_Start_Up_Mail_Fetch(); }, [] { return Mail_Intake_Done(); });
    if (!fetch.error.isEmpty())
        return fetch;

    Work_Result clicks;
    QJsonArray times;
    // Each click's Timed resets the peak again, so peak_kib ends as the highest of the clicks' own
    // peaks.
    Reset_Peak_Resident();
    clicks.before_kib = Resident_Kib();
    for (int i = 0; i < session.Options().clicks; ++i) {
        const Work_Result click = Timed([&] { Click_Current_Tab(*window); }, [] { return Tab_Click_Done(); });
        if (!click.error.isEmpty())
            return click;
        times.append(click.seconds);
        // seconds, stall_ms and peak_kib take the worst click; every click's time is kept in
        // click_seconds.
        clicks.seconds = qMax(clicks.seconds, click.seconds);
        clicks.stall_ms = qMax(clicks.stall_ms, click.stall_ms);
        clicks.peak_kib = qMax(clicks.peak_kib, click.peak_kib);
    }
    clicks.after_kib = Resident_Kib();
    clicks.extra["click_seconds"] = times;
    clicks.extra["start_up_fetch_seconds"] = fetch.seconds;
    clicks.extra["start_up_fetch_stall_ms"] = fetch.stall_ms;
    clicks.extra["filed_again"] = session.Count("Eventhistory") + session.Count("NewEmails") - filed;
    return clicks;
}

Work_Result Work_Long_Name(Bench_Session& session)
{
    Work_Result result;
    frmContactSystem* window = Started_Window(session, result);
    if (!window)
        return result;
    const qint64 attachments = session.Count("Attachments");
    // Each intake writes its own store, points MAILDIR at it and times the intake. A store that
    // cannot be written gives a result holding only the error.
    const auto intake = [&](const QString& store, qsizetype length) {
        if (!Store_With_Attachment_Name(store, length)) {
            Work_Result failed;
            failed.error = "cannot write the mail store " + store;
            return failed;
        }
        qputenv("MAILDIR", QFile::encodeName(store));
        return Timed([&] { Start_Mail_Intake(*window); }, [] { return Mail_Intake_Done(); });
    };
    // A 20-character name is taken in first as the figure to compare with; then a name of
    // 1,000,000 characters is timed.
    const Work_Result short_name = intake(session.Options().folder + "/store-short-name", 20);
    if (!short_name.error.isEmpty())
        return short_name;
    result = intake(session.Options().folder + "/store-long-name", 1000 * 1000);
    result.extra["short_seconds"] = short_name.seconds;
    // The count starts before both intakes, so it includes the attachment of the short-name
    // message too.
    result.extra["attachments"] = session.Count("Attachments") - attachments;
    return result;
}

Work_Result Work_Web_Form(Bench_Session& session)
{
    Work_Result result;
    frmContactSystem* window = Started_Window(session, result);
    if (!window)
        return result;
    // The first non-empty subject search string in the table, by rowid. The message's subject is
    // that string with " #1" added.
    const QString subject = Database(session.Database_File())
                                .Scalar("SELECT Subject_Search_String FROM InvalidSearchStrings "
                                        "WHERE Subject_Search_String <> '' ORDER BY rowid")
                                .toString();
    const QString store = session.Options().folder + "/store-web-form";
    // With no such string, the work fails with the same error as a store that cannot be written.
    if (subject.isEmpty() || !Store_With_Web_Form(store, subject + " #1")) {
        result.error = "cannot write the mail store " + store;
        return result;
    }
    qputenv("MAILDIR", QFile::encodeName(store));
    const qint64 unmatched = session.Count("NewEmails");
    result = Timed([&] { Start_Mail_Intake(*window); }, [] { return Mail_Intake_Done(); });
    result.extra["unmatched"] = session.Count("NewEmails") - unmatched;
    return result;
}

Work_Result Work_Sheet_Rows(Bench_Session& session)
{
    const QString path = session.Options().folder + "/sheet.csv";
    if (!Write_Sheet(path)) {
        Work_Result failed;
        failed.error = "cannot write " + path;
        return failed;
    }
    // The sheet is the one source imported.
    return Command_Work(session, {{"new_contacts", "Contacts"}}, Start_Automatic_File_Import,
                        [&] { return File_Import_Done(session); }, [&] {
                            Database db(session.Database_File());
                            db.Execute("UPDATE ContactSources SET Automatically_Import = 0");
                            db.Execute("INSERT INTO ContactSources (Name_Of_Site, Type_Of_Source, Path_For_File, "
                                       "Field_Delimiter, From_System, Automatically_Import) "
                                       "VALUES ('Spreadsheet', 'Local File', ?, 'Comma', 'MS-Windows', 1)",
                                       {path});
                        });
}

Work_Result Work_Lead_File(Bench_Session& session)
{
    // Imports from the sources already set in the database, with no data added.
    return Command_Work(session, {{"new_contacts", "Contacts"}}, Start_Automatic_File_Import,
                        [&] { return File_Import_Done(session); });
}

Work_Result Work_Exit_Import(Bench_Session& session)
{
    Work_Result result;
    frmContactSystem* window = Started_Window(session, result);
    if (!window)
        return result;
    const qint64 contacts = session.Count("Contacts");
    // Set so that Exit ends the program as it does for a user, rather than leaving the window
    // open.
    window->End_Program_On_Close = true;
    qint64 exit_at = 0;
    int waits = 0;
    // Pressed as the user does: an event handled in the import's third wait.
    Set_Wait_Observer([&] {
        if (++waits == 3)
            QMetaObject::invokeMethod(
                window,
                [&] {
                    exit_at = Bench_Ns();
                    window->findChild<QAction*>("Exit_Main_Routine")->trigger();
                },
                Qt::QueuedConnection);
    });
    Measure measure;
    // No Wait_For: the import call returns only when it has stopped, and its return is the end.
    Start_Automatic_File_Import(*window);
    const qint64 ended = Bench_Ns();
    Set_Wait_Observer({});
    result = measure.Finish(ended, measure.Begin());
    if (exit_at == 0) {
        result.error = "the import ended before Exit was pressed";
        return result;
    }
    // seconds is from pressing Exit to the import's return; import_seconds covers the whole import
    // call.
    result.seconds = Seconds(exit_at, ended);
    result.extra["import_seconds"] = Seconds(measure.Begin(), ended);
    result.extra["new_contacts"] = session.Count("Contacts") - contacts;
    return result;
}

Work_Result Work_Start_Up(Bench_Session& session)
{
    // Contacts are counted before the databases are closed and before the window exists.
    const qint64 contacts = session.Count("Contacts");
    Database::Close_All();
    Start_Up_Watch watch(contacts);
    qApp->installEventFilter(&watch);

    // The measure is made before the window, so building the window is timed too.
    Measure measure;
    frmContactSystem* window = session.Make_Window();
    watch.window = window;
    const bool started = Start_Up_Window(*window);
    const qint64 returned = Bench_Ns();
    // The wait for the drawn list happens only when the start-up went on.
    const bool drawn = started && Wait_For([&] { return watch.list_painted != 0; }, Work_Timeout_Seconds);
    qApp->removeEventFilter(&watch);
    // The window can only freeze once it is there.
    Work_Result result = drawn ? measure.Finish(watch.list_painted, watch.shown)
                               : measure.Finish(Bench_Ns(), measure.Begin());
    if (!started) {
        result.error = "the start-up ended the program";
        return result;
    }
    if (!drawn) {
        result.error = "the contact list was never drawn with every contact";
        return result;
    }
    const qint64 begin = measure.Begin();
    result.extra["window_shown_seconds"] = Seconds(begin, watch.shown);
    result.extra["first_paint_seconds"] = Seconds(begin, watch.first_paint);
    result.extra["start_up_returned_seconds"] = Seconds(begin, returned);
    result.extra["listed"] = Contact_List(*window)->Row_Count();
    // The window is shown before its contact list is filled: what the peak
    // grew by from there is the list's.
    result.extra["list_growth_kib"] = result.peak_kib - watch.shown_kib;
    return result;
}

Work_Result Work_Group_Print(Bench_Session& session)
{
    // The group: the first 5,000 contacts, each with 5 events of about 500
    // characters (in place of their own), made before the window starts.
    constexpr qint64 Group = 5000;
    constexpr int Events = 5;
    {
        Database db(session.Database_File());
        // The 25,000 inserts run in one transaction, which is committed at the end.
        Database_Transaction transaction(db);
        // Contacts 1 to 5,000 lose their own events first, so each keeps only the five made here.
        db.Execute("DELETE FROM Eventhistory WHERE ContactID <= ?", {Group});
        const QString sentence = "Called about the trade-in value and the financing of the new car; %1 asked for "
                                 "the offer in writing and a test drive next week. ";
        for (qint64 id = 1; id <= Group; ++id)
            for (int e = 1; e <= Events; ++e)
                db.Execute("INSERT INTO Eventhistory (ContactID, EventDate, Event_Type, EventSubject, "
                           "EventMessage, EventRead, Event_Unique_ID) VALUES (?, ?, 'Outgoing Call', ?, ?, 1, ?)",
                           {id, QDateTime(QDate(2026, 11, e), QTime(9 + e, 0)),
                            QString("Call %1 about the offer").arg(e),
                            QString(sentence.arg(id)).repeated(3).left(500),
                            QString("bench-print-%1-%2").arg(id).arg(e)});
        transaction.Commit();
    }
    Work_Result result;
    frmContactSystem* window = Started_Window(session, result);
    if (!window)
        return result;
    // Picks the group of contacts up to 5,000; events are handled once, so the choice takes effect
    // before the timing.
    Choose_Group_Up_To(*window, Group);
    QCoreApplication::processEvents();
    // The figure: until the preview shows its first page; the stalls and the
    // memory: until it has counted every page.
    Measure measure;
    Start_Group_Print_With_Events(*window);
    // seconds runs until the first page shows. The measure's memory and stalls run on until every
    // page is counted.
    const bool shown = Wait_For(Report_Preview_Shown, Work_Timeout_Seconds);
    const qint64 shown_at = Bench_Ns();
    const bool counted = shown && Wait_For(Report_Preview_Counted, Work_Timeout_Seconds);
    result = measure.Finish(Bench_Ns(), measure.Begin());
    result.seconds = Seconds(measure.Begin(), shown_at);
    result.extra["counted_seconds"] = Seconds(measure.Begin(), Bench_Ns());
    if (!counted)
        result.error = shown ? "the preview did not count its pages" : "no preview was shown";
    result.extra["pages"] = Report_Preview_Pages();
    result.extra["contacts"] = qint64(Contact_List(*window)->Row_Count());
    return result;
}

// Both values have six decimals, as "from,to"; both are 0 when no Measure was made.
QString Timed_Span()
{
    return QString::asprintf("%.6f,%.6f", span_from, span_to);
}

Work_Result Run_Work(Bench_Session& session)
{
    // Names must match exactly; any other name gives a result whose only content is the error.
    const QString work = session.Options().work;
    if (work == "workflow")
        return Work_Workflow(session);
    if (work == "intake")
        return Work_Intake(session);
    if (work == "tabclick")
        return Work_Tab_Click(session);
    if (work == "longname")
        return Work_Long_Name(session);
    if (work == "webform")
        return Work_Web_Form(session);
    if (work == "ruletester")
        return Work_Rule_Tester(session);
    if (work == "leadmail")
        return Work_Long_Lead_Mail(session);
    if (work == "leadfile")
        return Work_Lead_File(session);
    if (work == "sheetrows")
        return Work_Sheet_Rows(session);
    if (work == "exitimport")
        return Work_Exit_Import(session);
    if (work == "startup")
        return Work_Start_Up(session);
    if (work == "groupprint")
        return Work_Group_Print(session);
    Work_Result unknown;
    unknown.error = "unknown work " + work;
    return unknown;
}
