// The planning window as a whole: what its trees hold when it opens, the
// commit of pending edits on every tab click and on closing, and its one
// instance.

#include <QPointer>
#include <QtTest>

#include "planning/pages/Editor_Page.h"
#include "planning/pages/Product_Catalog_Model.h"
#include "tests/planning/Planning_Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Adds one product with steps numbered from 1, each an Email Out with 2 hours and 3 days per step
// number. For example, steps = 2 gives days 3 and 6, and steps = 0 adds the product alone.
void Add_Product(Database& db, const QString& product, int steps)
{
    db.Insert("INSERT INTO Products (Product) VALUES (?)", {product});
    for (int step = 1; step <= steps; ++step)
        db.Insert("INSERT INTO Events (Product, EventID, Event_Action, DaysAfterInitialContact, "
                  "AdditionalHoursToAdd, Subject, Message, SenderEmail, SenderEmailName) "
                  "VALUES (?, ?, 'Email Out', ?, 2, 'Hi', 'Text', 's@example.com', 'S')",
                  {product, step, step * 3});
}

// One editor page of the window: where it is, the record it shows, and an
// edit of it that the page stores or refuses.
struct Editor_Case {
    int top = 0;                  // index in TabStrip1
    int inner = 0;                // index in the top page's own strip
    // False for the template pages: a tab change leaves their edit unsaved, and only closing
    // stores it.
    bool stored_on_tab_change = true;
    QStringList setup;            // statements that give the page its record
    // Empty when the page already shows its record once its tab is clicked.
    std::function<void(Planning_Fixture&)> show;   // brings the record into the editor
    std::function<void(Planning_Fixture&, const QString&)> type;   // types a pending edit
    QStringList edits;            // two values the page stores
    QString stored;               // reads the stored value back
    // Typed to make the page refuse. When it is empty, refusing_table names the table that
    // triggers then lock.
    QString refused_value;        // a value the page refuses; none: its table refuses the write
    QString refusing_table;
    QString refusal;              // how the message of the refusal begins
};

// The inner strip of each top page, indexed by Editor_Case::top, so top must be 0, 1 or 2.
const QStringList Inner_Strips = {"TabTemplateStrip", "TabProducts", "TabImportFilters"};

void Show_Page(Planning_Fixture& f, const Editor_Case& page)
{
    Click_Tab(f.Tabs("TabStrip1"), page.top);
    Click_Tab(f.Tabs(Inner_Strips[page.top]), page.inner);
    // Pages with no show step are left as the tab clicks display them.
    if (page.show)
        page.show(f);
}

std::function<void(Planning_Fixture&, const QString&)> Type_In_Box(const QString& name)
{
    // The name is copied into the lambda, so the typer stays valid after the caller's string is
    // gone.
    return [name](Planning_Fixture& f, const QString& text) { Type_Into(f.Find<QWidget>(name), text); };
}

