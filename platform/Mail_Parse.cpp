#include "platform/Mail_Parse.h"

#include "platform/MAPI.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>
#include <QStringDecoder>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <gmime/gmime.h>
#include <mutex>

namespace {

QString From_Utf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString("");
}

bool Is_Word_Character(QChar c)
{
    return c.isLetterOrNumber() || c == '_';
}

// Whether Html holds Name (case-insensitive) at Position, ending at a word boundary.
bool Name_At(const QString& html, qsizetype position, QLatin1StringView name)
{
    const qsizetype end = position + name.size();
    if (end > html.size())
        return false;
    if (QStringView(html).mid(position, name.size()).compare(name, Qt::CaseInsensitive) != 0)
        return false;
    return end == html.size() || !Is_Word_Character(html.at(end));
}

// An entity at Position ("&amp;", "&#233;", "&#xE9;"): its text and length, or 0.
qsizetype Entity_At(const QString& html, qsizetype position, QString& decoded)
{
    // No entity name is longer; a longer run is plain text, looked at once.
    constexpr qsizetype Longest = 32;
    const qsizetype limit = qMin(html.size(), position + Longest);
    qsizetype semicolon = -1;
    for (qsizetype i = position + 1; i < limit; ++i) {
        const QChar c = html.at(i);
        if (c == ';') {
            semicolon = i;
            break;
        }
        if (!(c.isLetterOrNumber() || c == '#') || c.unicode() > 127)
            return 0;
    }
    if (semicolon < 0)
        return 0;
    const QString name = html.mid(position + 1, semicolon - position - 1);
    if (name.isEmpty())
        return 0;
    const qsizetype length = semicolon - position + 1;
    const auto code_point = [&](uint code) {
        if (code == 0 || code > 0x10FFFF)
            return false;
        const char32_t c = code;
        decoded = QString::fromUcs4(&c, 1);
        return true;
    };
    if (name.startsWith('#')) {
        // "#" and decimal digits, or "#x" and hexadecimal ones.
        const bool hex = name.startsWith("#x") || name.startsWith("#X");
        const QString digits = name.mid(hex ? 2 : 1);
        bool valid = !digits.isEmpty();
        for (const QChar c : digits)
            valid = valid && (hex ? isxdigit(c.unicode()) : isdigit(c.unicode()));
        if (!valid)
            return 0;
        bool ok = false;
        const uint code = digits.toUInt(&ok, hex ? 16 : 10);
        if (!ok || !code_point(code))
            decoded = html.mid(position, length);
        return length;
    }
    for (const QChar c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return 0;
    }
    static const QHash<QString, QString> names = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"},
        {"nbsp", " "}, {"copy", QString(QChar(0xA9))}, {"reg", QString(QChar(0xAE))},
        {"euro", QString(QChar(0x20AC))}, {"ndash", QString(QChar(0x2013))},
        {"mdash", QString(QChar(0x2014))}, {"hellip", QString(QChar(0x2026))},
    };
    decoded = names.value(name, html.mid(position, length));
    return length;
}

// Runs of blanks become one, each line is trimmed, empty lines at either end go.
QString Tidy_Lines(const QString& text)
{
    QStringList lines;
    for (const QStringView raw : QStringView(text).split(u'\n')) {
        QString line;
        line.reserve(raw.size());
        bool blank = false;
        for (const QChar c : raw) {
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
                blank = true;
                continue;
            }
            if (blank)
                line += ' ';
            blank = false;
            line += c;
        }
        lines << line.trimmed();
    }
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines.join('\n');
}

struct Hidden_Element {
    QLatin1StringView name;
    QString close;            // "</name"
    qsizetype last_close = -1;  // where the last "</name" closed by ">" starts
};

// Where the "</name" at Position ends when ">" (after blanks) closes it; -1 when it does not.
qsizetype Close_Tag_End(const QString& html, qsizetype position, qsizetype length)
{
    qsizetype at = position + length;
    while (at < html.size() && html.at(at).isSpace())
        ++at;
    return at < html.size() && html.at(at) == '>' ? at + 1 : -1;
}

} // namespace

