// The file import source page: adding, showing, editing and deleting
// sources, the position checks, the first-line preview and Import Now.

#include <QCheckBox>
#include <QtTest>

#include "planning/pages/File_Import_Source_Editor.h"
#include "tests/planning/Planning_Test_Support.h"
#include "tests/support/Lead_Sources.h"
#include "tests/support/Window_Test_Main.h"

namespace {

// The editor's texts for a position box, compared word for word with what the scripted dialogs
// recorded, so they must match the page's own texts exactly.
const QString Range_Message = "Enter a value greater than 0 but less that 40";
const QString Numeric_Message = "Plese enter a numeric value between 0 and 40";

// Opens the planning window and goes to tab 2 of the main strip, then tab 1 of the import filters
// strip, where the source tree is. Returns that tree for the tests to click in.
Planning_Tree* Open_Sources(Planning_Fixture& f)
{
    f.Open();
    Click_Tab(f.Tabs("TabStrip1"), 2);
    Click_Tab(f.Tabs("TabImportFilters"), 1);
    return f.Tree("TreeImportSources");
}

// The name is queued as the input dialog's answer before the click that asks for it.
void Add_Source(Planning_Fixture& f, const QString& name)
{
    f.dialogs.input_answers << name;
    QTest::mouseClick(f.Find<QPushButton>("Add_Import_Source"), Qt::LeftButton);
}

// The name is bound as a parameter, so a name with quotes, as in the quoted-name check, is matched
// as it stands. The quoted-name check expects a non-empty record when the row exists.
QSqlRecord Source(Database& db, const QString& name)
{
    return db.Select_First("SELECT * FROM ContactSources WHERE Name_Of_Site = ?", {name});
}

} // namespace

// QtTest runs these slots in the order they are declared, and feeds each test the rows of the
// _data slot with the same name plus "_data".
class tst_file_import_sources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void a_new_source_and_its_nodes();
    void positions_take_whole_numbers_from_0_to_40_data();
    void positions_take_whole_numbers_from_0_to_40();
    void texts_are_stored_as_typed();
    void edits_are_stored_before_another_source_or_a_new_one();
    void deleting_a_source();
    void the_first_line_data();
    void the_first_line();
    void browse_and_import_now();
    void import_now_while_another_program_holds_the_database_data();
    void import_now_while_another_program_holds_the_database();
};

