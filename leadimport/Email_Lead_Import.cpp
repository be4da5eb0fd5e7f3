/*
 * Matches an e-mail's subject to a site filter, runs that site's field rules over the message text
 * to pull out contact values, and files the e-mail as an "Email Entry" event under the contact
 * with the found address, creating that contact when none matches. Each rule adds Parts by label
 * search or line-instance search. Lead_Field_Values keeps only allowed columns, and the last value
 * of each. While a Lead_Filters_Hold exists, filters_hold points at it, so the filter list and
 * each site's rules are read from the tables once. The contact lookup, insert and event record
 * share one transaction; listing the new contact follows the commit.
 */
#include "leadimport/Email_Lead_Import.h"

#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QSqlRecord>

#include "core/Data_Access.h"
#include "core/Event_History.h"
#include "core/Field_Rules.h"
#include "core/List_Rows.h"
#include "core/Shared_Routines.h"
#include "platform/Clock.h"

namespace {

// A lead carries at most this many values; further ones are dropped.
constexpr int Max_Pairs = 31;

// One value pulled from the text, with the Contacts column it fills and the name under which it is
// shown.
struct Part {
    QString field;   // Contacts column
    QString name;    // as the tester lists it
    QString value;
};

using Parts = QList<Part>;

// Empty values and unknown fields are dropped. Once 31 parts are held, later ones are dropped too:
// with 30 held, a "City, State Zip" rule adds City and loses State and Zip.
void Add_Part(Parts& parts, const QString& field, const QString& name, const QString& value)
{
    if (value.isEmpty() || field.isEmpty() || parts.size() >= Max_Pairs)
        return;
    parts << Part{field, name, value};
}

// A compound field is split here. Its first piece runs from the label up to the given end
// character. Each later piece is the numbered word from Label_Search_Word, using the same
// separator and the rule's End_Label.
void Run_Label_Search(const Email_Field_Rule& rule, const QString& text, Parts& parts)
{
    const auto lsv = [&](const QVariant& end) {
        return Label_Search_Value(text, rule.Label, rule.After_Label, end);
    };
    const auto lsw = [&](const QString& separator, int n) {
        return Label_Search_Word(2, text, rule.Label, rule.After_Label, rule.End_Label, separator, n);
    };
    const QString& field = rule.Event_Field;
    if (field == "City, State") {
        Add_Part(parts, "City", "City", lsv(","));
        Add_Part(parts, "State", "State", lsw(",", 1));
    } else if (field == "State Zip") {
        Add_Part(parts, "State", "State", lsv(" "));
        Add_Part(parts, "Zipcode", "Zip", lsw(" ", 0));
    } else if (field == "City, State Zip") {
        Add_Part(parts, "City", "City", lsv(","));
        Add_Part(parts, "State", "State", lsw(",", 1));
        Add_Part(parts, "Zipcode", "Zip", lsw(",", 2));
    } else if (field == "Year Make") {
        Add_Part(parts, "Year", "Year", lsv(" "));
        Add_Part(parts, "Make", "Make", lsw(" ", 0));
    } else if (field == "Year Make Model") {
        Add_Part(parts, "Year", "Year", lsv(" "));
        Add_Part(parts, "Make", "Make", lsw(" ", 0));
        Add_Part(parts, "Model", "Model", lsw(" ", 1));
    } else if (field == "Year Model") {
        Add_Part(parts, "Year", "Year", lsv(" "));
        Add_Part(parts, "Model", "Model", lsw(" ", 0));
    } else if (field == "Make Model") {
        Add_Part(parts, "Make", "Make", lsv(" "));
        Add_Part(parts, "Model", "Model", lsw(" ", 0));
    } else if (field == "Name") {
        Add_Part(parts, "FirstName", "Firstname", lsv(" "));
        Add_Part(parts, "LastName", "Lastname", lsw(" ", 0));
    } else if (field == "Mr/Mrs Name") {
        Add_Part(parts, "FirstName", "Firstname", lsw(" ", 0));
        Add_Part(parts, "LastName", "Lastname", lsw(" ", 1));
    } else {
        // Any other field runs to the rule's own End_Label. The column comes from the label table;
        // a label not in it gives an empty field, which Add_Part drops.
        const QString value = lsv(rule.End_Label);
        if (!value.isEmpty())
            Add_Part(parts, Get_Contact_Field_For_Label(field), field, value);
    }
}

// Finds the line between Label and End_Label first, then splits only that line. Comma forms use
// the label-free searches; space forms use the word routines. "Mr/Mrs Name" passes over the first
// word and takes the second and third.
void Run_Line_Instance_Search(const Email_Field_Rule& rule, const QString& text, Parts& parts)
{
    const QString line = Line_Instance_Search_Value(text, rule.Label, rule.End_Label);
    const auto lsv = [&](const QVariant& end) {
        return Label_Search_Value(line, QString(""), rule.After_Label, end);
    };
    const auto lsw = [&](const QString& separator, int n) {
        return Label_Search_Word(2, line, QString(""), QString(""), QString(""), separator, n);
    };
    // The word routines trim their argument: each works on its own copy.
    const auto first = [&] { QString copy = line; return Get_First_Word(copy); };
    const auto second = [&] { QString copy = line; return Get_Second_Word(copy); };
    const auto third = [&] { QString copy = line; return Get_Third_Word(copy); };
    const auto after_first = [&] { QString copy = line; return Get_After_First_Word(copy); };
    const QString& field = rule.Event_Field;
    if (field == "City, State") {
        Add_Part(parts, "City", "City", lsv(","));
        Add_Part(parts, "State", "State", lsw(",", 1));
    } else if (field == "State Zip") {
        Add_Part(parts, "State", "State", first());
        Add_Part(parts, "Zipcode", "Zip", second());
    } else if (field == "City, State Zip") {
        Add_Part(parts, "City", "City", lsv(","));
        Add_Part(parts, "State", "State", lsw(",", 1));
        Add_Part(parts, "Zipcode", "Zip", lsw(",", 2));
    } else if (field == "Year Make") {
        Add_Part(parts, "Year", "Year", first());
        Add_Part(parts, "Make", "Make", second());
    } else if (field == "Year Make Model") {
        Add_Part(parts, "Year", "Year", first());
        Add_Part(parts, "Make", "Make", second());
        Add_Part(parts, "Model", "Model", third());
    } else if (field == "Year Model") {
        Add_Part(parts, "Year", "Year", first());
        Add_Part(parts, "Model", "Model", after_first());
    } else if (field == "Make Model") {
        Add_Part(parts, "Make", "Make", first());
        Add_Part(parts, "Model", "Model", after_first());
    } else if (field == "Name") {
        Add_Part(parts, "FirstName", "Firstname", first());
        Add_Part(parts, "LastName", "Lastname", after_first());
    } else if (field == "Mr/Mrs Name") {
        Add_Part(parts, "FirstName", "Firstname", second());
        Add_Part(parts, "LastName", "Lastname", third());
    } else if (!line.isEmpty()) {
        Add_Part(parts, Get_Contact_Field_For_Label(field), field, line);
    }
}

// The Contacts columns a lead may fill: the only names that go into the SQL text.
const QSet<QString>& Lead_Columns()
{
    // Built once and shared. Lead_Field_Values skips every part whose column is not here, so the
    // INSERT's column list holds only these names and the fixed ones the import adds.
    static const QSet<QString> columns = {
        "FirstName", "LastName", "Address", "City", "State", "Zipcode", "Email", "Homephone",
        "Workphone", "Cellphone", "Company", "Product", "Notes", "Contact_Received_Date",
        "Contact_Title", "Contact_Relationship", "Best_Time_To_Contact", "Options", "Referred_By",
        "Year", "Make", "Model"};
    return columns;
}

// Points at the latest Lead_Filters_Hold constructed, or is null when none is set; the filter list
// and rules are cached in it.
Lead_Filters_Hold* filters_hold = nullptr;

// The filters are read in ID order, so when several search strings appear in a subject, the
// earliest filter wins.
QList<Lead_Filters_Hold::Filter> Read_Filters()
{
    QList<Lead_Filters_Hold::Filter> filters;
    for (const QSqlRecord& filter : Open_Database().Select(
             "SELECT Name_Of_Site, Search_String_On_Subject_Line FROM EmailContactImports ORDER BY ID"))
        filters << Lead_Filters_Hold::Filter{Db_Text(filter, "Name_Of_Site"),
                                            Db_Text(filter, "Search_String_On_Subject_Line")};
    return filters;
}

// An empty site, meaning no filter matched, gives no rules and runs no query. Rules come ordered
// by Event_Field, then ID, which fixes the order of the parts and so which duplicate survives.
QList<Email_Field_Rule> Read_Rules(const QString& site)
{
    QList<Email_Field_Rule> rules;
    if (site.isEmpty())
        return rules;
    const QList<QSqlRecord> rows = Open_Database().Select(
        "SELECT EmailImportFieldsInfo.Event_Field, EmailImportFieldsInfo.Import_Type, "
        "EmailImportFieldsInfo.Label, EmailImportFieldsInfo.After_Label, "
        "EmailImportFieldsInfo.End_Label FROM EmailContactImports INNER JOIN EmailImportFieldsInfo "
        "ON EmailContactImports.ID = EmailImportFieldsInfo.Email_Import_ID "
        "WHERE EmailContactImports.Name_Of_Site = ? "
        "ORDER BY EmailImportFieldsInfo.Event_Field, EmailImportFieldsInfo.ID",
        {site});
    for (const QSqlRecord& row : rows)
        rules << Email_Field_Rule{Db_Text(row, "Event_Field"), Db_Text(row, "Import_Type"), row.value("Label"),
                                  row.value("After_Label"), row.value("End_Label")};
    return rules;
}

// The rules of the filter, read once while a Lead_Filters_Hold lives.
QList<Email_Field_Rule> Rules_Of(const QString& site)
{
    // Without a hold, the rules are read again on every call.
    if (!filters_hold)
        return Read_Rules(site);
    if (!filters_hold->Rules.contains(site))
        filters_hold->Rules.insert(site, Read_Rules(site));
    return filters_hold->Rules.value(site);
}

} // namespace