// Keyed by the page's object name.
const QMap<QString, Editor_Case>& Editor_Cases()
{
    // Built once on the first call. QMap keeps the keys sorted, and every_editor_page_is_covered
    // relies on that order.
    static const QMap<QString, Editor_Case> cases = [] {
        QMap<QString, Editor_Case> all;
        // The fields follow the struct's order: top, inner, stored_on_tab_change, setup, show,
        // type, edits, stored, refused_value, refusing_table, refusal.
        all["frameProductWorkflow"] = {
            1, 0, true, {},
            {},   // the first step is shown when the window opens
            Type_In_Box("txtFrameCreateTimeline_Days"), {"5", "6"}, "SELECT DaysAfterInitialContact FROM Events",
            "soon", {}, "Enter the days after contact as a whole number from 0 to 32767."};
        all["frameProductCatalog"] = {
            1, 1, true, {},
            {},
            [](Planning_Fixture& f, const QString& text) {
                // The price of the one product, typed as the user does after F2.
                auto* grid = f.Find<QTableView>("ProductGrid");
                const QModelIndex cell = grid->model()->index(0, Product_Catalog_Model::Price);
                // F2 opens a cell editor only when none is open yet; a second edit types into the
                // editor still open.
                if (!grid->indexWidget(cell)) {
                    grid->setCurrentIndex(cell);
                    QTest::keyClick(grid, Qt::Key_F2);
                }
                Type_Into(grid->indexWidget(cell), text);
            },
            {"1250.5", "99"}, "SELECT Price FROM Products", "cheap", {},
            "Enter the price as a number, for example 12500.00."};
        // Setup gives filter 1 an Email field. show opens its nodes down to that field's ISH node,
        // keyed with the "-:::-" separator.
        all["frameEmailFilters"] = {
            2, 0, true,
            {"INSERT INTO EmailContactImports (ID, Name_Of_Site) VALUES (1, 'Site')",
             "INSERT INTO EmailImportFieldsInfo (Email_Import_ID, Event_Field, Label) VALUES (1, 'Email', 'Mail:')"},
            [](Planning_Fixture& f) {
                Planning_Tree* tree = f.Tree("TreeEmailFilters");
                Click_Node(tree, "IEM");
                Open_Node(tree, "ISC1");
                Open_Node(tree, "ISF1");
                Click_Node(tree, "ISH1-:::-Email");
            },
            Type_In_Box("txtFrameImportEmail_Label"), {"Email:", "E-mail:"}, "SELECT Label FROM EmailImportFieldsInfo",
            {}, "EmailContactImports", "Error on Save Email Import Field: "};
        // Setup gives the "Leads" source a first-name position of 1, and show clicks its IFS node.
        all["frameImportSources"] = {
            2, 1, true, {"INSERT INTO ContactSources (Name_Of_Site, Firstname_Position) VALUES ('Leads', 1)"},
            [](Planning_Fixture& f) { Click_Node(f.Tree("TreeImportSources"), "IFSLeads"); },
            Type_In_Box("txtFileImport_Firstname"), {"7", "8"}, "SELECT Firstname_Position FROM ContactSources",
            "x", {}, "Firstname: enter a whole number from 0 to 40"};
        all["frameTemplates"] = {
            0, 0, false,
            {"INSERT INTO emailformats (FormatID, EmailSubject, EmailMessage) VALUES ('Offer', 'Old', 'Text')"},
            [](Planning_Fixture& f) { Click_Node(f.Tree("TreeEmailTemplate"), "TPLOffer"); },
            Type_In_Box("txtFrameEmailTemplateSubject"), {"New offer", "Newer offer"},
            "SELECT EmailSubject FROM emailformats WHERE FormatID = 'Offer'",
            {}, "emailformats", "Error on Save Email Template: "};
        // Existing quote templates are deleted first, so only the one 'Product' row is read back.
        all["frameQuoteTemplateEdit"] = {
            0, 1, false,
            {"DELETE FROM QuotesTemplates",
             "INSERT INTO QuotesTemplates (Quote_Type, Subject) VALUES ('Product', 'Old')"},
            {},
            Type_In_Box("txtFrameQuoteTemplateEdit_Subject"), {"Your quote", "Our quote"},
            "SELECT Subject FROM QuotesTemplates WHERE Quote_Type = 'Product'",
            {}, "QuotesTemplates", "Error on Save Quote Template: "};
        return all;
    }();
    return cases;
}

void Add_Editor_Rows()
{
    QTest::addColumn<QString>("page");
    // There is one row per page, named after the page.
    for (const QString& page : Editor_Cases().keys())
        QTest::newRow(qPrintable(page)) << page;
}

// Opens the window on the page with its record in the editor.
frmPlanning* Open_On(Planning_Fixture& f, const Editor_Case& page)
{
    // Civic with one step is added for every page, so the workflow page always has a step to edit.
    // The page's own statements run after it.
    Add_Product(f.db, "Civic", 1);
    for (const QString& statement : page.setup)
        f.db.Execute(statement);
    frmPlanning* window = f.Open();
    Show_Page(f, page);
    return window;
}

