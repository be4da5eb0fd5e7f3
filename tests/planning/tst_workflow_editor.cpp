// The workflow page: adding and deleting steps in the tree, the step editor's
// values as they are stored, the node texts it rewrites, its spell check, and
// the tree following the catalog.

#include <QtTest>

#include "planning/pages/Product_Catalog.h"
#include "planning/pages/Product_Catalog_Model.h"
#include "tests/planning/Planning_Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Joins a product name to a step number in step node keys, as "PTF" + name + Sep + number. The
// product, add and delete node keys are a prefix plus the bare name.
const QString Sep = "-:::-";

// Creates steps 1 to n of one product. Each is a "Call Out" with days equal to its number and
// hours 0, so later checks can recognise a step by its days, such as "2" in the days box for step
// 2.
void Add_Steps(Database& db, const QString& product, int steps)
{
    for (int step = 1; step <= steps; ++step)
        db.Insert("INSERT INTO Events (Product, EventID, Event_Action, DaysAfterInitialContact, "
                  "AdditionalHoursToAdd, Subject, Message, SenderEmail, SenderEmailName) "
                  "VALUES (?, ?, 'Call Out', ?, 0, 'Subject', 'Message', 'old@example.com', 'Old')",
                  {product, step, step});
}

// Opens the window on the workflow page.
Planning_Tree* Open_Workflow(Planning_Fixture& f)
{
    f.Open();
    // Tab 1 of TabStrip1 is the workflow page. The tests leave it through tab 0, and that is when
    // the editor's values are written back.
    Click_Tab(f.Tabs("TabStrip1"), 1);
    return f.Tree("TreeWorkflow");
}

QSqlRecord Step(Database& db, const QString& product, int step)
{
    // Yields an empty record when the step does not exist, which the tests check with isEmpty.
    return db.Select_First("SELECT * FROM Events WHERE Product = ? AND EventID = ?", {product, step});
}

} // namespace

// Each test builds its own Planning_Fixture, so its database, recorded dialogs, scripted answers
// and spell-check corrections last only for that test.
class tst_workflow_editor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void a_new_step_comes_with_its_defaults();
    void a_new_step_follows_the_products_highest();
    void deleting_the_last_step();
    void days_and_hours_take_whole_numbers_only_data();
    void days_and_hours_take_whole_numbers_only();
    void texts_are_stored_as_typed();
    void a_step_gone_from_the_database_is_said_on_saving();
    void the_node_text_is_the_edited_steps();
    void each_step_node_keeps_its_own_text();
    void the_message_is_spell_checked();
    void the_tree_follows_the_catalog();
    void no_step_is_added_under_a_product_gone_from_the_catalog();
    void a_product_without_a_name_takes_steps();
    void a_name_holding_the_key_separator_data();
    void a_name_holding_the_key_separator();
};

// Clicking the add node of a product without steps creates step 1 at once. Its texts carry the
// step number and the product name. Its node becomes current and highlighted in place of the add
// node, and the step is loaded into the editor.
void tst_workflow_editor::a_new_step_comes_with_its_defaults()
{
    Planning_Fixture f;
    f.db.Execute("INSERT INTO Products (Product) VALUES ('Civic')");
    Planning_Tree* tree = Open_Workflow(f);
    QVERIFY(Click_Node(tree, "PTDCivic"));

    const QSqlRecord step = Step(f.db, "Civic", 1);
    QVERIFY(!step.isEmpty());
    QCOMPARE(step.value("Event_Action").toString(), QString("Email Out"));
    QCOMPARE(step.value("DaysAfterInitialContact").toInt(), 0);
    QCOMPARE(step.value("AdditionalHoursToAdd").toInt(), 0);
    QCOMPARE(step.value("Subject").toString(), QString("Subject for Message #1 for product name Civic"));
    QCOMPARE(step.value("Message").toString(), QString("Message number 1 for Civic"));
    QCOMPARE(step.value("SenderEmail").toString(), QString("sales@example.com"));
    QCOMPARE(step.value("SenderEmailName").toString(), QString("Sales Desk"));

    const QString key = "PTFCivic" + Sep + "1";
    QCOMPARE(Planning_Tree::Node_Key(tree->currentItem()), key);
    QCOMPARE(tree->currentItem()->text(0), QString("Event#: 1 Type: Email Out Days: 0 Hours: 0"));
    QVERIFY(Highlighted(tree, key));
    QVERIFY(!Highlighted(tree, "PTDCivic"));
    QCOMPARE(f.Find<QLabel>("lblProductTimeline")->text(), QString("Workflow for Civic"));
    QCOMPARE(f.Line("txtFrameCreateTimeline_Subject")->text(),
             QString("Subject for Message #1 for product name Civic"));
    // Loading is no edit: a tab click writes nothing back.
    f.db.Execute("UPDATE Events SET Subject = 'changed elsewhere'");
    // Leaving through the other tab strip must not store the loaded values, so the change made
    // behind the editor's back survives.
    Click_Tab(f.Tabs("TabProducts"), 0);
    QCOMPARE(Step(f.db, "Civic", 1).value("Subject").toString(), QString("changed elsewhere"));
    QVERIFY(f.dialogs.messages.isEmpty());
}

