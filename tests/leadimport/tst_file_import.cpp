/*
 * Drives Merge_The_Transferred_File, which reads a contact source's delimited lead file and stores
 * each line as a row in Contacts. It reads the file named by the source row, or the file passed as
 * its second argument, and returns 1 when the merge finishes and -1 when it aborts. Most slots
 * build a fresh program folder and database and add a source with Add_Contact_Source, then run the
 * merge. They compare Contact_Keys ("first|middle|last|email", in stored order), the texts
 * collected by Scripted_Dialogs, and the status panels 3 to 5 recorded by Recording_Window. The
 * data cover line-end rules chosen by From_System, quoting, encodings, column headings, the
 * 40-field limit, birthdays, duplicates, junk, binary files, and writing in transactions while the
 * window keeps working.
 */
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>
#include <limits>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/Settings.h"
#include "leadimport/File_Import.h"
#include "tests/support/Lead_Sources.h"
#include "tests/support/Test_Support.h"

namespace {

// Holds 28 ContactSources position columns, in the order that every_position_fills_its_field
// numbers them 1 to 28, so that the i-th name reads the i-th field of the sample file.
const char* const All_Positions[] = {
    "Firstname_Position", "MiddleInitial_Position", "Lastname_Position", "Email_Position",
    "Address_Position", "City_Position", "State_Position", "Zip_Position", "Homephone_Position",
    "Workphone_Position", "Cellphone_Position", "Bdate_Position", "Company_Position", "Product_Position",
    "Title_Position", "Relationship_Position", "Referred_By_Position", "Time_To_Contact_Position",
    "Year_Position", "Make_Position", "Model_Position", "Interior_Color_Position",
    "Exterior_Color_Position", "Transmission_Position", "Size_Of_Engine_Position",
    "Number_Of_Doors_Position", "Number_Of_Cylinders_Position", "Options_Position",
};

// n fields "f1".."fn" with the e-mail "mail@example.com" at position 40 when there is one.
QByteArray Wide_Line(int fields)
{
    QByteArrayList parts;
    for (int i = 1; i <= fields; ++i)
        parts << (i == 40 ? QByteArray("mail@example.com") : "f" + QByteArray::number(i));
    return parts.join(',');
}

// Each line has its own number in the names and the address, so the duplicate check keeps every
// one of them.
QString Lines_Of(int count, const char* line_end)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QString("First%1,,Last%1,p%1@example.com").arg(i) + line_end;
    return text;
}

} // namespace

