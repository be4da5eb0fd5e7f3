// Attachments of outgoing mail as readers take them: names outside ASCII cut
// into RFC 2231 pieces that each decode whole, and texts that say their charset.

#include <QtTest>

#include <QStringDecoder>
#include <QTemporaryDir>

#include "platform/Mail_Compose.h"
#include "platform/Mail_Parse.h"
#include "platform/MAPI.h"
#include "tests/support/Test_Support.h"

namespace {

// The header block of the attachment's part, unfolded into its fields.
QStringList Part_Fields(const QByteArray& message)
{
    // The last Content-Disposition header marks the attachment's part, so a message whose
    // attachment is its last part is read right even when earlier parts carry headers of their
    // own.
    const int at = message.lastIndexOf("\nContent-Disposition: ");
    // The block starts just after the last blank line before that header; it may also take in the
    // preceding part's text and the boundary line, which do no harm because Field matches fields
    // by name.
    const int start = message.lastIndexOf("\n\n", at) + 2;
    // The block ends at the first blank line after the header, which closes the part's header
    // block.
    const QByteArray block = message.mid(start, message.indexOf("\n\n", at) - start);
    QStringList fields;
    for (const QByteArray& line : block.split('\n')) {
        // A line that starts with a blank or a tab continues the field above and is joined without
        // its line break, so "Content-Type: text/plain;" and " name*0*=..." make one field. A
        // continuation line that comes before any field starts an entry of its own.
        if ((line.startsWith(' ') || line.startsWith('\t')) && !fields.isEmpty())
            fields.last() += QString::fromLatin1(line);
        else
            fields << QString::fromLatin1(line);
    }
    return fields;
}

// Gives the value after "Name:" of the first field with that exact, case-sensitive name, trimmed;
// an empty string when no field has it, which the callers treat as a failed check.
QString Field(const QStringList& fields, const QString& name)
{
    for (const QString& field : fields)
        if (field.startsWith(name + ":"))
            return field.mid(name.size() + 1).trimmed();
    return QString();
}

// Every RFC 2231 piece of the parameter, each decoded on its own as a reader
// that takes them one by one does; false when a piece is no whole UTF-8 text.
bool Pieces_Decode_Whole(const QString& field, const QString& attribute, QString* joined)
{
    // Captures the attribute before its '*', the optional piece number and the value up to the
    // next ';'. It matches "filename*=", "filename*0*=" and "filename*1=" but never a plain
    // "filename=", and \s* takes up the blank that a joined continuation line brings.
    static const QRegularExpression piece(R"((?:^|;)\s*([A-Za-z]+)\*(?:(\d+)\*?)?=([^;]*))");
    joined->clear();
    for (const QRegularExpressionMatch& match : piece.globalMatch(field)) {
        // The whole attribute is compared, so the pieces of "filename" are never taken for those
        // of "name", or the other way round.
        if (match.captured(1) != attribute)
            continue;
        QString value = match.captured(3).trimmed();
        // Only the first piece of an encoded value carries the charset and language prefix; with
        // an empty language that prefix is the 7 characters "UTF-8''".
        if (value.startsWith("UTF-8''"))
            value = value.mid(7);
        // A new stateless decoder for each piece keeps no bytes from the piece before, so a
        // character cut across two pieces is never put back together here and the piece is judged
        // on its own bytes.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Percent escapes become raw bytes before decoding, e.g. "f%C3%BCr" gives the four bytes
        // of "für" and decodes to it.
        const QString text = decoder.decode(QByteArray::fromPercentEncoding(value.toLatin1()));
        if (decoder.hasError())
            return false;
        *joined += text;
    }
    // Also true when no piece of the attribute matched, with joined left empty; the caller only
    // asks when the field holds "attribute*".
    return true;
}

// Writes the bytes to a file of the folder; its path.
QString Written(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    // An empty path on a failed open or a short write, which each caller checks before going on.
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return file.fileName();
}

} // namespace

