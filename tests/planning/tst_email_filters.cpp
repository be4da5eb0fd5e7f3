// The e-mail import filter page: filters and their rules built in the tree,
// the rule editor, and the tester, which lists each rule's parts as extracted
// (beside what the e-mail lead import stores for the same text).

#include <QPlainTextEdit>
#include <QtTest>
#include <utility>

#include "leadimport/Email_Lead_Import.h"
#include "platform/Clock.h"
#include "tests/planning/Planning_Test_Support.h"
#include "tests/support/Recording_Main_Window.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Sep joins a filter ID and a field label inside the keys of rule nodes. For example, "ISH" + "7"
// + Sep + "Email" gives "ISH7-:::-Email", and the tests build every rule key this way.
const QString Sep = "-:::-";
// Every tester report begins with this heading. A rule that finds nothing adds no lines after it,
// so a test whose rules all miss shows the heading alone.
const QString Heading = "Fields from Labels Analyzed: \n--------------------------------------------\n\n";

// A lead of the site "Site" (lines CR LF when given to the import).
const QString Sample = "New lead from Site\n"
                       "Contact:\n"
                       "Mr Jack Brown\n"
                       "Name:   john SMITH\n"
                       "City: Dallas, TX 75201\n"
                       "Vehicle: 2021 Toyota Camry\n"
                       "Dealer\n"
                       "Phone: 555-0199\n"
                       "Customer\n"
                       "Phone: 555-0100\n"
                       "Date: 01/02/2020\n"
                       "Email: jack@example.com\n"
                       "Notes: call after 5\n";

// Opens the window and switches to the tab at index 2. Clicking the "IEM" root then fills it with
// the create action and the filters sorted by name. Every test starts here, so the tree's first
// state is the one checked in the first test.
Planning_Tree* Open_Filters(Planning_Fixture& f)
{
    f.Open();
    Click_Tab(f.Tabs("TabStrip1"), 2);
    Planning_Tree* tree = f.Tree("TreeEmailFilters");
    Click_Node(tree, "IEM");
    return tree;
}


// The name is queued before the click because the "ISN" action prompts for it at once and takes
// the first queued answer. The new ID is looked up by the stored name; the duplicate case in the
// first test ignores this value.
QString Create_Filter(Planning_Fixture& f, Planning_Tree* tree, const QString& name)
{
    f.dialogs.input_answers << name;
    Click_Node(tree, "ISN");
    return f.db.Scalar("SELECT ID FROM EmailContactImports WHERE Name_Of_Site = ?", {name}).toString();
}

// Adds the label's rule as the user does: filter, group of fields not set up, field, action.
void Add_Rule(Planning_Tree* tree, const QString& id, const QString& label)
{
    // Filter, not-set-up group and field are opened in this order so that each child key exists
    // before it is reached. Clicking the field's "ISR" action moves the field to the set-up group
    // under an "ISH" key and makes it current.
    Open_Node(tree, "ISC" + id);
    Open_Node(tree, "ISG" + id);
    Open_Node(tree, "ISK" + id + Sep + label);
    Click_Node(tree, "ISR" + id + Sep + label);
}

// The search type is chosen by its shown text; findText gives -1 for text not in the list, which
// leaves no type selected. Nothing typed here is stored until a later tree click, filter creation
// or Test press saves the shown rule.
void Fill_Rule(Planning_Fixture& f, const QString& type, const QString& label, const QString& end,
               const QString& section)
{
    QComboBox* types = f.Find<QComboBox>("lstFrameImportEmail_Search_Type");
    types->setCurrentIndex(types->findText(type));
    Type_Into(f.Line("txtFrameImportEmail_Label"), label);
    Type_Into(f.Line("txtFrameImportEmail_End_Label"), end);
    Type_Into(f.Line("txtFrameImportEmail_Begin_At_Section"), section);
}

// Reads back the whole tester report as plain text.
QString Result(Planning_Fixture& f)
{
    return f.Find<QPlainTextEdit>("txtFrameImportEmail_Result")->toPlainText();
}

