/*
 * Builds the item keys and rows of the main window's unmatched, contact and to-do lists, and
 * announces them through Engine_Notices() signals. Each Add_ function builds its row with the
 * matching _List_Row function and emits the whole row. Each Remove_ function rebuilds only the key
 * from its arguments and emits that, so it must get the very ID and date the row was added with.
 * Get_Key_ID and Get_Key_Tail split keys again at the first separator.
 */
#include "core/List_Rows.h"

#include <charconv>

#include "core/Engine_Notifier.h"
#include "platform/Database.h"

namespace {

// Returns -1 when the key has no separator, as for contact keys; both callers then give the empty
// text.
int Separator_Position(const QString& Key)
{
    // Sought from the third character on, so a prefix never ends the first value.
    return Key.indexOf(QLatin1String(Key_Separator), 2);
}

// A database null shows as an empty cell.
QString Cell(const QVariant& Value)
{
    return Value.isNull() ? QString() : Value.toString();
}

} // namespace

QString Get_Key_ID(const QString& Key)
{
    const int p = Separator_Position(Key);
    if (p < 0)
        return {};
    // Only the text between the three-letter prefix and the separator counts: "tdo42-:::-X" has
    // its separator at 5 and gives "42", while "unm-:::-X", with the separator right after the
    // prefix, gives the empty text.
    return p > 3 ? Key.mid(3, p - 3) : QString();
}

QString Get_Key_Tail(const QString& Key)
{
    const int p = Separator_Position(Key);
    if (p < 0)
        return {};
    // Skips the five separator characters, so "tdo42-:::-X" gives "X"; only the first separator
    // splits, so any later one stays in the tail.
    return Key.mid(p + int(qstrlen(Key_Separator)));
}

QString Key_Date_Text(const QDateTime& Date)
{
    return Db_Date_Text(Date);
}

QDateTime Key_Date(const QString& Text)
{
    return Db_To_Date(Text);
}

QString Make_Unmatched_Key(const QDateTime& Received_Date, const QString& Email_Unique_ID)
{
    return "unm" + Email_Unique_ID + Key_Separator + Key_Date_Text(Received_Date);
}

List_Row Unmatched_List_Row(const QVariant& Sender_Name, const QVariant& Subject, const QDateTime& Received_Date,
                            const QString& Email_Unique_ID, bool Has_Attachments)
{
    List_Row row;
    row.key = Make_Unmatched_Key(Received_Date, Email_Unique_ID);
    // The shown date uses a fixed month-first form with a four-digit year, apart from the stored
    // form written into the key.
    row.texts << Cell(Sender_Name) << Cell(Subject)
              << Received_Date.toString("MM/dd/yyyy HH:mm:ss");
    if (Has_Attachments)
        row.icon = "Clip";
    return row;
}

void Add_Unmatched_List_Item(const QVariant& Sender_Name, const QVariant& Subject,
                             const QDateTime& Received_Date, const QString& Email_Unique_ID,
                             bool Has_Attachments)
{
    Q_EMIT Engine_Notices().Unmatched_Added(
        Unmatched_List_Row(Sender_Name, Subject, Received_Date, Email_Unique_ID, Has_Attachments));
}

void Remove_Unmatched_List_Item(const QDateTime& Received_Date, const QString& Email_Unique_ID)
{
    Q_EMIT Engine_Notices().Unmatched_Gone(Make_Unmatched_Key(Received_Date, Email_Unique_ID));
}

QString Make_Contact_Key(qint64 ID)
{
    // Made once per listed contact: written straight, not as two texts joined.
    char key[32] = "key";
    // "key" plus at most 20 characters for the lowest qint64 fits the 32 bytes, so to_chars never
    // runs out; end marks the character after the last digit, e.g. ID 42 gives "key42".
    const auto end = std::to_chars(key + 3, key + sizeof key, ID).ptr;
    return QString::fromLatin1(key, end - key);
}

List_Row Contact_List_Row(qint64 ID, const QString& First_Name, const QString& Last_Name,
                          const QString& Product, const QString& Relationship, const QString& Title,
                          bool Pending_Events_To_Read, bool New_Contact, const QString& Email)
{
    List_Row row;
    row.key = Make_Contact_Key(ID);
    row.texts.reserve(6);
    // Email is the third column although it is the last parameter; sub-items 1 and 2, the names,
    // are the ones marked below.
    row.texts << First_Name << Last_Name << Email << Product << Relationship << Title;
    // One shared list for every marked row.
    static const QList<int> Names{1, 2};
    if (Pending_Events_To_Read)
        row.bold = Names;
    if (New_Contact)
        row.highlighted = Names;
    return row;
}

void Add_Contact_List_Item(qint64 ID, const QVariant& First_Name, const QVariant& Last_Name,
                           const QVariant& Product, const QVariant& Relationship,
                           const QVariant& Title, bool Pending_Events_To_Read, bool New_Contact,
                           const QVariant& Email)
{
    Q_EMIT Engine_Notices().Contact_Added(Contact_List_Row(ID, Cell(First_Name), Cell(Last_Name), Cell(Product),
                                                           Cell(Relationship), Cell(Title), Pending_Events_To_Read,
                                                           New_Contact, Cell(Email)));
}

// Unlike a contact key, the ID is followed by the separator and the date, so Get_Key_ID gives back
// the contact's ID.
QString Make_ToDo_Key(qint64 Out_Contact_ID, const QDateTime& Date_Sent_To_Outbox)
{
    return "tdo" + QString::number(Out_Contact_ID) + Key_Separator + Key_Date_Text(Date_Sent_To_Outbox);
}

List_Row ToDo_List_Row(qint64 Out_Contact_ID, const QDateTime& Date_Sent_To_Outbox, const QVariant& First_Name,
                       const QVariant& Last_Name, const QVariant& Event_Type, const QVariant& Subject,
                       const QDateTime& Date_To_Show)
{
    List_Row row;
    row.key = Make_ToDo_Key(Out_Contact_ID, Date_Sent_To_Outbox);
    const QString type = Cell(Event_Type);
    row.texts << Cell(First_Name) << Cell(Last_Name) << type
              << Cell(Subject) << Date_To_Show.toString("MM/dd/yy HH:mm:ss");
    // The type is matched exactly and case-sensitively; any other event type gets no icon. The
    // shown date has a two-digit year.
    if (type == "Call Out")
        row.icon = "Phone";
    else if (type == "To Do")
        row.icon = "WritePad";
    return row;
}

void Add_ToDo_List_Item(qint64 Out_Contact_ID, const QDateTime& Date_Sent_To_Outbox,
                        const QVariant& First_Name, const QVariant& Last_Name,
                        const QVariant& Event_Type, const QVariant& Subject,
                        const QDateTime& Date_To_Show)
{
    Q_EMIT Engine_Notices().ToDo_Added(ToDo_List_Row(Out_Contact_ID, Date_Sent_To_Outbox, First_Name, Last_Name,
                                                     Event_Type, Subject, Date_To_Show));
}

void Remove_ToDo_List_Item(qint64 Out_Contact_ID, const QDateTime& Date_Sent_To_Outbox)
{
    Q_EMIT Engine_Notices().ToDo_Gone(Make_ToDo_Key(Out_Contact_ID, Date_Sent_To_Outbox));
}
