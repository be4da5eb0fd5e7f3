// Lead e-mails from the mail store through an import filter of several rules.

#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>
#include <QtTest>

#include "core/GlobalVariables.h"
#include "core/List_Rows.h"
#include "mail/Mapi_Fetch.h"
#include "tests/support/Intake_Fixture.h"
#include "tests/support/Notice_Recorder.h"
#include "tests/support/Recording_Main_Window.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"

namespace {

struct Rule {
    QString field, type;
    QVariant label, after, end;
};

// Inserts the filter's own row first because each rule row needs its generated ID as
// Email_Import_ID. Rules then go in list order. A null QVariant in a Rule leaves that column NULL,
// and an empty list leaves a filter with no rules.
void Add_Filter(Database& db, const QString& site, const QString& subject, const QList<Rule>& rules)
{
    const qint64 id = db.Insert(
        "INSERT INTO EmailContactImports (Name_Of_Site, Search_String_On_Subject_Line) VALUES (?, ?)",
        {site, subject});
    for (const Rule& rule : rules)
        db.Insert("INSERT INTO EmailImportFieldsInfo (Email_Import_ID, Event_Field, Import_Type, Label, "
                  "After_Label, End_Label) VALUES (?, ?, ?, ?, ?, ?)",
                  {id, rule.field, rule.type, rule.label, rule.after, rule.end});
}

// Registers the filter shared by every test in this file, matched on the subject text "New
// AutoLeads Inquiry". It has seven label searches with no after-label or end-label, and one
// line-instance search on "Vehicle of interest:" whose end value is "1". The first test expects
// the "City, State Zip" rule to fill City, State and Zipcode separately, and the vehicle rule to
// fill Year, Make and Model.
void Add_AutoLeads(Database& db)
{
    const QString label = "Label Search";
    Add_Filter(db, "AutoLeads", "New AutoLeads Inquiry",
               {{"Name", label, "Name:", QVariant(), QVariant()},
                {"Mr/Mrs Name", label, "Contact:", QVariant(), QVariant()},
                {"Email", label, "Email:", QVariant(), QVariant()},
                {"Home Phone", label, "Phone:", QVariant(), QVariant()},
                {"City, State Zip", label, "Location:", QVariant(), QVariant()},
                {"Product", label, "Product:", QVariant(), QVariant()},
                {"Date Received", label, "Date:", QVariant(), QVariant()},
                {"Year Make Model", "Line Instance Search", "Vehicle of interest:", QVariant(), "1"}});
}

} // namespace

// Each shown slot builds its own Intake_Fixture, so no database rows or delivered mail carry over
// from one test to the next.
class tst_mail_leads : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void a_lead_becomes_a_contact_and_a_second_lead_only_an_event();
    void leads_without_an_address_each_get_their_own_contact();
    void a_long_lead_is_searched_while_the_window_works();
};

