#include "leadimport/File_Import.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QLocale>
#include <QJsonArray>
#include <QPromise>
#include <QSet>
#include <QStringDecoder>
#include <QThread>
#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/Main_Window_Lists.h"
#include "core/Settings.h"
#include "core/Shared_Routines.h"
#include "leadimport/Import_Source.h"
#include "leadimport/Lead_Import_State.h"
#include "leadimport/Lead_Line.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

constexpr int Max_Fields = Lead_Import_State::Max_Fields;

std::array<QString, Max_Fields + 2>& Merge_Fields()
{
    return Lead_Import().Merge_Fields;
}

QString Text(const QString& value)
{
    return value.isNull() ? QString("") : value;
}

// The position column of a source and the Contacts field it fills, in the
// order the fields are written.
struct Field_Position {
    const char* position;
    const char* field;
};

constexpr Field_Position Field_Positions[] = {
    {"Firstname_Position", "FirstName"},
    {"MiddleInitial_Position", "MiddleInitial"},
    {"Lastname_Position", "LastName"},
    {"Address_Position", "Address"},
    {"City_Position", "City"},
    {"State_Position", "State"},
    {"Zip_Position", "Zipcode"},
    {"Email_Position", "Email"},
    {"Homephone_Position", "Homephone"},
    {"Workphone_Position", "Workphone"},
    {"Cellphone_Position", "Cellphone"},
    {"Company_Position", "Company"},
    {"Product_Position", "Product"},
    {"Title_Position", "Contact_Title"},
    {"Relationship_Position", "Contact_Relationship"},
    {"Referred_By_Position", "Referred_By"},
    {"Time_To_Contact_Position", "Best_Time_To_Contact"},
    {"Year_Position", "Year"},
    {"Make_Position", "Make"},
    {"Model_Position", "Model"},
    {"Interior_Color_Position", "Interior_Color"},
    {"Exterior_Color_Position", "Exterior_Color"},
    {"Transmission_Position", "Transmission"},
    {"Size_Of_Engine_Position", "Size_Of_Engine"},
    {"Number_Of_Doors_Position", "Number_Of_Doors"},
    {"Number_Of_Cylinders_Position", "Number_Of_Cylinders"},
    {"Options_Position", "Options"},
};


// The insert up to its VALUES, and the marks of one row.
QString Insert_Contact_Sql(QString& row_marks)
{
    QStringList fields;
    for (const Field_Position& p : Field_Positions)
        fields << p.field;
    fields << "B_Day" << "B_Month" << "B_Year" << "Import_Source" << "Contact_Received_Date"
           << "Workflow_Start_Date" << "New_Contact";
    QStringList marks;
    for (int i = 0; i < fields.size(); ++i)
        marks << "?";
    row_marks = "(" + marks.join(", ") + ")";
    return "INSERT INTO Contacts (" + fields.join(", ") + ") VALUES ";
}

// The whole file; false with the reason when it could not be read to its end.
bool Read_Whole_File(const QString& path, QByteArray& content, QString& failure)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        failure = file.errorString();
        return false;
    }
    constexpr qint64 Chunk = 1 << 20;
    for (;;) {
        const qsizetype had = content.size();
        content.resize(had + Chunk);
        const qint64 got = file.read(content.data() + had, Chunk);
        if (got < 0) {
            failure = file.errorString();
            content.clear();
            return false;
        }
        content.resize(had + got);
        if (got == 0)
            return true;
    }
}

// A lead file's text as the import reads it: read to its end before anything
// is imported (a read that fails part way, a failing disk or a dropped
// share, imports nothing), decoded, and looked at for being text.
struct Lead_File_Text {
    bool read = false;
    QString failure;            // why it could not be read
    QString text;
    QString not_text;           // why it is no text; empty when it is
    bool line_feeds_alone = false;
};

Lead_File_Text Read_Lead_File_Text(const QString& path)
{
    Lead_File_Text file;
    QByteArray content;
    file.read = Read_Whole_File(path, content, file.failure);
    if (!file.read)
        return file;
    file.text = Decode_Lead_File(content);
    content.clear();
    // The end-of-file mark of old DOS files is no line.
    if (file.text.endsWith(QChar(0x1A)))
        file.text.chop(1);
    file.not_text = Not_Text_Reason(file.text);
    file.line_feeds_alone = file.text.contains(u'\n') && !file.text.contains(u'\r');
    return file;
}

