// libFuzzer target: any bytes as a message file of the mail store, read by
// the parse the intake uses (its attachments written into a folder emptied
// after each input), and as HTML made into text. It looks for crashes and
// undefined behaviour, and aborts when a reading breaks what it must hold:
// every attachment a regular file of a plain, short name inside its folder,
// nothing else written, at most 1,000 attachment files, no null field, the
// text with CR LF line ends only. Where the input is simple enough to be read
// here without the parser, what it read must agree: headers found when the
// file starts with a header field, every line of a plain text present (a NUL
// dropped, never the text after it), each attachment's bytes its part's
// content decoded by the transfer encoding alone, an attached message's bytes
// as they stand in the file. HTML made into text is checked against the
// tidying its reader promises.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMultiHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/Mail_Parse.h"
#include "platform/MAPI.h"
#include "tests/fuzz/Fuzz_Require.h"

namespace {

// The longest name in bytes that an attachment's copy may have.
constexpr qsizetype Name_Limit = 200;
// The most attachment files one message may leave.
constexpr qsizetype File_Limit = 1000;

bool Crlf_Only(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == '\n' && (i == 0 || text.at(i - 1) != '\r'))
            return false;
        if (text.at(i) == '\r' && (i + 1 == text.size() || text.at(i + 1) != '\n'))
            return false;
    }
    return true;
}

bool Plain_Name(const QString& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains(QChar(0))
        && QFile::encodeName(name).size() <= Name_Limit;
}

// Every file and folder below root, as paths.
QStringList Everything_In(const QString& root)
{
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

struct Folders {
    QTemporaryDir root;
    QString message = root.filePath("store/message");
    QString attachments = root.filePath("attachments");
    Folders()
    {
        REQUIRE(root.isValid() && QDir().mkpath(root.filePath("store")) && QDir().mkpath(attachments));
        Init_GMime();
    }
};

// --- The input read here, independently of the parser, where it is simple. ---

bool Ascii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) > 0x7F)
            return false;
    return true;
}

// The line starting at At, without its LF and the CR before it; Next is where the next one starts.
QByteArrayView Line_At(const QByteArray& data, qsizetype at, qsizetype& next)
{
    const qsizetype lf = data.indexOf('\n', at);
    next = lf < 0 ? data.size() : lf + 1;
    qsizetype end = lf < 0 ? data.size() : lf;
    if (lf >= 0 && end > at && data.at(end - 1) == '\r')
        --end;
    return QByteArrayView(data).sliced(at, end - at);
}

// The lower-case name of a header field's first line: printable characters
// without blanks, then a colon. Empty for any other line.
QByteArray Field_Name(QByteArrayView line)
{
    qsizetype i = 0;
    while (i < line.size() && uchar(line[i]) > ' ' && uchar(line[i]) < 0x7F && line[i] != ':')
        ++i;
    return i > 0 && i < line.size() && line[i] == ':' ? line.first(i).toByteArray().toLower() : QByteArray();
}

// A header block made only of field lines and their continuations, ended by
// an empty line before Limit; ASCII without NUL, CR only before LF.
struct Header_Block {
    bool simple = false;
    QMultiHash<QByteArray, QByteArray> fields;  // lower-case name: value unfolded, trimmed
    qsizetype body = -1;                        // where the content after the empty line starts
    QByteArray value(const char* name) const { return fields.value(name).toLower(); }
    bool content_fields_only(std::initializer_list<const char*> allowed) const
    {
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            if (!it.key().startsWith("content-"))
                continue;
            bool known = false;
            for (const char* name : allowed)
                known = known || it.key() == name;
            if (!known || fields.count(it.key()) > 1)
                return false;
        }
        return true;
    }
    bool no_other_fields() const
    {
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            if (!it.key().startsWith("content-") && it.key() != "mime-version")
                return false;
        }
        return true;
    }
};

Header_Block Read_Header(const QByteArray& data, qsizetype at, qsizetype limit)
{
    Header_Block block;
    QByteArray name, value;
    const auto keep = [&] {
        if (!name.isEmpty())
            block.fields.insert(name, value.trimmed());
    };
    while (at < limit) {
        qsizetype next = 0;
        const QByteArrayView line = Line_At(data, at, next);
        if (next > limit || line.contains('\0') || line.contains('\r') || !Ascii(line))
            return block;
        if (line.isEmpty()) {
            if (data.at(next - 1) != '\n')
                return block;
            keep();
            block.simple = true;
            block.body = next;
            return block;
        }
        const QByteArray field = Field_Name(line);
        if (!field.isEmpty()) {
            keep();
            name = field;
            value = line.sliced(field.size() + 1).toByteArray();
        } else if (!name.isEmpty() && (line[0] == ' ' || line[0] == '\t') && !line.trimmed().isEmpty()) {
            value += line.toByteArray();
        } else {
            return block;
        }
        at = next;
    }
    return block;
}

