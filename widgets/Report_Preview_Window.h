#pragma once
// The print preview of a report: its pages under one another, each with
// "Page n of m" at its foot, from which the user prints the report or, by
// choosing "Print to File (PDF)" in the print dialog, saves it as a PDF. The
// preview is modeless: the user may keep working in the program beside it.
// Its pages are counted, laid out and printed off the window's thread; a page
// is laid out and drawn when it comes into sight, on a thread the preview
// keeps for it, so a preview of any size opens at once, shows every page and
// stays open as long as the user likes.

#include <QDialog>
#include <QFutureWatcher>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "widgets/Report_Pages.h"

class QLabel;
class QPrinter;
class QSpinBox;
class Report_Page_View;

class Report_Preview_Window : public QDialog {
    Q_OBJECT
public:
    Report_Preview_Window(const QString& Title, const QStringList& Sections, QWidget* parent = nullptr);
    ~Report_Preview_Window() override;

    const QStringList& Sections() const { return sections_; }
    QPrinter* printer() const { return printer_.get(); }
    // The report's pages; 0 until they are all counted.
    int Page_Count() const { return pages_; }
    // The pages shown so far: those of the sections counted, in order.
    int Pages_Known() const;
    // The page in sight (1-based), and a page brought into sight.
    int Current_Page() const;
    void Show_Page(int Page);
    // How many pages the view has drawn with their text.
    int Pages_Drawn() const;

Q_SIGNALS:
    void Pages_Counted(int Pages);

private:
    void Counted(int Begin, int End);
    void Show_Counted();
    void Print();
    void Printed(bool Done);

    QString title_;
    QStringList sections_;
    std::shared_ptr<QPrinter> printer_;
    QList<int> counts_;   // each section's pages; -1 while not counted
    qsizetype counted_sections_ = 0;   // the sections counted one after the other from the first
    int pages_ = 0;
    Report_Page_View* view_ = nullptr;
    QLabel* status_ = nullptr;
    QSpinBox* page_box_ = nullptr;
    QLabel* page_total_ = nullptr;
    QAction* print_ = nullptr;
    QFutureWatcher<int> counting_;
    QFutureWatcher<bool> printing_;
};

// Shows the report in a new preview window over the active window; the
// window deletes itself when closed.
void Show_Report_Preview(const QString& Title, const QStringList& Sections);

// Makes Preview_Report show the preview window.
void Register_Widget_Report_Preview();
