/*
 * Lists the shown contact's events and keeps that list in order as events are added, edited and
 * read. Show_Contact_Events fills the list from the query and records each row's sortable date in
 * dates_ under the row's key. Add_Event_Row uses those dates to place a new row, and
 * Replace_Event_Row puts an edited row back where it stood. A click on a row or a column header
 * first stores the contact's edits and does nothing if that fails. Bold in subitems 1 to 3 marks
 * an unread event.
 */
#include "mainwindow/Event_History_List.h"

#include <QSqlRecord>
#include <limits>

#include "core/List_Rows.h"
#include "core/Shared_Routines.h"
#include "mainwindow/Contact_Record.h"
#include "mainwindow/List_Recordset.h"
#include "mainwindow/Pending_Edits.h"
#include "platform/Database.h"

Event_History_List::Event_History_List(Pending_Edits& edits, QWidget* parent)
    : List_View("ListEvents", parent)
    , edits_(edits)
{
    Set_Columns({{"", 200}, {"Date", 1500}, {"Event", 1500}, {"Subject", 1500}});
    connect(this, &List_View::Item_Click, this, [this](List_Item* item) {
        if (!edits_.Save_Contact_Edits())
            return;
        if (item)
            Q_EMIT Event_Chosen(Item_Key(item));
    });
    connect(this, &List_View::Column_Click, this, [this](int column) {
        if (!edits_.Save_Contact_Edits())
            return;
        Column_Sort(column);
    });
}

namespace {

// A date as the history orders it: by its local wall-clock time to the
// second, as stored; no date is the oldest.
qint64 Order_Date(const QDateTime& date)
{
    if (!date.isValid())
        return std::numeric_limits<qint64>::min();
    // Seconds counted from the Julian day number, so a later time always gives a larger value;
    // Julian day 2,000,000 at 01:00:05 gives 172,800,000,000 + 3,605.
    return date.date().toJulianDay() * 86400 + date.time().msecsSinceStartOfDay() / 1000;
}

} // namespace

void Event_History_List::Show_Contact_Events(qint64 ID)
{
    clear();
    // Emptied so that dates of the previous contact's keys cannot order this contact's rows.
    dates_.clear();
    // Events of one date newest first, as one added later is listed.
    const QList<QSqlRecord> rows = Open_List_Recordset(
        "SELECT * FROM Eventhistory WHERE ContactID = ? ORDER BY EventDate DESC, ID DESC", {ID});
    for (const QSqlRecord& row : rows) {
        List_Row line;
        // Find_Key and dates_ both use this key.
        line.key = "evt" + Null_To_Empty(row.value("Event_Unique_ID")) + Key_Separator
                   + QString::number(row.value("ContactID").toLongLong());
        const QDateTime date = Db_To_Date(row.value("EventDate"));
        dates_.insert(line.key, Order_Date(date));
        line.texts << (date.isValid() ? date.toString("MM/dd/yy HH:mm:ss") : QString())
                   << Null_To_Empty(row.value("Event_Type")) << Null_To_Empty(row.value("EventSubject"));
        if (Contact_Flag(row, "Has_Attachments"))
            line.icon = "Clip";
        // A null EventRead is not treated as unread; only a stored 0 makes the row bold.
        if (!Is_Null(row.value("EventRead")) && row.value("EventRead").toLongLong() == 0)
            line.bold = {1, 2, 3};
        Add_Row(line);
    }
}

void Event_History_List::Add_Event_Row(const List_Row& Row, const QDateTime& EventDate)
{
    // A key already listed is neither added again nor given a new date.
    if (Find_Key(Row.key))
        return;
    const qint64 date = Order_Date(EventDate);
    dates_.insert(Row.key, date);
    // Above the first row that is not newer; rows of unknown date count as the oldest.
    int position = 1;
    while (position <= Row_Count()
           && dates_.value(Key_At(position), std::numeric_limits<qint64>::min()) > date)
        ++position;
    Add_Row_At(Row, position);
}

void Event_History_List::Replace_Event_Row(const List_Row& Row)
{
    // Remove_Key gives 0 when the key is not listed, and then the row is not added.
    const int position = Remove_Key(Row.key);
    if (position > 0)
        Add_Row_At(Row, position);
}

void Event_History_List::Mark_Event_Read(const QString& Key)
{
    if (List_Item* row = Find_Key(Key))
        for (int sub : {1, 2, 3})
            Set_Bold(row, sub, false);
}

bool Event_History_List::Has_Unread_Event() const
{
    // Only subitem 1 is checked, because the bold of subitems 1 to 3 is always set and cleared
    // together.
    for (int position = 1; position <= Row_Count(); ++position)
        if (Is_Bold(Row_At(position), 1))
            return true;
    return false;
}
