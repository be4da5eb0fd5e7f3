/*
 * Builds the contact printouts as Report_Documents from query rows and shows them as a preview, or
 * shows a message box instead. There are three layouts: contact details grouped by last name,
 * events grouped by contact, and each contact followed by its events. The print functions hand a
 * query-and-build lambda to Build_Aside. It runs the lambda on a report thread over a connection
 * of its own to the same database path, or on the calling thread when a transaction is open. The
 * result is shown on the thread that made the watcher.
 */
#include "mainwindow/Contact_Reports.h"

#include <QFutureWatcher>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>

#include "core/Data_Access.h"
#include "core/Report_Document.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Report_Preview.h"
#include "widgets/Report_Pages.h"

namespace {

// The trailing space lets a WHERE clause be appended directly; each event row carries its
// contact's name and e-mail.
const char* const Events_Query =
    "SELECT Contacts.FirstName, Contacts.LastName, Contacts.Email, Eventhistory.* "
    "FROM Contacts INNER JOIN Eventhistory ON Contacts.ID = Eventhistory.ContactID ";

QString Printed_Line(const QDateTime& Printed)
{
    return "Printed " + Printed.toString("MM/dd/yyyy hh:mm");
}

QString Date_Text(const QSqlRecord& row, const char* field, const char* format = "MM/dd/yy hh:mm:ss")
{
    const QDateTime date = Db_To_Date(row.value(field));
    // A null or invalid date prints as an empty field.
    return date.isValid() ? date.toString(format) : QString();
}

QString Joined(const QStringList& parts, const QString& separator = " ")
{
    QStringList kept;
    // Parts are trimmed and blank ones dropped: {"Ann", " ", "Lee "} joins as "Ann Lee".
    for (const QString& part : parts)
        if (!part.trimmed().isEmpty())
            kept << part.trimmed();
    return kept.join(separator);
}

QString Contact_Name(const QSqlRecord& row)
{
    return Joined({Db_Text(row, "FirstName"), Db_Text(row, "LastName")});
}

QString Day_Month_Year(const QSqlRecord& row, const char* day, const char* month, const char* year)
{
    // Month comes first: B_Month 7, B_Day 4 and an empty B_Year give "7/4".
    return Joined({Db_Text(row, month), Db_Text(row, day), Db_Text(row, year)}, "/");
}

void Add_Event(Report_Document& report, const QSqlRecord& e)
{
    // The date and the event type are set apart by two blanks; a missing part is simply left out.
    report.Add_Subheading(Joined({Date_Text(e, "EventDate"), Db_Text(e, "Event_Type")}, "  "));
    report.Add_Field("Subject", Db_Text(e, "EventSubject"));
    // Subject is printed always; From, Product and the message text only when they are not empty.
    if (!Db_Text(e, "Sender").isEmpty())
        report.Add_Field("From", Db_Text(e, "Sender"));
    if (!Db_Text(e, "Event_Product").isEmpty())
        report.Add_Field("Product", Db_Text(e, "Event_Product"));
    if (!Db_Text(e, "EventMessage").isEmpty())
        report.Add_Text(Db_Text(e, "EventMessage"));
}

} // namespace

