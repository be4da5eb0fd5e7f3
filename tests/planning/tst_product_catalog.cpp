// The product catalog grid: new products, renames that carry the name to the
// rows that use it, and the refusals of the catalog's key.

#include <QHeaderView>
#include <QtTest>

#include "core/Engine_Notifier.h"
#include "core/Main_Window_Planning.h"
#include "planning/pages/Product_Catalog_Model.h"
#include "tests/planning/Planning_Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// The model's refusal when a product that still has rows in Events is renamed; the tests compare
// it with both Refusal() and the shown boxes, so it must match exactly, \r\n breaks included.
const QString Rename_With_Steps =
    "There is a Workflow Series of events tied to this product name.\r\n"
    "To Change the name, you must first remove all the events and then change.\r\n"
    "Press Esc to cancel the change.";
// Shown as a second box, after the confirmation is answered OK, when the product still has
// workflow events; the product is then kept.
const QString Delete_With_Steps = "You must remove this product's Workflow Procedures in order to delete it.";
// Shown after the confirmation when an Inventory row points at the product through Product_ID;
// both the product and the vehicle stay.
const QString Delete_With_Inventory =
    "This product has vehicles in the inventory. Delete them in the Inventory Listing before you delete the product.";

// Registers itself as the planning main window for as long as it lives, so the catalog's notices
// land in these counters; the destructor unregisters it so no later test calls a destroyed window.
struct Recording_Planning_Main_Window : Main_Window_Planning {
    Recording_Planning_Main_Window() { Register_Planning_Main_Window(this); }
    ~Recording_Planning_Main_Window() override { Register_Planning_Main_Window(nullptr); }
    // One call per catalog change: the tests expect 1 after a single add or rename and 0 after a
    // refusal.
    void Products_Changed() override { ++changes; }
    // Records each rename as "old>new", e.g. "Civic>Civic LX".
    void Product_Renamed(const QString& old_name, const QString& new_name) override
    {
        renames << old_name + ">" + new_name;
    }
    void Planning_Window_Closed() override { ++closed; }
    int changes = 0;
    int closed = 0;
    QStringList renames;
};

// The fixture's catalog: Accord with two steps, Civic used by a contact,
// an outbox row and an event, Fit used by nothing.
void Add_Catalog(Database& db)
{
    // Inserted in this order, so IDs run Accord, Civic, Fit, which is the order Product_Names
    // reports; Fit's NULL price is left empty.
    db.Execute("INSERT INTO Products (Product, Price) VALUES ('Accord', 27990), ('Civic', 21500), ('Fit', NULL)");
    // Two Events rows tie Accord to a workflow, which is what makes renaming or deleting it
    // refused.
    db.Execute("INSERT INTO Events (Product, EventID) VALUES ('Accord', 1), ('Accord', 2)");
    // Ann names Civic by its text, as do the Outbox and Eventhistory rows below, so a rename of
    // Civic has three dependent rows to carry along.
    const qint64 contact =
        db.Insert("INSERT INTO Contacts (FirstName, Email, Product) VALUES ('Ann', 'ann@example.com', 'Civic')");
    db.Execute("INSERT INTO Outbox (Out_Contact_ID, Product_Name, Out_Event_Type) VALUES (?, 'Civic', 'Email Out')",
               {contact});
    db.Execute("INSERT INTO Eventhistory (ContactID, Event_Product, Event_Type, Timeline_Step_Number, "
               "Event_Unique_ID) VALUES (?, 'Civic', 'Email Out', 1, '77')",
               {contact});
}

// The catalog page is reached by the second tab of TabStrip1 and then the second tab of
// TabProducts; the grid is returned for the caller to drive.
QTableView* Open_Catalog(Planning_Fixture& f)
{
    f.Open();
    Click_Tab(f.Tabs("TabStrip1"), 1);
    Click_Tab(f.Tabs("TabProducts"), 1);
    return f.Find<QTableView>("ProductGrid");
}

