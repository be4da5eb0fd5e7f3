#include "frmBlockDelete.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Dialog_Wait.h"
#include "Dialogs.h"
#include "GlobalVariables.h"
#include "Password.h"
#include "Settings.h"

namespace G = GlobalVariables;

frmBlockDelete::frmBlockDelete(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmBlockDelete");
    setWindowTitle("Block Delete Authentication");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    txtPassword = new QLineEdit;
    txtPassword->setObjectName("txtPassword");
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet("lineedit-password-character: 42;");
    Label1 = new QLabel("Block Delete");
    Label1->setObjectName("Label1");
    QFont heading = Label1->font();
    heading.setBold(true);
    Label1->setFont(heading);
    Label2 = new QLabel("Enter your password for verification");
    Label2->setObjectName("Label2");
    Label2->setBuddy(txtPassword);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(txtPassword);
    OK = new QPushButton("OK");
    OK->setObjectName("OK");
    OK->setDefault(true);
    Cancel = new QPushButton("Cancel");
    Cancel->setObjectName("Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OK);
    buttons->addWidget(Cancel);
    layout->addLayout(buttons);
    connect(OK, &QPushButton::clicked, this, &frmBlockDelete::OK_Click);
    connect(Cancel, &QPushButton::clicked, this, &frmBlockDelete::Cancel_Click);
    resize(380, sizeHint().height());
}

frmBlockDelete::~frmBlockDelete()
{
    // Destroyed before it was answered: the opener's wait ends as on Cancel.
    if (!G::Password_Dialog_Answered) {
        G::Password_Dialog_Answered = true;
        G::Block_Delete_Permitted = false;
    }
}

void frmBlockDelete::OK_Click()
{
    if (!Password_Matches(txtPassword->text(), Current_Settings().Furrowline_Password)) {
        G::Password_Dialog_Answered = false;
        Message_Box("The entered password is invalid.");
        txtPassword->setFocus();
        txtPassword->selectAll();
        return;
    }
    G::Password_Dialog_Answered = true;
    G::Block_Delete_Permitted = true;
    accept();
}

void frmBlockDelete::Cancel_Click()
{
    reject();
}

void frmBlockDelete::done(int result)
{
    if (result != Accepted) {
        G::Password_Dialog_Answered = true;
        G::Block_Delete_Permitted = false;
    }
    QDialog::done(result);
}

bool Ask_Block_Delete_Password(QWidget* parent)
{
    G::Password_Dialog_Answered = false;
    G::Block_Delete_Permitted = false;
    Wait_For_Dialog(new frmBlockDelete(parent));
    return G::Password_Dialog_Answered && G::Block_Delete_Permitted;
}
