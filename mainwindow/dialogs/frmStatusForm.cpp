/*
 * A non-modal status window for a group broadcast: a bold heading, a hidden progress bar and a
 * status bar of labelled panels. The broadcast writes panels through the Broadcast_Status
 * interface using numbers counted from 1. It polls Stop_Requested, which becomes true when the
 * window is finished by any route.
 */
#include "mainwindow/dialogs/frmStatusForm.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include "widgets/Named_Controls.h"

frmStatusForm::frmStatusForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmStatusForm");
    setWindowTitle("Status");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    Heading = new QLabel;
    Heading->setObjectName("Heading");
    Heading->setAlignment(Qt::AlignCenter);
    QFont bigger = Heading->font();
    bigger.setBold(true);
    Heading->setFont(bigger);
    layout->addWidget(Heading);
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setTextVisible(false);
    // Hidden from the start, and nothing here shows it again.
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // Panel 1 the recipient's name, 2 the address (or why none was posted), 3 spare.
    panels_ = Add_Status_Panels(StatusBar1, {140, 180, 60}, 2);
    layout->addWidget(StatusBar1);
    // The width is fixed at 440 while the height is only what the contents need.
    resize(440, sizeHint().height());
}

void frmStatusForm::Set_Heading(const QString& text)
{
    Heading->setText(text);
}

void frmStatusForm::Set_Status_Panel(int panel, const QString& text)
{
    // Panels are numbered from 1. A number outside the range is ignored: with three panels, 0 and
    // 4 change nothing.
    if (panel >= 1 && panel <= panels_.size())
        panels_[panel - 1]->setText(text);
}

QString frmStatusForm::Status_Panel(int panel) const
{
    // A panel number outside the range reads as an empty string instead of failing.
    return panel >= 1 && panel <= panels_.size() ? panels_[panel - 1]->text() : QString();
}

void frmStatusForm::done(int result)
{
    // Accept, reject, Escape and the close box all end in done(), so each of them sets the flag.
    // It is never cleared again, so this window keeps reporting a stop once it has closed.
    stop_requested_ = true;
    QDialog::done(result);
}
