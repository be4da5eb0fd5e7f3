#include "widgets/Report_Preview_Window.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPromise>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentMap>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <functional>
#include <map>

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Report_Preview.h"
#include "widgets/Dialog_Wait.h"

namespace {

// The threads the previews draw their pages on, each until its preview has
// gone; those still running at the program's end are ended and waited for
// before the application takes down what they use.
QList<QThread*>& Drawing_Threads()
{
    static QList<QThread*>* const threads = [] {
        qAddPostRoutine([] {
            for (QThread* thread : std::as_const(Drawing_Threads())) {
                thread->quit();
                thread->wait();
                delete thread;
            }
            Drawing_Threads().clear();
        });
        return new QList<QThread*>;
    }();
    return *threads;
}

QThread* Start_Drawing_Thread(QObject* Worker)
{
    auto* thread = new QThread;
    thread->setObjectName("Report_Drawing");
    Worker->moveToThread(thread);
    // The worker, and with it what it laid out, goes on its own thread, before its fonts do.
    QObject::connect(thread, &QThread::finished, Worker, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, qApp, [thread] {
        if (Drawing_Threads().removeOne(thread)) {
            thread->wait();
            delete thread;
        }
    });
    Drawing_Threads() << thread;
    thread->start();
    return thread;
}

} // namespace

// Lays out the sections of one preview and draws their pages into images,
// on a thread of its own: a section is drawn only on the thread that laid it
// out, with that thread's fonts, which last as long as the section. The few
// sections last asked for stay laid out.
class Report_Page_Drawer : public QObject {
    Q_OBJECT
public:
    Report_Page_Drawer(const QStringList& Sections, const Report_Page_Layout& Layout)
        : sections_(Sections)
        , layout_(Layout)
    {
    }

    // Says how many pages the section has.
    void Count(int Section) { Q_EMIT Counted(Section, Report_Page_Layout::Page_Count(Laid_Out(Section))); }

    // Draws the part Area (in pixels of the sheet drawn at Zoom) of the
    // section's page In_Section, shown as page Page.
    void Draw(int Section, int In_Section, int Page, double Zoom, qreal Pixel_Ratio, const QRect& Area)
    {
        const QTextDocument& document = Laid_Out(Section);
        QImage image(Area.size() * Pixel_Ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(Pixel_Ratio);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(-Area.topLeft());
        painter.scale(Zoom, Zoom);
        painter.translate(layout_.Area_Origin());
        layout_.Draw_Body(painter, document, In_Section);
        painter.end();
        Q_EMIT Drawn(Page, Zoom, Area, image);
    }

Q_SIGNALS:
    void Counted(int Section, int Pages);
    void Drawn(int Page, double Zoom, QRect Area, QImage Image);

private:
    static constexpr int Kept_Sections = 12;

    const QTextDocument& Laid_Out(int Section)
    {
        recent_.removeAll(Section);
        recent_ << Section;
        auto kept = kept_.find(Section);
        if (kept == kept_.end())
            kept = kept_.emplace(Section, layout_.Lay_Out(sections_.value(Section))).first;
        const QTextDocument& document = *kept->second;
        while (recent_.size() > Kept_Sections)
            kept_.erase(recent_.takeFirst());
        return document;
    }

    QStringList sections_;
    Report_Page_Layout layout_;
    std::map<int, Laid_Out_Section> kept_;
    QList<int> recent_;   // the sections kept, the last asked for last
};

// The pages under one another on a grey ground. A page is drawn from an
// image of it that the drawer makes; until it comes the page is blank, or
// drawn from its image at the zoom before. The images of the pages in sight
// and of the last few seen are kept.
class Report_Page_View : public QAbstractScrollArea {
public:
    Report_Page_View(const QStringList& Sections, const Report_Page_Layout& Layout, QWidget* parent)
        : QAbstractScrollArea(parent)
        , layout_(Layout)
        , drawer_(new Report_Page_Drawer(Sections, Layout))
    {
        setObjectName("Report_Pages");
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
        verticalScrollBar()->setSingleStep(40);
        // Queued: the drawer is on its own thread. Gone with this view.
        connect(drawer_, &Report_Page_Drawer::Drawn, this,
                [this](int page, double zoom, const QRect& area, const QImage& image) {
                    Take_Drawn(page, zoom, area, image);
                });
        connect(drawer_, &Report_Page_Drawer::Counted, this, [this](int section, int pages) {
            if (counted)
                counted(section, pages);
        });
        drawing_thread_ = Start_Drawing_Thread(drawer_);
    }