// Types into the current cell as the user does: the first key opens its editor.
void Type_In_Cell(QTableView* grid, const QString& text)
{
    // Key clicks only start editing on a focused grid.
    grid->setFocus();
    // The first character goes to the grid, where it opens the cell's editor and becomes its first
    // letter; the rest goes to that editor, and Return commits. For "Beetle": "B" to the grid,
    // "eetle" to the editor.
    QTest::keyClicks(grid, text.left(1));
    QTest::keyClicks(grid->focusWidget(), text.mid(1));
    QTest::keyClick(grid->focusWidget(), Qt::Key_Return);
}

// Reads in ID order, not name order, so a product added later comes last, e.g. {"Accord", "Civic",
// "Fit", "Beetle"}.
QStringList Product_Names(Database& db)
{
    QStringList names;
    for (const QSqlRecord& row : db.Select("SELECT Product FROM Products ORDER BY ID"))
        names << row.value(0).toString();
    return names;
}

// Reads what the grid shows, row by row, including the trailing new-product row, whose name is "".
QStringList Grid_Names(QTableView* grid)
{
    QStringList names;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        names << grid->model()->index(row, Product_Catalog_Model::Product).data().toString();
    return names;
}

// Fit's Order refused ("x") and its editor reopened; then the user opens an
// editor on Civic's Selected and types "maybe" there, the refusal's box yet
// to come (as a wait lets it).
void Refuse_Order_Then_Type_In_Selected(Planning_Fixture& f, QTableView* grid)
{
    // Row 2 in name order is Fit.
    const QModelIndex order = grid->model()->index(2, Product_Catalog_Model::Order);
    grid->setCurrentIndex(order);
    // "x" is not a whole number, so the commit is refused with a box and the editor is reopened on
    // the same cell after an event-loop turn, hence the QTRY waits.
    Type_In_Cell(grid, "x");
    QTRY_COMPARE(f.dialogs.Texts(), QStringList({"Order takes a whole number of 0 or more."}));
    QTRY_VERIFY(grid->indexWidget(order));
    // Row 1 is Civic; "maybe" is set in its editor without a commit, so its refusal only comes
    // when that editor closes.
    const QModelIndex selected = grid->model()->index(1, Product_Catalog_Model::Selected);
    grid->setCurrentIndex(selected);
    grid->edit(selected);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(selected));
    QVERIFY(editor);
    editor->setText("maybe");
}

// Should two refused cells reopen each other, the user gives up: the editor
// open at the tenth box is closed as Escape closes it, which ends the round
// (a test of the fault fails instead of hanging). Called while a box is shown.
void Give_Up_At_The_Tenth_Box(Planning_Fixture& f, QTableView* grid)
{
    // Acts only once ten boxes have been shown and the current cell has an editor; emitting
    // closeEditor with RevertModelCache discards the editor's text as Escape would, ending the
    // round.
    if (f.dialogs.messages.size() >= 10)
        if (QWidget* open = grid->indexWidget(grid->currentIndex()))
            Q_EMIT grid->itemDelegate()->closeEditor(open, QAbstractItemDelegate::RevertModelCache);
}

} // namespace

class tst_product_catalog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_grid_shows_the_catalog_in_name_order();
    void renaming_data();
    void renaming();
    void deleting_data();
    void deleting();
    void a_refused_name_stays_in_its_cell_until_escape();
    void a_refusal_on_a_page_out_of_sight_is_said_once();
    void two_refused_cells_do_not_reopen_each_other();
    void a_refused_cell_reopens_on_its_own_row_after_the_catalog_changed();
    void catalog_fields_are_checked();
    void a_rename_that_fails_part_way_changes_nothing();
    void a_product_without_a_name_names_nothing();
};

