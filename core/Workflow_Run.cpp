#include "core/Workflow_Run.h"

#include <QHash>
#include <QJsonArray>
#include <QSqlRecord>
#include <limits>

#include "core/Data_Access.h"
#include "core/Engine_Hooks.h"
#include "core/GlobalVariables.h"
#include "core/Main_Window_Lists.h"
#include "core/Merge.h"
#include "core/Outbox_Posting.h"
#include "core/Settings.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace {

void Show_Panels(const QString& panel3, const QString& panel4, const QString& panel5)
{
    Main_Window().Set_Status_Panel(3, panel3);
    Main_Window().Set_Status_Panel(4, panel4);
    Main_Window().Set_Status_Panel(5, panel5);
}

QString Recipient_Name(const QSqlRecord& contact)
{
    const QString first = Db_Text(contact, "FirstName");
    if (first.isEmpty())
        return Current_Settings().DefaultContactName;
    return first + " " + Db_Text(contact, "LastName");
}

QDateTime Whole_Minute(const QDateTime& value)
{
    QDateTime cut = value;
    cut.setTime(QTime(value.time().hour(), value.time().minute()));
    return cut;
}

// A step falls due this long after the start: its days, then its hours.
// Days are calendar days (the same time of day), hours elapsed hours.
QDateTime Due_Moment(const QDateTime& now, const QVariant& days, const QVariant& hours)
{
    QDateTime back = now.addDays(-days.toLongLong());
    // The clock skipped this time of day on that day: a start up to the skip
    // is due, one after it not yet (QDateTime would move the time on past it).
    if (back.time() != now.time())
        back = Local_Date_Time(now.date().addDays(-days.toLongLong()), now.time()).addSecs(-1);
    return back.addSecs(-3600 * hours.toLongLong());
}

// "yyyy-MM-dd hh:mm:ss" exactly: such texts order as their moments do.
bool Is_Stored_Date_Text(const QString& text)
{
    static const QString form = "dddd-dd-dd dd:dd:dd";
    if (text.size() != form.size())
        return false;
    for (qsizetype i = 0; i < form.size(); ++i) {
        const bool digit = text.at(i) >= u'0' && text.at(i) <= u'9';
        if (form.at(i) == u'd' ? !digit : text.at(i) != form.at(i))
            return false;
    }
    return true;
}

// Running contacts read by one statement; the window handles its events
// after each such slice.
constexpr int Contacts_Per_Slice = 2000;

// The latest start, as text to the minute, that can be due at this moment.
// Local times order as their texts do unless the clocks change between them:
// near a change, starts up to two hours later are looked at one by one.
QString Not_Due_After(const QDateTime& moment)
{
    constexpr qint64 margin = 2 * 3600;
    const bool clocks_change = moment.addSecs(-margin).offsetFromUtc() != moment.addSecs(margin).offsetFromUtc();
    return Db_Date_Text(clocks_change ? moment.addSecs(margin) : moment).left(16);
}

// A running contact of a catalog product: its start and the Events row of its
// next step (null when the product has no such step).
struct Running_Contact {
    qint64 id = 0;
    QVariant start;
    QVariant step;
};

// Every running contact of the catalog's products (or of one), by product as
// the catalog spells it, in ID order. Read by one statement per slice of the
// table, which gives each contact's next step (the highest recorded step plus
// one) and that step's row; the window handles its events between slices.
QHash<QString, QList<Running_Contact>> Running_Contacts(Database& db, const QVariant& only_product)
{
    const QString next_steps =
        "SELECT s.ID, s.Product, s.Workflow_Start_Date, (SELECT e.ID FROM Events e WHERE "
        "e.Product = s.Product AND e.EventID = s.Next_Step ORDER BY e.ID LIMIT 1) "
        "FROM (SELECT c.ID, p.Product, c.Workflow_Start_Date, coalesce((SELECT max(h.Timeline_Step_Number) "
        "FROM Eventhistory h WHERE h.ContactID = c.ID AND h.Event_Product = p.Product AND "
        "h.Timeline_Step_Number >= 0), 0) + 1 AS Next_Step "
        "FROM Contacts c CROSS JOIN Products p ON p.Product = c.Product "
        "WHERE c.Stop_Timeline_Action = 0 AND c.Finished_Timeline_Execution = 0 AND c.ID > ? "
        "AND (? IS NULL OR p.Product = ?) ORDER BY c.ID LIMIT ?) AS s ORDER BY s.ID";
    QHash<QString, QList<Running_Contact>> running;
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        const QList<QVariantList> slice =
            db.Select_Values(next_steps, {after, only_product, only_product, Contacts_Per_Slice});
        if (slice.isEmpty())
            break;
        after = slice.last().at(0).toLongLong();
        for (const QVariantList& row : slice)
            running[row.at(1).toString()] << Running_Contact{row.at(0).toLongLong(), row.at(2), row.at(3)};
        Let_Events_Run();
        // After Exit nobody walks them.
        if (Program_Ending())
            break;
    }
    return running;
}

