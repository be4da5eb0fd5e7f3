// Lead import set up in the planning window, as a user does it: an e-mail
// import filter tried on a sample lead, then a lead e-mail of that site
// arriving in the mail store; and a lead file on an FTP server imported now
// and then by the automatic import.

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QtTest>

#include "leadimport/Import_Source.h"
#include "mail/Mapi_Fetch.h"
#include "platform/Inet.h"
#include "tests/planning/Planning_Test_Support.h"
#include "tests/support/Ftp_Server.h"
#include "tests/support/Lead_Sources.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Joins an import's ID and a field name inside tree node keys, as in "ISK" + id + Sep + field.
const QString Sep = "-:::-";


// The text of a message file's body, lines LF, as the user pastes it.
QString Body_Of(const QByteArray& message)
{
    // Turns CRLF line ends into LF first, so that the blank line ending the headers is found as
    // "\n\n". The body is everything after it.
    QByteArray text = message;
    text.replace("\r\n", "\n");
    return QString::fromUtf8(text.mid(text.indexOf("\n\n") + 2));
}

} // namespace

class tst_planning_lead_import : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // init runs before each test function, so every test starts with the same Inet time limits.
    void init() { Inet::Set_Time_Limits(30, 60); }
    void a_lead_email_is_imported_by_the_filter_the_tester_tried();
    void an_ftp_source_imported_now_and_automatically();
};

void tst_planning_lead_import::a_lead_email_is_imported_by_the_filter_the_tester_tried()
{
    Planning_Fixture f;
    Test_Maildir maildir;
    Recording_Window main_window;
    f.Open();
    Click_Tab(f.Tabs("TabStrip1"), 2);
    Planning_Tree* tree = f.Tree("TreeEmailFilters");
    QVERIFY(Click_Node(tree, "IEM"));
    // This queued answer names the filter that clicking ISN creates. Its ID is read back below to
    // build the keys of its nodes.
    f.dialogs.input_answers << "AutoLeads";
    QVERIFY(Click_Node(tree, "ISN"));
    const QString id = f.db.Scalar("SELECT ID FROM EmailContactImports").toString();

    // field is the name in the node key, type is the search type's text in the combo, and label
    // and end go into the label boxes.
    struct Rule {
        QString field, type, label, end;
    };
    const QList<Rule> rules = {{"Mr/Mrs Name", "Label Search", "Contact:", ""},
                               {"Name", "Label Search", "Name:", ""},
                               {"Email", "Label Search", "Email:", ""},
                               {"Home Phone", "Label Search", "Phone:", ""},
                               {"City, State Zip", "Label Search", "Location:", ""},
                               {"Product", "Label Search", "Product:", ""},
                               {"Date Received", "Label Search", "Date:", ""},
                               {"Company", "Line Instance Search", "Vehicle of interest:", "1"}};
    // The filter's nodes are opened first so that each field node exists before it is clicked.
    Open_Node(tree, "ISC" + id);
    Open_Node(tree, "ISG" + id);
    for (const Rule& rule : rules) {
        Open_Node(tree, "ISK" + id + Sep + rule.field);
        QVERIFY(Click_Node(tree, "ISR" + id + Sep + rule.field));
        // The search type is chosen by its visible text, so a renamed item gives index -1 and the
        // combo shows nothing.
        QComboBox* types = f.Find<QComboBox>("lstFrameImportEmail_Search_Type");
        types->setCurrentIndex(types->findText(rule.type));
        Type_Into(f.Line("txtFrameImportEmail_Label"), rule.label);
        Type_Into(f.Line("txtFrameImportEmail_End_Label"), rule.end);
    }
    Type_Into(f.Line("txtFrameImportEmail_Subject_Line"), "New AutoLeads Inquiry");
    // The sample lead's body is pasted as the user would paste it, without headers.
    f.Find<QPlainTextEdit>("txtFrameImportEmail_Test_Pattern")->setPlainText(Body_Of(Maildir_Fixture("lead.eml")));
    QTest::mouseClick(f.Find<QPushButton>("Test_Import_Email_Rules"), Qt::LeftButton);
    // Empty lines are dropped along with the report's first two lines. What stays shows "City,
    // State Zip" split into three parts and each name rule split into a first and last name.
    const QStringList report =
        f.Find<QPlainTextEdit>("txtFrameImportEmail_Result")->toPlainText().split('\n', Qt::SkipEmptyParts).mid(2);
    // Each rule's parts as extracted, in the rules' order.
    QCOMPARE(report, QStringList({"City = Boston", "State = MA", "Zip = 02134", "Company = 2021 Toyota Camry",
                                  "Date Received = 01/01/2020", "Email = john.smith@example.com",
                                  "Home Phone = 555-0100", "Firstname = Jack", "Lastname = Brown", "Firstname = JOHN",
                                  "Lastname = smith", "Product = Sedan"}));
    // The window is closed before the mail arrives, so the import below works from what was saved.
    QVERIFY(Planning_Window()->close());

    // The lead arrives (Get eMail: sign-on, fetch and integrate).
    const QString message_id = maildir.Deliver("lead.eml");
    Mapi_Sign_On();
    Get_Mapi_Email();
    const QList<QSqlRecord> contacts = Contact_Rows(f.db);
    // Both name rules fill the same contact, so there is only one row.
    QCOMPARE(contacts.size(), 1);
    // One value a field, the later rule's ("Name" after "Mr/Mrs Name"), names
    // proper-cased; the import sets the received date itself.
    const QMap<QString, QString> stored = {{"City", "Boston"},
                                           {"State", "MA"},
                                           {"Zipcode", "02134"},
                                           {"Company", "2021 Toyota Camry"},
                                           {"Email", "john.smith@example.com"},
                                           {"Homephone", "555-0100"},
                                           {"FirstName", "John"},
                                           {"LastName", "Smith"},
                                           {"Product", "Sedan"}};
    // Each expected column is compared on the one contact.
    for (auto column = stored.cbegin(); column != stored.cend(); ++column)
        QCOMPARE(contacts.first().value(column.key()).toString(), column.value());
    // The source is the filter's name, the answer given when the filter was created.
    QCOMPARE(contacts.first().value("Import_Source").toString(), QString("AutoLeads"));
    // The e-mail entry event ties the delivered message to the new contact.
    const QSqlRecord event = f.db.Select_First("SELECT * FROM Eventhistory");
    QCOMPARE(event.value("Event_Type").toString(), QString("Email Entry"));
    QCOMPARE(event.value("Event_Unique_ID").toString(), message_id);
    QCOMPARE(event.value("ContactID").toLongLong(), contacts.first().value("ID").toLongLong());
    // The whole flow runs without any message box.
    QVERIFY(f.dialogs.messages.isEmpty());
}

