// The program as a user installs it (cmake --install into a prefix): its
// files in the places a Linux desktop looks, a valid desktop entry, a first
// start from that entry's command that makes the database, and an install
// again over the user's data, which it leaves as it was.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/Database.h"

namespace {

// The program and its arguments of an Exec line (a path with blanks is quoted).
QStringList Exec_Command(const QString& exec)
{
    QStringList words;
    QString word;
    bool quoted = false;
    for (const QChar c : exec) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ' ' && !quoted) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        } else
            word += c;
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

QString Entry_Value(const QString& entry, const QString& key)
{
    QFile file(entry);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    return QString();
}

// Installs the build into the prefix; false (with what cmake said) when it fails.
bool Install(const QString& prefix, QByteArray* said)
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", prefix});
    const bool finished = install.waitForFinished(300000);
    *said = install.readAll();
    return finished && install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0;
}

// Starts the program as the desktop starts it, in a home folder of its own.
void Start_Program(QProcess& program, QStringList command, const QString& home, const QString& data_home,
                   const QString& working)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home);
    environment.remove("XDG_DATA_HOME");
    environment.remove("MAILDIR");
    if (!data_home.isEmpty())
        environment.insert("XDG_DATA_HOME", QDir(home).filePath(data_home));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(working);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(command.takeFirst(), command);
}

// Every file below the folder with a digest of its content.
QMap<QString, QByteArray> Folder_Files(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        QByteArray digest = "(unreadable)";
        if (file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        files.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return files;
}

} // namespace

class tst_installation : public QObject {
    Q_OBJECT
    QTemporaryDir root_;
    QString prefix_;

    QString Installed(const QString& name) const { return prefix_ + "/" + name; }

private Q_SLOTS:
    void initTestCase()
    {
        // A prefix with a blank in it: the entry has to quote the program's path.
        prefix_ = root_.path() + "/Sales Tools";
        QByteArray said;
        QVERIFY2(Install(prefix_, &said), said.constData());
    }