Report_Document rptPrint_All_Contact_Details::Build(const QList<QSqlRecord>& Contacts, const QDateTime& Printed)
{
    Report_Document report("Contact Details", Printed_Line(Printed));
    QString group;
    bool first = true;
    for (const QSqlRecord& c : Contacts) {
        const auto t = [&c](const char* field) { return Db_Text(c, field); };
        // Each contact after the first starts on a new page.
        if (!first)
            report.Start_New_Page();
        // A heading appears at each change of last name, so the rows must come sorted by LastName,
        // as both of their queries do; a blank last name is headed "(no last name)".
        if (first || t("LastName") != group) {
            group = t("LastName");
            report.Add_Group_Heading(group.isEmpty() ? QString("(no last name)") : group);
        }
        first = false;
        report.Add_Subheading(Joined({t("FirstName"), t("MiddleInitial"), t("LastName")}));
        // Every field is added in this order even when empty. Worked joins: City "Oslo", State "",
        // Zipcode "0150" give "Oslo 0150"; Size_Of_Engine "5.0" and Number_Of_Cylinders "8" give
        // "5.0 8 cylinders".
        const QList<QPair<QString, QString>> fields = {
            {"Title", t("Contact_Title")},
            {"Relationship", t("Contact_Relationship")},
            {"Company", t("Company")},
            {"Address", t("Address")},
            {"City, State, Zip", Joined({Joined({t("City"), t("State")}, ", "), t("Zipcode")})},
            {"Email", t("Email")},
            {"Home Phone", t("Homephone")},
            {"Work Phone", t("Workphone")},
            {"Cell Phone", t("Cellphone")},
            {"Best Time To Contact", t("Best_Time_To_Contact")},
            {"Referred By", t("Referred_By")},
            {"Source", t("Import_Source")},
            {"Received", Date_Text(c, "Contact_Received_Date")},
            {"Workflow Start", Date_Text(c, "Workflow_Start_Date")},
            {"Birthday", Day_Month_Year(c, "B_Day", "B_Month", "B_Year")},
            {"Product", t("Product")},
            {"Vehicle", Joined({t("Year"), t("Make"), t("Model")})},
            {"Colors", Joined({t("Exterior_Color"), t("Interior_Color")}, " / ")},
            {"Engine", Joined({t("Size_Of_Engine"), t("Number_Of_Cylinders").isEmpty()
                                                       ? QString()
                                                       : t("Number_Of_Cylinders") + " cylinders"})},
            {"Transmission", t("Transmission")},
            {"Doors", t("Number_Of_Doors")},
            {"Options", t("Options")},
            {"Bought", Date_Text(c, "Date_Product_Bought", "MM/dd/yyyy")},
        };
        for (const auto& [label, value] : fields)
            report.Add_Field(label, value);
        if (!t("Notes").isEmpty()) {
            report.Add_Subheading("Notes");
            report.Add_Text(t("Notes"));
        }
    }
    return report;
}

Report_Document rptEmail_Current_Print::Build(const QList<QSqlRecord>& Events, const QDateTime& Printed,
                                              const QString& Title)
{
    Report_Document report(Title, Printed_Line(Printed));
    QString contact;
    for (const QSqlRecord& e : Events) {
        const QString id = Db_Text(e, "ContactID");
        // A new heading and page come at each change of ContactID, so events must arrive grouped
        // by contact; the empty starting value keeps the first group off a fresh page.
        if (id != contact) {
            if (!contact.isEmpty())
                report.Start_New_Page();
            contact = id;
            const QString email = Db_Text(e, "Email");
            report.Add_Group_Heading(Contact_Name(e) + (email.isEmpty() ? QString() : " <" + email + ">"));
        }
        Add_Event(report, e);
    }
    return report;
}

Report_Document rptAll_Selected_Contacts_With_Emails::Build(const QList<QSqlRecord>& Contacts,
                                                            const QList<QSqlRecord>& Events, const QDateTime& Printed)
{
    Report_Document report("Contacts with Events", Printed_Line(Printed));
    // Events are indexed by their ContactID text; the pointers point into Events, which outlives
    // this call.
    QHash<QString, QList<const QSqlRecord*>> by_contact;
    for (const QSqlRecord& e : Events)
        by_contact[Db_Text(e, "ContactID")] << &e;
    bool first = true;
    for (const QSqlRecord& c : Contacts) {
        if (!first)
            report.Start_New_Page();
        first = false;
        const QString email = Db_Text(c, "Email");
        report.Add_Group_Heading(Contact_Name(c) + (email.isEmpty() ? QString() : " <" + email + ">"));
        // Lookup is by the contact's ID text; each contact keeps its events in query order, and
        // one with none gets "No events.".
        const QList<const QSqlRecord*> events = by_contact.value(Db_Text(c, "ID"));
        if (events.isEmpty())
            report.Add_Text("No events.");
        for (const QSqlRecord* e : events)
            Add_Event(report, *e);
    }
    return report;
}