Lead_Filters_Hold::Lead_Filters_Hold()
{
    filters_hold = this;
}

// The pointer is cleared only if it still names this hold, so destroying one hold never clears a
// different hold that replaced it.
Lead_Filters_Hold::~Lead_Filters_Hold()
{
    if (filters_hold == this)
        filters_hold = nullptr;
}

// A filter matches when its search string occurs in the subject, with case counted. A filter with
// an empty string never matches. No match returns an empty site, for which Read_Rules gives no
// rules.
QString Find_Import_Source_For_Subject(const QString& Subject)
{
    QList<Lead_Filters_Hold::Filter> read;
    // Filters_Read, not an empty list, records the read, so a table with no filters is still
    // queried only once per hold.
    if (filters_hold && !filters_hold->Filters_Read) {
        filters_hold->Filters = Read_Filters();
        filters_hold->Filters_Read = true;
    }
    // Without a hold, the list read here is kept in read, so the reference stays valid through the
    // loop.
    const QList<Lead_Filters_Hold::Filter>& filters = filters_hold ? filters_hold->Filters : (read = Read_Filters());
    for (const Lead_Filters_Hold::Filter& filter : filters) {
        if (!filter.Search.isEmpty() && Subject.contains(filter.Search, Qt::CaseSensitive))
            return filter.Name_Of_Site;
    }
    return QString("");
}

