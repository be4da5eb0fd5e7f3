// The mail-client stand-in over a real Maildir of fixture messages.

#include "platform/Clock.h"
#include "platform/Mail_Parse.h"
#include "platform/MAPI.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

namespace {

// Fetches the store and selects the message with that unique name.
bool Select(MAPIMessages& messages, const QString& unique)
{
    // Moves MsgIndex through the set and reads MsgID at each position. On a match MsgIndex stays
    // on that message; otherwise it is left on the last one, and an empty set returns false at
    // once.
    for (int i = 0; i < messages.MsgCount(); ++i) {
        messages.MsgIndex = i;
        if (messages.MsgID() == unique)
            return true;
    }
    return false;
}

// A session on $MAILDIR and the message set it fetched.
struct Fetched_Store {
    // session is declared before messages, so it is built first and destroyed after the messages
    // that point to it.
    MAPISession session;
    MAPIMessages messages;
    Fetched_Store()
    {
        // The order matters: SignOn opens the store, Set_Session binds the message set to it, and
        // only then can Fetch list the messages.
        session.SignOn();
        messages.Set_Session(&session);
        messages.Fetch();
    }
};

// The open result is not checked, so a missing file reads as an empty array.
QByteArray Read_All(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// A message with two attachments large enough that reading it takes a
// while: reads ahead are still under way when they are given up.
QByteArray Heavy_Attachment(int number)
{
    // 60000 numbers starting at number*100000, each followed by a blank, so each message's
    // attachment differs. For number 5 this is 500000 up to 559999, at 7 bytes each, or about 420
    // KB.
    QByteArray body;
    for (int i = 0; i < 60000; ++i)
        body += QByteArray::number(number * 100000 + i) + ' ';
    return body;
}

QByteArray Heavy_Message(int number)
{
    // The base64 text is split into 76-character lines, the MIME line limit.
    const QByteArray encoded = Heavy_Attachment(number).toBase64();
    QByteArray lines;
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines += encoded.mid(at, 76) + "\n";
    // One text part, then two base64 attachments with the same content, so each heavy message
    // writes two large copies.
    QByteArray message = "From: Heavy <heavy@example.com>\n"
                         "Subject: heavy " + QByteArray::number(number) + "\n"
                         "MIME-Version: 1.0\n"
                         "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
                         "--b\nContent-Type: text/plain\n\nsee the files\n";
    for (const char* name : {"one.bin", "two.bin"})
        message += QByteArray("--b\nContent-Type: application/octet-stream\n"
                              "Content-Disposition: attachment; filename=\"") + name + "\"\n"
                   "Content-Transfer-Encoding: base64\n\n" + lines;
    return message + "--b--\n";
}

// The folder holding the message set's attachment copies, found from one.
QString Copies_Folder(const MAPIMessages& messages)
{
    // Each attachment's copy lies in its own folder, and those folders share a parent. Going up
    // two levels from one copy gives the parent folder that holds the whole set's copies.
    return QFileInfo(QFileInfo(messages.AttachmentPathName()).absolutePath()).absolutePath();
}

} // namespace

class tst_mapi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reads_each_kind_of_message_data();
    void reads_each_kind_of_message();
    void the_text_after_a_nul_is_kept_data();
    void the_text_after_a_nul_is_kept();
    void html_parts_become_text_data();
    void html_parts_become_text();
    void a_message_without_text_gives_an_empty_text();
    void a_huge_html_part_with_unclosed_tags_reads_at_once();
    void attachments_are_written_under_their_decoded_names();
    void attached_messages_are_kept_as_they_stand();
    void a_part_is_read_whole_whatever_its_line_ends_data();
    void a_part_is_read_whole_whatever_its_line_ends();
    void outside_names_become_plain_file_names_data();
    void outside_names_become_plain_file_names();
    void long_names_are_cut_between_characters_data();
    void long_names_are_cut_between_characters();
    void messages_read_ahead_read_as_read_in_turn();
    void reads_ahead_given_up_leave_no_copies_behind();
    void a_set_ended_while_reading_ahead_leaves_nothing_behind();
    void ids_dates_and_flags_follow_the_store();
    void a_message_the_store_cannot_give_fails_alone();
    void sign_on_needs_a_readable_store();
    void sign_on_says_what_is_wrong_with_the_store_data();
    void sign_on_says_what_is_wrong_with_the_store();
    void delete_removes_only_that_file();
    void sending_pipes_a_mime_message_to_sendmail();
    void a_failing_sendmail_is_an_error();
};