    ~Report_Page_View() override
    {
        // The drawer ends what it is doing, then goes with its thread.
        drawing_thread_->quit();
    }

    // The section is laid out and its pages counted beside the window; counted hears of it.
    void Count(int section)
    {
        QMetaObject::invokeMethod(drawer_, [drawer = drawer_, section] { drawer->Count(section); }, Qt::QueuedConnection);
    }
    std::function<void(int Section, int Pages)> counted;

    // The next sections' page counts are known: their pages can be shown.
    // Complete, the number of all pages stands at each page's foot.
    void Add_Sections(const QList<int>& Counts, bool Complete)
    {
        const double known_bottom = Gap + pages_ * Page_Step() - verticalScrollBar()->value();
        for (int count : Counts) {
            first_pages_ << pages_;
            pages_ += count;
        }
        complete_ = Complete;
        Update_Scroll_Range();
        // The pages in sight are drawn again only for the new ones among them,
        // or for the number of all pages at their feet.
        if (Complete || known_bottom < viewport()->height())
            viewport()->update();
    }

    int Pages() const { return pages_; }
    int Drawn() const { return drawn_; }

    enum class Fit { Width, Page, None };
    void Set_Fit(Fit fit)
    {
        fit_ = fit;
        Update_Scroll_Range();
        viewport()->update();
    }
    void Zoom_By(double factor)
    {
        const int page = Current_Page();
        fit_ = Fit::None;
        zoom_ = std::clamp(Zoom() * factor, 0.1, 8.0);
        Update_Scroll_Range();
        Show_Page(page);
        viewport()->update();
    }

    // The page at the middle of the view (1-based; 0 with no pages).
    int Current_Page() const
    {
        if (pages_ == 0)
            return 0;
        const QScrollBar* bar = verticalScrollBar();
        // Scrolled to the end, the last page is in sight whole.
        if (bar->maximum() > 0 && bar->value() >= bar->maximum())
            return pages_;
        const double step = Page_Step();
        return std::clamp(int((bar->value() + step / 2) / step) + 1, 1, pages_);
    }
    void Show_Page(int page)
    {
        verticalScrollBar()->setValue(int((std::clamp(page, 1, std::max(pages_, 1)) - 1) * Page_Step()));
    }

    std::function<void()> scrolled;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QAbstractScrollArea::resizeEvent(event);
        const int page = Current_Page();
        Update_Scroll_Range();
        if (fit_ != Fit::None && page > 0)
            Show_Page(page);
    }