QString Html_To_Text(const QString& html)
{
    // Every search below runs forward from where the scan stands and the scan
    // goes on past what it found, or is not made at all when the last
    // occurrence lies behind: so each character is looked at a bounded number
    // of times, also for tags that never close.
    Hidden_Element hidden[] = {{QLatin1StringView("head"), "</head"},
                               {QLatin1StringView("script"), "</script"},
                               {QLatin1StringView("style"), "</style"},
                               {QLatin1StringView("title"), "</title"}};
    for (Hidden_Element& element : hidden) {
        qsizetype from = html.size();
        while (from > 0) {
            const qsizetype at = html.lastIndexOf(element.close, from - 1, Qt::CaseInsensitive);
            if (at < 0)
                break;
            if (Close_Tag_End(html, at, element.close.size()) >= 0) {
                element.last_close = at;
                break;
            }
            from = at;
        }
    }
    const qsizetype last_gt = html.lastIndexOf('>');
    const qsizetype last_comment_end = html.lastIndexOf(QLatin1StringView("-->"));
    static const QLatin1StringView breaks[] = {
        QLatin1StringView("br"), QLatin1StringView("hr"), QLatin1StringView("/p"),
        QLatin1StringView("/div"), QLatin1StringView("/tr"), QLatin1StringView("/li"),
        QLatin1StringView("/table"), QLatin1StringView("/h1"), QLatin1StringView("/h2"),
        QLatin1StringView("/h3"), QLatin1StringView("/h4"), QLatin1StringView("/h5"),
        QLatin1StringView("/h6")};

    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const QChar c = html.at(i);
        if (c == '\r' || c == '\n') {
            // Line ends in the source are blanks; a run of them is one.
            while (i < n && (html.at(i) == '\r' || html.at(i) == '\n'))
                ++i;
            out += ' ';
            continue;
        }
        if (c == '&') {
            QString decoded;
            if (const qsizetype length = Entity_At(html, i, decoded)) {
                out += decoded;
                i += length;
                continue;
            }
            out += c;
            ++i;
            continue;
        }
        if (c != '<') {
            out += c;
            ++i;
            continue;
        }
        if (QStringView(html).mid(i, 4) == QLatin1StringView("<!--") && last_comment_end >= i + 4) {
            i = html.indexOf(QLatin1StringView("-->"), i + 4) + 3;
            continue;
        }
        bool skipped = false;
        for (const Hidden_Element& element : hidden) {
            if (element.last_close < i + 1 + element.name.size() || !Name_At(html, i + 1, element.name))
                continue;
            qsizetype from = i + 1 + element.name.size();
            for (;;) {
                const qsizetype at = html.indexOf(element.close, from, Qt::CaseInsensitive);
                const qsizetype end = Close_Tag_End(html, at, element.close.size());
                if (end >= 0) {
                    i = end;
                    break;
                }
                from = at + 1;
            }
            skipped = true;
            break;
        }
        if (skipped)
            continue;
        if (last_gt < i) {
            // No ">" follows: not a tag but text.
            out += c;
            ++i;
            continue;
        }
        bool is_break = false;
        for (const QLatin1StringView name : breaks) {
            if (Name_At(html, i + 1, name)) {
                is_break = true;
                break;
            }
        }
        i = html.indexOf('>', i) + 1;
        if (is_break)
            out += '\n';
    }
    return Tidy_Lines(out);
}

QString Maildir_Unique_Name(const QString& File_Name)
{
    const qsizetype colon = File_Name.indexOf(':');
    return colon < 0 ? File_Name : File_Name.left(colon);
}

void Init_GMime()
{
    static std::once_flag done;
    std::call_once(done, [] { g_mime_init(); });
}

