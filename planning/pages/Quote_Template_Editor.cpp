/*
 * Builds the quote template page and moves one QuotesTemplates row between its boxes and the
 * database. The constructor lays the boxes out in a grid inside a scroll area and wires every
 * editable box to Edited, so a typed change marks the page as holding unsaved edits.
 * Show_Quote_Template fills the boxes from the "Product" row only while no such edits are pending.
 * Save writes to whatever type the type box holds: it updates that row, or inserts one when none
 * matched. The spell check acts on the last checkable box that had focus, which an
 * application-wide focus handler tracks.
 */
#include "planning/pages/Quote_Template_Editor.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/Data_Access.h"
#include "planning/Planning_Common.h"
#include "platform/Dialogs.h"
#include "platform/Spell_Check.h"
#include "widgets/Named_Controls.h"

namespace {

// The Quote_Type value of the row that Show_Quote_Template reads and puts in the type box.
const char* const Product_Quote_Type = "Product";

// The tokens as the merge knows them (it compares them case-sensitively).
const char* const Fields_Explanation =
    "Contact details that will be automatically replaced by their respective values in the message:\n"
    "[Firstname], [Lastname], [Address], [City], [State], [Zip], [Company], [Product], [Referrer],\n"
    "[Homephone], [Workphone], [Received_Date], [Email], [Today-Short], [Today-Long]\n"
    "\n"
    "Contact details that will be replaced in the Quote Portion Only by their respective values in the message:\n"
    "[Catalog_Product], [Part_Number], [Description], [Price]";

// A multi-line box where Tab moves focus instead of typing a tab, and Set_Least_Lines is asked for
// three lines.
QPlainTextEdit* New_Text_Area(const char* name)
{
    auto* area = Named(new QPlainTextEdit, name);
    area->setTabChangesFocus(true);
    Set_Least_Lines(area, 3);
    return area;
}

// A caption aligned top-left, so that it lines up with the first line of a tall text area and is
// not centred beside it.
QLabel* Top_Caption(const QString& text, QWidget* buddy)
{
    QLabel* caption = New_Caption(text, buddy);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return caption;
}

} // namespace