// Step numbers are per product. The other product has seven steps, yet the new step here is 5, one
// above this product's own highest of 4, and the other product keeps its seven.
void tst_workflow_editor::a_new_step_follows_the_products_highest()
{
    Planning_Fixture f;
    f.db.Execute("INSERT INTO Products (Product) VALUES ('Accord'), ('Civic')");
    Add_Steps(f.db, "Accord", 7);
    Add_Steps(f.db, "Civic", 4);
    Planning_Tree* tree = Open_Workflow(f);
    QVERIFY(Click_Node(tree, "PTBCivic"));
    QVERIFY(Click_Node(tree, "PTDCivic"));
    QCOMPARE(f.db.Scalar("SELECT Max(EventID) FROM Events WHERE Product = 'Civic'").toInt(), 5);
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM Events WHERE Product = 'Accord'").toInt(), 7);
    // Two fixed nodes, for adding and for deleting, plus one node per step: 2 + 5 = 7.
    QCOMPARE(tree->Find_Node("PTBCivic")->childCount(), 2 + 5);
}

void tst_workflow_editor::deleting_the_last_step()
{
    Planning_Fixture f;
    f.db.Execute("INSERT INTO Products (Product) VALUES ('Accord'), ('Civic'), ('Fit')");
    Add_Steps(f.db, "Accord", 3);
    Add_Steps(f.db, "Civic", 1);
    Planning_Tree* tree = Open_Workflow(f);
    QWidget* editor = f.Find<QWidget>("frameCreateTimelineForProduct");

    // No steps: said, nothing asked.
    QVERIFY(Click_Node(tree, "PTBFit"));
    QVERIFY(Click_Node(tree, "PTEFit"));
    QCOMPARE(f.dialogs.Texts(), QStringList({"There are no workflow events to delete."}));

    // No keeps the steps.
    f.dialogs.answers << vbNo;
    QVERIFY(Click_Node(tree, "PTEAccord"));
    QCOMPARE(f.dialogs.messages.last().text, QString("DO YOU WANT TO DELETE THE LAST EVENT?"));
    // The style is masked with 0x0F before the comparison, so any bits above the button choice are
    // ignored.
    QCOMPARE(f.dialogs.messages.last().style & 0x0F, int(vbYesNo));
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM Events WHERE Product = 'Accord'").toInt(), 3);

    // Yes: step 3 goes; step 2 is shown and marked.
    QVERIFY(Click_Node(tree, "PTEAccord"));
    QCOMPARE(f.db.Scalar("SELECT Max(EventID) FROM Events WHERE Product = 'Accord'").toInt(), 2);
    QVERIFY(!tree->Find_Node("PTFAccord" + Sep + "3"));
    QCOMPARE(Planning_Tree::Node_Key(tree->currentItem()), "PTFAccord" + Sep + "2");
    QVERIFY(Highlighted(tree, "PTFAccord" + Sep + "2"));
    QVERIFY(!Highlighted(tree, "PTEAccord"));
    QCOMPARE(f.Line("txtFrameCreateTimeline_Days")->text(), QString("2"));
    QVERIFY(editor->isVisible());

    // The only step of Civic: the product is current, the editor hidden and empty.
    QVERIFY(Click_Node(tree, "PTBCivic"));
    QVERIFY(Click_Node(tree, "PTFCivic" + Sep + "1"));
    QVERIFY(Click_Node(tree, "PTECivic"));
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM Events WHERE Product = 'Civic'").toInt(), 0);
    QCOMPARE(Planning_Tree::Node_Key(tree->currentItem()), QString("PTBCivic"));
    QVERIFY(!editor->isVisible());
    // Every key box of the editor is emptied, so nothing of the deleted step can be written later.
    for (const char* box : {"txtFrameCreateTimeline_Days", "txtFrameCreateTimeline_Subject",
                            "txtFrameCreateTimeline_Product", "txtFrameCreateTimeline_EventNumber"})
        QVERIFY2(f.Line(box)->text().isEmpty(), box);
    // Nothing is left for a commit to write to.
    Click_Tab(f.Tabs("TabStrip1"), 0);
    // One notice and three delete questions make four; the tab click must add none.
    QCOMPARE(f.dialogs.messages.size(), 4);
}

