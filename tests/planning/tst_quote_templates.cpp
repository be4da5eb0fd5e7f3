// The quote template page: what it shows of the product quote row, what its
// Save stores (the boxes as typed), the type typed before Save choosing the
// row, its spell check, and edits not saved yet while other pages are shown.

#include <QPlainTextEdit>
#include <QtTest>

#include "tests/planning/Planning_Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Boxes and Fields are parallel arrays: the box at index i is stored by Save into the column at
// index i, so one index in the data rows picks both, e.g. 2 pairs the delimiter box with
// Message_Delimiter.
const char* const Boxes[] = {"txtFrameQuoteTemplateEdit_Subject", "txtFrameQuoteTemplateEdit_Introduction",
                             "txtFrameQuoteTemplateEdit_Delimiter", "txtFrameQuoteTemplateEdit_Quote",
                             "txtFrameQuoteTemplateEdit_Disclaimer"};
const char* const Fields[] = {"Subject", "Intro_Message", "Message_Delimiter", "Quote_Template", "Disclaimer"};

// Gets its result from Find: the plain text of the QPlainTextEdit with that object name, or an
// empty string when Find yields null, so a box that is absent reads as empty.
QString Box_Text(Planning_Fixture& f, const char* name)
{
    if (auto* area = f.Find<QPlainTextEdit>(name))
        return area->toPlainText();
    return QString();
}

// Opens the planning window and clicks the second tab of the template strip. That tab is the quote
// template page every test after the first starts from.
void Open_Quote_Page(Planning_Fixture& f)
{
    f.Open();
    Click_Tab(f.Tabs("TabTemplateStrip"), 1);
}

QWidget* Box(Planning_Fixture& f, const char* name)
{
    return f.Find<QWidget>(name);
}

// Reads a box of either kind: a QLineEdit gives text(), anything else goes to Box_Text.
// qobject_cast of a null pointer is null, so a box that is absent also ends in Box_Text and reads
// as empty.
QString Shown(Planning_Fixture& f, const char* name)
{
    if (auto* line = qobject_cast<QLineEdit*>(Box(f, name)))
        return line->text();
    return Box_Text(f, name);
}

// Gets the Product row's five columns in Fields order and turns SQL NULL into the marker "<null>".
// This lets a NULL column and an empty string compare as different in the expected lists.
QStringList Stored(Database& db)
{
    const QSqlRecord row = db.Select_First("SELECT * FROM QuotesTemplates WHERE Quote_Type = 'Product'");
    QStringList values;
    for (const char* field : Fields)
        values << (row.value(field).isNull() ? QString("<null>") : row.value(field).toString());
    return values;
}

} // namespace

// Each slot builds its own Planning_Fixture and sets up the rows it needs before opening the
// window.
class tst_quote_templates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_page_shows_the_product_row();
    void save_stores_the_boxes_as_typed_data();
    void save_stores_the_boxes_as_typed();
    void a_typed_type_chooses_the_row_saved();
    void a_missing_row_is_made_by_save();
    void the_spell_check_works_on_the_box_last_in_use();
    void edits_not_saved_stay_while_other_pages_are_shown();
};