void Click_Test(Planning_Fixture& f)
{
    QTest::mouseClick(f.Find<QPushButton>("Test_Import_Email_Rules"), Qt::LeftButton);
}

// The import reads its text with CR LF line ends. The tester also stores its pattern in this form,
// as the extraction test checks.
QString Crlf(QString text)
{
    return text.replace("\n", "\r\n");
}

} // namespace

// Qt Test runs each private slot as a test. Every test builds its own Planning_Fixture, so no
// database rows or tree state carry over between them. The _data slot feeds the slot of the same
// name without "_data", one row at a time.
class tst_email_filters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filters_are_created_in_the_tree();
    void a_rule_is_added_and_shown();
    void the_tester_lists_the_parts_as_extracted_data();
    void the_tester_lists_the_parts_as_extracted();
    void every_rule_gives_its_lines();
    void choosing_a_search_type_alone_is_saved_and_tested();
    void a_report_comes_only_to_the_filter_still_shown();
    void a_test_pressed_again_while_one_runs_shows_the_later_report();
    void removing_rules();
    void deleting_a_filter();
    void a_filter_whose_delete_fails_keeps_its_rules();
};

void tst_email_filters::filters_are_created_in_the_tree()
{
    Planning_Fixture f;
    Planning_Tree* tree = Open_Filters(f);
    QCOMPARE(Tree_Lines(tree), QStringList({"IEM | E-Mail Contact Import Filters",
                                            "  ISN | *** Create a new E-Mail Import Source"}));
    // When the root is first opened it is expanded and holds only the create action.
    QVERIFY(tree->Find_Node("IEM")->isExpanded());

    // Cancel and an empty name add nothing.
    Click_Node(tree, "ISN");
    // The first click had no queued answer and the second gets an empty one. Both show the same
    // prompt, and neither adds a row or a tree line.
    f.dialogs.input_answers << "";
    Click_Node(tree, "ISN");
    QCOMPARE(f.dialogs.input_prompts,
             QStringList(2, "Enter the name of the new Email Import Site."));
    // The quotes and the trailing space are kept exactly as entered, which the stored row checked
    // below confirms.
    const QString id = Create_Filter(f, tree, "Zeta \"Leads\" ");
    const QString second = Create_Filter(f, tree, "AutoLeads");
    QVERIFY(!id.isEmpty() && !second.isEmpty());
    // Taken by the database's comparison, whatever the case.
    Create_Filter(f, tree, "autoleads");
    // Only the duplicate name raised a message. The cancelled and empty prompts showed none.
    QCOMPARE(f.dialogs.Texts(), QStringList({"An E-mail import site with that name already exists!"}));
    const QSqlRecord stored = f.db.Select_First("SELECT * FROM EmailContactImports WHERE ID = ?", {id});
    QCOMPARE(stored.value("Name_Of_Site").toString(), QString("Zeta \"Leads\" "));
    QCOMPARE(stored.value("Search_String_On_Subject_Line").toString(), QString(""));
    // A new filter has an empty subject search string rather than NULL. Its test pattern stays
    // NULL until Test is first pressed.
    QVERIFY(stored.value("Test_Pattern").isNull());
    // Sorted under the root, the action first; a second root click changes nothing.
    Click_Node(tree, "IEM");
    QCOMPARE(Tree_Lines(tree),
             QStringList({"IEM | E-Mail Contact Import Filters", "  ISN | *** Create a new E-Mail Import Source",
                          "  ISC" + second + " | AutoLeads", "  ISC" + id + " | Zeta \"Leads\" "}));

    // A filter's first click: its action and its two groups.
    Click_Node(tree, "ISC" + second);
    // mid(3, 3) skips the root, the create action and the AutoLeads node, leaving exactly the
    // three children that its first click adds.
    QCOMPARE(Tree_Lines(tree).mid(3, 3),
             QStringList({"    ISD" + second + " | *** Delete this Import Source",
                          "    ISF" + second + " | Import Source Fields - Already Setup",
                          "    ISG" + second + " | Import Source Fields - Not Setup"}));
    // With no rules yet, clicking the set-up group shows a message instead of children.
    Click_Node(tree, "ISF" + second);
    QCOMPARE(f.dialogs.Texts().last(), QString("There are no fields setup for this source."));
    Click_Node(tree, "ISG" + second);
    QTreeWidgetItem* not_set_up = tree->Find_Node("ISG" + second);
    // The not-set-up group lists all 24 fields by label, from Address to Zip. After two rules are
    // set up it holds 22; after the last rule is removed it holds 24 again.
    QCOMPARE(not_set_up->childCount(), 24);
    QCOMPARE(not_set_up->child(0)->text(0), QString("Address"));
    QCOMPARE(not_set_up->child(23)->text(0), QString("Zip"));
}