void tst_workflow_editor::days_and_hours_take_whole_numbers_only_data()
{
    // An empty message means the values are valid and stored. Otherwise step 1 keeps the values
    // Add_Steps gave it: days 1 and hours 0.
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("message");      // empty: stored
    QTest::addColumn<int>("stored_days");
    QTest::addColumn<int>("stored_hours");

    const QString days_message = "Enter the days after contact as a whole number from 0 to 32767.";
    const QString hours_message = "Enter the hours after contact as a whole number from 0 to 32767.";
    // 32767 and 32768 check both sides of the upper bound. Blanks around a number are trimmed, and
    // an empty box counts as 0.
    QTest::newRow("whole numbers") << "3" << "12" << QString() << 3 << 12;
    QTest::newRow("zero and the highest") << "0" << "32767" << QString() << 0 << 32767;
    QTest::newRow("empty boxes are 0") << "" << "" << QString() << 0 << 0;
    QTest::newRow("blanks around") << " 4 " << "5" << QString() << 4 << 5;
    QTest::newRow("negative days") << "-1" << "0" << days_message << 1 << 0;
    QTest::newRow("a fraction") << "2.5" << "0" << days_message << 1 << 0;
    QTest::newRow("a word") << "three" << "0" << days_message << 1 << 0;
    QTest::newRow("too many days") << "32768" << "0" << days_message << 1 << 0;
    // Valid days with bad hours still leave days at 1, not 2. A step is stored whole or not at
    // all.
    QTest::newRow("negative hours") << "2" << "-3" << hours_message << 1 << 0;
    QTest::newRow("hours with a unit") << "2" << "4h" << hours_message << 1 << 0;
}

void tst_workflow_editor::days_and_hours_take_whole_numbers_only()
{
    QFETCH(QString, days);
    QFETCH(QString, hours);
    QFETCH(QString, message);
    QFETCH(int, stored_days);
    QFETCH(int, stored_hours);
    Planning_Fixture f;
    f.db.Execute("INSERT INTO Products (Product) VALUES ('Civic')");
    Add_Steps(f.db, "Civic", 2);
    Planning_Tree* tree = Open_Workflow(f);
    QLineEdit* days_box = f.Line("txtFrameCreateTimeline_Days");
    QLineEdit* hours_box = f.Line("txtFrameCreateTimeline_Hours");
    // Both boxes are filled on step 1, which the editor already holds when the page opens.
    Type_Into(days_box, days);
    Type_Into(hours_box, hours);
    // Another step is clicked: the shown one is stored first, or stays.
    QVERIFY(Click_Node(tree, "PTFCivic" + Sep + "2"));
    const QSqlRecord step = Step(f.db, "Civic", 1);
    QCOMPARE(step.value("DaysAfterInitialContact").toInt(), stored_days);
    QCOMPARE(step.value("AdditionalHoursToAdd").toInt(), stored_hours);
    if (message.isEmpty()) {
        QVERIFY(f.dialogs.messages.isEmpty());
        QCOMPARE(Planning_Tree::Node_Key(tree->currentItem()), "PTFCivic" + Sep + "2");
        return;
    }
    // On refusal, the only message is the one for the bad box. The editor keeps step 1, and the
    // tree stays on step 1 instead of moving to the clicked node. The bad box gets the focus.
    QCOMPARE(f.dialogs.Texts(), QStringList({message}));
    QCOMPARE(f.Line("txtFrameCreateTimeline_EventNumber")->text(), QString("1"));
    QCOMPARE(Planning_Tree::Node_Key(tree->currentItem()), "PTFCivic" + Sep + "1");
    QVERIFY((message.contains("days") ? days_box : hours_box)->hasFocus());
}