// One row per fixture file, giving the expected subject, sender address, display name, body text,
// Date header as UTC, and attachment count.
void tst_mapi::reads_each_kind_of_message_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<int>("attachments");

    // Turns a wall-clock time at an offset given in minutes into UTC. For example, utc(9, 14, 30,
    // 60) is 14:30 at +01:00, which is 13:30 UTC.
    const auto utc = [](int d, int h, int m, int offset_minutes) {
        return QDateTime(QDate(2026, 12, d), QTime(h, m), Qt::UTC).addSecs(-offset_minutes * 60);
    };
    QTest::newRow("plain") << "plain.eml" << "Question about the blue sedan" << "jane@example.com"
                           << "Jane Buyer"
                           << "Hello,\r\n\r\nis the blue sedan still available?\r\n\r\nJane\r\n"
                           << utc(8, 9, 15, 0) << 0;
    QTest::newRow("quoted-printable")
        << "quoted_printable.eml" << "Trade-in offer" << "bob@example.org" << "Bob Miller"
        << QString::fromUtf8("Grüße aus München,\r\n\r\nthis line is long enough that it was wrapped "
                             "by a soft line break in the middle.\r\nPrice: 12 000 €\r\n")
        << utc(9, 14, 30, 60) << 0;
    QTest::newRow("base64") << "base64.eml" << "Financing" << "carol@example.net"
                            << "carol@example.net"
                            << QString::fromUtf8("Do you offer financing?\r\n\r\nThanks, Carol (café)\r\n")
                            << utc(10, 8, 0, -300) << 0;
    QTest::newRow("alternative") << "alternative.eml" << "Test drive" << "dan@example.com"
                                 << "Dan Driver" << "Can I come for a test drive on Saturday?"
                                 << utc(10, 7, 45, 0) << 0;
    QTest::newRow("html only") << "html_only.eml" << "Brochure please" << "erin@example.com" << "Erin"
                               << QString::fromUtf8("Please send me the brochure.\r\nCafé & more")
                               << utc(10, 6, 30, 0) << 0;
    QTest::newRow("non-ASCII headers")
        << "non_ascii_headers.eml" << QString::fromUtf8("Anfrage: Gebrauchtwagen – Ölwechsel")
        << "joerg@example.de" << QString::fromUtf8("Jörg Müller")
        << QString::fromUtf8("Guten Tag, wann ist der Ölwechsel fällig?\r\n") << utc(10, 3, 0, 60) << 0;
    QTest::newRow("attachments") << "attachments.eml" << "Documents for the order" << "frank@example.com"
                                 << "Frank Fleet" << "Here are the documents." << utc(10, 5, 0, 0) << 2;
    // The subject, address, name and date of this row go unchecked, because the test returns early
    // for malformed.eml.
    QTest::newRow("malformed") << "malformed.eml" << QString() << QString() << QString()
                               << "This body has no boundary lines at all.\r\nAnd the header block above "
                                  "is damaged.\r\n"
                               << QDateTime() << 0;
    // Material from outside that is not quite as the RFCs have it.
    QTest::newRow("no header block")
        << "no_headers.eml" << QString() << QString() << QString()
        << "Send Ppp mailing list submissions to\r\n\tppp@lists.example.org\r\n\r\nTo subscribe or "
           "unsubscribe, visit\r\n\thttps://lists.example.org/mailman/listinfo/ppp\r\n"
        << QDateTime() << 0;
    QTest::newRow("a type without subtype is text/plain in its charset")
        << "no_subtype.eml" << "Preisanfrage" << "karl@example.de" << "Karl Kunde"
        << QString::fromUtf8("Grüße aus Köln,\r\nwas kostet der Kombi?\r\n") << utc(11, 10, 0, 60) << 0;
    // The next rows check names and addresses: an address that may be empty beside a display name,
    // and a quoted local part that also serves as the display name when no other name is given.
    QTest::newRow("the body follows the headers without a blank line")
        << "no_blank_line.eml" << "Call me back" << "lena@example.com" << "Lena Lang"
        << "Please call me back tomorrow morning.\r\nMy number is 555-0100.\r\n" << utc(11, 11, 0, 0) << 0;
    QTest::newRow("a name with an empty address")
        << "empty_address.eml" << "Undelivered Mail Returned to Sender" << "" << "Mail Delivery System"
        << "This is the mail system at host mx.example.net.\r\nI'm sorry to have to inform you that your "
           "message could not be delivered.\r\n"
        << utc(11, 12, 0, 0) << 0;
    QTest::newRow("a quoted local part") << "quoted_local_part.eml" << "Mailbox quota"
                                         << "\"System Administrator\"@example.com"
                                         << "\"System Administrator\"@example.com"
                                         << "Your mailbox is almost full.\r\n" << utc(11, 13, 0, 0) << 0;
}

// Each row delivers a single fixture into a fresh Maildir, so the set holds exactly one message.
void tst_mapi::reads_each_kind_of_message()
{
    QFETCH(QString, fixture);
    QFETCH(QString, subject);
    QFETCH(QString, address);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QDateTime, date);
    QFETCH(int, attachments);

    Test_Maildir maildir;
    const QString unique = maildir.Deliver(fixture);
    Fetched_Store store;
    MAPIMessages& messages = store.messages;
    QCOMPARE(messages.MsgCount(), 1);
    QCOMPARE(messages.MsgID(), unique);
    QCOMPARE(messages.MsgNoteText(), text);
    QCOMPARE(messages.AttachmentCount(), attachments);
    // Only no_headers.eml lacks a header block, and then MsgOrigHeader is null rather than empty.
    QCOMPARE(messages.MsgHasHeaders(), fixture != "no_headers.eml");
    QCOMPARE(messages.MsgOrigHeader().isNull(), fixture == "no_headers.eml");
    if (fixture == "malformed.eml") {
        // Whatever the damaged headers give, reading them must not fail.
        QVERIFY(!messages.MsgOrigDisplayName().contains('\n'));
        QVERIFY(!messages.MsgDate().isValid());
        return;
    }
    QCOMPARE(messages.MsgSubject(), subject);
    QCOMPARE(messages.MsgOrigAddress(), address);
    QCOMPARE(messages.MsgOrigDisplayName(), name);
    // Both sides are compared in UTC, so the offset written in the Date header does not matter.
    QCOMPARE(messages.MsgDate().toUTC(), date.toUTC());
}

void tst_mapi::the_text_after_a_nul_is_kept_data()
{
    QTest::addColumn<QByteArray>("message");   // "<NUL>" stands for a NUL byte
    QTest::addColumn<QString>("text");
    const QByteArray head = "From: ann@example.com\nSubject: Form\n";
    // The NUL is dropped and the text after it kept, and LF line ends come out as CR LF.
    QTest::newRow("plain") << head + "\nName: Ann<NUL> Lee\nCity: Dallas\n" << "Name: Ann Lee\r\nCity: Dallas\r\n";
    QTest::newRow("quoted-printable")
        << head + "Content-Transfer-Encoding: quoted-printable\n\nName: Ann=00 Lee\nCity: Dallas\n"
        << "Name: Ann Lee\r\nCity: Dallas\r\n";
    QTest::newRow("Latin-1") << head + "Content-Type: text/plain; charset=iso-8859-1\n\nCaf\xe9<NUL> Lee\n"
                             << QString::fromUtf8("Café Lee\r\n");
    // HTML output has no trailing line end, because the converted text is trimmed.
    QTest::newRow("HTML") << head + "Content-Type: text/html\n\n<p>Name: Ann<NUL> Lee</p><p>City: Dallas</p>\n"
                          << "Name: Ann Lee\r\nCity: Dallas";
    QTest::newRow("no header block") << QByteArray("A lead\nName: Ann<NUL> Lee\nCity: Dallas\n")
                                     << "A lead\r\nName: Ann Lee\r\nCity: Dallas\r\n";
    // When the declared boundary never appears, the body is read as plain text.
    QTest::newRow("a multipart whose boundary never comes")
        << head + "Content-Type: multipart/mixed; boundary=zz\n\nName: Ann<NUL> Lee\nCity: Dallas\n"
        << "Name: Ann Lee\r\nCity: Dallas\r\n";
}