void tst_mail_leads::a_lead_becomes_a_contact_and_a_second_lead_only_an_event()
{
    Intake_Fixture f;
    // Binds the fixture's members by reference, so the test works on the fixture's own mail store,
    // clock, dialog log, window and database.
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    Add_AutoLeads(db);
    // The returned identifier is what the lead's event is expected to store as Event_Unique_ID.
    const QString first = maildir.Deliver("lead.eml");

    Mapi_Sign_On();
    Get_Mapi_Email();

    // An empty record means no contact row was found, so the check below fails before any field is
    // compared.
    const QSqlRecord contact = db.Select_First("SELECT * FROM Contacts");
    QVERIFY(!contact.isEmpty());
    const qint64 id = contact.value("ID").toLongLong();
    // The lead's name line reads "JOHN smith" (see the message check below), yet FirstName and
    // LastName are expected as "John" and "Smith", so the import changes the case of the name it
    // finds.
    const QMap<QString, QString> expected = {
        {"FirstName", "John"}, {"LastName", "Smith"}, {"Email", "john.smith@example.com"},
        {"Homephone", "555-0100"}, {"City", "Boston"}, {"State", "MA"}, {"Zipcode", "02134"},
        {"Product", "Sedan"}, {"Year", "2021"}, {"Make", "Toyota"}, {"Model", "Camry"},
        {"Import_Source", "AutoLeads"}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(contact.value(it.key()).toString(), it.value());
    // A new contact is flagged as new and counts exactly one unread event: the lead that created
    // it.
    QCOMPARE(contact.value("New_Contact").toInt(), 1);
    QCOMPARE(contact.value("Pending_Events_To_Read").toInt(), 1);
    // The lead's own date does not survive: received when imported.
    QCOMPARE(Db_To_Date(contact.value("Contact_Received_Date")), clock.Now());
    QCOMPARE(Db_To_Date(contact.value("Workflow_Start_Date")), clock.Now());

    // With one lead imported there is one event, so Select_First reads that event.
    const QSqlRecord event = db.Select_First("SELECT * FROM Eventhistory");
    QCOMPARE(event.value("ContactID").toLongLong(), id);
    QCOMPARE(event.value("Event_Type").toString(), QString("Email Entry"));
    QCOMPARE(event.value("Sender").toString(), QString("AutoLeads"));
    QCOMPARE(event.value("Event_Product").toString(), QString("Sedan"));
    QCOMPARE(event.value("EventSubject").toString(), QString("New AutoLeads Inquiry #1001"));
    // The stored message keeps the lead's raw text, including the original letter case and CRLF
    // line ends.
    QVERIFY(event.value("EventMessage").toString().contains("Name:   JOHN smith\r\nEmail:"));
    QCOMPARE(event.value("Event_Unique_ID").toString(), first);
    QCOMPARE(event.value("Has_Attachments").toInt(), 0);
    // A message that a filter turned into a contact leaves no row in NewEmails.
    QCOMPARE(db.Scalar("SELECT count(*) FROM NewEmails").toInt(), 0);

    const List_Row* row = window.Row(Main_List::Contacts, Make_Contact_Key(id));
    QVERIFY(row);
    // The row shows first name, last name, address and product, followed by two empty columns.
    QCOMPARE(row->texts, QStringList({"John", "Smith", "john.smith@example.com", "Sedan", "", ""}));
    QCOMPARE(row->highlighted, QList<int>({1, 2}));

    // The same address again: only an event, with the file it carried, and
    // the contact's row shows its unread event at once.
    Notice_Recorder notices;
    const QString second = maildir.Deliver("lead_again.eml");
    Get_Mapi_Email();
    QCOMPARE(notices.pending_marks.value(id), true);
    QCOMPARE(db.Scalar("SELECT count(*) FROM Contacts").toInt(), 1);
    // The second lead does not overwrite the existing contact's fields: FirstName stays as the
    // first lead set it.
    QCOMPARE(db.Scalar("SELECT FirstName FROM Contacts").toString(), QString("John"));
    QCOMPARE(window.List_Row_Count(Main_List::Contacts), 1);
    const QSqlRecord again = db.Select_First("SELECT * FROM Eventhistory WHERE Event_Unique_ID = ?", {second});
    QCOMPARE(again.value("ContactID").toLongLong(), id);
    QCOMPARE(again.value("Event_Type").toString(), QString("Email Entry"));
    // The event's product comes from the second lead ("Coupe"), not from the contact's stored
    // product.
    QCOMPARE(again.value("Event_Product").toString(), QString("Coupe"));
    QCOMPARE(again.value("Has_Attachments").toInt(), 1);
    const QSqlRecord file = db.Select_First("SELECT * FROM Attachments");
    // The attachment row links to the event through Link_ID together with Link_Database "E", and
    // its file must exist on disk.
    QCOMPARE(file.value("Link_ID").toLongLong(), again.value("ID").toLongLong());
    QCOMPARE(file.value("Link_Database").toString(), QString("E"));
    QCOMPARE(file.value("Attachment_Final_Name").toString(), QString("trade-in.txt"));
    QVERIFY(QFileInfo(file.value("Attachment_Path_Name").toString()).isFile());

    // And nothing twice on the next start.
    Get_Mapi_Email();
    // A third fetch over the same mail store adds neither events nor contacts, so each delivered
    // message is imported only once.
    QCOMPARE(db.Scalar("SELECT count(*) FROM Eventhistory").toInt(), 2);
    QCOMPARE(db.Scalar("SELECT count(*) FROM Contacts").toInt(), 1);
    QVERIFY(dialogs.messages.isEmpty());
}

void tst_mail_leads::leads_without_an_address_each_get_their_own_contact()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    Add_AutoLeads(db);
    // Neither message has an "Email:" line, so the filter finds no address for either lead.
    const QByteArray lead = "From: notify@autoleads.example\nSubject: New AutoLeads Inquiry\n\nName: Ann Lee\n";
    const QByteArray other = "From: notify@autoleads.example\nSubject: New AutoLeads Inquiry\n\nName: Bo Kim\n";
    const QString a = maildir.Deliver_Content(lead);
    const QString b = maildir.Deliver_Content(other);

    Mapi_Sign_On();
    Get_Mapi_Email();  // both within the same clock second

    const QList<QSqlRecord> contacts = db.Select("SELECT ID, FirstName, Email FROM Contacts ORDER BY ID");
    QCOMPARE(contacts.size(), 2);
    // Both contacts get the same generated address beginning with "NoEmail@", yet they stay two
    // contacts: an address that was not found does not join leads into one contact.
    QCOMPARE(contacts.at(0).value("Email").toString(), contacts.at(1).value("Email").toString());
    QVERIFY(contacts.at(0).value("Email").toString().startsWith("NoEmail@"));
    // Events go to contacts in delivery order. The first message belongs to the lower ID, the
    // second to the higher.
    QCOMPARE(db.Scalar("SELECT ContactID FROM Eventhistory WHERE Event_Unique_ID = ?", {a}).toLongLong(),
             contacts.at(0).value("ID").toLongLong());
    QCOMPARE(db.Scalar("SELECT ContactID FROM Eventhistory WHERE Event_Unique_ID = ?", {b}).toLongLong(),
             contacts.at(1).value("ID").toLongLong());
    QCOMPARE(contacts.at(1).value("FirstName").toString(), QString("Bo"));
}

