// The program as a user installs it (cmake --install into a prefix): its
// files in the places a Linux desktop looks, a valid desktop entry, and a
// first start from that entry's command that makes the database.

#include <QDir>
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
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(CMAKE_COMMAND, {"--install", BUILD_DIR, "--prefix", prefix_});
        QVERIFY(install.waitForFinished(300000));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAll().constData());
    }

    void files_in_their_places_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("executable");
        QTest::newRow("the program") << "bin/brackenlead" << true;
        QTest::newRow("the empty database") << "share/brackenlead/data2000.mdb" << false;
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

    void the_shipped_database_is_empty()
    {
        Database db(Installed("share/brackenlead/data2000.mdb"));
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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", home.path());
        environment.remove("XDG_DATA_HOME");
        environment.remove("MAILDIR");
        if (!data_home.isEmpty())
            environment.insert("XDG_DATA_HOME", QDir(home.path()).filePath(data_home));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(working.path());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(command.takeFirst(), command);
        QVERIFY(program.waitForStarted(30000));

        const QString made = QDir(home.path()).filePath(folder);
        // The backup is taken after the database was found and the Attachments folder made.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(made + "/databackup.mdb"), 60000);
        QCOMPARE(program.state(), QProcess::Running);
        program.kill();
        program.waitForFinished(30000);
        QVERIFY(QFileInfo(made + "/Attachments").isDir());
        QVERIFY(QDir(working.path()).isEmpty());
        {
            Database db(made + "/data2000.mdb");
            QCOMPARE(db.Scalar("SELECT count(*) FROM Settings").toInt(), 1);
        }
        Database::Close_All();
    }
};

QTEST_GUILESS_MAIN(tst_installation)
#include "tst_installation.moc"