class tst_mail_compose : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void attachment_names_data()
    {
        QTest::addColumn<QString>("name");
        // A plain ASCII name, which may appear in the field unencoded; then only the parser's
        // read-back checks it.
        QTest::newRow("plain") << "notes.txt";
        QTest::newRow("short, accented") << QString::fromUtf8("Preisliste für Jane.pdf");
        // Longer than one 78-character line once encoded, so the composer has to cut it into
        // several pieces.
        QTest::newRow("long, accented") << QString::fromUtf8(
            "Preisliste für Jane und ihre Familie — Grüße aus Köln, Zürich und Genève ééééé.pdf");
        // 75 characters of three bytes each, 225 bytes that percent-encode into 675 characters, so
        // the pieces' ends fall among multi-byte characters.
        QTest::newRow("three-byte characters") << QString::fromUtf8("見積書").repeated(25) + ".pdf";
        // 30 characters of four bytes, each encoded as 12 characters, so a piece cut at any byte
        // but a character's edge would fail to decode.
        QTest::newRow("four-byte characters") << QString::fromUtf8("😀").repeated(30) + ".txt";
        QTest::newRow("two-byte characters") << QString::fromUtf8("Предложение для клиента номер ").repeated(3) + ".doc";
        // Holds '%', ';', '=', quotes and parentheses, all of which either end a parameter or need
        // encoding or quoting.
        QTest::newRow("signs among them") << QString::fromUtf8("100% Zoë's offer; (final) = \"yes\".pdf");
    }
    void attachment_names()
    {
        QFETCH(QString, name);
        Test_Clock clock;
        QTemporaryDir dir;
        const QString path = Written(dir, "stored.bin", "content");
        QVERIFY(!path.isEmpty());
        Outgoing_Mail mail;
        mail.To_Address = "jane@example.com";
        mail.Subject = "Files";
        mail.Text = "See the file.";
        mail.Date = clock.Now();
        // The stored file's path and the name the mail should give it; every row's file holds the
        // same seven bytes.
        mail.Files << Outgoing_Mail::File{path, name};
        const QByteArray message = Compose_Mail(mail);

        // Every line must keep the 78-character limit; a failing line is printed with the failure.
        for (const QByteArray& line : message.split('\n'))
            QVERIFY2(line.size() <= 78, line.constData());
        const QStringList fields = Part_Fields(message);
        // The name is checked in both headers: the Disposition's filename parameter and the Type's
        // name parameter.
        for (const auto& [header, attribute] : {std::pair{"Content-Disposition", "filename"}, {"Content-Type", "name"}}) {
            const QString field = Field(fields, header);
            QVERIFY2(!field.isEmpty(), header);
            QString joined;
            // Only extended parameters are cut into pieces; a field without "attribute*" carries
            // the name plainly and is left to the read-back below.
            if (field.contains(QString(attribute) + "*")) {
                QVERIFY2(Pieces_Decode_Whole(field, attribute, &joined), qPrintable(field));
                // The reference is Safe_Attachment_Name(name), not the name as given: the pieces
                // must add up to the name the composer puts in the mail.
                QCOMPARE(joined, Safe_Attachment_Name(name));
            }
        }

        // Read back whole by the parser.
        const QString eml = Written(dir, "mail.eml", message);
        QVERIFY(!eml.isEmpty());
        // Reads the written message back through the parser; it must find exactly one attachment,
        // named as the composer named it.
        const Mail_Content read = Parse_Mail_File(eml, "mail", dir.filePath("att"));
        QCOMPARE(read.Attachments.size(), 1);
        QCOMPARE(read.Attachments[0].Name, Safe_Attachment_Name(name));
    }

    void text_attachments_say_their_charset_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("type");   // the part's Content-Type
        // Plain ASCII gets its type and no charset.
        QTest::newRow("ASCII text") << "notes.txt" << QByteArray("plain words\n") << "text/plain";
        // Valid UTF-8 outside ASCII must say charset=utf-8.
        QTest::newRow("UTF-8 text") << "notes.txt" << QString::fromUtf8("Grüße, Zoë\n").toUtf8()
                                    << "text/plain; charset=utf-8";
        // A byte-order mark before UTF-8 text keeps the text type of its .csv name and also says
        // its charset.
        QTest::newRow("UTF-8 with a BOM") << "list.csv" << "\xEF\xBB\xBF" + QString::fromUtf8("Zoë;1\n").toUtf8()
                                          << "text/csv; charset=utf-8";
        // The split literal keeps 'e' out of the \xDF escape, which would otherwise take the
        // following hex digit. The two bytes are no valid UTF-8, so the text is sent as
        // octet-stream even though its name ends in .txt.
        QTest::newRow("Latin-1 text") << "notes.txt" << QByteArray("Gr\xFC\xDF" "e\n") << "application/octet-stream";
        // The length is given so the array holds exactly those 15 bytes; the .jpg name decides the
        // type.
        QTest::newRow("not text") << "photo.jpg" << QByteArray("\xFF\xD8\xFF\xE0 not really", 15) << "image/jpeg";
    }
    void text_attachments_say_their_charset()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, type);
        Test_Clock clock;
        QTemporaryDir dir;
        const QString path = Written(dir, file, content);
        QVERIFY(!path.isEmpty());
        Outgoing_Mail mail;
        mail.To_Address = "jane@example.com";
        mail.Date = clock.Now();
        // No name given, so the part is described from the stored file alone.
        mail.Files << Outgoing_Mail::File{path, QString()};
        const QString field = Field(Part_Fields(Compose_Mail(mail)), "Content-Type");
        // Takes "charset=..." up to the next ';', e.g. "text/plain; charset=utf-8; name=notes.txt"
        // gives "charset=utf-8". The match is case-sensitive, both in the parameter's name and in
        // its value as compared below.
        const QString charset = field.contains("charset=") ? field.mid(field.indexOf("charset=")).section(';', 0, 0)
                                                          : QString();
        // Only the main type plus the charset is compared, so parameters such as name never make
        // the row fail; the example above becomes "text/plain; charset=utf-8".
        QCOMPARE(field.section(';', 0, 0).trimmed() + (charset.isEmpty() ? QString() : "; " + charset), type);
    }
};

// Runs the slots in a core application without a GUI.
QTEST_GUILESS_MAIN(tst_mail_compose)
#include "tst_mail_compose.moc"