void tst_email_filters::a_rule_is_added_and_shown()
{
    Planning_Fixture f;
    Planning_Tree* tree = Open_Filters(f);
    const QString id = Create_Filter(f, tree, "Site");
    QWidget* editor = f.Find<QWidget>("frameImportEmail");
    // The rule editor stays hidden until a rule is chosen.
    QVERIFY(!editor->isVisible());
    // Added while the group of set-up fields was never opened.
    Add_Rule(tree, id, "City, State");
    // The new rule row starts with a NULL Import_Type, which is why the type box below shows empty
    // text.
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM EmailImportFieldsInfo WHERE Email_Import_ID = ? AND "
                         "Event_Field = 'City, State' AND Import_Type IS NULL",
                         {id})
                 .toInt(),
             1);
    const QString field = "ISH" + id + Sep + "City, State";
    // The added field becomes current under its set-up key. The set-up group opens even though it
    // was never clicked, and the field's not-set-up node is gone.
    QCOMPARE(Planning_Tree::Node_Key(tree->currentItem()), field);
    QVERIFY(tree->Find_Node("ISF" + id)->isExpanded());
    QVERIFY(!tree->Find_Node("ISK" + id + Sep + "City, State"));
    QVERIFY(editor->isVisible());
    QCOMPARE(f.Find<QLabel>("lblImportEmail_Header")->text(), QString("Import Field: City, State"));
    QCOMPARE(f.Find<QComboBox>("lstFrameImportEmail_Search_Type")->currentText(), QString(""));
    QCOMPARE(f.Line("txtFrameImportEmail_Label")->text(), QString(""));

    // A second rule lands in the opened group, in label order.
    Add_Rule(tree, id, "Address");
    QTreeWidgetItem* set_up = tree->Find_Node("ISF" + id);
    // With the set-up group open, Address sorts before City, State, and the other group drops from
    // 24 to 22 fields.
    QCOMPARE(set_up->childCount(), 2);
    QCOMPARE(set_up->child(0)->text(0), QString("Address"));
    QCOMPARE(tree->Find_Node("ISG" + id)->childCount(), 22);

    // Edits are saved by the next click in the tree, stored as typed.
    Fill_Rule(f, "Label Search", "Street:", "", "");
    Type_Into(f.Line("txtFrameImportEmail_Subject_Line"), "New lead");
    Click_Node(tree, field);
    const QSqlRecord rule = f.db.Select_First(
        "SELECT * FROM EmailImportFieldsInfo WHERE Email_Import_ID = ? AND Event_Field = 'Address'", {id});
    QCOMPARE(rule.value("Import_Type").toString(), QString("Label Search"));
    QCOMPARE(rule.value("Label").toString(), QString("Street:"));
    // An empty end box is stored as an empty string, not as NULL.
    QVERIFY(!rule.value("End_Label").isNull());
    QCOMPARE(rule.value("End_Label").toString(), QString(""));
    // The subject search string belongs to the filter row, not to the rule. It is still saved by
    // the same tree click.
    QCOMPARE(f.db.Scalar("SELECT Search_String_On_Subject_Line FROM EmailContactImports").toString(),
             QString("New lead"));
    // The header names the field just clicked, which shows the edits were stored for Address
    // before City, State was loaded.
    QCOMPARE(f.Find<QLabel>("lblImportEmail_Header")->text(), QString("Import Field: City, State"));

    // Creating a filter stores the shown rule first.
    Type_Into(f.Line("txtFrameImportEmail_Label"), "City:");
    Click_Node(tree, "ISN");
    QCOMPARE(f.db.Scalar("SELECT Label FROM EmailImportFieldsInfo WHERE Event_Field = 'City, State'").toString(),
             QString("City:"));
    // With no name queued, the new-filter prompt is cancelled, yet the shown rule was still
    // stored, and no message appeared.
    QVERIFY(f.dialogs.messages.isEmpty());
}