// Marks the contacts (a JSON array of IDs) finished. They were read a while
// ago, and postings have waited since, handling the window's events: only a
// contact still running in the product, still without a next step, is
// finished.
void Finish_Contacts(Database& db, const QString& Product, const QString& IDs)
{
    db.Execute("UPDATE Contacts SET Finished_Timeline_Execution = 1 WHERE ID IN (SELECT value FROM json_each(?)) "
               "AND Stop_Timeline_Action = 0 AND Finished_Timeline_Execution = 0 AND Product = ? "
               "AND NOT EXISTS (SELECT 1 FROM Events e WHERE e.Product = ? AND e.EventID = "
               "coalesce((SELECT max(h.Timeline_Step_Number) FROM Eventhistory h WHERE h.ContactID = Contacts.ID "
               "AND h.Event_Product = ? AND h.Timeline_Step_Number >= 0), 0) + 1)",
               {IDs, Product, Product, Product});
}

// One product's running contacts: those without a next step are finished
// together; those whose start is not yet due by the text of the stored form
// cost nothing more; the rest go through the walk of one contact.
void Walk_Running_Contacts(const QString& Product, const QList<Running_Contact>& contacts)
{
    Database db = Open_Database();
    // Each step's timing by its row.
    QHash<qint64, std::pair<QVariant, QVariant>> timings;
    for (const QVariantList& row :
         db.Select_Values("SELECT ID, DaysAfterInitialContact, AdditionalHoursToAdd FROM Events WHERE Product = ?",
                          {Product}))
        timings.insert(row.at(0).toLongLong(), {row.at(1), row.at(2)});

    for (qsizetype from = 0; from < contacts.size() && !Program_Ending(); from += Contacts_Per_Slice) {
        const qsizetype to = qMin<qsizetype>(from + Contacts_Per_Slice, contacts.size());
        QJsonArray to_finish;
        for (qsizetype i = from; i < to; ++i)
            if (contacts.at(i).step.isNull())
                to_finish.append(contacts.at(i).id);
        if (!to_finish.isEmpty())
            Finish_Contacts(db, Product, Json_List(to_finish));

        // Each posting waits a second: the due moments move on after one.
        QDateTime now = Now();
        QHash<qint64, QString> not_due_after;
        for (qsizetype i = from; i < to; ++i) {
            const Running_Contact& running = contacts.at(i);
            // Exit: the posting under way was the last, each is whole.
            if (Program_Ending())
                return;
            if (running.step.isNull() || running.start.isNull())
                continue;
            const QString text = running.start.toString();
            if (Is_Stored_Date_Text(text)) {
                const qint64 step_id = running.step.toLongLong();
                auto bound = not_due_after.find(step_id);
                if (bound == not_due_after.end()) {
                    const auto& [days, hours] = timings.value(step_id);
                    bound = not_due_after.insert(step_id, Not_Due_After(Due_Moment(now, days, hours)));
                }
                if (QStringView(text).left(16) > QStringView(*bound))
                    continue;
            }
            const QSqlRecord contact =
                db.Select_First("SELECT * FROM Contacts WHERE ID = ? AND Stop_Timeline_Action = 0 AND "
                                "Finished_Timeline_Execution = 0 AND Product = ?",
                                {running.id, Product});
            if (!contact.isEmpty() && Process_Contact_Timeline(contact, Product)) {
                now = Now();
                not_due_after.clear();
            }
        }
        Let_Events_Run();
    }
}

} // namespace

void Process_All_Contacts()
{
    {
        Database db = Open_Database();
        if (db.Select_First("SELECT ID FROM Contacts").isEmpty()) {
            Message_Box("There are no contacts to process.", vbOKOnly, "No contacts to process");
            return;
        }
    }
    if (Current_Settings().AutoSend_Birthdate_Emails)
        Process_Birthdays();
    Process_All_Products();
    if (Program_Ending())
        return;
    if (Current_Settings().Automatically_Send_Emails) {
        if (!GlobalVariables::Message_Center_Running)
            Start_Smtp_Sender_Hook();
    } else {
        Message_Box("All Prospects Have Been Processed. Revise them using the respective viewers.");
    }
    Show_Panels(QString(), QString(), QString());
}