// The delimiter a source names; none for a name it does not know.
QString Source_Delimiter(const QSqlRecord& source)
{
    const QString name = Db_Text(source, "Field_Delimiter");
    return name == "Tab" ? QString("\t") : name == "Comma" ? QString(",") : QString();
}

// The line ends a file is read by: a file with line feeds and not one
// carriage return is read by line feeds whatever its source says.
Line_Ends Read_Line_Ends(Line_Ends source_says, const Lead_File_Text& file)
{
    return source_says == Line_Ends::Carriage_Return && file.line_feeds_alone ? Line_Ends::Line_Feed : source_says;
}

// A file whose source deletes it when done, that had lines read as one lead
// (a stray quote, most likely), is kept for the user to mend and import
// again: a local file is moved into the data folder beside the database,
// under a name the next run does not read; a downloaded copy stays there,
// and its server's copy was left (Lead_File_Joins_Lines). Says where.
QString Keep_File_Aside(const QSqlRecord& source, const QString& file_name)
{
    const QString mend = " so that the lines read as one lead can be mended and the file imported again.";
    if (Db_Text(source, "Type_Of_Source") == "FTP")
        return "File: " + file_name + ", the download of " + Db_Text(source, "Path_For_File")
            + ", was kept there, and the file on the server was not deleted," + mend;
    const QString folder = GlobalVariables::Program_Folder + "data/";
    const QString kept = QDir().mkpath(folder) ? Draw_Download_File_Name(folder) : QString();
    if (!kept.isEmpty() && QFile::rename(file_name, kept))
        return "File: " + file_name + " was not deleted but moved to " + QDir::toNativeSeparators(kept) + "," + mend;
    return "File: " + file_name + " was not deleted but could not be moved aside either: it stays where it is,"
        + mend;
}