// Compares exactly and with case counted against the label table; the first matching row wins. An
// unknown label gives an empty field name.
QString Get_Contact_Field_For_Label(const QString& Label)
{
    for (const Email_Field_Label_Row& row : Email_Field_Label_Rows) {
        if (Label == QLatin1StringView(row.Label))
            return QString(row.Field_Name);
    }
    return QString("");
}

// Each rule adds parts in rule order. Then each allowed column is kept once, at its last
// occurrence. For parts City A, State, City B, the result is State, then City B, because output
// follows the position of each column's last value.
QList<Lead_Field_Value> Lead_Field_Values(const QList<Email_Field_Rule>& Rules, const QString& Text)
{
    Parts parts;
    for (const Email_Field_Rule& rule : Rules) {
        if (rule.Import_Type == "Label Search")
            Run_Label_Search(rule, Text, parts);
        else if (rule.Import_Type == "Line Instance Search")
            Run_Line_Instance_Search(rule, Text, parts);
    }
    QList<Lead_Field_Value> values;
    for (int at = 0; at < parts.size(); ++at) {
        const Part& part = parts.at(at);
        // The import sets the received date itself; a column found again keeps its later value.
        if (!Lead_Columns().contains(part.field) || part.field == "Contact_Received_Date")
            continue;
        bool found_again = false;
        for (int later = at + 1; later < parts.size() && !found_again; ++later)
            found_again = parts.at(later).field == part.field;
        if (found_again)
            continue;
        // Names are put in proper case here, before they reach the contact.
        const bool name = part.field == "FirstName" || part.field == "LastName";
        values << Lead_Field_Value{part.field, part.name, name ? Proper_Case(part.value) : part.value};
    }
    return values;
}

// The filter and its rules are read first. Only the scan of the text runs inside
// Run_Letting_Events. The result can be passed to Import_Contact_From_Email as Found so the scan
// is not repeated.
Lead_Found Find_Lead_Letting_Events(const QString& Subject, const QString& Text)
{
    Lead_Found found;
    found.Site = Find_Import_Source_For_Subject(Subject);
    const QList<Email_Field_Rule> rules = Rules_Of(found.Site);
    Run_Letting_Events([&] { found.Values = Lead_Field_Values(rules, Text); });
    return found;
}