void tst_mapi::the_text_after_a_nul_is_kept()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, text);
    Test_Maildir maildir;
    // The marker is replaced here because a string literal passed as const char* ends at its first
    // NUL.
    maildir.Deliver_Content(message.replace("<NUL>", QByteArray(1, '\0')));
    Fetched_Store store;
    QCOMPARE(store.messages.MsgCount(), 1);
    QCOMPARE(store.messages.MsgNoteText(), text);
}

void tst_mapi::html_parts_become_text_data()
{
    // Html_To_Text is called directly. Its output separates lines with LF, as these rows show.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::newRow("head, title, style and script go")
        << "<html><head><title>T</title><style>p{}</style></head><body><p>Hello<br>World</p>"
           "<SCRIPT type=x>var a = '<b>';</SCRIPT ></body></html>"
        << "Hello\nWorld";
    QTest::newRow("comments go") << "a<!-- hidden <b>x</b> -->b" << "ab";
    // An unclosed style element loses only its opening tag; its content stays as text.
    QTest::newRow("an element never closed loses only its tag") << "<style>unclosed text" << "unclosed text";
    // "</titlex>" does not close the title, but "</title >" does. Everything from <title> to that
    // tag is dropped, which leaves only "c".
    QTest::newRow("a close tag must end in >") << "<title>a</titlex>b</title >c" << "c";
    // The header element is not treated as head, so its text stays. The unclosed title then loses
    // only its tag.
    QTest::newRow("header is no head") << "<header>Top</header><title>x" << "Topx";
    QTest::newRow("a < without > is text") << "5 < 6" << "5 < 6";
    // "<!--" with no "-->" is treated as an ordinary tag that ends at the next ">", so "a<!-- b>
    // c" gives "a c".
    QTest::newRow("an unclosed comment is a tag") << "a<!-- b> c" << "a c";
    // Only &amp;, &nbsp; and numeric references other than &#0; are decoded; &nbsp; becomes a
    // plain blank. Named entities such as &eacute;, unknown ones, &#0; and an &amp with no
    // semicolon stay as written.
    QTest::newRow("entities") << "Caf&eacute; &amp; more&nbsp;&#8364;&#x41;&#0;&bogus; &amp"
                              << QString::fromUtf8("Caf&eacute; & more €A&#0;&bogus; &amp");
    // Source line breaks become a single blank. br, the closing div, hr, the closing h2 and the
    // closing table each end a line.
    QTest::newRow("source line ends are blanks, blocks end lines")
        << "line1\r\n\r\nline2<div>a</div>b<hr/>c</h2>d</table>e" << "line1 line2a\nb\nc\nd\ne";
    QTest::newRow("blanks run together, lines trimmed") << "  lots   of \t blanks  <br>  next  <br><br>"
                                                        << "lots of blanks\nnext";
    QTest::newRow("empty") << "" << "";
}

void tst_mapi::html_parts_become_text()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(Html_To_Text(html), text);
}

// A text/html part whose text is empty must give an empty string that is not null.
void tst_mapi::a_message_without_text_gives_an_empty_text()
{
    Test_Maildir maildir;
    maildir.Deliver_Content("From: a@example.com\nSubject: empty\nContent-Type: text/html\n\n<p></p>\n");
    Fetched_Store store;
    const QString text = store.messages.MsgNoteText();
    QVERIFY(text.isEmpty() && !text.isNull());
}

void tst_mapi::a_huge_html_part_with_unclosed_tags_reads_at_once()
{
    // 1.4 MB whose head, style, script and title tags never close, with
    // close tags that are not quite close tags: each one once scanned the
    // whole rest of the text.
    QString body = "<html><body>Begin";
    const QStringList openers = {"<style>", "<head>", "<script>", "<title>"};
    int n = 0;
    while (body.size() < 1400 * 1000) {
        body += openers.at(n++ % openers.size()) + "p { color: red } </styl </scriptx> ";
        body += QString(200, QChar('w')) + "<br>";
    }
    // A comment opener with no ">" after it is kept as text, as the endsWith check shows.
    body += "End <!-- never closed";
    Test_Maildir maildir;
    maildir.Deliver_Content("From: a@example.com\nSubject: huge\nMIME-Version: 1.0\n"
                            "Content-Type: text/html; charset=utf-8\n\n"
                            + body.toUtf8() + "\n");
    Fetched_Store store;
    MAPIMessages& messages = store.messages;
    // One pass; the old way took minutes (its time is the benchmark's to show).
    const QString text = messages.MsgNoteText();
    // The first opener's tag is gone, but the style text after it stays, so "Begin" runs straight
    // into "p".
    QVERIFY(text.startsWith("Beginp { color: red } "));
    QVERIFY(text.endsWith("End <!-- never closed"));
    // Each <br> gives exactly one CR LF, and no opener or look-alike close tag swallows any text.
    QCOMPARE(text.count("\r\n"), n);
    QCOMPARE(text.count("p { color: red }"), n);
}