void tst_product_catalog::the_grid_shows_the_catalog_in_name_order()
{
    Planning_Fixture f;
    Recording_Planning_Main_Window main_window;
    Add_Catalog(f.db);
    QTableView* grid = Open_Catalog(f);
    // The ID column stays in the model but is hidden.
    QVERIFY(grid->isColumnHidden(Product_Catalog_Model::ID));
    // The three products come in name order, followed by the empty new-product row.
    QCOMPARE(Grid_Names(grid), QStringList({"Accord", "Civic", "Fit", ""}));
    // Price is shown with two decimals.
    QCOMPARE(grid->model()->index(0, Product_Catalog_Model::Price).data().toString(), QString("27990.00"));
    // Row 3's vertical header marks it as the new-product row.
    QCOMPARE(grid->model()->headerData(3, Qt::Vertical).toString(), QString("*"));

    // A name typed in the new-product row adds the product at once.
    grid->setCurrentIndex(grid->model()->index(3, Product_Catalog_Model::Product));
    // Row 3 is the new-product row; a name typed there adds a product.
    Type_In_Cell(grid, "Beetle");
    // The product is stored as soon as the name is committed.
    QTRY_COMPARE(Product_Names(f.db), QStringList({"Accord", "Civic", "Fit", "Beetle"}));
    QCOMPARE(Grid_Names(grid), QStringList({"Accord", "Civic", "Fit", "Beetle", ""}));
    // Adding a product sends exactly one change notice.
    QCOMPARE(main_window.changes, 1);
    // Its other fields follow, stored as typed.
    QVERIFY(grid->model()->setData(grid->model()->index(3, Product_Catalog_Model::Description), "Classic"));
    QCOMPARE(f.db.Scalar("SELECT Description FROM Products WHERE Product = 'Beetle'").toString(),
             QString("Classic"));

    // Shown again: in name order.
    Click_Tab(f.Tabs("TabProducts"), 0);
    // Leaving the page and coming back reloads the grid sorted, so Beetle moves up from the bottom
    // where it was typed.
    Click_Tab(f.Tabs("TabProducts"), 1);
    QCOMPARE(Grid_Names(grid), QStringList({"Accord", "Beetle", "Civic", "Fit", ""}));
    QVERIFY(f.dialogs.messages.isEmpty());
}

void tst_product_catalog::renaming_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");      // empty: renamed
    QTest::addColumn<QStringList>("products");

    // Civic is named by a contact, an outbox row and a history event; all three follow the new
    // name.
    QTest::newRow("used by a contact, an outbox row and an event")
        << 1 << "Civic LX" << QString() << QStringList({"Accord", "Civic LX", "Fit"});
    // A change of letter case alone is not counted as a clash with the product's own name.
    QTest::newRow("letter case only") << 1 << "CIVIC" << QString() << QStringList({"Accord", "CIVIC", "Fit"});
    QTest::newRow("with workflow steps") << 0 << "Prelude" << Rename_With_Steps
                                         << QStringList({"Accord", "Civic", "Fit"});
    // Row 2 is Fit, which nothing uses, so only the name check decides these cases.
    QTest::newRow("empty") << 2 << "" << "Enter a name for the product." << QStringList({"Accord", "Civic", "Fit"});
    // Blanks alone are refused as an empty name.
    QTest::newRow("blanks") << 2 << "   " << "Enter a name for the product."
                            << QStringList({"Accord", "Civic", "Fit"});
    // "civic" clashes with "Civic", so names are compared without regard to case; the message
    // repeats the text as typed.
    QTest::newRow("another product's name") << 2 << "civic" << "There is already a product named civic."
                                            << QStringList({"Accord", "Civic", "Fit"});
    // Quotes and apostrophes are stored as typed, in the product and in the rows that follow it.
    QTest::newRow("a quote in the name") << 2 << "Fit \"Sport\"" << QString()
                                         << QStringList({"Accord", "Civic", "Fit \"Sport\""});
    QTest::newRow("an apostrophe, used by a contact") << 1 << "Civic O'Hara's" << QString()
                                                      << QStringList({"Accord", "Civic O'Hara's", "Fit"});
}

