#pragma once
// The pages of a printed report. A report comes as sections, each a whole
// HTML document that begins a page; each is laid out alone, on any thread,
// so a report of thousands of pages is never laid out whole and the window
// never waits for its layout. Pages are laid out in units of 1/96 inch and
// drawn at any scale: the preview shows the pages that print. A section is
// drawn on the thread that laid it out, never on another: its fonts are that
// thread's and go when it ends.

#include <QList>
#include <QPageLayout>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QTextDocument;
class QThreadPool;

// A laid-out section, for the thread that laid it out alone.
using Laid_Out_Section = std::unique_ptr<QTextDocument>;

class Report_Page_Layout {
public:
    // The layout's units per inch.
    static constexpr double Dpi = 96;

    explicit Report_Page_Layout(const QPageLayout& page);

    // The whole sheet, and where the printable area lies on it.
    QSizeF Paper() const { return paper_; }
    QPointF Area_Origin() const { return area_origin_; }
    // The printable area, and the part of it a page's text fills (the rest: its foot).
    QSizeF Area() const { return area_; }
    QSizeF Body() const { return body_; }

    // The section laid out on the pages, on the calling thread.
    Laid_Out_Section Lay_Out(const QString& Section) const;
    static int Page_Count(const QTextDocument& Document);
    // Draws page (0-based) of the section as page Number of Pages, its foot
    // "Page n of m" under it ("Page n" while Pages is not known, 0). The painter's unit is the layout's, its origin
    // the printable area's corner. Draw_Body draws the section's part alone,
    // Draw_Foot the foot alone.
    void Draw_Page(QPainter& Painter, const QTextDocument& Document, int Page, int Number, int Pages) const;
    void Draw_Body(QPainter& Painter, const QTextDocument& Document, int Page) const;
    void Draw_Foot(QPainter& Painter, int Number, int Pages) const;

private:
    QSizeF paper_;
    QPointF area_origin_;
    QSizeF area_;
    QSizeF body_;
};

// The threads reports are built, counted and printed on: a pool of their
// own, as Qt's painting of the window hands parts of its work to the global
// one and must not wait behind a report's thousands of pages.
QThreadPool* Report_Threads();

// The page every report starts on: the printer's paper, portrait, 15 mm
// margins, printed at 1200 dpi so every printer and PDF gets the same pages.
void Set_Report_Page_Layout(QPrinter& printer);

// Each section's number of pages, the sections laid out side by side on the
// threads of the pool; blocks until all are counted.
QList<int> Count_Report_Pages(const QStringList& Sections, const Report_Page_Layout& Layout);

// Prints the report on the printer's pages (those it asks for), each with
// "Page n of m" at its foot; Pages are the sections' page counts (counted
// here when empty). Any thread. Progress, when given, hears of each page
// printed and ends the printing by returning false. False when the printer
// cannot be opened or the printing was ended.
bool Print_Report(const QStringList& Sections, QPrinter* Printer, QList<int> Pages = {},
                  const std::function<bool(int Printed, int Pages)>& Progress = {});