// A Content-Type of plain text in a charset every reader knows, or none.
bool Plain_Type(const Header_Block& header)
{
    if (!header.fields.contains("content-type"))
        return true;
    const QByteArray type = header.value("content-type");
    const qsizetype semicolon = type.indexOf(';');
    if (type.left(semicolon).trimmed() != "text/plain")
        return false;
    const QByteArray charset = type.mid(semicolon + 1).trimmed();
    return semicolon < 0 || charset == "charset=us-ascii" || charset == "charset=\"us-ascii\""
        || charset == "charset=utf-8" || charset == "charset=\"utf-8\"";
}

bool Identity_Encoding(const QByteArray& encoding)
{
    return encoding.isEmpty() || encoding == "7bit" || encoding == "8bit" || encoding == "binary";
}

// Base64 of only the alphabet, blanks and line ends, padded to whole quads;
// nothing when it is not (readers part ways on junk and on stray padding).
std::optional<QByteArray> Clean_Base64(QByteArrayView in)
{
    static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QByteArray out;
    quint32 bits = 0;
    int count = 0, pads = 0;
    for (const char c : in) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            ++pads;
            continue;
        }
        const qsizetype value = alphabet.indexOf(c);
        if (value < 0 || pads > 0)
            return std::nullopt;
        bits = bits << 6 | quint32(value);
        if (++count % 4 == 0)
            out.append(char(bits >> 16)).append(char(bits >> 8)).append(char(bits));
    }
    const int rest = count % 4;
    if (pads > 2 || (rest + pads) % 4 != 0)
        return std::nullopt;
    if (rest == 2)
        out += char(bits >> 4);
    if (rest == 3)
        out.append(char(bits >> 10)).append(char(bits >> 2));
    return out;
}

