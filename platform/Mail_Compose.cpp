/*
 * Builds an outgoing message as RFC 5322 bytes with GMime, and makes message IDs. Compose_Mail
 * sets the address, subject, date and ID headers, then makes a UTF-8 text part with Text_Part.
 * When there are files, it puts that part first in a multipart/mixed, followed by one base64 part
 * per file from File_Part. File names outside ASCII get their Content-Type and Content-Disposition
 * text written by hand through Extended_Parameter and Set_Raw_Header. If any attachment fails, the
 * half-built message is released and the MAPI_Error is passed on.
 */
#include "platform/Mail_Compose.h"

#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <algorithm>
#include <gmime/gmime.h>

#include "platform/Mail_Parse.h"
#include "platform/MAPI.h"

namespace {

// Text whose lines a 7bit transport carries as they are.
bool Plain_Seven_Bit(const QByteArray& text)
{
    // Counts the characters since the last "\n".
    int line = 0;
    for (const char c : text) {
        // A CR or NUL has no place in 7bit lines, so text holding either goes quoted-printable.
        if (static_cast<unsigned char>(c) >= 0x80 || c == '\r' || c == '\0')
            return false;
        line = c == '\n' ? 0 : line + 1;
        // A line may hold 998 characters before its end: 998 "a" and then "\n" passes, while a
        // 999th character fails.
        if (line > 998)
            return false;
    }
    return true;
}

GMimeObject* Text_Part(const QString& Text)
{
    QString body = Text;
    // CR LF is replaced before lone CR, so "a\r\nb" becomes "a\nb" and not "a\n\nb".
    body.replace("\r\n", "\n");
    body.replace('\r', '\n');
    const QByteArray utf8 = body.toUtf8();
    GMimeTextPart* text = g_mime_text_part_new_with_subtype("plain");
    // The text goes as UTF-8 bytes (setting it as text would convert it to
    // a narrower charset where one fits).
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(utf8.constData(), utf8.size());
    GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_object_unref(stream);
    g_mime_part_set_content(GMIME_PART(text), content);
    g_object_unref(content);
    g_mime_text_part_set_charset(text, "utf-8");
    // Quoted-printable, never base64 for text: it survives any server and stays readable.
    g_mime_part_set_content_encoding(GMIME_PART(text), Plain_Seven_Bit(utf8)
                                                           ? GMIME_CONTENT_ENCODING_7BIT
                                                           : GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    return GMIME_OBJECT(text);
}

bool Is_Ascii(const QByteArray& bytes)
{
    // Works on bytes: any byte of a multibyte UTF-8 sequence is 0x80 or above.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool Is_Utf8(const QByteArray& bytes)
{
    // The decoder is stateless, so a sequence cut off at the end counts as an error rather than
    // being held for a later call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// A parameter value outside ASCII as RFC 2231 gives it: UTF-8, percent-encoded,
// cut into numbered continuations between characters, never inside one (a
// reader that decodes each piece on its own reads every piece whole), each
// line within the standard's 78 columns.
QByteArray Extended_Parameter(const QByteArray& attribute, const QString& value)
{
    static const QByteArray plain = "!#$&+-.^_`|~";
    QList<QByteArray> characters;
    // Each code point is encoded whole, so the continuation cuts below can fall only between
    // characters. For example, "é" is C3 A9 in UTF-8 and gives "%C3%A9".
    for (const char32_t code : value.toUcs4()) {
        QByteArray encoded;
        for (const char byte : QString::fromUcs4(&code, 1).toUtf8()) {
            const unsigned char c = static_cast<unsigned char>(byte);
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || plain.contains(byte))
                encoded += byte;
            else
                encoded += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        }
        characters << encoded;
    }
    const QByteArray charset = "UTF-8''";
    QByteArray whole = charset;
    for (const QByteArray& encoded : characters)
        whole += encoded;
    // The one-line form fits when, for "name", the value is at most 68 characters: "UTF-8''" and
    // six three-byte characters (54) fit, but seven (63) do not.
    if (attribute.size() + 2 + whole.size() + 2 <= 76)
        return "\t" + attribute + "*=" + whole;
    QList<QByteArray> lines;
    QByteArray line;
    for (const QByteArray& encoded : characters) {
        // A piece's number is the count of pieces made so far, so numbering runs 0, 1, 2. Only
        // piece 0 carries the charset prefix.
        const QByteArray head = "\t" + attribute + "*" + QByteArray::number(lines.size()) + "*="
                                + (lines.isEmpty() ? charset : QByteArray());
        // The +1 keeps room for the ";" the join adds. An empty line always takes the next
        // character, so a character too long for any line still goes out whole on its own piece.
        if (!line.isEmpty() && head.size() + line.size() + encoded.size() + 1 > 77) {
            lines << head + line;
            line.clear();
        }
        line += encoded;
    }
    // The piece still open after the loop is the last one. It gets number 0 and the charset when
    // no break happened.
    lines << "\t" + attribute + "*" + QByteArray::number(lines.size()) + "*=" + (lines.isEmpty() ? charset : QByteArray())
                 + line;
    // Each piece starts with its tab, so ";\n" folds the header between pieces.
    return lines.join(";\n");
}

// Sets a header's text as it goes out: GMime's own folding of an encoded
// parameter may cut a character in two.
void Set_Raw_Header(GMimePart* part, const char* name, const QByteArray& value)
{
    GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(GMIME_OBJECT(part)), name);
    // The raw value needs the space after the colon and the ending line end. A header that is
    // absent is left as it is.
    if (header)
        g_mime_header_set_raw_value(header, (" " + value + "\n").constData());
}

GMimeObject* File_Part(const Outgoing_Mail::File& file, const QMimeDatabase& types)
{
    QFile in(file.Path);
    // A file that cannot be opened stops the whole message.
    if (!in.open(QIODevice::ReadOnly))
        throw MAPI_Error("Cannot read the attachment " + file.Path + ": " + in.errorString());
    const QByteArray data = in.readAll();
    // The type comes from the database, for example "text/plain", split into its major and minor
    // halves.
    QStringList type = types.mimeTypeForFile(file.Path).name().split('/');
    // A text names its charset when it is UTF-8; one in a charset that is
    // not known goes as bytes.
    QByteArray charset;
    // Text that is all ASCII is sent with no charset parameter.
    if (type.value(0) == "text" && !Is_Ascii(data)) {
        if (Is_Utf8(data))
            charset = "utf-8";
        else
            type = QStringList({"application", "octet-stream"});
    }
    // A type with fewer than two halves falls back to application/octet-stream for the missing
    // ones.
    const QByteArray major = type.value(0, "application").toUtf8(), minor = type.value(1, "octet-stream").toUtf8();
    GMimePart* part = g_mime_part_new_with_type(major.constData(), minor.constData());
    if (!charset.isEmpty())
        g_mime_object_set_content_type_parameter(GMIME_OBJECT(part), "charset", charset.constData());
    const QString own = file.Name.isEmpty() ? QFileInfo(file.Path).fileName() : file.Name;
    const QString name = Safe_Attachment_Name(own);
    g_mime_part_set_filename(part, name.toUtf8().constData());
    // The raw text is set after the charset and file name, so those calls, which write these
    // headers, do not replace it.
    if (!Is_Ascii(name.toUtf8())) {
        Set_Raw_Header(part, "Content-Type",
                       major + "/" + minor + (charset.isEmpty() ? QByteArray() : "; charset=" + charset) + ";\n"
                           + Extended_Parameter("name", name));
        Set_Raw_Header(part, "Content-Disposition", "attachment;\n" + Extended_Parameter("filename", name));
    }
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(data.constData(), data.size());
    GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_object_unref(stream);
    g_mime_part_set_content(part, content);
    g_object_unref(content);
    // Every attachment goes base64 whatever its type, text included.
    g_mime_part_set_content_encoding(part, GMIME_CONTENT_ENCODING_BASE64);
    return GMIME_OBJECT(part);
}

void Add_Mailbox(GMimeMessage* message, GMimeAddressType type, const QString& name, const QString& address)
{
    const QByteArray utf8_name = name.trimmed().toUtf8();
    // An empty name gives no display name. The temporary UTF-8 address lives until the call ends.
    g_mime_message_add_mailbox(message, type, utf8_name.isEmpty() ? nullptr : utf8_name.constData(),
                               address.trimmed().toUtf8().constData());
}

} // namespace

QString New_Message_ID(const QString& Domain)
{
    Init_GMime();
    // An empty domain falls back to the local host name.
    const QString domain = Domain.isEmpty() ? QHostInfo::localHostName() : Domain;
    char* id = g_mime_utils_generate_message_id(domain.toUtf8().constData());
    const QString text = QString::fromUtf8(id);
    g_free(id);
    return text;
}

QByteArray Compose_Mail(const Outgoing_Mail& Mail)
{
    Init_GMime();
    GMimeMessage* message = g_mime_message_new(TRUE);
    // From is added only when its address is not blank, while To is always added, even when blank.
    if (!Mail.From_Address.trimmed().isEmpty())
        Add_Mailbox(message, GMIME_ADDRESS_TYPE_FROM, Mail.From_Name, Mail.From_Address);
    Add_Mailbox(message, GMIME_ADDRESS_TYPE_TO, Mail.To_Name, Mail.To_Address);
    g_mime_message_set_subject(message, Mail.Subject.toUtf8().constData(), "utf-8");
    // The date in the local zone, with its offset.
    GDateTime* date = g_date_time_new_from_unix_local(Mail.Date.toSecsSinceEpoch());
    g_mime_message_set_date(message, date);
    g_date_time_unref(date);
    // A given ID is used as it stands; only an empty one is generated.
    const QString id = Mail.Message_ID.isEmpty() ? New_Message_ID(QString()) : Mail.Message_ID;
    g_mime_message_set_message_id(message, id.toUtf8().constData());

    GMimeObject* text = Text_Part(Mail.Text);
    if (Mail.Files.isEmpty()) {
        g_mime_message_set_mime_part(message, text);
        g_object_unref(text);
    } else {
        GMimeMultipart* mixed = g_mime_multipart_new_with_subtype("mixed");
        g_mime_multipart_add(mixed, text);
        g_object_unref(text);
        // The message now holds mixed, so mixed stays valid after the local reference is dropped
        // and parts can still be added to it.
        g_mime_message_set_mime_part(message, GMIME_OBJECT(mixed));
        g_object_unref(mixed);
        // One database serves every file of the message.
        const QMimeDatabase types;
        for (const Outgoing_Mail::File& file : Mail.Files) {
            GMimeObject* part = nullptr;
            try {
                part = File_Part(file, types);
            } catch (...) {
                // Unreffing the message also frees mixed and the parts added so far, so nothing of
                // a failed message is returned.
                g_object_unref(message);
                throw;
            }
            g_mime_multipart_add(mixed, part);
            g_object_unref(part);
        }
    }
    char* raw = g_mime_object_to_string(GMIME_OBJECT(message), nullptr);
    // The string is copied up to its terminating NUL before GMime's buffer is freed.
    const QByteArray result(raw);
    g_free(raw);
    g_object_unref(message);
    return result;
}