namespace {

// A header field's first line: a name of printable characters (blanks may
// stand before the colon, as obsolete headers have them), then a colon.
bool Is_Field_Line(QByteArrayView line)
{
    qsizetype i = 0;
    while (i < line.size()) {
        const uchar c = uchar(line[i]);
        if (c == ':' || c <= ' ' || c > '~')
            break;
        ++i;
    }
    if (i == 0)
        return false;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return i < line.size() && line[i] == ':';
}

// The line from At to its line end, the "\r" of a CR LF left out.
QByteArrayView Line_At(const QByteArray& data, qsizetype at, qsizetype* next)
{
    qsizetype end = data.indexOf('\n', at);
    *next = end < 0 ? data.size() : end + 1;
    if (end < 0)
        end = data.size();
    if (end > at && data.at(end - 1) == '\r')
        --end;
    return QByteArrayView(data.constData() + at, end - at);
}

// The first line of the message's header block that is neither a header
// field nor a field's continuation, when one comes before the blank line
// that should end the block.
struct Header_Block {
    qsizetype stray = -1;   // where that line starts; -1 when there is none
    bool fields = false;    // a header field comes before it
};

Header_Block Scan_Header_Block(const QByteArray& data)
{
    Header_Block block;
    qsizetype at = 0;
    while (at < data.size()) {
        qsizetype next = 0;
        const QByteArrayView line = Line_At(data, at, &next);
        if (line.isEmpty())
            return block;
        const bool field = Is_Field_Line(line);
        const bool continuation = block.fields && (line[0] == ' ' || line[0] == '\t');
        // A mailbox's "From " line may stand first; the parser passes over it.
        const bool envelope = at == 0 && line.startsWith("From ");
        if (!field && !continuation && !envelope) {
            block.stray = at;
            return block;
        }
        block.fields = block.fields || field;
        at = next;
    }
    return block;
}

// Text whose charset nobody names: UTF-8 when it is, else Latin-1.
QString Decode_Unlabelled(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// "--" and the boundary, alone on its line but for blanks, with "--" after it or not.
bool Is_Boundary_Line(QByteArrayView line, const QList<QByteArray>& boundaries)
{
    if (!line.startsWith("--"))
        return false;
    for (const QByteArray& boundary : boundaries) {
        if (!line.startsWith(boundary))
            continue;
        QByteArrayView rest = line.sliced(boundary.size());
        if (rest.startsWith("--"))
            rest = rest.sliced(2);
        bool blank = true;
        for (const char c : rest)
            blank = blank && (c == ' ' || c == '\t' || c == '\r');
        if (blank)
            return true;
    }
    return false;
}

// Where a part lies in the file: from after its boundary line (or the
// file's start) up to the line end before the next boundary line.
struct Span {
    qsizetype begin = -1, end = -1;
    bool Known() const { return begin >= 0; }
};

// The line at At, cut where the span ends.
QByteArrayView Line_In(const QByteArray& data, qsizetype at, qsizetype end, qsizetype* next)
{
    QByteArrayView line = Line_At(data, at, next);
    if (*next > end) {
        *next = end;
        line = line.first(qMin(line.size(), end - at));
    }
    return line;
}

// A part's own field: Content-* or MIME-Version.
bool Is_Content_Field(QByteArrayView line)
{
    const auto starts = [&](const char* name, qsizetype length) {
        return line.size() >= length && qstrnicmp(line.data(), name, uint(length)) == 0;
    };
    return Is_Field_Line(line) && (starts("Content-", 8) || starts("MIME-Version", 12));
}

// Where the content of the part in Span begins: after its header block and
// the blank line that ends it. Message: the part is an attached message
// whose own fields are only its Content-* ones, the others its message's.
qsizetype Content_Start(const QByteArray& data, Span span, bool message)
{
    qsizetype at = span.begin;
    bool field = false;
    while (at < span.end) {
        qsizetype next = 0;
        const QByteArrayView line = Line_In(data, at, span.end, &next);
        if (line.isEmpty())
            return next;
        const bool continuation = field && (line[0] == ' ' || line[0] == '\t');
        const bool own = message ? Is_Content_Field(line)
                                 : Is_Field_Line(line) || (at == 0 && line.startsWith("From "));
        if (!own && !continuation)
            return at;
        field = true;
        at = next;
    }
    return at;
}

// The spans of the parts of a multipart whose content lies in Content;
// Boundaries are "--" and those of the multiparts around it, its own last.
QList<Span> Part_Spans(const QByteArray& data, Span content, const QList<QByteArray>& boundaries)
{
    const QByteArray& own = boundaries.last();
    QList<Span> parts;
    qsizetype part_begin = -1;
    qsizetype at = content.begin;
    while (at < content.end) {
        qsizetype next = 0;
        const QByteArrayView line = Line_In(data, at, content.end, &next);
        if (Is_Boundary_Line(line, boundaries)) {
            // A boundary line right after another begins no part, as the parser reads it.
            if (part_begin >= 0 && part_begin < at) {
                // The line end before a boundary belongs to the boundary.
                qsizetype end = at;
                if (end > part_begin && data.at(end - 1) == '\n')
                    --end;
                if (end > part_begin && data.at(end - 1) == '\r')
                    --end;
                parts << Span{part_begin, end};
            }
            part_begin = -1;
            if (!Is_Boundary_Line(line, {own}) || line.sliced(own.size()).startsWith("--"))
                return parts;
            part_begin = next;
        }
        at = next;
    }
    if (part_begin >= 0)
        parts << Span{part_begin, content.end};
    return parts;
}

// The charset a Content-Type header names in its parameters, whatever its type says.
QByteArray Named_Charset(GMimeHeader* header, GMimeParserOptions* options)
{
    const QByteArray value = g_mime_header_get_raw_value(header);
    const qsizetype semicolon = value.indexOf(';');
    if (semicolon < 0)
        return QByteArray();
    QByteArray charset;
    if (GMimeParamList* params = g_mime_param_list_parse(options, value.constData() + semicolon + 1)) {
        if (GMimeParam* param = g_mime_param_list_get_parameter(params, "charset"))
            charset = g_mime_param_get_value(param);
        g_object_unref(params);
    }
    return charset;
}

// The text of a part in Charset (none: as GMime guesses it). Its bytes are
// decoded here and NULs dropped first, as GMime hands text as a C string that
// would end at the first one; a charset of wide characters keeps them.
QString Text_Of(GMimeDataWrapper* content, const QByteArray& charset)
{
    if (!content)
        return QString("");
    GMimeStream* decoded = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, decoded);
    GByteArray* array = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(decoded));
    QByteArray bytes(reinterpret_cast<const char*>(array->data), qsizetype(array->len));
    g_object_unref(decoded);
    const QByteArray lower = charset.toLower();
    if (!lower.startsWith("utf-16") && !lower.startsWith("utf-32") && !lower.startsWith("ucs"))
        bytes.removeIf([](char c) { return c == '\0'; });