QString Stored(Planning_Fixture& f, const Editor_Case& page)
{
    // Reads the first column of the first row that the page's query returns.
    return f.db.Scalar(page.stored).toString();
}

} // namespace

class tst_planning_window : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_trees_when_the_window_opens_data();
    void the_trees_when_the_window_opens();
    void the_template_and_source_trees();
    void every_tab_click_commits_the_step_in_the_editor();
    void a_refused_value_keeps_its_page_and_the_window();
    void closing_commits_pending_edits();
    void closing_saves_the_template_pages_edits();
    void escape_closes_the_window_as_its_close_box();
    void every_editor_page_is_covered();
    void each_editor_is_stored_on_leaving_data() { Add_Editor_Rows(); }
    void each_editor_is_stored_on_leaving();
    void each_editor_refusing_keeps_the_window_data() { Add_Editor_Rows(); }
    void each_editor_refusing_keeps_the_window();
    void one_window_released_on_closing();
};

void tst_planning_window::the_trees_when_the_window_opens_data()
{
    // Each "name:steps" entry is passed to Add_Product. An entry of ":1" gives a product with no
    // name and one step.
    QTest::addColumn<QStringList>("products");   // "name:steps"
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<QString>("shown_step");     // the editor's step, empty when hidden

    QTest::newRow("no product") << QStringList() << QStringList() << QString();
    // A product with no steps still gets its add and delete nodes.
    QTest::newRow("one product without steps")
        << QStringList{"Civic:0"}
        << QStringList{"PTBCivic | Civic", "  PTDCivic | Add Workflow Event",
                       "  PTECivic | Delete Last Workflow Event"}
        << QString();
    QTest::newRow("one step")
        << QStringList{"Civic:1"}
        << QStringList{"PTBCivic | Civic", "  PTDCivic | Add Workflow Event",
                       "  PTECivic | Delete Last Workflow Event",
                       "  PTFCivic-:::-1 | Event#: 1 Type: Email Out Days: 3 Hours: 2"}
        << QString("PTFCivic-:::-1");
    // The products in the order they are stored, not by name; only the first
    // is filled, the others wait for their first click.
    QTest::newRow("two products with steps")
        << QStringList{"Civic:2", "Accord:1"}
        << QStringList{"PTBCivic | Civic", "  PTDCivic | Add Workflow Event",
                       "  PTECivic | Delete Last Workflow Event",
                       "  PTFCivic-:::-1 | Event#: 1 Type: Email Out Days: 3 Hours: 2",
                       "  PTFCivic-:::-2 | Event#: 2 Type: Email Out Days: 6 Hours: 2",
                       "PTBAccord | Accord"}
        << QString("PTFCivic-:::-1");
    // A product without a name has its node too, with a text to see it by.
    QTest::newRow("a product without a name")
        << QStringList{"Fit:0", ":1", "Beetle:0"}
        << QStringList{"PTBFit | Fit", "  PTDFit | Add Workflow Event",
                       "  PTEFit | Delete Last Workflow Event",
                       "PTB | (no name)", "PTBBeetle | Beetle"}
        << QString();
}

void tst_planning_window::the_trees_when_the_window_opens()
{
    QFETCH(QStringList, products);
    QFETCH(QStringList, tree);
    QFETCH(QString, shown_step);
    Planning_Fixture f;
    for (const QString& product : products)
        Add_Product(f.db, product.section(':', 0, 0), product.section(':', 1).toInt());
    frmPlanning* window = f.Open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QString("Planning Form"));

    Planning_Tree* workflow = f.Tree("TreeWorkflow");
    QCOMPARE(Tree_Lines(workflow), tree);
    QWidget* editor = f.Find<QWidget>("frameCreateTimelineForProduct");
    // Only on the Products tab can the tree and the step editor be visible at all.
    Click_Tab(f.Tabs("TabStrip1"), 1);
    QVERIFY(workflow->isVisible());
    // The step editor is visible only when a step is shown.
    QCOMPARE(editor->isVisible(), !shown_step.isEmpty());
    // The first product's node opens expanded.
    if (!tree.isEmpty())
        QVERIFY(workflow->topLevelItem(0)->isExpanded());
    if (shown_step.isEmpty()) {
        // With no step shown, there is either no current item or it is not selected.
        QVERIFY(!workflow->currentItem() || !workflow->currentItem()->isSelected());
    } else {
        QCOMPARE(Planning_Tree::Node_Key(workflow->currentItem()), shown_step);
        // Step 1 stores 3 days (1 × 3), and the editor shows them.
        QCOMPARE(f.Line("txtFrameCreateTimeline_Days")->text(), QString("3"));
        // Shown at load, but not marked as clicked.
        QVERIFY(!Highlighted(workflow, shown_step));
    }
    QVERIFY(f.dialogs.messages.isEmpty());
}