void tst_workflow_editor::texts_are_stored_as_typed()
{
    Planning_Fixture f;
    f.db.Execute("INSERT INTO Products (Product) VALUES ('Civic')");
    Add_Steps(f.db, "Civic", 1);
    Open_Workflow(f);
    // Emptied boxes must be stored as empty texts, not left at their old values.
    Type_Into(f.Line("txtFrameCreateTimeline_Subject"), "");
    Type_Into(f.Line("txtFrameCreateTimeline_FromName"), "");
    Type_Into(f.Find<QTextEdit>("txtFrameCreateTimeline_Message"), "");
    QComboBox* action = f.Find<QComboBox>("lstProductAction");
    // The action list is fixed at three entries. The Up key moves from "Call Out" to the entry
    // above it, "Email Out".
    QVERIFY(!action->isEditable());
    QCOMPARE(action->count(), 3);
    action->setFocus();
    QTest::keyClick(action, Qt::Key_Up);   // "Call Out" -> "Email Out"
    Click_Tab(f.Tabs("TabStrip1"), 0);
    QSqlRecord step = Step(f.db, "Civic", 1);
    QCOMPARE(step.value("Subject").toString(), QString(""));
    QCOMPARE(step.value("SenderEmailName").toString(), QString(""));
    QCOMPARE(step.value("Message").toString(), QString(""));
    QCOMPARE(step.value("Event_Action").toString(), QString("Email Out"));
    // The sender address is the one the step got when it was added.
    QCOMPARE(step.value("SenderEmail").toString(), QString("old@example.com"));

    // Lines of the message are stored with CR LF.
    Click_Tab(f.Tabs("TabStrip1"), 1);
    QTextEdit* message = f.Find<QTextEdit>("txtFrameCreateTimeline_Message");
    message->setFocus();
    // Return starts a new paragraph in the text edit. The stored message joins its lines with CR
    // LF.
    QTest::keyClicks(message, "Dear [Firstname],");
    QTest::keyClick(message, Qt::Key_Return);
    QTest::keyClicks(message, "thanks");
    Click_Tab(f.Tabs("TabStrip1"), 0);
    QCOMPARE(Step(f.db, "Civic", 1).value("Message").toString(), QString("Dear [Firstname],\r\nthanks"));
    QVERIFY(f.dialogs.messages.isEmpty());
}

void tst_workflow_editor::a_step_gone_from_the_database_is_said_on_saving()
{
    Planning_Fixture f;
    f.db.Execute("INSERT INTO Products (Product) VALUES ('Civic')");
    Add_Steps(f.db, "Civic", 1);
    Open_Workflow(f);
    // The step is deleted after it was loaded. The commit on the tab click then finds nothing to
    // update and must not insert the step again.
    f.db.Execute("DELETE FROM Events");
    Type_Into(f.Line("txtFrameCreateTimeline_Subject"), "Hello");
    Click_Tab(f.Tabs("TabStrip1"), 0);
    QCOMPARE(f.dialogs.Texts(),
             QStringList({"Workflow event 1 of Civic is no longer in the database: its changes could not be saved."}));
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM Events").toInt(), 0);
    // Said once: the editor holds nothing more.
    Click_Tab(f.Tabs("TabStrip1"), 1);
    QVERIFY(!f.Find<QWidget>("frameCreateTimelineForProduct")->isVisible());
    QVERIFY(f.Line("txtFrameCreateTimeline_EventNumber")->text().isEmpty());
    QCOMPARE(f.dialogs.messages.size(), 1);
}