void tst_file_import_sources::a_new_source_and_its_nodes()
{
    // Each test builds its own fixture, so no source, message or queued answer carries over from
    // another test.
    Planning_Fixture f;
    Planning_Tree* tree = Open_Sources(f);
    QWidget* editor = f.Find<QWidget>("frameFileImport");
    QVERIFY(!editor->isVisible());
    Add_Source(f, "Leads A");
    QCOMPARE(f.dialogs.input_prompts, QStringList({"Enter the name of the new File Import Site."}));
    // A source node's key is "IFS" plus the name, and a tree line reads "key | text". The new node
    // is made current but is not opened, so the editor stays hidden.
    QCOMPARE(Tree_Lines(tree), QStringList({"IFSLeads A | Leads A"}));
    QCOMPARE(Planning_Tree::Node_Key(tree->currentItem()), QString("IFSLeads A"));
    // Not shown until clicked.
    QVERIFY(!editor->isVisible());
    // The name check ignores case, so "leads a" is refused as a copy of "Leads A": one message,
    // and still one row.
    Add_Source(f, "leads a");
    QCOMPARE(f.dialogs.Texts(), QStringList({"A File Import Site with that name already exists!"}));
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM ContactSources").toInt(), 1);

    // A click on a source node adds two children, keyed "IFP" for Import Now and "IFD" for Delete,
    // opens the node and shows the editor for that source.
    QVERIFY(Click_Node(tree, "IFSLeads A"));
    QCOMPARE(Tree_Lines(tree), QStringList({"IFSLeads A | Leads A", "  IFPLeads A | *** Import Now",
                                            "  IFDLeads A | *** Delete this File Import Source"}));
    QVERIFY(tree->Find_Node("IFSLeads A")->isExpanded());
    QVERIFY(editor->isVisible());
    QCOMPARE(f.Find<QLabel>("lblFrameImportHeading")->text(), QString("Import Screen for Leads A"));
    // A new source's defaults: positions 1 to 4 for first name, middle initial, last name and
    // email, and 0 for city and options, where 0 means the file has no such field, as the refusal
    // message below says.
    const QMap<QString, QString> expected = {
        {"txtFileImport_Firstname", "1"}, {"txtFileImport_MiddleInitial", "2"}, {"txtFileImport_Lastname", "3"},
        {"txtFileImport_Email", "4"}, {"txtFileImport_City", "0"}, {"txtFileImport_Options", "0"}};
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(f.Line(it.key())->text(), it.value());
    QCOMPARE(f.Find<QComboBox>("lstType_Of_Source")->currentText(), QString("Local File"));
    QCOMPARE(f.Find<QComboBox>("lstField_Delimiter")->currentText(), QString("Comma"));
    QCOMPARE(f.Find<QComboBox>("lstFrom_System")->currentText(), QString("MS-Windows"));
    QVERIFY(!f.Line("txtFileImport_Domain_Name")->isVisible());

    // FTP shows the server boxes, another type hides them.
    QComboBox* type = f.Find<QComboBox>("lstType_Of_Source");
    // Changing the type shows or hides the server boxes at once, with no page change or store in
    // between. The password box hides what is typed.
    type->setCurrentIndex(type->findText("FTP"));
    QVERIFY(f.Line("txtFileImport_Domain_Name")->isVisible());
    QVERIFY(f.Line("txtFileImport_Password")->isVisible());
    QCOMPARE(f.Line("txtFileImport_Password")->echoMode(), QLineEdit::Password);
    type->setCurrentIndex(type->findText("Local File"));
    QVERIFY(!f.Line("txtFileImport_Username")->isVisible());

    // A second click closes it and adds nothing.
    QVERIFY(Click_Node(tree, "IFSLeads A"));
    QVERIFY(!tree->Find_Node("IFSLeads A")->isExpanded());
    QCOMPARE(tree->Find_Node("IFSLeads A")->childCount(), 2);

    // Quotes in a name are the name's own.
    const QString quoted = "Joe's \"Leads\"";
    // Quotes are kept in the stored name, in the node key built from it and in the heading.
    Add_Source(f, quoted);
    QVERIFY(!Source(f.db, quoted).isEmpty());
    QVERIFY(Click_Node(tree, "IFS" + quoted));
    QCOMPARE(f.Find<QLabel>("lblFrameImportHeading")->text(), "Import Screen for " + quoted);
    // The one message is the refusal of the duplicate "leads a" above; adding and showing the
    // quoted name raised none.
    QCOMPARE(f.dialogs.messages.size(), 1);
}

void tst_file_import_sources::positions_take_whole_numbers_from_0_to_40_data()
{
    // Columns: the text typed, the messages raised while typing, the text left in the box, whether
    // the next page change goes through, and the Firstname_Position stored by then.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("while_typing");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("value");

    QTest::newRow("within") << "12" << QStringList() << "12" << true << 12;
    QTest::newRow("40") << "40" << QStringList() << "40" << true << 40;
    QTest::newRow("0") << "0" << QStringList() << "0" << true << 0;
    QTest::newRow("empty is 0") << "" << QStringList() << "" << true << 0;
    // Worked rows: "45" raises the range message and the box is reset to "0", which is stored.
    // "-1" raises both messages, numeric first, and also ends as 0. An empty box is stored as 0
    // but still shows empty.
    QTest::newRow("above 40") << "45" << QStringList({Range_Message}) << "0" << true << 0;
    QTest::newRow("below 0") << "-1" << QStringList({Numeric_Message, Range_Message}) << "0" << true << 0;
    // "x" and "2.5" stay in the box; "x" raises the numeric message while typing, "2.5" raises
    // none. Both are refused at the page change, so the stored value stays at the new source's
    // default of 1.
    QTest::newRow("a word") << "x" << QStringList({Numeric_Message}) << "x" << false << 1;
    QTest::newRow("a fraction") << "2.5" << QStringList() << "2.5" << false << 1;
}