void tst_planning_window::the_template_and_source_trees()
{
    Planning_Fixture f;
    // Two templates are inserted, yet the tree below lists a third, Birthday. Birthday alone has
    // no delete node.
    f.db.Execute("INSERT INTO emailformats (FormatID) VALUES ('Welcome'), ('birthday party')");
    f.db.Execute("INSERT INTO ContactSources (Name_Of_Site) VALUES ('Leads A'), ('Leads B')");
    f.Open();
    // "Birthday" alone keeps its template: a name that differs in letter case can go.
    QCOMPARE(Tree_Lines(f.Tree("TreeEmailTemplate")),
             QStringList({"TPLBirthday | Birthday", "TPLbirthday party | birthday party",
                          "  TPDbirthday party | Delete Template: birthday party", "TPLWelcome | Welcome",
                          "  TPDWelcome | Delete Template: Welcome"}));
    QCOMPARE(Tree_Lines(f.Tree("TreeEmailFilters")), QStringList({"IEM | E-Mail Contact Import Filters"}));
    QCOMPARE(Tree_Lines(f.Tree("TreeImportSources")),
             QStringList({"IFSLeads A | Leads A", "IFSLeads B | Leads B"}));
    // The window opens on Templates / Email Templates, the template editor hidden.
    QVERIFY(f.Find<QWidget>("frameTemplates")->isVisible());
    QVERIFY(!f.Find<QWidget>("frameEmailTemplateEditing")->isVisible());
    // The Products page is hidden because the window opened on tab 0.
    QVERIFY(!f.Find<QWidget>("frameProductTabs")->isVisible());
}

void tst_planning_window::every_tab_click_commits_the_step_in_the_editor()
{
    Planning_Fixture f;
    Add_Product(f.db, "Civic", 1);
    f.Open();
    QTabBar* top = f.Tabs("TabStrip1");
    QTabBar* products = f.Tabs("TabProducts");
    Click_Tab(top, 1);
    Type_Into(f.Line("txtFrameCreateTimeline_Days"), "5");
    // The tab already shown: stored, and the page stays.
    Click_Tab(products, 0);
    QCOMPARE(f.db.Scalar("SELECT DaysAfterInitialContact FROM Events").toInt(), 5);
    QVERIFY(f.Find<QWidget>("frameProductWorkflow")->isVisible());

    Type_Into(f.Line("txtFrameCreateTimeline_Days"), "6");
    // Moving to the catalog stores 6 first, then swaps the pages.
    Click_Tab(products, 1);
    QCOMPARE(f.db.Scalar("SELECT DaysAfterInitialContact FROM Events").toInt(), 6);
    QVERIFY(f.Find<QWidget>("frameProductCatalog")->isVisible());
    QVERIFY(!f.Find<QWidget>("frameProductWorkflow")->isVisible());

    // A tab of another strip commits as well.
    Click_Tab(products, 0);
    Type_Into(f.Line("txtFrameCreateTimeline_Hours"), "7");
    // A tab of the top strip commits the hours typed on the inner page.
    Click_Tab(top, 2);
    QCOMPARE(f.db.Scalar("SELECT AdditionalHoursToAdd FROM Events").toInt(), 7);
    QVERIFY(f.Find<QWidget>("frameEmailFilters")->isVisible());
    QVERIFY(f.dialogs.messages.isEmpty());
}

