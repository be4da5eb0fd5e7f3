/*
 * Shared routines: activity counts written to the Stats table, the junk list, deleting a contact's
 * events, and small helpers for nulls, text and unique numbers. Add_Stats writes each count
 * straight to today's row unless a Stats_Hold is alive. While one is, counts are summed in that
 * hold until its Store writes the sums back through Add_Stats. The file-level pointer stats_hold
 * records which hold is in force. Database failures in Add_Stats and Add_To_Junk_Emails are shown
 * in a message box rather than thrown.
 */
#include "core/Shared_Routines.h"

#include <QSqlRecord>

#include "core/Data_Access.h"
#include "core/Event_History.h"
#include "core/Outbox_Removal.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Random.h"

namespace {

// The hold that Add_Stats sends counts to, null when there is none; the most recently constructed
// hold takes it over.
Stats_Hold* stats_hold = nullptr;

} // namespace

Stats_Hold::Stats_Hold()
{
    stats_hold = this;
}

// Clears the pointer only if it still points here, so a hold that was already stored or replaced
// does not unset another; counts not stored are lost with counts_.
Stats_Hold::~Stats_Hold()
{
    if (stats_hold == this)
        stats_hold = nullptr;
}

// Sums by name with a linear search, keeping first-counted order; e.g. Add("Sent", 2) then
// Add("Sent", 3) gives the one pair ("Sent", 5).
void Stats_Hold::Add(const QString& Name, int Count)
{
    for (auto& count : counts_) {
        if (count.first == Name) {
            count.second += Count;
            return;
        }
    }
    counts_ << qMakePair(Name, Count);
}

// Drops the pointer before writing, or Add_Stats would send each count straight back into this
// hold; clearing counts_ afterwards means a second Store writes nothing.
void Stats_Hold::Store()
{
    if (stats_hold == this)
        stats_hold = nullptr;
    for (const auto& count : std::as_const(counts_))
        Add_Stats(count.first, count.second);
    counts_.clear();
}

void Add_Stats(const QString& Name, int Count)
{
    if (stats_hold) {
        stats_hold->Add(Name, Count);
        return;
    }
    // The day as a date (not as its "mm/dd/yyyy" text), so days sort in order across years.
    const QDate day = Now().date();
    try {
        Database db = Open_Database();
        Database_Transaction transaction(db);
        // coalesce counts a null NumOfEvents as 0; only the first row of that day and name (lowest
        // rowid) is raised, so duplicate rows stay as they are.
        const int changed = db.Execute(
            "UPDATE Stats SET NumOfEvents = coalesce(NumOfEvents, 0) + ? WHERE rowid = "
            "(SELECT rowid FROM Stats WHERE EventDate = ? AND Event = ? ORDER BY rowid LIMIT 1)",
            {Count, day, Name});
        // If no row changed, none exists yet for that day and name; the insert runs in the same
        // transaction as the update.
        if (changed == 0)
            db.Execute("INSERT INTO Stats (EventDate, Event, NumOfEvents) VALUES (?, ?, ?)",
                       {day, Name, Count});
        transaction.Commit();
    } catch (const Database_Error& e) {
        Message_Box("Error on Add Stats: " + e.Description(), vbOKOnly);
    }
}

void Put_On_Junk_List(Database& db, const QString& Email)
{
    if (Email.trimmed().isEmpty())
        return;
    // Looked up as it is stored, so a long address is not added twice.
    const QString stored = Email.left(200);
    if (db.Select_First("SELECT ID FROM JunkEmails WHERE Email = ?", {stored}).isEmpty())
        db.Insert("INSERT INTO JunkEmails (Email) VALUES (?)", {stored});
}

