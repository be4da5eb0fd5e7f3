/*
 * Drives the program for the benchmark by finding its widgets by object name and working them as a
 * user would: triggering menu actions, emitting a tab-bar click, clicking a button and filling
 * text fields. The "done" tests read program state: a message the session has shown, whether a
 * mail intake still runs, or the state of the visible print preview. Each findChild result is used
 * directly, so every object name here must match the one its widget carries.
 */
#include "benchmark/Engine_Calls.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

#include "benchmark/Bench_Session.h"
#include "core/List_Rows.h"
#include "mail/Mapi_Fetch.h"
#include "mainwindow/frmContactSystem.h"
#include "mainwindow/Group_Actions.h"
#include "mainwindow/pages/Contacts_Page.h"
#include "planning/Planning_Tree.h"
#include "planning/frmPlanning.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/List_View.h"
#include "widgets/Report_Preview_Window.h"

List_View* Contact_List(frmContactSystem& window)
{
    return window.findChild<Contacts_Page*>("frameContactsCommands")->List();
}

void Start_Workflow_Run(frmContactSystem& window)
{
    window.findChild<QAction*>("mnuProcessWorkflows")->trigger();
}

bool Workflow_Run_Done(const Bench_Session& session)
{
    return session.Shown("All Prospects Have Been Processed");
}

void Start_Mail_Intake(frmContactSystem& window)
{
    window.findChild<QAction*>("mnu_Get_Mapi_Mail")->trigger();
}

void Start_Start_Up_Mail_Fetch()
{
    Sign_On_And_Get_All_Mail(false);
}

bool Mail_Intake_Done()
{
    return !Mail_Intake_Running();
}

void Click_Current_Tab(frmContactSystem& window)
{
    auto* tabs = window.findChild<QTabBar*>("TabStrip1");
    // The signal is emitted rather than a real click, so the slots connected to tabBarClicked run
    // with the index that is already shown and the current tab does not change.
    Q_EMIT tabs->tabBarClicked(tabs->currentIndex());
}

bool Tab_Click_Done()
{
    // A tab click counts as over once no mail intake is running, the same test as
    // Mail_Intake_Done.
    return !Mail_Intake_Running();
}

void Start_Automatic_File_Import(frmContactSystem& window)
{
    window.findChild<QAction*>("mnuAutomaticFileImport")->trigger();
}

bool File_Import_Done(const Bench_Session& session)
{
    return session.Shown("All import sources have been integrated.");
}

void Open_Rule_Tester(qint64 Filter_ID, const QString& Field, const QString& Pattern)
{
    Show_Planning_Window();
    frmPlanning* planning = Planning_Window();
    // The third tab (index 2) is selected before any tree node is clicked.
    planning->findChild<QTabBar*>("TabStrip1")->setCurrentIndex(2);
    auto* tree = planning->findChild<Planning_Tree*>("TreeEmailFilters");
    const QString id = QString::number(Filter_ID);
    // The nodes are clicked in order from "IEM" down to the field's rule, with keys built from
    // Filter_ID. For example, Filter_ID 7 and Field "Subject" give "IEM", "ISC7", "ISF7", then
    // "ISH7" + Key_Separator + "Subject".
    for (const QString& key : {QString("IEM"), "ISC" + id, "ISF" + id, "ISH" + id + Key_Separator + Field})
        Q_EMIT tree->Node_Click(tree->Find_Node(key));
    planning->findChild<QPlainTextEdit*>("txtFrameImportEmail_Test_Pattern")->setPlainText(Pattern);
    // The result box is emptied, so Rule_Test_Report returns only what the next test writes.
    planning->findChild<QPlainTextEdit*>("txtFrameImportEmail_Result")->clear();
}

void Start_Rule_Test()
{
    Planning_Window()->findChild<QPushButton*>("Test_Import_Email_Rules")->click();
}

QString Rule_Test_Report()
{
    return Planning_Window()->findChild<QPlainTextEdit*>("txtFrameImportEmail_Result")->toPlainText();
}

bool Start_Up_Window(frmContactSystem& window)
{
    return window.Start_Up();
}

void Choose_Group_Up_To(frmContactSystem& window, qint64 Last_ID)
{
    // Last_ID is bound to the "?" of the WHERE clause rather than written into it.
    window.Actions_On_Group->Choose_Group({"WHERE Contacts.ID <= ?", {Last_ID}}, QString("Print group"));
}

void Start_Group_Print_With_Events(frmContactSystem& window)
{
    Register_Widget_Report_Preview();
    auto* bar = window.findChild<Key_Toolbar*>("Toolbar1");
    bar->Menu_Entry(bar->Button("PrintGroup"), "PrintEvents")->trigger();
}

namespace {
// Returns the first top-level Report_Preview_Window that is visible, or null when none is shown;
// hidden previews are passed over.
Report_Preview_Window* Shown_Preview()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* preview = qobject_cast<Report_Preview_Window*>(widget); preview && preview->isVisible())
            return preview;
    return nullptr;
}
} // namespace

bool Report_Preview_Shown()
{
    const Report_Preview_Window* preview = Shown_Preview();
    // Holds once at least one page is known and one drawn. This can be before Page_Count is above
    // zero, which is what Report_Preview_Counted waits for.
    return preview && preview->Pages_Known() > 0 && preview->Pages_Drawn() > 0;
}

bool Report_Preview_Counted()
{
    const Report_Preview_Window* preview = Shown_Preview();
    return preview && preview->Page_Count() > 0;
}

int Report_Preview_Pages()
{
    const Report_Preview_Window* preview = Shown_Preview();
    return preview ? preview->Page_Count() : 0;
}