void tst_planning_window::a_refused_value_keeps_its_page_and_the_window()
{
    Planning_Fixture f;
    Add_Product(f.db, "Civic", 1);
    frmPlanning* window = f.Open();
    QTabBar* top = f.Tabs("TabStrip1");
    Click_Tab(top, 1);
    QLineEdit* days = f.Line("txtFrameCreateTimeline_Days");
    Type_Into(days, "soon");
    // "soon" cannot be stored, so the click raises one message and the top strip stays on 1.
    Click_Tab(top, 0);
    QCOMPARE(f.dialogs.Texts(),
             QStringList({"Enter the days after contact as a whole number from 0 to 32767."}));
    QCOMPARE(top->currentIndex(), 1);
    QVERIFY(f.Find<QWidget>("frameProductWorkflow")->isVisible());
    QVERIFY(!f.Find<QWidget>("frameAllTemplates")->isVisible());
    // The box keeps the refused text, and the database keeps step 1's 3 days.
    QCOMPARE(days->text(), QString("soon"));
    QCOMPARE(f.db.Scalar("SELECT DaysAfterInitialContact FROM Events").toInt(), 3);

    // Closing is refused as well and adds a second message. The window stays registered.
    QVERIFY(!window->close());
    QVERIFY(Planning_Window());
    QCOMPARE(f.dialogs.messages.size(), 2);

    // Once a valid value is typed, closing succeeds and stores it.
    Type_Into(days, "4");
    QVERIFY(window->close());
    QCOMPARE(f.db.Scalar("SELECT DaysAfterInitialContact FROM Events").toInt(), 4);
}

void tst_planning_window::closing_commits_pending_edits()
{
    Planning_Fixture f;
    Add_Product(f.db, "Civic", 1);
    frmPlanning* window = f.Open();
    Click_Tab(f.Tabs("TabStrip1"), 1);
    Type_Into(f.Line("txtFrameCreateTimeline_Subject"), "Hello [Firstname]");
    QVERIFY(window->close());
    // The subject, placeholder included, is stored as typed.
    QCOMPARE(f.db.Scalar("SELECT Subject FROM Events").toString(), QString("Hello [Firstname]"));
    QVERIFY(f.dialogs.messages.isEmpty());
}

void tst_planning_window::closing_saves_the_template_pages_edits()
{
    Planning_Fixture f;
    f.db.Execute("INSERT INTO emailformats (FormatID, EmailSubject, EmailMessage) "
                 "VALUES ('Offer', 'Old offer', 'Text'), ('Thanks', 'Old thanks', 'Text'), ('Gone', 'Old', 'Text')");
    frmPlanning* window = f.Open();
    Planning_Tree* tree = f.Tree("TreeEmailTemplate");
    // A template only shown is not written back.
    QVERIFY(Click_Node(tree, "TPLThanks"));
    // The database is changed behind the shown template. After closing it still holds this text,
    // so a template that was only shown is not written back.
    f.db.Execute("UPDATE emailformats SET EmailSubject = 'Thanks from elsewhere' WHERE FormatID = 'Thanks'");
    // Edits of a template deleted afterwards go with it.
    QVERIFY(Click_Node(tree, "TPLGone"));
    Type_Into(f.Line("txtFrameEmailTemplateSubject"), "Typed, then deleted");
    Open_Node(tree, "TPLGone");
    // Answers the delete confirmation. Its text is the only message the test expects.
    f.dialogs.answers << vbOK;
    QVERIFY(Click_Node(tree, "TPDGone"));
    QVERIFY(Click_Node(tree, "TPLOffer"));
    Type_Into(f.Line("txtFrameEmailTemplateSubject"), "New offer");
    Click_Tab(f.Tabs("TabTemplateStrip"), 1);
    Type_Into(f.Find<QWidget>("txtFrameQuoteTemplateEdit_Disclaimer"), "Prices may change.");
    // Leaving both template pages saved nothing, as the check below shows before closing.
    Click_Tab(f.Tabs("TabStrip1"), 1);
    // Leaving the pages did not save them; closing does.
    QCOMPARE(f.db.Scalar("SELECT EmailSubject FROM emailformats WHERE FormatID = 'Offer'").toString(),
             QString("Old offer"));
    QVERIFY(window->close());
    QCOMPARE(f.db.Scalar("SELECT EmailSubject FROM emailformats WHERE FormatID = 'Offer'").toString(),
             QString("New offer"));
    QCOMPARE(f.db.Scalar("SELECT Disclaimer FROM QuotesTemplates WHERE Quote_Type = 'Product'").toString(),
             QString("Prices may change."));
    QCOMPARE(f.db.Scalar("SELECT EmailSubject FROM emailformats WHERE FormatID = 'Thanks'").toString(),
             QString("Thanks from elsewhere"));
    // The template is deleted, and the subject typed into it is not saved back either.
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM emailformats WHERE FormatID = 'Gone'").toInt(), 0);
    QCOMPARE(f.dialogs.Texts(), QStringList({"DELETE E-MAIL TEMPLATE: Gone"}));
}