    void files_in_their_places_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("executable");
        QTest::newRow("the program") << "bin/brackenlead" << true;
        QTest::newRow("the empty database") << "share/brackenlead-empty/empty.mdb" << false;
        QTest::newRow("the desktop entry") << "share/applications/brackenlead.desktop" << false;
        QTest::newRow("the scalable icon") << "share/icons/hicolor/scalable/apps/brackenlead.svg" << false;
        QTest::newRow("the small icon") << "share/icons/hicolor/48x48/apps/brackenlead.png" << false;
        QTest::newRow("the large icon") << "share/icons/hicolor/256x256/apps/brackenlead.png" << false;
    }

    void files_in_their_places()
    {
        QFETCH(QString, file);
        QFETCH(bool, executable);
        const QFileInfo info(Installed(file));
        QVERIFY2(info.isFile() && info.size() > 0, qPrintable(info.filePath()));
        QCOMPARE(info.isExecutable(), executable);
    }

    // With the prefix ~/.local, share/brackenlead is the user's data folder:
    // the install puts nothing there, and no file where a program folder's
    // database would be looked for.
    void nothing_where_the_users_data_lives()
    {
        QVERIFY(!QFileInfo::exists(Installed("share/brackenlead")));
        QDirIterator it(prefix_, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            QVERIFY2(it.next().section('/', -1) != "data2000.mdb", qPrintable(it.filePath()));
    }

    void the_shipped_database_is_empty()
    {
        Database db(Installed("share/brackenlead-empty/empty.mdb"));
        QCOMPARE(db.Scalar("SELECT count(*) FROM Contacts").toInt(), 0);
        QCOMPARE(db.Scalar("SELECT count(*) FROM Settings").toInt(), 1);
        Database::Close_All();
    }

    void the_desktop_entry_is_valid()
    {
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is not installed");
        const QString entry = Installed("share/applications/brackenlead.desktop");
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(validator, {entry});
        QVERIFY(validate.waitForFinished(60000));
        const QByteArray said = validate.readAll();
        QVERIFY2(validate.exitCode() == 0 && said.trimmed().isEmpty(), said.constData());
        QCOMPARE(Exec_Command(Entry_Value(entry, "Exec")), QStringList{Installed("bin/brackenlead")});
        QCOMPARE(Entry_Value(entry, "Icon"), QString("brackenlead"));
        QCOMPARE(Entry_Value(entry, "Type"), QString("Application"));
    }

    // Started by the entry's command from a folder without a database: the
    // user's data folder (or the named one) gets the empty database.
    void first_start_from_the_desktop_entry_data()
    {
        QTest::addColumn<QString>("data_home");   // XDG_DATA_HOME under the home folder; empty: unset
        QTest::addColumn<QString>("named");       // --folder under the home folder
        QTest::addColumn<QString>("folder");      // the program folder under the home folder
        QTest::newRow("the user's data folder") << "" << "" << ".local/share/brackenlead";
        QTest::newRow("XDG_DATA_HOME") << "data" << "" << "data/brackenlead";
        QTest::newRow("--folder") << "" << "Leads 2026" << "Leads 2026";
    }

    void first_start_from_the_desktop_entry()
    {
        QFETCH(QString, data_home);
        QFETCH(QString, named);
        QFETCH(QString, folder);
        QTemporaryDir home;
        QTemporaryDir working;
        QStringList command = Exec_Command(Entry_Value(Installed("share/applications/brackenlead.desktop"), "Exec"));
        QVERIFY(!command.isEmpty());
        if (!named.isEmpty())
            command << "--folder" << QDir(home.path()).filePath(named);
        const QString made = QDir(home.path()).filePath(folder);
        Run_Until_Backed_Up(command, home.path(), data_home, working.path(), made);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QFileInfo(made + "/Attachments").isDir());
        QVERIFY(QDir(working.path()).isEmpty());
        {
            Database db(made + "/data2000.mdb");
            QCOMPARE(db.Scalar("SELECT count(*) FROM Settings").toInt(), 1);
        }
        Database::Close_All();
    }

    // Run from its build, the program finds the build's empty database.
    void first_start_from_the_build()
    {
        QTemporaryDir home;
        QTemporaryDir working;
        const QString made = QDir(home.path()).filePath(".local/share/brackenlead");
        Run_Until_Backed_Up({BUILT_PROGRAM}, home.path(), QString(), working.path(), made);
        if (QTest::currentTestFailed())
            return;
        {
            Database db(made + "/data2000.mdb");
            QCOMPARE(db.Scalar("SELECT count(*) FROM Settings").toInt(), 1);
            QCOMPARE(db.Scalar("SELECT count(*) FROM Contacts").toInt(), 0);
        }
        Database::Close_All();
    }

    // A user updating the program installs it again into the prefix whose
    // share folder holds the data folder: every file of it stays as it was.
    void installing_again_keeps_the_users_files_data()
    {
        QTest::addColumn<QString>("prefix");      // under the home folder
        QTest::addColumn<QString>("data_home");   // XDG_DATA_HOME under the home folder; empty: unset
        QTest::newRow("~/.local") << ".local" << "";
        QTest::newRow("XDG_DATA_HOME in the prefix") << "apps" << "apps/share";
    }

    void installing_again_keeps_the_users_files()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, data_home);
        QTemporaryDir home;
        QTemporaryDir working;
        const QString installed = QDir(home.path()).filePath(prefix);
        const QString folder = QDir(home.path()).filePath(".local/share/brackenlead");
        const QString data = data_home.isEmpty() ? folder : QDir(home.path()).filePath(data_home + "/brackenlead");
        QByteArray said;
        QVERIFY2(Install(installed, &said), said.constData());
        const QStringList command{installed + "/bin/brackenlead"};
        Run_Until_Backed_Up(command, home.path(), data_home, working.path(), data);
        if (QTest::currentTestFailed())
            return;
        {
            Database db(data + "/data2000.mdb");
            db.Execute("INSERT INTO Contacts (FirstName, LastName, Email) VALUES ('Ann', 'Lee', 'ann@example.com')");
            db.Execute("UPDATE Settings SET DefaultEmailName = 'Lee Motors'");
        }
        Database::Close_All();
        const QMap<QString, QByteArray> before = Folder_Files(data);
        QVERIFY(before.contains("data2000.mdb"));

        QVERIFY2(Install(installed, &said), said.constData());
        QCOMPARE(Folder_Files(data), before);

        // The next start works on the user's data, and so does its backup.
        QVERIFY(QFile::remove(data + "/databackup.mdb"));
        Run_Until_Backed_Up(command, home.path(), data_home, working.path(), data);
        if (QTest::currentTestFailed())
            return;
        for (const QString file : {"data2000.mdb", "databackup.mdb"}) {
            Database db(data + "/" + file);
            QCOMPARE(db.Scalar("SELECT LastName FROM Contacts WHERE Email = 'ann@example.com'").toString(),
                     QString("Lee"));
            QCOMPARE(db.Scalar("SELECT DefaultEmailName FROM Settings").toString(), QString("Lee Motors"));
        }
        Database::Close_All();
    }

    // Asked from a text console (no display at all), --help and --version
    // print their text and end, as the window system is never asked for.
    void help_and_version_need_no_display_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("text");
        QTest::newRow("--help") << "--help" << "--folder <DIR>";
        QTest::newRow("-h") << "-h" << "--folder <DIR>";
        QTest::newRow("--version") << "--version" << " " PROJECT_VERSION_TEXT "\n";
    }

    void help_and_version_need_no_display()
    {
        QFETCH(QString, option);
        QFETCH(QString, text);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(name);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(BUILT_PROGRAM, {option});
        QVERIFY(program.waitForFinished(60000));
        const QByteArray said = program.readAllStandardOutput();
        QVERIFY2(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0,
                 program.readAllStandardError().constData());
        QVERIFY2(QString::fromUtf8(said).contains(text), said.constData());
    }

private:
    // Starts the program and ends it once it has backed up its database in
    // folder (the backup is taken after the database was found and the
    // Attachments folder made).
    static void Run_Until_Backed_Up(const QStringList& command, const QString& home, const QString& data_home,
                                    const QString& working, const QString& folder)
    {
        QProcess program;
        Start_Program(program, command, home, data_home, working);
        QVERIFY(program.waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(
            QFileInfo::exists(folder + "/databackup.mdb") || program.state() == QProcess::NotRunning, 60000);
        QCOMPARE(program.state(), QProcess::Running);
        QVERIFY(QFileInfo::exists(folder + "/databackup.mdb"));
        program.kill();
        program.waitForFinished(30000);
    }
};

QTEST_GUILESS_MAIN(tst_installation)
#include "tst_installation.moc"