// A birthday read as the program's (United States) date rules read dates.
// The common form of a birthday, M/d/yyyy in digits alone, read without the
// date parser; the parser reads it the same way, and reads everything else.
std::optional<QDate> Read_Plain_Birthday(QStringView text)
{
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int part = 0;
    for (const QChar c : text) {
        if (c == u'/') {
            if (++part > 2)
                return std::nullopt;
        } else if (c >= u'0' && c <= u'9') {
            parts[part] = parts[part] * 10 + (c.unicode() - '0');
            ++digits[part];
        } else {
            return std::nullopt;
        }
    }
    if (part != 2 || digits[0] < 1 || digits[0] > 2 || digits[1] < 1 || digits[1] > 2 || digits[2] != 4)
        return std::nullopt;
    const QDate date(parts[2], parts[0], parts[1]);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDate> Read_Birthday(const QString& value)
{
    if (const std::optional<QDate> plain = Read_Plain_Birthday(QStringView(value).trimmed()))
        return plain;
    static const char* const formats[] = {
        "M/d/yyyy", "M/d/yy", "M-d-yyyy", "M-d-yy", "M.d.yyyy", "yyyy-M-d", "yyyy/M/d",
        "MMMM d, yyyy", "MMM d, yyyy", "MMMM d yyyy", "MMM d yyyy", "d MMMM yyyy", "d MMM yyyy",
    };
    QStringList candidates{value.trimmed()};
    // A date written with a time of day after it.
    const qsizetype blank = candidates.first().indexOf(' ');
    if (blank > 0 && candidates.first().mid(blank + 1).contains(':'))
        candidates << candidates.first().left(blank);
    for (const QString& text : candidates) {
        for (const char* format : formats) {
            QDate date = QLocale::c().toDate(text, QString::fromLatin1(format));
            if (!date.isValid())
                continue;
            // Two-digit years: 00 to 29 are this century, 30 to 99 the last.
            if (QString::fromLatin1(format).endsWith("yy") && !QString::fromLatin1(format).endsWith("yyyy")
                && date.year() < 1930)
                date = date.addYears(100);
            return date;
        }
    }
    return std::nullopt;
}


int Position_Of(const QSqlRecord& source, const char* column)
{
    return Whole_Position(source.value(column));
}

// Field Position (1-based) of a line; the empty text for 0.
const QString& Field_At(const Line_Fields& fields, int position)
{
    static const QString empty("");
    return position > 0 ? fields[position - 1] : empty;
}

// One line of a batch: its fields and the four values the checks compare.
struct Batch_Line {
    Line_Fields fields;
    QString first, middle, last, email;
};

// The checks of a batch's lines against the database in three look-ups:
// the e-mails that are junk or a contact's, the names that are junk, and
// the lines without e-mail whose three names a contact without e-mail has
// (sought by the names: the "+" keeps the database from walking every
// contact without e-mail instead).
struct Batch_Hits {
    QSet<QString> emails, names;
    QSet<int> nameless_lines;
};

// Of the leads without e-mail, given as [index, first, middle, last], the
// indexes whose three names a contact without e-mail has.
QSet<int> Nameless_Taken(Database& db, const QJsonArray& no_email)
{
    QSet<int> taken;
    if (no_email.isEmpty())
        return taken;
    for (const QVariantList& row : db.Select_Values(
             "SELECT json_extract(j.value, '$[0]') FROM json_each(?) AS j WHERE EXISTS (SELECT 1 FROM Contacts "
             "WHERE FirstName = json_extract(j.value, '$[1]') AND MiddleInitial = json_extract(j.value, '$[2]') "
             "AND LastName = json_extract(j.value, '$[3]') AND +Email = '')",
             {Json_List(no_email)}))
        taken.insert(row.at(0).toInt());
    return taken;
}

Batch_Hits Look_Up_Batch(Database& db, const QList<Batch_Line>& lines, bool check_names)
{
    Batch_Hits hits;
    QJsonArray emails, names, no_email;
    for (int i = 0; i < lines.size(); ++i) {
        const Batch_Line& line = lines.at(i);
        if (!line.email.isEmpty())
            emails << line.email;
        else
            no_email << QJsonArray{i, line.first, line.middle, line.last};
        if (check_names) {
            if (!line.first.isEmpty())
                names << line.first;
            if (!line.last.isEmpty())
                names << line.last;
        }
    }
    if (!emails.isEmpty()) {
        for (const QVariantList& row : db.Select_Values(
                 "SELECT j.value FROM json_each(?) AS j WHERE EXISTS (SELECT 1 FROM JunkEmails WHERE Email = j.value) "
                 "OR EXISTS (SELECT 1 FROM Contacts WHERE Email = j.value)",
                 {Json_List(emails)}))
            hits.emails.insert(row.at(0).toString());
    }
    if (!names.isEmpty()) {
        for (const QVariantList& row : db.Select_Values(
                 "SELECT j.value FROM json_each(?) AS j WHERE EXISTS (SELECT 1 FROM JunkNames WHERE Name = j.value)",
                 {Json_List(names)}))
            hits.names.insert(row.at(0).toString());
    }
    hits.nameless_lines = Nameless_Taken(db, no_email);
    return hits;
}

// Rows written by one statement.
constexpr int Rows_Per_Insert = 50;

// Where the e-mail stands in a row of Insert_Contact_Sql.
int Email_Column()
{
    for (size_t i = 0; i < std::size(Field_Positions); ++i)
        if (qstrcmp(Field_Positions[i].field, "Email") == 0)
            return int(i);
    return -1;
}

// The rows no contact stands for yet. A lead waits in memory a while before
// it is written, the window's events handled meanwhile: a contact made then
// for its address (a lead e-mail, a converted e-mail, one typed in), or for
// its three names when it has no address, makes it a duplicate, left out as
// the checks leave one out.
QList<QVariantList> Rows_Still_New(Database& db, const QList<QVariantList>& rows)
{
    static const int email_column = Email_Column();
    // The rows begin with the three names (as the lines' checks read them).
    static_assert(std::string_view(Field_Positions[0].field) == "FirstName"
                  && std::string_view(Field_Positions[1].field) == "MiddleInitial"
                  && std::string_view(Field_Positions[2].field) == "LastName");
    QJsonArray emails, no_email;
    for (int i = 0; i < rows.size(); ++i) {
        const QVariantList& row = rows.at(i);
        if (const QString email = row.at(email_column).toString(); !email.isEmpty())
            emails << email;
        else
            no_email << QJsonArray{i, row.at(0).toString(), row.at(1).toString(), row.at(2).toString()};
    }
    QSet<QString> taken;
    if (!emails.isEmpty())
        for (const QVariantList& row : db.Select_Values(
                 "SELECT j.value FROM json_each(?) AS j WHERE EXISTS (SELECT 1 FROM Contacts WHERE Email = j.value)",
                 {Json_List(emails)}))
            taken.insert(row.at(0).toString());
    const QSet<int> nameless_taken = Nameless_Taken(db, no_email);
    if (taken.isEmpty() && nameless_taken.isEmpty())
        return rows;
    QList<QVariantList> kept;
    kept.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QString email = rows.at(i).at(email_column).toString();
        if (email.isEmpty() ? !nameless_taken.contains(i) : !taken.contains(email))
            kept << rows.at(i);
    }
    return kept;
}