void tst_workflow_editor::the_node_text_is_the_edited_steps()
{
    Planning_Fixture f;
    f.db.Execute("INSERT INTO Products (Product) VALUES ('Accord'), ('Civic')");
    Add_Steps(f.db, "Accord", 1);
    Add_Steps(f.db, "Civic", 1);
    Planning_Tree* tree = Open_Workflow(f);
    // Another product's node is clicked last; the editor still holds Accord's step.
    QVERIFY(Click_Node(tree, "PTBCivic"));
    QCOMPARE(f.Line("txtFrameCreateTimeline_Product")->text(), QString("Accord"));
    QLineEdit* days = f.Line("txtFrameCreateTimeline_Days");
    days->setFocus();
    // End then "4" turns the days "1" into "14". The step's node text follows at once, before
    // anything is stored, while the other product's nodes keep their texts.
    QTest::keyClick(days, Qt::Key_End);
    QTest::keyClicks(days, "4");
    QCOMPARE(tree->Find_Node("PTFAccord" + Sep + "1")->text(0),
             QString("Event#: 1 Type: Call Out Days: 14 Hours: 0"));
    QCOMPARE(tree->Find_Node("PTBCivic")->text(0), QString("Civic"));
    QCOMPARE(tree->Find_Node("PTFCivic" + Sep + "1")->text(0),
             QString("Event#: 1 Type: Call Out Days: 1 Hours: 0"));
    Click_Tab(f.Tabs("TabStrip1"), 0);
    // Only the edited product's step is stored with 14.
    QCOMPARE(Step(f.db, "Accord", 1).value("DaysAfterInitialContact").toInt(), 14);
    QCOMPARE(Step(f.db, "Civic", 1).value("DaysAfterInitialContact").toInt(), 1);
}

// Loading a step rewrites its own node, never the node of the step shown before.
void tst_workflow_editor::each_step_node_keeps_its_own_text()
{
    Planning_Fixture f;
    f.db.Execute("INSERT INTO Products (Product) VALUES ('Civic')");
    // Three steps with differing actions, days and hours, so a node rewritten with another step's
    // values would show up.
    f.db.Execute("INSERT INTO Events (Product, EventID, Event_Action, DaysAfterInitialContact, AdditionalHoursToAdd) "
                 "VALUES ('Civic', 1, 'Email Out', 0, 0), ('Civic', 2, 'Call Out', 1, 6), "
                 "('Civic', 3, 'To Do', 12, 3)");
    Planning_Tree* tree = Open_Workflow(f);
    const QStringList stored = {"PTBCivic | Civic",
                                "  PTDCivic | Add Workflow Event",
                                "  PTECivic | Delete Last Workflow Event",
                                "  PTFCivic" + Sep + "1 | Event#: 1 Type: Email Out Days: 0 Hours: 0",
                                "  PTFCivic" + Sep + "2 | Event#: 2 Type: Call Out Days: 1 Hours: 6",
                                "  PTFCivic" + Sep + "3 | Event#: 3 Type: To Do Days: 12 Hours: 3"};
    // Steps are visited forwards and backwards. After each click the editor shows that step's
    // number, and every node line stays as stored.
    for (const QString step : {"1", "2", "3", "1", "3", "2"}) {
        QVERIFY(Click_Node(tree, "PTFCivic" + Sep + step));
        QCOMPARE(f.Line("txtFrameCreateTimeline_EventNumber")->text(), step);
        QCOMPARE(Tree_Lines(tree), stored);
    }
    // Clicking the steps wrote nothing.
    QCOMPARE(f.db.Scalar("SELECT group_concat(Event_Action || DaysAfterInitialContact || '/' || "
                         "AdditionalHoursToAdd, ' ') FROM (SELECT * FROM Events ORDER BY EventID)")
                 .toString(),
             QString("Email Out0/0 Call Out1/6 To Do12/3"));
}

