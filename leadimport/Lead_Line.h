#pragma once
// The text of a delimited lead file and its lines: decoding the file,
// refusing what is no text, splitting a line into its fields, and the field
// positions a source names. No database, no window: the file import uses
// these, and so does the fuzz target of tests/fuzz.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <array>

#include "leadimport/Lead_Import_State.h"

inline constexpr int Lead_Max_Fields = Lead_Import_State::Max_Fields;
// The fields of a line; field n is entry n - 1. Two spare entries, so the
// field that breaks the limit can still be stored.
using Line_Fields = std::array<QString, Lead_Max_Fields + 2>;

// How the lines of a lead file end.
enum class Line_Ends {
    Carriage_Return,   // CR or CR LF; a lone LF is a character of its line
    Line_Feed,         // LF or CR LF; a lone CR is a character of its line
};

// The line ends a source's From_System names: "Linux", "UNIX" and "Unix"
// line feeds, anything else carriage returns.
Line_Ends Line_Ends_Of(const QString& From_System);

// The records of a lead file's text, one after another, each split into its
// fields at the delimiter (none: the record is one field). A record is a
// line, but a field that begins with a double quote runs to its closing
// quote, across delimiters and line ends, and "" inside it is one quote, as
// spreadsheets save a cell. A field that is not quoted that way (no closing
// quote, or text after it) is cut at the delimiter as any other; one leading
// blank of a field goes, then a leading quote and a trailing one.
class Lead_Records {
public:
    Lead_Records(const QString& Text, const QString& Delimiter, Line_Ends Ends);

    bool At_End() const { return pos_ >= text_.size(); }

    // Splits the next record into Fields; false when it holds more than 40 fields.
    bool Next(Line_Fields& Fields);

private:
    qsizetype Line_End_At(qsizetype at) const;
    bool Delimiter_At(qsizetype at) const;
    bool Quoted_Field(qsizetype quote, QString& value, qsizetype& after) const;

    QString text_;
    QString delimiter_;
    Line_Ends ends_;
    qsizetype pos_ = 0;
};

// The file's text. A byte-order mark says UTF-16 or UTF-8; without one a file
// is UTF-8, and a line that is not is read in the Western Windows code page,
// so one stray byte garbles only its own line.
QString Decode_Lead_File(const QByteArray& Bytes);

// Why the decoded text is no lead file: NUL characters, or control
// characters other than tab, CR, LF and form feed. Empty when it is one,
// whatever its size.
QString Not_Text_Reason(const QString& Text);

// A field position as a whole number from 1 to 40; 0 (no column) for
// anything else: a null, a text, a fraction out of range, infinity, NaN.
int Whole_Position(const QVariant& Value);