void Process_Birthdays()
{
    Show_Panels("Processing Birthdays", QString(), QString());
    Database db = Open_Database();
    const QSqlRecord format =
        db.Select_First("SELECT EmailSubject, EmailMessage FROM emailformats WHERE FormatID = ?",
                        {QString("Birthday")});
    // Without a birthday template there is nothing to send.
    if (format.isEmpty())
        return;
    const QString subject = Db_Text(format, "EmailSubject");
    const QString message = Db_Text(format, "EmailMessage");

    const QDate today = Now().date();
    const QString having_birthday =
        "FROM Contacts WHERE B_Day = ? AND B_Month = ? AND NOT EXISTS "
        "(SELECT 1 FROM Eventhistory WHERE Eventhistory.ContactID = Contacts.ID AND "
        "Timeline_Step_Number = -1) AND NOT EXISTS "
        // One still waiting to go counts as sent: a second run the same day
        // must not give the contact two.
        "(SELECT 1 FROM Outbox WHERE Outbox.Out_Contact_ID = Contacts.ID AND "
        "Out_Timeline_Event_Number = -1)";
    const QList<QSqlRecord> contacts =
        db.Select("SELECT ID " + having_birthday + " ORDER BY ID", {today.day(), today.month()});
    int posted = 0;
    for (const QSqlRecord& listed : contacts) {
        if (Program_Ending())
            return;
        // Read again at its turn: the postings before it let the user edit or
        // delete it meanwhile.
        const QSqlRecord contact =
            db.Select_First("SELECT * " + having_birthday + " AND ID = ?", {today.day(), today.month(), listed.value("ID")});
        if (contact.isEmpty())
            continue;
        Send_To_Outbox(contact.value("ID").toLongLong(), Db_Text(contact, "Email"),
                       Recipient_Name(contact), Merge_Contact_Record(subject, contact),
                       Merge_Contact_Record(message, contact), Current_Settings().DefaultEmailAddress,
                       Current_Settings().DefaultEmailName, Db_Text(contact, "Product"), -1,
                       "Email Out", Now(), 0);
        ++posted;
        Main_Window().Set_Status_Panel(4, QString::number(posted));
        Main_Window().Set_Status_Panel(5, Db_Text(contact, "Email"));
    }
}

void Process_All_Products()
{
    Show_Panels(QString(), QString(), QString());
    QStringList products;
    {
        Database db = Open_Database();
        for (const QVariantList& row : db.Select_Values("SELECT Product FROM Products ORDER BY Product"))
            if (!row.at(0).isNull())
                products << row.at(0).toString();
    }
    for (const QString& product : products) {
        if (Program_Ending())
            break;
        Show_Panels(product, QString(), QString());
        Process_Product_Timeline(product);
    }
    Restore_Mouse_Pointer();
}

void Process_Product_Timeline(const QString& Product)
{
    // Read at the product's turn: the postings before it let the user stop,
    // move or advance its contacts meanwhile.
    QList<Running_Contact> contacts;
    {
        Database db = Open_Database();
        // One catalog product at most matches, perhaps in other letters.
        const QHash<QString, QList<Running_Contact>> running = Running_Contacts(db, Product);
        if (!running.isEmpty())
            contacts = running.begin().value();
    }
    Walk_Running_Contacts(Product, contacts);
}

bool Process_Contact_Timeline(const QSqlRecord& contact, const QString& Product)
{
    Database db = Open_Database();
    const qint64 id = contact.value("ID").toLongLong();
    const int next = Get_Last_Timeline_Step(id, Product) + 1;
    const QSqlRecord step = db.Select_First(
        "SELECT * FROM Events WHERE Product = ? AND EventID = ? ORDER BY ID", {Product, next});
    if (step.isEmpty()) {
        Finish_Contacts(db, Product, "[" + QString::number(id) + "]");
        return false;
    }
    const QDateTime start = Db_To_Date(contact.value("Workflow_Start_Date"));
    if (!start.isValid())
        return false;
    const QDateTime moment =
        Due_Moment(Now(), step.value("DaysAfterInitialContact"), step.value("AdditionalHoursToAdd"));
    if (Whole_Minute(start) > Whole_Minute(moment))
        return false;
    if (Step_Not_In_Outbox(id, next, Product) != 1)
        return false;
    const QString action = Db_Text(step, "Event_Action");
    // A step made before the sender was set keeps the shipped placeholder: the settings' sender goes instead.
    const bool placeholder = Is_Placeholder_Sender(Db_Text(step, "SenderEmail"));
    Send_To_Outbox(id, Db_Text(contact, "Email"), Recipient_Name(contact),
                   Merge_Contact_Record(Db_Text(step, "Subject"), contact),
                   Merge_Contact_Record(Db_Text(step, "Message"), contact),
                   placeholder ? Current_Settings().DefaultEmailAddress : Db_Text(step, "SenderEmail"),
                   placeholder ? Current_Settings().DefaultEmailName : Db_Text(step, "SenderEmailName"), Product, next,
                   action, Now(), 0);
    Main_Window().Set_Status_Panel(4, Db_Text(contact, "Email"));
    Main_Window().Set_Status_Panel(5, action);
    return true;
}

int Get_Last_Timeline_Step(qint64 Contact_ID, const QString& Product)
{
    Database db = Open_Database();
    const QVariant last = db.Scalar(
        "SELECT Max(Timeline_Step_Number) FROM Eventhistory WHERE ContactID = ? AND "
        "Event_Product = ? AND Timeline_Step_Number >= 0",
        {Contact_ID, Product});
    return last.isNull() ? 0 : last.toInt();
}

int Step_Not_In_Outbox(qint64 Contact_ID, int Step, const QString& Product)
{
    Database db = Open_Database();
    const QSqlRecord row = db.Select_First(
        "SELECT ID FROM Outbox WHERE Out_Contact_ID = ? AND Out_Timeline_Event_Number = ? AND "
        "Product_Name = ?",
        {Contact_ID, Step, Product});
    return row.isEmpty() ? 1 : 0;
}
