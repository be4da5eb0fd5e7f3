/*
 * The About dialog: an information icon beside rich text that holds the application version, and
 * an OK button. WA_DeleteOnClose frees the dialog once it closes. Show_Instance keeps at most one
 * alive through a static QPointer, which becomes null when the dialog is deleted, so the next call
 * builds a new one.
 */
#include "mainwindow/dialogs/frmAbout_Furrowline.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

frmAbout_Furrowline::frmAbout_Furrowline(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmAbout_Furrowline");
    setWindowTitle("About Brackenlead for Windows");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel;
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new QLabel(
        "<h3>Brackenlead for Windows</h3>"
        "<p>Version " + QApplication::applicationVersion() + "</p>"
        "<p>Contact management and automatic follow-up for sales people:<br>"
        "contacts and their histories, product workflows, the outbox,<br>"
        "incoming mail filed by contact and leads imported from e-mails and files.</p>"
        "<p>Copyright &copy; The Brackenlead developers.</p>");
    text->setTextFormat(Qt::RichText);
    top->addWidget(text, 1);
    layout->addLayout(top);
    auto* buttons = new QDialogButtonBox;
    ok_button = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok_button->setObjectName("ok_button");
    ok_button->setDefault(true);
    layout->addWidget(buttons);
    // OK closes rather than accepts, and closing deletes the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::close);
}

frmAbout_Furrowline* frmAbout_Furrowline::Show_Instance(QWidget* parent)
{
    // A QPointer clears itself when the dialog is destroyed on close.
    static QPointer<frmAbout_Furrowline> instance;
    if (!instance)
        instance = new frmAbout_Furrowline(parent);
    // An instance that is already open is only raised and activated.
    instance->show();
    instance->raise();
    instance->activateWindow();
    return instance;
}
