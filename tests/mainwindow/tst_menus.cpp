// The menu entries that open the planning and administration windows, and
// what the main window does for the planning window in return.

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

#include "mainwindow/dialogs/frmHelpBrowser.h"
#include "mainwindow/frmContactSystem.h"
#include "mainwindow/Shown_Contact.h"
#include "planning/frmPlanning.h"
#include "planning/pages/Product_Catalog_Model.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Tests for the main window's menu entries. A data-driven test checks that each entry sits in its
// menu under its caption, is enabled, and opens its window or dialog once: a second choice brings
// back the same window. Other tests open the help pages shipped with the program and rename a
// product in the planning window, which the main window's shown contact and contact list pick up.
// Top_Level finds the open window a menu entry produced by its object name. Each test starts its
// own window through Started_Window, and the planning test seeds the database before Start so the
// window loads those rows.
QWidget* Top_Level(const QString& name)
{
    // Only visible widgets count, so a window that has been closed is not found; the result is
    // nullptr when none matches.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

class tst_menus : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each entry stands in its menu under its caption, enabled, and opens its
    // window; a second choice shows the same window again.
    void entries_open_their_windows_once()
    {
        QFETCH(QString, entry);
        QFETCH(QString, caption);
        QFETCH(QString, menu);
        QFETCH(QString, window_name);
        QFETCH(bool, modal);
        Started_Window s;
        frmContactSystem& w = s.Start();
        QAction* action = Control<QAction>(&w, qPrintable(entry));
        // Accelerator ampersands are removed before the caption is compared.
        QCOMPARE(action->text().remove('&'), caption);
        // An empty menu name means the entry sits on the menu bar itself.
        const QList<QAction*> in = menu.isEmpty() ? w.menuBar()->actions()
                                                  : Control<QMenu>(&w, qPrintable(menu))->actions();
        QVERIFY(in.contains(action));
        QVERIFY(action->isEnabled() && action->isVisible());
        // The handler given to When_Modal_Shown records each dialog's name and closes it so the
        // trigger can return; two rounds show that a second choice opens the dialog again.
        if (modal) {
            QStringList shown;
            for (int i = 0; i < 2; ++i) {
                When_Modal_Shown([&](QWidget* dialog) {
                    shown << dialog->objectName();
                    dialog->close();
                });
                action->trigger();
            }
            QCOMPARE(shown, QStringList(2, window_name));
            return;
        }
        action->trigger();
        QWidget* opened = Top_Level(window_name);
        QVERIFY(opened);
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        // Placed whole on the screen, whatever its size.
        const QRect area = opened->screen()->availableGeometry();
        QVERIFY2(area.contains(opened->frameGeometry()), qPrintable(window_name));
        action->trigger();
        // The second trigger must bring back the same widget, not open a new window.
        QCOMPARE(Top_Level(window_name), opened);
        opened->close();
        // After the planning window closes, the test waits until Planning_Window no longer returns
        // it.
        if (window_name == "frmPlanning")
            QTRY_VERIFY(!Planning_Window());
    }
    void entries_open_their_windows_once_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("menu");         // empty: the menu bar itself
        QTest::addColumn<QString>("window_name");
        QTest::addColumn<bool>("modal");
        // Only the settings entry opens a modal dialog; every other entry opens a window that
        // stays open.
        QTest::newRow("settings") << "Setup_Furrowline_Settings" << "General Brackenlead Settings" << "mnuFile"
                                  << "frmSetupForm" << true;
        QTest::newRow("planning") << "mnuPlanning" << "Planning" << "" << "frmPlanning" << false;
        QTest::newRow("statistics") << "mnuViewStats" << "Email Stats" << "mnuReports" << "StatsViewer" << false;
        QTest::newRow("junk e-mails") << "mnuJunkEmails" << "Junk E-mails Edit/View" << "mnuReports"
                                      << "frmJunkEmails" << false;
        QTest::newRow("junk names") << "mnuJunkNames" << "Junk Names Edit/View" << "mnuReports" << "frmJunkNames"
                                    << false;
        QTest::newRow("inventory") << "mnuInventoryListing" << "Inventory Listing" << "mnuReports"
                                   << "frmInventoryListing" << false;
    }

    // The help pages ship with the program: each page the index links to opens
    // in the help window itself, and leads back to the index.
    void help_browser_shows_the_shipped_pages()
    {
        Started_Window s;
        frmContactSystem& w = s.Start();
        Control<QAction>(&w, "mnuHelp_Browser")->trigger();
        auto* help = qobject_cast<frmHelpBrowser*>(Top_Level("frmHelpBrowser"));
        QVERIFY(help);
        auto* browser = Control<QTextBrowser>(help, "WebBrowser1");
        QCOMPARE(browser->source(), Help_Page_Url("index.htm"));
        QCOMPARE(browser->documentTitle(), QString("Brackenlead Help"));
        const QMap<QString, QString> titles = {{"database.htm", "Choosing the database"},
                                               {"maildir.htm", "Setting up the mail store"},
                                               {"smtp.htm", "Sending e-mail by SMTP"},
                                               {"lead_sources.htm", "Lead sources"},
                                               {"miss_mdac.htm", "The settings cannot be loaded"}};
        QStringList linked;
        // Every fragment of every block is checked, so links are gathered in document order.
        for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor())
                    linked << it.fragment().charFormat().anchorHref();
        QCOMPARE(linked, QStringList({"database.htm", "maildir.htm", "smtp.htm", "lead_sources.htm",
                                      "miss_mdac.htm"}));
        for (const QString& page : linked) {
            // Each link is followed starting from the index page, reached through HelpIndex.
            Control<QPushButton>(help, "HelpIndex")->click();
            QCOMPARE(browser->source(), Help_Page_Url("index.htm"));
            // As a click on the link does.
            browser->setSource(browser->source().resolved(QUrl(page)));
            QCOMPARE(browser->source(), Help_Page_Url(page));
            // Each page's title is compared, and its text must begin with that title.
            QCOMPARE(browser->documentTitle(), titles.value(page));
            QVERIFY2(browser->toPlainText().startsWith(titles.value(page)), qPrintable(page));
            // What an FTP lead source asks for, as its editor has it.
            if (page == "lead_sources.htm")
                QVERIFY(browser->toPlainText().simplified().contains(
                    "FTP server (with the server, the user name and the password)"));
            // After following a link, HelpBack is enabled so the user can go back.
            QVERIFY(Control<QPushButton>(help, "HelpBack")->isEnabled());
        }
        Control<QPushButton>(help, "CloseHelp")->click();
        QVERIFY(!help->isVisible());
    }

    void a_product_renamed_in_planning_shows_in_the_shown_contact()
    {
        Started_Window s;
        Database db = s.Db();
        // The product and contact are inserted before Start, so the window loads them.
        db.Execute("INSERT INTO Products (Product) VALUES ('Civic')");
        const qint64 id = db.Insert("INSERT INTO Contacts (FirstName, LastName, Product) VALUES ('Ann', 'Cole', 'Civic')");
        frmContactSystem& w = s.Start();
        w.Contact_On_Display->Show_Current_Contact_Record(id);
        QCOMPARE(Control<QComboBox>(&w, "lstProduct")->currentText(), QString("Civic"));

        Control<QAction>(&w, "mnuPlanning")->trigger();
        frmPlanning* planning = Planning_Window();
        QVERIFY(planning && planning->isVisible());
        // Tab index 1 is clicked first on the outer strip, then on the product strip, to reach the
        // product grid.
        for (const char* strip : {"TabStrip1", "TabProducts"}) {
            QTabBar* bar = Control<QTabBar>(planning, strip);
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
        }
        QAbstractItemModel* model = Control<QTableView>(planning, "ProductGrid")->model();
        int row = -1;
        // Rows are searched by the Product column; the last row named Civic is the one kept.
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, Product_Catalog_Model::Product).data().toString() == "Civic")
                row = r;
        QVERIFY(row >= 0);
        // Renaming the product in the grid's model must show at once in the main window.
        QVERIFY(model->setData(model->index(row, Product_Catalog_Model::Product), "Accord"));

        QCOMPARE(Control<QComboBox>(&w, "lstProduct")->currentText(), QString("Accord"));
        QVERIFY(Control<QComboBox>(&w, "lstProduct")->findText("Accord") >= 0);
        // The renamed product does not mark the shown contact as modified.
        QVERIFY(!w.Contact_On_Display->Modified());
        // The contact list finds the row by "key" plus the contact ID, and column 4 holds the
        // product.
        QCOMPARE(Control<List_View>(&w, "ListContacts")->Find_Key("key" + QString::number(id))->text(4),
                 QString("Accord"));

        // Closing the main window closes the planning window with it.
        w.close();
        // The planning window must be gone or hidden after the main window closes.
        QTRY_VERIFY(!Planning_Window() || !Planning_Window()->isVisible());
    }
};

WINDOW_TEST_MAIN(tst_menus)
#include "tst_menus.moc"