    GMimeTextPart* text_part = g_mime_text_part_new();
    if (!charset.isEmpty())
        g_mime_text_part_set_charset(text_part, charset.constData());
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(bytes.constData(), size_t(bytes.size()));
    GMimeDataWrapper* wrapper = g_mime_data_wrapper_new_with_stream(stream, GMIME_CONTENT_ENCODING_DEFAULT);
    g_mime_part_set_content(GMIME_PART(text_part), wrapper);
    char* body = g_mime_text_part_get_text(text_part);
    const QString text = From_Utf8(body);
    g_free(body);
    g_object_unref(wrapper);
    g_object_unref(stream);
    g_object_unref(text_part);
    return text;
}

// The bytes Begin..End of the file, decoded by Encoding as they are read; the caller unrefs it.
GMimeDataWrapper* Content_At(const QByteArray& data, qsizetype begin, qsizetype end, GMimeContentEncoding encoding)
{
    GMimeStream* bytes = g_mime_stream_mem_new_with_buffer(data.constData() + begin, size_t(end - begin));
    GMimeDataWrapper* content = g_mime_data_wrapper_new_with_stream(bytes, encoding);
    g_object_unref(bytes);
    return content;
}

// At most this many attachments of one message are written: each is a file
// and a folder of its own.
constexpr int Attachment_Limit = 1000;