int Hex_Value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Quoted-printable: "=XX" a byte, "=" at a line end a soft break, line ends
// kept. Nothing for blanks at a line's end, a lone CR or a "=" that is
// neither (readers part ways there).
std::optional<QByteArray> Clean_Quoted_Printable(QByteArrayView in)
{
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in[i];
        const QByteArrayView after = in.sliced(i + 1);
        if ((c == ' ' || c == '\t') && (after.isEmpty() || after[0] == '\r' || after[0] == '\n'))
            return std::nullopt;
        if (c == '\r' && !after.startsWith('\n'))
            return std::nullopt;
        if (c != '=') {
            out += c;
        } else if (after.startsWith("\r\n")) {
            i += 2;
        } else if (after.startsWith('\n')) {
            i += 1;
        } else if (after.size() >= 2 && Hex_Value(after[0]) >= 0 && Hex_Value(after[1]) >= 0) {
            out += char(Hex_Value(after[0]) << 4 | Hex_Value(after[1]));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// Requires every line of the ASCII text Body, a NUL dropped, in Text in the same order.
void Require_Lines_In(QByteArray body, const QString& text)
{
    body.replace('\0', "").replace("\r\n", "\n").replace('\r', '\n');
    QString found = text;
    found.remove(QChar(0));
    qsizetype from = 0;
    for (const QByteArrayView line : body.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype at = found.indexOf(QLatin1StringView(line), from);
        REQUIRE(at >= 0);
        from = at + line.size();
    }
}

// What the parser reads of one part of a simple top-level multipart.
struct Part_Reading {
    bool attachment = true;             // else the message's text
    std::optional<QByteArray> bytes;    // its copy's bytes, when they are known here
};

// The parts of a top-level multipart/mixed or multipart/digest whose
// boundary lines are all exact, each part with a simple header block: what
// each becomes. Nothing when the input is not that simple.
std::optional<QList<Part_Reading>> Simple_Parts(const QByteArray& data, const Header_Block& top, QString& text)
{
    static const QRegularExpression multipart(
        R"re(^multipart/(mixed|digest)\s*;\s*boundary\s*=\s*(?:"([a-z0-9'()+_,\-./:=?]+)"|([a-z0-9'+_.\-]+))$)re",
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression media_type(R"(^[a-z0-9.+\-]+/[a-z0-9.+\-]+\s*(;.*)?$)");
    if (!top.simple || !top.content_fields_only({"content-type", "content-transfer-encoding"})
        || !Identity_Encoding(top.value("content-transfer-encoding")))
        return std::nullopt;
    const QRegularExpressionMatch match = multipart.match(QString::fromLatin1(top.fields.value("content-type")));
    if (!match.hasMatch())
        return std::nullopt;
    const bool digest = match.captured(1).toLower() == "digest";
    const QByteArray boundary = "--" + (match.captured(2) + match.captured(3)).toLatin1();

    // Where each boundary line starts, up to the closing one.
    QList<qsizetype> starts;
    QList<qsizetype> nexts;
    bool closed = false;
    for (qsizetype at = top.body, next = 0; at < data.size(); at = next) {
        const QByteArrayView line = Line_At(data, at, next);
        if (!line.startsWith(boundary))
            continue;
        if (closed || (line != boundary && line != boundary + "--"))
            return std::nullopt;
        starts << at;
        nexts << next;
        closed = line.size() > boundary.size();
    }
    if (!closed || starts.size() < 2)
        return std::nullopt;

    QList<Part_Reading> parts;
    bool have_text = false;
    for (qsizetype i = 0; i + 1 < starts.size(); ++i) {
        const qsizetype limit = starts.at(i + 1);
        const Header_Block header = Read_Header(data, nexts.at(i), limit);
        if (!header.simple
            || !header.content_fields_only({"content-type", "content-transfer-encoding", "content-disposition"}))
            return std::nullopt;
        // The line end before a boundary line belongs to it. A CR LF before
        // a boundary line that ends in LF alone may be read either way.
        qsizetype end = limit;
        if (end > header.body && data.at(end - 1) == '\n')
            --end;
        const bool boundary_crlf = data.sliced(limit, nexts.at(i + 1) - limit).endsWith("\r\n");
        const bool either_way = end > header.body && data.at(end - 1) == '\r' && !boundary_crlf;
        if (end > header.body && data.at(end - 1) == '\r')
            --end;
        const QByteArray content = data.sliced(header.body, end - header.body);
        const QByteArray type = header.value("content-type");
        const QByteArray encoding = header.value("content-transfer-encoding");
        const QByteArray disposition = header.value("content-disposition");
        const bool attached = disposition == "attachment" || disposition.startsWith("attachment;");
        Part_Reading part;
        if (type == "message/rfc822" || (digest && type.isEmpty())) {
            // A message inside that names the same boundary takes its lines
            // for its own; one with a NUL in its headers may hide the next
            // boundary line from the parser, which reads it as a header.
            if (content.contains(boundary.sliced(2)) || content.contains('\0'))
                return std::nullopt;
            // Other fields before the empty line may be the message's own
            // headers, as a digest's part may start with them: read either way.
            if (Identity_Encoding(encoding) && header.no_other_fields())
                part.bytes = content;
        } else if (disposition.isEmpty() && !digest && !have_text && Plain_Type(header) && encoding.isEmpty()) {
            // The first plain text is the message's text.
            part.attachment = false;
            have_text = true;
            if (Ascii(content))
                text = QString::fromLatin1(content);
        } else if (attached && !type.startsWith("multipart/") && !type.startsWith("message/")
                   && (type.isEmpty() || media_type.match(QString::fromLatin1(type)).hasMatch())) {
            if (Identity_Encoding(encoding))
                part.bytes = content;
            else if (encoding == "base64")
                part.bytes = Clean_Base64(content);
            else if (encoding == "quoted-printable")
                part.bytes = Clean_Quoted_Printable(content);
        } else {
            return std::nullopt;
        }
        if (either_way)
            part.bytes.reset();
        parts << part;
    }
    return parts;
}

void Check_Against_Input(const QByteArray& data, const Mail_Content& mail)
{
    qsizetype next = 0;
    const QByteArrayView first = Line_At(data, 0, next);
    // A file that starts with a header field (after a mailbox's "From " line or not) has headers.
    qsizetype second_next = 0;
    if (!Field_Name(first).isEmpty()
        || (first.startsWith("From ") && !Field_Name(Line_At(data, next, second_next)).isEmpty()))
        REQUIRE(mail.Has_Headers);

    // A file whose first line can be no header field is all text.
    if (!first.isEmpty() && !first.contains(':') && !first.startsWith("From ") && Ascii(data)) {
        REQUIRE(!mail.Has_Headers);
        Require_Lines_In(data, mail.Text);
        return;
    }

    const Header_Block top = Read_Header(data, 0, data.size());
    if (!top.simple)
        return;
    if (top.fields.contains("from"))
        REQUIRE(!mail.From_Header.isNull());
    const QByteArray body = data.sliced(top.body);
    if (top.content_fields_only({"content-type", "content-transfer-encoding"}) && Plain_Type(top)
        && (top.value("content-transfer-encoding").isEmpty() || top.value("content-transfer-encoding") == "7bit"
            || top.value("content-transfer-encoding") == "8bit")
        && Ascii(body)) {
        Require_Lines_In(body, mail.Text);
        return;
    }

    QString text;
    const std::optional<QList<Part_Reading>> parts = Simple_Parts(data, top, text);
    if (!parts)
        return;
    if (!text.isEmpty())
        Require_Lines_In(text.toLatin1(), mail.Text);
    QList<const Part_Reading*> attached;
    for (const Part_Reading& part : *parts)
        if (part.attachment)
            attached << &part;
    // No part lost, as far as the limit of copies goes.
    REQUIRE(mail.Attachments.size() >= qMin(attached.size(), File_Limit));
    for (qsizetype i = 0; i < qMin(attached.size(), mail.Attachments.size()); ++i) {
        const Mail_Attachment& attachment = mail.Attachments.at(i);
        if (!attachment.Error.isEmpty() || !attached.at(i)->bytes)
            continue;
        QFile copy(attachment.Written);
        REQUIRE(copy.open(QIODevice::ReadOnly));
        const QByteArray written = copy.readAll();
        if (written != *attached.at(i)->bytes)
            fprintf(stderr, "attachment %lld differs from its part\n", static_cast<long long>(i));
        REQUIRE(written == *attached.at(i)->bytes);
    }
}

// What the HTML reader promises of any text: no blanks but single spaces,
// each line trimmed, no empty line at either end.
void Check_Tidy(const QString& text)
{
    REQUIRE(!text.contains('\t') && !text.contains('\f') && !text.contains('\v') && !text.contains("  "));
    const QStringList lines = text.split('\n');
    for (const QString& line : lines)
        REQUIRE(!line.startsWith(' ') && !line.endsWith(' '));
    REQUIRE(text.isEmpty() || (!lines.first().isEmpty() && !lines.last().isEmpty()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Removed when the run ends (not after a finding: what it wrote stays to be looked at).
    static Folders made;
    Folders* folders = &made;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(folders->message);
        REQUIRE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }

    // Only a file that cannot be read may fail, and this one can.
    Mail_Content mail;
    try {
        mail = Parse_Mail_File(folders->message, "fuzz", folders->attachments + "/part");
    } catch (...) {
        REQUIRE(false);
    }
    REQUIRE(!mail.Text.isNull());
    REQUIRE(Crlf_Only(mail.Text));
    REQUIRE(!mail.Subject.isNull());
    REQUIRE(!mail.Address.isNull());
    REQUIRE(!mail.Name.isNull());

    const QString inside = QFileInfo(folders->attachments).canonicalFilePath() + "/";
    QSet<QString> expected;
    for (int i = 0; i < mail.Attachments.size(); ++i) {
        const Mail_Attachment& attachment = mail.Attachments.at(i);
        REQUIRE(Plain_Name(attachment.Name));
        const QString folder = folders->attachments + "/part-" + QString::number(i);
        expected.insert(folder);
        if (!attachment.Error.isEmpty()) {
            // No copy, not even a part of one.
            REQUIRE(attachment.Written.isEmpty() || !QFileInfo::exists(attachment.Written));
            continue;
        }
        REQUIRE(attachment.Written == folder + "/" + attachment.Name);
        const QFileInfo copy(attachment.Written);
        REQUIRE(copy.isFile() && !copy.isSymLink() && copy.fileName() == attachment.Name);
        REQUIRE(copy.canonicalFilePath().startsWith(inside));
        expected.insert(attachment.Written);
    }
    // Nothing but the copies and their folders, nothing beside the message.
    qsizetype files = 0;
    for (const QString& path : Everything_In(folders->attachments)) {
        REQUIRE(expected.contains(path));
        files += QFileInfo(path).isFile() ? 1 : 0;
    }
    REQUIRE(files <= File_Limit);
    REQUIRE(Everything_In(folders->root.filePath("store")) == QStringList{folders->message});
    Check_Against_Input(bytes, mail);
    QDir(folders->attachments).removeRecursively();
    REQUIRE(QDir().mkpath(folders->attachments));

    const QString html = QString::fromUtf8(bytes);
    const QString read = Html_To_Text(html);
    REQUIRE(read.size() <= html.size());
    Check_Tidy(read);
    // Text without tags or entities: its blanks and line ends run together into single spaces.
    if (!html.contains('<') && !html.contains('&') && Ascii(bytes)) {
        QString tidy;
        for (const QChar c : html) {
            const bool blank = c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r' || c == '\n';
            if (!blank)
                tidy += c;
            else if (!tidy.isEmpty() && !tidy.endsWith(' '))
                tidy += ' ';
        }
        if (tidy.endsWith(' '))
            tidy.chop(1);
        REQUIRE(read == tidy);
    }
    return 0;
}