void tst_file_import_sources::positions_take_whole_numbers_from_0_to_40()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, while_typing);
    QFETCH(QString, shown);
    QFETCH(bool, stored);
    QFETCH(int, value);
    Planning_Fixture f;
    Planning_Tree* tree = Open_Sources(f);
    Add_Source(f, "Leads");
    QVERIFY(Click_Node(tree, "IFSLeads"));
    QLineEdit* box = f.Line("txtFileImport_Firstname");
    Type_Into(box, typed);
    QCOMPARE(f.dialogs.Texts(), while_typing);
    QCOMPARE(box->text(), shown);
    // A page change stores it, or stays with the message.
    Click_Tab(f.Tabs("TabImportFilters"), 0);
    QCOMPARE(Source(f.db, "Leads").value("Firstname_Position").toInt(), value);
    // The source frame stays visible only when the change was refused, because then the page did
    // not change.
    QCOMPARE(f.Find<QWidget>("frameImportSources")->isVisible(), !stored);
    if (!stored) {
        // A refusal adds one more message, naming the field and the allowed range, and puts the
        // focus back in the box so the value can be corrected.
        QCOMPARE(f.dialogs.Texts().last(),
                 QString("Firstname: enter a whole number from 0 to 40 (0 when the file has no such field)."));
        QVERIFY(box->hasFocus());
    }
}

void tst_file_import_sources::texts_are_stored_as_typed()
{
    Planning_Fixture f;
    // The source is put in with SQL, so the editor must load a row the page did not make, with
    // server fields already filled.
    f.db.Execute("INSERT INTO ContactSources (Name_Of_Site, Type_Of_Source, Domain_Name, Username, Password) "
                 "VALUES ('Remote', 'FTP', 'ftp.example.com', 'leads', 'secret')");
    Planning_Tree* tree = Open_Sources(f);
    QVERIFY(Click_Node(tree, "IFSRemote"));
    QVERIFY(f.Line("txtFileImport_Domain_Name")->isVisible());
    // Domain and user name are cleared to empty text; the check below expects empty strings
    // stored, not the old values kept.
    Type_Into(f.Line("txtFileImport_Domain_Name"), "");
    Type_Into(f.Line("txtFileImport_Username"), "");
    Type_Into(f.Line("txtFileImport_Path_For_File"), "/in/leads \"new\".csv");
    // The two lists take typed text; an empty From_System is stored as empty, and a typed
    // delimiter is stored as typed.
    Type_Into(f.Find<QComboBox>("lstFrom_System")->lineEdit(), "");
    Type_Into(f.Find<QComboBox>("lstField_Delimiter")->lineEdit(), "Semicolon");
    QCheckBox* auto_import = f.Find<QCheckBox>("chkAutoImport");
    auto_import->setFocus();
    // Space toggles the focused check box, so Automatically_Import goes from 0 to 1.
    QTest::keyClick(auto_import, Qt::Key_Space);
    // Leaving the main strip's page also stores the shown source.
    Click_Tab(f.Tabs("TabStrip1"), 0);
    const QSqlRecord row = Source(f.db, "Remote");
    QCOMPARE(row.value("Domain_Name").toString(), QString(""));
    QCOMPARE(row.value("Username").toString(), QString(""));
    // The password box was not touched, so its value is written back unchanged.
    QCOMPARE(row.value("Password").toString(), QString("secret"));
    QCOMPARE(row.value("Path_For_File").toString(), QString("/in/leads \"new\".csv"));
    QCOMPARE(row.value("From_System").toString(), QString(""));
    QCOMPARE(row.value("Field_Delimiter").toString(), QString("Semicolon"));
    QCOMPARE(row.value("Automatically_Import").toInt(), 1);
    QCOMPARE(row.value("Type_Of_Source").toString(), QString("FTP"));
    QVERIFY(f.dialogs.messages.isEmpty());
}