void tst_workflow_editor::the_message_is_spell_checked()
{
    Planning_Fixture f;
    f.db.Execute("INSERT INTO Products (Product) VALUES ('Civic')");
    f.db.Execute("INSERT INTO Events (Product, EventID, Event_Action, Message) "
                 "VALUES ('Civic', 1, 'Email Out', 'Thank you for teh visit.\r\nBye')");
    Open_Workflow(f);
    f.corrections = {{"teh", "the"}};
    QTest::mouseClick(f.Find<QPushButton>("Product_Spell_Check"), Qt::LeftButton);
    // The checker receives the message with a plain newline, and the editor shows the corrected
    // text the same way. Storing turns the newline back into CR LF.
    QCOMPARE(f.spell_checked, QStringList({"Thank you for teh visit.\nBye"}));
    QCOMPARE(f.Find<QTextEdit>("txtFrameCreateTimeline_Message")->toPlainText(),
             QString("Thank you for the visit.\nBye"));
    Click_Tab(f.Tabs("TabStrip1"), 0);
    QCOMPARE(Step(f.db, "Civic", 1).value("Message").toString(), QString("Thank you for the visit.\r\nBye"));

    // A check that hands back five characters or fewer leaves the message alone.
    Click_Tab(f.Tabs("TabStrip1"), 1);
    // The whole message would become "Bye", three characters, which is not more than five, so the
    // editor keeps the message as it was.
    f.corrections = {{"Thank you for the visit.\nBye", "Bye"}};
    QTest::mouseClick(f.Find<QPushButton>("Product_Spell_Check"), Qt::LeftButton);
    QCOMPARE(f.Find<QTextEdit>("txtFrameCreateTimeline_Message")->toPlainText(),
             QString("Thank you for the visit.\nBye"));
}

void tst_workflow_editor::the_tree_follows_the_catalog()
{
    Planning_Fixture f;
    f.db.Execute("INSERT INTO Products (Product) VALUES ('Accord'), ('Civic'), ('Fit')");
    Add_Steps(f.db, "Accord", 1);
    Planning_Tree* tree = Open_Workflow(f);
    QVERIFY(Click_Node(tree, "PTBCivic"));
    Click_Tab(f.Tabs("TabProducts"), 1);
    // The catalog is edited through the product grid's own model, as its grid would edit it.
    auto* model = qobject_cast<Product_Catalog_Model*>(f.Find<QTableView>("ProductGrid")->model());
    QVERIFY(model);
    // Rows in name order: Accord, Civic, Fit, then the new-product row.
    QVERIFY(model->setData(model->index(1, Product_Catalog_Model::Product), "Civic LX"));
    // Row 3 is the new-product row after three products, so setting it adds a product.
    // Delete_Product(2) removes the third row in name order.
    QVERIFY(model->setData(model->index(3, Product_Catalog_Model::Product), "Beetle"));
    QVERIFY(model->Delete_Product(2));   // Fit
    Click_Tab(f.Tabs("TabProducts"), 0);
    // The renamed product keeps its place, the new one comes last.
    QCOMPARE(Tree_Lines(tree),
             QStringList({"PTBAccord | Accord", "  PTDAccord | Add Workflow Event",
                          "  PTEAccord | Delete Last Workflow Event",
                          "  PTFAccord-:::-1 | Event#: 1 Type: Call Out Days: 1 Hours: 0",
                          "PTBCivic LX | Civic LX", "PTBBeetle | Beetle"}));
    // The renamed product fills again under its new name.
    QVERIFY(Click_Node(tree, "PTBCivic LX"));
    // Adding under the new name stores a step under that name.
    QVERIFY(Click_Node(tree, "PTDCivic LX"));
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM Events WHERE Product = 'Civic LX'").toInt(), 1);
}

void tst_workflow_editor::no_step_is_added_under_a_product_gone_from_the_catalog()
{
    Planning_Fixture f;
    f.db.Execute("INSERT INTO Products (Product) VALUES ('Civic')");
    Planning_Tree* tree = Open_Workflow(f);
    // The product is removed after the tree was built. Clicking its add node reports this and
    // stores no step, and the tree, refilled from the now empty catalog, has no nodes.
    f.db.Execute("DELETE FROM Products");
    QVERIFY(Click_Node(tree, "PTDCivic"));
    QCOMPARE(f.dialogs.Texts(), QStringList({"The product Civic is no longer in the catalog."}));
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM Events").toInt(), 0);
    QCOMPARE(tree->topLevelItemCount(), 0);
}

void tst_workflow_editor::a_product_without_a_name_takes_steps()
{
    Planning_Fixture f;
    // A null name is no name a step could refer to: that row has no node.
    f.db.Execute("INSERT INTO Products (Product) VALUES ('Civic'), (''), (NULL)");
    Planning_Tree* tree = Open_Workflow(f);
    // The empty name and the named product give two top-level nodes.
    QCOMPARE(tree->topLevelItemCount(), 2);
    // An empty name makes the keys bare prefixes. Its step key is "PTF" + Sep + "1", and its
    // subject ends right after "product name ".
    QVERIFY(Click_Node(tree, "PTB"));
    QVERIFY(Click_Node(tree, "PTD"));
    QCOMPARE(f.dialogs.Texts(), QStringList());
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM Events WHERE Product = ''").toInt(), 1);
    QCOMPARE(Planning_Tree::Node_Key(tree->currentItem()), "PTF" + Sep + "1");
    QCOMPARE(f.Line("txtFrameCreateTimeline_Subject")->text(), QString("Subject for Message #1 for product name "));
    QCOMPARE(tree->Find_Node("PTB")->text(0), QString("(no name)"));
}

