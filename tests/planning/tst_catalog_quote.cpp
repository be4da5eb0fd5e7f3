// The catalog quote window: products ticked and ordered in its grid, the quote
// built from the product quote template for one contact and handed to the
// main window's composer; what it refuses and what it leaves unmerged.

#include <QtTest>

#include "core/Main_Window_Planning.h"
#include "planning/Administration_Windows.h"
#include "planning/frmProductCatalogQuote.h"
#include "planning/pages/Product_Catalog_Model.h"
#include "tests/planning/Planning_Test_Support.h"
#include "widgets/Key_Toolbar.h"
#include "tests/support/Window_Test_Main.h"

namespace {

const QString No_Products = "There are no products selected!";

struct Composer_Stand_In : Main_Window_Planning {
    Composer_Stand_In() { Register_Planning_Main_Window(this); }
    ~Composer_Stand_In() override { Register_Planning_Main_Window(nullptr); }
    bool Show_Quote_In_Composer(const Quote_Email& Quote) override
    {
        quotes << Quote;
        return true;
    }
    QList<Quote_Email> quotes;
};

// The row of the product in a grid's model (the quote's or the catalog's); -1 when none.
int Row_Of(const QAbstractItemModel* model, const QString& product)
{
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, Product_Catalog_Model::Product).data().toString() == product)
            return row;
    return -1;
}

struct Quote_Fixture : Planning_Fixture {
    Composer_Stand_In composer;
    qint64 ann = 0;

    Quote_Fixture()
    {
        db.Execute("UPDATE QuotesTemplates SET Subject = 'Quote for [Firstname] at [Price]', "
                   "Intro_Message = 'Dear [Firstname] [Price]', Message_Delimiter = '----', "
                   "Quote_Template = '[Catalog_Product] [Price]', Disclaimer = 'Prices may change' "
                   "WHERE Quote_Type = 'Product'");
        db.Execute("INSERT INTO Products (Product, Price, Selected, \"Order\") VALUES "
                   "('A', 10, 'Yes', 5), ('B', 1234.5, 'No', 0), ('C', 99, 'Yes', 1)");
        ann = db.Insert("INSERT INTO Contacts (FirstName, LastName, Email) VALUES ('Ann', 'Lee', 'ann@example.com')");
    }
    ~Quote_Fixture()
    {
        if (frmProductCatalogQuote* window = Product_Catalog_Quote_Window())
            delete window;
    }

    frmProductCatalogQuote* Open(qint64 contact)
    {
        Show_Product_Catalog_Quote(contact);
        frmProductCatalogQuote* window = Product_Catalog_Quote_Window();
        if (window && !QTest::qWaitForWindowExposed(window))
            qWarning("the quote window was not shown");
        return window;
    }
    QTableView* Grid() const { return Product_Catalog_Quote_Window()->findChild<QTableView*>("QuoteGrid"); }
    int Row_Of(const QString& product) const { return ::Row_Of(Grid()->model(), product); }
    // Space on the product's tick, as the user does it.
    void Tick(const QString& product)
    {
        QTableView* grid = Grid();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(Row_Of(product), Product_Catalog_Model::Selected));
        QTest::keyClick(grid, Qt::Key_Space);
    }
    // Types the order into its cell; Return is left to the caller.
    void Type_Order(const QString& product, const QString& order, bool commit = true)
    {
        QTableView* grid = Grid();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(Row_Of(product), Product_Catalog_Model::Order));
        QTest::keyClicks(grid, order.left(1));
        QTest::keyClicks(grid->focusWidget(), order.mid(1));
        if (commit)
            QTest::keyClick(grid->focusWidget(), Qt::Key_Return);
    }
    void Create_Quote()
    {
        auto* bar = Product_Catalog_Quote_Window()->findChild<Key_Toolbar*>("ToolCreateQuote");
        QWidget* button = bar->widgetForAction(bar->Button("createquote"));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
};

} // namespace