// What one reading of a message file collects while it walks the parts.
struct Walk_State {
    const QByteArray* data = nullptr;   // the file as parsed
    GMimeParserOptions* options = nullptr;
    QSet<gint64> unreadable_types;      // where Content-Type headers that cannot be read stand
    QString text, html_text;
    bool have_plain = false, have_html = false;
    struct Part {
        GMimeObject* object = nullptr;  // owned by the message
        QString name;
        // Where its content stands in the file, and its transfer encoding:
        // read from there, as the parser loses bytes before a boundary line
        // whose line end differs from the content's, and the content of a
        // part whose header block ends at a line that is no field.
        qsizetype raw_begin = -1, raw_end = -1;
        GMimeContentEncoding encoding = GMIME_CONTENT_ENCODING_DEFAULT;

        // Null when there is none; the caller unrefs it.
        GMimeDataWrapper* Content(const QByteArray& data) const
        {
            if (raw_begin >= 0)
                return Content_At(data, raw_begin, raw_end, encoding);
            GMimeDataWrapper* content = GMIME_IS_PART(object) ? g_mime_part_get_content(GMIME_PART(object)) : nullptr;
            return content ? GMIME_DATA_WRAPPER(g_object_ref(content)) : nullptr;
        }
    };
    QList<Part> attachments;
    int attachments_left_out = 0;       // beyond the limit
    QList<QByteArray> boundaries;       // "--" + those of the multiparts around the walk
    GMimeObject* last_leaf = nullptr;   // in the order of the file
    bool truncated = false;             // a multipart ended at the end of the file