// Writes the rows, many to a statement; after a failure the rows are written
// one by one up to the one that fails. Returns how many were written, with
// the failure's description when not all were.
int Insert_Contacts(Database& db, const QString& insert_sql, const QString& row_marks,
                    const QList<QVariantList>& rows, QString& failure)
{
    int written = 0;
    for (qsizetype from = 0; from < rows.size(); from += Rows_Per_Insert) {
        const qsizetype count = qMin<qsizetype>(Rows_Per_Insert, rows.size() - from);
        QVariantList values;
        QStringList marks;
        for (qsizetype i = from; i < from + count; ++i) {
            values << rows.at(i);
            marks << row_marks;
        }
        try {
            db.Insert(insert_sql + marks.join(", "), values);
            written += int(count);
        } catch (const Database_Error&) {
            for (qsizetype i = from; i < from + count; ++i) {
                try {
                    db.Insert(insert_sql + row_marks, rows.at(i));
                    ++written;
                } catch (const Database_Error& e) {
                    failure = e.Description();
                    return written;
                }
            }
        }
    }
    return written;
}

// What one hand-over came to: the contacts written, and what stopped the
// writing (empty while nothing did).
struct Stored_Batch {
    int written = 0;
    QString failure;
};

// The writer's side, living on the writer's thread: its own connection and
// the holds that spare its many commits, kept from the first hand-over to
// the close.
class Contact_Store : public QObject {
public:
    Contact_Store(const QString& path, const QString& insert_sql, const QString& row_marks)
        : path_(path)
        , insert_sql_(insert_sql)
        , row_marks_(row_marks)
    {
    }

    // One transaction; nothing more once a hand-over failed.
    Stored_Batch Store(const QList<QVariantList>& rows)
    {
        Stored_Batch stored;
        if (stopped_)
            return stored;
        try {
            if (!db_) {
                db_ = std::make_unique<Database>(path_);
                // The contacts' indexes take new rows all over.
                cache_ = std::make_unique<Page_Cache_Hold>(*db_, 65536);
                journal_ = std::make_unique<Journal_Kept_Hold>(*db_);
            }
            try {
                // In the transaction: no contact can come between the look-up and the rows.
                Database_Transaction transaction(*db_);
                stored.written =
                    Insert_Contacts(*db_, insert_sql_, row_marks_, Rows_Still_New(*db_, rows), stored.failure);
                transaction.Commit();
            } catch (const Database_Error& e) {
                // These could not be stored; the contacts written before stay.
                stored.written = 0;
                stored.failure = e.Description();
            }
        } catch (const Program_Error& e) {
            stored.failure = e.Description();
        }
        stopped_ = !stored.failure.isEmpty();
        return stored;
    }

    // The thread's connections are its own to close.
    void Close()
    {
        journal_.reset();
        cache_.reset();
        db_.reset();
        Database::Close_This_Thread();
    }

private:
    const QString path_;
    const QString insert_sql_;
    const QString row_marks_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<Page_Cache_Hold> cache_;
    std::unique_ptr<Journal_Kept_Hold> journal_;
    bool stopped_ = false;
};

