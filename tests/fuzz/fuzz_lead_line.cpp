// libFuzzer target: any bytes as a lead file (decoded, checked for being
// text, split into records by each delimiter and line end), as field
// positions, and as the text and labels of e-mail import filter rules. It
// looks for crashes and undefined behaviour, and compares what it can with a
// reading of its own: the records of a text without quotes are its lines cut
// at the delimiter, those of a text quoted as RFC 4180 has it are what that
// grammar gives, a line of more than 40 fields is refused, and the lines
// the records are read from follow one another to the last; the word
// routines give the words between single blanks; the values the rules find
// stand in the text.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>

#include "core/Field_Rules.h"
#include "leadimport/Lead_Line.h"
#include "tests/fuzz/Fuzz_Require.h"

namespace {

// The length of a line end at the position, as the file's line ends have it; 0 for none.
qsizetype Line_End(const QString& text, qsizetype at, Line_Ends ends)
{
    if (at >= text.size())
        return 0;
    const bool lf_follows = at + 1 < text.size() && text.at(at + 1) == '\n';
    if (text.at(at) == '\r' && (ends == Line_Ends::Carriage_Return || lf_follows || at + 1 == text.size()))
        return lf_follows ? 2 : 1;
    return ends == Line_Ends::Line_Feed && text.at(at) == '\n' ? 1 : 0;
}

bool Delimiter_At(const QString& text, qsizetype at, const QString& delimiter)
{
    return !delimiter.isEmpty() && QStringView(text).sliced(at).startsWith(delimiter);
}

// The records of the text as RFC 4180 reads them, one blank before an
// unquoted field dropped. Nothing when the text is no such file: a quote
// inside an unquoted field, text after a closing quote, a quote never closed.
std::optional<QList<QStringList>> Reference_Records(const QString& text, const QString& delimiter, Line_Ends ends)
{
    QList<QStringList> records;
    qsizetype at = 0;
    while (at < text.size()) {
        QStringList record;
        for (;;) {
            QString field;
            if (at < text.size() && text.at(at) == '"') {
                for (++at;; ++at) {
                    if (at == text.size())
                        return std::nullopt;
                    if (text.at(at) != '"')
                        field += text.at(at);
                    else if (at + 1 < text.size() && text.at(at + 1) == '"')
                        field += text.at(at++);
                    else
                        break;
                }
                ++at;
                if (at < text.size() && !Line_End(text, at, ends) && !Delimiter_At(text, at, delimiter))
                    return std::nullopt;
            } else {
                while (at < text.size() && !Line_End(text, at, ends) && !Delimiter_At(text, at, delimiter)) {
                    if (text.at(at) == '"')
                        return std::nullopt;
                    field += text.at(at++);
                }
                if (field.startsWith(' '))
                    field.remove(0, 1);
            }
            record << field;
            if (Delimiter_At(text, at, delimiter)) {
                at += delimiter.size();
                continue;
            }
            at += Line_End(text, at, ends);
            break;
        }
        records << record;
    }
    return records;
}

// Removes blanks at either end, as the word routines trim.
QString Strip_Blanks(const QString& text)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == ' ')
        ++first;
    while (last > first && text.at(last - 1) == ' ')
        --last;
    return text.mid(first, last - first);
}

