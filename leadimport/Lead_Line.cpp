/*
 * Turns the bytes of a lead file into fields for the merge. Decode_Lead_File chooses the encoding,
 * and Not_Text_Reason refuses text that holds control characters. Lead_Records then cuts the text
 * into leads, one call of Next per lead, and Line_Ends_Of tells it which line end to honour. A
 * quoted field may hold the delimiter and line ends, and the line counters keep track of where
 * each lead starts and ends. Heading_Names tells a row of column names from a lead, and
 * Whole_Position turns a stored field position into 1 to Lead_Max_Fields, or 0.
 */
#include "leadimport/Lead_Line.h"

#include <QStringDecoder>
#include <cmath>

namespace {

// Control characters no text holds; tab, line ends and form feed it may.
bool Is_Binary_Character(QChar c)
{
    const ushort u = c.unicode();
    // Below 0x20, only tab, LF, CR and form feed pass. Above it, DEL and the C1 range 0x80 to 0x9F
    // count as binary.
    if (u < 0x20)
        return u != '\t' && u != '\n' && u != '\r' && u != '\f';
    return u == 0x7F || (u >= 0x80 && u < 0xA0);
}

// A column name as it is compared: lower case, without blanks, "_" and "-".
QString Name_Key(const QString& text)
{
    QString key;
    key.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace() && c != u'_' && c != u'-')
            key += c.toLower();
    return key;
}

// Column names that spreadsheets of leads commonly carry, as compared.
bool Is_Usual_Heading(const QString& key)
{
    // Built once, on the first call, with each entry passed through Name_Key so it compares the
    // way the file's text does.
    static const QStringList usual = [] {
        QStringList keys;
        for (const char* name :
             {"first name", "first", "given name", "last name", "last", "surname", "name", "full name",
              "middle initial", "middle name", "e-mail", "email", "e-mail address", "email address", "address",
              "street", "city", "state", "zip", "zip code", "postal code", "phone", "phone number",
              "home phone", "work phone", "cell phone", "mobile", "notes", "company", "birthday"})
            keys << Name_Key(QString::fromLatin1(name));
        return keys;
    }();
    return usual.contains(key);
}

} // namespace

QString Source_Position_Caption(const QString& Position)
{
    // Returns empty text when no entry of Source_Position_Captions has that position.
    for (const Position_Caption& field : Source_Position_Captions)
        if (Position == QLatin1String(field.position))
            return QString::fromLatin1(field.caption);
    return QString();
}

QStringList Heading_Names(const Line_Fields& Fields, const QList<Mapped_Field>& Mapped, int Email_Position)
{
    const auto field = [&Fields](int position) {
        // Positions outside 1 to Lead_Max_Fields read as empty, so an e-mail position of 0 never
        // blocks the check.
        return position > 0 && position <= Lead_Max_Fields ? Fields[position - 1] : QString();
    };
    // A field holding "@" in the e-mail column is taken as a lead, not a heading.
    if (field(Email_Position).contains(u'@'))
        return {};
    QStringList names;
    QList<int> counted;
    for (const Mapped_Field& mapped : Mapped) {
        // A column read into two fields is one name.
        if (counted.contains(mapped.position))
            continue;
        const QString text = field(mapped.position);
        const QString key = Name_Key(text);
        if (key.isEmpty())
            continue;
        // A column matches when its text is the caption of the field it is mapped to, or a usual
        // name. For example, "First Name" under a caption "First_Name" matches on the key
        // "firstname".
        if (key == Name_Key(mapped.caption) || Is_Usual_Heading(key)) {
            counted << mapped.position;
            names << text.trimmed();
        }
    }
    // One match may be chance, such as a lead whose city is "State", so at least two distinct
    // columns are required.
    return names.size() >= 2 ? names : QStringList();
}

Line_Ends Line_Ends_Of(const QString& From_System)
{
    // Only these three spellings mean line feeds; any other value, the empty one included, means
    // carriage returns.
    return From_System == "Linux" || From_System == "UNIX" || From_System == "Unix" ? Line_Ends::Line_Feed
                                                                                   : Line_Ends::Carriage_Return;
}

Lead_Records::Lead_Records(const QString& Text, const QString& Delimiter, Line_Ends Ends)
    : text_(Text), delimiter_(Delimiter), ends_(Ends)
{
}

// The length of the line end at the position; 0 when none is there.
qsizetype Lead_Records::Line_End_At(qsizetype at) const
{
    const qsizetype size = text_.size();
    if (at >= size)
        return 0;
    const QChar c = text_.at(at);
    const bool lf_follows = at + 1 < size && text_.at(at + 1) == u'\n';
    if (ends_ == Line_Ends::Carriage_Return)
        return c == u'\r' ? (lf_follows ? 2 : 1) : 0;
    if (c == u'\n')
        return 1;
    // A CR LF file read by line feeds: the CR belongs to the line end, not to the data.
    if (c == u'\r' && (lf_follows || at + 1 == size))
        return lf_follows ? 2 : 1;
    return 0;
}

int Lead_Records::Line_Ends_In(qsizetype from, qsizetype to) const
{
    int count = 0;
    // A two-character end is stepped over at once, so CR LF counts as one line.
    for (qsizetype at = from; at < to;) {
        const qsizetype end = Line_End_At(at);
        count += end > 0 ? 1 : 0;
        at += qMax<qsizetype>(end, 1);
    }
    return count;
}