Email_Lead_Result Import_Contact_From_Email(const QString& Subject, const QString& Text,
                                            const QString& Message_ID,
                                            const QDateTime& Received_Date, int Attachment_Count,
                                            bool List_New_Contact, const Lead_Found* Found)
{
    Lead_Found found_here;
    // Without a Found, the same lookup and scan run here, without handling events.
    if (!Found) {
        found_here.Site = Find_Import_Source_For_Subject(Subject);
        found_here.Values = Lead_Field_Values(Rules_Of(found_here.Site), Text);
        Found = &found_here;
    }
    const QString& site = Found->Site;
    const QList<Lead_Field_Value>& found = Found->Values;
    Init_Email_Field_Names();

    Database db = Open_Database();

    QString email, product;
    for (const Lead_Field_Value& value : found) {
        if (value.Field_Name == "Email")
            email = value.Value;
        else if (value.Field_Name == "Product")
            product = value.Value;
    }

    Email_Lead_Result result;
    // The lookup, the insert and the event record run on this one connection, and Commit is
    // reached only after the event is recorded.
    Database_Transaction transaction(db);
    // Without an address no lookup is made, so a new contact is always created.
    if (!email.isEmpty())
        result.Contact_ID = Find_Contact_By_Email(email);
    if (result.Contact_ID == 0) {
        // The fixed values come last.
        QStringList columns;
        QVariantList values;
        // Setting a column that is already listed replaces its value in place. The fixed values
        // set after the found ones therefore override any found value for the same column.
        const auto set = [&](const QString& column, const QVariant& value) {
            const qsizetype at = columns.indexOf(column);
            if (at >= 0) {
                values[at] = value;
            } else {
                columns << column;
                values << value;
            }
        };
        for (const Lead_Field_Value& value : found)
            set(value.Field_Name, value.Value);
        const QDateTime now = Now();
        // The placeholder address is NoEmail@ followed by the current moment as month/day/year
        // with a 12-hour time to the second.
        if (email.isEmpty()) {
            email = "NoEmail@" + now.toString("M/d/yyyy h:mm:ss AP");
            set("Email", email);
        }
        set("Import_Source", site);
        set("New_Contact", true);
        set("Contact_Received_Date", now);
        set("Workflow_Start_Date", now);
        // FirstName and LastName are always set, even when nothing was found for them; in that
        // case the value is Proper_Case of a null QVariant.
        const qsizetype first = columns.indexOf("FirstName");
        set("FirstName", Proper_Case(first >= 0 ? values.at(first) : QVariant()));
        const qsizetype last = columns.indexOf("LastName");
        set("LastName", Proper_Case(last >= 0 ? values.at(last) : QVariant()));
        // There is one placeholder per column, and the values are bound in column order.
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << "?";
        result.Contact_ID = db.Insert("INSERT INTO Contacts (" + columns.join(", ") + ") VALUES ("
                                          + marks.join(", ") + ")",
                                      values);
        result.New_Contact = true;
    }
    // The event is recorded whether the contact was found or created. Its product is the found
    // Product value, or empty when there was none.
    result.Event_ID = Add_Event_History(result.Contact_ID, Now(), product, "Email Entry", 0, site,
                                        Subject, Text, false, Received_Date, Message_ID, true,
                                        Attachment_Count);
    transaction.Commit();

    // A new contact is added to the list only after the commit, and only when the caller asks for
    // it.
    if (result.New_Contact && List_New_Contact)
        Add_Contact_List_Items({result.Contact_ID});
    return result;
}

// The IDs travel as one JSON array. json_each's key is each ID's position, so rows come back in
// the order given. An ID with no contact is left out, and a repeated ID is listed twice. The two
// flag columns count as set when non-zero.
void Add_Contact_List_Items(const QList<qint64>& Contact_IDs)
{
    if (Contact_IDs.isEmpty())
        return;
    QJsonArray ids;
    for (qint64 id : Contact_IDs)
        ids << id;
    // In one look-up, in the order given.
    const QList<QSqlRecord> contacts = Open_Database().Select(
        "SELECT c.ID, c.FirstName, c.LastName, c.Product, c.Contact_Relationship, c.Contact_Title, "
        "c.Pending_Events_To_Read, c.New_Contact, c.Email FROM json_each(?) AS j JOIN Contacts AS c ON c.ID = j.value "
        "ORDER BY j.key",
        {Json_List(ids)});
    for (const QSqlRecord& contact : contacts)
        Add_Contact_List_Item(contact.value(0).toLongLong(), contact.value(1), contact.value(2), contact.value(3),
                              contact.value(4), contact.value(5), contact.value(6).toLongLong() != 0,
                              contact.value(7).toLongLong() != 0, contact.value(8));
}
