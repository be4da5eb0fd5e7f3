/*
 * Builds a report's HTML one body at a time: each Add_ call writes escaped text into the last
 * entry of bodies_, and Start_New_Page makes the next write open a new entry, so each entry is a
 * part that begins a page. A fields or table block stays open across calls, tracked by open_, and
 * any call that writes something else closes it first. Html joins the bodies into one document and
 * marks the first tag of each later body with a page break. Sections instead wraps each body in a
 * whole document with the shared head, and only the first of these carries the heading.
 */
#include "core/Report_Document.h"

namespace {

// The subset of CSS that the print layout (QTextDocument) understands: font
// sizes in points, spacing in pixels of 1/96 inch (it reads no points there).
const char* const Report_Style = R"(
h1 { font-size: 16pt; font-weight: bold; margin-top: 0px; margin-bottom: 2px; }
h2 { font-size: 13pt; font-weight: bold; margin-top: 16px; margin-bottom: 4px; }
h3 { font-size: 11pt; font-weight: bold; margin-top: 10px; margin-bottom: 2px; }
p.header { color: #444444; margin-top: 0px; margin-bottom: 10px; }
td.label { font-weight: bold; color: #333333; }
table.grid { border-collapse: collapse; border-color: #999999; margin-top: 6px; margin-bottom: 6px; }
table.grid th { background-color: #e6e6e6; font-weight: bold; text-align: left; }
)";

// Spliced by Html into the first tag of each body after the first; the leading space separates it
// from the tag name.
const char* const Page_Break = " style=\"page-break-before: always\"";

} // namespace

// Escapes first, so the <br> tags added after it are not escaped themselves; CR LF is replaced
// before lone CR and LF so it makes one break, e.g. "a\r\nb" gives "a<br>b", not two.
QString Report_Html_Text(const QString& Text)
{
    QString html = Text.toHtmlEscaped();
    html.replace("\r\n", "<br>");
    html.replace('\r', "<br>");
    html.replace('\n', "<br>");
    return html;
}

// bodies_ starts with one empty body, so bodies_.last() is valid from the first call on.
Report_Document::Report_Document(const QString& Title, const QString& Header_Line)
    : title_(Title)
    , header_line_(Header_Line)
    , bodies_{QString()}
{
}

// Closes the block first, so its </table> lands in the body it was opened in; the new body is only
// made by the next write through Body, so repeated calls, or a call with nothing after it, add no
// empty section.
void Report_Document::Start_New_Page()
{
    Close_Block();
    new_page_ = true;
}

QString& Report_Document::Body()
{
    if (new_page_) {
        new_page_ = false;
        bodies_ << QString();
    }
    return bodies_.last();
}

// Writes to bodies_.last() rather than through Body(), so a pending new page never gets a body
// that begins with a closing tag.
void Report_Document::Close_Block()
{
    if (open_ != Open_Block::None)
        bodies_.last() += "</table>\n";
    open_ = Open_Block::None;
}

void Report_Document::Add_Group_Heading(const QString& Heading)
{
    Close_Block();
    Body() += "<h2>" + Report_Html_Text(Heading) + "</h2>\n";
}

void Report_Document::Add_Subheading(const QString& Heading)
{
    Close_Block();
    Body() += "<h3>" + Report_Html_Text(Heading) + "</h3>\n";
}

// Only the first field of a run opens the table; the fields that follow append rows to
// bodies_.last(), the body that table was opened in.
void Report_Document::Add_Field(const QString& Label, const QString& Value)
{
    if (open_ != Open_Block::Fields) {
        Close_Block();
        Body() += "<table class=\"fields\" width=\"100%\" cellspacing=\"0\" cellpadding=\"2\">\n";
        open_ = Open_Block::Fields;
    }
    bodies_.last() += "<tr><td class=\"label\" width=\"25%\">" + Report_Html_Text(Label) + "</td><td>" +
                      Report_Html_Text(Value) + "</td></tr>\n";
}

// columns_ keeps the header count for padding short rows; with no headers there is no thead and
// columns_ is 0, so no row is padded.
void Report_Document::Add_Table(const QStringList& Column_Headers)
{
    Close_Block();
    QString& body = Body();
    body += "<table class=\"grid\" width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n";
    if (!Column_Headers.isEmpty()) {
        body += "<thead><tr>";
        for (const QString& header : Column_Headers)
            body += "<th>" + Report_Html_Text(header) + "</th>";
        body += "</tr></thead>\n";
    }
    open_ = Open_Block::Table;
    columns_ = int(Column_Headers.size());
}

// Without an open table, a headerless one is started first; cells beyond columns_ are written as
// given.
void Report_Document::Add_Table_Row(const QStringList& Cells)
{
    if (open_ != Open_Block::Table)
        Add_Table({});
    // An open table means no new page is pending, since Start_New_Page closes the block, so the
    // last body is the table's. With 4 headers and 2 cells, the padding loop adds 2 empty cells.
    QString& body = bodies_.last();
    body += "<tr>";
    for (const QString& cell : Cells)
        body += "<td>" + Report_Html_Text(cell) + "</td>";
    // A short row still fills the grid, so its borders close.
    for (qsizetype i = Cells.size(); i < columns_; ++i)
        body += "<td></td>";
    body += "</tr>\n";
}

void Report_Document::Add_Text(const QString& Text)
{
    Close_Block();
    Body() += "<p>" + Report_Html_Text(Text) + "</p>\n";
}

void Report_Document::Add_Rule()
{
    Close_Block();
    Body() += "<hr>\n";
}

// The style goes into every section's head, so each section laid out alone keeps the same look.
QString Report_Document::Head() const
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title_.toHtmlEscaped() +
           "</title>\n<style>" + Report_Style + "</style></head>\n<body>\n";
}

// Only the last body can end inside a block, because a new body is only started after
// Start_New_Page has closed it; e.g. with three bodies and a table open, Tail(2) closes it and
// Tail(0) does not.
QString Report_Document::Tail(qsizetype section) const
{
    const bool open = section == bodies_.size() - 1 && open_ != Open_Block::None;
    return QString(open ? "</table>\n" : "") + "</body></html>\n";
}

QString Report_Document::Heading() const
{
    QString heading = "<h1>" + Report_Html_Text(title_) + "</h1>\n";
    // An empty header line adds no paragraph.
    if (!header_line_.isEmpty())
        heading += "<p class=\"header\">" + Report_Html_Text(header_line_) + "</p>\n";
    return heading;
}

QString Report_Document::Html() const
{
    QString html = Head() + Heading();
    for (qsizetype i = 0; i < bodies_.size(); ++i) {
        // Each later body begins with the tag written by the call that made it, so the break goes
        // in before that tag's first '>', e.g. "<h2>" becomes "<h2 style=...>".
        QString body = bodies_[i];
        // Each section after the first begins with an element: it begins the page.
        if (i > 0)
            body.insert(body.indexOf('>'), QLatin1String(Page_Break));
        html += body;
    }
    // One tail for the whole document, closing the last body's open block once.
    return html + Tail(bodies_.size() - 1);
}

QStringList Report_Document::Sections() const
{
    QStringList sections;
    sections.reserve(bodies_.size());
    const QString head = Head();
    for (qsizetype i = 0; i < bodies_.size(); ++i) {
        // Sections take no page-break attribute; only the first gets the heading, and only the
        // last can need a closing tag from Tail.
        sections << head + (i == 0 ? Heading() : QString()) + bodies_[i] + Tail(i);
    }
    return sections;
}
