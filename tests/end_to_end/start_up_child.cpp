// The program's start-up in a process of its own, for the tests of one
// running copy per program folder: start_up_child PROGRAM_FOLDER [COMMAND...]
// starts the program on the folder, as --folder names it, and ends where the
// program would end. Once its window is up it runs each command from its
// menu ("file import", "Process Workflows"), says "Started" on stdout and
// runs until its standard input closes, when it ends as on Exit. Its message
// boxes are said on stdout too, each as a line "Message: " + its text.

#include <QAction>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

#include "mainwindow/frmContactSystem.h"
#include "mainwindow/Start_Up_Steps.h"
#include "platform/Dialogs.h"
#include "tests/support/Find_Control.h"
#include "widgets/Guarded_Application.h"

int main(int argc, char** argv)
{
    Guarded_Application app(argc, argv);
    Set_Message_Box_Handler([](const QString& text, int, const QString&) {
        printf("Message: %s\n", qPrintable(text));
        fflush(stdout);
        return int(vbOK);
    });
    const QStringList args = app.arguments();
    Set_Named_Program_Folder(args.value(1));
    frmContactSystem window;
    window.End_Program_On_Close = true;
    if (!window.Start_Up())
        return 0;
    for (const QString& command : args.mid(2)) {
        if (command == "Process Workflows")
            Control<QAction>(&window, "mnuProcessWorkflows")->trigger();
        else if (command == "file import")
            Control<QAction>(&window, "mnuAutomaticFileImport")->trigger();
        else
            qFatal("unknown command %s", qPrintable(command));
    }
    printf("Started\n");
    fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &window, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            Control<QAction>(&window, "Exit_Main_Routine")->trigger();
        }
    });
    return app.exec();
}
