/*
 * Builds the planning window from four tab strips: a top strip of three pages, each of which holds
 * an inner strip of two editor pages. Each Strip keeps its bar, its frames and the index last
 * shown. A tab change first puts the bar back on the remembered tab and asks the editors to
 * commit; only then is the new frame shown and the old one hidden. Closing commits every editor,
 * and a refusal brings the refusing page forward through every strip that holds it. One window
 * lives in the_window, and the free functions at the end create, find and close it.
 */
#include "planning/frmPlanning.h"

#include <QCloseEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

#include "core/Main_Window_Planning.h"
#include "planning/pages/Email_Filter_Editor.h"
#include "planning/pages/Email_Template_Editor.h"
#include "planning/pages/File_Import_Source_Editor.h"
#include "planning/pages/Product_Catalog.h"
#include "planning/pages/Quote_Template_Editor.h"
#include "planning/pages/Workflow_Editor.h"
#include "planning/Planning_Common.h"

namespace {

// QPointer turns null once the window, deleted on close, is destroyed, so Show_Planning_Window
// builds a new one the next time.
QPointer<frmPlanning> the_window;

QTabBar* New_Tab_Bar(const QString& name)
{
    // Tabs keep the width of their text instead of filling the bar, and StrongFocus lets the
    // keyboard reach the strip.
    auto* bar = new QTabBar;
    bar->setObjectName(name);
    bar->setExpanding(false);
    bar->setDrawBase(true);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

} // namespace

frmPlanning::frmPlanning(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName("frmPlanning");
    setWindowTitle("Planning Form");
    Close_On_Escape(this);
    setAttribute(Qt::WA_DeleteOnClose);

    frameTemplates = new Email_Template_Editor;
    frameQuoteTemplateEdit = new Quote_Template_Editor;
    frameProductWorkflow = new Workflow_Editor;
    frameProductCatalog = new Product_Catalog;
    frameEmailFilters = new Email_Filter_Editor;
    frameImportSources = new File_Import_Source_Editor;
    // Listed in commit order; Commit_Pending_Edits stops at the first refusal, so the pages after
    // it are not asked.
    editors = {frameProductWorkflow, frameProductCatalog, frameEmailFilters, frameImportSources,
               frameTemplates, frameQuoteTemplateEdit};

    // The inner strips are built first because their pages become the frames of the top strip.
    TabTemplateStrip = New_Tab_Bar("TabTemplateStrip");
    frameAllTemplates = Make_Strip_Page(templates, TabTemplateStrip, "frameAllTemplates",
                                        {{"&Email Templates", frameTemplates},
                                         {"&Quote Templates", frameQuoteTemplateEdit}});
    TabProducts = New_Tab_Bar("TabProducts");
    frameProductTabs = Make_Strip_Page(products, TabProducts, "frameProductTabs",
                                       {{"Product &Workflow", frameProductWorkflow},
                                        {"Product &Catalog", frameProductCatalog}});
    TabImportFilters = New_Tab_Bar("TabImportFilters");
    frameImport = Make_Strip_Page(imports, TabImportFilters, "frameImport",
                                  {{"Email Import &Filters", frameEmailFilters},
                                   {"File Import &Sources", frameImportSources}});
    TabStrip1 = New_Tab_Bar("TabStrip1");
    QWidget* all = Make_Strip_Page(top, TabStrip1, "framePlanning",
                                   {{"&Templates", frameAllTemplates},
                                    {"&Products", frameProductTabs},
                                    {"&Data Import ", frameImport}});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(all);

    // The workflow tree follows the catalog before the main window hears of the change.
    connect(frameProductCatalog, &Product_Catalog::Products_Changed, this, [this] {
        frameProductWorkflow->Follow_Catalog();
        Planning_Main_Window().Products_Changed();
    });
    // A rename goes only to the main window, with both the old and the new name.
    connect(frameProductCatalog, &Product_Catalog::Product_Renamed, this,
            [](const QString& old_name, const QString& new_name) {
                Planning_Main_Window().Product_Renamed(old_name, new_name);
            });

    // Runs after every strip has its frames, because it hides all but the first frame of each
    // strip.
    Form_Load();
    resize(1000, 680);
}

// Every frame goes into the same layout under the bar with stretch 1; which frame shows is decided
// by setVisible, not by a stacked widget. Tabs and frames are appended together, so tab i always
// stands for frames[i].
QWidget* frmPlanning::Make_Strip_Page(Strip& strip, QTabBar* bar, const QString& name,
                                      const QList<QPair<QString, QWidget*>>& pages)
{
    strip.bar = bar;
    auto* page = new QWidget;
    page->setObjectName(name);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(strip.bar);
    for (const auto& [caption, frame] : pages) {
        strip.bar->addTab(caption);
        strip.frames << frame;
        layout->addWidget(frame, 1);
    }
    Connect_Strip(strip);
    return page;
}

void frmPlanning::Connect_Strip(Strip& strip)
{
    // A click on the tab already shown commits all the same.
    connect(strip.bar, &QTabBar::tabBarClicked, this, [this, &strip](int index) {
        // tabBarClicked gives -1 for a click outside any tab, and a click on another tab is
        // handled through currentChanged instead.
        if (index >= 0 && index == strip.bar->currentIndex())
            Commit_Pending_Edits();
    });
    connect(strip.bar, &QTabBar::currentChanged, this, [this, &strip](int index) { Tab_Changed(strip, index); });
}

// The first tab added becomes the bar's current one, so remembered 0 with only frame 0 visible
// matches every bar.
void frmPlanning::Form_Load()
{
    for (Strip* strip : {&top, &templates, &products, &imports}) {
        strip->remembered = 0;
        for (int at = 0; at < strip->frames.size(); ++at)
            strip->frames[at]->setVisible(at == 0);
    }
    // The catalog and the quote template are read when their page is chosen.
    for (Editor_Page* editor : std::initializer_list<Editor_Page*>{frameProductWorkflow, frameTemplates,
                                                                   frameEmailFilters, frameImportSources})
        editor->Load();
}

// On a tab change only the editors stored on Tab_Change are asked; on Leaving::Window every editor
// is asked, and the rest keep their edits until then.
bool frmPlanning::Commit_Pending_Edits(Leaving leaving)
{
    for (Editor_Page* editor : std::as_const(editors)) {
        const bool due = leaving == Leaving::Window || editor->Stored_When() == Editor_Page::Stored_On::Tab_Change;
        if (due && !editor->Commit_Edits()) {
            // On closing, a page whose edits wait for its Save button may be
            // out of sight: it comes forward, with the box the message names.
            Bring_Forward(editor);
            return false;
        }
    }
    return true;
}

// Every strip whose frame is the page or holds it switches to that frame. For example, a refusal
// by frameEmailFilters selects "Data Import" on the top strip and "Email Import Filters" on the
// inner one. Reverting makes Tab_Changed ignore these index changes, and the rollback restores the
// previous value, which is already true when this is reached from Tab_Changed.
void frmPlanning::Bring_Forward(QWidget* page)
{
    // Nothing is stored on the way: the tabs only show what holds the page.
    const QScopedValueRollback quiet(reverting, true);
    for (Strip* strip : {&top, &templates, &products, &imports}) {
        for (int at = 0; at < strip->frames.size(); ++at) {
            QWidget* frame = strip->frames[at];
            if (frame != page && !frame->isAncestorOf(page))
                continue;
            strip->bar->setCurrentIndex(at);
            for (int other = 0; other < strip->frames.size(); ++other)
                strip->frames[other]->setVisible(other == at);
            strip->remembered = at;
        }
    }
}

void frmPlanning::Tab_Changed(Strip& strip, int index)
{
    // An index equal to remembered also arrives when the bar is set back to the tab already
    // recorded.
    if (reverting || index < 0 || index == strip.remembered)
        return;
    // The tab shown stays in front while its edits are stored (and while a
    // refusal is said); only then does the new one come forward.
    reverting = true;
    // Example: remembered 0 and the user clicks tab 1. The bar goes back to 0 (the signal is
    // ignored while reverting), the edits commit, and then the bar moves to 1, frame 1 shows,
    // frame 0 hides and remembered becomes 1.
    strip.bar->setCurrentIndex(strip.remembered);
    const bool committed = Commit_Pending_Edits();
    if (committed)
        strip.bar->setCurrentIndex(index);
    reverting = false;
    // After a refusal, Bring_Forward has already set the bars and remembered to the refusing page.
    if (!committed)
        return;
    // value() yields nullptr for an index with no frame, so the show and hide steps below are
    // skipped.
    QWidget* shown = strip.frames.value(index);
    QWidget* hidden = strip.frames.value(strip.remembered);
    if (shown)
        shown->show();
    if (hidden)
        hidden->hide();
    strip.remembered = index;
    Page_Shown(shown);
}

// The frame may be an editor or a holder of the top strip. Choosing "Products" while its inner
// strip stands on the workflow (products.remembered 0) counts as showing the workflow.
void frmPlanning::Page_Shown(QWidget* frame)
{
    // Read afresh each time their page is chosen.
    if (frame == frameProductCatalog || frame == frameQuoteTemplateEdit)
        static_cast<Editor_Page*>(frame)->Load();
    // The tree follows what the catalog did meanwhile.
    if (frame == frameProductWorkflow || (frame == frameProductTabs && products.remembered == 0))
        frameProductWorkflow->Follow_Catalog();
}

void frmPlanning::Reset_Current_Node_Highlight()
{
    frameProductWorkflow->Reset_Current_Node_Highlight();
}

void frmPlanning::closeEvent(QCloseEvent* event)
{
    // What a tab click would store is stored on closing too, and so are the
    // edits that otherwise only the pages' Save buttons write.
    if (!Commit_Pending_Edits(Leaving::Window)) {
        // Ignoring the event keeps the window open, and with WA_DeleteOnClose it is not deleted
        // either.
        event->ignore();
        return;
    }
    event->accept();
    Planning_Main_Window().Planning_Window_Closed();
}

void Show_Planning_Window()
{
    if (!the_window) {
        the_window = new frmPlanning;
        Place_Over_Active_Window(the_window);
        // On a small screen the trees give up width before the editors do.
        const int tree = qBound(220, the_window->width() - 640, 360);
        // Every splitter in the window gets the same split: first pane tree, the rest of the width
        // to the second.
        for (QSplitter* splitter : the_window->findChildren<QSplitter*>())
            splitter->setSizes({tree, the_window->width() - tree});
    }
    the_window->show();
    the_window->raise();
    the_window->activateWindow();
}

frmPlanning* Planning_Window()
{
    return the_window;
}

bool Close_Planning_Window()
{
    // With no window open there is nothing to commit, so closing counts as done.
    if (!the_window)
        return true;
    // close() returns false when closeEvent ignored the event.
    return the_window->close();
}