    // Span: where the object lies in the file, its header block included;
    // unknown when the parts the parser found cannot be matched with the
    // file's. Content_Begin: where its content starts, when known already.
    void Walk(GMimeObject* object, Span span, qsizetype content_begin = -1)
    {
        if (span.Known() && content_begin < 0)
            content_begin = Content_Start(*data, span, Message_Without_Headers(object));
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            const char* boundary = g_mime_object_get_content_type_parameter(object, "boundary");
            if (boundary)
                boundaries << QByteArray("--") + boundary;
            const int count = g_mime_multipart_get_count(multipart);
            QList<Span> spans;
            if (boundary && span.Known())
                spans = Part_Spans(*data, Span{content_begin, span.end}, boundaries);
            if (spans.size() != count)
                spans = QList<Span>(count);
            for (int i = 0; i < count; ++i)
                Walk(g_mime_multipart_get_part(multipart, i), spans.at(i));
            if (boundary)
                boundaries.removeLast();
            return;
        }
        last_leaf = object;
        if (GMIME_IS_MESSAGE_PART(object)) {
            if (Left_Out())
                return;
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            QString inner_name = inner ? From_Utf8(g_mime_message_get_subject(inner)) : QString();
            if (inner_name.isEmpty())
                inner_name = "message";
            // Kept as it stands in the file, decoded by its transfer encoding alone.
            Add_Attachment(Located(object, span, content_begin, inner_name + ".eml"));
            return;
        }
        if (!GMIME_IS_PART(object))
            return;
        GMimePart* part = GMIME_PART(object);
        const Part located = Located(object, span, content_begin, QString());
        const char* file_name = g_mime_part_get_filename(part);
        const bool attached = g_mime_part_is_attachment(part) || file_name;
        GMimeContentType* type = g_mime_object_get_content_type(object);
        // A type that cannot be read is text/plain in the charset it names (RFC 2045, 5.2).
        QByteArray charset;
        const bool unreadable = Unreadable_Type(object, &charset);
        if (!attached && (GMIME_IS_TEXT_PART(object) || unreadable)) {
            const bool html = !unreadable && g_mime_content_type_is_type(type, "text", "html");
            const bool plain = unreadable || g_mime_content_type_is_type(type, "text", "plain");
            if (!unreadable)
                charset = g_mime_object_get_content_type_parameter(object, "charset");
            if (plain && !have_plain) {
                text = Text(located, charset);
                have_plain = true;
                return;
            }
            if (html && !have_html) {
                html_text = Text(located, charset);
                have_html = true;
                return;
            }
        }
        if (Left_Out())
            return;
        QString own = From_Utf8(file_name);
        if (own.isEmpty()) {
            // The usual extension of its type ("text/plain" gives ".txt").
            const QString mime = unreadable ? QString("text/plain")
                                            : From_Utf8(g_mime_content_type_get_media_type(type)) + "/"
                                                  + From_Utf8(g_mime_content_type_get_media_subtype(type));
            QString suffix = QMimeDatabase().mimeTypeForName(mime.toLower()).preferredSuffix();
            if (suffix.isEmpty())
                suffix = From_Utf8(g_mime_content_type_get_media_subtype(type));
            own = "attachment" + (suffix.isEmpty() ? QString() : "." + suffix);
        }
        Add_Attachment(Located(object, span, content_begin, own));
    }

    // An attached message whose headers the parser took for its part's own,
    // as when a digest's part starts with them.
    static bool Message_Without_Headers(GMimeObject* object)
    {
        if (!GMIME_IS_MESSAGE_PART(object))
            return false;
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        return !inner || g_mime_header_list_get_count(g_mime_object_get_header_list(GMIME_OBJECT(inner))) == 0;
    }

    Part Located(GMimeObject* object, Span span, qsizetype content_begin, const QString& name) const
    {
        Part part{object, name};
        if (!span.Known())
            return part;
        part.raw_begin = content_begin;
        part.raw_end = span.end;
        if (const char* encoding = g_mime_object_get_header(object, "Content-Transfer-Encoding"))
            part.encoding = g_mime_content_encoding_from_string(QByteArray(encoding).trimmed().constData());
        return part;
    }

    QString Text(const Part& part, const QByteArray& charset) const
    {
        GMimeDataWrapper* content = part.Content(*data);
        const QString read = Text_Of(content, charset);
        if (content)
            g_object_unref(content);
        return read;
    }

    // Whether the attachment at hand is beyond the limit: then it is counted,
    // before any name is made for it.
    bool Left_Out()
    {
        if (attachments.size() < Attachment_Limit)
            return false;
        ++attachments_left_out;
        return true;
    }

    void Add_Attachment(Part part)
    {
        part.name = Safe_Attachment_Name(part.name);
        attachments << part;
    }

    bool Unreadable_Type(GMimeObject* object, QByteArray* charset) const
    {
        if (unreadable_types.isEmpty())
            return false;
        GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(object), "Content-Type");
        if (!header || !unreadable_types.contains(g_mime_header_get_offset(header)))
            return false;
        *charset = Named_Charset(header, options);
        return true;
    }
};

void On_Parser_Warning(gint64 offset, GMimeParserWarning code, const gchar*, gpointer data)
{
    auto* walk = static_cast<Walk_State*>(data);
    if (code == GMIME_WARN_TRUNCATED_MESSAGE)
        walk->truncated = true;
    else if (code == GMIME_WARN_INVALID_CONTENT_TYPE)
        walk->unreadable_types.insert(offset);
}