// Writes the taken contacts on a thread of its own, one transaction per
// hand-over: a transaction of many contacts spends most of its time writing
// the journal and the file, and the window stays live while it does. The
// window's thread reads and checks the lines meanwhile; at most one
// hand-over waits, so the lines are never far ahead.
class Contact_Writer {
public:
    Contact_Writer(const QString& path, const QString& insert_sql, const QString& row_marks, int& count)
        : count_(count)
        , store_(std::make_unique<Contact_Store>(path, insert_sql, row_marks))
    {
        store_->moveToThread(&thread_);
        thread_.start();
    }

    ~Contact_Writer()
    {
        Finish();
        thread_.quit();
        thread_.wait();
    }

    Contact_Writer(const Contact_Writer&) = delete;
    Contact_Writer& operator=(const Contact_Writer&) = delete;

    // Hands the rows over to be written in one transaction, once the one
    // waiting before them is taken; false when a failure stopped the writing.
    bool Write(QList<QVariantList>& rows)
    {
        if (!rows.isEmpty()) {
            Wait_For_Writer([this] { return pending_.size() <= 1 || !failure_.isNull(); });
            if (failure_.isNull())
                pending_.push_back(On_Writer_Thread([batch = std::move(rows)](Contact_Store& store) {
                    return store.Store(batch);
                }));
            rows.clear();
        }
        Take_Stored();
        return failure_.isNull();
    }

    // Waits until every row handed over is written or the writing failed.
    void Finish()
    {
        Wait_For_Writer([this] { return pending_.empty(); });
        if (!closed_) {
            closed_ = true;
            Wait_Letting_Events(On_Writer_Thread([](Contact_Store& store) { store.Close(); }));
        }
    }

    // What stopped the writing; a null text while nothing did.
    QString Failure() const { return failure_; }

private:
    // Runs job on the writer's thread after what was handed over before.
    template <typename Job>
    auto On_Writer_Thread(Job job) -> QFuture<std::invoke_result_t<Job, Contact_Store&>>
    {
        using Result = std::invoke_result_t<Job, Contact_Store&>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        QMetaObject::invokeMethod(
            store_.get(),
            [store = store_.get(), promise, job = std::move(job)] {
                promise->start();
                try {
                    if constexpr (std::is_void_v<Result>)
                        job(*store);
                    else
                        promise->addResult(job(*store));
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            },
            Qt::QueuedConnection);
        return future;
    }

    // Counts what the finished hand-overs wrote and keeps the first failure.
    void Take_Stored()
    {
        while (!pending_.empty() && pending_.front().isFinished()) {
            QFuture<Stored_Batch> done = pending_.front();
            pending_.pop_front();
            done.waitForFinished();   // throws what the writer threw
            // None when the writer's thread ended before it came to them.
            const Stored_Batch stored =
                done.resultCount() > 0 ? done.result() : Stored_Batch{0, "The contacts were not written."};
            count_ += stored.written;
            if (!stored.failure.isEmpty() && failure_.isNull())
                failure_ = stored.failure;
        }
    }

    // The window's events are handled while the writer works.
    void Wait_For_Writer(const std::function<bool()>& ready)
    {
        Take_Stored();
        while (!ready()) {
            Wait_Letting_Events(QFuture<void>(pending_.front()));
            Take_Stored();
        }
    }

    int& count_;   // the count of the written contacts
    QThread thread_;
    const std::unique_ptr<Contact_Store> store_;   // on thread_ until it ended
    std::deque<QFuture<Stored_Batch>> pending_;    // handed over, in order
    QString failure_;
    bool closed_ = false;
};

} // namespace

QString Get_Merge_Field(const QVariant& Position)
{
    const int position = Whole_Position(Position);
    if (position == 0)
        return QString("");
    return Text(Merge_Fields()[position - 1]);
}