void tst_file_import_sources::edits_are_stored_before_another_source_or_a_new_one()
{
    Planning_Fixture f;
    f.db.Execute("INSERT INTO ContactSources (Name_Of_Site) VALUES ('A'), ('B')");
    Planning_Tree* tree = Open_Sources(f);
    // With no source shown a page change stores nothing.
    Click_Tab(f.Tabs("TabImportFilters"), 0);
    Click_Tab(f.Tabs("TabImportFilters"), 1);
    QVERIFY(Click_Node(tree, "IFSA"));
    Type_Into(f.Line("txtFileImport_City"), "7");
    // Clicking another source stores A's edit before B is shown, so A's City_Position is 7.
    QVERIFY(Click_Node(tree, "IFSB"));
    QCOMPARE(Source(f.db, "A").value("City_Position").toInt(), 7);
    QCOMPARE(f.Find<QLabel>("lblFrameImportHeading")->text(), QString("Import Screen for B"));
    Type_Into(f.Line("txtFileImport_Zip"), "9");
    // Adding a source stores B's edit first, but the editor goes on showing B, not the new C.
    Add_Source(f, "C");
    QCOMPARE(Source(f.db, "B").value("Zip_Position").toInt(), 9);
    // The editor stays on B, and has nothing left to store.
    QCOMPARE(f.Find<QLabel>("lblFrameImportHeading")->text(), QString("Import Screen for B"));
    // The row is changed behind the editor. If the editor still held B's unstored edit, the next
    // page change would write 9 over this 5, so reading 5 shows nothing was left to store.
    f.db.Execute("UPDATE ContactSources SET Zip_Position = 5 WHERE Name_Of_Site = 'B'");
    Click_Tab(f.Tabs("TabImportFilters"), 0);
    QCOMPARE(Source(f.db, "B").value("Zip_Position").toInt(), 5);
    QVERIFY(f.dialogs.messages.isEmpty());
}

void tst_file_import_sources::deleting_a_source()
{
    Planning_Fixture f;
    f.db.Execute("INSERT INTO ContactSources (Name_Of_Site) VALUES ('A'), ('B')");
    Planning_Tree* tree = Open_Sources(f);
    // Both sources are clicked so both have their child nodes, and the editor ends up showing B.
    QVERIFY(Click_Node(tree, "IFSA"));
    QVERIFY(Click_Node(tree, "IFSB"));
    // A Cancel answer to the confirmation leaves both rows in place.
    f.dialogs.answers << vbCancel;
    QVERIFY(Click_Node(tree, "IFDA"));
    QCOMPARE(f.dialogs.messages.last().text, QString("REMOVE IMPORT SITE: A"));
    QCOMPARE(f.db.Scalar("SELECT count(*) FROM ContactSources").toInt(), 2);
    // The second click on A's delete node has no Cancel queued and removes A.
    QVERIFY(Click_Node(tree, "IFDA"));
    QCOMPARE(f.db.Scalar("SELECT Name_Of_Site FROM ContactSources").toString(), QString("B"));
    // A's node and its children are gone; B keeps its child nodes.
    QCOMPARE(Tree_Lines(tree), QStringList({"IFSB | B", "  IFPB | *** Import Now",
                                            "  IFDB | *** Delete this File Import Source"}));
    // Hidden, though it showed B.
    QVERIFY(!f.Find<QWidget>("frameFileImport")->isVisible());
}

