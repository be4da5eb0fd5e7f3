// The program's main window in a process of its own, for the tests that press
// Exit in the middle of long work: exit_child PROGRAM_FOLDER COMMAND shows the
// window, starts the command from its menu, presses Exit in the command's
// first wait (saying "Exit" on stdout), and ends as the program ends, through
// its event loop. Its message boxes are said on stderr.

#include <QAction>
#include <QTabBar>
#include <QTimer>
#include <QtTest>
#include <cstdio>

#include "core/Settings.h"
#include "leadimport/ui/frmFTPImport.h"
#include "mail/Mapi_Fetch.h"
#include "mainwindow/frmContactSystem.h"
#include "planning/frmPlanning.h"
#include "planning/Planning_Tree.h"
#include "platform/Clock.h"
#include "tests/end_to_end/Child_Program.h"
#include "tests/support/Find_Control.h"
#include "widgets/Guarded_Application.h"
#include "widgets/Key_Toolbar.h"

namespace {

void Click(QWidget* widget, const QPoint& at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

void Click_Node(Planning_Tree* tree, const QString& key)
{
    QTreeWidgetItem* node = tree->Find_Node(key);
    if (!node)
        qFatal("no node %s", qPrintable(key));
    tree->scrollToItem(node);
    Click(tree->viewport(), tree->visualItemRect(node).center());
}

// The first file import source's Import Now, in the planning window.
void Import_Now()
{
    Show_Planning_Window();
    QWidget* planning = Planning_Window();
    auto* tabs = Control<QTabBar>(planning, "TabStrip1");
    Click(tabs, tabs->tabRect(2).center());
    auto* inner = Control<QTabBar>(planning, "TabImportFilters");
    Click(inner, inner->tabRect(1).center());
    auto* tree = Control<Planning_Tree>(planning, "TreeImportSources");
    Click_Node(tree, "IFSSite");
    Click_Node(tree, "IFPSite");
}

} // namespace

int main(int argc, char** argv)
{
    Guarded_Application app(argc, argv);
    Start_Child_Program(app);
    const QString command = app.arguments().value(2);
    if (!Load_Settings())
        return 2;
    Install_Download_Window();
    frmContactSystem window;
    window.End_Program_On_Close = true;
    window.resize(1000, 700);
    window.show();

    bool pressed = false;
    const auto press_exit_in_the_first_wait = [&] {
        Set_Wait_Observer([&] {
            if (pressed)
                return;
            pressed = true;
            // The user's key, handled in the wait.
            QMetaObject::invokeMethod(
                &window,
                [&window] {
                    printf("Exit\n");
                    fflush(stdout);
                    Control<QAction>(&window, "Exit_Main_Routine")->trigger();
                },
                Qt::QueuedConnection);
        });
    };
    QTimer::singleShot(0, &window, [&] {
        if (command != "Delete All")
            press_exit_in_the_first_wait();
        if (command == "file import") {
            Control<QAction>(&window, "mnuAutomaticFileImport")->trigger();
        } else if (command == "Import Now") {
            Import_Now();
        } else if (command == "Process Workflows") {
            Control<QAction>(&window, "mnuProcessWorkflows")->trigger();
        } else if (command == "Delete All") {
            window.mnu_Get_Mapi_Mail_Click();
            window.TabStrip1_Click(3);
            press_exit_in_the_first_wait();
            Control<Key_Toolbar>(&window, "ToolUnmatchedAll")->Button("DeleteAll")->trigger();
        }
    });
    return app.exec();
}