bool Add_To_Junk_Emails(const QVariant& Email)
{
    // A null address counts as success, since there is nothing to add.
    if (Is_Null(Email))
        return true;
    const QString address = Email.toString();
    // An empty address would make every contact without an address junk.
    if (address.trimmed().isEmpty())
        return true;
    try {
        Database db = Open_Database();
        Database_Transaction transaction(db);
        Put_On_Junk_List(db, address);
        transaction.Commit();
    } catch (const Database_Error& e) {
        Message_Box("Error on Adding to Junk Emails: " + address + " At " + e.Description(),
                    vbOKOnly);
        return false;
    }
    return true;
}

void Delete_Contact_Event_History(qint64 ContactID)
{
    // IDs are read first and deleted one at a time in ID order; left gathers the paths of files
    // that Delete_Event_History could not remove.
    const QList<QSqlRecord> rows = Open_Database().Select(
        "SELECT ID FROM Eventhistory WHERE ContactID = ? ORDER BY ID", {ContactID});
    QStringList left;
    for (const QSqlRecord& row : rows) {
        // A failure is said once; the events after it stay.
        if (!Delete_Event_History(row.value(0).toLongLong(), left))
            break;
    }
    Say_Files_Left("Error on Delete Attachments. msg: ", left);
}

QString Replace_All(const QString& Text, const QString& Search, const QVariant& Replacement)
{
    if (Is_Null(Replacement) || Search.isEmpty())
        return Text;
    const QString replacement = Replacement.toString();
    // Built in one pass: a text of many matches is not moved along at each.
    QString result;
    qsizetype from = 0;
    // E.g. "aXbX" with "X" replaced by "--": the matches at 1 and 3 build "a--" and then "a--b--",
    // from ends at 4, and the empty rest is appended.
    for (;;) {
        const qsizetype at = Text.indexOf(Search, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        // Reserved only once a first match is found, so a text without matches allocates nothing.
        if (from == 0)
            result.reserve(Text.size());
        result += QStringView(Text).sliced(from, at - from);
        result += replacement;
        // The replacement itself is not searched again.
        from = at + Search.size();
    }
    // from stays 0 only when nothing matched, because a match always moves it past a non-empty
    // Search; the original text is then returned as it is.
    if (from == 0)
        return Text;
    result += QStringView(Text).sliced(from);
    return result;
}

bool Is_Null(const QVariant& Value)
{
    // An invalid QVariant, one whose isNull is true, or a QString value holding a null string all
    // count as null; an empty but non-null text does not.
    return !Value.isValid() || Value.isNull()
        || (Value.typeId() == QMetaType::QString && Value.toString().isNull());
}

bool Flag_Set(const QVariant& Value)
{
    // An unset or null value is false; otherwise QVariant::toBool decides.
    return Value.isValid() && !Value.isNull() && Value.toBool();
}

QString Null_To_Empty(const QVariant& Value)
{
    // Returns "" rather than QString(): the result is a non-null empty text, so Is_Null on it is
    // false.
    if (Is_Null(Value))
        return QString("");
    return Value.toString();
}

QString Proper_Case(const QVariant& Text)
{
    const QString text = Null_To_Empty(Text);
    if (text.isEmpty())
        return QString("");
    // E.g. "mCDONALD" gives "Mcdonald".
    return text.left(1).toUpper() + text.mid(1).toLower();
}

qint64 Create_Unique_Number()
{
    // Milliseconds of the clock, then a per-process sequence and a random
    // part: distinct within a millisecond and across starts.
    static qint64 sequence = 0;
    static qint64 last = 0;
    const qint64 ms = Now().toMSecsSinceEpoch();
    // E.g. ms 5, sequence 7 and random 42 give 5,007,042; the sequence part repeats every 1000
    // calls.
    qint64 number = ms * 1000000 + (sequence++ % 1000) * 1000 + Random_Between(0, 999);
    // When the clock stands still or goes back and the number would not be larger, it becomes last
    // + 1, so within one run the numbers only increase.
    if (number <= last)
        number = last + 1;
    last = number;
    return number;
}

int Find_List_Index(const QStringList& Entries, const QString& Text)
{
    // indexOf gives -1 when there is no match, and its qsizetype result is narrowed to int.
    return int(Entries.indexOf(Text));
}