class tst_catalog_quote : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opening_unticks_every_product()
    {
        Quote_Fixture f;
        f.Open(f.ann);
        QCOMPARE(f.db.Scalar("SELECT count(*) FROM Products WHERE Selected = 'Yes' OR \"Order\" <> 0").toInt(), 0);
        QCOMPARE(Product_Catalog_Quote_Window()->findChild<QLineEdit*>("txtContactID")->text(), QString::number(f.ann));
        f.Create_Quote();
        QCOMPARE(f.dialogs.Texts(), QStringList({No_Products}));
        QVERIFY(f.composer.quotes.isEmpty());
    }

    // The worked example: A at 10 ordered 1, B at 1234.5 ordered 2, C not ticked.
    void the_quote_of_two_products_in_their_order()
    {
        Quote_Fixture f;
        f.Open(f.ann);
        f.Tick("B");
        f.Type_Order("B", "2");
        f.Tick("A");
        // A's order still being typed counts too.
        f.Type_Order("A", "1", false);
        f.Create_Quote();
        QVERIFY(f.dialogs.messages.isEmpty());
        QCOMPARE(f.composer.quotes.size(), 1);
        const Quote_Email quote = f.composer.quotes.first();
        QCOMPARE(quote.Contact_ID, f.ann);
        QCOMPARE(quote.Name, QString("Ann Lee"));
        QCOMPARE(quote.Address, QString("ann@example.com"));
        // Catalog placeholders are merged in the product sections only.
        QCOMPARE(quote.Subject, QString("Quote for Ann at [Price]"));
        QCOMPARE(quote.Message.split("\r\n"), QStringList({"Dear Ann [Price]", "", "----", "A $10.00", "----",
                                                           "B $1,234.50", "----", "Prices may change"}));
        QCOMPARE(quote.Products, QString(", A, B"));
        QCOMPARE(f.db.Scalar("SELECT group_concat(Product || \"Order\", ' ') FROM "
                             "(SELECT * FROM Products WHERE Selected = 'Yes' ORDER BY Product)")
                     .toString(),
                 QString("A1 B2"));

        // The window stays with its selections; a second build gives the same quote.
        QVERIFY(Product_Catalog_Quote_Window()->isVisible());
        f.Create_Quote();
        QCOMPARE(f.composer.quotes.size(), 2);
        QCOMPARE(f.composer.quotes[1].Message, quote.Message);
    }

    void a_contact_without_a_first_name_gets_the_default_name()
    {
        Quote_Fixture f;
        Update_Settings([](Program_Settings& s) { s.DefaultContactName = "Valued Customer"; });
        const qint64 lee = f.db.Insert("INSERT INTO Contacts (LastName, Email) VALUES ('Lee', 'lee@example.com')");
        f.Open(lee);
        f.Tick("C");
        f.Create_Quote();
        QCOMPARE(f.composer.quotes.size(), 1);
        QCOMPARE(f.composer.quotes[0].Name, QString("Valued Customer"));
        QCOMPARE(f.composer.quotes[0].Address, QString("lee@example.com"));
        QCOMPARE(f.composer.quotes[0].Products, QString(", C"));
        // A null first name leaves its placeholder in the texts.
        QVERIFY(f.composer.quotes[0].Message.startsWith("Dear [Firstname] [Price]\r\n"));
        QCOMPARE(f.composer.quotes[0].Subject, QString("Quote for [Firstname] at [Price]"));
    }

    // A lead's name comes from outside: a token in it is the name, not a token.
    void a_contact_value_that_looks_like_a_catalog_token_stays_as_it_is()
    {
        Quote_Fixture f;
        f.db.Execute("UPDATE QuotesTemplates SET Quote_Template = '[Firstname]: [Catalog_Product] [Price]' "
                     "WHERE Quote_Type = 'Product'");
        const qint64 lead = f.db.Insert(
            "INSERT INTO Contacts (FirstName, LastName, Email) VALUES ('[Price]', '[Description]', 'x@example.com')");
        f.Open(lead);
        f.Tick("C");
        f.Create_Quote();
        QCOMPARE(f.composer.quotes.size(), 1);
        QCOMPARE(f.composer.quotes[0].Message.split("\r\n").value(3), QString("[Price]: C $99.00"));
        QCOMPARE(f.composer.quotes[0].Name, QString("[Price] [Description]"));
    }

    void a_second_quote_command_changes_the_contact_and_keeps_the_ticks()
    {
        Quote_Fixture f;
        const qint64 bob = f.db.Insert("INSERT INTO Contacts (FirstName, LastName, Email) VALUES ('Bob', 'Ray', 'b@x.org')");
        frmProductCatalogQuote* window = f.Open(f.ann);
        f.Tick("A");
        QCOMPARE(f.Open(bob), window);
        f.Create_Quote();
        QCOMPARE(f.composer.quotes.size(), 1);
        QCOMPARE(f.composer.quotes[0].Contact_ID, bob);
        QCOMPARE(f.composer.quotes[0].Products, QString(", A"));
    }

    // The catalog's grid changes the table while the quote window is open:
    // the quote holds what the quote's grid shows ticked, in its order and
    // under the names it shows, and nothing else.
    void the_quote_holds_what_its_grid_shows_ticked()
    {
        Quote_Fixture f;
        f.Open(f.ann);
        f.Tick("C");
        f.Tick("B");
        f.Type_Order("B", "1");
        Product_Catalog_Model catalog;
        QVERIFY(catalog.Reload());
        const auto set = [&](const QString& product, int column, const QString& value) {
            return catalog.setData(catalog.index(::Row_Of(&catalog, product), column), value);
        };
        QVERIFY(set("A", Product_Catalog_Model::Selected, "Yes"));
        QVERIFY(set("C", Product_Catalog_Model::Selected, "No"));
        QVERIFY(set("C", Product_Catalog_Model::Order, "9"));
        QVERIFY(set("B", Product_Catalog_Model::Product, "B2"));
        QCOMPARE(f.Grid()->model()->index(f.Row_Of("A"), Product_Catalog_Model::Selected).data(Qt::CheckStateRole),
                 QVariant(Qt::Unchecked));
        f.Create_Quote();
        QVERIFY(f.dialogs.messages.isEmpty());
        QCOMPARE(f.composer.quotes.size(), 1);
        QCOMPARE(f.composer.quotes[0].Products, QString(", C, B2"));
        QCOMPARE(f.composer.quotes[0].Message.split("\r\n").mid(2),
                 QStringList({"----", "C $99.00", "----", "B2 $1,234.50", "----", "Prices may change"}));
    }

    // The catalog changes a price and deletes a product while the quote
    // window is open: the quote takes the grid's ticks and order with the
    // catalog's values as they are now, and leaves the deleted product out;
    // the grid shows the same.
    void the_quote_takes_the_catalogs_values_as_they_are_now()
    {
        Quote_Fixture f;
        f.Open(f.ann);
        f.Tick("C");
        f.Tick("B");
        f.Type_Order("B", "1");
        f.Tick("A");
        Product_Catalog_Model catalog;
        QVERIFY(catalog.Reload());
        const auto row_of = [&](const QString& product) { return ::Row_Of(&catalog, product); };
        QVERIFY(catalog.setData(catalog.index(row_of("B"), Product_Catalog_Model::Price), "2000"));
        QVERIFY(catalog.setData(catalog.index(row_of("B"), Product_Catalog_Model::Order), "7"));
        f.dialogs.answers << vbOK;
        QVERIFY(catalog.Delete_Product(row_of("A")));
        // Another copy of the program changes a price: the quote reads it all the same.
        f.db.Execute("UPDATE Products SET Price = 120 WHERE Product = 'C'");
        f.dialogs.messages.clear();
        QCOMPARE(f.Row_Of("A"), -1);
        QCOMPARE(f.Grid()->model()->index(f.Row_Of("B"), Product_Catalog_Model::Price).data().toString(),
                 QString("2000.00"));
        QCOMPARE(f.Grid()->model()->index(f.Row_Of("B"), Product_Catalog_Model::Order).data().toString(),
                 QString("1"));
        f.Create_Quote();
        QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.Texts().join("\n")));
        QCOMPARE(f.composer.quotes.size(), 1);
        QCOMPARE(f.composer.quotes[0].Products, QString(", C, B"));
        QCOMPARE(f.composer.quotes[0].Message.split("\r\n").mid(2),
                 QStringList({"----", "C $120.00", "----", "B $2,000.00", "----", "Prices may change"}));

        // With every ticked product deleted, there is nothing to quote.
        for (const QString product : {"B", "C"}) {
            f.dialogs.answers << vbOK;
            QVERIFY(catalog.Delete_Product(row_of(product)));
        }
        f.dialogs.messages.clear();
        f.Create_Quote();
        QCOMPARE(f.dialogs.Texts(), QStringList({No_Products}));
        QCOMPARE(f.composer.quotes.size(), 1);
    }

    // A product added to the catalog while the quote window is open stands
    // in its grid, unticked, and can be quoted.
    void a_product_added_to_the_catalog_shows_in_the_open_quote()
    {
        Quote_Fixture f;
        f.Open(f.ann);
        Product_Catalog_Model catalog;
        QVERIFY(catalog.Reload());
        QVERIFY(catalog.setData(catalog.index(catalog.rowCount() - 1, Product_Catalog_Model::Product), "D"));
        QVERIFY(catalog.setData(catalog.index(::Row_Of(&catalog, "D"), Product_Catalog_Model::Price), "50"));
        QCOMPARE(f.Row_Of("D"), f.Grid()->model()->rowCount() - 1);
        QCOMPARE(f.Grid()->model()->index(f.Row_Of("D"), Product_Catalog_Model::Price).data().toString(),
                 QString("50.00"));
        QCOMPARE(f.Grid()->model()->index(f.Row_Of("D"), Product_Catalog_Model::Selected).data(Qt::CheckStateRole),
                 QVariant(Qt::Unchecked));
        f.Tick("D");
        f.Create_Quote();
        QCOMPARE(f.composer.quotes.size(), 1);
        QCOMPARE(f.composer.quotes[0].Products, QString(", D"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("the contact is gone") << "DELETE FROM Contacts"
                                             << "Problem with contact retrieveal. Contact Tech Support";
        QTest::newRow("no quote template")
            << "DELETE FROM QuotesTemplates"
            << "There is no Product quote template. Write it on the Quote Templates page of the Planning window.";
    }
    void refusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        Quote_Fixture f;
        f.Open(f.ann);
        f.Tick("A");
        f.db.Execute(change);
        f.Create_Quote();
        QCOMPARE(f.dialogs.Texts(), QStringList({message}));
        QVERIFY(f.composer.quotes.isEmpty());
    }

    void cancel_closes_the_window()
    {
        Quote_Fixture f;
        f.Open(f.ann);
        auto* bar = Product_Catalog_Quote_Window()->findChild<Key_Toolbar*>("ToolCreateQuote");
        bar->Button("Cancel")->trigger();
        QTRY_VERIFY(!Product_Catalog_Quote_Window());

        // Escape does the same, once no cell is being typed in.
        frmProductCatalogQuote* window = f.Open(f.ann);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTableView* grid = f.Grid();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(f.Row_Of("A"), Product_Catalog_Model::Order));
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(window->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!Product_Catalog_Quote_Window());
    }
};

WINDOW_TEST_MAIN(tst_catalog_quote)
#include "tst_catalog_quote.moc"
