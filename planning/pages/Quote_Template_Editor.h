#pragma once
// The "Quote Templates" page: the template the catalog quote is built from
// (the QuotesTemplates row of the type "Product", or of the type typed over
// it). Save and the window's closing write; edits not saved yet stay on the
// page when another page is shown meanwhile.

#include "planning/pages/Editor_Page.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class Quote_Template_Editor : public Editor_Page {
    Q_OBJECT
public:
    explicit Quote_Template_Editor(QWidget* parent = nullptr);

    // Fills the page from the row, unless it holds edits not saved yet.
    void Show_Quote_Template();
    void Load() override { Show_Quote_Template(); }
    // Save_Quote_Template_dit_Click: writes the boxes as typed to the row of
    // the type box's type (made when the database has none); false when the
    // type box is empty or the database failed.
    bool Save() override;

private:
    void Spell_Check_Click();
    void Fill(const QString& Subject, const QString& Introduction, const QString& Delimiter,
              const QString& Quote, const QString& Disclaimer);

    QWidget* checked_box = nullptr;   // the box the spell check works on

    QLabel* txtFrameQuoteTemplateEdit_Heading = nullptr;
    QLineEdit* txtFrameQuoteTemplateEdit_Type = nullptr;
    QLineEdit* txtFrameQuoteTemplateEdit_Subject = nullptr;
    QPlainTextEdit* txtFrameQuoteTemplateEdit_Introduction = nullptr;
    QLineEdit* txtFrameQuoteTemplateEdit_Delimiter = nullptr;
    QPlainTextEdit* txtFrameQuoteTemplateEdit_Quote = nullptr;
    QPlainTextEdit* txtFrameQuoteTemplateEdit_Disclaimer = nullptr;
    QPlainTextEdit* txtFrameQuoteTemplateEdit_Fields_Explanation = nullptr;
    QPushButton* Save_Quote_Template_dit = nullptr;
    QPushButton* Spell_Check_Quote_Template = nullptr;
};