// The search routines of a rule read as plainly as they are written down:
// the text with CR LF put after it, searched and cut as a whole, the line
// breaks of a value replaced one by one. The routines themselves do not
// copy the text; what they find must not differ.
namespace reference {

using Pos = qsizetype;

QString Text_Of(const QVariant& value)
{
    return value.isNull() || value.toString().isNull() ? QString("") : value.toString();
}

bool Null(const QVariant& value)
{
    return !value.isValid() || value.isNull() || value.toString().isNull();
}

Pos In_Str(Pos start, const QString& t, const QString& what)
{
    start = qMax<Pos>(start, 1);
    if (start > t.size())
        return 0;
    if (what.isEmpty())
        return start;
    const Pos at = t.indexOf(what, start - 1);
    return at < 0 ? 0 : at + 1;
}

QChar At(const QString& t, Pos i)
{
    return i >= 1 && i <= t.size() ? t.at(i - 1) : QChar();
}

QString Mid(const QString& t, Pos start, Pos length)
{
    return start < 1 || start > t.size() || length < 1 ? QString("") : t.mid(start - 1, length);
}

QString Replace_Breaks(QString value)
{
    for (Pos at = value.indexOf("\r\n"); at >= 0; at = value.indexOf("\r\n", at + 1))
        value.replace(at, 2, " ");
    return value;
}

Pos Label_At(const QString& t, const QVariant& label, const QVariant& after)
{
    const Pos anchor = Null(after) || Text_Of(after).isEmpty() ? 0 : In_Str(1, t, Text_Of(after));
    return Null(label) ? 0 : In_Str(anchor > 0 ? anchor + 1 : 1, t, Text_Of(label));
}

QString Value(const QVariant& text, const QVariant& label, const QVariant& after, const QVariant& end)
{
    const QString t = Text_Of(text) + "\r\n";
    const Pos pos = Label_At(t, label, after);
    if (pos == 0)
        return "";
    Pos i = pos + Text_Of(label).size() - 1;
    QChar c;
    do {
        if (++i > t.size())
            return "";
        c = At(t, i);
    } while ((c < '!' || c > 'z') && c != '\r');
    if (c == '\r')
        return "";
    const Pos e = Null(end) || Text_Of(end).isEmpty() ? In_Str(i, t, "\r") : In_Str(i + 1, t, Text_Of(end));
    return Strip_Blanks(Replace_Breaks(e == 0 ? QString("") : Strip_Blanks(Mid(t, i, e - i))));
}

QString Word(const QVariant& text, const QVariant& label, const QVariant& after, const QString& separator, int n)
{
    const QString t = Text_Of(text) + "\r\n";
    const Pos pos = Label_At(t, label, after);
    if (pos == 0)
        return "";
    // Each scan: on to the next character while go_on holds; nothing at a CR or past the end.
    bool ok = true;
    const auto scan = [&](Pos& at, const std::function<bool(QChar)>& go_on) {
        QChar c;
        do {
            c = At(t, ++at);
            if (at > t.size()) {
                ok = false;
                return;
            }
        } while (go_on(c) && c != '\r');
        ok = c != '\r';
    };
    Pos i = pos + Text_Of(label).size();
    scan(i, [](QChar c) { return c < '0' || c > 'z'; });
    if (!ok)
        return "";
    Pos j = i;
    scan(j, [&](QChar c) { return QString(c) != separator; });
    for (int word = 0; ok && word < n; ++word)
        scan(j, [](QChar c) { return c != ' '; });
    if (!ok)
        return "";
    Pos k = j;
    scan(k, [](QChar c) { return c != ' '; });
    if (k > t.size())
        return "";
    return Strip_Blanks(Mid(t, j, k - j));
}

QString Line(const QVariant& text, const QVariant& label, const QVariant& instance_value)
{
    if (Null(text) || Null(instance_value))
        return "";
    bool number = false;
    const double wanted = Strip_Blanks(instance_value.toString()).toDouble(&number);
    if (!number || wanted < 1 || wanted != std::floor(wanted) || wanted > 1e9)
        return "";
    const QString t = Text_Of(text) + "\r\n";
    Pos pos = 1;
    if (!Null(label) && !Text_Of(label).isEmpty()) {
        const Pos p = In_Str(1, t, Text_Of(label));
        if (p > 0) {
            const Pos q = In_Str(p, t, "\n");
            pos = q > 0 ? q + 1 : 1;
        }
    }
    // The non-empty lines from pos on, in turn.
    qint64 count = 0;
    for (;;) {
        const Pos lf = In_Str(pos, t, "\n");
        if (lf == 0)
            return "";
        if (Strip_Blanks(Mid(t, pos, lf - pos)) == "\r") {
            pos = lf + 1;
            if (pos > t.size())
                return "";
            continue;
        }
        if (++count == qint64(wanted))
            return Strip_Blanks(Mid(t, pos, lf - 1 - pos));
        pos = lf + 1;
    }
}

} // namespace reference

