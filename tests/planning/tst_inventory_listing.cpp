// The inventory listing: records of a product added, paged, edited and
// deleted one by one, also when two are alike in every field.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "core/GlobalVariables.h"
#include "core/Settings.h"
#include "planning/frmInventoryListing.h"
#include "planning/pages/Product_Catalog_Model.h"
#include "platform/Dialogs.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace G = GlobalVariables;

namespace {

// Finds the line edit named "txt" plus the field. qFatal ends the whole run when it is missing, so
// a renamed control fails at once and is never used as a null pointer.
QLineEdit* Box(QWidget& window, const QString& field)
{
    auto* box = window.findChild<QLineEdit*>("txt" + field);
    if (!box)
        qFatal("no box %s", qPrintable(field));
    return box;
}

// The same for check boxes, named "chk" plus the field.
QCheckBox* Check(QWidget& window, const QString& field)
{
    auto* box = window.findChild<QCheckBox*>("chk" + field);
    if (!box)
        qFatal("no check box %s", qPrintable(field));
    return box;
}

// Select all and Delete empty the box, then the text is typed key by key, so the window gets the
// same edits as from a user. An empty text only clears the box.
void Type_Into(QLineEdit* box, const QString& text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

// Joins the two status bar panels. The tests read it as record count, then shown position: "2 / 1"
// is the first of two, and "0 / No records" means none.
QString Position(const frmInventoryListing& window)
{
    return Control<QLabel>(&window, "StatusBar1_Panel1")->text() + " / "
           + Control<QLabel>(&window, "StatusBar1_Panel2")->text();
}

// ID, product and the fields the tests type, each record a line.
QStringList Stored(const Test_Program_Folder& folder)
{
    // Ordered by ID so lines keep their order. Each value is joined with '|', and a null is empty
    // text: "1|<ford>|2023|Ford||0|1" has no exterior colour, no tow package and four-wheel drive.
    // The column starting with a digit is quoted for SQL.
    QStringList rows;
    for (const QSqlRecord& row : folder.Db().Select(
             "SELECT ID, Product_ID, Year, Make, Color_Exterior, Tow_Package, \"4_Wheel_Drive\" "
             "FROM Inventory ORDER BY ID")) {
        QStringList cells;
        for (int i = 0; i < row.count(); ++i)
            cells << row.value(i).toString();
        rows << cells.join('|');
    }
    return rows;
}

// A fresh program folder with its own database, dialogs that record messages and give queued
// answers, and two products. jeep and ford keep their inserted IDs for Product_ID values and
// checks.
struct Two_Products {
    Test_Program_Folder folder;
    Scripted_Dialogs dialogs;
    qint64 jeep = 0;
    qint64 ford = 0;
    Two_Products()
    {
        // Listed by name: Ford first.
        jeep = folder.Db().Insert("INSERT INTO Products (Product) VALUES ('Jeep')");
        ford = folder.Db().Insert("INSERT INTO Products (Product) VALUES ('Ford')");
    }
};

} // namespace

class tst_inventory_listing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With no product there is nothing to list or add to, so every button is off and the boxes are
    // disabled.
    void no_products()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        frmInventoryListing window;
        window.show();
        QCOMPARE(window.windowTitle(), QString("Inventory Listing"));
        QCOMPARE(Position(window), QString("0 / No records"));
        for (const char* button : {"Add_Item", "Delete_Item", "Next", "Previous"})
            QVERIFY(!Control<QAbstractButton>(&window, button)->isEnabled());
        // The click handlers are called directly, around the disabled buttons, so they must check
        // the empty state themselves: no row and no message.
        window.Add_Item_Click();
        window.Delete_Item_Click();
        window.Next_Click();
        QVERIFY(Stored(folder).isEmpty());
        QVERIFY(!Box(window, "VIN")->isEnabled());
        QVERIFY(dialogs.messages.isEmpty());
    }

    // Two new records typed alike are two records: each edited and deleted by itself.
    void identical_records_one_by_one()
    {
        Two_Products fixture;
        const QString ford = QString::number(fixture.ford);
        frmInventoryListing window;
        window.show();
        // Active, so its PgUp and PgDown shortcuts page.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(Control<QComboBox>(&window, "lstProducts")->currentText(), QString("Ford"));
        QCOMPARE(Position(window), QString("0 / No records"));
        QVERIFY(Control<QPushButton>(&window, "Add_Item")->isEnabled());

        // Each Add first stores the shown record, then adds a blank one and puts the focus in
        // Year. The first record's typing is stored by the second Add, so the second record's
        // typing is not stored yet.
        for (int i = 0; i < 2; ++i) {
            QTest::mouseClick(Control<QPushButton>(&window, "Add_Item"), Qt::LeftButton);
            QCOMPARE(window.focusWidget(), Box(window, "Year"));
            QTest::keyClicks(Box(window, "Year"), "2023");
            QTest::keyClicks(Box(window, "Make"), "Ford");
            Check(window, "4_Wheel_Drive")->click();
        }
        QCOMPARE(Position(window), QString("2 / 2"));
        // Row 2 is still empty although it was typed into: its edits are only stored when it is
        // left or paged.
        QCOMPARE(Stored(fixture.folder), (QStringList{"1|" + ford + "|2023|Ford||0|1", "2|" + ford + "||||0|0"}));

        // Paging saves the shown record; Next on the last one stays.
        QTest::mouseClick(Control<QToolButton>(&window, "Next"), Qt::LeftButton);
        // Next on the last record does not move, but it does store the shown record, as row 2's
        // values below show.
        QCOMPARE(Position(window), QString("2 / 2"));
        QCOMPARE(window.Shown_Record_ID(), qint64(2));
        QTest::mouseClick(Control<QToolButton>(&window, "Previous"), Qt::LeftButton);
        // Previous moves to the first record; a second Previous on the first record stays there.
        QCOMPARE(Position(window), QString("2 / 1"));
        QTest::mouseClick(Control<QToolButton>(&window, "Previous"), Qt::LeftButton);
        QCOMPARE(Position(window), QString("2 / 1"));
        QCOMPARE(Stored(fixture.folder), (QStringList{"1|" + ford + "|2023|Ford||0|1", "2|" + ford + "|2023|Ford||0|1"}));

        // The first of the two alike is edited; the second keeps its values.
        QCOMPARE(Box(window, "Make")->text(), QString("Ford"));
        // The edits go to the first record while the two rows are still alike in every field
        // except their ID.
        Type_Into(Box(window, "Color_Exterior"), "Red");
        Check(window, "Tow_Package")->click();
        // A button's shortcut clicks it a moment later.
        QTest::keyClick(Box(window, "Color_Exterior"), Qt::Key_PageDown);
        // QTRY_COMPARE retries until the delayed click from the shortcut has paged.
        QTRY_COMPARE(Position(window), QString("2 / 2"));
        // The second record shows no colour, and row 2 in the database is unchanged: the save went
        // only to record 1, picked by its ID, not to every row with the same values.
        QCOMPARE(Box(window, "Color_Exterior")->text(), QString(""));
        QCOMPARE(Stored(fixture.folder), (QStringList{"1|" + ford + "|2023|Ford|Red|1|1", "2|" + ford + "|2023|Ford||0|1"}));

        // Back to two alike, then the first one deleted: the other is shown.
        QTest::keyClick(Box(window, "Color_Exterior"), Qt::Key_PageUp);
        QTRY_COMPARE(Position(window), QString("2 / 1"));
        // Undoes both edits so the two records are alike again, and stores that at once with
        // Save_Shown_Record.
        Type_Into(Box(window, "Color_Exterior"), "");
        Check(window, "Tow_Package")->click();
        window.Save_Shown_Record();
        // section('|', 1) drops the ID, so this compares every other field of the two rows.
        QCOMPARE(Stored(fixture.folder)[0].section('|', 1), Stored(fixture.folder)[1].section('|', 1));
        // Only record 1 goes; the remaining twin becomes the shown record, with ID 2, at "1 / 1".
        QTest::mouseClick(Control<QPushButton>(&window, "Delete_Item"), Qt::LeftButton);
        QVERIFY(fixture.dialogs.messages.isEmpty());   // deletes are not confirmed
        QCOMPARE(Stored(fixture.folder), QStringList{"2|" + ford + "|2023|Ford||0|1"});
        QCOMPARE(Position(window), QString("1 / 1"));
        QCOMPARE(window.Shown_Record_ID(), qint64(2));

        // Deleting the last record returns to the empty state, with Delete and the boxes disabled.
        QTest::mouseClick(Control<QPushButton>(&window, "Delete_Item"), Qt::LeftButton);
        QVERIFY(Stored(fixture.folder).isEmpty());
        QCOMPARE(Position(window), QString("0 / No records"));
        QVERIFY(!Control<QPushButton>(&window, "Delete_Item")->isEnabled());
        QVERIFY(!Box(window, "Year")->isEnabled());
    }

    void deleting_moves_to_the_previous_record()
    {
        Two_Products fixture;
        // Three Ford records, 2001 to 2003, and the window opens on the first.
        for (const char* year : {"2001", "2002", "2003"})
            fixture.folder.Db().Execute("INSERT INTO Inventory (Product_ID, Year) VALUES (?, ?)",
                                        {fixture.ford, year});
        frmInventoryListing window;
        window.show();
        QCOMPARE(Position(window), QString("3 / 1"));
        // Worked case: at the third record (2003) a delete shows the record before it, 2002, as "2
        // / 2". Back at 2001, the first, a delete has no record before it, so 2002 is shown as "1
        // / 1".
        window.Next_Click();
        window.Next_Click();
        window.Delete_Item_Click();
        QCOMPARE(Position(window), QString("2 / 2"));
        QCOMPARE(Box(window, "Year")->text(), QString("2002"));
        window.Previous_Click();
        window.Delete_Item_Click();
        QCOMPARE(Position(window), QString("1 / 1"));
        QCOMPARE(Box(window, "Year")->text(), QString("2002"));
    }

    void delete_confirmation_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        // The answer is passed as an int because the column is declared as int.
        QTest::newRow("Yes") << int(vbYes) << true;
        QTest::newRow("No") << int(vbNo) << false;
    }

    void delete_confirmation()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        Two_Products fixture;
        // With Confirm_Email_Deletes on, the inventory delete asks first.
        Update_Settings([](Program_Settings& s) { s.Confirm_Email_Deletes = true; });
        fixture.folder.Db().Execute("INSERT INTO Inventory (Product_ID, VIN) VALUES (?, 'V1')", {fixture.ford});
        frmInventoryListing window;
        // One answer for the one question. The window is not shown; the handler is called
        // directly.
        fixture.dialogs.answers = {answer};
        window.Delete_Item_Click();
        QCOMPARE(fixture.dialogs.messages.size(), 1);
        QCOMPARE(fixture.dialogs.messages[0].text, QString("Do you want to delete this product?"));
        QCOMPARE(fixture.dialogs.messages[0].title, QString("Delete Confirmation"));
        // Masks the low four bits, where the style's button choice is compared with vbYesNo; any
        // other bits are not checked.
        QCOMPARE(fixture.dialogs.messages[0].style & 0x0F, int(vbYesNo));
        QCOMPARE(Stored(fixture.folder).isEmpty(), deleted);
        // With No, the record stays and is still shown.
        QCOMPARE(Position(window), QString(deleted ? "0 / No records" : "1 / 1"));
    }

    // Each product shows its own records; changing the product, Close and the
    // close box all keep the shown record's edits.
    void edits_kept_on_product_change_and_close()
    {
        Two_Products fixture;
        Database db = fixture.folder.Db();
        db.Execute("INSERT INTO Inventory (Product_ID, Make) VALUES (?, 'Ford A')", {fixture.ford});
        db.Execute("INSERT INTO Inventory (Product_ID, Make) VALUES (?, 'Jeep A')", {fixture.jeep});
        db.Execute("INSERT INTO Inventory (Product_ID, Make) VALUES (?, 'Jeep B')", {fixture.jeep});
        // Reads a record's Make by ID. In the fresh database the IDs 1, 2 and 3 follow the inserts
        // above.
        const auto make_of = [&](int id) {
            return db.Scalar("SELECT Make FROM Inventory WHERE ID = ?", {id}).toString();
        };
        {
            frmInventoryListing window;
            window.show();
            QCOMPARE(Box(window, "Make")->text(), QString("Ford A"));
            Type_Into(Box(window, "Make"), "Ford A1");
            auto* products = Control<QComboBox>(&window, "lstProducts");
            products->setFocus();
            // The arrow key changes the product, which first stores the shown Ford record; record
            // 1 already reads "Ford A1" right after.
            QTest::keyClick(products, Qt::Key_Down);   // to "Jeep"
            QCOMPARE(products->currentText(), QString("Jeep"));
            QCOMPARE(make_of(1), QString("Ford A1"));
            // Jeep has two records and the first one, "Jeep A", is shown.
            QCOMPARE(Position(window), QString("2 / 1"));
            QCOMPARE(Box(window, "Make")->text(), QString("Jeep A"));
            window.Next_Click();
            Type_Into(Box(window, "Make"), "Jeep B1");
            // The Close button stores the Jeep B edit (ID 3) before hiding the window.
            QTest::mouseClick(Control<QPushButton>(&window, "Close_Inventory"), Qt::LeftButton);
            QVERIFY(!window.isVisible());
            QCOMPARE(make_of(3), QString("Jeep B1"));
        }
        {
            // A new window opens on Ford, the first product in the list. Closing it through its
            // close event also stores the edit.
            frmInventoryListing window;
            window.show();
            Type_Into(Box(window, "Make"), "Ford A2");
            window.close();
            QCOMPARE(make_of(1), QString("Ford A2"));
        }
        QVERIFY(fixture.dialogs.messages.isEmpty());
    }

    void refused_save_keeps_the_window_open_data()
    {
        QTest::addColumn<QString>("closed_by");
        QTest::newRow("close box") << "close box";
        QTest::newRow("Close") << "Close";
        QTest::newRow("Escape") << "Escape";
    }

    // Closing does not lose the shown record's edits when they cannot be
    // written: the window stays open with them.
    void refused_save_keeps_the_window_open()
    {
        QFETCH(QString, closed_by);
        Two_Products fixture;
        Database db = fixture.folder.Db();
        db.Execute("INSERT INTO Inventory (Product_ID, Make) VALUES (?, 'Ford A')", {fixture.ford});
        frmInventoryListing window;
        window.show();
        // Waits for the window to be on screen, so the close and Escape below reach a mapped
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLineEdit* make = Box(window, "Make");
        Type_Into(make, "Ford A1");
        // Escape is sent to the Make box; the window takes it as a close.
        const auto close = [&] {
            if (closed_by == "close box")
                window.close();
            else if (closed_by == "Close")
                QTest::mouseClick(Control<QPushButton>(&window, "Close_Inventory"), Qt::LeftButton);
            else
                QTest::keyClick(make, Qt::Key_Escape);
        };
        // The trigger aborts every UPDATE on Inventory, so the save made on close fails with the
        // error text "read only".
        db.Execute("CREATE TRIGGER refuse BEFORE UPDATE ON Inventory BEGIN SELECT RAISE(ABORT, 'read only'); END");
        close();
        QCOMPARE(fixture.dialogs.messages.size(), 1);
        QVERIFY(fixture.dialogs.messages[0].text.startsWith("Error on saving the inventory item: "));
        // The failed save keeps the window open and the typed text in the box, with one message
        // that starts with the saving error.
        QVERIFY(window.isVisible());
        QCOMPARE(make->text(), QString("Ford A1"));

        // With the trigger dropped, the same way of closing stores the edit and hides the window,
        // with no new message.
        db.Execute("DROP TRIGGER refuse");
        close();
        QVERIFY(!window.isVisible());
        QCOMPARE(db.Scalar("SELECT Make FROM Inventory").toString(), QString("Ford A1"));
        QCOMPARE(fixture.dialogs.messages.size(), 1);
    }

    // When the shown record cannot be written, the product stays: the list
    // names the product of the record still shown, and "Add Item" adds to it.
    void refused_save_keeps_the_product()
    {
        Two_Products fixture;
        Database db = fixture.folder.Db();
        db.Execute("INSERT INTO Inventory (Product_ID, Make) VALUES (?, 'Ford A')", {fixture.ford});
        db.Execute("INSERT INTO Inventory (Product_ID, Make) VALUES (?, 'Jeep A')", {fixture.jeep});
        frmInventoryListing window;
        window.show();
        auto* products = Control<QComboBox>(&window, "lstProducts");
        QCOMPARE(products->currentText(), QString("Ford"));
        Type_Into(Box(window, "Make"), "Ford A1");
        // The trigger is created after the typing, so only the save made on the product change
        // fails.
        db.Execute("CREATE TRIGGER refuse BEFORE UPDATE ON Inventory BEGIN SELECT RAISE(ABORT, 'read only'); END");
        products->setFocus();
        QTest::keyClick(products, Qt::Key_Down);   // to "Jeep"
        QCOMPARE(fixture.dialogs.messages.size(), 1);
        QVERIFY(fixture.dialogs.messages[0].text.startsWith("Error on saving the inventory item: "));
        // The list goes back to Ford, and the Ford record stays shown with its edit at "1 / 1".
        QCOMPARE(products->currentText(), QString("Ford"));
        QCOMPARE(Box(window, "Make")->text(), QString("Ford A1"));
        QCOMPARE(Position(window), QString("1 / 1"));

        db.Execute("DROP TRIGGER refuse");
        // Add Item first stores the shown record, now allowed, then adds a second Ford record and
        // shows it at "2 / 2".
        window.Add_Item_Click();
        QCOMPARE(db.Scalar("SELECT count(*) FROM Inventory WHERE Product_ID = ?", {fixture.ford}).toInt(), 2);
        QCOMPARE(db.Scalar("SELECT Make FROM Inventory WHERE ID = 1").toString(), QString("Ford A1"));
        QCOMPARE(Position(window), QString("2 / 2"));
        // Once the record is written, the product changes.
        QTest::keyClick(products, Qt::Key_Down);
        QCOMPARE(products->currentText(), QString("Jeep"));
        QCOMPARE(Box(window, "Make")->text(), QString("Jeep A"));
        QCOMPARE(fixture.dialogs.messages.size(), 1);
    }

    // The catalog renames a product while the window is open: the product
    // keeps its records, under its new name.
    void a_product_renamed_in_the_catalog_keeps_its_records()
    {
        Two_Products fixture;
        Database db = fixture.folder.Db();
        db.Execute("INSERT INTO Inventory (Product_ID, Make) VALUES (?, 'Ford A')", {fixture.ford});
        frmInventoryListing window;
        window.show();
        auto* products = Control<QComboBox>(&window, "lstProducts");
        QCOMPARE(products->currentText(), QString("Ford"));

        // A separate catalog model on the same database. Its row 0 is Ford, and renaming it there
        // changes the window's list text at once.
        Product_Catalog_Model catalog;
        QVERIFY(catalog.Reload());
        QCOMPARE(catalog.index(0, Product_Catalog_Model::Product).data().toString(), QString("Ford"));
        QVERIFY(catalog.setData(catalog.index(0, Product_Catalog_Model::Product), "Ford Motor"));
        QCOMPARE(products->itemText(0), QString("Ford Motor"));

        // Away to the other product and back, as the user picks them.
        products->setFocus();
        QTest::keyClick(products, Qt::Key_Down);
        QCOMPARE(products->currentText(), QString("Jeep"));
        QCOMPARE(Position(window), QString("0 / No records"));
        QTest::keyClick(products, Qt::Key_Up);
        QCOMPARE(products->currentText(), QString("Ford Motor"));
        QCOMPARE(Position(window), QString("1 / 1"));
        QCOMPARE(Box(window, "Make")->text(), QString("Ford A"));
        QVERIFY(Control<QPushButton>(&window, "Add_Item")->isEnabled());
        // The new record is counted under fixture.ford, the ID Ford had before the rename.
        window.Add_Item_Click();
        QCOMPARE(db.Scalar("SELECT count(*) FROM Inventory WHERE Product_ID = ?", {fixture.ford}).toInt(), 2);
        QVERIFY(fixture.dialogs.messages.isEmpty());
    }

    // The catalog deletes the chosen product (it has no records) while the
    // window is open: Add Item stores nothing no window could show, says
    // why, and the list shows the catalog's products.
    void add_item_under_a_product_deleted_meanwhile_is_refused()
    {
        Two_Products fixture;
        frmInventoryListing window;
        window.show();
        auto* products = Control<QComboBox>(&window, "lstProducts");
        QCOMPARE(products->currentText(), QString("Ford"));
        Product_Catalog_Model catalog;
        QVERIFY(catalog.Reload());
        // OK answers the catalog's own delete message, the first of the two texts checked below;
        // the second is the window's refusal.
        fixture.dialogs.answers << vbOK;
        QVERIFY(catalog.Delete_Product(0));
        // Add under Ford, now deleted, stores no record, says so, and reloads the list, which
        // keeps only Jeep and selects it.
        QTest::mouseClick(Control<QPushButton>(&window, "Add_Item"), Qt::LeftButton);
        QVERIFY(Stored(fixture.folder).isEmpty());
        QCOMPARE(fixture.dialogs.Texts().size(), 2);
        QVERIFY(fixture.dialogs.Texts()[1].startsWith("This product has been deleted from the catalog; no item "
                                                     "was added."));
        QCOMPARE(products->count(), 1);
        QCOMPARE(products->currentText(), QString("Jeep"));
        // The product left is the one added to.
        window.Add_Item_Click();
        QCOMPARE(fixture.folder.Db().Scalar("SELECT Product_ID FROM Inventory").toLongLong(), fixture.jeep);
    }
};

WINDOW_TEST_MAIN(tst_inventory_listing)
#include "tst_inventory_listing.moc"
