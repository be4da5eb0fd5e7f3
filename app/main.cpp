#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include "core/Engine_Hooks.h"
#include "leadimport/ui/frmFTPImport.h"
#include "mainwindow/frmContactSystem.h"
#include "mainwindow/Start_Up_Steps.h"
#include "platform/Dialogs.h"
#include "widgets/Dialog_Windows.h"
#include "widgets/Form_Conventions.h"
#include "widgets/Guarded_Application.h"
#include "widgets/Report_Preview_Window.h"
#include "widgets/Spell_Check_Dialog.h"

namespace {

// The installed empty database, else the build's when the program runs from its build.
QString Shipped_Database()
{
    const QString installed = QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).filePath(INSTALLED_DATABASE));
    if (!QFileInfo(installed).isFile() && QFileInfo(QStringLiteral(BUILT_DATABASE)).isFile())
        return QStringLiteral(BUILT_DATABASE);
    return installed;
}

// The program's options on its command line.
struct Program_Options {
    QCommandLineParser parser;
    const QCommandLineOption folder{
        "folder",
        "The program folder: where data2000.mdb and Attachments are kept. "
        "Without it: the working folder when it holds data2000.mdb, else "
            + User_Data_Folder() + ".",
        "DIR"};

    Program_Options()
    {
        parser.setApplicationDescription("Contacts, follow-up workflows, e-mail and leads.");
        parser.addHelpOption();
        parser.addVersionOption();
        parser.addOption(folder);
    }

    // --help and --version only print, so they need no window system: they
    // are answered before the application object, which ends the program
    // where there is no display. (--help-all lists the window system's own
    // options too, which only its application object knows.)
    bool Only_Prints(int argc, char** argv)
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        return parser.parse(arguments) && (parser.isSet("help") || parser.isSet("version"));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(Program_Title);
    QCoreApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION_TEXT));
    Program_Options options;
    if (options.Only_Prints(argc, argv)) {
        QCoreApplication text_only(argc, argv);
        options.parser.process(text_only);   // prints and ends the program
        return 0;
    }

    Guarded_Application app(argc, argv);
    QGuiApplication::setDesktopFileName("brackenlead");
    options.parser.process(app);
    Set_Named_Program_Folder(options.parser.value(options.folder));
    Set_Shipped_Database(Shipped_Database());

    Install_Form_Conventions();
    Register_Widget_Dialogs();
    Register_Widget_Spell_Check();
    Register_Widget_Report_Preview();
    Set_Mouse_Pointer_Restorer([] { QApplication::restoreOverrideCursor(); });
    Install_Download_Window();
    frmContactSystem window;
    window.End_Program_On_Close = true;
    if (!window.Start_Up())
        return 0;
    return app.exec();
}
