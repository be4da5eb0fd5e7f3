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
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <functional>

#include "platform/Dialogs.h"
#include "platform/Report_Preview.h"

// The pages under one another on a grey ground. A page whose section is not
// laid out yet is drawn blank and its section is laid out on the pool's
// threads; the few sections last in sight are kept laid out.
class Report_Page_View : public QAbstractScrollArea {
public:
    Report_Page_View(const QStringList& Sections, const Report_Page_Layout& Layout, QWidget* parent)
        : QAbstractScrollArea(parent)
        , sections_(Sections)
        , layout_(Layout)
    {
        setObjectName("Report_Pages");
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
        verticalScrollBar()->setSingleStep(40);
    }

    ~Report_Page_View() override
    {
        for (QFutureWatcher<Laid_Out_Section>* watcher : laying_out_)
            watcher->disconnect(this);
    }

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
    void Keep_Laid_Out(int section, const Laid_Out_Section& document) { Keep(section, document); }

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
        const QSizeF paper = layout_.Paper() * zoom;
        const double left = std::max(Gap, (viewport()->width() - paper.width()) / 2) - horizontalScrollBar()->value();
        const double top = -verticalScrollBar()->value();
        const QRect shown = event->rect();
        const int first = std::max(0, int((shown.top() - top) / step));
        const int last = std::min(pages_ - 1, int((shown.bottom() - top) / step));
        QList<int> in_sight;
        for (int page = first; page <= last; ++page) {
            const QRectF sheet(left, top + Gap + page * step, paper.width(), paper.height());
            painter.fillRect(sheet.translated(3, 3), QColor(0, 0, 0, 60));
            painter.fillRect(sheet, Qt::white);
            const int section = Section_Of(page);
            in_sight << section;
            const Laid_Out_Section document = kept_.value(section);
            if (!document) {
                Lay_Out(section);
                continue;
            }
            painter.save();
            painter.setClipRect(sheet);
            painter.translate(sheet.topLeft());
            painter.scale(zoom, zoom);
            painter.translate(layout_.Area_Origin());
            layout_.Draw_Page(painter, *document, page - first_pages_[section], page + 1, complete_ ? pages_ : 0);
            painter.restore();
            ++drawn_;
        }
        Forget_All_But(in_sight);
    }

private:
    static constexpr double Gap = 12;
    static constexpr int Kept_Sections = 12;
    static constexpr int Layouts_At_Once = 4;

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

    void Lay_Out(int section)
    {
        if (laying_out_.contains(section) || laying_out_.size() >= Layouts_At_Once)
            return;
        auto* watcher = new QFutureWatcher<Laid_Out_Section>(this);
        laying_out_.insert(section, watcher);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, section, watcher] {
            laying_out_.remove(section);
            Keep(section, watcher->result());
            watcher->deleteLater();
            viewport()->update();
        });
        watcher->setFuture(QtConcurrent::run(Report_Page_Threads(), [layout = layout_, html = sections_[section],
                                                                     thread = thread()] {
            return layout.Lay_Out(html, thread);
        }));
    }

    void Keep(int section, const Laid_Out_Section& document)
    {
        kept_.insert(section, document);
        recent_.removeAll(section);
        recent_ << section;
    }

    // Of the sections laid out, those in sight and the last ones seen stay.
    void Forget_All_But(const QList<int>& in_sight)
    {
        for (int section : in_sight) {
            if (kept_.contains(section)) {
                recent_.removeAll(section);
                recent_ << section;
            }
        }
        while (recent_.size() > std::max<qsizetype>(Kept_Sections, in_sight.size()))
            kept_.remove(recent_.takeFirst());
    }

    QStringList sections_;
    Report_Page_Layout layout_;
    QList<int> first_pages_;   // each section's first page, 0-based, as far as counted
    int pages_ = 0;
    bool complete_ = false;
    Fit fit_ = Fit::Width;
    double zoom_ = 1;
    int drawn_ = 0;
    QHash<int, Laid_Out_Section> kept_;
    QList<int> recent_;        // the sections kept, the last seen last
    QHash<int, QFutureWatcher<Laid_Out_Section>*> laying_out_;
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

    // Each section is laid out to count its pages, and let go; a report of
    // one section keeps it, as its first page comes into sight at once. The
    // pages are shown as far as their sections are counted, in order.
    counts_.fill(-1, sections_.size());
    connect(&counting_, &QFutureWatcherBase::resultsReadyAt, this, &Report_Preview_Window::Counted);
    connect(&counting_, &QFutureWatcherBase::progressValueChanged, this, [this](int counted) {
        if (pages_ == 0)
            status_->setText(QString("Laying out the pages: %1 of %2 parts").arg(counted).arg(sections_.size()));
    });
    const bool keep = sections_.size() == 1;
    QThread* thread = this->thread();
    counting_.setFuture(QtConcurrent::mapped(Report_Threads(), QStringList(sections_),
                                             [layout, keep, thread](const QString& section) {
                                                 Counted_Section counted;
                                                 const Laid_Out_Section document =
                                                     layout.Lay_Out(section, keep ? thread : nullptr);
                                                 counted.pages = Report_Page_Layout::Page_Count(*document);
                                                 if (keep)
                                                     counted.document = document;
                                                 return counted;
                                             }));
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
    for (int i = Begin; i < End; ++i) {
        const Counted_Section counted = counting_.resultAt(i);
        counts_[i] = counted.pages;
        if (counted.document)
            view_->Keep_Laid_Out(i, counted.document);
    }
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
    QPrintDialog dialog(printer_.get(), this);
    dialog.setMinMax(1, pages_);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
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