namespace {

// Bytes this process has read from files so far.
qint64 Bytes_Read()
{
    // Linux's /proc/self/io lists this process's read and write counts; rchar is the bytes it has
    // received from read calls. -1 means the file or the line is not there.
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

void tst_file_import_sources::the_first_line_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("line");
    // A CR LF, a lone LF and a lone CR each end the first line, and a file with no line end gives
    // the whole file.
    QTest::newRow("CR LF") << QByteArray("Ann,Cole\r\nBob,Doe\r\n") << "Ann,Cole";
    QTest::newRow("LF alone") << QByteArray("Ann\tCole\nBob\tDoe\n") << "Ann\tCole";
    QTest::newRow("CR alone") << QByteArray("Ann,Cole\rBob,Doe\r") << "Ann,Cole";
    QTest::newRow("one line, no end") << QByteArray("Ann,Cole") << "Ann,Cole";
    QTest::newRow("empty file") << QByteArray() << "";
    // These two rows expect the same text from different bytes, one marked as UTF-8 and one in a
    // Windows code page, so the preview must tell them apart.
    QTest::newRow("UTF-8 with a mark") << QByteArray("\xEF\xBB\xBFZo\xC3\xAB,M\r\n") << QString::fromUtf8("Zoë,M");
    QTest::newRow("Windows code page") << QByteArray("Zo\xEB,M\r\n") << QString::fromUtf8("Zoë,M");
    QTest::newRow("long first line") << QByteArray(10000, 'x') + "\nnext" << QString(10000, 'x');
    // 16 MB without a line end: the box shows what it holds, and no more is read.
    const int box = 32767;
    // Worked row: 32766 'x' and then one two-byte character make 32767 characters, exactly the
    // box's length, so the character is shown whole although its bytes end past byte 32767. The 16
    // MB of 'y' after it must not be read.
    QTest::newRow("a two-byte character across the box's end")
        << QByteArray(box - 1, 'x') + "\xC3\xAB" + QByteArray(16 << 20, 'y') << QString(box - 1, 'x') + QChar(0xEB);
    // 8 << 20 copies of two bytes is 16 MB; the box keeps the first 32767 of those characters.
    QTest::newRow("two-byte characters throughout") << QByteArray("\xC3\xAB").repeated(8 << 20) << QString(box, QChar(0xEB));
    // Each four-byte character takes two QString units. box / 2 = 16383 characters fill 32766
    // units, and the 32767th unit would be half a character, so it is not shown. 4 << 20 copies of
    // four bytes is again 16 MB.
    QTest::newRow("four-byte characters throughout")
        << QByteArray("\xF0\x9F\x98\x80").repeated(4 << 20) << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(box / 2);
}

void tst_file_import_sources::the_first_line()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, line);
    Planning_Fixture f;
    const QString path = f.folder.Write_File("in/leads.txt", content);
    f.db.Execute("INSERT INTO ContactSources (Name_Of_Site, Path_For_File) VALUES ('A', ?)", {path});
    Planning_Tree* tree = Open_Sources(f);
    QVERIFY(Click_Node(tree, "IFSA"));
    // "old" is set first, so in the empty-file row an empty box shows the preview wrote to it
    // rather than leaving it.
    f.Line("txtFileImport_Firstline")->setText("old");
    QCOMPARE(f.Line("txtFileImport_Firstline")->maxLength(), 32767);
    // The count fails on a system without /proc/self/io, where Bytes_Read gives -1.
    const qint64 before = Bytes_Read();
    QVERIFY(before >= 0);
    QTest::mouseClick(f.Find<QPushButton>("Display_First_LIne"), Qt::LeftButton);
    const qint64 read = Bytes_Read() - before;
    QCOMPARE(f.Line("txtFileImport_Firstline")->text(), line);
    QVERIFY(f.dialogs.messages.isEmpty());
    // The click may read under 1 << 20 bytes, 1 MB, while the long rows hold 16 MB, so the preview
    // has to stop reading once the box is full.
    QVERIFY2(read < 1 << 20, qPrintable(QString::number(read)));

    // The preview reads the path in the box, not the stored one, and names the missing file in its
    // message.
    Type_Into(f.Line("txtFileImport_Path_For_File"), path + ".missing");
    QTest::mouseClick(f.Find<QPushButton>("Display_First_LIne"), Qt::LeftButton);
    QCOMPARE(f.dialogs.Texts(), QStringList({"The file " + path + ".missing does not exist to display the first line."}));
}