    void scrollContentsBy(int dx, int dy) override
    {
        QAbstractScrollArea::scrollContentsBy(dx, dy);
        if (scrolled)
            scrolled();
    }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(viewport());
        if (pages_ == 0)
            return;
        const double zoom = Zoom();
        const double step = Page_Step();
        const QSize paper = (layout_.Paper() * zoom).toSize();
        const int left = qRound(std::max(Gap, (viewport()->width() - paper.width()) / 2.0)) - horizontalScrollBar()->value();
        const double top = -verticalScrollBar()->value();
        const QRect shown = event->rect();
        const int first = std::max(0, int((shown.top() - top) / step));
        const int last = std::min(pages_ - 1, int((shown.bottom() - top) / step));
        QList<int> in_sight;
        for (int page = first; page <= last; ++page) {
            const QRect sheet(QPoint(left, qRound(top + Gap + page * step)), paper);
            painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
            painter.fillRect(sheet, Qt::white);
            // The part of the sheet in the view, in the sheet's own pixels:
            // none when only the gap above it is.
            const QRect needed = sheet.intersected(viewport()->rect()).translated(-sheet.topLeft());
            if (needed.isEmpty())
                continue;
            in_sight << page;
            const auto image = images_.constFind(page);
            const bool current = image != images_.cend() && image->zoom == zoom && image->area.contains(needed);
            if (image != images_.cend()) {
                // One drawn at another zoom stands in until the page is drawn at this one.
                const double scale = zoom / image->zoom;
                painter.drawImage(QRectF(sheet.topLeft() + QPointF(image->area.topLeft()) * scale,
                                         QSizeF(image->area.size()) * scale),
                                  image->image);
                if (current)
                    ++drawn_;
            }
            if (!current)
                Ask(page, zoom, needed, sheet.size());
            painter.save();
            painter.setClipRect(sheet);
            painter.translate(sheet.topLeft());
            painter.scale(zoom, zoom);
            painter.translate(layout_.Area_Origin());
            layout_.Draw_Foot(painter, page + 1, complete_ ? pages_ : 0);
            painter.restore();
        }
        Forget_All_But(in_sight);
    }

private:
    static constexpr double Gap = 12;
    static constexpr int Kept_Pages = 8;
    static constexpr int Drawings_At_Once = 4;

    // A page drawn, or asked for: the zoom and the part of the sheet.
    struct Page_Image {
        double zoom = 0;
        QRect area;
        QImage image;
    };

    double Zoom() const
    {
        const QSizeF paper = layout_.Paper();
        const double width = (viewport()->width() - 2 * Gap) / paper.width();
        switch (fit_) {
        case Fit::Width:
            return std::max(0.1, width);
        case Fit::Page:
            return std::max(0.1, std::min(width, (viewport()->height() - 2 * Gap) / paper.height()));
        case Fit::None:
            break;
        }
        return zoom_;
    }
    double Page_Step() const { return layout_.Paper().height() * Zoom() + Gap; }

    void Update_Scroll_Range()
    {
        const double zoom = Zoom();
        const int height = int(pages_ * Page_Step() + Gap);
        const int width = int(layout_.Paper().width() * zoom + 2 * Gap);
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    }

    int Section_Of(int page) const
    {
        const auto after = std::upper_bound(first_pages_.cbegin(), first_pages_.cend(), page);
        return int(after - first_pages_.cbegin()) - 1;
    }

    // Asks the drawer for the part of the page in sight, and as much again
    // around it, so a little scrolling needs no new drawing. Not when that
    // part is asked for already, nor while enough drawings are under way: a
    // page comes back into sight when one of them is done.
    void Ask(int page, double zoom, const QRect& needed, const QSize& sheet)
    {
        const auto asked = asked_.constFind(page);
        if (asked != asked_.cend() && asked->zoom == zoom && asked->area.contains(needed))
            return;
        if (drawing_ >= Drawings_At_Once)
            return;
        const QSize around = viewport()->size();
        const QRect area = needed.adjusted(-around.width(), -around.height(), around.width(), around.height())
                               .intersected(QRect(QPoint(0, 0), sheet));
        if (area.isEmpty())
            return;
        asked_.insert(page, Page_Image{zoom, area, {}});
        ++drawing_;
        const int section = Section_Of(page);
        QMetaObject::invokeMethod(
            drawer_,
            [drawer = drawer_, section, in_section = page - first_pages_[section], page, zoom,
             ratio = viewport()->devicePixelRatioF(), area] { drawer->Draw(section, in_section, page, zoom, ratio, area); },
            Qt::QueuedConnection);
    }

    void Take_Drawn(int page, double zoom, const QRect& area, const QImage& image)
    {
        --drawing_;
        const auto asked = asked_.constFind(page);
        if (asked != asked_.cend() && asked->zoom == zoom && asked->area == area)
            asked_.erase(asked);
        // One drawn at a zoom left meanwhile does not take the place of one at the zoom now.
        const auto kept = images_.constFind(page);
        if (kept == images_.cend() || kept->zoom != Zoom() || zoom == Zoom()) {
            images_.insert(page, Page_Image{zoom, area, image});
            recent_.removeAll(page);
            recent_ << page;
        }
        viewport()->update();
    }

    // Of the pages drawn, those in sight and the last ones seen stay.
    void Forget_All_But(const QList<int>& in_sight)
    {
        for (int page : in_sight) {
            if (images_.contains(page)) {
                recent_.removeAll(page);
                recent_ << page;
            }
        }
        while (recent_.size() > std::max<qsizetype>(Kept_Pages, in_sight.size()))
            images_.remove(recent_.takeFirst());
    }

    Report_Page_Layout layout_;
    QList<int> first_pages_;   // each section's first page, 0-based, as far as counted
    int pages_ = 0;
    bool complete_ = false;
    Fit fit_ = Fit::Width;
    double zoom_ = 1;
    int drawn_ = 0;
    Report_Page_Drawer* drawer_;   // on drawing_thread_
    QThread* drawing_thread_ = nullptr;
    QHash<int, Page_Image> images_;
    QList<int> recent_;            // the pages kept, the last seen last
    QHash<int, Page_Image> asked_; // the drawings under way, the last asked for each page (no image)
    int drawing_ = 0;              // how many
};