void tst_quote_templates::the_page_shows_the_product_row()
{
    Planning_Fixture f;
    // The UPDATE has no WHERE, so it sets every existing row. It gives the template a NULL quote
    // and an intro with a CR LF pair, so the page's handling of NULL and of stored line ends is
    // checked.
    f.db.Execute("UPDATE QuotesTemplates SET Subject = 'Quote for [Firstname]', Intro_Message = 'Dear [Firstname],"
                 "\r\nhere it is.', Message_Delimiter = '----', Quote_Template = NULL, Disclaimer = 'Prices may change'");
    // A Service row is present so the page must pick the Product row by type, not just any row.
    f.db.Execute("INSERT INTO QuotesTemplates (Quote_Type, Subject) VALUES ('Service', 'Not this one')");
    f.Open();
    QTabBar* strip = f.Tabs("TabTemplateStrip");
    QVERIFY(strip->isTabEnabled(1));
    // The edit frame stays hidden until its tab is clicked.
    QVERIFY(!Box(f, "frameQuoteTemplateEdit")->isVisible());
    Click_Tab(strip, 1);
    QVERIFY(Box(f, "frameQuoteTemplateEdit")->isVisible());
    QCOMPARE(Shown(f, "txtFrameQuoteTemplateEdit_Type"), QString("Product"));
    QCOMPARE(f.Find<QLabel>("txtFrameQuoteTemplateEdit_Heading")->text(),
             QString("Product Catalog Quote Template Edit"));
    const QString explanation = Box_Text(f, "txtFrameQuoteTemplateEdit_Fields_Explanation");
    // The explanation text is split at '\n' and must come to exactly six lines.
    QCOMPARE(explanation.split('\n').size(), 6);
    // Every token it names is one the merge replaces (they are compared with case).
    QVERIFY(explanation.contains("[Homephone], [Workphone]"));
    QVERIFY(explanation.endsWith("[Catalog_Product], [Part_Number], [Description], [Price]"));
    QCOMPARE(Shown(f, "txtFrameQuoteTemplateEdit_Subject"), QString("Quote for [Firstname]"));
    // The stored "\r\n" is shown as a single "\n".
    QCOMPARE(Shown(f, "txtFrameQuoteTemplateEdit_Introduction"), QString("Dear [Firstname],\nhere it is."));
    QCOMPARE(Shown(f, "txtFrameQuoteTemplateEdit_Delimiter"), QString("----"));
    // The NULL Quote_Template column is shown as an empty box.
    QCOMPARE(Shown(f, "txtFrameQuoteTemplateEdit_Quote"), QString());
    QCOMPARE(Shown(f, "txtFrameQuoteTemplateEdit_Disclaimer"), QString("Prices may change"));
    // Loading the page raises no message box.
    QVERIFY(f.dialogs.messages.isEmpty());
}

void tst_quote_templates::save_stores_the_boxes_as_typed_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");

    // One row per box that clears it. The expected value is an empty QString, and Stored would
    // give "<null>" for NULL, so these rows prove Save writes an empty string and not NULL.
    for (int box = 0; box < 5; ++box)
        QTest::addRow("%s emptied", Fields[box]) << box << QString() << QString();
    QTest::newRow("subject") << 0 << "Your quote" << "Your quote";
    // The typed "\n" becomes a Return key press, and the row must hold "\r\n" in its place.
    QTest::newRow("introduction of two lines") << 1 << "Dear [Firstname],\nthank you." << "Dear [Firstname],\r\nthank you.";
    QTest::newRow("a delimiter of one zero") << 2 << "0" << "0";
    QTest::newRow("quote with tokens") << 3 << "[Catalog_Product]: [Price]" << "[Catalog_Product]: [Price]";
    QTest::newRow("disclaimer") << 4 << "Valid for 30 days." << "Valid for 30 days.";
}

void tst_quote_templates::save_stores_the_boxes_as_typed()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Planning_Fixture f;
    // expected starts as the row before the edit, so after Save only the chosen column may differ.
    QStringList expected = Stored(f.db);
    Open_Quote_Page(f);
    QWidget* area = Box(f, Boxes[box]);
    Type_Into(area, QString());
    // A multi-line value is entered by splitting at '\n' and pressing Return between the parts.
    // For example, "Dear [Firstname],\nthank you." is typed as two keyClicks runs with one Return
    // between them.
    const QStringList lines = typed.split('\n');
    for (int at = 0; at < lines.size(); ++at) {
        if (at > 0)
            QTest::keyClick(area, Qt::Key_Return);
        QTest::keyClicks(area, lines[at]);
    }
    QTest::mouseClick(f.Find<QPushButton>("Save_Quote_Template_dit"), Qt::LeftButton);
    // Only the edited column changes; every other column must keep its earlier value, NULL markers
    // included.
    expected[box] = stored;
    QCOMPARE(Stored(f.db), expected);
    // Save updates the one existing row and inserts none.
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM QuotesTemplates").toInt(), 1);

    // Shown again as it was stored, never as "0" for an empty box.
    Click_Tab(f.Tabs("TabTemplateStrip"), 0);
    // Leaving the page and coming back reloads the row. The compare checks that the stored value
    // maps back to what was typed: "\r\n" back to "\n", and empty back to empty.
    Click_Tab(f.Tabs("TabTemplateStrip"), 1);
    QCOMPARE(Shown(f, Boxes[box]), typed);
    QVERIFY(f.dialogs.messages.isEmpty());
}