void Check_Records(const QString& text, const QString& delimiter, Line_Ends ends)
{
    // Without quotes the grammar is a plain cut; with them it is compared where it holds.
    const std::optional<QList<QStringList>> reference = Reference_Records(text, delimiter, ends);
    if (!text.contains('"'))
        REQUIRE(reference.has_value());

    Line_Fields fields;
    Lead_Records records(text, delimiter, ends);
    qsizetype count = 0;
    int last_line = 0;
    bool refused = false;
    while (!records.At_End()) {
        const bool split = records.Next(fields);
        for (int i = 0; i < Lead_Max_Fields; ++i)
            REQUIRE(!fields[i].isNull() && fields[i].size() <= text.size());
        // A record begins on the line after the one the record before ended on.
        REQUIRE(records.First_Line() == last_line + 1 && records.Last_Line() >= records.First_Line());
        last_line = records.Last_Line();
        refused = !split;
        // Every record takes at least one character.
        REQUIRE(++count <= text.size());
        if (reference) {
            REQUIRE(count <= reference->size());
            const QStringList& expected = reference->at(count - 1);
            REQUIRE(split == (expected.size() <= Lead_Max_Fields));
            if (!split)
                break;
            for (int i = 0; i < Lead_Max_Fields; ++i)
                REQUIRE(fields[i] == (i < expected.size() ? expected.at(i) : QString()));
        }
        if (!split)
            break;
    }
    // No record lost before the end, unless a refused one ended the reading.
    if (reference && std::none_of(reference->begin(), reference->end(),
                                  [](const QStringList& record) { return record.size() > Lead_Max_Fields; }))
        REQUIRE(count == reference->size());
    // Read to its end, the records end on the text's last line.
    if (!refused) {
        int lines = 0;
        qsizetype at = 0;
        for (qsizetype end = 0; at < text.size(); at += qMax<qsizetype>(end, 1)) {
            end = Line_End(text, at, ends);
            lines += end > 0 ? 1 : 0;
            if (end > 0 && at + end == text.size())
                --lines;   // the last line's end opens no line after it
        }
        REQUIRE(last_line == (text.isEmpty() ? 0 : lines + 1));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = Decode_Lead_File(bytes);
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && uchar(c) < 0x80;
    if (ascii)
        REQUIRE(text == QString::fromLatin1(bytes));
    const QString reason = Not_Text_Reason(text);
    if (text.contains(QChar(0)))
        REQUIRE(!reason.isEmpty());
    bool printable = true;
    for (const QChar c : text)
        printable = printable && ((c >= ' ' && c < QChar(0x7F)) || c == '\t' || c == '\r' || c == '\n');
    if (printable)
        REQUIRE(reason.isEmpty());

    for (const char* delimiter : {",", "\t", ""})
        for (const Line_Ends ends : {Line_Ends::Carriage_Return, Line_Ends::Line_Feed})
            Check_Records(text, QString::fromLatin1(delimiter), ends);

    if (size >= sizeof(double)) {
        double number = 0;
        memcpy(&number, data, sizeof number);
        const int position = Whole_Position(QVariant(number));
        REQUIRE(position >= 0 && position <= Lead_Max_Fields);
        if (number >= 1 && number <= Lead_Max_Fields && number == std::floor(number))
            REQUIRE(position == int(number));
    }
    REQUIRE(Whole_Position(QVariant(text)) <= Lead_Max_Fields);

    // The first line as the labels of a rule, the rest as the lead's text.
    const qsizetype cut = text.indexOf('\n');
    const QString head = cut < 0 ? text.left(12) : text.left(cut);
    const QString body = cut < 0 ? text : text.mid(cut + 1);
    const QString label = head.left(head.size() / 2);
    const QString after = head.mid(head.size() / 2, 2);
    const QString end = head.mid(head.size() / 2 + 2);
    // A value starts at a character from "!" to "z"; without an end label it stays on its line.
    const QString value = Label_Search_Value(body, label, after, end);
    REQUIRE(value.isEmpty() || (value.at(0) >= '!' && value.at(0) <= 'z'));
    const QString on_line = Label_Search_Value(body, label, QVariant(), QVariant());
    REQUIRE(on_line.isEmpty()
            || (on_line.at(0) >= '!' && on_line.at(0) <= 'z' && !on_line.contains('\r') && body.contains(on_line)
                && body.contains(label)));
    for (int n = 0; n < 4; ++n) {
        for (const QString& word : {Label_Search_Word(2, body, label, after, end, ",", n),
                                    Label_Search_Word(3, body, label, QVariant(), QVariant(), " ", n)})
            REQUIRE(word.isEmpty() || (body.contains(word) && !word.contains(' ') && !word.contains('\r')));
    }
    for (const QString& line : {Line_Instance_Search_Value(body, label, QString::number(size % 7)),
                                Line_Instance_Search_Value(body, label, end)})
        REQUIRE(line.isEmpty() || (body.contains(line) && !line.contains('\n') && line == Strip_Blanks(line)));

    // As the plain reading finds: also labels that run into the CR LF after the text.
    const QString text_end = body.right(size % 3) + (size % 2 ? "\r" : "\r\n");
    for (const QVariant& l : {QVariant(label), QVariant(after), QVariant(end), QVariant(text_end), QVariant()})
        for (const QVariant& a : {QVariant(after), QVariant(text_end), QVariant(""), QVariant()})
            for (const QVariant& e : {QVariant(end), QVariant(text_end), QVariant(" "), QVariant()}) {
                REQUIRE(Label_Search_Value(body, l, a, e) == reference::Value(body, l, a, e));
                for (int n = 0; n < 3; ++n)
                    for (const char* separator : {",", " "})
                        REQUIRE(Label_Search_Word(2, body, l, a, e, separator, n)
                                == reference::Word(body, l, a, separator, n));
                REQUIRE(Line_Instance_Search_Value(body, l, e) == reference::Line(body, l, e));
                REQUIRE(Line_Instance_Search_Value(body, l, QString::number(size % 9))
                        == reference::Line(body, l, QString::number(size % 9)));
            }

    // The word routines: the words between single blanks of the trimmed text.
    for (const QString& source : {head, body.left(200)}) {
        const QString trimmed = Strip_Blanks(source);
        const QStringList words = trimmed.split(' ');
        const qsizetype blank = trimmed.indexOf(' ');
        QString in_place = source;
        REQUIRE(Get_First_Word(in_place) == words.at(0) && in_place == trimmed);
        in_place = source;
        REQUIRE(Get_After_First_Word(in_place) == (blank < 0 ? QString() : Strip_Blanks(trimmed.mid(blank + 1))));
        in_place = source;
        REQUIRE(Get_Second_Word(in_place) == words.value(1));
        in_place = source;
        REQUIRE(Get_Third_Word(in_place) == words.value(2));
    }
    return 0;
}
