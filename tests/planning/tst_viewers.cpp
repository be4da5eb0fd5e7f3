// The statistics viewer and its report (by day across years, every text
// escaped), the junk e-mail and junk name lists kept in their grids, and the
// menu entries that open each viewer once.

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

#include "planning/Administration_Windows.h"
#include "planning/frmJunkEmails.h"
#include "planning/frmJunkNames.h"
#include "planning/rptProspectStats.h"
#include "planning/StatsViewer.h"
#include "platform/Dialogs.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Report_Capture.h"
#include "tests/support/Test_Support.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// Reads the model rather than the painted view, so every row the model reports is listed,
// including the junk names grid's trailing new-entry row as an empty string. Each row's cells are
// joined by "|" in column order, so a row compares directly with an expected string.
QStringList Grid_Rows(const QTableView* grid)
{
    const QAbstractItemModel* model = grid->model();
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join('|');
    }
    return rows;
}

// Asks the model for header data with the default display role: one entry per column for
// Qt::Horizontal, one per row for Qt::Vertical. The vertical form is how the tests see the "*"
// that marks the new-entry row.
QStringList Header_Texts(const QTableView* grid, Qt::Orientation orientation)
{
    const QAbstractItemModel* model = grid->model();
    QStringList texts;
    const int count = orientation == Qt::Horizontal ? model->columnCount() : model->rowCount();
    for (int i = 0; i < count; ++i)
        texts << model->headerData(i, orientation).toString();
    return texts;
}

// The rows of the report's table, cell texts joined by "|", header first.
QStringList Report_Rows(const QString& html)
{
    // Parsing the report into a QTextDocument turns entities back into characters. The cells
    // therefore compare with the same plain expected rows as the grid, even though the HTML itself
    // holds &lt;, &amp; and &quot;.
    QTextDocument document;
    document.setHtml(html);
    QStringList rows;
    // Only tables that are direct children of the root frame are read, in document order. Rows of
    // several such tables would simply follow one another in the result.
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table)
            continue;
        for (int r = 0; r < table->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < table->columns(); ++c) {
                // The selection runs from the cell's first position to its last, so selectedText
                // returns the whole cell. A cell with several paragraphs would come back joined by
                // QTextCursor's paragraph separator, not by a newline.
                QTextCursor from = table->cellAt(r, c).firstCursorPosition();
                from.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
                cells << from.selectedText();
            }
            rows << cells.join('|');
        }
    }
    return rows;
}

// Collects the first column of each record in the order the query returns them. The tests pass
// "ORDER BY ID" queries, so the list shows the stored order rather than the grid's sorted order.
QStringList Column_Of(Database db, const QString& sql)
{
    QStringList values;
    for (const QSqlRecord& row : db.Select(sql))
        values << row.value(0).toString();
    return values;
}

// Setting the current index first makes the edited row the view's current row, as a user's edit
// would. The value then goes straight to setData and skips any editor widget. The QVERIFY requires
// setData to report true even for the duplicate and empty entries that junk_list_kept_in_grid
// expects to be refused. Those refusals therefore show up only as dialog messages. A failed
// QVERIFY here returns from this helper only.
void Edit_Cell(QTableView* grid, int row, const QString& text)
{
    grid->setCurrentIndex(grid->model()->index(row, 0));
    // What the grid's editor hands the model when the user commits an edit.
    QVERIFY(grid->model()->setData(grid->model()->index(row, 0), text));
}

} // namespace

