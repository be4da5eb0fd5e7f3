// The random user in a process of its own, in the program's own event loop:
// random_user_child SEED STEPS takes the steps, presses Exit
// and ends as the program ends. It says each step on stdout, "Exit taken"
// once Exit was taken, and "FAIL ..." for what did not hold; its exit code
// is 0 when everything held.

#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <sys/prctl.h>

#include "tests/end_to_end/Random_User.h"
#include "widgets/Guarded_Application.h"

int main(int argc, char** argv)
{
    // The offscreen platform's word on every window it cannot place would bury the steps.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (!text.startsWith("This plugin does not support"))
            fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(text));
        if (type == QtFatalMsg)
            abort();
    });
    // The test reads the threads' stacks of a hung run with gdb, which is not this process's parent.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    // Run by hand as well as by the test: no screen wanted.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Guarded_Application app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QStringList arguments = app.arguments();
    Random_User_Options options;
    options.seed = arguments.value(1).toUInt();
    options.steps = arguments.value(2, "200").toInt();
    Random_User user(options);
    if (user.Start_Up()) {
        QTimer::singleShot(0, &user, [&user] { user.Run(); });
        app.exec();
    }
    user.Check_After_Exit();
    return user.Failed() ? 1 : 0;
}
