// The administration a user does through the main window: a quote of two
// catalog products, built from the contact toolbar's Quote button, sent from
// the composer through the mail client to a real SMTP server; and a log-in
// password set in the settings window, asked at the next start.

#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "planning/Administration_Windows.h"
#include "planning/frmPassword.h"
#include "planning/frmProductCatalogQuote.h"
#include "planning/pages/Product_Catalog_Model.h"
#include "tests/mainwindow/Main_Window_Test_Support.h"
#include "tests/planning/Planning_Test_Support.h"
#include "tests/support/Msmtp_Sendmail.h"
#include "tests/support/Smtp_Test_Server.h"
#include "tests/support/Window_Test_Main.h"

namespace G = GlobalVariables;

namespace {

// The exact wording of the composer's question. The test compares the dialog texts to it, so it
// has to match the program's text word for word.
const QString Replace_Question =
    "The e-mail composer holds an e-mail that has not been sent. Replace it with the quote?";

// Ann's contact, three priced products, the product quote template and a default sender. `ann`
// holds the ID that Insert returns, which the contact fields and the history query are checked
// against.
struct Quote_User : Window_With_Mail_Store {
    qint64 ann = 0;

    Quote_User()
    {
        Database db = s.Db();
        ann = db.Insert("INSERT INTO Contacts (FirstName, LastName, Email, City) "
                        "VALUES ('Ann', 'Lee', 'ann@example.com', 'Leeds')");
        db.Execute("INSERT INTO Products (Product, Price) VALUES ('A', 10), ('B', 1234.5), ('C', 99)");
        // With these fields the build gives the subject "Your quote, Ann", an intro of "Dear Ann",
        // one "[Catalog_Product] [Price]" line per ticked product with "----" between the parts,
        // and the disclaimer last.
        db.Execute("UPDATE QuotesTemplates SET Subject = 'Your quote, [Firstname]', Intro_Message = 'Dear [Firstname]', "
                   "Message_Delimiter = '----', Quote_Template = '[Catalog_Product] [Price]', "
                   "Disclaimer = 'Prices may change' WHERE Quote_Type = 'Product'");
        db.Execute("UPDATE Settings SET DefaultEmailAddress = 'sales@dealer.example', DefaultEmailName = 'Sales'");
    }
    // The quote window is reached through a free function rather than owned by the fixture, so the
    // fixture deletes it when it ends.
    ~Quote_User() { delete Product_Catalog_Quote_Window(); }

    QTableView* Grid() { return Control<QTableView>(Product_Catalog_Quote_Window(), "QuoteGrid"); }
    // Searches the grid's model by the text in the Product column. It returns -1 when no row
    // matches, and index() then turns that into an invalid index.
    int Row_Of(const QString& product)
    {
        QAbstractItemModel* model = Grid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, Product_Catalog_Model::Product).data().toString() == product)
                return row;
        return -1;
    }
    // Space on its tick, then its order typed into the cell.
    void Tick_With_Order(const QString& product, const QString& order)
    {
        // The grid needs focus for the simulated keys to reach it.
        QTableView* grid = Grid();
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(Row_Of(product), Product_Catalog_Model::Selected));
        // Space on the Selected cell toggles the product's tick.
        QTest::keyClick(grid, Qt::Key_Space);
        grid->setCurrentIndex(grid->model()->index(Row_Of(product), Product_Catalog_Model::Order));
        // Typing into the view opens the Order cell's editor, which takes focus. Return goes to
        // that editor so the order is committed to the model.
        QTest::keyClicks(grid, order);
        QTest::keyClick(grid->focusWidget(), Qt::Key_Return);
    }
};

// Shows the page of the settings dialog that holds the box, as a tab click does.
void Show_Page_Of(QWidget* dialog, QWidget* box)
{
    // The tab whose page holds the box becomes current. If no page holds it, the current tab stays
    // as it was.
    auto* tabs = Control<QTabWidget>(dialog, "TabStrip1");
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->widget(i)->isAncestorOf(box))
            tabs->setCurrentIndex(i);
}

} // namespace

