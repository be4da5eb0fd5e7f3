/*
 * Tests importing leads from contact sources: local files, sources of other or unknown types, and
 * automatic imports of several sources. Each test makes a fresh program folder with its database,
 * then answers dialogs from a script and records the main window. It registers one or more sources
 * with Add_Contact_Source, calls Import_From_Source or Automatic_File_Import, and then checks
 * contact counts, files left on disk, dialog texts and window panels. Data-driven tests pair a
 * _data slot, which declares columns and rows, with a slot of the same stem that QFETCHes each row
 * in turn.
 */
#include <QDir>
#include <QtTest>

#include "leadimport/File_Import.h"
#include "leadimport/Import_Source.h"
#include "platform/Inet.h"
#include "tests/support/Ftp_Server.h"
#include "tests/support/Lead_Sources.h"
#include "tests/support/Test_Support.h"

namespace {

// Shown once at the end of an automatic import, even when a source failed or a nested run was
// refused; two tests compare it exactly, including the embedded CRLF.
const QString Closing_Message = "All import sources have been integrated. \r\nRequery your current contact group "
                                "to get an updated listing";

} // namespace

class File_Import_Sources_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Counts include the contact inserted before each import, so two new leads give 3. The
    // "discarded" row's only line matches that contact, so the count stays 1, yet the file is
    // still deleted.
    void a_local_source_is_merged_and_deleted_as_it_says_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("delete_flag");
        QTest::addColumn<int>("contacts");
        QTest::addColumn<bool>("file_kept");
        QTest::addColumn<bool>("read_only");
        const QByteArray two = "Ann,,Cole,ann@example.com\r\nBob,,Doe,bob@example.com\r\n";
        // The second line has 40 commas and so 41 fields. The merge aborts there after Ann was
        // taken in, which gives 2 contacts, and the file is kept although the source deletes it.
        const QByteArray forty_one = "Ann,,Cole,ann@example.com\r\n" + QByteArray(40, ',') + "\r\n";
        QTest::newRow("kept without the flag") << two << false << 3 << true << false;
        QTest::newRow("deleted with the flag") << two << true << 3 << false << false;
        QTest::newRow("deleted when every line was discarded")
            << QByteArray("Old,,Lead,old@example.com\r\n") << true << 1 << false << false;
        QTest::newRow("kept after an aborted merge") << forty_one << true << 2 << true << false;
        QTest::newRow("a read-only file is not deleted by force") << two << true << 3 << true << true;
    }
    void a_local_source_is_merged_and_deleted_as_it_says()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, delete_flag);
        QFETCH(int, contacts);
        QFETCH(bool, file_kept);
        QFETCH(bool, read_only);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Database db = folder.Db();
        db.Execute("INSERT INTO Contacts (FirstName, MiddleInitial, LastName, Email) "
                   "VALUES ('Old', '', 'Lead', 'old@example.com')");
        // The path holds a blank and an apostrophe, so it reaches the import and the delete step
        // as written.
        const QString path = folder.Write_File("leads in/today's leads.csv", content);
        Add_Contact_Source(db, "Site", {{"Type_Of_Source", "Local File"}, {"Path_For_File", path},
                                        {"Delete_Remote_File_When_Done", delete_flag}});
        // Write permission is removed only after the source is stored. The expected dialog shows
        // that the import reports the file as not deletable rather than removing it.
        if (read_only)
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);

        Import_From_Source("Site");
        QCOMPARE(Contact_Count(db), contacts);
        QCOMPARE(QFile::exists(path), file_kept);
        // Only the read-only row checks the dialogs; the other rows expect none to matter here.
        if (read_only)
            QCOMPARE(dialogs.Texts(), QStringList{"The file " + path + " could not be deleted."});
        // The contact list is left alone: the user re-selects the group.
        QCOMPARE(window.contact_list_refreshes, 0);
    }

    // A stray quote makes lines 3 to 5 one lead. A source that deletes its
    // file when done moves it into the data folder instead, under a name no
    // source reads, so that the user can mend it and import it again; the
    // closing message says where. A source that keeps its file keeps it.
    void a_file_with_lines_read_as_one_lead_is_kept_to_be_mended_data()
    {
        QTest::addColumn<bool>("delete_flag");
        QTest::newRow("a source that deletes its file") << true;
        QTest::newRow("a source that keeps its file") << false;
    }
    void a_file_with_lines_read_as_one_lead_is_kept_to_be_mended()
    {
        QFETCH(bool, delete_flag);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Database db = folder.Db();
        // The same bytes are compared after the move, so the moved file must be an unchanged copy.
        const QByteArray content = Stray_Quote_Leads();
        const QString path = folder.Write_File("leads in/today.csv", content);
        Add_Contact_Source(db, "Site", {{"Type_Of_Source", "Local File"}, {"Path_For_File", path},
                                        {"Delete_Remote_File_When_Done", delete_flag}});

        Import_From_Source("Site");
        QCOMPARE(Contact_Count(db), 3);
        QVERIFY(window.Was_Shown(4, "3 Records Merged"));
        // Plain files in the data folder; the list stays empty when the source keeps its file.
        const QStringList kept = QDir(folder.Path("data")).entryList(QDir::Files);
        // Both rows give exactly one dialog. When the file is moved, the move notice is appended
        // to the same message after a blank line.
        QCOMPARE(dialogs.messages.size(), 1);
        const QString joined = "File: " + path + ": lines 3 to 5 were read as one lead, as a quoted field runs "
                               "over their line ends.";
        if (!delete_flag) {
            QVERIFY(QFile::exists(path));
            QVERIFY(kept.isEmpty());
            QCOMPARE(dialogs.messages.first().text, joined);
            return;
        }
        QVERIFY(!QFile::exists(path));
        QCOMPARE(kept.size(), 1);
        // A moved file is named ldata plus a number from 1000 to 2000 plus .txt; the pattern
        // accepts 1000-1999 or exactly 2000.
        QVERIFY(QRegularExpression("^ldata(1\\d{3}|2000)\\.txt$").match(kept.first()).hasMatch());
        const QString moved = folder.Path("data/" + kept.first());
        QFile file(moved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
        QCOMPARE(dialogs.messages.first().text,
                 joined + "\r\n\r\nFile: " + path + " was not deleted but moved to " + moved
                     + ", so that the lines read as one lead can be mended and the file imported again.");
        // The next run does not read it: the source's file is gone.
        dialogs.messages.clear();
        // The source still points at the old path, which is now gone, so the second run only
        // reports a missing file and leaves the moved copy alone.
        Import_From_Source("Site");
        QCOMPARE(dialogs.Texts(), QStringList{"File: " + path + " does not exits."});
        QVERIFY(QFile::exists(moved));
    }

    void a_missing_local_file_is_reported_and_changes_nothing()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Database db = folder.Db();
        const QString path = folder.Path("missing.csv");
        // No Type_Of_Source is given here; the missing-file message shows the source is handled as
        // a local file.
        Add_Contact_Source(db, "Site", {{"Path_For_File", path}, {"Delete_Remote_File_When_Done", true}});
        Import_From_Source("Site");
        QCOMPARE(dialogs.Texts(), QStringList{"File: " + path + " does not exits."});
        QCOMPARE(Contact_Count(db), 0);
        // An empty history shows the missing file stops the import before anything is shown on the
        // window.
        QVERIFY(window.history.isEmpty());
    }

    void other_types_and_unknown_names_do_nothing()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Database db = folder.Db();
        const QString path = folder.Write_File("leads.csv", "Ann,,Cole,ann@example.com\r\n");
        // "local file" differs from "Local File" only in case. The type match is exact, so this
        // source is skipped without a dialog and its file is left in place.
        Add_Contact_Source(db, "Site", {{"Type_Of_Source", "local file"}, {"Path_For_File", path}});
        Import_From_Source("Site");
        // A name with no stored source is likewise ignored without a dialog.
        Import_From_Source("No Such Site");
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(Contact_Count(db), 0);
        QVERIFY(QFile::exists(path));
    }

    void a_tab_file_from_a_unix_system()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        // The fixture uses tabs and Unix line ends and has no delete flag, so the fixture file
        // must survive the run.
        Add_Contact_Source(db, "Tabs", {{"Path_For_File", Fixture_Path("leadfiles/tab_unix.txt")},
                                        {"Field_Delimiter", "Tab"}, {"From_System", "Linux"}});
        Import_From_Source("Tabs");
        // Each key joins first name, middle initial, last name and email with "|"; Bob has no
        // middle initial.
        QCOMPARE(Contact_Keys(db), (QStringList{"Ann|B|Cole|ann@example.com", "Bob||Doe|bob@example.com"}));
        QVERIFY(QFile::exists(Fixture_Path("leadfiles/tab_unix.txt")));
    }

    void an_import_is_not_started_over_a_running_one()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        QByteArray first, second;
        // Three batches' worth of lines makes the merge hand out events between batches, which
        // gives the queued timer a chance to fire mid-import.
        for (int i = 0; i < 3 * Merge_Batch_Size; ++i) {
            first += QString("A%1,,B%1,a%1@example.com\r\n").arg(i).toUtf8();
            second += QString("C%1,,D%1,c%1@example.com\r\n").arg(i).toUtf8();
        }
        Add_Contact_Source(db, "First", {{"Path_For_File", folder.Write_File("first.csv", first)}});
        Add_Contact_Source(db, "Second", {{"Path_For_File", folder.Write_File("second.csv", second)}});
        // The user picks Import Now again while the first import hands out events.
        QTimer::singleShot(0, [] { Import_From_Source("Second"); });
        Import_From_Source("First");
        // The nested call is refused with one message. The first import still completes with all
        // of its rows tagged First.
        QCOMPARE(dialogs.Texts(), QStringList{"A file import is already running. Please wait until it has finished."});
        QCOMPARE(Contact_Count(db), 3 * Merge_Batch_Size);
        QCOMPARE(db.Scalar("SELECT count(*) FROM Contacts WHERE Import_Source = 'First' AND FirstName LIKE 'A%'")
                     .toInt(),
                 3 * Merge_Batch_Size);
        // Once the first import has ended, the same source imports normally and adds its own rows.
        Import_From_Source("Second");
        QCOMPARE(Contact_Count(db), 6 * Merge_Batch_Size);
    }

    void an_automatic_import_is_not_started_over_a_running_one()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        QByteArray first;
        for (int i = 0; i < 3 * Merge_Batch_Size; ++i)
            first += QString("A%1,,B%1,a%1@example.com\r\n").arg(i).toUtf8();
        Add_Contact_Source(db, "First", {{"Path_For_File", folder.Write_File("first.csv", first)},
                                         {"Automatically_Import", true}});
        Add_Contact_Source(db, "Second", {{"Path_For_File", folder.Write_File("second.csv", "C,,D,c@x\r\n")},
                                          {"Automatically_Import", true}});
        // Ctrl+I again while the first run hands out events: said once, not called done.
        QTimer::singleShot(0, [] { Automatic_File_Import(); });
        Automatic_File_Import();
        QCOMPARE(dialogs.Texts(), (QStringList{"A file import is already running. Please wait until it has finished.",
                                               Closing_Message}));
        // Both automatic sources are still merged by the outer run: all of First plus the one lead
        // of Second.
        QCOMPARE(Contact_Count(db), 3 * Merge_Batch_Size + 1);
    }

    void automatic_import_without_sources_says_so()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        Add_Contact_Source(db, "Manual", {{"Path_For_File", folder.Write_File("m.csv", "A,,B,c@d\r\n")},
                                          {"Automatically_Import", false}});
        // The only source has Automatically_Import off, so it is not counted, and the run shows
        // just this message with nothing merged.
        Automatic_File_Import();
        QCOMPARE(dialogs.Texts(), QStringList{"There are no Import Sources set to automatic import."});
        QCOMPARE(Contact_Count(db), 0);
    }

    void automatic_import_goes_on_after_a_failing_source_data()
    {
        // Each row picks one way for Bad Site to fail; "message" is a substring of the first
        // dialog.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing local file") << "missing" << "does not exits.";
        QTest::newRow("refusing FTP server") << "ftp" << "Could not connect";
        QTest::newRow("failing database write") << "write" << "Error in Merge: ";
    }
    void automatic_import_goes_on_after_a_failing_source()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        // Short network limits keep the refused FTP row from waiting long.
        Inet::Set_Time_Limits(2, 2);
        Database db = folder.Db();
        // Only the "missing" row points at a file that is never written.
        const QString bad_path = failure == "missing" ? folder.Path("missing.csv")
                                                      : folder.Write_File("bad.csv", "Bad,,Lead,bad@x\r\n");
        QVariantMap bad{{"Path_For_File", bad_path}, {"Automatically_Import", true},
                        {"Delete_Remote_File_When_Done", true}};
        if (failure == "ftp") {
            // The host is the local machine on a closed port, so the connection is refused.
            // Path_For_File becomes the remote name.
            bad.insert({{"Type_Of_Source", "FTP"}, {"Domain_Name", QString("127.0.0.1:%1").arg(Closed_Port())},
                        {"Path_For_File", "bad.csv"}, {"Username", "u"}, {"Password", "p"}});
        }
        // This SQLite trigger aborts only inserts tagged Bad Site, so the good source's writes
        // still succeed.
        if (failure == "write")
            db.Execute("CREATE TRIGGER No_Bad BEFORE INSERT ON Contacts WHEN NEW.Import_Source = 'Bad Site' "
                       "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
        Add_Contact_Source(db, "Bad Site", bad);
        // Manual is not automatic, so its lead must not appear among the keys below.
        Add_Contact_Source(db, "Manual", {{"Path_For_File", folder.Write_File("m.csv", "Man,,Ual,man@x\r\n")}});
        const QString good = folder.Write_File("good.csv", "Ann,,Cole,ann@x\r\nBob,,Doe,bob@x\r\n");
        Add_Contact_Source(db, "Good Site", {{"Path_For_File", good}, {"Automatically_Import", true}});

        Automatic_File_Import();
        QCOMPARE(Contact_Keys(db), (QStringList{"Ann||Cole|ann@x", "Bob||Doe|bob@x"}));
        QCOMPARE(db.Scalar("SELECT count(*) FROM Contacts WHERE Import_Source = 'Good Site'").toInt(), 2);
        // One failure report and the closing message, in that order: the failure does not end the
        // run.
        QCOMPARE(dialogs.messages.size(), 2);
        QVERIFY2(dialogs.messages.at(0).text.contains(message), qPrintable(dialogs.messages.at(0).text));
        QCOMPARE(dialogs.messages.at(1).text, Closing_Message);
        // The missing file does not exist and the FTP path is remote, so only the write row can
        // check a local file.
        if (failure != "missing" && failure != "ftp")
            QVERIFY(QFile::exists(bad_path));   // nothing merged: the lead file stays
        QCOMPARE(window.contact_list_refreshes, 0);
    }
};

// QTEST_MAIN builds the application object and runs every private slot in order, each _data slot
// before its test.
QTEST_MAIN(File_Import_Sources_Test)
#include "tst_file_import_sources.moc"