void tst_product_catalog::renaming()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(QStringList, products);
    Planning_Fixture f;
    Recording_Planning_Main_Window main_window;
    Add_Catalog(f.db);
    QTableView* grid = Open_Catalog(f);
    QAbstractItemModel* model = grid->model();
    const QString old_name = model->index(row, Product_Catalog_Model::Product).data().toString();

    // setData returns true exactly when no refusal is expected.
    QCOMPARE(model->setData(model->index(row, Product_Catalog_Model::Product), name), message.isEmpty());
    // Refusal() holds the last refusal's text, empty after an accepted change.
    QCOMPARE(static_cast<Product_Catalog_Model*>(model)->Refusal(), message);
    QCOMPARE(Product_Names(f.db), products);
    // A refused cell keeps showing the old name; an accepted one shows the new name.
    QCOMPARE(model->index(row, Product_Catalog_Model::Product).data().toString(),
             message.isEmpty() ? name : old_name);
    // A refusal sends no change notice and leaves the contact's product as it was.
    if (!message.isEmpty()) {
        QCOMPARE(main_window.changes, 0);
        QCOMPARE(f.db.Scalar("SELECT Product FROM Contacts").toString(), QString("Civic"));
        return;
    }
    // An accepted rename sends exactly one rename notice and one change notice.
    QCOMPARE(main_window.renames, QStringList({old_name + ">" + name}));
    QCOMPARE(main_window.changes, 1);
    // What used the old name uses the new one: the contact stays in its workflow.
    if (old_name == "Civic") {
        QCOMPARE(f.db.Scalar("SELECT Product FROM Contacts").toString(), name);
        QCOMPARE(f.db.Scalar("SELECT Product_Name FROM Outbox").toString(), name);
        QCOMPARE(f.db.Scalar("SELECT Event_Product FROM Eventhistory").toString(), name);
    }
    QVERIFY(f.dialogs.messages.isEmpty());
}

void tst_product_catalog::deleting_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("products");
    QTest::addColumn<bool>("vehicle");

    // The plain confirmation every deletion asks first.
    const QString question = "Are you sure you want to delete this Product?";
    // Fit is used by nothing, so answering OK deletes it outright.
    QTest::newRow("unused") << 2 << int(vbOK) << QStringList({question}) << QStringList({"Accord", "Civic"}) << false;
    QTest::newRow("cancelled") << 2 << int(vbCancel) << QStringList({question})
                               << QStringList({"Accord", "Civic", "Fit"}) << false;
    QTest::newRow("with workflow steps") << 0 << int(vbOK) << QStringList({question, Delete_With_Steps})
                                         << QStringList({"Accord", "Civic", "Fit"}) << false;
    // For a product named by contacts, the count of contacts is added to the confirmation, which
    // replaces the plain question; on OK the product goes and the contact keeps its text.
    const QString contacts = question + "\r\n\r\n1 contact still has Civic as product: they keep it, "
                                        "but no workflow runs for them any more.";
    QTest::newRow("named by a contact") << 1 << int(vbOK) << QStringList({contacts})
                                        << QStringList({"Accord", "Fit"}) << false;
    QTest::newRow("named by a contact, cancelled") << 1 << int(vbCancel) << QStringList({contacts})
                                                   << QStringList({"Accord", "Civic", "Fit"}) << false;
    // A vehicle in stock keeps its product; the grid keeps its row.
    QTest::newRow("with inventory") << 2 << int(vbOK) << QStringList({question, Delete_With_Inventory})
                                    << QStringList({"Accord", "Civic", "Fit"}) << true;
}