void tst_mapi::attachments_are_written_under_their_decoded_names()
{
    Test_Maildir maildir;
    maildir.Deliver("attachments.eml");
    Fetched_Store store;
    MAPIMessages& messages = store.messages;
    QCOMPARE(messages.AttachmentCount(), 2);

    // AttachmentIndex chooses which attachment the Attachment* accessors read.
    messages.AttachmentIndex = 0;
    QCOMPARE(messages.AttachmentName(), QString::fromUtf8("Präsentation Q4.pdf"));
    const QString first = messages.AttachmentPathName();
    QCOMPARE(QFileInfo(first).fileName(), QString::fromUtf8("Präsentation Q4.pdf"));
    QCOMPARE(Read_All(first), QByteArray("PDF-CONTENT-1"));
    // The file takes the user's usual mode (copies of it keep it); its folder stays private.
    const mode_t mask = umask(022);
    umask(mask);
    const auto mode = [](const QString& path) {
        struct stat info {};
        stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 0777;
    };
    // The copy gets 0666 less the umask; for example, a mask of 022 gives 0644.
    QCOMPARE(mode(first), 0666 & ~mask);
    // The set folder two levels above the copy grants no group or other permissions.
    QCOMPARE(mode(QFileInfo(QFileInfo(first).absolutePath()).absolutePath()) & 0077, 0u);

    messages.AttachmentIndex = 1;
    // The decoded name keeps its double blank as sent.
    QCOMPARE(messages.AttachmentName(), QString::fromUtf8("Angebot für  Frank.txt"));
    const QString second = messages.AttachmentPathName();
    QCOMPARE(Read_All(second), QByteArray("offer text\n"));
    // The two attachments are copied into different folders.
    QVERIFY(QFileInfo(first).absolutePath() != QFileInfo(second).absolutePath());

    // The copies are the mail client's: they go with the next fetch.
    messages.Fetch();
    // Polled, because the copies may be removed after Fetch returns.
    QTRY_VERIFY(!QFileInfo::exists(first));
}

void tst_mapi::attached_messages_are_kept_as_they_stand()
{
    Test_Maildir maildir;
    maildir.Deliver("attached_messages.eml");
    // One sent base64-encoded, against the rule: decoded, else as it stands.
    maildir.Deliver_Content("From: a@example.com\nSubject: encoded\nMIME-Version: 1.0\n"
                            "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nsee\n"
                            "--b\nContent-Type: message/rfc822\nContent-Transfer-Encoding: base64\n\n"
                            + QByteArray("Subject: inner\r\n\r\nbody\r\n").toBase64() + "\n--b--\n");
    Fetched_Store store;
    MAPIMessages& messages = store.messages;
    // The fixture and the base64-encoded message make two messages. The first message has two
    // attached messages, and the second has one.
    QCOMPARE(messages.MsgCount(), 2);
    messages.MsgIndex = 0;
    QCOMPARE(messages.MsgNoteText(), QString("Two messages were returned."));
    QCOMPARE(messages.AttachmentCount(), 2);
    messages.AttachmentIndex = 0;
    QCOMPARE(messages.AttachmentName(), QString("message.eml"));
    // An attached message is written as it stands, with no decoding or rewriting.
    QCOMPARE(Read_All(messages.AttachmentPathName()), QByteArray("Message removed"));
    messages.AttachmentIndex = 1;
    QCOMPARE(messages.AttachmentName(), QString("Your offer.eml"));
    // CR LF stays, and the multipart whose end never comes is not closed for it.
    QCOMPARE(Read_All(messages.AttachmentPathName()),
             QByteArray("From: sales@dealer.example\r\nTo: mia@example.com\r\nSubject: Your offer\r\n"
                        "MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"inner\"\r\n\r\n"
                        "--inner\r\nContent-Type: text/plain\r\n\r\nThe offer, as promised."));
    messages.MsgIndex = 1;
    QCOMPARE(messages.AttachmentCount(), 1);
    messages.AttachmentIndex = 0;
    // The base64-encoded attached message is written decoded.
    QCOMPARE(Read_All(messages.AttachmentPathName()), QByteArray("Subject: inner\r\n\r\nbody\r\n"));
}

void tst_mapi::a_part_is_read_whole_whatever_its_line_ends_data()
{
    QTest::addColumn<QByteArray>("parts");     // after the header block, boundary "B"
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArrayList>("files");
    const QByteArray attached = "Content-Disposition: attachment\n\n";
    // The boundary line ends in CR LF but the content uses LF. The LF just before the boundary
    // belongs to the boundary, so the part is "x" without a line end.
    QTest::newRow("LF content, CR LF boundary line")
        << "--B\n" + attached + "x\n--B\r\n--B--\n" << "" << QByteArrayList{"x"};
    // Line ends inside a part stay as sent; only the one before the boundary is removed.
    QTest::newRow("two lines, then a CR LF boundary line")
        << "--B\n" + attached + "x\ny\n--B\r\n" + attached + "z\n--B--\n" << "" << QByteArrayList{"x\ny", "z"};
    QTest::newRow("the text before a CR LF boundary line")
        << QByteArray("--B\nContent-Type: text/plain\n\nCall me.\n--B\r\n--B--\n") << "Call me."
        << QByteArrayList{};
    // A line that is not a header field ends the part's header block and starts its body. The body
    // then comes out as text with CR LF line ends.
    QTest::newRow("a header block ended by a line that is no field")
        << QByteArray("--B\nContent-Type: text/plain\nCall me.\nTomorrow.\n--B--\n") << "Call me.\r\nTomorrow."
        << QByteArrayList{};
    // With CR LF throughout, the CR LF before the boundary is removed and the inner one is kept.
    QTest::newRow("CR LF throughout")
        << QByteArray("--B\r\nContent-Disposition: attachment\r\n\r\nx\r\ny\r\n--B--\r\n") << ""
        << QByteArrayList{"x\r\ny"};
}

void tst_mapi::a_part_is_read_whole_whatever_its_line_ends()
{
    QFETCH(QByteArray, parts);
    QFETCH(QString, text);
    QFETCH(QByteArrayList, files);
    Test_Maildir maildir;
    // The data rows supply everything after this header block, using boundary B.
    maildir.Deliver_Content("From: a@example.com\nContent-Type: multipart/mixed; boundary=B\n\n" + parts);
    Fetched_Store store;
    MAPIMessages& messages = store.messages;
    QCOMPARE(messages.MsgNoteText(), text);
    QCOMPARE(messages.AttachmentCount(), files.size());
    for (int i = 0; i < files.size(); ++i) {
        messages.AttachmentIndex = i;
        QCOMPARE(Read_All(messages.AttachmentPathName()), files.at(i));
    }
}