void tst_quote_templates::a_typed_type_chooses_the_row_saved()
{
    Planning_Fixture f;
    // The Service row gives a typed Service type a row to update.
    f.db.Execute("INSERT INTO QuotesTemplates (Quote_Type, Subject) VALUES ('Service', 'Service quote')");
    // This snapshot of the Product row is used to prove Save to another type leaves it untouched.
    const QStringList product = Stored(f.db);
    Open_Quote_Page(f);
    auto* type = f.Find<QLineEdit>("txtFrameQuoteTemplateEdit_Type");
    QCOMPARE(type->text(), QString("Product"));
    QVERIFY(!type->isReadOnly());
    Type_Into(type, "Service");
    Type_Into(Box(f, "txtFrameQuoteTemplateEdit_Subject"), "Changed");
    // Edits not saved keep the type they were typed for while another page is shown.
    Click_Tab(f.Tabs("TabTemplateStrip"), 0);
    Click_Tab(f.Tabs("TabTemplateStrip"), 1);
    // The typed type survives a page switch just as the box edits do.
    QCOMPARE(type->text(), QString("Service"));
    QTest::mouseClick(f.Find<QPushButton>("Save_Quote_Template_dit"), Qt::LeftButton);
    QCOMPARE(f.db.Scalar("SELECT Subject FROM QuotesTemplates WHERE Quote_Type = 'Service'").toString(),
             QString("Changed"));
    // The Product row is unchanged and the count stays 2, so Save updated the Service row and
    // inserted nothing.
    QCOMPARE(Stored(f.db), product);
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM QuotesTemplates").toInt(), 2);

    // Shown afresh, the page is the product quote's again.
    Click_Tab(f.Tabs("TabTemplateStrip"), 0);
    Click_Tab(f.Tabs("TabTemplateStrip"), 1);
    // After a save, showing the page again reloads the Product row, type included.
    QCOMPARE(type->text(), QString("Product"));
    QCOMPARE(Shown(f, "txtFrameQuoteTemplateEdit_Subject"), product[0]);

    // No type, no row to save to.
    Type_Into(type, "");
    Type_Into(Box(f, "txtFrameQuoteTemplateEdit_Subject"), "Lost?");
    QTest::mouseClick(f.Find<QPushButton>("Save_Quote_Template_dit"), Qt::LeftButton);
    // With an empty type, Save shows exactly this one message.
    QCOMPARE(f.dialogs.Texts(), QStringList({"Enter the quote type whose template is saved."}));
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM QuotesTemplates").toInt(), 2);
    QCOMPARE(Stored(f.db), product);
    // The refused Save writes nothing, and the box keeps the text typed into it.
    QCOMPARE(Shown(f, "txtFrameQuoteTemplateEdit_Subject"), QString("Lost?"));
}

void tst_quote_templates::a_missing_row_is_made_by_save()
{
    Planning_Fixture f;
    // Every template row is removed, so the page opens with no Product row to show.
    f.db.Execute("DELETE FROM QuotesTemplates");
    Open_Quote_Page(f);
    for (const char* name : Boxes)
        QCOMPARE(Shown(f, name), QString());
    Type_Into(Box(f, "txtFrameQuoteTemplateEdit_Subject"), "Quote");
    QTest::mouseClick(f.Find<QPushButton>("Save_Quote_Template_dit"), Qt::LeftButton);
    // The first Save inserts the Product row. Boxes left untouched are stored as empty strings,
    // not NULL, since Stored shows no "<null>".
    QCOMPARE(Stored(f.db), QStringList({"Quote", "", "", "", ""}));
    // A second save updates that row.
    Type_Into(Box(f, "txtFrameQuoteTemplateEdit_Delimiter"), "==");
    QTest::mouseClick(f.Find<QPushButton>("Save_Quote_Template_dit"), Qt::LeftButton);
    QCOMPARE(Stored(f.db), QStringList({"Quote", "", "==", "", ""}));
    // After two saves there is still only one row.
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM QuotesTemplates").toInt(), 1);
}

