// Every question of the planning side that deletes something has the way
// that keeps it (No or Cancel) as its default button, so that Enter deletes nothing.

#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "planning/frmInventoryListing.h"
#include "planning/frmJunkEmails.h"
#include "planning/frmSetupForm.h"
#include "planning/pages/Product_Catalog_Model.h"
#include "tests/planning/Planning_Test_Support.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Joins a filter's id to a field's name in the keys of that field's nodes in the e-mail filter
// tree, as in "ISH" + filter + Sep + "Email".
const QString Sep = "-:::-";

// Opens the planning window and clicks the page tab of TabStrip1 by index; only when sub_tabs
// names a second tab bar is its sub_page clicked, and only after the page tab.
void Open_Page(Planning_Fixture& f, int page, const char* sub_tabs = nullptr, int sub_page = 0)
{
    f.Open();
    Click_Tab(f.Tabs("TabStrip1"), page);
    if (sub_tabs)
        Click_Tab(f.Tabs(sub_tabs), sub_page);
}

// Row 0 of the given column becomes current in the focused grid, so that the Delete key lands on
// that cell as a user's key press would.
void Press_Delete(QTableView* grid, int column)
{
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, column));
    QTest::keyClick(grid, Qt::Key_Delete);
}

} // namespace

class tst_deleting_questions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Action picks the branch that reaches the question; question is the text the shown message
    // must start with; kept is a count query that must give the same number after the question is
    // answered.
    void no_or_cancel_is_the_default_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("question");   // its start
        QTest::addColumn<QString>("kept");       // counted before and after the refusal
        QTest::newRow("delete of a vehicle") << "vehicle" << "Do you want to delete this product?"
                                             << "SELECT count(*) FROM Inventory";
        QTest::newRow("delete of a search string") << "search string" << "Do you want to Delete on behalf of?"
                                                   << "SELECT count(*) FROM InvalidSearchStrings";
        QTest::newRow("delete of a junk address") << "junk" << "Do you want to Delete spam@example.com?"
                                                  << "SELECT count(*) FROM JunkEmails";
        QTest::newRow("delete of an e-mail filter") << "filter" << "DO YOU WANT TO DELETE SOURCE: Site"
                                                    << "SELECT count(*) FROM EmailContactImports";
        QTest::newRow("removal of a filter field") << "filter field" << "DO YOU WANT TO REMOVE FIELD: Email ?"
                                                   << "SELECT count(*) FROM EmailImportFieldsInfo";
        QTest::newRow("delete of the last workflow step") << "workflow step" << "DO YOU WANT TO DELETE THE LAST EVENT?"
                                                          << "SELECT count(*) FROM Events";
        QTest::newRow("delete of a file import source") << "import source" << "REMOVE IMPORT SITE: Leads"
                                                        << "SELECT count(*) FROM ContactSources";
        QTest::newRow("delete of a catalog product") << "product" << "Are you sure you want to delete this Product?"
                                                     << "SELECT count(*) FROM Products";
        QTest::newRow("delete of an e-mail template") << "template" << "DELETE E-MAIL TEMPLATE: Offer"
                                                      << "SELECT count(*) FROM emailformats";
    }

    void no_or_cancel_is_the_default()
    {
        QFETCH(QString, action);
        QFETCH(QString, question);
        QFETCH(QString, kept);
        Planning_Fixture f;
        // Turned on so that the questions this setting governs are asked at all.
        Update_Settings([](Program_Settings& settings) { settings.Confirm_Email_Deletes = true; });
        // Each table gets one row the question would delete; the product id ties the vehicle to
        // Accord.
        const qint64 product = f.db.Insert("INSERT INTO Products (Product) VALUES ('Accord')");
        f.db.Execute("INSERT INTO Inventory (Product_ID, VIN) VALUES (?, 'V1')", {product});
        f.db.Execute("INSERT INTO InvalidSearchStrings (Subject_Search_String) VALUES ('on behalf of')");
        f.db.Execute("INSERT INTO JunkEmails (Email) VALUES ('spam@example.com')");
        // The filter's id is kept as text, since it is both bound into the field row and joined
        // into the tree's node keys below.
        const QString filter =
            QString::number(f.db.Insert("INSERT INTO EmailContactImports (Name_Of_Site) VALUES ('Site')"));
        f.db.Execute("INSERT INTO EmailImportFieldsInfo (Email_Import_ID, Event_Field, Import_Type, Label) "
                     "VALUES (?, 'Email', 'Label', 'Email:')",
                     {filter});
        f.db.Execute("INSERT INTO ContactSources (Name_Of_Site) VALUES ('Leads')");
        f.db.Execute("INSERT INTO emailformats (FormatID) VALUES ('Offer')");
        // Only the workflow case gets an event row, so the Events count is seeded just where it is
        // checked.
        if (action == "workflow step")
            f.db.Execute("INSERT INTO Events (Product, EventID, Event_Action) VALUES ('Accord', 1, 'Call Out')");
        if (action == "product")
            f.db.Execute("DELETE FROM Inventory");
        // A count above zero proves the seeded row is there; with zero, an unchanged count would
        // show nothing.
        const int before = f.db.Scalar(kept).toInt();
        QVERIFY(before > 0);
        // Each question is answered by its default button, as Enter answers it.
        f.dialogs.press_default = true;

        // Owns the forms built here for the vehicle, search string and junk cases and deletes them
        // when the test ends; the tree and grid cases use the fixture's planning window and leave
        // it empty.
        std::unique_ptr<QWidget> window;
        if (action == "vehicle") {
            auto* listing = new frmInventoryListing;
            window.reset(listing);
            // The form's click handler is called directly, without the form being shown.
            listing->Delete_Item_Click();
        } else if (action == "search string") {
            auto* settings = new frmSetupForm;
            window.reset(settings);
            Control<QListWidget>(settings, "lstEmail_Search_Strings")->setCurrentRow(0);
            settings->Delete_Search_Click();
        } else if (action == "junk") {
            // The junk list is shown before the Delete key is pressed in its grid.
            window = std::make_unique<frmJunkEmails>();
            window->show();
            Press_Delete(window->findChild<QTableView*>("DataGrid1"), 0);
        } else if (action.startsWith("filter")) {
            // The filter node is opened under the root node; the filter case then clicks the
            // filter's own node, the field case opens the field list and the field and clicks the
            // field's node.
            Open_Page(f, 2);
            Planning_Tree* tree = f.Tree("TreeEmailFilters");
            Click_Node(tree, "IEM");
            Open_Node(tree, "ISC" + filter);
            if (action == "filter") {
                QVERIFY(Click_Node(tree, "ISD" + filter));
            } else {
                Open_Node(tree, "ISF" + filter);
                Open_Node(tree, "ISH" + filter + Sep + "Email");
                QVERIFY(Click_Node(tree, "ISL" + filter + Sep + "Email"));
            }
        } else if (action == "workflow step") {
            // The product's node is clicked first, then the node the question hangs on.
            Open_Page(f, 1);
            Planning_Tree* tree = f.Tree("TreeWorkflow");
            QVERIFY(Click_Node(tree, "PTBAccord"));
            QVERIFY(Click_Node(tree, "PTEAccord"));
        } else if (action == "import source") {
            Open_Page(f, 2, "TabImportFilters", 1);
            Planning_Tree* tree = f.Tree("TreeImportSources");
            QVERIFY(Click_Node(tree, "IFSLeads"));
            QVERIFY(Click_Node(tree, "IFDLeads"));
        } else if (action == "product") {
            Open_Page(f, 1, "TabProducts", 1);
            Press_Delete(f.Find<QTableView>("ProductGrid"), Product_Catalog_Model::Part_Number);
        } else {
            f.Open();
            Planning_Tree* tree = f.Tree("TreeEmailTemplate");
            QVERIFY(Click_Node(tree, "TPLOffer"));
            QVERIFY(Click_Node(tree, "TPDOffer"));
        }

        // Null when no shown message starts with the question; the failure then lists every text
        // that was shown.
        const Shown_Message* asked = f.dialogs.Last_Shown(question);
        QVERIFY2(asked, qPrintable(f.dialogs.Texts().join("\n")));
        // The refusal is No when the box offers it, otherwise Cancel: a Yes/No box must default to
        // vbNo, an OK/Cancel box to vbCancel.
        const int refusal = Message_Box_Answers(asked->style).contains(vbNo) ? vbNo : vbCancel;
        QCOMPARE(Default_Answer(asked->style), refusal);
        // Answered by its default, the question must have deleted nothing.
        QCOMPARE(f.db.Scalar(kept).toInt(), before);
    }
};

WINDOW_TEST_MAIN(tst_deleting_questions)
#include "tst_deleting_questions.moc"