// A lead e-mail of megabytes (a long thread quoted below the lead) is
// searched by its rules before its batch begins, the window handling its
// events once more than for a short one, and filed with what they find.
void tst_mail_leads::a_long_lead_is_searched_while_the_window_works()
{
    Intake_Fixture f;
    auto& [folder, maildir, clock, dialogs, window, db] = f;
    Add_AutoLeads(db);
    Mapi_Sign_On();
    const auto lead = [](const QString& name, const QString& email, int quoted_lines) {
        QByteArray text = "From: notify@autoleads.example\nSubject: New AutoLeads Inquiry\n\nName: " + name.toUtf8()
                          + "\nEmail: " + email.toUtf8() + "\nProduct: Sedan\n";
        for (int i = 0; i < quoted_lines; ++i)
            text += "> Earlier in this thread, line " + QByteArray::number(i) + " of what was said.\n";
        return text;
    };
    // The waits of an intake of one lead from its beginning until its batch begins
    // (panel 6 shows the progress as the intake begins, and again as the batch does).
    const auto waits_before_its_batch = [&](const QByteArray& message) {
        maildir.Deliver_Content(message);
        // Records the size of panel 6's history before the intake. A wait is counted only while
        // exactly one entry has been added, that is, after the intake shows its progress and
        // before the batch shows it again.
        const qsizetype shown = window.panel_history.value(6).size();
        int waits = 0;
        Set_Wait_Observer([&] {
            if (window.panel_history.value(6).size() == shown + 1)
                ++waits;
        });
        Get_Mapi_Email();
        // The observer captures waits and shown, locals of this lambda, by reference, so it has to
        // be cleared before they go out of scope on return.
        Set_Wait_Observer({});
        return waits;
    };
    // The first run's count is discarded, so the short and long counts being compared both come
    // from an intake that follows an earlier one.
    waits_before_its_batch(lead("Ann Lee", "ann.lee@example.com", 0));
    const int short_lead = waits_before_its_batch(lead("Bo Kim", "bo.kim@example.com", 0));
    const int long_lead = waits_before_its_batch(lead("Cy Tan", "cy.tan@example.com", 8000));
    // The long lead takes exactly one wait more than a short one before its batch begins.
    QCOMPARE(long_lead, short_lead + 1);
    const QSqlRecord contact = db.Select_First("SELECT * FROM Contacts WHERE Email = 'cy.tan@example.com'");
    QCOMPARE(contact.value("FirstName").toString(), QString("Cy"));
    QCOMPARE(contact.value("LastName").toString(), QString("Tan"));
    QCOMPARE(contact.value("Product").toString(), QString("Sedan"));
    QCOMPARE(contact.value("Import_Source").toString(), QString("AutoLeads"));
    // Three leads with three different addresses give three contacts.
    QCOMPARE(db.Scalar("SELECT count(*) FROM Contacts").toInt(), 3);
    // On failure, prints every dialog text that was shown.
    QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("\n")));
}

QTEST_GUILESS_MAIN(tst_mail_leads)
#include "tst_mail_leads.moc"