void tst_mapi::outside_names_become_plain_file_names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("plain");
    // The rows show that only the last path component is kept for either separator, control
    // characters are removed, and "attachment" is used when no usable name remains.
    QTest::newRow("folders") << "../../escape.txt" << "escape.txt";
    QTest::newRow("windows path") << "C:\\Windows\\win.ini" << "win.ini";
    QTest::newRow("control characters") << "bad\x01\nname.txt" << "badname.txt";
    QTest::newRow("dot dot") << ".." << "attachment";
    QTest::newRow("trailing slash") << "folder/" << "attachment";
    QTest::newRow("plain") << QString::fromUtf8("Präsentation Q4.pdf") << QString::fromUtf8("Präsentation Q4.pdf");
}

void tst_mapi::outside_names_become_plain_file_names()
{
    QFETCH(QString, name);
    QFETCH(QString, plain);
    QCOMPARE(Safe_Attachment_Name(name), plain);

    // The same names as they come in a message: every copy stays in its folder.
    Test_Maildir maildir;
    // hostile_names.eml carries the four outside names in the order listed in expected.
    maildir.Deliver("hostile_names.eml");
    Fetched_Store store;
    MAPIMessages& messages = store.messages;
    QCOMPARE(messages.AttachmentCount(), 4);
    const QStringList expected = {"escape.txt", "win.ini", "badname.txt", "attachment"};
    for (int i = 0; i < 4; ++i) {
        messages.AttachmentIndex = i;
        QCOMPARE(messages.AttachmentName(), expected.at(i));
        const QFileInfo copy(messages.AttachmentPathName());
        QCOMPARE(copy.fileName(), expected.at(i));
        // Every copy lands under the system temporary folder, and nothing appears beside the
        // Maildir.
        QVERIFY(copy.absoluteFilePath().startsWith(QDir::tempPath()));
        QVERIFY(!QFileInfo::exists(maildir.Folder() + "/../escape.txt"));
    }

    // Parts that come without a name are named by their type.
    maildir.Deliver_Content("From: a@example.com\nSubject: parts\nMIME-Version: 1.0\n"
                            "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nbody\n"
                            "--b\nContent-Type: text/plain\n\nfooter\n"
                            "--b\nContent-Type: image/png\nContent-Transfer-Encoding: base64\n\niVBORw0K\n"
                            "--b\nContent-Type: application/x-unheard-of\n\nbytes\n--b--\n");
    // The second message is delivered after hostile_names.eml, so after a new Fetch it is at index
    // 1.
    messages.Fetch();
    messages.MsgIndex = 1;
    QCOMPARE(messages.MsgNoteText(), QString("body"));
    QStringList unnamed;
    for (int i = 0; i < messages.AttachmentCount(); ++i) {
        messages.AttachmentIndex = i;
        unnamed << messages.AttachmentName();
    }
    QCOMPARE(unnamed, QStringList({"attachment.txt", "attachment.png", "attachment.x-unheard-of"}));
}

void tst_mapi::long_names_are_cut_between_characters_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("cut");
    const QString euro = QString::fromUtf8("€"), umlaut = QString::fromUtf8("ä"), face = QString::fromUtf8("😀");
    // The cut limit is 200 bytes of UTF-8, and a short extension is kept. For example, 196 x plus
    // ".pdf" is exactly 200 bytes.
    QTest::newRow("ASCII, extension kept") << QString(300, 'x') + ".pdf" << QString(196, 'x') + ".pdf";
    QTest::newRow("ASCII, no extension") << QString(300, 'x') << QString(200, 'x');
    // A 150-character ending is not treated as an extension, so the whole name is cut to 200
    // bytes: 100 + 1 + 99.
    QTest::newRow("a long ending is no extension")
        << QString(100, 'x') + "." + QString(150, 'y') << QString(100, 'x') + "." + QString(99, 'y');
    // 98 two-byte characters give 196 bytes, plus 4 for ".txt", making 200.
    QTest::newRow("two-byte characters") << umlaut.repeated(150) + ".txt" << umlaut.repeated(98) + ".txt";
    // 65 three-byte characters give 195 bytes, and with ".txt" the total is 199; 66 would reach
    // 202.
    QTest::newRow("three-byte characters") << euro.repeated(100) + ".txt" << euro.repeated(65) + ".txt";
    // Each face is 4 bytes in UTF-8 and two UTF-16 units in a QString, so 49 faces plus ".png"
    // make exactly 200 bytes.
    QTest::newRow("four-byte characters") << face.repeated(60) + ".png" << face.repeated(49) + ".png";
    // With the leading "a", 49 faces would need 201 bytes. The cut falls back to 48 faces, 197
    // bytes, rather than splitting one.
    QTest::newRow("never inside a character") << "a" + face.repeated(60) + ".png" << "a" + face.repeated(48) + ".png";
    // ".€€€" takes 10 bytes, so 190 x fill the rest of the 200.
    QTest::newRow("a multi-byte extension") << QString(300, 'x') + "." + euro.repeated(3)
                                            << QString(190, 'x') + "." + euro.repeated(3);
    QTest::newRow("exactly the limit") << QString(196, 'x') + ".pdf" << QString(196, 'x') + ".pdf";
    // A sender controls the name: a million characters cut as a few hundred are.
    QTest::newRow("1,000,000 characters") << QString(1000000, 'x') + ".pdf" << QString(196, 'x') + ".pdf";
    QTest::newRow("1,000,000 multi-byte characters")
        << euro.repeated(1000000) + ".txt" << euro.repeated(65) + ".txt";
}

void tst_mapi::long_names_are_cut_between_characters()
{
    QFETCH(QString, name);
    QFETCH(QString, cut);
    const QString safe = Safe_Attachment_Name(name);
    QCOMPARE(safe, cut);
    QVERIFY(safe.toUtf8().size() <= 200);
    // A round trip through UTF-8 that leaves the name unchanged shows that no character or
    // surrogate pair was split.
    QCOMPARE(QString::fromUtf8(safe.toUtf8()), safe);
}