void tst_product_catalog::deleting()
{
    QFETCH(int, row);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, products);
    QFETCH(bool, vehicle);
    Planning_Fixture f;
    Add_Catalog(f.db);
    // Gives Fit one vehicle, linked through Product_ID.
    if (vehicle)
        f.db.Execute("INSERT INTO Inventory (Product_ID, Make) SELECT ID, 'Honda' FROM Products WHERE Product = 'Fit'");
    QTableView* grid = Open_Catalog(f);
    // The queued answer is given to the confirmation box.
    f.dialogs.answers << answer;
    grid->setFocus();
    // The current cell is Part_Number, so Delete removes the whole row from a cell other than the
    // name.
    grid->setCurrentIndex(grid->model()->index(row, Product_Catalog_Model::Part_Number));
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(f.dialogs.Texts(), messages);
    QCOMPARE(f.dialogs.messages.first().title, QString("Delete Product"));
    // The low four bits of the style hold the button set, which must be OK/Cancel.
    QCOMPARE(f.dialogs.messages.first().style & 0x0F, int(vbOKCancel));
    QCOMPARE(Product_Names(f.db), products);
    // The grid always has one row more than there are products: the new-product row.
    QCOMPARE(grid->model()->rowCount(), int(products.size()) + 1);
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM Inventory").toInt(), vehicle ? 1 : 0);
    // The contact keeps its product text.
    QCOMPARE(f.db.Scalar("SELECT Product FROM Contacts").toString(), QString("Civic"));
}

void tst_product_catalog::a_refused_name_stays_in_its_cell_until_escape()
{
    Planning_Fixture f;
    Add_Catalog(f.db);
    QTableView* grid = Open_Catalog(f);
    grid->setCurrentIndex(grid->model()->index(0, Product_Catalog_Model::Product));
    // "Prelude" on Accord is refused, since Accord has workflow steps.
    Type_In_Cell(grid, "Prelude");
    QTRY_COMPARE(f.dialogs.Texts(), QStringList({Rename_With_Steps}));
    // After the box the editor opens again on row 0, still holding "Prelude".
    QTRY_VERIFY(qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex())));
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    QCOMPARE(editor->text(), QString("Prelude"));
    QCOMPARE(grid->currentIndex().row(), 0);

    // A tab click tries it again and stays on the page.
    Click_Tab(f.Tabs("TabProducts"), 0);
    // Leaving the page commits the open editor, which is refused a second time; the catalog page
    // stays shown.
    QCOMPARE(f.dialogs.Texts(), QStringList({Rename_With_Steps, Rename_With_Steps}));
    QVERIFY(f.Find<QWidget>("frameProductCatalog")->isVisible());
    QTRY_VERIFY(grid->indexWidget(grid->currentIndex()));
    editor = qobject_cast<QLineEdit*>(grid->indexWidget(grid->currentIndex()));
    QCOMPARE(editor->text(), QString("Prelude"));

    editor->setFocus();
    // Escape drops the text, which is the only way out of a refused edit.
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!grid->indexWidget(grid->currentIndex()));
    // After Escape the cell shows Accord again and the database is unchanged.
    QCOMPARE(grid->model()->index(0, Product_Catalog_Model::Product).data().toString(), QString("Accord"));
    QCOMPARE(Product_Names(f.db), QStringList({"Accord", "Civic", "Fit"}));
    // With no editor open the tab switch goes through, and no further box is shown.
    Click_Tab(f.Tabs("TabProducts"), 0);
    QVERIFY(f.Find<QWidget>("frameProductWorkflow")->isVisible());
    QCOMPARE(f.dialogs.messages.size(), 2);
}