// Writes the decoded content of one part to target; what went wrong, or
// empty. Nothing of a failed copy is left.
QString Write_Part(const Walk_State::Part& part, const QByteArray& data, const QString& target)
{
    GError* error = nullptr;
    // The folder is private; the file gets the user's usual mode, which the
    // stored copy and any copy the user saves keep. A stream over a FILE:
    // its flush does not sync the disk, as a file descriptor's does, once
    // for every attachment (a temporary copy needs no sync).
    GMimeStream* out = g_mime_stream_file_open(QFile::encodeName(target).constData(), "wb", &error);
    if (!out) {
        const QString why = error ? From_Utf8(error->message) : QString();
        if (error)
            g_error_free(error);
        return "Cannot write " + target + ": " + why;
    }
    gssize written = 0;
    int failure = 0;
    if (part.raw_begin < 0 && GMIME_IS_MESSAGE_PART(part.object)) {
        GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(part.object));
        written = inner ? g_mime_object_write_to_stream(GMIME_OBJECT(inner), nullptr, out) : 0;
    } else if (GMimeDataWrapper* content = part.Content(data)) {
        written = g_mime_data_wrapper_write_to_stream(content, out);
        g_object_unref(content);
    }
    if (written < 0)
        failure = errno;
    if (g_mime_stream_flush(out) != 0 && !failure)
        failure = errno;
    if (g_mime_stream_close(out) != 0 && !failure)
        failure = errno;
    g_object_unref(out);
    if (written < 0 || failure) {
        QFile::remove(target);
        return "Cannot write " + target + ": " + QString::fromLocal8Bit(strerror(failure ? failure : EIO));
    }
    return QString();
}

// A sender with a name and an empty address ("Mail Delivery System <>"):
// the name, read as the header gives it.
QString Name_Without_Address(GMimeMessage* message, GMimeParserOptions* options)
{
    GMimeHeader* header = g_mime_header_list_get_header(g_mime_object_get_header_list(GMIME_OBJECT(message)), "From");
    if (!header)
        return QString();
    QByteArray value = g_mime_header_get_raw_value(header);
    const qsizetype open = value.indexOf('<');
    qsizetype close = open + 1;
    while (open >= 0 && close < value.size() && (value.at(close) == ' ' || value.at(close) == '\t'))
        ++close;
    if (open < 0 || close >= value.size() || value.at(close) != '>')
        return QString();
    // An address stands in for the empty one, so the name reads as any sender's.
    value.replace(open, close - open + 1, "<empty@address.invalid>");
    QString name;
    if (InternetAddressList* list = internet_address_list_parse(options, value.constData())) {
        if (internet_address_list_length(list) > 0)
            name = From_Utf8(internet_address_get_name(internet_address_list_get_address(list, 0))).trimmed();
        g_object_unref(list);
    }
    return name;
}

} // namespace