// Five fixtures delivered eight times, plus one more, make 41 messages. Two sets are fetched on
// the same session: one read on demand, one read ahead.
void tst_mapi::messages_read_ahead_read_as_read_in_turn()
{
    Test_Maildir maildir;
    const QStringList fixtures = {"plain.eml", "attachments.eml", "html_only.eml", "base64.eml", "hostile_names.eml"};
    for (int round = 0; round < 8; ++round) {
        for (const QString& fixture : fixtures)
            maildir.Deliver(fixture);
    }
    const QString gone = maildir.Deliver("alternative.eml");
    MAPISession session;
    session.SignOn();
    MAPIMessages one_by_one, ahead;
    one_by_one.Set_Session(&session);
    ahead.Set_Session(&session);
    one_by_one.Fetch();
    ahead.Fetch();
    QList<int> order;
    // The read-ahead order runs from the last index to the first.
    for (int i = ahead.MsgCount() - 1; i >= 0; --i)
        order << i;
    // Taken away by the mail client after the fetch.
    QVERIFY(QFile::remove(maildir.Path_Of(gone)));
    // The file was removed before Read_Ahead, so one of the reads ahead finds its message gone.
    ahead.Read_Ahead(order);
    for (int i : std::as_const(order)) {
        one_by_one.MsgIndex = ahead.MsgIndex = i;
        // Waited for either way: blocking, or with the events handled.
        if (i % 2) {
            // Waits for the read while handling events, so afterwards a zero wait must report the
            // message read at once.
            Wait_Letting_Events(ahead.Reading(i));
            QVERIFY(ahead.Wait_Until_Read(i, 0));
        } else {
            QVERIFY(ahead.Wait_Until_Read(i, 30000));
        }
        if (ahead.MsgID() == gone) {
            // The message whose file is gone throws MAPI_Error when read, and the comparisons for
            // it are skipped.
            QVERIFY_THROWS_EXCEPTION(MAPI_Error, ahead.MsgSubject());
            continue;
        }
        QCOMPARE(ahead.MsgSubject(), one_by_one.MsgSubject());
        QCOMPARE(ahead.MsgNoteText(), one_by_one.MsgNoteText());
        QCOMPARE(ahead.AttachmentCount(), one_by_one.AttachmentCount());
        QStringList copies;
        for (int a = 0; a < ahead.AttachmentCount(); ++a) {
            ahead.AttachmentIndex = one_by_one.AttachmentIndex = a;
            QCOMPARE(ahead.AttachmentName(), one_by_one.AttachmentName());
            // Copies made by the read-ahead set must match byte for byte the ones the on-demand
            // set writes.
            QCOMPARE(Read_All(ahead.AttachmentPathName()), Read_All(one_by_one.AttachmentPathName()));
            copies << ahead.AttachmentPathName();
        }
        // Released, its copies go soon after; asked again at once, it is
        // read again, into copies the pending removal leaves alone.
        ahead.Release(i);
        QCOMPARE(ahead.MsgSubject(), one_by_one.MsgSubject());
        for (const QString& copy : std::as_const(copies))
            QTRY_VERIFY(!QFileInfo::exists(copy));
        for (int a = 0; a < ahead.AttachmentCount(); ++a) {
            ahead.AttachmentIndex = one_by_one.AttachmentIndex = a;
            // Reading the message again writes new copies at paths different from the released
            // ones.
            QVERIFY(!copies.contains(ahead.AttachmentPathName()));
            QCOMPARE(Read_All(ahead.AttachmentPathName()), Read_All(one_by_one.AttachmentPathName()));
        }
    }
}

void tst_mapi::reads_ahead_given_up_leave_no_copies_behind()
{
    Test_Maildir maildir;
    // Forty heavy messages, so many reads are still running when they are given up.
    for (int n = 0; n < 40; ++n)
        maildir.Deliver_Content(Heavy_Message(n));
    Fetched_Store store;
    MAPIMessages& messages = store.messages;
    QCOMPARE(messages.MsgCount(), 40);
    QList<int> order;
    for (int i = 0; i < messages.MsgCount(); ++i)
        order << i;
    messages.Read_Ahead(order);
    messages.MsgIndex = 0;
    QCOMPARE(messages.MsgSubject(), QString("heavy 0"));
    QCOMPARE(messages.AttachmentCount(), 2);
    const QString folder = Copies_Folder(messages);
    // Given up one by one while later ones are read, then all at once.
    messages.Release(0);
    messages.Release(1);
    messages.Release(2);
    // An empty order gives up the remaining reads ahead. Every message is then released, including
    // ones that were never read.
    messages.Read_Ahead({});
    for (int i : std::as_const(order))
        messages.Release(i);
    // All copies must disappear from the set's folder; polled for up to 30 s, since removal is not
    // immediate.
    QTRY_VERIFY_WITH_TIMEOUT(QDir(folder).isEmpty(), 30000);
    // What was given up reads again in full.
    messages.MsgIndex = 5;
    // Released messages can still be read later, down to the full content of the second
    // attachment.
    QCOMPARE(messages.MsgSubject(), QString("heavy 5"));
    messages.AttachmentIndex = 1;
    QVERIFY(Read_All(messages.AttachmentPathName()) == Heavy_Attachment(5));
}

void tst_mapi::a_set_ended_while_reading_ahead_leaves_nothing_behind()
{
    Test_Maildir maildir;
    for (int n = 0; n < 40; ++n)
        maildir.Deliver_Content(Heavy_Message(n));
    MAPISession session;
    session.SignOn();
    QString folder;
    {
        MAPIMessages messages;
        messages.Set_Session(&session);
        messages.Fetch();
        QList<int> order;
        for (int i = messages.MsgCount() - 1; i >= 0; --i)
            order << i;
        messages.Read_Ahead(order);
        // order.first() is the highest index, the first message read ahead.
        messages.MsgIndex = order.first();
        QCOMPARE(messages.AttachmentCount(), 2);
        folder = Copies_Folder(messages);
        // The set's folder exists while the set is alive, and it is checked again after the set is
        // destroyed at the end of the block.
        QVERIFY(QFileInfo::exists(folder));
    }
    // Every read under way had ended before the set's copies went.
    QVERIFY(!QFileInfo::exists(folder));
}