Quote_Template_Editor::Quote_Template_Editor(QWidget* parent)
    : Editor_Page(Stored_On::Save_Button, parent)
{
    setObjectName("frameQuoteTemplateEdit");
    auto* editor = new QWidget;
    auto* grid = new QGridLayout(editor);
    txtFrameQuoteTemplateEdit_Heading = New_Heading("txtFrameQuoteTemplateEdit_Heading");
    grid->addWidget(txtFrameQuoteTemplateEdit_Heading, 0, 0, 1, 2);

    // Save writes to the row of the type in this box; showing the page puts
    // "Product" in it, the quote the catalog builds.
    txtFrameQuoteTemplateEdit_Type = New_Line("txtFrameQuoteTemplateEdit_Type");
    // Caps the type box at three times the width of "Product", enough for the usual value without
    // stretching across the page.
    txtFrameQuoteTemplateEdit_Type->setMaximumWidth(
        txtFrameQuoteTemplateEdit_Type->fontMetrics().horizontalAdvance("Product") * 3);
    grid->addWidget(New_Caption("T&ype", txtFrameQuoteTemplateEdit_Type), 1, 0);
    grid->addWidget(txtFrameQuoteTemplateEdit_Type, 1, 1, Qt::AlignLeft);

    // Each box under its caption's row; the text areas take the height there is.
    const auto add_box = [grid](int row, const QString& caption, QWidget* box) {
        // Only the multi-line boxes take a top-aligned caption and a stretching row, so the
        // single-line boxes keep their natural height.
        const bool area = qobject_cast<QPlainTextEdit*>(box) != nullptr;
        grid->addWidget(area ? Top_Caption(caption, box) : New_Caption(caption, box), row, 0);
        grid->addWidget(box, row, 1);
        if (area)
            grid->setRowStretch(row, 1);
    };
    txtFrameQuoteTemplateEdit_Subject = New_Line("txtFrameQuoteTemplateEdit_Subject");
    add_box(2, "S&ubject", txtFrameQuoteTemplateEdit_Subject);
    txtFrameQuoteTemplateEdit_Introduction = New_Text_Area("txtFrameQuoteTemplateEdit_Introduction");
    add_box(3, "&Introduction", txtFrameQuoteTemplateEdit_Introduction);
    txtFrameQuoteTemplateEdit_Delimiter = New_Line("txtFrameQuoteTemplateEdit_Delimiter");
    add_box(4, "Deli&miter", txtFrameQuoteTemplateEdit_Delimiter);
    txtFrameQuoteTemplateEdit_Quote = New_Text_Area("txtFrameQuoteTemplateEdit_Quote");
    add_box(5, "Qu&ote", txtFrameQuoteTemplateEdit_Quote);
    txtFrameQuoteTemplateEdit_Disclaimer = New_Text_Area("txtFrameQuoteTemplateEdit_Disclaimer");
    add_box(6, "Dis&claimer", txtFrameQuoteTemplateEdit_Disclaimer);
    Take_Any_Length({txtFrameQuoteTemplateEdit_Subject, txtFrameQuoteTemplateEdit_Delimiter});

    // A read-only box, not a wrapping label: a label's height for its width
    // would make the page taller than the window and scroll for nothing.
    txtFrameQuoteTemplateEdit_Fields_Explanation =
        Named(new QPlainTextEdit, "txtFrameQuoteTemplateEdit_Fields_Explanation");
    txtFrameQuoteTemplateEdit_Fields_Explanation->setReadOnly(true);
    txtFrameQuoteTemplateEdit_Fields_Explanation->setFocusPolicy(Qt::NoFocus);
    txtFrameQuoteTemplateEdit_Fields_Explanation->setFrameShape(QFrame::NoFrame);
    txtFrameQuoteTemplateEdit_Fields_Explanation->setBackgroundVisible(false);
    txtFrameQuoteTemplateEdit_Fields_Explanation->viewport()->setAutoFillBackground(false);
    // Eight font lines plus 8 pixels: room for the six lines of Fields_Explanation with two to
    // spare.
    txtFrameQuoteTemplateEdit_Fields_Explanation->setFixedHeight(
        txtFrameQuoteTemplateEdit_Fields_Explanation->fontMetrics().lineSpacing() * 8 + 8);
    // No buddy, since the read-only box takes no focus and so gives the caption nothing to jump
    // to.
    grid->addWidget(Top_Caption("Replaceable Fields:", nullptr), 7, 0);
    grid->addWidget(txtFrameQuoteTemplateEdit_Fields_Explanation, 7, 1);

    Spell_Check_Quote_Template = Named(new QPushButton("Spe&ll Check"), "Spell_Check_Quote_Template");
    Spell_Check_Quote_Template->setToolTip("Spell check the box you were last in (the introduction at first)");
    Save_Quote_Template_dit = Named(new QPushButton("Sa&ve"), "Save_Quote_Template_dit");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Spell_Check_Quote_Template);
    buttons->addWidget(Save_Quote_Template_dit);
    grid->addLayout(buttons, 8, 1);
    // Only the box column stretches, so the captions keep their width and the boxes take the rest.
    grid->setColumnStretch(1, 1);

    // On a small screen the page scrolls rather than losing its lower boxes.
    auto* scroll = new QScrollArea;
    // The editor is resized to the viewport, and the page only scrolls once the viewport is
    // smaller than the editor's minimum size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(editor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Before any box has had focus, the spell check works on the introduction, as the button's
    // tooltip says.
    checked_box = txtFrameQuoteTemplateEdit_Introduction;
    const QList<QWidget*> checkable = {txtFrameQuoteTemplateEdit_Subject, txtFrameQuoteTemplateEdit_Introduction,
                                       txtFrameQuoteTemplateEdit_Quote, txtFrameQuoteTemplateEdit_Disclaimer};
    // Only the four checkable boxes change the target, so focus on the type or delimiter box
    // leaves it alone, and so does pressing the Spell Check button itself.
    connect(qApp, &QApplication::focusChanged, this, [this, checkable](QWidget*, QWidget* now) {
        if (checkable.contains(now))
            checked_box = now;
    });
    // Any typing in a stored box marks the page modified; this is what Show_Quote_Template checks
    // before reading over the boxes.
    for (QLineEdit* box : {txtFrameQuoteTemplateEdit_Subject, txtFrameQuoteTemplateEdit_Delimiter})
        connect(box, &QLineEdit::textChanged, this, &Quote_Template_Editor::Edited);
    for (QPlainTextEdit* area : {txtFrameQuoteTemplateEdit_Introduction, txtFrameQuoteTemplateEdit_Quote,
                                 txtFrameQuoteTemplateEdit_Disclaimer})
        connect(area, &QPlainTextEdit::textChanged, this, &Quote_Template_Editor::Edited);
    // Wrapped in a lambda because Save returns a bool that the click has no use for.
    connect(Save_Quote_Template_dit, &QPushButton::clicked, this, [this] { Save(); });
    connect(Spell_Check_Quote_Template, &QPushButton::clicked, this, &Quote_Template_Editor::Spell_Check_Click);
}