class File_Import_Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Columns: the file's bytes, the From_System rule, the delimiter, position overrides added to
    // the source, the expected return, the expected contact keys, and at most one dialog text in
    // which "<path>" stands for the file.
    void lines_become_contacts_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("from_system");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QVariantMap>("positions");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("contacts");
        QTest::addColumn<QString>("message");
        const QVariantMap defaults;
        // Defaults read first name, middle initial, last name and e-mail from fields 1 to 4, as
        // these rows show.
        const QStringList john_mary{"John|Q|Public|john@example.com", "Mary||Major|mary@example.com"};
        const QByteArray john_mary_crlf = "John,Q,Public,john@example.com\r\nMary,,Major,mary@example.com\r\n";

        // "MS-Windows" reads lines that end in CR LF.
        QTest::newRow("CR LF under the Windows rule") << john_mary_crlf << "MS-Windows" << "Comma" << defaults << 1
                                                      << john_mary << "";
        // "Linux" splits at LF, yet the CR before it must not stay at the end of the e-mail field.
        QTest::newRow("CR LF under the Unix rule: no CR in the last field")
            << john_mary_crlf << "Linux" << "Comma" << defaults << 1 << john_mary << "";
        // Under "UNIX", a final CR with no LF after it is also dropped.
        QTest::newRow("CR LF under UNIX, last line without line end")
            << QByteArray("John,Q,Public,john@example.com\r\nMary,,Major,mary@example.com\r") << "UNIX"
            << "Comma" << defaults << 1 << john_mary << "";
        QTest::newRow("LF under the Unix rule") << QByteArray("John,Q,Public,john@example.com\nMary,,Major,mary@example.com")
                                                << "Unix" << "Comma" << defaults << 1 << john_mary << "";
        // The "MS Windows" spelling, with a blank, also ends lines at a bare CR.
        QTest::newRow("CR only under the new-source default rule")
            << QByteArray("John,Q,Public,john@example.com\rMary,,Major,mary@example.com\r") << "MS Windows"
            << "Comma" << defaults << 1 << john_mary << "";
        // Only a CR right before an LF is removed; a CR inside a field is kept.
        QTest::newRow("a CR inside a line under the Unix rule stays")
            << QByteArray("John,Q\r,Public,john@example.com\n") << "Linux" << "Comma" << defaults << 1
            << QStringList{"John|Q\r|Public|john@example.com"} << "";
        const QString read_by_line_feeds = "File: <path> ends its lines with line feeds, not with the carriage "
                                           "returns its import source names: its lines were read at the line feeds.";
        // With no CR anywhere, the file is read at its LFs and a note says so. The non-ASCII name
        // checks that this path keeps UTF-8 intact.
        QTest::newRow("LF only under the Windows rule: read by line feeds, and said")
            << QString::fromUtf8("Ann,,Cole,ann@example.com,Solar Roof\nZoë,,Ott,zoe@example.com,Solar Roof\n"
                                 "Bob,,Doe,bob@example.com,Solar Roof")
                   .toUtf8()
            << "MS-Windows" << "Comma" << defaults << 1
            << QStringList{"Ann||Cole|ann@example.com", QString::fromUtf8("Zoë||Ott|zoe@example.com"),
                           "Bob||Doe|bob@example.com"}
            << read_by_line_feeds;
        // The same note comes under the "MS Windows" rule. The lambda builds the 41 expected keys
        // in file order.
        QTest::newRow("LF only under the new-source default rule too")
            << Lines_Of(41, "\n").toUtf8() << "MS Windows" << "Comma" << defaults << 1 << [] {
                   QStringList keys;
                   for (int i = 1; i <= 41; ++i)
                       keys << QString("First%1||Last%1|p%1@example.com").arg(i);
                   return keys;
               }() << read_by_line_feeds;
        // The file ends its lines in CR LF, so a bare LF is no line end and stays inside the
        // last-name field.
        QTest::newRow("a lone LF in a CR LF file stays in its field under the Windows rule")
            << QByteArray("Ann,,Co\nle,ann@example.com\r\nBob,,Doe,bob@example.com\r\n") << "MS-Windows" << "Comma"
            << defaults << 1 << QStringList{"Ann||Co\nle|ann@example.com", "Bob||Doe|bob@example.com"} << "";
        // Positions count from 1: Firstname 3 reads "John" and Lastname 1 reads "Public".
        // MiddleInitial keeps its default of 2 and reads "Q".
        QTest::newRow("positions pick the columns")
            << QByteArray("Public,Q,John,x,john@example.com\r\n") << "MS-Windows" << "Comma"
            << QVariantMap{{"Firstname_Position", 3}, {"Lastname_Position", 1}, {"Email_Position", 5}} << 1
            << QStringList{"John|Q|Public|john@example.com"} << "";
        // Tab-delimited file read under the "Other" rule.
        QTest::newRow("tab delimiter") << QByteArray("Ann\tB\tCole\tann@example.com\r\n") << "Other" << "Tab"
                                       << defaults << 1 << QStringList{"Ann|B|Cole|ann@example.com"} << "";
        // In a tab file the comma is plain text, so "Cole, Ann" stays one field.
        QTest::newRow("comma is not a delimiter of a tab file")
            << QByteArray("Cole, Ann\tB\tx\tann@example.com\r\n") << "Other" << "Tab" << defaults << 1
            << QStringList{"Cole, Ann|B|x|ann@example.com"} << "";
        QTest::newRow("quotes are stripped") << QByteArray("\"John\",\"Q\",\"Public\",\"john@example.com\"\r\n")
                                             << "MS-Windows" << "Comma" << defaults << 1
                                             << QStringList{"John|Q|Public|john@example.com"} << "";
        // An unmatched opening quote is dropped, and the commas after it still split the line.
        QTest::newRow("an opening quote alone loses only itself")
            << QByteArray("\"Smith,Q,Public,smith@example.com\r\n") << "MS-Windows" << "Comma" << defaults << 1
            << QStringList{"Smith|Q|Public|smith@example.com"} << "";
        // Quotes keep the comma in "Ann, Marie". The fields past the e-mail column are ignored.
        QTest::newRow("a quoted field holds the delimiter")
            << QByteArray("\"Ann, Marie\",,Smith,ann.smith@example.com,555-0104,Solar Roof\r\n") << "MS-Windows"
            << "Comma" << defaults << 1 << QStringList{"Ann, Marie||Smith|ann.smith@example.com"} << "";
        // One blank before the opening quote is skipped, so the quote still protects "Q, R". The
        // blank before "Smith" is removed too.
        QTest::newRow("a quoted field after one blank holds the delimiter")
            << QByteArray("Ann, \"Q, R\", Smith,ann@example.com\r\n") << "MS-Windows" << "Comma" << defaults << 1
            << QStringList{"Ann|Q, R|Smith|ann@example.com"} << "";
        // Inside quotes a doubled quote becomes one: "Bob ""Bo"", Jr" becomes Bob "Bo", Jr, "" is
        // empty, and "Doe""" becomes Doe".
        QTest::newRow("two quotes in a quoted field are one")
            << QByteArray("\"Bob \"\"Bo\"\", Jr\",\"\",\"Doe\"\"\",bob@example.com\r\n") << "MS-Windows" << "Comma"
            << defaults << 1 << QStringList{"Bob \"Bo\", Jr||Doe\"|bob@example.com"} << "";
        QTest::newRow("a quoted field holds the tab of a tab file")
            << QByteArray("\"Ann\tMarie\"\t\tSmith\tann@example.com\r\n") << "Other" << "Tab" << defaults << 1
            << QStringList{"Ann\tMarie||Smith|ann@example.com"} << "";
        // Text after the closing quote makes the field unquoted, so the line splits at the comma.
        // The fields become "Smith" (its quote dropped), "John\" Jr", "x" and the address;
        // Email_Position 4 reads the last of these.
        QTest::newRow("text after a closing quote: the quotes do not protect a delimiter")
            << QByteArray("\"Smith, John\" Jr,x,y@example.com\r\n") << "MS-Windows" << "Comma"
            << QVariantMap{{"Email_Position", 4}} << 1 << QStringList{"Smith|John\" Jr|x|y@example.com"} << "";
        // A single quote alone makes the first field empty.
        QTest::newRow("a lone quote is an empty field") << QByteArray("\",Q,Public,q@example.com\r\n")
                                                        << "MS-Windows" << "Comma" << defaults << 1
                                                        << QStringList{"|Q|Public|q@example.com"} << "";
        // Only one leading blank is removed: "  Q" becomes " Q". In " \"Public\" ", the blank
        // after the closing quote makes the field unquoted, so only the opening quote goes.
        QTest::newRow("one leading blank goes, a second stays")
            << QByteArray(" Smith,  Q, \"Public\" ,s@example.com\r\n") << "MS-Windows" << "Comma" << defaults << 1
            << QStringList{"Smith| Q|Public\" |s@example.com"} << "";
        // A position of 0 reads no column, so the middle initial stays empty. Lastname 5 points at
        // the empty field after the last comma.
        QTest::newRow("empty fields and a position of 0")
            << QByteArray("John,,,john@example.com,\r\n") << "MS-Windows" << "Comma"
            << QVariantMap{{"MiddleInitial_Position", 0}, {"Lastname_Position", 5}} << 1
            << QStringList{"John|||john@example.com"} << "";
        // Forty fields are the most a line may have.
        QTest::newRow("40 fields are imported") << Wide_Line(40) + "\r\n" << "MS-Windows" << "Comma"
                                                << QVariantMap{{"Email_Position", 40}} << 1
                                                << QStringList{"f1|f2|f3|mail@example.com"} << "";
        // The 41-field line returns -1 with this message. Ann, stored before it, stays; Bob, after
        // it, is never read.
        QTest::newRow("41 fields abort, earlier lines stay")
            << "Ann,,Cole,ann@example.com\r\n" + Wide_Line(41) + "\r\nBob,,Doe,bob@example.com\r\n"
            << "MS-Windows" << "Comma" << defaults << -1 << QStringList{"Ann||Cole|ann@example.com"}
            << "Error in Merge. Max number of fields reached. Change Merge Field Settings to match input file.";
        // A trailing comma makes an empty 41st field, and that still counts toward the limit.
        QTest::newRow("41 fields abort even when the last is empty")
            << Wide_Line(40) + ",\r\n" << "MS-Windows" << "Comma" << QVariantMap{{"Email_Position", 40}} << -1
            << QStringList{} << "Error in Merge. Max number of fields reached. Change Merge Field Settings to match input file.";
        QTest::newRow("non-ASCII names in UTF-8")
            << QString::fromUtf8("Zoë,,Müller-Øster,zoë@example.com\r\n").toUtf8() << "MS-Windows" << "Comma"
            << defaults << 1 << QStringList{QString::fromUtf8("Zoë||Müller-Øster|zoë@example.com")} << "";
        QTest::newRow("non-ASCII names with a byte-order mark")
            << "\xEF\xBB\xBF" + QString::fromUtf8("Zoë,,Müller,z@example.com\r\n").toUtf8() << "MS-Windows"
            << "Comma" << defaults << 1 << QStringList{QString::fromUtf8("Zoë||Müller|z@example.com")} << "";
        // Bytes that are not valid UTF-8 are read in a Western code page; 0x80 comes back as the
        // euro sign in the expected text.
        QTest::newRow("non-ASCII names in a Western code page")
            << QByteArray("Ren\xe9,,L\xe9vesque \x80,rene@example.com\r\n") << "MS-Windows" << "Comma" << defaults
            << 1 << QStringList{QString::fromUtf8("René||Lévesque €|rene@example.com")} << "";
        // Builds UTF-16 bytes: a byte-order mark, then each code unit, low byte first when little
        // is true and high byte first otherwise.
        const auto utf16 = [](const QString& text, bool little) {
            QByteArray bytes = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
            for (const QChar c : text) {
                const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
                bytes.append(little ? low : high).append(little ? high : low);
            }
            return bytes;
        };
        QTest::newRow("UTF-16 by its byte-order mark")
            << utf16(QString::fromUtf8("Zoë,,Müller,z@example.com\r\nAnn,,Cole,ann@example.com\r\n"), true)
            << "MS-Windows" << "Comma" << defaults << 1
            << QStringList{QString::fromUtf8("Zoë||Müller|z@example.com"), "Ann||Cole|ann@example.com"} << "";
        // A big-endian file under the Unix rule is still found by its mark.
        QTest::newRow("UTF-16 big-endian by its byte-order mark")
            << utf16(QString::fromUtf8("Zoë,,Müller,z@example.com\n"), false) << "Linux" << "Comma" << defaults << 1
            << QStringList{QString::fromUtf8("Zoë||Müller|z@example.com")} << "";
        QTest::newRow("one line in a Western code page garbles no other")
            << QByteArray("Jos\xC3\xA9,,M\xC3\xBCller,jose@example.com\r\nRen\xe9,,Dupont,rene@example.com\r\n"
                          "Zo\xC3\xAB,,\xC3\x98ster,zoe@example.com\r\n")
            << "MS-Windows" << "Comma" << defaults << 1
            << QStringList{QString::fromUtf8("José||Müller|jose@example.com"), QString::fromUtf8("René||Dupont|rene@example.com"),
                           QString::fromUtf8("Zoë||Øster|zoe@example.com")}
            << "";
        // Empty and whitespace-only lines add no contact, and they still count as lines.
        QTest::newRow("blank lines are skipped, no empty contact")
            << QByteArray("Ann,,Cole,ann@example.com\r\n\r\n  \r\nBob,,Doe,bob@example.com\r\n\r\n") << "MS-Windows"
            << "Comma" << defaults << 1
            << QStringList{"Ann||Cole|ann@example.com", "Bob||Doe|bob@example.com"} << "";
        // Lines of only delimiters, blanks and empty quotes are skipped like blank lines.
        QTest::newRow("lines of delimiters alone are skipped")
            << QByteArray(",,,\r\nAnn,,Cole,ann@example.com\r\n , ,\"\",\r\n") << "MS-Windows" << "Comma"
            << defaults << 1 << QStringList{"Ann||Cole|ann@example.com"} << "";
        // A single non-empty field, here the e-mail, is enough for a contact.
        QTest::newRow("a line with one value is still a lead")
            << QByteArray(",,,ann@example.com\r\n") << "MS-Windows" << "Comma" << defaults << 1
            << QStringList{"|||ann@example.com"} << "";
        // Encoded U+FFFD characters are kept as text; they do not change how the file is decoded.
        QTest::newRow("U+FFFD in a short UTF-8 file is text")
            << QByteArray("Zo\xEF\xBF\xBD,,M\xEF\xBF\xBDller,z@example.com\r\nAnn,,Cole,ann@example.com\r\n")
            << "MS-Windows" << "Comma" << defaults << 1
            << QStringList{QString::fromUtf8("Zo\uFFFD||M\uFFFDller|z@example.com"), "Ann||Cole|ann@example.com"}
            << "";
        // An empty file returns 1 with no contacts and no message.
        QTest::newRow("an empty file") << QByteArray() << "MS-Windows" << "Comma" << defaults << 1 << QStringList{}
                                       << "";

        // A first line of column names, as a spreadsheet saves it, is no lead; it is said.
        const auto heading = [](const char* names) {
            // The message lists only the recognised column names, in file order, joined by ", ".
            return "File: <path> begins with a line of column names (" + QString(names)
                   + "): that line was not imported as a lead.";
        };
        // "Middle Initial" is recognised here, but the spreadsheet row below leaves "MI" out.
        QTest::newRow("a heading of the source editor's captions")
            << QByteArray("Firstname,Middle Initial,Lastname,E-Mail\r\n") + john_mary_crlf << "MS-Windows" << "Comma"
            << defaults << 1 << john_mary << heading("Firstname, Middle Initial, Lastname, E-Mail");
        QTest::newRow("a spreadsheet's heading")
            << QByteArray("First Name,MI,Last Name,Email\r\n") + john_mary_crlf << "MS-Windows" << "Comma"
            << defaults << 1 << john_mary << heading("First Name, Last Name, Email");
        // Names are matched without regard to case, "_" or "-". Quotes and the blank before
        // "e_mail" are stripped, and the empty column adds nothing.
        QTest::newRow("heading names in other letters, with _ and -")
            << QByteArray("\"FIRST_NAME\",,last-name, e_mail\r\n") + john_mary_crlf << "MS-Windows" << "Comma"
            << defaults << 1 << john_mary << heading("FIRST_NAME, last-name, e_mail");
        // The Tab file's heading is found even though the e-mail is not read. "x" and "Town" are
        // not recognised, while "City" is listed.
        QTest::newRow("a heading of other columns, the e-mail not read")
            << QByteArray("Firstname\tx\tSurname\tTown\tCity\nAnn\t\tCole\tx\tSpringfield\n") << "Linux" << "Tab"
            << QVariantMap{{"Email_Position", 0}, {"MiddleInitial_Position", 0}, {"City_Position", 5}} << 1
            << QStringList{"Ann||Cole|"} << heading("Firstname, Surname, City");
        // Both notes come in one dialog, separated by a blank line.
        QTest::newRow("a heading in a file of line feeds: both said")
            << QByteArray("Name,,Phone,Email\nAnn,,Cole,ann@example.com\n") << "MS-Windows" << "Comma" << defaults << 1
            << QStringList{"Ann||Cole|ann@example.com"} << read_by_line_feeds + "\r\n\r\n" + heading("Name, Phone, Email");
        // An empty e-mail field alone does not make a line a heading.
        QTest::newRow("no heading: a first lead without an e-mail is a lead")
            << QByteArray("John,Q,Public,\r\nMary,,Major,mary@example.com\r\n") << "MS-Windows" << "Comma" << defaults
            << 1 << QStringList{"John|Q|Public|", "Mary||Major|mary@example.com"} << "";
        // One column name alone is not enough.
        QTest::newRow("no heading: one column name alone")
            << QByteArray("Name,Q,Public,\r\nMary,,Major,mary@example.com\r\n") << "MS-Windows" << "Comma" << defaults
            << 1 << QStringList{"Name|Q|Public|", "Mary||Major|mary@example.com"} << "";
        // A real address in the e-mail field keeps the line a lead, even though "First Name" and
        // "Last Name" are column names.
        QTest::newRow("no heading: an address in the e-mail field")
            << QByteArray("First Name,,Last Name,email@example.com\r\n") << "MS-Windows" << "Comma" << defaults << 1
            << QStringList{"First Name||Last Name|email@example.com"} << "";
        // Column names found only in the fields that are read decide a heading. "City", "State"
        // and "Zip" sit in fields set to 0, so the line is a lead.
        QTest::newRow("no heading: names of unread columns")
            << QByteArray("Ann,City,State,Zip\r\n") << "MS-Windows" << "Comma"
            << QVariantMap{{"MiddleInitial_Position", 0}, {"Lastname_Position", 0}, {"Email_Position", 0}} << 1
            << QStringList{"Ann|||"} << "";
        // Only the first non-blank line is checked, so a heading further down is imported as a
        // lead.
        QTest::newRow("no heading below the first line")
            << QByteArray("Ann,,Cole,ann@example.com\r\nFirst Name,,Last Name,Email\r\n") << "MS-Windows" << "Comma"
            << defaults << 1 << QStringList{"Ann||Cole|ann@example.com", "First Name||Last Name|Email"} << "";
        QTest::newRow("a heading below a first blank line")
            << QByteArray("\r\nFirst Name,,Last Name,Email\r\n") + john_mary_crlf << "MS-Windows" << "Comma"
            << defaults << 1 << john_mary << heading("First Name, Last Name, Email");
        // Rows of only delimiters before the heading are skipped just like blank lines.
        QTest::newRow("a heading below a sheet's empty rows")
            << QByteArray(",,,\r\n , ,,\r\nFirst Name,,Last Name,Email\r\n") + john_mary_crlf << "MS-Windows"
            << "Comma" << defaults << 1 << john_mary << heading("First Name, Last Name, Email");
    }
    void lines_become_contacts()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, from_system);
        QFETCH(QString, delimiter);
        QFETCH(QVariantMap, positions);
        QFETCH(int, result);
        QFETCH(QStringList, contacts);
        QFETCH(QString, message);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Database db = folder.Db();
        const QString path = folder.Write_File("in/leads.csv", content);
        QVariantMap source{{"Type_Of_Source", "Local File"}, {"Path_For_File", path},
                           {"From_System", from_system}, {"Field_Delimiter", delimiter}};
        // Only the keys named by the row replace the defaults that Add_Contact_Source sets.
        source.insert(positions);
        Add_Contact_Source(db, "Lead Site", source);

        // An empty second argument makes the merge read the file named by the source row.
        QCOMPARE(Merge_The_Transferred_File("Lead Site", ""), result);
        QCOMPARE(Contact_Keys(db), contacts);
        QCOMPARE(dialogs.Texts(), message.isEmpty() ? QStringList{} : QStringList{QString(message).replace("<path>", path)});
        QCOMPARE(window.panels.value(3), QString("File Merge Finished"));
        // Panel 4 ends with the number of stored contacts, and panel 5 is cleared.
        QCOMPARE(window.panels.value(4), QString::number(contacts.size()) + " Records Merged");
        QCOMPARE(window.panels.value(5), QString(""));
    }

    void a_quoted_field_runs_across_line_ends_data()
    {
        QTest::addColumn<QByteArray>("line_end");
        QTest::addColumn<QByteArray>("break_in_cell");
        QTest::addColumn<QString>("from_system");
        // Each combination of line end and cell break runs under both the Windows and the Unix
        // rule.
        for (const char* rule : {"MS-Windows", "Linux"}) {
            QTest::addRow("CR LF file, CR LF in the cell, %s", rule) << QByteArray("\r\n") << QByteArray("\r\n") << rule;
            QTest::addRow("CR LF file, LF in the cell, %s", rule) << QByteArray("\r\n") << QByteArray("\n") << rule;
            QTest::addRow("LF file, LF in the cell, %s", rule) << QByteArray("\n") << QByteArray("\n") << rule;
        }
    }
    void a_quoted_field_runs_across_line_ends()
    {
        QFETCH(QByteArray, line_end);
        QFETCH(QByteArray, break_in_cell);
        QFETCH(QString, from_system);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Database db = folder.Db();
        // A spreadsheet's multi-line cells, one of them holding a comma and quotes.
        const QByteArray content = "Ann,,Cole,ann@example.com,\"Call" + break_in_cell + "any time\"" + line_end
                                   + "Bob,,\"Doe" + break_in_cell + "Jr\",bob@example.com,\"Call after" + break_in_cell
                                   + "6 pm, \"\"urgent\"\"\"" + line_end + "Cy,,Lee,cy@example.com,x" + line_end;
        const QString path = folder.Write_File("cells.csv", content);
        // Options_Position 5 reads the quoted multi-line cell that the checks below compare.
        Add_Contact_Source(db, "Sheet", {{"Path_For_File", path}, {"From_System", from_system},
                                         {"Field_Delimiter", "Comma"}, {"Options_Position", 5}});
        QCOMPARE(Merge_The_Transferred_File("Sheet", ""), 1);
        // The break bytes are ASCII, so Latin-1 turns them into the same characters.
        const QString cell_break = QString::fromLatin1(break_in_cell);
        QCOMPARE(Contact_Keys(db), (QStringList{"Ann||Cole|ann@example.com", "Bob||Doe" + cell_break + "Jr|bob@example.com",
                                                "Cy||Lee|cy@example.com"}));
        QStringList options;
        for (const QSqlRecord& row : Contact_Rows(db))
            options << row.value("Options").toString();
        QCOMPARE(options, (QStringList{"Call" + cell_break + "any time", "Call after" + cell_break + "6 pm, \"urgent\"", "x"}));
        // The LF file read by line feeds under the Windows rule is said, and
        // so is each lead read over line ends; a lone LF is no line end
        // under the Windows rule.
        QStringList notes;
        // The LF-only note is given only when the file's line end is LF and the rule is Windows.
        if (line_end == "\n" && from_system == "MS-Windows")
            notes << "File: " + path + " ends its lines with line feeds, not with the carriage returns its import "
                     "source names: its lines were read at the line feeds.";
        if (break_in_cell != "\n" || line_end == "\n" || from_system == "Linux")
            notes << "File: " + path + ": lines 1 to 2 were read as one lead, as a quoted field runs over their line "
                     "ends.\r\nFile: " + path + ": lines 3 to 5 were read as one lead, as a quoted field runs over "
                     "their line ends.";
        // All notes arrive as one dialog, joined by a blank line.
        QCOMPARE(dialogs.Texts(), notes.isEmpty() ? QStringList{} : QStringList{notes.join("\r\n\r\n")});
    }

    // A quote that opens the first line and an inch mark that ends the third
    // make the three lines one lead: it is kept (a quoted field may run over
    // line ends), and said.
    void a_stray_quote_joins_lines_and_is_said_data()
    {
        QTest::addColumn<QByteArray>("line_end");
        QTest::addColumn<QString>("from_system");
        QTest::newRow("CR LF, the Windows rule") << QByteArray("\r\n") << "MS-Windows";
        QTest::newRow("CR LF, the Unix rule") << QByteArray("\r\n") << "Linux";
        QTest::newRow("LF, the Unix rule") << QByteArray("\n") << "Unix";
        QTest::newRow("CR, the Windows rule") << QByteArray("\r") << "MS-Windows";
    }
    void a_stray_quote_joins_lines_and_is_said()
    {
        QFETCH(QByteArray, line_end);
        QFETCH(QString, from_system);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Database db = folder.Db();
        const QByteArrayList lines{"\"Ann,Cole,ann@example.com,none", "Bob,Dee,bob@example.com,none",
                                   "Cy,Lee,cy@example.com,19\"", "Di,Fox,di@example.com,none"};
        const QString path = folder.Write_File("stray.csv", lines.join(line_end) + line_end);
        // Only fields 1 to 3 are read; a position of 0 turns off the middle initial.
        Add_Contact_Source(db, "Site", {{"Path_For_File", path}, {"From_System", from_system},
                                        {"Firstname_Position", 1}, {"MiddleInitial_Position", 0},
                                        {"Lastname_Position", 2}, {"Email_Position", 3}});
        QCOMPARE(Merge_The_Transferred_File("Site", ""), 1);
        // The expected first name is the three lines without the outer quotes, joined by the
        // file's own line end, so under the Unix rule with CR LF the inner CRs stay.
        const QString joined = QString::fromLatin1(QByteArrayList{lines.at(0).mid(1), lines.at(1), lines.at(2).chopped(1)}
                                                       .join(line_end));
        QCOMPARE(Contact_Keys(db), (QStringList{joined + "|||", "Di||Fox|di@example.com"}));
        // One joined lead plus Di make 2 records.
        QCOMPARE(window.panels.value(4), QString("2 Records Merged"));
        QCOMPARE(dialogs.Texts(), QStringList{"File: " + path + ": lines 1 to 3 were read as one lead, as a quoted "
                                                                "field runs over their line ends."});
    }

    // A sheet saves its empty rows as lines of delimiters: skipped, they still
    // count toward the batch after which the window's events are handled.
    // Between its first row's lead and its last row's, the window is handled
    // once a batch.
    void the_empty_rows_of_a_sheet_let_the_window_work()
    {
        // 2^20 lines: Ann, Rows - 2 delimiter-only lines, then Bob.
        constexpr int Rows = 1048576;
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        window.keep_history = false;
        Database db = folder.Db();
        const QString path = folder.Write_File("sheet.csv", "Ann,,Cole,ann@example.com\r\n"
                                                                + QByteArray(",,,\r\n").repeated(Rows - 2)
                                                                + "Bob,,Doe,bob@example.com\r\n");
        Add_Contact_Source(db, "Sheet", {{"Path_For_File", path}});
        int handled_between = 0;
        QTimer window_events;
        window_events.setInterval(0);
        // A zero-interval timer fires each time the event loop runs. It counts only while panel 4
        // shows Ann's address, which is after her lead and before Bob's.
        connect(&window_events, &QTimer::timeout, this, [&] {
            if (window.panels.value(4) == "ann@example.com")
                ++handled_between;
        });
        window_events.start();
        QCOMPARE(Merge_The_Transferred_File("Sheet", ""), 1);
        window_events.stop();
        QCOMPARE(Contact_Keys(db), (QStringList{"Ann||Cole|ann@example.com", "Bob||Doe|bob@example.com"}));
        QVERIFY(dialogs.messages.isEmpty());
        // If events are handled once per Merge_Batch_Size lines, the Rows - 1 lines after Ann's
        // give about (Rows - 1) / Merge_Batch_Size chances. The check asks for one fewer.
        QVERIFY2(handled_between >= (Rows - 1) / Merge_Batch_Size - 1, qPrintable(QString::number(handled_between)));
    }

    void every_position_fills_its_field()
    {
        Test_Program_Folder folder;
        // A fixed clock, so the received and workflow dates can be compared exactly.
        Test_Clock clock(QDateTime(QDate(2026, 12, 10), QTime(10, 30, 0)));
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        // The FTP path is never read, because the fixture file is passed to the merge directly.
        QVariantMap source{{"Type_Of_Source", "FTP"}, {"Path_For_File", "/not/read/for/ftp.csv"}};
        // Positions 1 to 28 follow the order of All_Positions.
        for (int i = 0; i < 28; ++i)
            source.insert(All_Positions[i], i + 1);
        Add_Contact_Source(db, "Sample Site", source);

        QCOMPARE(Merge_The_Transferred_File("Sample Site", Fixture_Path("leadfiles/sample_leads.csv")), 1);
        QVERIFY(dialogs.messages.isEmpty());
        const QList<QSqlRecord> rows = Contact_Rows(db);
        QCOMPARE(rows.size(), 2);
        const QSqlRecord& john = rows.at(0);
        // The empty entry stands at the Bdate position. A birthday has no single column; it is
        // split into B_Day, B_Month and B_Year, checked below.
        const QStringList fields{"FirstName", "MiddleInitial", "LastName", "Email", "Address", "City", "State",
                                 "Zipcode", "Homephone", "Workphone", "Cellphone", "", "Company", "Product",
                                 "Contact_Title", "Contact_Relationship", "Referred_By", "Best_Time_To_Contact",
                                 "Year", "Make", "Model", "Interior_Color", "Exterior_Color", "Transmission",
                                 "Size_Of_Engine", "Number_Of_Doors", "Number_Of_Cylinders", "Options"};
        // John's 28 values, in file order, paired one by one with the columns above.
        const QStringList values = QString("John,Q,Public,JOHN.PUBLIC@EXAMPLE.COM,12 Main St,Springfield,IL,62701,"
                                           "217-555-0100,217-555-0101,217-555-0102,12/25/1990,Acme Corp,Sedan,Mr,"
                                           "Owner,Jane Roe,Evenings,2024,Ford,Focus,Black,Blue,Automatic,2.0L,4,6,"
                                           "Sunroof")
                                       .split(',');
        for (int i = 0; i < fields.size(); ++i)
            if (!fields.at(i).isEmpty())
                QCOMPARE(john.value(fields.at(i)).toString(), values.at(i));
        QCOMPARE(john.value("B_Day").toInt(), 25);
        QCOMPARE(john.value("B_Month").toInt(), 12);
        QCOMPARE(john.value("B_Year").toInt(), 1990);
        // The merge itself sets the import source, both dates from the clock, and the new and
        // timeline flags.
        QCOMPARE(john.value("Import_Source").toString(), QString("Sample Site"));
        QCOMPARE(Db_To_Date(john.value("Contact_Received_Date")), clock.Now());
        QCOMPARE(Db_To_Date(john.value("Workflow_Start_Date")), clock.Now());
        QCOMPARE(john.value("New_Contact").toInt(), 1);
        QCOMPARE(john.value("Stop_Timeline_Action").toInt(), 0);
        QCOMPARE(john.value("Finished_Timeline_Execution").toInt(), 0);
        // No position fills Notes, so it stays NULL and not empty.
        QVERIFY(john.value("Notes").isNull());

        // The second row keeps its UTF-8 names and an empty middle initial.
        const QSqlRecord& zoe = rows.at(1);
        QCOMPARE(zoe.value("FirstName").toString(), QString::fromUtf8("Zoë"));
        QCOMPARE(zoe.value("LastName").toString(), QString::fromUtf8("Müller"));
        QCOMPARE(zoe.value("MiddleInitial").toString(), QString(""));
        QCOMPARE(zoe.value("Product").toString(), QString("SUV"));
        QCOMPARE(zoe.value("B_Day").toInt(), 4);
        QCOMPARE(zoe.value("B_Month").toInt(), 7);
        QCOMPARE(zoe.value("B_Year").toInt(), 1985);
    }

    void birthdays_split_into_day_month_and_year_data()
    {
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<int>>("day_month_year");
        // US dates are month/day/year, with or without leading zeros, and surrounding blanks are
        // ignored.
        QTest::newRow("US date") << "12/25/1990" << 5 << QList<int>{25, 12, 1990};
        QTest::newRow("US date, one-digit month") << "7/4/1976" << 5 << QList<int>{4, 7, 1976};
        QTest::newRow("US date, leading zeros") << "07/04/1976" << 5 << QList<int>{4, 7, 1976};
        QTest::newRow("US date, blanks around") << " 7/4/1976 " << 5 << QList<int>{4, 7, 1976};
        // An impossible date stores 0 for day, month and year.
        QTest::newRow("no such day") << "2/30/1990" << 5 << QList<int>{0, 0, 0};
        QTest::newRow("leap day") << "2/29/1988" << 5 << QList<int>{29, 2, 1988};
        // Two-digit years go to 2005 and 1965 here.
        QTest::newRow("two-digit year of this century") << "3/9/05" << 5 << QList<int>{9, 3, 2005};
        QTest::newRow("two-digit year of the last") << "3/9/65" << 5 << QList<int>{9, 3, 1965};
        QTest::newRow("ISO date") << "1985-07-04" << 5 << QList<int>{4, 7, 1985};
        QTest::newRow("with a time") << "12/25/1990 00:00:00" << 5 << QList<int>{25, 12, 1990};
        QTest::newRow("month name") << "July 4 1976" << 5 << QList<int>{4, 7, 1976};
        QTest::newRow("empty") << "" << 5 << QList<int>{0, 0, 0};
        QTest::newRow("not a date") << "soon" << 5 << QList<int>{0, 0, 0};
        // With Bdate_Position 0, the date in field 5 is not read, so all three values are 0.
        QTest::newRow("no birthday column") << "12/25/1990" << 0 << QList<int>{0, 0, 0};
    }
    void birthdays_split_into_day_month_and_year()
    {
        QFETCH(QString, birthday);
        QFETCH(int, position);
        QFETCH(QList<int>, day_month_year);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        // The birthday is the 5th field, and "position" decides whether it is read.
        const QString path = folder.Write_File("leads.csv", ("Ann,,Cole,ann@example.com," + birthday + "\r\n").toUtf8());
        Add_Contact_Source(db, "Site", {{"Path_For_File", path}, {"Bdate_Position", position}});
        QCOMPARE(Merge_The_Transferred_File("Site", ""), 1);
        const QSqlRecord row = db.Select_First("SELECT B_Day, B_Month, B_Year FROM Contacts");
        QCOMPARE((QList<int>{row.value(0).toInt(), row.value(1).toInt(), row.value(2).toInt()}), day_month_year);
    }

    void duplicates_and_junk_are_discarded_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("bad_names");
        QTest::addColumn<bool>("imported");
        // The line differs from the stored John only in case, so it is discarded.
        QTest::newRow("all four fields, other case") << QByteArray("JOHN,q,PUBLIC,John@Example.COM") << false << false;
        // An e-mail that matches without regard to case is a duplicate, whatever the names.
        QTest::newRow("e-mail alone, other case") << QByteArray("Someone,,Else,JOHN@example.com") << false << false;
        // Matching names with another e-mail is a new contact.
        QTest::newRow("same names, other e-mail") << QByteArray("John,Q,Public,other@example.com") << false << true;
        // Names with an empty e-mail match a stored contact whose e-mail is ''.
        QTest::newRow("names without e-mail match an empty stored e-mail")
            << QByteArray("Nora,,Nomail,") << false << false;
        // A stored NULL e-mail never equals the empty one, so Nell is imported.
        QTest::newRow("names without e-mail never match a null stored e-mail")
            << QByteArray("Nell,,Null,") << false << true;
        QTest::newRow("junk e-mail, other case") << QByteArray("Sam,,Spam,SPAM@Junk.example") << false << false;
        // Junk names are stored in lower case and match without regard to case, but only while
        // Check_For_Bad_Names is on.
        QTest::newRow("junk first name with the check") << QByteArray("Test,,Person,t1@example.com") << true << false;
        QTest::newRow("junk last name with the check") << QByteArray("Real,,ASDF,t2@example.com") << true << false;
        QTest::newRow("junk names without the check") << QByteArray("Test,,ASDF,t3@example.com") << false << true;
        // Quotes and SQL-like text are stored as plain values, and the second run finds them again
        // as duplicates.
        QTest::newRow("double quotes inside values") << QByteArray("Pat,,O\"Brien,pat\"@example.com") << false << true;
        QTest::newRow("SQL-looking text") << QByteArray("x\") OR (\"1\"=\"1,,Drop,q@example.com") << false << true;
    }
    void duplicates_and_junk_are_discarded()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, bad_names);
        QFETCH(bool, imported);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Database db = folder.Db();
        // Seeds one full contact, one with an empty e-mail and one with a NULL e-mail.
        db.Execute("INSERT INTO Contacts (FirstName, MiddleInitial, LastName, Email) VALUES "
                   "('John', 'Q', 'Public', 'john@example.com'), ('Nora', '', 'Nomail', ''), "
                   "('Nell', '', 'Null', NULL)");
        db.Execute("INSERT INTO JunkEmails (Email) VALUES ('spam@junk.example')");
        db.Execute("INSERT INTO JunkNames (Name) VALUES ('test'), ('asdf')");
        Update_Settings([&](Program_Settings& s) { s.Check_For_Bad_Names = bad_names; });
        const QString path = folder.Write_File("leads.csv", line + "\r\n");
        Add_Contact_Source(db, "Site", {{"Path_For_File", path}});

        QCOMPARE(Merge_The_Transferred_File("Site", ""), 1);
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.Texts().join("; ")));
        // Three seeded contacts, plus one when the line is imported.
        QCOMPARE(Contact_Count(db), imported ? 4 : 3);
        QCOMPARE(window.Was_Shown(5, "Duplicate Found. Contact Discarded"), !imported);
        QCOMPARE(window.Was_Shown(5, "Integrating to contact database."), imported);
        QCOMPARE(window.panels.value(4), QString(imported ? "1" : "0") + " Records Merged");
        if (imported) {
            // What was stored is found again: a second run adds nothing.
            QCOMPARE(Merge_The_Transferred_File("Site", ""), 1);
            QCOMPARE(Contact_Count(db), 4);
            // After the second run, fields 1 to 4 still hold the line just read, and the check
            // reports it with 1.
            QCOMPARE(Is_Duplicate_Or_Junk(Get_Merge_Field(1), Get_Merge_Field(2), Get_Merge_Field(3),
                                          Get_Merge_Field(4)),
                     1);
        }
    }

    void a_line_repeated_in_one_file_is_imported_once()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        QByteArray content;
        // Ten lines more than one batch, so the repeat is found across the batch boundary too.
        for (int i = 0; i < Merge_Batch_Size + 10; ++i)
            content += "Ann,,Cole,ann@example.com\r\n";
        const QString path = folder.Write_File("leads.csv", content);
        Add_Contact_Source(db, "Site", {{"Path_For_File", path}});
        QCOMPARE(Merge_The_Transferred_File("Site", ""), 1);
        QCOMPARE(Contact_Count(db), 1);
        QCOMPARE(Last_Merge_Count(), 1);
    }

    void the_panels_follow_each_line()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Database db = folder.Db();
        db.Execute("INSERT INTO Contacts (FirstName, MiddleInitial, LastName, Email) VALUES ('B', '', 'B', 'b@x')");
        const QString path = folder.Write_File("leads.csv", "A,,A,a@x\r\nB,,B,b@x\r\n");
        Add_Contact_Source(db, "Site", {{"Path_For_File", path}});
        QCOMPARE(Merge_The_Transferred_File("Site", ""), 1);
        // At the start, panel 3 names the source and panels 4 and 5 are cleared. For each line,
        // panel 4 shows its address while panel 5 shows each step, then the running count "1"
        // after storing. B matches the seeded contact and is discarded.
        const QList<QPair<int, QString>> expected{
            {3, "Importing Site"}, {4, ""}, {5, ""},
            {4, "a@x"}, {5, "Checking if Duplicate or junk"},
            {4, "a@x"}, {5, "Integrating to contact database."},
            {4, "a@x"}, {5, "1"},
            {4, "b@x"}, {5, "Checking if Duplicate or junk"},
            {4, "b@x"}, {5, "Duplicate Found. Contact Discarded"},
            {3, "File Merge Finished"}, {4, "1 Records Merged"}, {5, ""},
        };
        QCOMPARE(window.history, expected);
    }

    void a_missing_file_or_source_changes_nothing()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Database db = folder.Db();
        const QString path = folder.Path("gone.csv");
        Add_Contact_Source(db, "Site", {{"Path_For_File", path}});
        // A missing file returns -1 and reports 0 records.
        QCOMPARE(Merge_The_Transferred_File("Site", ""), -1);
        QCOMPARE(dialogs.Texts(), QStringList{"File: " + path + "does not exist. Exiting..."});
        QCOMPARE(window.panels.value(4), QString("0 Records Merged"));
        // A folder of that name is no lead file either.
        QDir().mkpath(path);
        // A folder at that path is also refused, with a second message.
        QCOMPARE(Merge_The_Transferred_File("Site", ""), -1);
        QCOMPARE(dialogs.messages.size(), 2);
        // An unknown source name returns -1, and no contact is written.
        QCOMPARE(Merge_The_Transferred_File("No Such Site", ""), -1);
        QCOMPARE(Contact_Count(db), 0);
        QCOMPARE(window.panels.value(3), QString("File Merge Finished"));
    }

    void junk_files_are_refused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        // The explicit length of 28 keeps the NUL and the bytes after it; without it, the array
        // would stop at the NUL.
        QTest::newRow("a NUL inside a field") << QByteArray("Ann,,Co\0le,ann@example.com\r\n", 28)
                                               << "it holds NUL characters";
        QByteArray random(1 << 20, Qt::Uninitialized);
        // A fixed seed makes the megabyte the same on every run. A NUL is reported even though the
        // bytes also hold other control characters.
        QRandomGenerator generator(20240611);
        for (char& byte : random)
            byte = char(generator.bounded(256));
        QTest::newRow("1 MB of random bytes") << random << "it holds NUL characters";
        QByteArray controls;
        // Each line holds one control byte from 1 to 8.
        for (int i = 0; i < 50; ++i)
            controls += "Ann" + QByteArray(1, char(i % 8 + 1)) + ",,Cole,a" + QByteArray::number(i) + "@x\r\n";
        QTest::newRow("control characters throughout") << controls << "it holds binary data";
        // However long the file around it.
        QTest::newRow("one control character in a long file")
            << QByteArray("Ann,,Co\x01le,ann@example.com\r\n") + Lines_Of(120, "\r\n").toUtf8() << "it holds binary data";
        QTest::newRow("a vertical tab") << QByteArray("Ann,,Cole,ann@example.com\vx\r\n") << "it holds binary data";
        // U+0085 encoded in UTF-8 counts as binary too.
        QTest::newRow("a C1 control character") << QByteArray("Ann,,Co\xC2\x85le,ann@example.com\r\n")
                                                << "it holds binary data";
    }
    void junk_files_are_refused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Recording_Window window;
        Database db = folder.Db();
        const QString path = folder.Write_File("junk.csv", content);
        Add_Contact_Source(db, "Site", {{"Path_For_File", path}});
        QCOMPARE(Merge_The_Transferred_File("Site", ""), -1);
        QCOMPARE(Contact_Count(db), 0);
        QCOMPARE(dialogs.Texts(), QStringList{"File: " + path + " is not a text file of leads: " + reason
                                              + ". Nothing was imported from it."});
        QCOMPARE(window.panels.value(4), QString("0 Records Merged"));
        // Tabs, form feeds, replacement characters and an old end-of-file mark are text.
        const QString fine = folder.Write_File("fine.csv", QByteArray("Ann\t,,Co\fle,\xEF\xBF\xBD@example.com\r\n") +
                                                               Lines_Of(2, "\r\n").toUtf8() + "\x1A");
        // Points the same source at the new file.
        db.Execute("UPDATE ContactSources SET Path_For_File = ?", {fine});
        QCOMPARE(Merge_The_Transferred_File("Site", ""), 1);
        QCOMPARE(Contact_Count(db), 3);
    }

    void positions_out_of_range_are_no_column_data()
    {
        QTest::addColumn<QVariant>("position");
        QTest::newRow("huge") << QVariant(1e300);
        QTest::newRow("minus huge") << QVariant(-1e300);
        QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("past 40") << QVariant(41);
        QTest::newRow("a text") << QVariant(QString("four"));
        // 2^40 is past every 32-bit whole number.
        QTest::newRow("past the largest whole number") << QVariant(qint64(1) << 40);
    }
    void positions_out_of_range_are_no_column()
    {
        QFETCH(QVariant, position);
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        const QString path = folder.Write_File("leads.csv", Wide_Line(40) + "\r\n");
        Add_Contact_Source(db, "Site", {{"Path_For_File", path}});
        // The same bad value goes into three positions. The e-mail reads nothing, while the name
        // positions keep their defaults.
        db.Execute("UPDATE ContactSources SET Email_Position = ?, Bdate_Position = ?, Options_Position = ?",
                   {position, position, position});
        QCOMPARE(Merge_The_Transferred_File("Site", ""), 1);
        QCOMPARE(Contact_Keys(db), QStringList{"f1|f2|f3|"});
        // The same values given to Get_Merge_Field directly also return "".
        QCOMPARE(Get_Merge_Field(position), QString(""));
        QVERIFY(dialogs.messages.isEmpty());
    }

    void get_merge_field_answers_every_position()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        const QString path = folder.Write_File("leads.csv", Wide_Line(40) + "\r\n");
        Add_Contact_Source(db, "Site", {{"Path_For_File", path}, {"Email_Position", 40}});
        // Get_Merge_Field answers from the fields of the last line read, counting from 1.
        QCOMPARE(Merge_The_Transferred_File("Site", ""), 1);
        QCOMPARE(Get_Merge_Field(1), QString("f1"));
        QCOMPARE(Get_Merge_Field(39), QString("f39"));
        // A numeric string is accepted as a position.
        QCOMPARE(Get_Merge_Field(QString("2")), QString("f2"));
        QCOMPARE(Get_Merge_Field(0), QString(""));
        QCOMPARE(Get_Merge_Field(-3), QString(""));
        QCOMPARE(Get_Merge_Field(41), QString(""));
        QCOMPARE(Get_Merge_Field(QVariant()), QString(""));
        // Out of range, it returns an empty QString and not a null one.
        QVERIFY(!Get_Merge_Field(0).isNull());
    }

    void the_window_is_handled_and_may_write_while_contacts_are_written()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        const qint64 edited = db.Insert("INSERT INTO Contacts (FirstName, LastName, Email) VALUES ('Ed', 'Old', 'ed@x')");
        // Recorded so the end can check that the merge removed its own connection.
        const QStringList connections = QSqlDatabase::connectionNames();
        // Every 500th contact takes a while to store, so each transaction lasts,
        // yet well within the wait of the user's save on a busy machine.
        db.Execute("CREATE TRIGGER Slow AFTER INSERT ON Contacts WHEN NEW.ID % 500 = 0 BEGIN "
                   "SELECT count(*) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                   "WHERE i < 100000) SELECT i FROM n); END");
        // Two full transactions and 500 more, so several transactions open and commit, and the
        // slow trigger fires within them.
        const int lines = Merge_Rows_Per_Transaction * 2 + 500;
        const QString path = folder.Write_File("leads.csv", Lines_Of(lines, "\r\n").toUtf8());
        Add_Contact_Source(db, "Site", {{"Path_For_File", path}});

        // A connection of its own that waits for nothing: it finds the write
        // lock taken only while a transaction of the import is open.
        QSqlDatabase probe = QSqlDatabase::addDatabase("QSQLITE", "probe");
        probe.setDatabaseName(db.Path());
        // With no busy wait, the probe fails at once whenever another connection holds the write
        // lock.
        probe.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        QVERIFY(probe.open());
        int handled_while_writing = 0;
        bool user_wrote = false;
        QTimer window_events;
        window_events.setInterval(1);
        connect(&window_events, &QTimer::timeout, this, [&] {
            // BEGIN IMMEDIATE succeeds only when no write transaction is open. It is rolled back
            // at once, so the probe never blocks the import.
            QSqlQuery begin(probe);
            if (begin.exec("BEGIN IMMEDIATE")) {
                begin.exec("ROLLBACK");
                return;
            }
            // The timer ran while an import transaction held the lock, so the event loop kept
            // running while the merge wrote.
            ++handled_while_writing;
            // The user saves a contact meanwhile: it waits for the transaction and is stored.
            if (!user_wrote) {
                // This write waits for the open transaction and is then stored, as the check of
                // Notes confirms.
                Open_Database().Execute("UPDATE Contacts SET Notes = 'edited' WHERE ID = ?", {edited});
                user_wrote = true;
            }
        });
        window_events.start();
        QCOMPARE(Merge_The_Transferred_File("Site", ""), 1);
        window_events.stop();
        probe.close();
        // The handle is released before removeDatabase, so that no QSqlDatabase still refers to
        // the connection being removed.
        probe = QSqlDatabase();
        QSqlDatabase::removeDatabase("probe");

        QVERIFY(handled_while_writing > 0);
        QVERIFY(user_wrote);
        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(db.Scalar("SELECT Notes FROM Contacts WHERE ID = ?", {edited}).toString(), QString("edited"));
        // Every line is stored, plus the contact seeded at the start.
        QCOMPARE(db.Scalar("SELECT count(*) FROM Contacts").toInt(), lines + 1);
        QCOMPARE(Last_Merge_Count(), lines);
        // The writer closed its own connection as its thread ended.
        QCOMPARE(QSqlDatabase::connectionNames(), connections);
    }

    void a_failing_write_keeps_what_was_written_and_says_so()
    {
        Test_Program_Folder folder;
        Scripted_Dialogs dialogs;
        Database db = folder.Db();
        // The trigger aborts only Bob's insert, with the error text that the dialog must show.
        db.Execute("CREATE TRIGGER No_Bob BEFORE INSERT ON Contacts WHEN NEW.FirstName = 'Bob' "
                   "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
        const QString path = folder.Write_File("leads.csv", "Ann,,Cole,ann@x\r\nBob,,Doe,bob@x\r\nCy,,Fox,cy@x\r\n");
        Add_Contact_Source(db, "Site", {{"Path_For_File", path}});
        // Ann, stored before the failure, stays. The merge stops at Bob and returns -1, so Cy is
        // never stored.
        QCOMPARE(Merge_The_Transferred_File("Site", ""), -1);
        QCOMPARE(Contact_Keys(db), QStringList{"Ann||Cole|ann@x"});
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY2(dialogs.messages.first().text.contains("disk is full"), qPrintable(dialogs.messages.first().text));
        // Only the one contact actually written is counted.
        QCOMPARE(Last_Merge_Count(), 1);
    }
};

QTEST_GUILESS_MAIN(File_Import_Test)
#include "tst_file_import.moc"