// Escape in any box of the window that does not take the key itself.
void tst_planning_window::escape_closes_the_window_as_its_close_box()
{
    Planning_Fixture f;
    Add_Product(f.db, "Civic", 1);
    // QPointer turns null when the window is destroyed, which QTRY_VERIFY below waits for.
    QPointer<frmPlanning> window = f.Open();
    // The window must be active for the key clicks to reach its boxes.
    QVERIFY(QTest::qWaitForWindowActive(window));
    Click_Tab(f.Tabs("TabStrip1"), 1);
    QLineEdit* days = f.Line("txtFrameCreateTimeline_Days");
    Type_Into(days, "soon");
    // A value that cannot be stored keeps the window open, as the close box does.
    QTest::keyClick(days, Qt::Key_Escape);
    QCOMPARE(f.dialogs.Texts(),
             QStringList({"Enter the days after contact as a whole number from 0 to 32767."}));
    QVERIFY(window && window->isVisible());
    Type_Into(days, "4");
    QTextEdit* message = f.Find<QTextEdit>("txtFrameCreateTimeline_Message");
    Type_Into(message, "Hello");
    // Escape in the multi-line message box also closes the window once every value can be stored.
    QTest::keyClick(message, Qt::Key_Escape);
    QTRY_VERIFY(!window);
    QVERIFY(!Planning_Window());
    QCOMPARE(f.db.Scalar("SELECT DaysAfterInitialContact FROM Events").toInt(), 4);
    QCOMPARE(f.db.Scalar("SELECT Message FROM Events").toString(), QString("Hello"));
    // The only message is the one raised while "soon" was in the box.
    QCOMPARE(f.dialogs.messages.size(), 1);
}

void tst_planning_window::every_editor_page_is_covered()
{
    Planning_Fixture f;
    frmPlanning* window = f.Open();
    QStringList pages;
    // Every Editor_Page in the window is collected by object name. A page added without an entry
    // in Editor_Cases fails here.
    for (const Editor_Page* page : window->findChildren<Editor_Page*>())
        pages << page->objectName();
    // Sorted so the list compares with QMap's key order.
    pages.sort();
    QCOMPARE(pages, Editor_Cases().keys());
}

// A tab change stores the pages stored on leaving; closing stores every page.
void tst_planning_window::each_editor_is_stored_on_leaving()
{
    QFETCH(QString, page);
    const Editor_Case& c = Editor_Cases()[page];
    Planning_Fixture f;
    frmPlanning* window = Open_On(f, c);
    const QString before = Stored(f, c);
    c.type(f, c.edits[0]);
    // (top + 1) % 3 always picks another top tab: 0 goes to 1, 1 to 2, and 2 to 0.
    Click_Tab(f.Tabs("TabStrip1"), (c.top + 1) % 3);
    // A page stored on tab change holds the first edit; a template page still holds the value it
    // had before.
    QCOMPARE(Stored(f, c), c.stored_on_tab_change ? c.edits[0] : before);
    QVERIFY(!f.Find<QWidget>(page)->isVisible());

    // The page is shown again before the second edit, which only closing stores.
    Show_Page(f, c);
    c.type(f, c.edits[1]);
    QVERIFY(window->close());
    QCOMPARE(Stored(f, c), c.edits[1]);
    QVERIFY(f.dialogs.messages.isEmpty());
}

