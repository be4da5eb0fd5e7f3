/*
 * Captures every report the program sends to its preview while the object lives, and turns report
 * sections into the text of printed PDF pages. The constructor installs a preview handler that
 * appends each title and section list, and the destructor installs an empty handler. PDF text
 * comes from printing the sections into a temporary folder with the preview's page layout and
 * running pdftotext on the file. Any failure on that path stops the test program through qFatal.
 */
#include "tests/support/Report_Capture.h"

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/Report_Preview.h"
#include "widgets/Report_Pages.h"

Captured_Reports::Captured_Reports()
{
    Set_Report_Preview_Handler([this](const QString& title, const QStringList& sections) {
        // The html is only the sections joined by newlines; no markup is added here.
        reports << Captured_Report{title, sections, sections.join('\n')};
    });
}

Captured_Reports::~Captured_Reports()
{
    Set_Report_Preview_Handler({});
}

QString Captured_Reports::Last_Html() const
{
    return reports.isEmpty() ? QString() : reports.last().html;
}

QString Captured_Reports::Last_Pdf_Text() const
{
    // With no report captured, an empty section list is still printed, so pdftotext runs either
    // way.
    return Report_Pdf_Text(reports.isEmpty() ? QStringList() : reports.last().sections);
}

void Print_Report_To_Pdf(const QStringList& Sections, const QString& Pdf_Path)
{
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Pdf_Path);
    Set_Report_Page_Layout(printer);
    if (!Print_Report(Sections, &printer))
        qFatal("cannot print the report to %s", qPrintable(Pdf_Path));
}

QString Pdf_Text(const QString& Pdf_Path)
{
    QProcess pdftotext;
    // "-enc UTF-8" fixes the output encoding that fromUtf8 reads below; "-" sends the text to
    // standard output rather than to a file.
    pdftotext.start("pdftotext", {"-enc", "UTF-8", Pdf_Path, "-"});
    if (!pdftotext.waitForStarted())
        qFatal("pdftotext cannot be started: install poppler-utils");
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        qFatal("pdftotext cannot read %s: %s", qPrintable(Pdf_Path),
               pdftotext.readAllStandardError().constData());
    // The printed fonts join letters such as "fi" into one glyph; compatibility
    // normalization splits them again, so the text compares as written.
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

QString Report_Pdf_Text(const QStringList& Sections)
{
    // The folder and the PDF in it are removed when dir goes out of scope, after the text has been
    // read.
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    Print_Report_To_Pdf(Sections, path);
    return Pdf_Text(path);
}
