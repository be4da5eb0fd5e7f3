#include "mainwindow/Start_Up_Steps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/Attachment_Store.h"
#include "core/Backup.h"
#include "core/Engine_Hooks.h"
#include "core/GlobalVariables.h"
#include "core/Settings.h"
#include "mainwindow/dialogs/frmHelpBrowser.h"
#include "planning/frmPassword.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "widgets/Dialog_Wait.h"
#include "widgets/Work_Note.h"

namespace G = GlobalVariables;

namespace {

const char* const Database_File_Name = "data2000.mdb";

QString named_program_folder;
QString shipped_database;

// The program makes Attachments beside its database at every start: a folder
// that holds it and no database has lost its database.
bool Database_Went_Missing(const QString& Folder)
{
    return QFileInfo(QDir(Folder).filePath("Attachments")).isDir();
}

// A copy of the shipped empty database, as the setup program placed it.
bool Make_Empty_Database(const QString& File)
{
    const QString target = QDir::toNativeSeparators(File);
    if (shipped_database.isEmpty() || !QFileInfo(shipped_database).isFile()) {
        Message_Box("The new database " + target + " cannot be made: the empty database that comes with "
                        "the program is missing"
                        + (shipped_database.isEmpty() ? QString(".")
                                                      : " (" + QDir::toNativeSeparators(shipped_database) + ")."),
                    vbOKOnly | vbCritical);
        return false;
    }
    QFile shipped(shipped_database);
    if (!QDir().mkpath(QFileInfo(File).absolutePath()) || !shipped.copy(File)) {
        Message_Box("The new database " + target + " cannot be made: " + shipped.errorString(),
                    vbOKOnly | vbCritical);
        return false;
    }
    // An installed file may be read-only; the user's copy is written to.
    QFile::setPermissions(File, QFile::permissions(File) | QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// The Part's way when the database is not where it was: the user picks it,
// or names a new file, which gets the empty database.
QString Ask_For_Database()
{
    Message_Box("Cannot find the Main Database. Please select the database.");
    for (;;) {
        const QString chosen = Open_Or_New_File_Dialog("Open", "Database Files (*.mdb)", G::Program_Folder);
        if (chosen.isEmpty() || QFileInfo(chosen).isFile())
            return chosen;
        if (Message_Box("There is no database " + QDir::toNativeSeparators(chosen)
                            + ".\r\n\r\nMake a new empty database there?",
                        vbYesNo | vbQuestion)
                == vbYes
            && Make_Empty_Database(chosen))
            return chosen;
    }
}

} // namespace

void Set_Named_Program_Folder(const QString& Folder)
{
    named_program_folder = Folder;
}

void Set_Shipped_Database(const QString& File)
{
    shipped_database = File;
}

QString User_Data_Folder()
{
    // The data folder of the XDG rules ($XDG_DATA_HOME, else ~/.local/share).
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/brackenlead";
}

bool Find_Database()
{
    const QString working = QDir::currentPath();
    QString folder;
    if (!named_program_folder.isEmpty())
        folder = QDir(working).absoluteFilePath(named_program_folder);
    else if (QFileInfo(QDir(working).filePath(Database_File_Name)).isFile())
        folder = working;
    else
        folder = User_Data_Folder();
    folder = QDir::cleanPath(folder);
    G::Program_Folder = folder + "/";
    const QString file = G::Program_Folder + Database_File_Name;
    QString chosen;
    if (QFileInfo(file).isFile())
        chosen = file;
    else if (!Database_Went_Missing(folder) && Make_Empty_Database(file))
        chosen = file;
    else
        chosen = Ask_For_Database();
    if (chosen.isEmpty()) {
        Message_Box("No database has been entered. Quiting!");
        return false;
    }
    const QFileInfo info(chosen);
    G::Database_Path = info.absoluteFilePath();
    G::Program_Folder = info.absolutePath() + "/";
    return true;
}

// Anything else ends the start-up with a message that names the file.
bool Database_Usable()
{
    try {
        Database db(G::Database_Path);
        // Settings is left to the settings load, whose failure has its own message and help page.
        const qint64 tables =
            db.Scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                      "('Contacts', 'Eventhistory', 'Outbox')")
                .toLongLong();
        if (tables == 3)
            return true;
        Message_Box("The file " + QDir::toNativeSeparators(G::Database_Path)
                        + " is not a Brackenlead database: its tables are missing.\r\n\r\nThe program ends.",
                    vbOKOnly | vbCritical);
    } catch (const Program_Error& e) {
        Message_Box("The file " + QDir::toNativeSeparators(G::Database_Path)
                        + " cannot be used as the database: " + e.Description() + "\r\n\r\nThe program ends.",
                    vbOKOnly | vbCritical);
    }
    return false;
}

bool Log_In()
{
    if (Current_Settings().Furrowline_Password.isEmpty()) {
        G::Password_Dialog_Answered = true;
        return true;
    }
    return Ask_Log_In_Password(nullptr);
}


bool Settings_Loaded()
{
    if (Load_Settings())
        return true;
    auto* help = new frmHelpBrowser;
    help->Navigate(Help_Page_Url("miss_mdac.htm"));
    Wait_For_Dialog(help);
    return false;
}

void Prepare_Database(const Reads_Beside_Backup& Reads)
{
    QDir().mkpath(G::Program_Folder + "Attachments");
    // A compaction says what it does: the main window is not up yet.
    Work_Note note;
    Set_Work_Note_Shower([&note](const QString& text) { note.Say(text); });
    // The hook leaves with the note, however the backup ends.
    struct Shower_Away {
        ~Shower_Away() { Set_Work_Note_Shower({}); }
    } shower_away;
    try {
        Backup_And_Compact_Database(Reads);
    } catch (const Program_Error& e) {
        Message_Box("Error on the start-up backup: " + e.Description());
    }
    // Copies left waiting by a program ended before its time; one that cannot
    // be looked at now is looked at by the next start.
    try {
        Finish_Incoming_Attachments();
    } catch (const Program_Error&) {
    }
}