void tst_file_import_sources::browse_and_import_now()
{
    Planning_Fixture f;
    // A window the import can report to; the merge's end is checked through Was_Shown below.
    Recording_Window main_window;
    const QString path = f.folder.Write_File("in/leads.csv", "Ann,,Cole,ann@example.com\r\nBob,,Doe,bob@example.com\r\n");
    // The stored email position is 3, but 4 is typed before the import. In "Ann,,Cole,ann@…" field
    // 3 is "Cole", so the addresses in the contacts show that the typed 4 was stored before the
    // import ran.
    f.db.Execute("INSERT INTO ContactSources (Name_Of_Site, Email_Position) VALUES ('Local', 3)");
    Planning_Tree* tree = Open_Sources(f);
    QVERIFY(Click_Node(tree, "IFSLocal"));
    // Cancelled: nothing changes.
    QTest::mouseClick(f.Find<QPushButton>("Find_Import_File"), Qt::LeftButton);
    QCOMPARE(f.dialogs.file_titles, QStringList({"Open"}));
    QCOMPARE(f.Line("txtFileImport_Path_For_File")->text(), QString(""));
    f.dialogs.file_answers << path;
    QTest::mouseClick(f.Find<QPushButton>("Find_Import_File"), Qt::LeftButton);
    QCOMPARE(f.Line("txtFileImport_Path_For_File")->text(), path);
    Type_Into(f.Line("txtFileImport_Email"), "4");

    // Import Now stores the edits first, then imports with them.
    QVERIFY(Click_Node(tree, "IFPLocal"));
    QCOMPARE(Source(f.db, "Local").value("Path_For_File").toString(), path);
    QCOMPARE(Contact_Keys(f.db), QStringList({"Ann||Cole|ann@example.com", "Bob||Doe|bob@example.com"}));
    QCOMPARE(Contact_Rows(f.db).first().value("Import_Source").toString(), QString("Local"));
    QVERIFY(main_window.Was_Shown(3, "File Merge Finished"));
    QVERIFY(f.dialogs.messages.isEmpty());

    // A second import adds no second copy.
    QVERIFY(Click_Node(tree, "IFPLocal"));
    QCOMPARE(Contact_Count(f.db), 2);
}

void tst_file_import_sources::import_now_while_another_program_holds_the_database_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<QString>("said");
    // An EXCLUSIVE hold keeps out reads and writes, so Import Now fails before the merge. An
    // IMMEDIATE hold allows reads but not writes, so the failure comes in the merge. Each reports
    // SQLite's "database is locked".
    QTest::newRow("nothing read or written") << "EXCLUSIVE" << "Error on Import Now: database is locked";
    QTest::newRow("nothing written") << "IMMEDIATE" << "Error in Merge: database is locked";
}

// The database stays locked past the wait: said in a box, and the program goes on.
void tst_file_import_sources::import_now_while_another_program_holds_the_database()
{
    QFETCH(QString, lock);
    QFETCH(QString, said);
    Planning_Fixture f;
    Recording_Window main_window;
    const QString path = f.folder.Write_File("in/leads.csv", "Ann,,Cole,ann@example.com\r\n");
    f.db.Execute("INSERT INTO ContactSources (Name_Of_Site, Type_Of_Source, Path_For_File, Email_Position) "
                 "VALUES ('Local', 'Local File', ?, 4)",
                 {path});
    Planning_Tree* tree = Open_Sources(f);
    QVERIFY(Click_Node(tree, "IFSLocal"));
    {
        // The hold lasts only for this block, so the retry below finds the database free.
        Database_Held_Elsewhere held(f.folder.Database_File(), lock);
        QVERIFY(held.Held());
        QVERIFY(Click_Node(tree, "IFPLocal"));
    }
    // Exactly one message, and no contact written.
    QCOMPARE(f.dialogs.Texts(), QStringList{said});
    QCOMPARE(Contact_Count(f.db), 0);

    // Free again: the same command imports.
    f.dialogs.messages.clear();
    QVERIFY(Click_Node(tree, "IFPLocal"));
    QCOMPARE(Contact_Keys(f.db), QStringList({"Ann||Cole|ann@example.com"}));
    QVERIFY2(f.dialogs.messages.isEmpty(), qPrintable(f.dialogs.Texts().join('\n')));
}

WINDOW_TEST_MAIN(tst_file_import_sources)
#include "tst_file_import_sources.moc"