int Is_Duplicate_Or_Junk(const QString& First_Name, const QString& Middle_Initial,
                         const QString& Last_Name, const QString& Email)
{
    const QString first = Text(First_Name);
    const QString middle = Text(Middle_Initial);
    const QString last = Text(Last_Name);
    const QString email = Text(Email);
    try {
        Database db = Open_Database();
        const auto found = [&db](const QString& sql, const QVariantList& values) {
            return !db.Scalar(sql, values).isNull();
        };
        if (!email.isEmpty() && found("SELECT ID FROM JunkEmails WHERE Email = ? LIMIT 1", {email}))
            return 1;
        if (Current_Settings().Check_For_Bad_Names) {
            if (!first.isEmpty() && found("SELECT ID FROM JunkNames WHERE Name = ? LIMIT 1", {first}))
                return 1;
            if (!last.isEmpty() && found("SELECT ID FROM JunkNames WHERE Name = ? LIMIT 1", {last}))
                return 1;
        }
        if (found("SELECT ID FROM Contacts WHERE FirstName = ? AND MiddleInitial = ? AND LastName = ? "
                  "AND Email = ? LIMIT 1",
                  {first, middle, last, email}))
            return 1;
        if (!email.isEmpty() && found("SELECT ID FROM Contacts WHERE Email = ? LIMIT 1", {email}))
            return 1;
    } catch (const Database_Error& e) {
        // Discarding the line is the safe answer when the checks cannot run.
        Message_Box(e.Description());
        return 1;
    }
    return 0;
}

int Last_Merge_Count()
{
    return Lead_Import().Last_Merge_Count;
}

bool Last_Merge_Kept_File()
{
    return Lead_Import().Last_Merge_Kept_File;
}


