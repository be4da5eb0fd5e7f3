#include "core/Field_Rules.h"

#include <cmath>

#include "core/Shared_Routines.h"

Email_Field_Label Email_Field_Label_Table[Email_Field_Label_Count];

namespace {

// The rules count characters from 1, as the filter editor shows them; 0 means
// "not found". Positions are full width, so long messages are searched whole.
using Pos = qsizetype;

const QChar CR = QChar(13);
const QChar LF = QChar(10);

bool Null_Or_Empty(const QVariant& value)
{
    return Is_Null(value) || value.toString().isEmpty();
}

// The text a search routine works on: the given text followed by CR LF,
// every scan ending at a CR at the latest. The text is not copied: a lead
// e-mail may be megabytes long, and each rule searches it anew.
class Search_Text {
public:
    explicit Search_Text(const QVariant& text)
        : text_(Null_To_Empty(text))
    {
    }

    Pos size() const { return text_.size() + 2; }

    // Character i (1-based); a NUL beyond the text, which ends every scan.
    QChar At(Pos i) const
    {
        if (i >= 1 && i <= text_.size())
            return text_.at(i - 1);
        if (i == text_.size() + 1)
            return CR;
        if (i == text_.size() + 2)
            return LF;
        return QChar();
    }

    // Position of what searched from start (1-based); an empty text is found
    // at the start itself.
    Pos Find(Pos start, const QString& what) const
    {
        if (start < 1)
            start = 1;
        if (start > size())
            return 0;
        if (what.isEmpty())
            return start;
        const Pos at = text_.indexOf(what, start - 1, Qt::CaseSensitive);
        if (at >= 0)
            return at + 1;
        // A match that takes in the closing CR LF begins among the text's last characters.
        const Pos from = qMax(start - 1, text_.size() - what.size() + 1);   // 0-based
        const Pos tail_start = qMin(from, text_.size());
        const QString tail = text_.mid(tail_start) + "\r\n";
        const Pos in_tail = tail.indexOf(what, from - tail_start, Qt::CaseSensitive);
        return in_tail < 0 ? 0 : tail_start + in_tail + 1;
    }

    // length characters from start (1-based); a length below 1 gives nothing.
    QString Mid(Pos start, Pos length) const
    {
        if (start < 1 || start > size() || length < 1)
            return QString("");
        const Pos end = qMin(start - 1 + length, size());   // 0-based, past the last
        QString part = text_.mid(start - 1, qMin(end, text_.size()) - (start - 1));
        for (Pos i = qMax(start - 1, text_.size()); i < end; ++i)
            part += At(i + 1);
        return part;
    }

    // Whether the characters from start up to before end are blanks and one CR.
    bool Blank_Line(Pos start, Pos end) const
    {
        Pos first = start;
        Pos last = end - 1;
        while (first <= last && At(first) == QChar(' '))
            ++first;
        while (last >= first && At(last) == QChar(' '))
            --last;
        return first == last && At(first) == CR;
    }

private:
    QString text_;   // shares the caller's
};

// Position of what in text searched from start (1-based); an empty text is
// found at the start itself.
Pos In_Str(Pos start, const QString& t, const QString& what)
{
    if (start < 1)
        start = 1;
    if (start > t.size())
        return 0;
    if (what.isEmpty())
        return start;
    const Pos at = t.indexOf(what, start - 1, Qt::CaseSensitive);
    return at < 0 ? 0 : at + 1;
}

// length characters from start (1-based); a length below 1 gives nothing.
QString Mid(const QString& t, Pos start, Pos length)
{
    if (start < 1 || start > t.size() || length < 1)
        return QString("");
    return t.mid(start - 1, length);
}

// From start to the end.
QString Mid(const QString& t, Pos start)
{
    return Mid(t, start, t.size());
}

// Removes leading and trailing blanks, nothing else.
QString Trim(const QString& text)
{
    Pos first = 0;
    Pos last = text.size();
    while (first < last && text.at(first) == QChar(' '))
        ++first;
    while (last > first && text.at(last - 1) == QChar(' '))
        --last;
    return text.mid(first, last - first);
}

// Where the label stands: searched after the first after-label when there is
// one, else from the top; 0 when the label is null or not found.
Pos Find_Label(const Search_Text& t, const QVariant& Label, const QVariant& After_Label)
{
    const Pos anchor = Null_Or_Empty(After_Label) ? 0 : t.Find(1, After_Label.toString());
    if (Is_Null(Label))
        return 0;
    return t.Find(anchor > 0 ? anchor + 1 : 1, Label.toString());
}

} // namespace

const Email_Field_Label_Row Email_Field_Label_Rows[Email_Field_Label_Count] = {
    {"Firstname", "FirstName"},
    {"Lastname", "LastName"},
    {"Address", "Address"},
    {"City", "City"},
    {"State", "State"},
    {"Zip", "Zipcode"},
    {"Email", "Email"},
    {"Home Phone", "Homephone"},
    {"Work Phone", "Workphone"},
    {"Company", "Company"},
    {"Product", "Product"},
    {"Notes", "Notes"},
    {"Date Received", "Contact_Received_Date"},
    {"Title", "Contact_Title"},
    {"Relationship", "Contact_Relationship"},
    {"Best Time to Call", "Best_Time_To_Contact"},
    {"Options", "Options"},
    {"City, State", ""},
    {"State Zip", ""},
    {"City, State Zip", ""},
    {"Name", ""},
    {"Mr/Mrs Name", ""},
    {"Cell Phone", "Cellphone"},
    {"Referred By", "Referred_By"},
    {"", ""},
};