void tst_email_filters::the_tester_lists_the_parts_as_extracted_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("section");
    // Report lines are compared in order after the heading. Stored pairs split at the first "="
    // into a Contacts column and its value.
    QTest::addColumn<QStringList>("report");    // the lines after the heading
    QTest::addColumn<QStringList>("stored");    // Contacts column=value

    const QString label = "Label Search";
    const QString line = "Line Instance Search";
    QTest::newRow("label, to the line end") << "Email" << label << "Email:" << "" << ""
                                            << QStringList({"Email = jack@example.com"})
                                            << QStringList({"Email=jack@example.com"});
    // An end delimiter cuts the value where it starts: "call after 5" ends before " after",
    // leaving "call".
    QTest::newRow("label, to an end delimiter") << "Notes" << label << "Notes:" << " after" << ""
                                                << QStringList({"Notes = call"}) << QStringList({"Notes=call"});
    // The section begin moves the search past the "Customer" line, so the second "Phone:" gives
    // 555-0100. Without it, the next row finds the dealer's 555-0199 first.
    QTest::newRow("label after a section begin")
        << "Home Phone" << label << "Phone:" << "" << "Customer" << QStringList({"Home Phone = 555-0100"})
        << QStringList({"Homephone=555-0100"});
    QTest::newRow("label, no section") << "Home Phone" << label << "Phone:" << "" << ""
                                       << QStringList({"Home Phone = 555-0199"})
                                       << QStringList({"Homephone=555-0199"});
    // An absent label gives no report lines and leaves the column empty.
    QTest::newRow("label not found") << "Company" << label << "Firm:" << "" << "" << QStringList() << QStringList();
    // As extracted: the import proper-cases the names it stores.
    QTest::newRow("words: name") << "Name" << label << "Name:" << "" << ""
                                 << QStringList({"Firstname = john", "Lastname = SMITH"})
                                 << QStringList({"FirstName=John", "LastName=Smith"});
    // "Dallas, TX 75201" splits at the comma into Dallas, then into TX and 75201. The import
    // stores the last part in the Zipcode column.
    QTest::newRow("words: city, state zip")
        << "City, State Zip" << label << "City:" << "" << ""
        << QStringList({"City = Dallas", "State = TX", "Zip = 75201"})
        << QStringList({"City=Dallas", "State=TX", "Zipcode=75201"});
    QTest::newRow("words: city, state") << "City, State" << label << "City:" << "" << ""
                                        << QStringList({"City = Dallas", "State = TX"})
                                        << QStringList({"City=Dallas", "State=TX"});
    // For a line instance search the end box holds a line count. Here 1 takes the line after
    // "Contact:", which is "Mr Jack Brown".
    QTest::newRow("line instance") << "Company" << line << "Contact:" << "1" << ""
                                   << QStringList({"Company = Mr Jack Brown"})
                                   << QStringList({"Company=Mr Jack Brown"});
    QTest::newRow("line instance, label missing: from the top")
        << "Company" << line << "Firm:" << "2" << "" << QStringList({"Company = Contact:"})
        << QStringList({"Company=Contact:"});
    // The tester's last name is all after the first word; the import takes the third word.
    QTest::newRow("line instance: mr/mrs name") << "Mr/Mrs Name" << line << "Contact:" << "1" << ""
                                                << QStringList({"Firstname = Jack", "Lastname = Jack Brown"})
                                                << QStringList({"FirstName=Jack", "LastName=Brown"});
    // The line "Mr Jack Brown" splits into the first word and the rest. The import capitalises
    // only the start of the rest, giving "Jack brown".
    QTest::newRow("line instance: name") << "Name" << line << "Contact:" << "1" << ""
                                         << QStringList({"Firstname = Mr", "Lastname = Jack Brown"})
                                         << QStringList({"FirstName=Mr", "LastName=Jack brown"});
    // One line after "Name:" is the whole city line, so everything before the comma, "City:
    // Dallas", becomes the city.
    QTest::newRow("line instance: city, state zip")
        << "City, State Zip" << line << "Name:" << "1" << ""
        << QStringList({"City = City: Dallas", "State = TX", "Zip = 75201"})
        << QStringList({"City=City: Dallas", "State=TX", "Zipcode=75201"});
    // A count that is not a whole number finds nothing.
    QTest::newRow("line instance, no whole number") << "Company" << line << "Contact:" << "first" << ""
                                                    << QStringList() << QStringList();
    // Shown as found; the import sets the received date itself.
    QTest::newRow("date received") << "Date Received" << label << "Date:" << "" << ""
                                   << QStringList({"Date Received = 01/02/2020"}) << QStringList();
    // "john SMITH" has no third word. The tester's first name is its second word, SMITH, and no
    // last name line follows.
    QTest::newRow("words: mr/mrs name by label") << "Mr/Mrs Name" << label << "Name:" << "" << ""
                                                 << QStringList({"Firstname = SMITH"}) << QStringList({"FirstName=Smith"});
}