// A page that cannot store its edit keeps it, and keeps the window open,
// with the page in sight.
void tst_planning_window::each_editor_refusing_keeps_the_window()
{
    QFETCH(QString, page);
    const Editor_Case& c = Editor_Cases()[page];
    Planning_Fixture f;
    frmPlanning* window = Open_On(f, c);
    const QString before = Stored(f, c);
    // A page refuses either because of a typed value or because triggers abort every UPDATE and
    // INSERT on its table.
    if (c.refusing_table.isEmpty()) {
        c.type(f, c.refused_value);
    } else {
        c.type(f, c.edits[0]);
        // The trigger names refuse_UPDATE and refuse_INSERT are the ones dropped further down.
        for (const char* write : {"UPDATE", "INSERT"})
            f.db.Execute(QString("CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'locked'); END")
                             .arg(write, c.refusing_table));
    }
    QTabBar* top = f.Tabs("TabStrip1");
    Click_Tab(top, (c.top + 1) % 3);
    // A page not stored on tab change tries no save when the tab changes, so there is no message
    // and the tab may change.
    if (c.stored_on_tab_change) {
        QVERIFY(f.dialogs.Texts().last().startsWith(c.refusal));
        QCOMPARE(top->currentIndex(), c.top);
        QVERIFY(f.Find<QWidget>(page)->isVisible());
    } else {
        QVERIFY(f.dialogs.messages.isEmpty());
    }
    QCOMPARE(Stored(f, c), before);

    // The message count so far, so that closing can be shown to add exactly one.
    const qsizetype said = f.dialogs.messages.size();
    QVERIFY(!window->close());
    QCOMPARE(Planning_Window(), window);
    QCOMPARE(f.dialogs.messages.size(), said + 1);
    QVERIFY(f.dialogs.Texts().last().startsWith(c.refusal));
    QCOMPARE(Stored(f, c), before);
    // The page that refused is in sight, also one left for another before.
    QVERIFY(f.Find<QWidget>(page)->isVisible());
    QCOMPARE(top->currentIndex(), c.top);

    // Once the cause is removed, by retyping a valid edit or dropping the triggers, closing stores
    // the first edit.
    if (c.refusing_table.isEmpty()) {
        c.type(f, c.edits[0]);
    } else {
        f.db.Execute("DROP TRIGGER refuse_UPDATE");
        f.db.Execute("DROP TRIGGER refuse_INSERT");
    }
    QVERIFY(window->close());
    QCOMPARE(Stored(f, c), c.edits[0]);
}

void tst_planning_window::one_window_released_on_closing()
{
    Planning_Fixture f;
    frmPlanning* first = f.Open();
    Click_Tab(f.Tabs("TabStrip1"), 2);
    // Opening again while the window exists returns the same window, still on tab 2.
    QCOMPARE(f.Open(), first);
    QCOMPARE(f.Tabs("TabStrip1")->currentIndex(), 2);
    QVERIFY(Close_Planning_Window());
    // The window is released after Close_Planning_Window returns, so the test waits until
    // Planning_Window reports none.
    QTRY_VERIFY(!Planning_Window());
    // Built afresh: on its first page again.
    frmPlanning* second = f.Open();
    QVERIFY(second);
    // The new window starts on tab 0, so nothing of the closed one was kept.
    QCOMPARE(f.Tabs("TabStrip1")->currentIndex(), 0);
}

WINDOW_TEST_MAIN(tst_planning_window)
#include "tst_planning_window.moc"