void Init_Email_Field_Names()
{
    for (int i = 0; i < Email_Field_Label_Count; ++i)
        Email_Field_Label_Table[i] = {QString(Email_Field_Label_Rows[i].Label),
                                      QString(Email_Field_Label_Rows[i].Field_Name)};
}

QString Label_Search_Value(const QVariant& Text, const QVariant& Label, const QVariant& After_Label,
                           const QVariant& End_Label)
{
    const Search_Text t(Text);
    const Pos pos = Find_Label(t, Label, After_Label);
    if (pos == 0)
        return QString("");
    const QString label = Label.toString();

    // Skip blanks, control characters and everything above "z".
    Pos i = pos + label.size() - 1;
    QChar c;
    do {
        ++i;
        if (i > t.size())
            return QString("");
        c = t.At(i);
    } while ((c < QChar('!') || c > QChar('z')) && c != CR);
    if (c == CR)
        return QString("");

    const Pos start = i;
    const Pos e = Null_Or_Empty(End_Label) ? t.Find(start, QString(CR)) : t.Find(start + 1, End_Label.toString());
    const QString value = e == 0 ? QString("") : Trim(t.Mid(start, e - start));
    return Trim(Replace_All(value, "\r\n", QString(" ")));
}

QString Label_Search_Word(int /*Word_Number*/, const QVariant& Text, const QVariant& Label,
                          const QVariant& After_Label, const QVariant& /*End_Label*/,
                          const QString& Separator, int N)
{
    const Search_Text t(Text);
    // No after-label searches from the top, so a label that opens the text is found.
    const Pos pos = Find_Label(t, Label, After_Label);
    if (pos == 0)
        return QString("");
    const QString label = Label.toString();

    // Every scan stops at the CR that ends the value's line; running off the
    // text (a label that ends with the text) finds nothing.
    auto next = [&t](Pos& at, QChar& c) {
        ++at;
        c = t.At(at);
        return at <= t.size();
    };

    Pos i = pos + label.size();
    QChar c;
    do {
        if (!next(i, c))
            return QString("");
    } while ((c < QChar('0') || c > QChar('z')) && c != CR);
    if (c == CR)
        return QString("");

    Pos j = i;
    do {
        if (!next(j, c))
            return QString("");
    } while (QString(c) != Separator && c != CR);
    if (c == CR)
        return QString("");

    for (int word = 0; word < N; ++word) {
        do {
            if (!next(j, c))
                return QString("");
        } while (c != QChar(' ') && c != CR);
        if (c == CR)
            return QString("");
    }

    Pos k = j;
    do {
        if (!next(k, c))
            return QString("");
    } while (c != QChar(' ') && c != CR);
    return Trim(t.Mid(j, k - j));
}

QString Line_Instance_Search_Value(const QVariant& Text, const QVariant& Label,
                                   const QVariant& Instance)
{
    if (Is_Null(Text) || Is_Null(Instance))
        return QString("");
    // Instances count from 1; anything else names no line.
    bool number = false;
    const double value = Trim(Instance.toString()).toDouble(&number);
    if (!number || value < 1 || value != std::floor(value) || value > 1e9)
        return QString("");
    const qint64 instance = qint64(value);

    const Search_Text t(Text);
    Pos pos = 1;
    if (!Null_Or_Empty(Label)) {
        const Pos p = t.Find(1, Label.toString());
        if (p > 0) {
            const Pos q = t.Find(p, QString(LF));
            pos = q > 0 ? q + 1 : 1;
        }
    }

    qint64 count = 0;
    Pos lf = 0;
    for (;;) {
        if (count == instance)
            return Trim(t.Mid(pos, lf - 1 - pos));
        lf = t.Find(pos, QString(LF));
        if (lf == 0)
            return QString("");
        // The line with its CR, blanks aside.
        if (t.Blank_Line(pos, lf)) {
            pos = lf + 1;
            if (pos > t.size())
                return QString("");
            continue;
        }
        ++count;
        if (count < instance)
            pos = lf + 1;
    }
}

QString Get_First_Word(QString& Text)
{
    Text = Trim(Text);
    const Pos p = In_Str(1, Text, " ");
    if (p > 0)
        return Trim(Text.left(p));
    return Text;
}

QString Get_After_First_Word(QString& Text)
{
    Text = Trim(Text);
    const Pos p = In_Str(1, Text, " ");
    if (p >= 1)
        return Trim(Mid(Text, p));
    return QString("");
}

QString Get_Second_Word(QString& Text)
{
    Text = Trim(Text);
    const Pos p1 = In_Str(1, Text, " ");
    if (p1 == 0)
        return QString("");
    const Pos p2 = In_Str(p1 + 1, Text, " ");
    if (p2 > 0)
        return Trim(Mid(Text, p1, p2 - p1));
    return Trim(Mid(Text, p1 + 1));
}

QString Get_Third_Word(QString& Text)
{
    Text = Trim(Text);
    const Pos p1 = In_Str(1, Text, " ");
    const Pos p2 = p1 > 0 ? In_Str(p1 + 1, Text, " ") : 0;
    if (p2 == 0)
        return QString("");
    const Pos p3 = In_Str(p2 + 1, Text, " ");
    if (p3 > 0)
        return Trim(Mid(Text, p2, p3 - p2));
    return Trim(Mid(Text, p2 + 1));
}

QVariant Blank_To_Zero(const QVariant& Value)
{
    if (!Is_Null(Value) && Value.typeId() == QMetaType::QString && Value.toString().isEmpty())
        return QVariant(0);
    return Value;
}