void Quote_Template_Editor::Show_Quote_Template()
{
    // The heading and field list are set on every showing, even when pending edits stop the reload
    // below.
    txtFrameQuoteTemplateEdit_Heading->setText("Product Catalog Quote Template Edit");
    txtFrameQuoteTemplateEdit_Fields_Explanation->setPlainText(Fields_Explanation);
    // Typed text not saved yet is kept, not read over, with the type it is for.
    if (Modified())
        return;
    // Reset only when no edits are pending, so a type typed over "Product" stays with its unsaved
    // text.
    txtFrameQuoteTemplateEdit_Type->setText(Product_Quote_Type);
    QSqlRecord row;
    try {
        row = Open_Database().Select_First("SELECT * FROM QuotesTemplates WHERE Quote_Type = ? LIMIT 1",
                                           {QString(Product_Quote_Type)});
    } catch (const std::exception& e) {
        Show_Planning_Error("Show Quote Template", e);
        return;
    }
    // No row yet: empty boxes, and Save makes it.
    Fill(Db_Text(row, "Subject"), Db_Text(row, "Intro_Message"), Db_Text(row, "Message_Delimiter"),
         Db_Text(row, "Quote_Template"), Db_Text(row, "Disclaimer"));
}

void Quote_Template_Editor::Fill(const QString& Subject, const QString& Introduction, const QString& Delimiter,
                                 const QString& Quote, const QString& Disclaimer)
{
    txtFrameQuoteTemplateEdit_Subject->setText(Subject);
    txtFrameQuoteTemplateEdit_Introduction->setPlainText(Introduction);
    txtFrameQuoteTemplateEdit_Delimiter->setText(Delimiter);
    txtFrameQuoteTemplateEdit_Quote->setPlainText(Quote);
    txtFrameQuoteTemplateEdit_Disclaimer->setPlainText(Disclaimer);
    // Runs after the setText calls, whose textChanged signals have just marked the page edited;
    // without it a freshly loaded page would count as modified.
    Set_Modified(false);
}

bool Quote_Template_Editor::Save()
{
    // Only the trimmed text is checked for emptiness; the type is stored as typed, surrounding
    // spaces included.
    const QString type = txtFrameQuoteTemplateEdit_Type->text();
    if (type.trimmed().isEmpty()) {
        Message_Box("Enter the quote type whose template is saved.");
        Focus_Refused_Box(txtFrameQuoteTemplateEdit_Type);
        return false;
    }
    // One list serves both statements: its order matches the UPDATE's five SET columns followed by
    // the WHERE type, and the INSERT names its columns in that same order.
    const QVariantList values = {txtFrameQuoteTemplateEdit_Subject->text(),
                                 Stored_Lines(txtFrameQuoteTemplateEdit_Introduction->toPlainText()),
                                 txtFrameQuoteTemplateEdit_Delimiter->text(),
                                 Stored_Lines(txtFrameQuoteTemplateEdit_Quote->toPlainText()),
                                 Stored_Lines(txtFrameQuoteTemplateEdit_Disclaimer->toPlainText()), type};
    try {
        Database db = Open_Database();
        const int stored = db.Execute("UPDATE QuotesTemplates SET Subject = ?, Intro_Message = ?, "
                                      "Message_Delimiter = ?, Quote_Template = ?, Disclaimer = ? WHERE Quote_Type = ?",
                                      values);
        // No row of this type was updated, so the template is inserted as a new row for the type.
        if (stored == 0)
            db.Insert("INSERT INTO QuotesTemplates (Subject, Intro_Message, Message_Delimiter, Quote_Template, "
                      "Disclaimer, Quote_Type) VALUES (?, ?, ?, ?, ?, ?)",
                      values);
    } catch (const std::exception& e) {
        Show_Planning_Error("Save Quote Template", e);
        return false;
    }
    // Only a write that succeeded clears the modified mark; a failure keeps the edits pending for
    // another try.
    Set_Modified(false);
    return true;
}

void Quote_Template_Editor::Spell_Check_Click()
{
    // For a single-line box the text is replaced only when the checker changed it, so an unchanged
    // result raises no Edited.
    if (auto* line = qobject_cast<QLineEdit*>(checked_box)) {
        const QString corrected = Spell_Check(line->text());
        if (corrected != line->text())
            line->setText(corrected);
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(checked_box)) {
        const QString text = area->toPlainText();
        const QString corrected = Spell_Check(text);
        if (corrected != text)
            area->setPlainText(Stored_Lines(corrected).replace("\r\n", "\n"));
    }
    // Focus returns to the checked box, which also keeps it as the target of the next check.
    if (checked_box)
        checked_box->setFocus();
}
