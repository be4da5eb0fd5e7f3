/*
 * Asks for the settings password before a block delete and reports the answer in two globals.
 * Ask_Block_Delete_Password sets both to false, waits on the dialog, and returns true only if both
 * end up true. OK_Click sets them on the right password. done, for any result but Accepted, and
 * the destructor, when no answer was given, count the other endings as a refusal.
 */
#include "mainwindow/dialogs/frmBlockDelete.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/GlobalVariables.h"
#include "core/Settings.h"
#include "widgets/Dialog_Wait.h"
#include "widgets/Password_Entry.h"

namespace G = GlobalVariables;

frmBlockDelete::frmBlockDelete(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmBlockDelete");
    setWindowTitle("Block Delete Authentication");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel("Block Delete");
    Label1->setObjectName("Label1");
    QFont heading = Label1->font();
    heading.setBold(true);
    Label1->setFont(heading);
    password_ = new Password_Entry("Enter your password for verification");
    Label2 = password_->Caption();
    Label2->setObjectName("Label2");
    txtPassword = password_->Box();
    OK = password_->OK_Button();
    Cancel = password_->Cancel_Button();
    layout->addWidget(Label1);
    layout->addWidget(password_);
    connect(password_, &Password_Entry::OK_Clicked, this, &frmBlockDelete::OK_Click);
    connect(password_, &Password_Entry::Cancel_Clicked, this, &frmBlockDelete::Cancel_Click);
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
    if (!password_->Check(Current_Settings().Furrowline_Password)) {
        // A wrong password leaves the dialog open for another try.
        G::Password_Dialog_Answered = false;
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
    // Only OK_Click accepts, and only after the right password.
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
    // Both must hold: Answered alone means the user refused.
    return G::Password_Dialog_Answered && G::Block_Delete_Permitted;
}