int Merge_The_Transferred_File(const QString& Source_Name, const QString& Local_File)
{
    int count = 0;
    int result = -1;
    Main_Window_Lists& window = Main_Window();

    // How the file was read where that differs from what its source says.
    QString note;
    // The records a quoted field ran over line ends in, one line each.
    QStringList joined_lines;
    // Where a file with such records went instead of being deleted.
    QString kept_note;
    Lead_Import().Last_Merge_Kept_File = false;
    // The common exit: every way out leaves the same panels behind.
    struct Finish {
        Main_Window_Lists& window;
        int& count;
        const QString& note;
        const QStringList& joined_lines;
        const QString& kept_note;
        ~Finish()
        {
            Lead_Import().Last_Merge_Count = count;
            window.Set_Status_Panel(3, "File Merge Finished");
            window.Set_Status_Panel(4, QString::number(count) + " Records Merged");
            window.Set_Status_Panel(5, QString(""));
            QStringList notes;
            if (!note.isEmpty())
                notes << note;
            if (!joined_lines.isEmpty())
                notes << joined_lines.join("\r\n");
            if (!kept_note.isEmpty())
                notes << kept_note;
            if (!notes.isEmpty() && std::uncaught_exceptions() == 0)
                Message_Box(notes.join("\r\n\r\n"));
        }
    } finish{window, count, note, joined_lines, kept_note};

    Database db = Open_Database();
    const QSqlRecord source =
        db.Select_First("SELECT * FROM ContactSources WHERE Name_Of_Site = ?", {Source_Name});
    window.Set_Status_Panel(3, "Importing " + Source_Name);
    window.Set_Status_Panel(4, QString(""));
    window.Set_Status_Panel(5, QString(""));
    if (source.isEmpty())
        return result;

    const QString file_name =
        Db_Text(source, "Type_Of_Source") == "FTP" ? Local_File : Db_Text(source, "Path_For_File");
    const QString delimiter = Source_Delimiter(source);

    if (file_name.isEmpty() || !QFileInfo(file_name).isFile()) {
        Message_Box("File: " + file_name + "does not exist. Exiting...");
        return result;
    }
    // A file of many leads takes a while to read, decode and check: that is
    // done aside while the window answers the user.
    Lead_File_Text file;
    Run_Letting_Events([&] { file = Read_Lead_File_Text(file_name); });
    if (Program_Ending())
        return result;
    if (!file.read) {
        Message_Box("File: " + file_name + " could not be read to its end: " + file.failure
                    + ". Nothing was imported from it.");
        return result;
    }
    if (!file.not_text.isEmpty()) {
        Message_Box("File: " + file_name + " is not a text file of leads: " + file.not_text
                    + ". Nothing was imported from it.");
        return result;
    }
    // Read by carriage returns, a file saved with line feeds alone would be
    // one record: its lines end where they do, and the user is told.
    const Line_Ends source_says = Line_Ends_Of(Db_Text(source, "From_System"));
    const Line_Ends ends = Read_Line_Ends(source_says, file);
    if (ends != source_says)
        note = "File: " + file_name + " ends its lines with line feeds, not with the carriage returns its "
               "import source names: its lines were read at the line feeds.";
    Lead_Records lines(file.text, delimiter, ends);
    file = {};

    int positions[std::size(Field_Positions)];
    for (size_t i = 0; i < std::size(Field_Positions); ++i)
        positions[i] = Position_Of(source, Field_Positions[i].position);
    const int first_position = Position_Of(source, "Firstname_Position");
    const int middle_position = Position_Of(source, "MiddleInitial_Position");
    const int last_position = Position_Of(source, "Lastname_Position");
    const int email_position = Position_Of(source, "Email_Position");
    const int birthday_position = Position_Of(source, "Bdate_Position");
    // The fields the source reads, in the order they stand in a line.
    QList<Mapped_Field> mapped;
    for (size_t i = 0; i < std::size(Field_Positions); ++i)
        if (positions[i] > 0)
            mapped << Mapped_Field{positions[i], Source_Position_Caption(Field_Positions[i].position)};
    if (birthday_position > 0)
        mapped << Mapped_Field{birthday_position, Source_Position_Caption("Bdate_Position")};
    std::stable_sort(mapped.begin(), mapped.end(),
                     [](const Mapped_Field& a, const Mapped_Field& b) { return a.position < b.position; });
    bool first_line = true;
    QString row_marks;
    const QString insert_sql = Insert_Contact_Sql(row_marks);
    const QString source_text = Text(Source_Name);

    // The leads taken and not yet handed to the writer, and every lead the
    // file gave, for the lines after them that repeat them.
    QList<QVariantList> rows;
    QSet<QString> taken_emails, taken_names;
    int handed_over = 0;
    Contact_Writer writer(db.Path(), insert_sql, row_marks, count);
    // Hands what is taken to the writer; false (after the message) once a write failed.
    const auto write_rows = [&](bool last) -> bool {
        handed_over += int(rows.size());
        if (writer.Write(rows) && last)
            writer.Finish();
        const QString write_failure = writer.Failure();
        if (write_failure.isNull())
            return true;
        // The file stays for another run; the contacts written before stay.
        writer.Finish();
        Message_Box("Error in Merge: " + write_failure);
        return false;
    };

    bool too_many_fields = false;
    while (!lines.At_End() && !too_many_fields) {
        // A batch: its lines split and checked together, its contacts
        // written in one transaction, the window's events after it.
        QList<Batch_Line> batch;
        batch.reserve(Merge_Batch_Size);
        // Lines skipped count too: a sheet saved with a million empty rows
        // would otherwise be one batch, the window waiting through it.
        for (int lines_read = 0; !lines.At_End() && lines_read < Merge_Batch_Size; ++lines_read) {
            Batch_Line entry;
            if (!lines.Next(entry.fields)) {
                too_many_fields = true;
                break;
            }
            // A quoted field may hold line breaks, but a stray quote joins
            // leads the same way: the user is told which lines became one.
            if (lines.Last_Line() > lines.First_Line())
                joined_lines << "File: " + file_name + ": lines " + QString::number(lines.First_Line()) + " to "
                                    + QString::number(lines.Last_Line())
                                    + " were read as one lead, as a quoted field runs over their line ends.";
            // A blank line holds no lead, nor does a line of delimiters alone, as
            // an empty spreadsheet row is saved; stored, it would be an empty contact.
            if (std::all_of(entry.fields.begin(), entry.fields.begin() + Max_Fields,
                            [](const QString& field) { return field.trimmed().isEmpty(); }))
                continue;
            // The column names a spreadsheet saves above its rows are no lead:
            // the first line that is not blank is looked at.
            if (std::exchange(first_line, false)) {
                const QStringList heading = Heading_Names(entry.fields, mapped, email_position);
                if (!heading.isEmpty()) {
                    note += QString(note.isEmpty() ? "" : "\r\n\r\n") + "File: " + file_name
                            + " begins with a line of column names (" + heading.join(", ")
                            + "): that line was not imported as a lead.";
                    continue;
                }
            }
            entry.first = Field_At(entry.fields, first_position);
            entry.middle = Field_At(entry.fields, middle_position);
            entry.last = Field_At(entry.fields, last_position);
            entry.email = Field_At(entry.fields, email_position);
            batch << std::move(entry);
        }

        const bool check_names = Current_Settings().Check_For_Bad_Names;
        // The time the batch's contacts are received and start their workflow.
        const QDateTime now = Now();
        // Bound as its stored text: made once, not for every row.
        const QVariant now_text = Db_Date_Text(now);
        Batch_Hits hits;
        bool checked = true;
        try {
            hits = Look_Up_Batch(db, batch, check_names);
        } catch (const Database_Error& e) {
            // Discarding the lines is the safe answer when the checks cannot run.
            Message_Box(e.Description());
            checked = false;
        }
        for (int i = 0; i < batch.size(); ++i) {
            const Batch_Line& line = batch.at(i);
            Merge_Fields() = line.fields;
            const QString names_key = Nocase_Key(line.first + '\n' + line.middle + '\n' + line.last);
            window.Set_Status_Panel(4, line.email);
            window.Set_Status_Panel(5, "Checking if Duplicate or junk");
            const bool hit = !checked
                || (!line.email.isEmpty()
                    && (hits.emails.contains(line.email) || taken_emails.contains(Nocase_Key(line.email))))
                || (check_names && (hits.names.contains(line.first) || hits.names.contains(line.last)))
                || (line.email.isEmpty() && (hits.nameless_lines.contains(i) || taken_names.contains(names_key)));
            if (hit) {
                window.Set_Status_Panel(4, line.email);
                window.Set_Status_Panel(5, "Duplicate Found. Contact Discarded");
                continue;
            }
            window.Set_Status_Panel(4, line.email);
            window.Set_Status_Panel(5, "Integrating to contact database.");
            QVariantList values;
            values.reserve(int(std::size(Field_Positions)) + 7);
            for (int position : positions)
                values << Field_At(line.fields, position);
            int day = 0, month = 0, year = 0;
            const QString& birthday = Field_At(line.fields, birthday_position);
            if (!birthday.isEmpty()) {
                // A birthday that reads as no date is left at 0.
                if (const std::optional<QDate> date = Read_Birthday(birthday)) {
                    day = date->day();
                    month = date->month();
                    year = date->year();
                }
            }
            values << day << month << year << source_text << now_text << now_text << true;
            rows << values;
            if (!line.email.isEmpty())
                taken_emails.insert(Nocase_Key(line.email));
            else
                taken_names.insert(names_key);
            window.Set_Status_Panel(4, line.email);
            window.Set_Status_Panel(5, QString::number(handed_over + int(rows.size())));
        }

        if (rows.size() >= Merge_Rows_Per_Transaction && !write_rows(false))
            return result;
        // Let the window repaint its panels and answer the user.
        Let_Events_Run();
        // Exit: the leads taken are stored, the rest stay in the file, which
        // is kept as a file not read to its end.
        if (Program_Ending()) {
            write_rows(true);
            return result;
        }
    }
    if (!write_rows(true))
        return result;
    if (too_many_fields) {
        Message_Box("Error in Merge. Max number of fields reached. Change Merge Field Settings "
                    "to match input file.");
        return result;
    }
    if (!joined_lines.isEmpty() && Flag_Set(source.value("Delete_Remote_File_When_Done"))) {
        kept_note = Keep_File_Aside(source, file_name);
        Lead_Import().Last_Merge_Kept_File = true;
    }
    result = 1;
    return result;
}

bool Lead_File_Joins_Lines(const QString& Source_Name, const QString& File)
{
    const QSqlRecord source =
        Open_Database().Select_First("SELECT * FROM ContactSources WHERE Name_Of_Site = ?", {Source_Name});
    if (source.isEmpty())
        return false;
    const QString delimiter = Source_Delimiter(source);
    const Line_Ends source_says = Line_Ends_Of(Db_Text(source, "From_System"));
    bool joins = false;
    Run_Letting_Events([&] {
        const Lead_File_Text file = Read_Lead_File_Text(File);
        if (!file.read || !file.not_text.isEmpty())
            return;
        Lead_Records records(file.text, delimiter, Read_Line_Ends(source_says, file));
        Line_Fields fields;
        bool joined = false;
        while (!records.At_End()) {
            // A line of too many fields ends the import: no complete merge.
            if (!records.Next(fields))
                return;
            joined = joined || records.Last_Line() > records.First_Line();
        }
        joins = joined;
    });
    return joins;
}