void tst_quote_templates::the_spell_check_works_on_the_box_last_in_use()
{
    Planning_Fixture f;
    // The spell checker maps "teh" to "the".
    f.corrections = {{"teh", "the"}};
    // char(13, 10) stores the disclaimer with a CR LF line end.
    f.db.Execute("UPDATE QuotesTemplates SET Intro_Message = 'Here is teh quote', "
                 "Disclaimer = 'teh prices' || char(13, 10) || 'may change'");
    Open_Quote_Page(f);
    auto* spell = f.Find<QPushButton>("Spell_Check_Quote_Template");
    // At first, the introduction.
    QTest::mouseClick(spell, Qt::LeftButton);
    // spell_checked records each text sent to the checker. No box has been used yet, so the
    // introduction is the one checked.
    QCOMPARE(f.spell_checked, QStringList({"Here is teh quote"}));
    QCOMPARE(Shown(f, "txtFrameQuoteTemplateEdit_Introduction"), QString("Here is the quote"));
    // By its key, as the user does it in the active window.
    QVERIFY(QTest::qWaitForWindowActive(Planning_Window()));
    QWidget* disclaimer = Box(f, "txtFrameQuoteTemplateEdit_Disclaimer");
    disclaimer->setFocus();
    QTest::keyClick(disclaimer, Qt::Key_L, Qt::AltModifier);
    QTRY_COMPARE(f.spell_checked.size(), 2);   // a key clicks the button a moment later
    // The checker receives "\n" line ends, not the stored "\r\n".
    QCOMPARE(f.spell_checked[1], QString("teh prices\nmay change"));
    QCOMPARE(Shown(f, "txtFrameQuoteTemplateEdit_Disclaimer"), QString("the prices\nmay change"));
    // The check changes the boxes, not the row.
    QCOMPARE(Stored(f.db)[4], QString("teh prices\r\nmay change"));
    // Only Save writes the corrected text, and it puts the line end back as "\r\n".
    QTest::mouseClick(f.Find<QPushButton>("Save_Quote_Template_dit"), Qt::LeftButton);
    QCOMPARE(Stored(f.db)[1], QString("Here is the quote"));
    QCOMPARE(Stored(f.db)[4], QString("the prices\r\nmay change"));
}

void tst_quote_templates::edits_not_saved_stay_while_other_pages_are_shown()
{
    Planning_Fixture f;
    // This snapshot proves that page switches alone write nothing.
    const QStringList before = Stored(f.db);
    Open_Quote_Page(f);
    Type_Into(Box(f, "txtFrameQuoteTemplateEdit_Subject"), "Draft subject");
    // The outer strip and then the template strip are both switched away and back, so the draft
    // must survive both kinds of page change.
    Click_Tab(f.Tabs("TabStrip1"), 1);
    Click_Tab(f.Tabs("TabStrip1"), 0);
    Click_Tab(f.Tabs("TabTemplateStrip"), 0);
    Click_Tab(f.Tabs("TabTemplateStrip"), 1);
    QCOMPARE(Shown(f, "txtFrameQuoteTemplateEdit_Subject"), QString("Draft subject"));
    // Only Save writes them.
    QCOMPARE(Stored(f.db), before);
    QTest::mouseClick(f.Find<QPushButton>("Save_Quote_Template_dit"), Qt::LeftButton);
    // Save writes the draft to the Subject column.
    QCOMPARE(Stored(f.db)[0], QString("Draft subject"));

    // Once saved, the page reads the row again when it is shown.
    f.db.Execute("UPDATE QuotesTemplates SET Subject = 'From elsewhere'");
    // After a save the page rereads the row, so the outside update replaces what was shown. Before
    // the save, unsaved edits stayed instead.
    Click_Tab(f.Tabs("TabTemplateStrip"), 0);
    Click_Tab(f.Tabs("TabTemplateStrip"), 1);
    QCOMPARE(Shown(f, "txtFrameQuoteTemplateEdit_Subject"), QString("From elsewhere"));
}

WINDOW_TEST_MAIN(tst_quote_templates)
#include "tst_quote_templates.moc"