void tst_email_filters::the_tester_lists_the_parts_as_extracted()
{
    QFETCH(QString, field);
    QFETCH(QString, type);
    QFETCH(QString, label);
    QFETCH(QString, end);
    QFETCH(QString, section);
    QFETCH(QStringList, report);
    QFETCH(QStringList, stored);
    Planning_Fixture f;
    Recording_Main_Window main_window;
    Planning_Tree* tree = Open_Filters(f);
    const QString id = Create_Filter(f, tree, "Site");
    Add_Rule(tree, id, field);
    Fill_Rule(f, type, label, end, section);
    // The import below gets the subject "New lead from Site", which contains this search string.
    Type_Into(f.Line("txtFrameImportEmail_Subject_Line"), "New lead from");
    f.Find<QPlainTextEdit>("txtFrameImportEmail_Test_Pattern")->setPlainText(Sample);
    Click_Test(f);
    // An empty report is the heading alone; otherwise each line ends in a newline.
    QCOMPARE(Result(f), Heading + (report.isEmpty() ? QString() : report.join("\n") + "\n"));
    // The same again: rewritten, not appended to.
    Click_Test(f);
    QCOMPARE(Result(f), Heading + (report.isEmpty() ? QString() : report.join("\n") + "\n"));
    // Test stores the pattern on the filter with CR LF line ends.
    QCOMPARE(f.db.Scalar("SELECT Test_Pattern FROM EmailContactImports").toString(), Crlf(Sample));

    // The import of the same text stores those values.
    const Email_Lead_Result lead = Import_Contact_From_Email("New lead from Site", Crlf(Sample), "m-1", Now());
    // The contact row is read back by the ID the import returned.
    const QSqlRecord contact = f.db.Select_First("SELECT * FROM Contacts WHERE ID = ?", {lead.Contact_ID});
    for (const QString& pair : stored)
        QCOMPARE(contact.value(pair.section('=', 0, 0)).toString(), pair.section('=', 1));
    // Columns no row lists must stay empty, which shows that a rule fills only its own columns.
    // Email is left out of this check.
    for (const char* column : {"Email", "FirstName", "LastName", "City", "State", "Zipcode", "Company", "Notes",
                               "Homephone"}) {
        bool listed = false;
        for (const QString& pair : stored)
            listed = listed || pair.startsWith(QString(column) + "=");
        if (!listed && QString(column) != "Email")
            QVERIFY2(contact.value(column).toString().isEmpty(), column);
    }
    // The received date is the time passed to the import, whatever a Date rule found.
    QCOMPARE(Db_To_Date(contact.value("Contact_Received_Date")), Now());
    QVERIFY(f.dialogs.messages.isEmpty());
}