Report_Preview_Window::Report_Preview_Window(const QString& Title, const QStringList& Sections, QWidget* parent)
    : QDialog(parent)
    , title_(Title)
    , sections_(Sections)
    , printer_(std::make_shared<QPrinter>(QPrinter::HighResolution))
{
    setObjectName("Report_Preview_Window");
    setWindowTitle(Title + " - Print Preview");
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    // The print dialog names the PDF file after the report.
    printer_->setDocName(Title);
    Set_Report_Page_Layout(*printer_);
    const Report_Page_Layout layout(printer_->pageLayout());

    auto* tools = new QToolBar(this);
    tools->setObjectName("Report_Preview_Tools");
    print_ = tools->addAction("Print...", this, &Report_Preview_Window::Print);
    print_->setEnabled(false);
    tools->addSeparator();
    view_ = new Report_Page_View(sections_, layout, this);
    tools->addAction("Fit Width", this, [this] { view_->Set_Fit(Report_Page_View::Fit::Width); });
    tools->addAction("Fit Page", this, [this] { view_->Set_Fit(Report_Page_View::Fit::Page); });
    tools->addAction("Zoom Out", this, [this] { view_->Zoom_By(1 / 1.25); });
    tools->addAction("Zoom In", this, [this] { view_->Zoom_By(1.25); });
    tools->addSeparator();
    tools->addAction("First", this, [this] { Show_Page(1); });
    tools->addAction("Previous", this, [this] { Show_Page(Current_Page() - 1); });
    page_box_ = new QSpinBox(tools);
    page_box_->setObjectName("Report_Page_Number");
    page_box_->setRange(0, 0);
    page_box_->setKeyboardTracking(false);
    tools->addWidget(page_box_);
    page_total_ = new QLabel(" / ... ", tools);
    tools->addWidget(page_total_);
    tools->addAction("Next", this, [this] { Show_Page(Current_Page() + 1); });
    tools->addAction("Last", this, [this] { Show_Page(pages_); });
    status_ = new QLabel("Laying out the pages...", this);
    status_->setObjectName("Report_Preview_Status");

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tools);
    column->addWidget(view_, 1);
    column->addWidget(status_);

    connect(page_box_, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != Current_Page())
            Show_Page(page);
    });
    view_->scrolled = [this] {
        const QSignalBlocker blocker(page_box_);
        page_box_->setValue(Current_Page());
    };

    // Each section is laid out to count its pages, and let go. A report of
    // one section is counted by the drawer, which keeps it laid out, as its
    // first page comes into sight at once. The pages are shown as far as
    // their sections are counted, in order.
    counts_.fill(-1, sections_.size());
    if (sections_.size() == 1) {
        view_->counted = [this](int section, int pages) {
            counts_[section] = pages;
            Show_Counted();
        };
        view_->Count(0);
    } else {
        connect(&counting_, &QFutureWatcherBase::resultsReadyAt, this, &Report_Preview_Window::Counted);
        connect(&counting_, &QFutureWatcherBase::progressValueChanged, this, [this](int counted) {
            if (pages_ == 0)
                status_->setText(
                    QString("Laying out the pages: %1 of %2 parts").arg(counted).arg(sections_.size()));
        });
        counting_.setFuture(QtConcurrent::mapped(Report_Threads(), QStringList(sections_),
                                                 [layout](const QString& section) {
                                                     return Report_Page_Layout::Page_Count(*layout.Lay_Out(section));
                                                 }));
    }
    connect(&printing_, &QFutureWatcherBase::progressValueChanged, this, [this](int printed) {
        status_->setText(QString("Printing page %1 of %2").arg(printed).arg(printing_.progressMaximum()));
    });
    connect(&printing_, &QFutureWatcherBase::finished, this, [this] { Printed(printing_.result()); });

    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QRect space = screen->availableGeometry();
    resize(std::min(1000, space.width() * 9 / 10), space.height() * 9 / 10);
}