void tst_workflow_editor::a_name_holding_the_key_separator_data()
{
    QTest::addColumn<QString>("product");
    // Each name puts the separator where a key could be misread. For example, "Truck" + Sep + "7"
    // makes this product's step keys begin with the same text a step 7 of "Truck" would have.
    QTest::newRow("in the middle") << "Truck" + Sep + "XL";
    QTest::newRow("at the end") << "Truck" + Sep;
    QTest::newRow("before a number") << "Truck" + Sep + "7";
    QTest::newRow("twice") << Sep + "A" + Sep;
}

// Every name the catalog takes has steps that open, take edits and are added
// and deleted, the key's separator in it too; a product whose name begins
// the same keeps its own steps.
void tst_workflow_editor::a_name_holding_the_key_separator()
{
    QFETCH(QString, product);
    Planning_Fixture f;
    f.db.Execute("INSERT INTO Products (Product) VALUES ('Truck'), (?)", {product});
    // Both products get steps 1 and 2. A key matched by its start would reach the wrong product's
    // steps.
    Add_Steps(f.db, "Truck", 2);
    Add_Steps(f.db, product, 2);
    Planning_Tree* tree = Open_Workflow(f);
    QVERIFY(Click_Node(tree, "PTB" + product));
    QVERIFY(Click_Node(tree, "PTF" + product + Sep + "2"));
    QVERIFY(f.Find<QWidget>("frameCreateTimelineForProduct")->isVisible());
    QCOMPARE(f.Find<QLabel>("lblProductTimeline")->text(), "Workflow for " + product);
    QCOMPARE(f.Line("txtFrameCreateTimeline_Days")->text(), QString("2"));
    // Setting step 2's days to 9 updates its node text at once. After the tab click it is stored
    // for this product only; "Truck" step 2 keeps 2.
    Type_Into(f.Line("txtFrameCreateTimeline_Days"), "9");
    QCOMPARE(tree->currentItem()->text(0), QString("Event#: 2 Type: Call Out Days: 9 Hours: 0"));
    Click_Tab(f.Tabs("TabStrip1"), 0);
    QCOMPARE(Step(f.db, product, 2).value("DaysAfterInitialContact").toInt(), 9);
    QCOMPARE(Step(f.db, "Truck", 2).value("DaysAfterInitialContact").toInt(), 2);

    Click_Tab(f.Tabs("TabStrip1"), 1);
    // Adding creates step 3 under this product and loads it into the editor with its default
    // subject.
    QVERIFY(Click_Node(tree, "PTD" + product));
    QCOMPARE(Planning_Tree::Node_Key(tree->currentItem()), "PTF" + product + Sep + "3");
    QCOMPARE(f.Line("txtFrameCreateTimeline_Subject")->text(),
             "Subject for Message #3 for product name " + product);
    // With Yes, step 3 is deleted and step 2 becomes current again, showing the 9 stored earlier.
    // The delete question is the test's only message.
    f.dialogs.answers = {int(vbYes)};
    QVERIFY(Click_Node(tree, "PTE" + product));
    QVERIFY(Step(f.db, product, 3).isEmpty());
    QCOMPARE(Planning_Tree::Node_Key(tree->currentItem()), "PTF" + product + Sep + "2");
    QCOMPARE(f.Line("txtFrameCreateTimeline_Days")->text(), QString("9"));
    QCOMPARE(f.dialogs.Texts(), QStringList({"DO YOU WANT TO DELETE THE LAST EVENT?"}));
}

// Expands to the test program's main. The moc include is needed because a Q_OBJECT class is
// defined in this source file.
WINDOW_TEST_MAIN(tst_workflow_editor)
#include "tst_workflow_editor.moc"
