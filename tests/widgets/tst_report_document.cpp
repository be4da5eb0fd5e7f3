// Report documents: escaped texts, grouping, tables and page breaks in the
// HTML, the sections the pages fall into, the same pages in the printed PDF,
// and the preview behind its seam.

#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

#include "core/Report_Document.h"
#include "platform/Report_Preview.h"
#include "tests/support/Report_Capture.h"
#include "widgets/Report_Pages.h"
#include "widgets/Report_Preview_Window.h"

namespace {

QList<QTextTable*> Tables_Of(QTextDocument& document)
{
    QList<QTextTable*> tables;
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            tables << table;
    return tables;
}

// Three contacts, one a page, each a group of fields with a table of events.
Report_Document Three_Records()
{
    Report_Document report("Contact History", "Printed 12/10/2026");
    for (int i = 1; i <= 3; ++i) {
        if (i > 1)
            report.Start_New_Page();
        report.Add_Group_Heading(QString("Contact %1").arg(i));
        report.Add_Field("First", QString("First%1").arg(i));
        report.Add_Field("Last", "Müller");
        report.Add_Table({"Date", "Event", "Subject"});
        report.Add_Table_Row({"12/01/2026", "Email Out", QString("Subject %1a").arg(i)});
        report.Add_Table_Row({"12/02/2026", "To Do"});
    }
    return report;
}

// Contacts with their events, a contact a page, as the group print makes them.
Report_Document Contacts_With_Events(int records)
{
    Report_Document report("Contacts with Events", "Printed 12/10/2026");
    for (int i = 1; i <= records; ++i) {
        if (i > 1)
            report.Start_New_Page();
        report.Add_Group_Heading(QString("First%1 Last <c%1@example.com>").arg(i));
        for (int e = 1; e <= 5; ++e) {
            report.Add_Subheading(QString("11/0%1/26 1%1:00:00  Outgoing Call").arg(e));
            report.Add_Field("Subject", QString("Call %1 about the offer").arg(e));
            report.Add_Text(QString("Called about the trade-in value and the financing of the new car. ").repeated(7));
        }
    }
    return report;
}

QStringList Pages_Of(const QString& pdf_text)
{
    QStringList pages = pdf_text.split('\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

class tst_report_document : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void every_text_is_escaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("markup") << "<b>bold</b> <img src=x>";
        QTest::newRow("table end") << "</td></tr></table><table><tr><td>";
        QTest::newRow("ampersand and entity") << "Tom & Jerry &amp; &lt;";
        QTest::newRow("quotes") << "a \"quoted\" 'word'";
    }
    void every_text_is_escaped()
    {
        QFETCH(QString, text);
        Report_Document report(text, text);
        report.Add_Group_Heading(text);
        report.Add_Subheading(text);
        report.Add_Field(text, text);
        report.Add_Table({text, "B"});
        report.Add_Table_Row({text, text});
        report.Add_Text(text);
        const QString html = report.Html();
        QVERIFY(!html.contains(text));

        // Laid out, the text stands as written in each of its ten places, and
        // the two tables keep their shape.
        QTextDocument document;
        document.setHtml(html);
        QCOMPARE(document.toPlainText().count(text), 10);
        QCOMPARE(document.metaInformation(QTextDocument::DocumentTitle), text);
        const QList<QTextTable*> tables = Tables_Of(document);
        QCOMPARE(tables.size(), 2);
        QCOMPARE(tables[0]->columns(), 2);
        QCOMPARE(tables[0]->rows(), 1);
        QCOMPARE(tables[1]->columns(), 2);
        QCOMPARE(tables[1]->rows(), 2);
    }

    void line_breaks_are_kept()
    {
        QCOMPARE(Report_Html_Text("one\r\ntwo\nthree\rfour <5>"),
                 QString("one<br>two<br>three<br>four &lt;5&gt;"));
        Report_Document report("Event");
        report.Add_Field("Message", "Dear Zoë,\r\nthanks for the call.\r\n\r\nBest regards");
        QVERIFY(report.Html().contains("Dear Zoë,<br>thanks for the call.<br><br>Best regards"));
        // Printed, each line stands on its own.
        QStringList lines = Report_Pdf_Text(report.Sections()).split('\n');
        lines.removeAll(QString());
        const int first = int(lines.indexOf("Dear Zoë,"));
        QVERIFY2(first >= 0, qPrintable(lines.join('|')));
        QCOMPARE(lines.value(first + 1), QString("thanks for the call."));
        QCOMPARE(lines.value(first + 2), QString("Best regards"));
    }

    void groups_fields_and_tables_take_their_shape()
    {
        QTextDocument document;
        document.setHtml(Three_Records().Html());
        const QList<QTextTable*> tables = Tables_Of(document);
        // Per record: one block of fields and one grid.
        QCOMPARE(tables.size(), 6);
        QCOMPARE(tables[0]->rows(), 2);
        QCOMPARE(tables[0]->columns(), 2);
        QCOMPARE(tables[1]->columns(), 3);
        QCOMPARE(tables[1]->rows(), 3);
        QCOMPARE(tables[1]->format().headerRowCount(), 1);
        // The short row is filled out to the grid.
        QCOMPARE(tables[1]->cellAt(2, 2).firstCursorPosition().block().text(), QString());
        QCOMPARE(tables[1]->cellAt(2, 1).firstCursorPosition().block().text(), QString("To Do"));
    }

    void records_asked_to_begin_a_page_do()
    {
        const QString html = Three_Records().Html();
        QCOMPARE(html.count("page-break-before: always"), 2);
        QVERIFY(html.indexOf("page-break-before") > html.indexOf("Contact 1"));
        // Each record that begins a page begins a section of its own, the
        // first with the title, each a whole document.
        const QStringList sections = Three_Records().Sections();
        QCOMPARE(sections.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(sections[i].contains(QString("Contact %1").arg(i + 1)));
            QCOMPARE(sections[i].contains("<h1>"), i == 0);
            QCOMPARE(sections[i].count("<table"), sections[i].count("</table>"));
            QVERIFY(sections[i].endsWith("</html>\n"));
        }

        const QStringList pages = Pages_Of(Report_Pdf_Text(sections));
        QCOMPARE(pages.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString page = pages[i];
            QVERIFY2(page.contains(QString("Contact %1").arg(i + 1)), qPrintable(page));
            QVERIFY(page.contains(QString("Subject %1a").arg(i + 1)));
            QVERIFY(page.contains(QString("Page %1 of 3").arg(i + 1)));
            QCOMPARE(page.contains("Contact History"), i == 0);
        }
    }

    void a_long_table_repeats_its_headers_on_every_page()
    {
        Report_Document report("Statistics");
        report.Add_Table({"Date", "Event", "Number Of Events"});
        for (int i = 0; i < 150; ++i)
            report.Add_Table_Row({"12/10/2026", QString("Row %1").arg(i), QString::number(i)});
        const QStringList pages = Pages_Of(Report_Pdf_Text(report.Sections()));
        QVERIFY(pages.size() >= 2);
        for (const QString& page : pages)
            QVERIFY(page.contains("Number Of Events"));
        QVERIFY(pages.last().contains("Row 149"));
    }

    void the_pdf_holds_the_texts()
    {
        Report_Document report("Contact Details", "Zoë Müller <zoe@example.com>");
        report.Add_Group_Heading("Müller");
        report.Add_Field("Email", "zoe@example.com");
        report.Add_Table({"Date", "Event", "Subject"});
        report.Add_Table_Row({"12/01/2026", "Email Out", "Your quote for the Jetta & trim"});
        report.Add_Table_Row({"12/02/2026", "Incoming Call", "Asked about </table> financing"});
        report.Add_Text("Notes:\nCall back after 5 pm");
        const QString text = Report_Pdf_Text(report.Sections());
        for (const char* expected :
             {"Contact Details", "Zoë Müller <zoe@example.com>", "Your quote for the Jetta & trim",
              "Asked about </table> financing", "Call back after 5 pm", "Page 1 of 1"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(text));
    }

    void the_preview_lays_out_the_pages()
    {
        Report_Preview_Window window("Contact History", Three_Records().Sections());
        window.show();
        QTRY_COMPARE(window.Page_Count(), 3);
        QTRY_VERIFY(window.Pages_Drawn() > 0);
        QCOMPARE(window.windowTitle(), QString("Contact History - Print Preview"));
        QCOMPARE(window.printer()->docName(), QString("Contact History"));
    }

    void a_preview_draws_again_after_the_threads_that_laid_it_out_ended_data()
    {
        QTest::addColumn<int>("records");
        // One section: laid out once, when its pages are counted.
        QTest::newRow("a report of one page") << 1;
        // A section a page: each laid out as its page comes into sight.
        QTest::newRow("a report of many pages") << 20;
    }

    void a_preview_draws_again_after_the_threads_that_laid_it_out_ended()
    {
        QFETCH(int, records);
        const Report_Document report = Contacts_With_Events(records);
        Report_Preview_Window window("Contacts with Events", report.Sections());
        window.resize(700, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(window.Page_Count(), records, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(window.Pages_Drawn() > 0, 30000);
        window.grab();

        // An idle pool's threads end after a while; waitForDone() ends them now.
        QVERIFY(Report_Threads()->waitForDone(30000));

        // Resized and paged on, the pages are drawn again with their text.
        int drawn = window.Pages_Drawn();
        window.resize(820, 640);
        QTRY_VERIFY_WITH_TIMEOUT(window.Pages_Drawn() > drawn, 30000);
        for (int page : {records, 1}) {
            drawn = window.Pages_Drawn();
            window.Show_Page(page);
            window.grab();
            QTRY_VERIFY_WITH_TIMEOUT(window.Pages_Drawn() > drawn, 30000);
        }
    }

    // Drawn, the pages in sight are not drawn again until something changes,
    // wherever the view stands between two pages.
    void a_preview_left_alone_draws_nothing_more()
    {
        Report_Preview_Window window("Contacts with Events", Contacts_With_Events(5).Sections());
        window.resize(1000, 810);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE_WITH_TIMEOUT(window.Page_Count(), 5, 30000);
        window.Show_Page(window.Current_Page() + 1);
        window.Show_Page(window.Current_Page() + 1);
        QTRY_VERIFY_WITH_TIMEOUT(window.Pages_Drawn() > 0, 30000);
        // Once the drawings asked for have come, none follows.
        int drawn = -1;
        for (int look = 0; look < 10 && drawn != window.Pages_Drawn(); ++look) {
            drawn = window.Pages_Drawn();
            QTest::qWait(200);
        }
        QCOMPARE(window.Pages_Drawn(), drawn);
    }

    void a_preview_of_thousands_of_pages_shows_every_page()
    {
        // More pages than one document laid out at the printer's resolution can hold.
        constexpr int Records = 3000;
        Report_Document report("Contact History", "Printed 12/10/2026");
        for (int i = 1; i <= Records; ++i) {
            if (i > 1)
                report.Start_New_Page();
            report.Add_Group_Heading(QString("Contact %1").arg(i));
            report.Add_Field("Email", QString("contact%1@example.com").arg(i));
            report.Add_Text(QString("A note of the call. ").repeated(i % 500 == 250 ? 400 : 5));
        }
        Report_Preview_Window window("Contact History", report.Sections());
        window.resize(600, 500);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.Page_Count() > 0, 60000);
        // The long notes run over a page.
        QVERIFY(window.Page_Count() > Records);

        // The last page comes into sight with its text.
        const int drawn = window.Pages_Drawn();
        window.Show_Page(window.Page_Count());
        QTRY_COMPARE(window.Current_Page(), window.Page_Count());
        QTRY_VERIFY_WITH_TIMEOUT(window.Pages_Drawn() > drawn, 30000);

        // Printed as the preview prints it, the last page holds the last contact.
        QTemporaryDir dir;
        QPrinter& printer = *window.printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("last.pdf"));
        printer.setFromTo(window.Page_Count(), window.Page_Count());
        QVERIFY(Print_Report(window.Sections(), &printer));
        const QString last = Pdf_Text(dir.filePath("last.pdf"));
        QVERIFY2(last.contains(QString("Contact %1").arg(Records)), qPrintable(last));
        QVERIFY(last.contains(QString("Page %1 of %1").arg(window.Page_Count())));
    }

    void the_seam_shows_the_preview_or_hands_the_report_to_the_test()
    {
        const QStringList sections = Three_Records().Sections();
        Register_Widget_Report_Preview();
        {
            Captured_Reports captured;
            Preview_Report("Contact History", sections);
            QCOMPARE(captured.reports.size(), 1);
            QCOMPARE(captured.reports.first().title, QString("Contact History"));
            QCOMPARE(captured.reports.first().sections, sections);
            QVERIFY(captured.Last_Pdf_Text().contains("Subject 3a"));
            for (QWidget* w : QApplication::topLevelWidgets())
                QVERIFY(!qobject_cast<Report_Preview_Window*>(w));
        }

        // Without the test's handler the preview opens, modeless, and goes when closed.
        Preview_Report("Contact History", sections);
        QPointer<Report_Preview_Window> window;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<Report_Preview_Window*>(w))
                window = preview;
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QVERIFY(!window->isModal());
        QCOMPARE(window->Sections(), sections);
        window->close();
        QTRY_VERIFY(!window);
        Register_Report_Preview_Window({});
    }
};

QTEST_MAIN(tst_report_document)
#include "tst_report_document.moc"