void tst_email_filters::every_rule_gives_its_lines()
{
    Planning_Fixture f;
    Recording_Main_Window main_window;
    Planning_Tree* tree = Open_Filters(f);
    const QString id = Create_Filter(f, tree, "Site");
    Add_Rule(tree, id, "Name");
    Fill_Rule(f, "Label Search", "Name:", "", "");
    Add_Rule(tree, id, "Mr/Mrs Name");
    Fill_Rule(f, "Line Instance Search", "Contact:", "1", "");
    Add_Rule(tree, id, "City, State");
    // The three rules run in label order: City, State, then Mr/Mrs Name, then Name.
    Fill_Rule(f, "Label Search", "City:", "", "");
    Type_Into(f.Line("txtFrameImportEmail_Subject_Line"), "New lead from");
    f.Find<QPlainTextEdit>("txtFrameImportEmail_Test_Pattern")->setPlainText(Sample);
    Click_Test(f);
    // In the rules' order, each rule's parts, also of a field another rule fills.
    QCOMPARE(Result(f), Heading + "City = Dallas\nState = TX\nFirstname = Jack\nLastname = Jack Brown\n"
                                  "Firstname = john\nLastname = SMITH\n");
    // The import stores one value a field, the later rule's.
    const Email_Lead_Result lead = Import_Contact_From_Email("New lead from Site", Crlf(Sample), "m-1", Now());
    const QSqlRecord contact = f.db.Select_First("SELECT * FROM Contacts WHERE ID = ?", {lead.Contact_ID});
    // Both name rules set the same columns, and the Name rule, run last, wins with John Smith over
    // Jack Brown.
    QCOMPARE(contact.value("FirstName").toString(), QString("John"));
    QCOMPARE(contact.value("LastName").toString(), QString("Smith"));
    QVERIFY(f.dialogs.messages.isEmpty());
}

// The tester searches the pattern while the window works: a report whose
// filter the user left meanwhile for another is not shown over that one.
void tst_email_filters::a_report_comes_only_to_the_filter_still_shown()
{
    Planning_Fixture f;
    Planning_Tree* tree = Open_Filters(f);
    const QString other = Create_Filter(f, tree, "Other");
    Add_Rule(tree, other, "Company");
    Fill_Rule(f, "Label Search", "Employer:", "", "");
    const QString id = Create_Filter(f, tree, "Site");
    Add_Rule(tree, id, "Name");
    Fill_Rule(f, "Label Search", "Name:", "", "");
    f.Find<QPlainTextEdit>("txtFrameImportEmail_Test_Pattern")->setPlainText(Sample);
    Click_Test(f);
    // The first Test, run without interference, shows Site's report.
    QCOMPARE(Result(f), Heading + "Firstname = john\nLastname = SMITH\n");

    bool left = false;
    // The observer runs while the tester waits. std::exchange returns the old flag, so only the
    // first wait acts. It queues a click on the other filter's rule, which the event loop runs
    // during that wait.
    Set_Wait_Observer([&] {
        if (std::exchange(left, true))
            return;
        QMetaObject::invokeMethod(
            qApp, [&] { Click_Node(tree, "ISH" + other + Sep + "Company"); }, Qt::QueuedConnection);
    });
    // The report is cleared first so that a late report from Site would show.
    f.Find<QPlainTextEdit>("txtFrameImportEmail_Result")->clear();
    Click_Test(f);
    Set_Wait_Observer({});
    QVERIFY(left);
    // The SiteID box holding the other ID proves the switch happened before the search ended.
    QCOMPARE(f.Line("txtFrameImportEmail_SiteID")->text(), other);
    QCOMPARE(Result(f), QString());
    QVERIFY(f.dialogs.messages.isEmpty());
}