void tst_mapi::ids_dates_and_flags_follow_the_store()
{
    Test_Maildir maildir;
    const QDateTime first_time(QDate(2026, 12, 1), QTime(9, 30, 15));
    const QString unread_new = maildir.Deliver("plain.eml", first_time);
    // The fourth argument gives the Maildir flags: S marks the message seen, and F flags it
    // without marking it seen.
    const QString seen = maildir.Deliver("base64.eml", first_time.addSecs(60), true, "S");
    const QString unread_cur = maildir.Deliver("alternative.eml", first_time.addSecs(120), true, "F");
    const QStringList before = maildir.Files();

    Fetched_Store store;
    MAPIMessages& messages = store.messages;
    QCOMPARE(messages.MsgCount(), 3);
    messages.MsgIndex = 0;
    QCOMPARE(messages.MsgID(), unread_new);
    // MsgDateReceived is the delivery time passed to Deliver.
    QCOMPARE(messages.MsgDateReceived(), first_time);
    messages.MsgIndex = 1;
    QCOMPARE(messages.MsgID(), seen);

    // FetchUnreadOnly takes effect at the next Fetch, which leaves out the S-flagged message.
    messages.FetchUnreadOnly = true;
    messages.Fetch();
    QCOMPARE(messages.MsgCount(), 2);
    QStringList ids;
    for (int i = 0; i < messages.MsgCount(); ++i) {
        messages.MsgIndex = i;
        ids << messages.MsgID();
        // The text is read only to show that reading changes no file names and moves no file.
        messages.MsgNoteText();
    }
    QCOMPARE(ids, QStringList({unread_new, unread_cur}));
    // Reading marks nothing read and moves nothing.
    QCOMPARE(maildir.Files(), before);

    // The mail client moves a message to cur/ and marks it seen: same id,
    // same received date, and it is still readable from the fetched set.
    messages.MsgIndex = 0;
    const QString path = maildir.Path_Of(unread_new);
    // The ":2,S" suffix is the Maildir mark for a seen message in cur/.
    QVERIFY(QFile::rename(path, maildir.Folder() + "/cur/" + unread_new + ":2,S"));
    // The message stays readable from the set fetched before the move.
    QCOMPARE(messages.MsgSubject(), QString("Question about the blue sedan"));
    // Refetching unread only now drops the moved message, leaving one.
    messages.Fetch();
    QCOMPARE(messages.MsgCount(), 1);
    messages.FetchUnreadOnly = false;
    messages.Fetch();
    // A full fetch finds the moved message under the same id.
    QVERIFY(Select(messages, unread_new));
    QCOMPARE(messages.MsgDateReceived(), first_time);
}

void tst_mapi::a_message_the_store_cannot_give_fails_alone()
{
    Test_Maildir maildir;
    const QString gone = maildir.Deliver("plain.eml");
    const QString kept = maildir.Deliver("base64.eml");
    Fetched_Store store;
    MAPIMessages& messages = store.messages;
    // The file is removed after the fetch, so only that message can no longer be read.
    QVERIFY(QFile::remove(maildir.Path_Of(gone)));

    QVERIFY(Select(messages, gone));
    // Reading the text and counting attachments of the missing message both throw MAPI_Error.
    QVERIFY_THROWS_EXCEPTION(MAPI_Error, messages.MsgNoteText());
    QVERIFY_THROWS_EXCEPTION(MAPI_Error, messages.AttachmentCount());
    QVERIFY(Select(messages, kept));
    QCOMPARE(messages.MsgSubject(), QString("Financing"));
}

void tst_mapi::sign_on_needs_a_readable_store()
{
    QTemporaryDir empty;
    // MAILDIR points at a path that does not exist, so SignOn throws and SessionID stays 0.
    qputenv("MAILDIR", QFile::encodeName(empty.filePath("none")));
    MAPISession session;
    QVERIFY_THROWS_EXCEPTION(MAPI_Error, session.SignOn());
    QCOMPARE(session.SessionID(), 0);
    MAPIMessages messages;
    messages.Set_Session(&session);
    // Fetch on a set whose session never signed on throws.
    QVERIFY_THROWS_EXCEPTION(MAPI_Error, messages.Fetch());

    // A store with new/ but no cur/ is still refused.
    QDir().mkpath(empty.filePath("half/new"));
    qputenv("MAILDIR", QFile::encodeName(empty.filePath("half")));
    QVERIFY_THROWS_EXCEPTION(MAPI_Error, session.SignOn());

    Test_Maildir maildir;
    // With the Test_Maildir store in place, the same session signs on and gets a nonzero id.
    session.SignOn();
    QVERIFY(session.SessionID() != 0);
    messages.Fetch();
    QCOMPARE(messages.MsgCount(), 0);
    // After SignOff the bound set reports SessionID 0 and can no longer fetch.
    session.SignOff();
    QCOMPARE(messages.SessionID(), 0);
    QVERIFY_THROWS_EXCEPTION(MAPI_Error, messages.Fetch());
}

void tst_mapi::sign_on_says_what_is_wrong_with_the_store_data()
{
    // The folders and files made under the store (a trailing "/" makes a folder).
    QTest::addColumn<QStringList>("made");
    QTest::addColumn<QString>("said");
    // %1 is replaced by the store path in the test.
    QTest::newRow("missing") << QStringList() << "There is no mail store at %1: the folder does not exist.";
    QTest::newRow("e-mail files only") << QStringList({"one.eml", "two.eml"})
                                       << "The folder %1 is not a Maildir: it has no cur/ and no new/ folder.";
    // An empty entry makes the store itself an empty folder.
    QTest::newRow("empty folder") << QStringList({""})
                                  << "The folder %1 is not a Maildir: it has no cur/ and no new/ folder.";
    QTest::newRow("no new/") << QStringList({"cur/", "tmp/"})
                             << "The folder %1 is not a Maildir: it has no new/ folder.";
    QTest::newRow("no cur/") << QStringList({"new/"}) << "The folder %1 is not a Maildir: it has no cur/ folder.";
    // "cur" without a slash makes a file named cur, which counts as a missing cur/ folder.
    QTest::newRow("cur is a file") << QStringList({"cur", "new/"})
                                   << "The folder %1 is not a Maildir: it has no cur/ folder.";
    // "=file" makes the store path a file rather than a folder.
    QTest::newRow("a file") << QStringList({"=file"})
                            << "The mail store %1 is not a Maildir: it is a file, not a folder.";
}