class tst_administration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void a_quote_of_two_catalog_products_reaches_the_server()
    {
        Smtp_Test_Server server;
        QVERIFY(server.Started());
        // The mail client's sendmail is pointed at the test server's port, so the outbox's send
        // reaches the server.
        Msmtp_Sendmail sendmail(server.Port());
        Quote_User f;
        f.Start();
        QCOMPARE(f.C<QLineEdit>("txtContact_ID")->text(), QString::number(f.ann));

        Click_Button_On_Screen(f.w, "ToolContactActions", "Quote");
        frmProductCatalogQuote* quote = Product_Catalog_Quote_Window();
        QVERIFY(quote && quote->isVisible());
        QCOMPARE(Control<QLineEdit>(quote, "txtContactID")->text(), QString::number(f.ann));
        // B is ticked before A, yet the built text lists A first, so the quote follows the grid's
        // order, not the order of the ticks.
        f.Tick_With_Order("B", "2");
        f.Tick_With_Order("A", "1");

        // An edit of the contact typed meanwhile in the main window is saved first.
        Type_Into(f.C<QLineEdit>("txtCity"), "York");
        Click_Button_On_Screen(quote, "ToolCreateQuote", "createquote");
        // The contact edit is stored before the quote is built, so the quote's create saves the
        // main window's pending edit.
        QCOMPARE(f.s.Db().Scalar("SELECT City FROM Contacts WHERE ID = ?", {f.ann}).toString(), QString("York"));
        QCOMPARE(f.w->Current_Detail_Frame(), Frame(f.w, "frameEmailOutView"));
        auto* message = f.C<QTextEdit>("txtFrameEmailOutMessage");
        // Price 10 becomes "$10.00" and 1234.5 becomes "$1,234.50".
        const QString quote_text = "Dear Ann\n\n----\nA $10.00\n----\nB $1,234.50\n----\nPrices may change";
        QCOMPARE(message->toPlainText(), quote_text);
        QCOMPARE(f.C<QLineEdit>("txtFrameEmailOutViewType")->text(), QString("Sent Quote"));
        QCOMPARE(f.C<QLineEdit>("txtFrameEmailOutViewProduct")->text(), QString(", A, B"));
        QCOMPARE(f.C<QLineEdit>("txtFrameEmailOutSubject")->text(), QString("Your quote, Ann"));
        // For a quote the composer hides its template list.
        QVERIFY(!f.C<QComboBox>("lstSendEmailTemplate")->isVisible());

        // The user adds a line; a second build asks before it replaces the e-mail.
        message->setFocus();
        QTest::keyClick(message, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(message, " Call me.");
        // The answers are taken in order: No keeps the user's edited e-mail, and the Yes queued
        // later lets the rebuild replace it.
        f.s.dialogs.answers << vbNo;
        Click_Button_On_Screen(quote, "ToolCreateQuote", "createquote");
        QCOMPARE(f.s.dialogs.Texts(), QStringList({Replace_Question}));
        QCOMPARE(message->toPlainText(), quote_text + " Call me.");
        f.s.dialogs.answers << vbYes;
        Click_Button_On_Screen(quote, "ToolCreateQuote", "createquote");
        QCOMPARE(f.s.dialogs.Texts(), QStringList({Replace_Question, Replace_Question}));
        QCOMPARE(message->toPlainText(), quote_text);
        QTest::keyClick(message, Qt::Key_End, Qt::ControlModifier);
        // The user's line is typed again after the rebuild, so the sent body carries it.
        QTest::keyClicks(message, " Call me.");

        // Send posts it; the outbox tab's mail-client sender sends it.
        Click_Button_On_Screen(f.w, "ToolEmailComposer", "SendEmail");
        const QSqlRecord posted = f.s.Db().Select_First("SELECT * FROM Outbox");
        // The composer showed "Sent Quote", yet the posting is stored as "Email Out".
        QCOMPARE(posted.value("Out_Event_Type").toString(), QString("Email Out"));
        QCOMPARE(posted.value("Product_Name").toString(), QString(", A, B"));
        // Tab 4 holds the outbox list.
        Click_Tab_On_Screen(f.w, 4);
        QCOMPARE(f.C<List_View>("ListOutbox")->Row_Count(), 1);
        Click_Button_On_Screen(f.w, "ToolOutboxAll", "MapiSend");
        // Delivery through sendmail happens outside the test's call, so the count is polled until
        // it arrives.
        QTRY_COMPARE(server.Messages().size(), 1);
        const Received_Mail mail = server.Messages().first();
        QCOMPARE(mail.to, QStringList({"ann@example.com"}));
        QVERIFY(mail.data.contains("Subject: Your quote, Ann"));
        // The body starts after the first blank line of the raw message, and its CRLFs are turned
        // into newlines to match the composer's text.
        QByteArray body = mail.data.mid(mail.data.indexOf("\r\n\r\n") + 4);
        body.replace("\r\n", "\n");
        QVERIFY2(body.contains("Dear Ann\n\n----\nA $10.00\n----\nB $1,234.50\n----\nPrices may change Call me."),
                 body.constData());

        const QList<QSqlRecord> history = f.s.Db().Select("SELECT * FROM Eventhistory WHERE ContactID = ?", {f.ann});
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].value("Event_Type").toString(), QString("Email Out"));
        QCOMPARE(history[0].value("EventSubject").toString(), QString("Your quote, Ann"));
        QCOMPARE(history[0].value("Event_Product").toString(), QString(", A, B"));
        QCOMPARE(f.s.Db().Scalar("SELECT count(*) FROM Outbox").toInt(), 0);
        // The two messages are the two replace questions; sending added none.
        QCOMPARE(f.s.dialogs.messages.size(), 2);
    }

    void a_password_applied_in_the_settings_is_asked_at_the_next_start()
    {
        Window_With_Mail_Store f;
        f.Start();
        bool applied = false;
        // The handler fills in the settings dialog while it is modal. The trigger below returns
        // only after CloseSettings, so `applied` is set before it is checked.
        When_Modal_Shown([&](QWidget* dialog) {
            auto* fresh = Control<QLineEdit>(dialog, "txtNewPassword");
            Show_Page_Of(dialog, fresh);
            QTest::keyClicks(fresh, "Secret");
            QTest::keyClicks(Control<QLineEdit>(dialog, "txtRetype_Password"), "Secret");
            QTest::mouseClick(Control<QPushButton>(dialog, "Apply_Changes"), Qt::LeftButton);
            // The confirmation has to be shown by Apply, before the dialog closes.
            applied = f.s.dialogs.Shown("The new password has been successfully entered.");
            QTest::mouseClick(Control<QPushButton>(dialog, "CloseSettings"), Qt::LeftButton);
        });
        Control<QAction>(f.w, "Setup_Furrowline_Settings")->trigger();
        QVERIFY(applied);
        const QString stored = f.s.Db().Scalar("SELECT Furrowline_Password FROM Settings").toString();
        // Some value is stored, but never the plain text.
        QVERIFY(!stored.isEmpty() && !stored.contains("Secret"));
        // The first window goes before the second starts on the same store.
        f.s.window.reset();

        // The next start: a wrong password is refused, the right one lets the user in.
        QStringList asked;
        frmContactSystem second;
        When_Modal_Shown([&](QWidget* modal) {
            auto* dialog = qobject_cast<frmPassword*>(modal);
            QVERIFY(dialog);
            asked << dialog->objectName();
            auto* password = Control<QLineEdit>(dialog, "txtPassword");
            // The wrong case is tried first: it draws the invalid message and the dialog stays
            // open for the right one, which lets the start go on.
            for (const char* typed : {"secret", "Secret"}) {
                password->setText(typed);
                Control<QPushButton>(dialog, "OK")->click();
            }
        });
        // Cleared so that only this start's messages are counted.
        f.s.dialogs.messages.clear();
        QVERIFY(second.Start_Up());
        // A single password dialog was shown, and the refusal did not open a new one.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(f.s.dialogs.Texts().count("The entered password is invalid."), 1);
        QVERIFY(G::Password_Dialog_Answered);
        QVERIFY(second.isVisible());
    }
};

WINDOW_TEST_MAIN(tst_administration)
#include "tst_administration.moc"