// An editor left open on a page no longer shown closes when the keyboard
// goes elsewhere: its refusal is said once, and no editor opens again where
// it could only close at once, refused again, for ever.
void tst_product_catalog::a_refusal_on_a_page_out_of_sight_is_said_once()
{
    Planning_Fixture f;
    Add_Catalog(f.db);
    QTableView* grid = Open_Catalog(f);
    const QModelIndex order = grid->model()->index(2, Product_Catalog_Model::Order);
    grid->setCurrentIndex(order);
    // Opens the editor directly and sets its text without committing, so the refusal only comes
    // when the editor closes.
    grid->edit(order);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(order));
    QVERIFY(editor);
    editor->setText("x");
    // The stored Order is taken before the edit, to prove later that "x" never reached the
    // database.
    const QVariant stored = f.db.Scalar("SELECT \"Order\" FROM Products WHERE Product = 'Fit'");
    f.Find<QWidget>("frameProductCatalog")->hide();
    // What the editor's loss of the keyboard does, unless hiding it did.
    if (grid->indexWidget(order) == editor) {
        Q_EMIT grid->itemDelegate()->commitData(editor);
        Q_EMIT grid->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // The wait lets any queued reopen run; a reopened editor on the hidden page would close and be
    // refused again, adding boxes.
    QTest::qWait(200);
    // Exactly one box: the refusal is not repeated.
    QCOMPARE(f.dialogs.Texts(), QStringList({"Order takes a whole number of 0 or more."}));
    QVERIFY(!grid->indexWidget(order));
    QCOMPARE(f.db.Scalar("SELECT \"Order\" FROM Products WHERE Product = 'Fit'"), stored);
}

// The user leaves a refused cell's editor for another cell and types a
// value the catalog refuses there too: reopening the first cell closes the
// second's editor, whose refusal must not reopen the second in turn.
void tst_product_catalog::two_refused_cells_do_not_reopen_each_other()
{
    Planning_Fixture f;
    Add_Catalog(f.db);
    QTableView* grid = Open_Catalog(f);
    const QModelIndex order = grid->model()->index(2, Product_Catalog_Model::Order);
    const QModelIndex selected = grid->model()->index(1, Product_Catalog_Model::Selected);
    const QString order_refused = "Order takes a whole number of 0 or more.";
    const QVariant stored = f.db.Scalar("SELECT Selected FROM Products WHERE Product = 'Civic'");
    Refuse_Order_Then_Type_In_Selected(f, grid);
    // A failed QVERIFY inside the helper only leaves the helper, so the test returns here itself.
    if (QTest::currentTestFailed())
        return;
    // The hook runs while each box is shown and stops a loop of refusals at the tenth box.
    f.dialogs.while_shown = [&](const Shown_Message&) { Give_Up_At_The_Tenth_Box(f, grid); };
    QTest::qWait(200);
    // Three boxes: Order's first refusal in the helper, Order's second when its text is committed
    // again as the Selected editor takes over, then Selected's; after that Order's editor is open
    // again.
    QCOMPARE(f.dialogs.Texts(), QStringList({order_refused, order_refused, "Selected takes Yes or No."}));
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(order));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QString("x"));
    // Selected's editor is not reopened, and its "maybe" never reached the database.
    QVERIFY(!grid->indexWidget(selected));
    QCOMPARE(f.db.Scalar("SELECT Selected FROM Products WHERE Product = 'Civic'"), stored);
}