namespace {

// What a printout's building gives: the report, or what to say instead.
struct Built_Report {
    QString title;
    QStringList sections;
    // A non-empty message is shown in place of the report.
    QString message;
};

Built_Report Built(const Report_Document& Report)
{
    return {Report.Title(), Report.Sections(), {}};
}

Built_Report Said(const QString& Message)
{
    return {{}, {}, Message};
}

void Show(const Built_Report& Report)
{
    if (!Report.message.isEmpty())
        Message_Box(Report.message);
    else
        Preview_Report(Report.title, Report.sections);
}

// Builds the printout off the window's thread, on a connection of its own,
// and shows it when done. A connection inside a transaction builds it here:
// another one would not see what the transaction wrote.
void Build_Aside(const QString& Caption, const std::function<Built_Report(Database&)>& Build)
{
    // Turns a Program_Error into the message to show; copied into the worker lambda as well.
    const auto failed = [Caption](const Program_Error& e) { return Said("Error on " + Caption + ": " + e.Description()); };
    QString path;
    try {
        Database db = Open_Database();
        // Inside a transaction the report is built and shown here, before returning.
        if (db.In_Transaction()) {
            Show(Build(db));
            return;
        }
        // Only the path goes to the worker, which opens its own connection from it.
        path = db.Path();
    } catch (const Program_Error& e) {
        Show(failed(e));
        return;
    }
    // The watcher has no parent and deletes itself once the result is shown; with the watcher as
    // context, the finished handler runs on the thread that created it.
    auto* building = new QFutureWatcher<Built_Report>;
    QObject::connect(building, &QFutureWatcherBase::finished, building, [building] {
        Show(building->result());
        building->deleteLater();
    });
    // Build, failed and path are copied in, since the lambda runs after Build_Aside has returned;
    // the thread's connection is closed after a build that returned or threw Program_Error.
    building->setFuture(QtConcurrent::run(Report_Threads(), [Build, failed, path] {
        Built_Report report;
        try {
            Database db(path);
            report = Build(db);
        } catch (const Program_Error& e) {
            report = failed(e);
        }
        Database::Close_This_Thread();
        return report;
    }));
}

Built_Report Events_Report(Database& db, const QString& Where, const QVariantList& Values, const QDateTime& Printed,
                           const QString& Title, const QString& None_Message)
{
    // No rows means None_Message in place of a report.
    const QList<QSqlRecord> events = db.Select(QString(Events_Query) + Where, Values);
    if (events.isEmpty())
        return Said(None_Message);
    return Built(rptEmail_Current_Print::Build(events, Printed, Title));
}

} // namespace

void Print_Contact_Details(qint64 Contact_ID, const QString& Caption)
{
    // printed is taken when printing is asked for, not when the building ends.
    Build_Aside(Caption, [Contact_ID, printed = Now()](Database& db) {
        return Built(rptPrint_All_Contact_Details::Build(
            db.Select("SELECT * FROM Contacts WHERE ID = ? ORDER BY LastName", {Contact_ID}), printed));
    });
}

void Print_Contact_Events(qint64 Contact_ID, const QString& Caption)
{
    Build_Aside(Caption, [Contact_ID, printed = Now()](Database& db) {
        // Newest first; ID DESC orders events with equal dates.
        return Events_Report(db,
                             "WHERE Eventhistory.ContactID = ? "
                             "ORDER BY Eventhistory.EventDate DESC, Eventhistory.ID DESC",
                             {Contact_ID}, printed, "Event History", "This contact has no events to print.");
    });
}

void Print_Event(qint64 Event_ID, const QString& Caption)
{
    Build_Aside(Caption, [Event_ID, printed = Now()](Database& db) {
        return Events_Report(db, "WHERE Eventhistory.ID = ?", {Event_ID}, printed, "Event",
                             "There is no event to print.");
    });
}

void Print_Group(const Where_Clause& Group, bool With_Events, const QString& Caption)
{
    Build_Aside(Caption, [Group, With_Events, printed = Now()](Database& db) {
        // Group.Text and its Values serve both queries, here and in the subquery below. Without
        // events the contacts are sorted by LastName first, as the details layout groups them.
        const QList<QSqlRecord> contacts =
            db.Select("SELECT * FROM Contacts " + Group.Text +
                          (With_Events ? " ORDER BY Contacts.FirstName, Contacts.LastName, Contacts.Email, Contacts.ID"
                                       : " ORDER BY Contacts.LastName, Contacts.FirstName, Contacts.ID"),
                      Group.Values);
        // With no contacts, no event query runs.
        if (contacts.isEmpty())
            return Said("There are no contacts for this selection");
        if (!With_Events)
            return Built(rptPrint_All_Contact_Details::Build(contacts, printed));
        const QList<QSqlRecord> events =
            db.Select("SELECT Eventhistory.* FROM Eventhistory WHERE Eventhistory.ContactID IN "
                      "(SELECT Contacts.ID FROM Contacts " + Group.Text + ") "
                      "ORDER BY Eventhistory.ContactID, Eventhistory.EventDate DESC, Eventhistory.ID DESC",
                      Group.Values);
        // Events come ordered by ContactID, but the page order follows the contact query, since
        // the builder looks events up per contact.
        return Built(rptAll_Selected_Contacts_With_Emails::Build(contacts, events, printed));
    });
}