void tst_mapi::sign_on_says_what_is_wrong_with_the_store()
{
    QFETCH(QStringList, made);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString store = dir.filePath("Mail");
    // Turns each entry into a folder, a file, or the store path itself made as a file.
    for (const QString& entry : made) {
        if (entry == "=file") {
            QFile file(store);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (entry.isEmpty() || entry.endsWith('/')) {
            QVERIFY(QDir().mkpath(store + "/" + entry));
        } else {
            QDir().mkpath(store);
            QFile file(store + "/" + entry);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("From: a@example.com\n\nhello\n");
        }
    }
    // MAILDIR is saved and restored, so later tests see the same value as before.
    const QByteArray old = qgetenv("MAILDIR");
    qputenv("MAILDIR", QFile::encodeName(store));
    MAPISession session;
    QString text;
    try {
        session.SignOn();
    } catch (const MAPI_Error& e) {
        text = e.Description();
    }
    qputenv("MAILDIR", old);
    // Every description ends with the same sentence about how the store is chosen.
    QCOMPARE(text, said.arg(store) + " $MAILDIR chooses the mail store (else ~/Maildir).");
    // A failed SignOn leaves SessionID at 0.
    QCOMPARE(session.SessionID(), 0);
}

void tst_mapi::delete_removes_only_that_file()
{
    Test_Maildir maildir;
    const QString first = maildir.Deliver("plain.eml");
    const QString second = maildir.Deliver("base64.eml", QDateTime(), true, "S");
    Fetched_Store store;
    MAPIMessages& messages = store.messages;
    QVERIFY(Select(messages, second));
    // Delete removes the selected message's file and drops it from the set.
    messages.Delete();
    QCOMPARE(messages.MsgCount(), 1);
    // Path_Of returns an empty string once a message's file is gone, while the other file stays.
    QVERIFY(maildir.Path_Of(second).isEmpty());
    QVERIFY(!maildir.Path_Of(first).isEmpty());
}

void tst_mapi::sending_pipes_a_mime_message_to_sendmail()
{
    Test_Clock clock;
    QTemporaryDir dir;
    // A sendmail that keeps what it is given, and its arguments.
    const QString script = dir.filePath("sendmail.sh");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script writes its arguments to sendmail.sh.args and its standard input to
    // sendmail.sh.out.
    file.write("#!/bin/sh\necho \"$@\" > \"$0.args\"\ncat > \"$0.out\"\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString attached = dir.filePath("price list.pdf");
    QFile pdf(attached);
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    // The length is passed explicitly because the literal holds NUL bytes; the one-argument
    // constructor would stop at the first one.
    pdf.write(QByteArray("%PDF-1.4 binary \x00\x01\x02 end", 24));
    pdf.close();
    // SENDMAIL holds a whole command line, so the script must receive "-t -i" as its arguments.
    qputenv("SENDMAIL", QFile::encodeName(script + " -t -i"));

    MAPIMessages messages;
    messages.Compose();
    messages.RecipAddress = "jane@example.com";
    messages.RecipDisplayName = QString::fromUtf8("Jane Bü");
    messages.ComposeSubject = QString::fromUtf8("Your offer – Grüße");
    messages.ComposeNoteText = "Line one\r\nLine two\r\n";
    messages.Add_Attachment(attached, QString::fromUtf8("Preisliste für Jane.pdf"));
    messages.Send();
    // Unset at once, so later tests do not pick up the script.
    qunsetenv("SENDMAIL");
    QCOMPARE(Read_All(script + ".args").trimmed(), QByteArray("-t -i"));

    // What went out reads back as the same message.
    Test_Maildir maildir;
    maildir.Deliver_Content(Read_All(script + ".out"));
    MAPISession session;
    session.SignOn();
    MAPIMessages received;
    received.Set_Session(&session);
    received.Fetch();
    QCOMPARE(received.MsgSubject(), QString::fromUtf8("Your offer – Grüße"));
    QCOMPARE(received.MsgNoteText(), QString("Line one\r\nLine two\r\n"));
    QCOMPARE(received.AttachmentCount(), 1);
    QCOMPARE(received.AttachmentName(), QString::fromUtf8("Preisliste für Jane.pdf"));
    // The attachment, with its NUL bytes, must come back byte for byte.
    QCOMPARE(Read_All(received.AttachmentPathName()), Read_All(attached));
    // The recipient address is written in angle brackets.
    QVERIFY(Read_All(script + ".out").contains("<jane@example.com>"));
}

void tst_mapi::a_failing_sendmail_is_an_error()
{
    Test_Clock clock;
    MAPIMessages messages;
    messages.Compose();
    messages.RecipAddress = "jane@example.com";
    messages.ComposeSubject = "s";
    // The command consumes the message, writes "refused" to standard error and exits with 75. The
    // error description must include both the status and the text.
    qputenv("SENDMAIL", "/bin/sh -c \"cat >/dev/null; echo refused >&2; exit 75\"");
    try {
        messages.Send();
        QFAIL("a failed delivery was reported as sent");
    } catch (const MAPI_Error& error) {
        QVERIFY2(error.Description().contains("75") && error.Description().contains("refused"),
                 qPrintable(error.Description()));
    }
    // A sendmail program that cannot be started is also an error.
    qputenv("SENDMAIL", "/nonexistent/sendmail -t");
    QVERIFY_THROWS_EXCEPTION(MAPI_Error, messages.Send());
    // Compose starts a new message, so the recipient set earlier no longer counts. With SENDMAIL
    // unset, Send fails for the missing recipient.
    messages.Compose();
    qunsetenv("SENDMAIL");
    QVERIFY_THROWS_EXCEPTION(MAPI_Error, messages.Send());  // no recipient
    messages.RecipAddress = "jane@example.com";
    // An attachment whose file does not exist makes Send fail.
    messages.Add_Attachment("/nonexistent/file.pdf", "file.pdf");
    QVERIFY_THROWS_EXCEPTION(MAPI_Error, messages.Send());
}

QTEST_GUILESS_MAIN(tst_mapi)
#include "tst_mapi.moc"