// Test pressed again while the tester searches, the text changed meanwhile:
// the first search, ending last, does not put its older report over the
// report of the second.
void tst_email_filters::a_test_pressed_again_while_one_runs_shows_the_later_report()
{
    Planning_Fixture f;
    Planning_Tree* tree = Open_Filters(f);
    const QString id = Create_Filter(f, tree, "Site");
    Add_Rule(tree, id, "Name");
    Fill_Rule(f, "Label Search", "Name:", "", "");
    auto* pattern = f.Find<QPlainTextEdit>("txtFrameImportEmail_Test_Pattern");
    pattern->setPlainText(Sample);
    bool again = false;
    // Only the first wait acts. It queues a new text and a second Test press, whose own waits
    // return early because the flag is already set.
    Set_Wait_Observer([&] {
        if (std::exchange(again, true))
            return;
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                pattern->setPlainText("Name: Ann Lee\n");
                Click_Test(f);
            },
            Qt::QueuedConnection);
    });
    Click_Test(f);
    Set_Wait_Observer({});
    QVERIFY(again);
    // The report left shown must equal a fresh Test of the current text. It must also hold "Lee"
    // from the new text, not the older names from Sample.
    const QString shown = Result(f);
    Click_Test(f);
    QCOMPARE(shown, Result(f));
    QVERIFY(shown.contains("Lee"));
}

void tst_email_filters::choosing_a_search_type_alone_is_saved_and_tested()
{
    Planning_Fixture f;
    Planning_Tree* tree = Open_Filters(f);
    const QString id = Create_Filter(f, tree, "Site");
    Add_Rule(tree, id, "Company");
    // Under a label search, "1" acts as an end delimiter, and the "Contact:" line has nothing
    // after its label.
    Fill_Rule(f, "Label Search", "Contact:", "1", "");
    f.Find<QPlainTextEdit>("txtFrameImportEmail_Test_Pattern")->setPlainText(Sample);
    Click_Test(f);
    // A label search finds nothing on the label's own line.
    QCOMPARE(Result(f), Heading);
    QComboBox* types = f.Find<QComboBox>("lstFrameImportEmail_Search_Type");
    types->setFocus();
    // Key_Up selects the entry just above Label Search in the list, which is Line Instance Search.
    QTest::keyClick(types, Qt::Key_Up);
    QCOMPARE(types->currentText(), QString("Line Instance Search"));
    // Test alone saves the chosen type, with no tree click. "1" is now read as a line count,
    // giving "Mr Jack Brown".
    Click_Test(f);
    QCOMPARE(f.db.Scalar("SELECT Import_Type FROM EmailImportFieldsInfo").toString(),
             QString("Line Instance Search"));
    QCOMPARE(Result(f), Heading + "Company = Mr Jack Brown\n");
}

void tst_email_filters::removing_rules()
{
    Planning_Fixture f;
    Planning_Tree* tree = Open_Filters(f);
    const QString id = Create_Filter(f, tree, "Site");
    for (const QString& label : QStringList({"City", "Email", "Zip"}))
        Add_Rule(tree, id, label);
    QWidget* editor = f.Find<QWidget>("frameImportEmail");
    // The field node is opened to reach its "ISL" remove action, which asks for confirmation
    // first.
    const auto remove = [&](const QString& label) {
        Open_Node(tree, "ISH" + id + Sep + label);
        Click_Node(tree, "ISL" + id + Sep + label);
    };

    // Cancelled: nothing changes.
    f.dialogs.answers << vbCancel;
    remove("City");
    QCOMPARE(f.dialogs.messages.last().text, QString("DO YOU WANT TO REMOVE FIELD: City ?"));
    QCOMPARE(f.dialogs.messages.last().title, QString("Removing E-mail Filter Field"));
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM EmailImportFieldsInfo").toInt(), 3);

    // Any but the last shows the next field; the last shows the one before.
    remove("City");
    // City was first of City, Email and Zip, so the editor moves to Email, and City goes back to
    // the not-set-up group.
    QCOMPARE(f.Find<QLabel>("lblImportEmail_Header")->text(), QString("Import Field: Email"));
    QVERIFY(tree->Find_Node("ISK" + id + Sep + "City"));
    // Zip was last, so Email, the field before it, is shown.
    remove("Zip");
    QCOMPARE(f.Find<QLabel>("lblImportEmail_Header")->text(), QString("Import Field: Email"));
    QCOMPARE(Planning_Tree::Node_Key(tree->currentItem()), "ISH" + id + Sep + "Email");

    // The only one: its group is current and the editor is hidden, holding no rule.
    Type_Into(f.Line("txtFrameImportEmail_Label"), "Email:");
    remove("Email");
    QCOMPARE(Planning_Tree::Node_Key(tree->currentItem()), "ISF" + id);
    QVERIFY(!editor->isVisible());
    QVERIFY(f.Line("txtFrameImportEmail_LabelID")->text().isEmpty());
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM EmailImportFieldsInfo").toInt(), 0);
    QCOMPARE(tree->Find_Node("ISG" + id)->childCount(), 24);
    // A page change has nothing left to store.
    Click_Tab(f.Tabs("TabStrip1"), 0);
    Click_Tab(f.Tabs("TabStrip1"), 2);
    // The four messages are the confirmations for the three removals plus the cancelled one.
    // Leaving and returning to the page added none.
    QCOMPARE(f.dialogs.messages.size(), 4);
    Click_Node(tree, "ISF" + id);
    QCOMPARE(f.dialogs.Texts().last(), QString("There are no fields setup for this source."));
}