// Another window deletes a product while the second cell's refusal is
// said: the first cell's editor reopens on its own product, not on the row
// that now stands where it stood.
void tst_product_catalog::a_refused_cell_reopens_on_its_own_row_after_the_catalog_changed()
{
    Planning_Fixture f;
    Add_Catalog(f.db);
    QTableView* grid = Open_Catalog(f);
    Refuse_Order_Then_Type_In_Selected(f, grid);
    if (QTest::currentTestFailed())
        return;
    // Accord's ID is taken now, for the delete and the notice sent from inside the hook.
    const qint64 accord = f.db.Scalar("SELECT ID FROM Products WHERE Product = 'Accord'").toLongLong();
    bool deleted = false;
    // While the Selected box is shown, another window's delete is played: Accord's events, then
    // the product, then the engine's notice, so the grid reloads with the box still open.
    f.dialogs.while_shown = [&](const Shown_Message& shown) {
        Give_Up_At_The_Tenth_Box(f, grid);
        // The delete runs only once, on the first box whose text starts with "Selected".
        if (deleted || !shown.text.startsWith("Selected"))
            return;
        deleted = true;
        f.db.Execute("DELETE FROM Events WHERE Product = 'Accord'");
        f.db.Execute("DELETE FROM Products WHERE ID = ?", {accord});
        Q_EMIT Engine_Notices().Product_Deleted(accord);
    };
    QTRY_VERIFY(f.dialogs.Shown("Selected"));
    QTest::qWait(100);
    // With Accord gone, Fit moves from row 2 up to row 1.
    QCOMPARE(Grid_Names(grid), QStringList({"Civic", "Fit", ""}));
    // The Order editor reopens on Fit's cell at its new row 1, not at row 2, which Fit no longer
    // holds.
    const QModelIndex fit_order = grid->model()->index(1, Product_Catalog_Model::Order);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(fit_order));
    QVERIFY(editor);
    QCOMPARE(editor->text(), QString("x"));
    QCOMPARE(grid->currentIndex(), fit_order);
}

void tst_product_catalog::catalog_fields_are_checked()
{
    Planning_Fixture f;
    Add_Catalog(f.db);
    QTableView* grid = Open_Catalog(f);
    auto* model = static_cast<Product_Catalog_Model*>(grid->model());
    // Each call writes into row 2, Fit, through setData.
    const auto set = [&](int column, const QString& text) { return model->setData(model->index(2, column), text); };
    // The dollar sign and the thousands comma are stripped: "$1,250.5" is stored as 1250.5.
    QVERIFY(set(Product_Catalog_Model::Price, "$1,250.5"));
    QCOMPARE(f.db.Scalar("SELECT Price FROM Products WHERE Product = 'Fit'").toDouble(), 1250.5);
    QVERIFY(!set(Product_Catalog_Model::Price, "cheap"));
    // An empty price is stored as NULL.
    QVERIFY(set(Product_Catalog_Model::Price, ""));
    QVERIFY(f.db.Scalar("SELECT Price FROM Products WHERE Product = 'Fit'").isNull());
    // Yes/No is taken in any case and stored as "Yes" or "No".
    QVERIFY(set(Product_Catalog_Model::Selected, "yes"));
    QCOMPARE(f.db.Scalar("SELECT Selected FROM Products WHERE Product = 'Fit'").toString(), QString("Yes"));
    QVERIFY(!set(Product_Catalog_Model::Selected, "maybe"));
    QVERIFY(set(Product_Catalog_Model::Order, "3"));
    // A negative Order is refused, so the 3 set just before stays.
    QVERIFY(!set(Product_Catalog_Model::Order, "-1"));
    QCOMPARE(f.db.Scalar("SELECT \"Order\" FROM Products WHERE Product = 'Fit'").toInt(), 3);
    // An empty part number is stored as "" rather than NULL.
    QVERIFY(set(Product_Catalog_Model::Part_Number, ""));
    QCOMPARE(f.db.Scalar("SELECT Part_Number FROM Products WHERE Product = 'Fit'").toString(), QString(""));
    // Only a name opens a new product.
    QVERIFY(!(model->flags(model->index(3, Product_Catalog_Model::Price)) & Qt::ItemIsEditable));
    // A blank name adds nothing: the grid still has three products and the new-product row.
    QVERIFY(!model->setData(model->index(3, Product_Catalog_Model::Product), "  "));
    QCOMPARE(model->rowCount(), 4);
}