// Each slot keeps its Test_Program_Folder and Scripted_Dialogs as locals declared before any
// window. They therefore outlive the window and end with the slot. The messages each test checks
// are read from that slot's Scripted_Dialogs.
class tst_viewers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Counters of several years, stored out of order: listed and printed by
    // day, within a day the smaller count first.
    void statistics_by_day_across_years()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // Declared before the viewer, so it exists when the report button is clicked. The title,
        // HTML and PDF text of what it catches are read from it below.
        Captured_Reports reports;
        Database db = folder.Db();
        // Inserted out of date order, with one event holding <, >, & and quotes, so both the
        // sorting and the escaping of the listing are exercised.
        const QVariantList rows[] = {
            {"2026-01-02 00:00:00", "Messages Sent", 1},
            {"2025-12-31 00:00:00", "Messages Sent", 5},
            {"2025-12-31 00:00:00", "Added <to> & \"Unmatched\"", 2},
            {"2026-01-01 00:00:00", "Event History: Email Out", 3},
            {"2024-06-15 00:00:00", "Messages Sent", 7},
        };
        for (const QVariantList& row : rows)
            db.Execute("INSERT INTO Stats (EventDate, Event, NumOfEvents) VALUES (?, ?, ?)", row);
        // The dates are shown as MM/DD/YYYY but ordered by the date itself. Sorting the shown text
        // would put 01/01/2026 before 06/15/2024; here the 2024 row, though inserted last, comes
        // first.
        const QStringList expected = {
            "06/15/2024|Messages Sent|7",
            "12/31/2025|Added <to> & \"Unmatched\"|2",
            "12/31/2025|Messages Sent|5",
            "01/01/2026|Event History: Email Out|3",
            "01/02/2026|Messages Sent|1",
        };

        StatsViewer viewer;
        viewer.show();
        QCOMPARE(viewer.windowTitle(), QString("Brackenlead for Windows Statistics"));
        QCOMPARE(Control<QLabel>(&viewer, "Label1")->text(), QString("Prospects Followup Statistics"));
        // The braces sit in extra parentheses because the commas inside them would otherwise split
        // the QCOMPARE macro's arguments.
        QCOMPARE(Header_Texts(Control<QTableView>(&viewer, "DataGrid1"), Qt::Horizontal),
                 (QStringList{"EventDate", "Event", "NumOfEvents"}));
        QCOMPARE(Grid_Rows(Control<QTableView>(&viewer, "DataGrid1")), expected);

        // A real mouse click on the button must produce exactly one report.
        QTest::mouseClick(Control<QPushButton>(&viewer, "CreateReport"), Qt::LeftButton);
        QCOMPARE(reports.reports.size(), 1);
        QCOMPARE(reports.reports[0].title, QString("Brackenlead for Windows Activity Listing"));
        const QString html = reports.Last_Html();
        QVERIFY(html.contains("Added &lt;to&gt; &amp; &quot;Unmatched&quot;"));
        // The escaped form is present and no raw "<to>" appears anywhere, so the event name was
        // written as text rather than as markup opening a tag.
        QVERIFY(!html.contains("<to>"));
        // The report lists the same rows in the same order as the grid, under its own three column
        // headings.
        QCOMPARE(Report_Rows(html), QStringList{"Date|Event:|# of Events"} + expected);
        QVERIFY(reports.Last_Pdf_Text().contains("Brackenlead for Windows Activity Listing"));
        QVERIFY(dialogs.messages.isEmpty());
    }

    // The viewer is never shown and the report slot is called directly. With an empty Stats table
    // the grid has no rows, yet the report still has its header row and no message is raised.
    void empty_statistics()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Captured_Reports reports;
        StatsViewer viewer;
        QCOMPARE(Control<QTableView>(&viewer, "DataGrid1")->model()->rowCount(), 0);
        viewer.CreateReport_Click();
        QCOMPARE(Report_Rows(reports.Last_Html()), QStringList{"Date|Event:|# of Events"});
        QVERIFY(dialogs.messages.isEmpty());
    }

    // An empty JunkEmails table makes the e-mail viewer say so once while it is constructed. The
    // junk names viewer built next, on an equally empty table, adds no message, so the count stays
    // at one.
    void empty_junk_email_list_is_announced()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        frmJunkEmails emails;
        QCOMPARE(dialogs.Texts(), QStringList{"The Junk Email database has not been started yet!"});
        QCOMPARE(Grid_Rows(Control<QTableView>(&emails, "DataGrid1")), QStringList{});   // no new-entry row either
        frmJunkNames names;
        QCOMPARE(dialogs.messages.size(), 1);
    }

    void junk_list_kept_in_grid_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("junk e-mails") << "frmJunkEmails";
        QTest::newRow("junk names") << "frmJunkNames";
    }

    // Listed sorted; an entry changed in place by its ID; an empty entry or
    // one listed already (in any case) is refused; Delete removes the entry
    // after a Yes. Junk names take a new entry typed into the last row; junk
    // e-mail addresses come from the junk commands only, the grid adds none.
    void junk_list_kept_in_grid()
    {
        QFETCH(QString, window);
        // Junk names have the only grid with a new-entry row, so "adds" is the opposite of
        // "emails" and chooses every branch below.
        const bool emails = window == "frmJunkEmails";
        const bool adds = !emails;
        const QString table = emails ? "JunkEmails" : "JunkNames";
        const QString column = emails ? "Email" : "Name";
        // Ordered by ID, this query shows values in insertion order. A change can then be traced
        // to the stored row it hit, even though the grid shows the values sorted.
        const QString listed = "SELECT " + column + " FROM " + table + " ORDER BY ID";
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // The two spellings that differ only in case go straight into the table, past the
        // duplicate check. This shows how such entries sort and which one an edit changes. The
        // e-mail list gets its fourth entry here, since its grid cannot add one.
        QStringList stored = {"zed", "Abe", "abe"};
        if (!adds)
            stored << "Mickey";
        for (const QString& value : stored)
            folder.Db().Execute("INSERT INTO " + table + " (" + column + ") VALUES (?)", {value});
        // The rows of the grid, with the new-entry row where there is one.
        const auto rows = [adds](QStringList entries) {
            if (adds)
                entries << "";
            return entries;
        };

        // A unique_ptr<QWidget> holds either form, so the checks below run on one pointer. It
        // deletes the form at the end of the slot through QWidget's virtual destructor.
        std::unique_ptr<QWidget> viewer;
        if (emails)
            viewer = std::make_unique<frmJunkEmails>();
        else
            viewer = std::make_unique<frmJunkNames>();
        viewer->show();
        auto* grid = viewer->findChild<QTableView*>("DataGrid1");
        QCOMPARE(viewer->windowTitle(), QString(emails ? "Junk Email Viewer" : "Junk Names Viewer"));
        QCOMPARE(viewer->findChild<QLabel*>("Label1")->text(), QString(emails ? "Junk Emails" : "Junk Names"));
        QCOMPARE(viewer->findChild<QLabel*>("DataGrid1_Caption") != nullptr, emails);
        QCOMPARE(Header_Texts(grid, Qt::Horizontal), QStringList{column});
        QCOMPARE(Header_Texts(grid, Qt::Vertical).contains("*"), adds);
        QVERIFY(dialogs.messages.isEmpty());

        // A byte-wise sort would put the capitalised fourth name before "abe", since 'M' precedes
        // 'a'. The expected grid has it after both spellings, so the listing ignores case. The
        // name sits at row 2 unless it is added through the grid below.
        int mickey = 2;   // the row of "Mickey"
        if (adds) {
            QCOMPARE(Grid_Rows(grid), rows({"Abe", "abe", "zed"}));
            QCOMPARE(Header_Texts(grid, Qt::Vertical).last(), QString("*"));
            // Row 3 is the new-entry row after the three stored names. Committing text there
            // stores a row with the next ID, and the grid shows it last instead of sorting it in.
            Edit_Cell(grid, 3, "Mickey");
            mickey = 3;
            QCOMPARE(Column_Of(folder.Db(), listed), (QStringList{"zed", "Abe", "abe", "Mickey"}));
            QCOMPARE(Grid_Rows(grid), rows({"Abe", "abe", "zed", "Mickey"}));
        } else {
            QCOMPARE(Grid_Rows(grid), rows({"Abe", "abe", "Mickey", "zed"}));
        }
        // The sorted rows are kept so later checks can show that edits replace a cell where it
        // stands and never reorder the grid.
        const QStringList sorted = Grid_Rows(grid);

        // The second "abe" of two alike is changed, the first stays.
        Edit_Cell(grid, 1, "Minnie");
        // The lowercase "abe" has ID 3, so the third value in ID order changes while the
        // capitalised one with ID 2 stays. The edit reached the row's own ID, not the first
        // matching text.
        QCOMPARE(Column_Of(folder.Db(), listed), (QStringList{"zed", "Abe", "Minnie", "Mickey"}));

        // The upper-case copy of a listed name, typed over another entry, is refused as a
        // duplicate whatever its case. The message quotes the text as typed.
        Edit_Cell(grid, 0, "MICKEY");
        QCOMPARE(dialogs.messages.last().text, QString("MICKEY is already in the list."));
        // Blanks alone count as empty, so this entry is refused. Only the start of the message is
        // checked.
        Edit_Cell(grid, mickey, "   ");
        QVERIFY(dialogs.messages.last().text.startsWith("An empty entry cannot be stored."));
        // Two refusals give two messages: each refused edit raises exactly one, and nothing else
        // has raised any.
        QCOMPARE(dialogs.messages.size(), 2);
        if (adds) {
            // Row 4 is the new-entry row after four entries. A duplicate there is refused with a
            // message. Empty text committed there raises none, so the count moves only from 2 to
            // 3.
            Edit_Cell(grid, 4, "MICKEY");
            QCOMPARE(dialogs.messages.last().text, QString("MICKEY is already in the list."));
            Edit_Cell(grid, 4, "");
            QCOMPARE(dialogs.messages.size(), 3);
        }
        // Neither the grid nor the stored values changed through any refused edit.
        QStringList shown = sorted;
        shown[1] = "Minnie";
        QCOMPARE(Grid_Rows(grid), shown);
        QCOMPARE(Column_Of(folder.Db(), listed), (QStringList{"zed", "Abe", "Minnie", "Mickey"}));

        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        // The one scripted answer goes to the first Delete. That Delete must ask about the current
        // row's entry and then keep all four rows.
        dialogs.answers = {vbNo};
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(dialogs.messages.last().text, QString("Do you want to Delete Abe?"));
        QCOMPARE(Column_Of(folder.Db(), listed).size(), 4);
        // With the scripted answers used up, the second Delete is expected to remove the first
        // sorted entry from both the table and the grid. The other rows keep their places.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(Column_Of(folder.Db(), listed), (QStringList{"zed", "Minnie", "Mickey"}));
        shown.removeFirst();
        QCOMPARE(Grid_Rows(grid), shown);
        if (adds) {
            // The new-entry row is not an entry.
            grid->setCurrentIndex(grid->model()->index(3, 0));
            QTest::keyClick(grid, Qt::Key_Delete);
            QCOMPARE(Grid_Rows(grid).size(), 4);
        }
    }

    // No key or edit of the junk e-mail grid makes a row of its own.
    void junk_email_grid_adds_no_entry()
    {
        // This test goes through the real editor. The window must be active before key clicks
        // reach the grid. F2 opens the editor on the current cell with focus in it, Ctrl+A selects
        // the old address so the typed one replaces it, and Return commits.
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        folder.Db().Execute("INSERT INTO JunkEmails (Email) VALUES ('spam@example.com')");
        frmJunkEmails emails;
        emails.show();
        QVERIFY(QTest::qWaitForWindowActive(&emails));
        QTableView* grid = Control<QTableView>(&emails, "DataGrid1");
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(0, 0));
        QCOMPARE(grid->model()->rowCount(), 1);
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "new@example.com");
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid takes the typed text a moment after the key.
        QTRY_COMPARE(Column_Of(folder.Db(), "SELECT Email FROM JunkEmails ORDER BY ID"),
                     QStringList{"new@example.com"});
        QCOMPARE(Grid_Rows(grid), QStringList{"new@example.com"});
        // Only one row exists, so index 1 is invalid. setData must refuse it, and the table must
        // still hold one address.
        QVERIFY(!grid->model()->setData(grid->model()->index(1, 0), "other@example.com"));
        QCOMPARE(folder.Db().Scalar("SELECT count(*) FROM JunkEmails").toInt(), 1);
        QVERIFY(dialogs.messages.isEmpty());
    }

    void junk_address_kept_to_200_characters()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        folder.Db().Execute("INSERT INTO JunkEmails (Email) VALUES ('spam@example.com')");
        frmJunkEmails emails;
        // 250 letters plus the 12-character domain make 262 characters. Only the first 200 are
        // stored, so the stored value is 200 letters and the domain is cut away entirely.
        Edit_Cell(Control<QTableView>(&emails, "DataGrid1"), 0, QString(250, 'a') + "@example.com");
        QCOMPARE(folder.Db().Scalar("SELECT Email FROM JunkEmails").toString(), QString(200, 'a'));
    }

    void escape_closes_each_viewer_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("statistics") << "StatsViewer";
        QTest::newRow("junk e-mails") << "frmJunkEmails";
        QTest::newRow("junk names") << "frmJunkNames";
        QTest::newRow("inventory") << "frmInventoryListing";
    }

    // Escape in the box that has the keyboard closes the window as its close
    // box does; in a grid cell being typed in, it first drops that typing.
    void escape_closes_each_viewer()
    {
        QFETCH(QString, window);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        // Every table the four windows read gets one row, so each window opens on data and the
        // e-mail viewer raises no empty-list message.
        Database db = folder.Db();
        db.Execute("INSERT INTO JunkEmails (Email) VALUES ('spam@example.com')");
        db.Execute("INSERT INTO JunkNames (Name) VALUES ('Mickey')");
        db.Execute("INSERT INTO Stats (EventDate, Event, NumOfEvents) VALUES ('2026-01-02 00:00:00', 'Messages Sent', 1)");
        // Insert returns the new product's ID, which the inventory row then refers to.
        const qint64 product = db.Insert("INSERT INTO Products (Product) VALUES ('Ford')");
        db.Execute("INSERT INTO Inventory (Product_ID, Make) VALUES (?, 'Ford A')", {product});
        // The Show_ functions get this widget as parent, and each window is then found among its
        // children by object name.
        QWidget main_window;
        Show_Stats_Viewer(&main_window);
        Show_Junk_Emails(&main_window);
        Show_Junk_Names(&main_window);
        Show_Inventory_Listing(&main_window);
        // The QPointer turns null once the window is destroyed. That is how the closing check
        // tells a released window from a merely hidden one.
        QPointer<QWidget> shown = main_window.findChild<QWidget*>(window);
        QVERIFY(shown);
        // Raising the window and waiting until it is active makes sure the key clicks below go to
        // it and not to one of the other three.
        shown->raise();
        shown->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(shown));

        auto* grid = shown->findChild<QTableView*>("DataGrid1");
        auto* make = shown->findChild<QLineEdit*>("txtMake");
        // In the inventory listing, the make box's text is replaced by typing. The final check
        // shows this typed text is in the database after the window closes by Escape.
        if (make) {
            make->setFocus();
            make->selectAll();
            QTest::keyClicks(make, "Ford B");
        } else {
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, 0));
        }
        // In a junk grid, Escape while the cell editor is open ends that edit only. The window
        // stays, and the first row still shows its stored text rather than the typed word.
        if (window.startsWith("frmJunk")) {
            QTest::keyClick(grid, Qt::Key_F2);
            QWidget* editor = QApplication::focusWidget();
            QVERIFY(editor && editor != grid);
            QTest::keyClicks(editor, "typed");
            QTest::keyClick(editor, Qt::Key_Escape);
            QVERIFY(shown->isVisible());
            QCOMPARE(Grid_Rows(grid).first(), QString(window == "frmJunkEmails" ? "spam@example.com" : "Mickey"));
        }
        // The key goes to whichever widget has focus, which must lie inside the window, so Escape
        // is tested from the focused box.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && shown->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!shown->isVisible());
        // The check polls because the window object is destroyed only after the key event has
        // returned.
        QTRY_VERIFY(!shown);   // released, as by its close box
        QCOMPARE(db.Scalar("SELECT Make FROM Inventory").toString(), QString(make ? "Ford B" : "Ford A"));
        QCOMPARE(db.Scalar("SELECT count(*) FROM JunkEmails").toInt(), 1);
        QCOMPARE(db.Scalar("SELECT count(*) FROM JunkNames").toInt(), 1);
        QVERIFY(dialogs.messages.isEmpty());
    }

    // The menu entries open one window each and show it again when open.
    void entries_open_each_viewer_once()
    {
        // One junk address is stored so the e-mail viewer opens without its empty-list message,
        // which would fail the final check.
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        folder.Db().Execute("INSERT INTO JunkEmails (Email) VALUES ('spam@example.com')");
        QWidget main_window;
        // The second round of calls must reuse each open window rather than make another.
        for (int i = 0; i < 2; ++i) {
            Show_Stats_Viewer(&main_window);
            Show_Junk_Emails(&main_window);
            Show_Junk_Names(&main_window);
            Show_Inventory_Listing(&main_window);
        }
        // Exactly one window of each kind must exist, visible and top-level even though the main
        // window is its parent. Each is then closed.
        for (const char* name : {"StatsViewer", "frmJunkEmails", "frmJunkNames", "frmInventoryListing"}) {
            const QList<QWidget*> windows = main_window.findChildren<QWidget*>(name);
            QCOMPARE(windows.size(), 1);
            QVERIFY(windows[0]->isVisible());
            QVERIFY(windows[0]->isWindow());
            windows[0]->close();
        }
        // Processing deferred deletions now removes the closed windows. The check below then shows
        // that closing released the statistics viewer, so the next call must create a fresh one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(main_window.findChildren<StatsViewer*>().isEmpty());
        Show_Stats_Viewer(&main_window);
        QCOMPARE(main_window.findChildren<StatsViewer*>().size(), 1);
        QVERIFY(dialogs.messages.isEmpty());
    }
};

// Expands to the test program's main. The moc include is needed because a Q_OBJECT class is
// defined in this source file.
WINDOW_TEST_MAIN(tst_viewers)
#include "tst_viewers.moc"