void tst_planning_lead_import::an_ftp_source_imported_now_and_automatically()
{
    Ftp_Server server;
    QVERIFY(server.Started());
    // The file has two CRLF lines of four comma-separated fields, each with an empty second field.
    server.Write_File("leads.csv", "Ann,,Cole,ann@example.com\r\nBob,,Doe,bob@example.com\r\n");
    Planning_Fixture f;
    Recording_Window main_window;
    f.Open();
    Click_Tab(f.Tabs("TabStrip1"), 2);
    Click_Tab(f.Tabs("TabImportFilters"), 1);
    Planning_Tree* tree = f.Tree("TreeImportSources");
    // This names the new source; its tree node key is "IFS" plus that name.
    f.dialogs.input_answers << "Lead Server";
    QTest::mouseClick(f.Find<QPushButton>("Add_Import_Source"), Qt::LeftButton);
    QVERIFY(Click_Node(tree, "IFSLead Server"));
    QComboBox* type = f.Find<QComboBox>("lstType_Of_Source");
    type->setFocus();
    // With focus on the combo, Down moves to the next type, which must be FTP.
    QTest::keyClick(type, Qt::Key_Down);
    QCOMPARE(type->currentText(), QString("FTP"));
    Type_Into(f.Line("txtFileImport_Domain_Name"), server.Host());
    Type_Into(f.Line("txtFileImport_Username"), "leads");
    Type_Into(f.Line("txtFileImport_Password"), "secret");
    Type_Into(f.Line("txtFileImport_Path_For_File"), "leads.csv");
    QCheckBox* automatic = f.Find<QCheckBox>("chkAutoImport");
    automatic->setFocus();
    // Space ticks the automatic-import box that had focus.
    QTest::keyClick(automatic, Qt::Key_Space);

    // Clicking the source's IFP node imports at once. The contact keys keep the empty second field
    // as "||".
    QVERIFY(Click_Node(tree, "IFPLead Server"));
    QCOMPARE(Contact_Keys(f.db), QStringList({"Ann||Cole|ann@example.com", "Bob||Doe|bob@example.com"}));
    // The import leaves the file on the server, which is why the second run reads it again.
    QVERIFY(server.Has_File("leads.csv"));
    QVERIFY(f.dialogs.messages.isEmpty());

    // Actions > Automatic File Import: the same file again, no second copy.
    Automatic_File_Import();
    // Running the same file again adds no duplicate, so there are still two contacts.
    QCOMPARE(Contact_Count(f.db), 2);
    QCOMPARE(f.dialogs.Texts(), QStringList({"All import sources have been integrated. \r\nRequery your current "
                                             "contact group to get an updated listing"}));
}

WINDOW_TEST_MAIN(tst_planning_lead_import)
#include "tst_planning_lead_import.moc"