Report_Preview_Window::~Report_Preview_Window()
{
    // Counting stops with the window; a printing goes on to its end.
    counting_.cancel();
}

void Report_Preview_Window::Counted(int Begin, int End)
{
    for (int i = Begin; i < End; ++i)
        counts_[i] = counting_.resultAt(i);
    Show_Counted();
}

void Report_Preview_Window::Show_Counted()
{
    QList<int> next;
    while (counted_sections_ < counts_.size() && counts_[counted_sections_] >= 0)
        next << counts_[counted_sections_++];
    if (next.isEmpty())
        return;
    const bool complete = counted_sections_ == counts_.size();
    view_->Add_Sections(next, complete);
    const int known = view_->Pages();
    page_box_->setRange(known > 0 ? 1 : 0, known);
    page_box_->setValue(view_->Current_Page());
    if (!complete)
        return;
    pages_ = known;
    page_total_->setText(QString(" / %1 ").arg(pages_));
    status_->setText(QString("%1 %2").arg(pages_).arg(pages_ == 1 ? "page" : "pages"));
    print_->setEnabled(pages_ > 0);
    Q_EMIT Pages_Counted(pages_);
}

int Report_Preview_Window::Pages_Known() const
{
    return view_->Pages();
}

int Report_Preview_Window::Current_Page() const
{
    return view_->Current_Page();
}

void Report_Preview_Window::Show_Page(int Page)
{
    view_->Show_Page(Page);
}

int Report_Preview_Window::Pages_Drawn() const
{
    return view_->Drawn();
}

void Report_Preview_Window::Print()
{
    auto* dialog = new QPrintDialog(printer_.get(), this);
    dialog->setMinMax(1, pages_);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange);
    if (Wait_For_Dialog(dialog) != QDialog::Accepted)
        return;
    print_->setEnabled(false);
    // The printer and the report go with the printing, which ends even when
    // the window is closed first.
    printing_.setFuture(QtConcurrent::run(
        Report_Threads(), [printer = printer_, sections = sections_, counts = counts_](QPromise<bool>& promise) {
            promise.addResult(Print_Report(sections, printer.get(), counts, [&promise](int printed, int pages) {
                promise.setProgressRange(0, pages);
                promise.setProgressValue(printed);
                return true;
            }));
        }));
}

void Report_Preview_Window::Printed(bool Done)
{
    print_->setEnabled(true);
    status_->setText(QString("%1 %2").arg(pages_).arg(pages_ == 1 ? "page" : "pages"));
    if (!Done)
        Message_Box("The report could not be printed: the printer could not be opened.");
}

void Show_Report_Preview(const QString& Title, const QStringList& Sections)
{
    auto* window = new Report_Preview_Window(Title, Sections, QApplication::activeWindow());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
}

void Register_Widget_Report_Preview()
{
    Register_Report_Preview_Window(Show_Report_Preview);
}

#include "Report_Preview_Window.moc"
