#include "widgets/Report_Pages.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <numeric>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The device the sections are laid out for: its resolution alone counts, and
// it is the same on every thread.
QPaintDevice* Layout_Device()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int per_metre = qRound(Report_Page_Layout::Dpi / 0.0254);
        image.setDotsPerMeterX(per_metre);
        image.setDotsPerMeterY(per_metre);
        return image;
    }();
    return &device;
}

// A thread that lays out reports beside the window yields to the window's
// thread: on Linux each thread has a nice value of its own.
void Yield_To_The_Window()
{
    thread_local bool yielding = false;
    if (yielding || QThread::currentThread() == QCoreApplication::instance()->thread())
        return;
    yielding = true;
    setpriority(PRIO_PROCESS, id_t(gettid()), 10);
}

QFont Body_Font()
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(10);
    return font;
}

// The foot's font, sized in the layout's units: a painter that prints at
// another resolution scales it with the page.
QFont Foot_Font()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(qRound(8 * Report_Page_Layout::Dpi / 72));
    return font;
}

} // namespace

Report_Page_Layout::Report_Page_Layout(const QPageLayout& page)
{
    const auto units = [](double inches) { return inches * Dpi; };
    const QRectF paper = page.fullRect(QPageLayout::Inch);
    const QRectF area = page.paintRect(QPageLayout::Inch);
    paper_ = QSizeF(units(paper.width()), units(paper.height()));
    area_origin_ = QPointF(units(area.left()), units(area.top()));
    area_ = QSizeF(units(area.width()), units(area.height()));
    const qreal foot = QFontMetricsF(Foot_Font()).height() * 2;
    body_ = QSizeF(area_.width(), area_.height() - foot);
}

Laid_Out_Section Report_Page_Layout::Lay_Out(const QString& Section) const
{
    Yield_To_The_Window();
    auto document = std::make_unique<QTextDocument>();
    document->documentLayout()->setPaintDevice(Layout_Device());
    // Glyphs placed by their design widths print the same at every resolution.
    document->setUseDesignMetrics(true);
    document->setDefaultFont(Body_Font());
    document->setDocumentMargin(0);
    document->setHtml(Section);
    document->setPageSize(body_);
    document->pageCount();   // laid out now, on this thread
    return document;
}

int Report_Page_Layout::Page_Count(const QTextDocument& Document)
{
    return Document.pageCount();
}

void Report_Page_Layout::Draw_Page(QPainter& Painter, const QTextDocument& Document, int Page, int Number,
                                   int Pages) const
{
    Draw_Body(Painter, Document, Page);
    Draw_Foot(Painter, Number, Pages);
}

void Report_Page_Layout::Draw_Body(QPainter& Painter, const QTextDocument& Document, int Page) const
{
    const QRectF view(0, Page * body_.height(), body_.width(), body_.height());
    Painter.save();
    Painter.translate(0, -view.top());
    Painter.setClipRect(view, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    context.palette.setColor(QPalette::Text, Qt::black);
    Document.documentLayout()->draw(&Painter, context);
    Painter.restore();
}

void Report_Page_Layout::Draw_Foot(QPainter& Painter, int Number, int Pages) const
{
    Painter.save();
    Painter.setFont(Foot_Font());
    Painter.setPen(Qt::black);
    Painter.drawText(QRectF(0, body_.height(), area_.width(), area_.height() - body_.height()),
                     Qt::AlignRight | Qt::AlignBottom,
                     Pages > 0 ? QString("Page %1 of %2").arg(Number).arg(Pages) : QString("Page %1").arg(Number));
    Painter.restore();
}

QThreadPool* Report_Threads()
{
    static QThreadPool* const threads = [] {
        // The application waits for their work before it takes down what the work uses.
        qAddPostRoutine([] { Report_Threads()->waitForDone(); });
        auto* pool = new QThreadPool;
        // Half the cores: the rest are left to the window and the other work of the machine.
        pool->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
        return pool;
    }();
    return threads;
}

void Set_Report_Page_Layout(QPrinter& printer)
{
    printer.setResolution(1200);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

QList<int> Count_Report_Pages(const QStringList& Sections, const Report_Page_Layout& Layout)
{
    return QtConcurrent::blockingMapped<QList<int>>(Report_Threads(), Sections, [Layout](const QString& section) {
        return Report_Page_Layout::Page_Count(*Layout.Lay_Out(section));
    });
}

bool Print_Report(const QStringList& Sections, QPrinter* Printer, QList<int> Pages,
                  const std::function<bool(int Printed, int Pages)>& Progress)
{
    const Report_Page_Layout layout(Printer->pageLayout());
    if (Pages.size() != Sections.size())
        Pages = Count_Report_Pages(Sections, layout);
    const int pages = std::accumulate(Pages.cbegin(), Pages.cend(), 0);
    int first = 1;
    int last = pages;
    if (Printer->fromPage() > 0 || Printer->toPage() > 0) {
        first = std::max(1, Printer->fromPage());
        last = Printer->toPage() > 0 ? std::min(pages, Printer->toPage()) : pages;
    }
    QPainter painter;
    if (!painter.begin(Printer))
        return false;
    // The layout's units on the printer's; the painter starts at the printable area.
    const qreal scale = Printer->resolution() / Report_Page_Layout::Dpi;
    painter.scale(scale, scale);
    int number = 0;
    bool printed_one = false;
    for (qsizetype section = 0; section < Sections.size() && number < last; ++section) {
        if (number + Pages[section] < first) {
            number += Pages[section];
            continue;
        }
        const Laid_Out_Section document = layout.Lay_Out(Sections[section]);
        for (int page = 0; page < Pages[section] && number < last; ++page) {
            if (++number < first)
                continue;
            if (printed_one && !Printer->newPage())
                return false;
            printed_one = true;
            layout.Draw_Page(painter, *document, page, number, pages);
            if (Progress && !Progress(number - first + 1, last - first + 1)) {
                painter.end();
                return false;
            }
        }
    }
    return painter.end();
}