void tst_email_filters::deleting_a_filter()
{
    Planning_Fixture f;
    Planning_Tree* tree = Open_Filters(f);
    const QString keep = Create_Filter(f, tree, "Keep");
    const QString drop = Create_Filter(f, tree, "Drop");
    Add_Rule(tree, drop, "Email");
    // Keep's rule is added last, so the editor shows a rule of the filter that stays.
    Add_Rule(tree, keep, "Email");
    QVERIFY(f.Find<QWidget>("frameImportEmail")->isVisible());
    // Drop is opened to reach its "ISD" delete action.
    Open_Node(tree, "ISC" + drop);
    f.dialogs.answers << vbCancel;
    Click_Node(tree, "ISD" + drop);
    // The cancelled confirmation leaves both filters in place.
    QCOMPARE(f.dialogs.messages.last().text, QString("DO YOU WANT TO DELETE SOURCE: Drop"));
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM EmailContactImports").toInt(), 2);

    Click_Node(tree, "ISD" + drop);
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM EmailContactImports").toInt(), 1);
    // Deleting a filter also removes its rules, while the other filter's rule remains.
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM EmailImportFieldsInfo WHERE Email_Import_ID = ?", {drop}).toInt(), 0);
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM EmailImportFieldsInfo WHERE Email_Import_ID = ?", {keep}).toInt(), 1);
    QVERIFY(!tree->Find_Node("ISC" + drop));
    QVERIFY(!tree->Find_Node("ISH" + drop + Sep + "Email"));
    // Hidden, though it showed the other filter's rule.
    QVERIFY(!f.Find<QWidget>("frameImportEmail")->isVisible());
}

void tst_email_filters::a_filter_whose_delete_fails_keeps_its_rules()
{
    Planning_Fixture f;
    Planning_Tree* tree = Open_Filters(f);
    // The apostrophes check that the name reaches the delete and the error path intact.
    const QString id = Create_Filter(f, tree, "O'Neil's Leads");
    Add_Rule(tree, id, "Email");
    Open_Node(tree, "ISC" + id);
    // The filter row cannot go: its rules, deleted first, come back.
    f.db.Execute("CREATE TRIGGER keep_filters BEFORE DELETE ON EmailContactImports "
                 "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    Click_Node(tree, "ISD" + id);
    // The two messages are the delete confirmation and the error report.
    QCOMPARE(f.dialogs.messages.size(), 2);
    QVERIFY(f.dialogs.messages.last().text.startsWith("Error on Delete Email Import Filter"));
    QCOMPARE(f.db.Scalar("SELECT Name_Of_Site FROM EmailContactImports").toString(), QString("O'Neil's Leads"));
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM EmailImportFieldsInfo WHERE Email_Import_ID = ?", {id}).toInt(), 1);
    // The filter node also stays in the tree.
    QVERIFY(tree->Find_Node("ISC" + id));
}

WINDOW_TEST_MAIN(tst_email_filters)
#include "tst_email_filters.moc"