Mail_Content Parse_Mail_File(const QString& Path, const QString& Unique_Name, const QString& Attachment_Prefix)
{
    QFile in(Path);
    if (!in.open(QIODevice::ReadOnly))
        throw MAPI_Error("The message " + Unique_Name + " cannot be read: " + in.errorString());
    QByteArray content = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw MAPI_Error("The message " + Unique_Name + " cannot be read: " + in.errorString());
    in.close();

    Mail_Content mail;
    mail.Path = Path;
    mail.Subject = mail.Name = QString("");
    const Header_Block block = Scan_Header_Block(content);
    if (block.stray >= 0 && !block.fields) {
        // No header block at all: the whole file is the text.
        mail.Address = QString("");
        mail.Text = Crlf_Lines(Decode_Unlabelled(content)).remove(QChar(0));
        mail.Has_Headers = false;
        return mail;
    }
    if (block.stray >= 0) {
        // The header block ends where a line is no header field: that line begins the body.
        const bool crlf = block.stray >= 2 && content.at(block.stray - 2) == '\r';
        content.insert(block.stray, crlf ? "\r\n" : "\n");
    }

    Init_GMime();
    Walk_State walk;
    walk.data = &content;
    GMimeParserOptions* options = g_mime_parser_options_new();
    walk.options = options;
    g_mime_parser_options_set_warning_callback(options, On_Parser_Warning, &walk);
    GMimeStream* stream = g_mime_stream_mem_new_with_buffer(content.constData(), content.size());
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, options);
    g_object_unref(parser);
    g_object_unref(stream);
    // The options stay until the message is gone: its headers refer to them.
    const auto release = [&] {
        if (message)
            g_object_unref(message);
        g_mime_parser_options_free(options);
    };
    if (!message) {
        release();
        mail.Address = QString("");
        mail.Text = Crlf_Lines(Decode_Unlabelled(content)).remove(QChar(0));
        mail.Has_Headers = false;
        return mail;
    }

    try {
        // Content-* fields belong to the body's part, not to the message's list.
        mail.Has_Headers = block.fields
            || g_mime_header_list_get_count(g_mime_object_get_header_list(GMIME_OBJECT(message))) > 0;
        mail.Subject = From_Utf8(g_mime_message_get_subject(message));
        if (const char* from = g_mime_object_get_header(GMIME_OBJECT(message), "From"))
            mail.From_Header = QString::fromUtf8(from).trimmed();
        InternetAddressList* from = g_mime_message_get_from(message);
        InternetAddress* sender = nullptr;
        if (from && internet_address_list_length(from) > 0)
            sender = internet_address_list_get_address(from, 0);
        if (sender && INTERNET_ADDRESS_IS_GROUP(sender)) {
            InternetAddressList* members = internet_address_group_get_members(INTERNET_ADDRESS_GROUP(sender));
            sender = (members && internet_address_list_length(members) > 0)
                ? internet_address_list_get_address(members, 0) : nullptr;
        }
        if (sender && INTERNET_ADDRESS_IS_MAILBOX(sender)) {
            mail.Address = From_Utf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(sender))).trimmed();
            mail.Name = From_Utf8(internet_address_get_name(sender)).trimmed();
        } else if (!mail.From_Header.isEmpty()) {
            mail.Name = Name_Without_Address(message, options);
        }
        if (mail.Address.isNull())
            mail.Address = QString("");
        if (mail.Name.isEmpty())
            mail.Name = mail.Address;
        if (GDateTime* sent = g_mime_message_get_date(message))
            mail.Date = QDateTime::fromSecsSinceEpoch(g_date_time_to_unix(sent)).toLocalTime();
        GMimeObject* body = g_mime_message_get_mime_part(message);
        // The body's header block is the message's.
        const Span whole_file{0, content.size()};
        const qsizetype body_begin = Content_Start(content, whole_file, false);
        if (body)
            walk.Walk(body, whole_file, body_begin);
        // A multipart whose boundary never comes holds its whole text as the prologue.
        if (!walk.have_plain && !walk.have_html && body && GMIME_IS_MULTIPART(body)) {
            if (g_mime_multipart_get_count(GMIME_MULTIPART(body)) == 0)
                walk.text = Decode_Unlabelled(content.sliced(body_begin));
            else
                walk.text = From_Utf8(g_mime_multipart_get_prologue(GMIME_MULTIPART(body)));
            walk.have_plain = true;
        }
        mail.Text = Crlf_Lines(walk.have_plain ? walk.text : Html_To_Text(walk.html_text));
        mail.Text.remove(QChar(0));
        mail.Attachments_Left_Out = walk.attachments_left_out;

        for (int index = 0; index < walk.attachments.size(); ++index) {
            const Walk_State::Part& part = walk.attachments.at(index);
            const QString folder = Attachment_Prefix + "-" + QString::number(index);
            Mail_Attachment attachment;
            attachment.Name = part.name;
            attachment.Written = folder + "/" + part.name;
            // The part the file ended in: what came of it is all there is.
            attachment.Truncated = walk.truncated && part.object == walk.last_leaf;
            if (!QDir().mkpath(folder))
                attachment.Error = "Cannot make the folder " + folder + ".";
            else
                attachment.Error = Write_Part(part, content, attachment.Written);
            mail.Attachments << attachment;
        }
    } catch (...) {
        release();
        throw;
    }
    release();
    return mail;
}

QString Crlf_Lines(QStringView text)
{
    // In one pass: a message may be megabytes of lines.
    QString lines("");
    lines.reserve(text.size() + text.size() / 16 + 2);
    qsizetype from = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar c = text.at(at);
        if (c != u'\r' && c != u'\n')
            continue;
        lines += text.sliced(from, at - from);
        lines += u"\r\n";
        if (c == u'\r' && at + 1 < text.size() && text.at(at + 1) == u'\n')
            ++at;
        from = at + 1;
    }
    lines += text.sliced(from);
    return lines;
}
