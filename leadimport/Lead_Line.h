#pragma once
// The text of a delimited lead file and its lines: decoding the file,
// refusing what is no text, splitting a line into its fields, and the field
// positions a source names. No database, no window: the file import uses
// these, and so does the fuzz target of tests/fuzz.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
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

    // The lines (1-based, by the line ends read) on which the record Next
    // split last begins and ends: apart when a quoted field runs over line ends.
    int First_Line() const { return first_line_; }
    int Last_Line() const { return last_line_; }

private:
    qsizetype Line_End_At(qsizetype at) const;
    int Line_Ends_In(qsizetype from, qsizetype to) const;
    bool Delimiter_At(qsizetype at) const;
    bool Quoted_Field(qsizetype quote, QString& value, qsizetype& after) const;

    QString text_;
    QString delimiter_;
    Line_Ends ends_;
    qsizetype pos_ = 0;
    int line_ = 1;   // the line pos_ is on
    int first_line_ = 0;
    int last_line_ = 0;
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

// A position column of a file import source and the caption the source
// editor shows for it.
struct Position_Caption {
    const char* position;
    const char* caption;
};

// The positions the source editor shows, in its order: its first column from
// Firstname to Birth Date, its second from Title on. The vehicle positions
// have no box and no caption.
inline constexpr Position_Caption Source_Position_Captions[] = {
    {"Firstname_Position", "Firstname"},     {"MiddleInitial_Position", "Middle Initial"},
    {"Lastname_Position", "Lastname"},       {"Company_Position", "Company"},
    {"Address_Position", "Address"},         {"City_Position", "City"},
    {"State_Position", "State"},             {"Zip_Position", "Zip Code"},
    {"Homephone_Position", "Homephone"},     {"Workphone_Position", "Work Phone"},
    {"Cellphone_Position", "Cell Phone"},    {"Email_Position", "E-Mail"},
    {"Bdate_Position", "Birth Date"},        {"Title_Position", "Title"},
    {"Relationship_Position", "Relationship"}, {"Time_To_Contact_Position", "Time to Contact"},
    {"Product_Position", "Product"},         {"Options_Position", "Product Details"},
    {"Referred_By_Position", "Referred By"},
};

// The caption of a position column; the empty text for one the editor does not show.
QString Source_Position_Caption(const QString& Position);

// A field of a line that a source reads: where it stands (1 to 40) and the
// caption of its position column (empty when the editor shows none).
struct Mapped_Field {
    int position = 0;
    QString caption;
};

// A spreadsheet saves its column names as the first line of the file. That
// line is a heading when its e-mail field holds no address and at least two
// of its mapped fields are column names: the caption of the field's own
// position, or a usual heading (first name, e-mail, city and the like),
// letter case, blanks, "_" and "-" aside. Returns those names as they stand
// in the line; empty for a line of a lead.
QStringList Heading_Names(const Line_Fields& Fields, const QList<Mapped_Field>& Mapped, int Email_Position);