void tst_product_catalog::a_rename_that_fails_part_way_changes_nothing()
{
    Planning_Fixture f;
    Recording_Planning_Main_Window main_window;
    Add_Catalog(f.db);
    QTableView* grid = Open_Catalog(f);
    // The history is renamed last; when it cannot be, neither is anything else.
    f.db.Execute("CREATE TRIGGER keep_history BEFORE UPDATE ON Eventhistory "
                 "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    auto* model = static_cast<Product_Catalog_Model*>(grid->model());
    // The failure shows one box starting with "Error on Rename Product", and setData returns
    // false.
    QVERIFY(!model->setData(model->index(1, Product_Catalog_Model::Product), "Civic LX"));
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY(f.dialogs.messages.first().text.startsWith("Error on Rename Product"));
    QCOMPARE(Product_Names(f.db), QStringList({"Accord", "Civic", "Fit"}));
    QCOMPARE(f.db.Scalar("SELECT Product FROM Contacts").toString(), QString("Civic"));
    QCOMPARE(f.db.Scalar("SELECT Product_Name FROM Outbox").toString(), QString("Civic"));
    // The cell keeps the old name and no change notice is sent.
    QCOMPARE(model->index(1, Product_Catalog_Model::Product).data().toString(), QString("Civic"));
    QCOMPARE(main_window.changes, 0);
}

// An empty product is no product: renaming a catalog row that has no name
// renames that row alone, and a new product needs a name.
void tst_product_catalog::a_product_without_a_name_names_nothing()
{
    Planning_Fixture f;
    Recording_Planning_Main_Window main_window;
    Add_Catalog(f.db);
    // A product with an empty name; it sorts before every other name in the grid.
    f.db.Execute("INSERT INTO Products (Product) VALUES ('')");
    // Bob and his outbox and history rows all name the empty product.
    const qint64 bob = f.db.Insert("INSERT INTO Contacts (FirstName, Product) VALUES ('Bob', '')");
    f.db.Execute("INSERT INTO Outbox (Out_Contact_ID, Product_Name, Out_Event_Type) VALUES (?, '', 'Email Out')",
                 {bob});
    f.db.Execute("INSERT INTO Eventhistory (ContactID, Event_Product, Event_Type, Event_Unique_ID) "
                 "VALUES (?, '', 'Email Out', '78')",
                 {bob});
    QTableView* grid = Open_Catalog(f);
    QCOMPARE(Grid_Names(grid), QStringList({"", "Accord", "Civic", "Fit", ""}));

    grid->setCurrentIndex(grid->model()->index(0, Product_Catalog_Model::Product));
    // Row 0 is the empty-named product; "Tundra" renames that one catalog row.
    Type_In_Cell(grid, "Tundra");
    QTRY_COMPARE(Product_Names(f.db), QStringList({"Accord", "Civic", "Fit", "Tundra"}));
    // Bob keeps his empty product: an empty old name is not carried to the rows that hold "".
    QCOMPARE(f.db.Scalar("SELECT group_concat(Product, '|') FROM (SELECT Product FROM Contacts ORDER BY ID)")
                 .toString(),
             QString("Civic|"));
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM Outbox WHERE Product_Name = ''").toInt(), 1);
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM Eventhistory WHERE Event_Product = ''").toInt(), 1);
    // No rename notice is sent for an empty old name, but the catalog change is still announced
    // once.
    QCOMPARE(main_window.renames, QStringList());
    QCOMPARE(main_window.changes, 1);
    QVERIFY(f.dialogs.messages.isEmpty());

    // A new product typed with blanks only is refused, in words.
    grid->setCurrentIndex(grid->model()->index(4, Product_Catalog_Model::Product));
    Type_In_Cell(grid, "  ");
    // Blanks typed there are refused with a box, and no product is added.
    QTRY_COMPARE(f.dialogs.Texts(), QStringList({"Enter a name for the product."}));
    QCOMPARE(Product_Names(f.db), QStringList({"Accord", "Civic", "Fit", "Tundra"}));
}

WINDOW_TEST_MAIN(tst_product_catalog)
#include "tst_product_catalog.moc"