bool Lead_Records::Delimiter_At(qsizetype at) const
{
    return !delimiter_.isEmpty() && QStringView(text_).sliced(at).startsWith(delimiter_);
}

// The field whose opening quote stands at the position, when a closing quote
// ends it before a delimiter, a line end or the end of the text.
bool Lead_Records::Quoted_Field(qsizetype quote, QString& value, qsizetype& after) const
{
    value.clear();
    qsizetype from = quote + 1;
    for (;;) {
        const qsizetype next = text_.indexOf(u'"', from);
        if (next < 0)
            return false;
        // A doubled quote stands for one quote: the first is kept and the second skipped, so
        // "a""b" gives a"b.
        if (next + 1 < text_.size() && text_.at(next + 1) == u'"') {
            value += QStringView(text_).sliced(from, next + 1 - from);
            from = next + 2;
            continue;
        }
        value += QStringView(text_).sliced(from, next - from);
        after = next + 1;
        // A quote followed by other text is not a closing one. False makes Next read the field
        // unquoted from its start instead.
        return after == text_.size() || Line_End_At(after) > 0 || Delimiter_At(after);
    }
}

bool Lead_Records::Next(Line_Fields& fields)
{
    for (int i = 0; i < Lead_Max_Fields; ++i)
        fields[i] = QString("");
    int index = 0;
    // first_line_ and last_line_ bound the lines this lead spans, which the merge names when a
    // quoted field crossed line ends.
    first_line_ = line_;
    for (;;) {
        const qsizetype start = pos_;
        // One space is allowed before an opening quote, as in a, "b".
        const qsizetype quote = start < text_.size() && text_.at(start) == u' ' ? start + 1 : start;
        QString value;
        qsizetype after = 0;
        if (quote < text_.size() && text_.at(quote) == u'"' && Quoted_Field(quote, value, after)) {
            // Line ends inside the quoted field are counted into line_, so later leads keep their
            // true line numbers.
            line_ += Line_Ends_In(quote, after);
            pos_ = after;
        } else {
            qsizetype end = start;
            while (end < text_.size() && Line_End_At(end) == 0 && !Delimiter_At(end))
                ++end;
            pos_ = end;
            QStringView field = QStringView(text_).sliced(start, end - start);
            if (field.startsWith(u' '))
                field = field.mid(1);
            // A field quoted otherwise loses its quotes, and only its quotes.
            if (field.startsWith(u'"')) {
                field = field.mid(1);
                if (field.endsWith(u'"'))
                    field.chop(1);
            }
            value = field.toString();
        }
        // An empty value is stored as non-null empty text, like the cleared positions.
        fields[index] = value.isEmpty() ? QString("") : value;
        const bool more = Delimiter_At(pos_);
        const qsizetype line_end = more ? 0 : Line_End_At(pos_);
        pos_ += more ? delimiter_.size() : line_end;
        ++index;
        // Taken before the line end is counted, so it is the line on which this lead ends.
        last_line_ = line_;
        if (line_end > 0)
            ++line_;
        // The field past the limit is still stored, and false stops the read; the merge refuses
        // such a line.
        if (index == Lead_Max_Fields + 1)
            return false;
        // No delimiter follows, so the lead ended at a line end or at the end of the text. At the
        // very end, a call yields one empty field and true.
        if (!more)
            return true;
    }
}

QString Not_Text_Reason(const QString& text)
{
    bool binary = false;
    for (const QChar c : text) {
        // A NUL refuses the text at once; other control characters are only flagged and reported
        // after the whole scan.
        if (c.unicode() == 0)
            return "it holds NUL characters";
        binary = binary || Is_Binary_Character(c);
    }
    return binary ? QString("it holds binary data") : QString();
}

QString Decode_Lead_File(const QByteArray& bytes)
{
    // FF FE means little-endian and FE FF big-endian; the two mark bytes are not decoded.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return utf16(QByteArrayView(bytes).sliced(2));
    }
    const QByteArrayView data =
        bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(data);
        if (!utf8.hasError())
            return text;
    }
    // Reached only when the whole file is not valid UTF-8. Decoding line by line keeps the valid
    // UTF-8 lines of a mixed file.
    QStringDecoder western("windows-1252");
    QString text;
    text.reserve(data.size());
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = start;
        while (end < data.size() && data.at(end) != '\r' && data.at(end) != '\n')
            ++end;
        // Line ends are the same bytes in both.
        const QByteArrayView line = data.sliced(start, end - start);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(line);
        if (!utf8.hasError())
            text += decoded;
        else
            text += western.isValid() ? QString(western(line)) : QString::fromLatin1(line);
        if (end < data.size())
            text += QChar(data.at(end));
        start = end + 1;
    }
    return text;
}

int Whole_Position(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return 0;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Accepts numbers as values or as text. For example, "3" gives 3, 2.6 rounds to 3, while 0.4
    // and Lead_Max_Fields + 0.5 both give 0.
    if (!ok || !std::isfinite(number) || number < 0.5 || number >= Lead_Max_Fields + 0.5)
        return 0;
    return qRound(number);
}
