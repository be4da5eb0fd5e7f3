#include "planning/frmPassword.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/Data_Access.h"
#include "core/GlobalVariables.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "widgets/Dialog_Wait.h"
#include "widgets/Password_Entry.h"

frmPassword::frmPassword(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmPassword");
    setWindowTitle("Password Entry");
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    txtVersion = new QPlainTextEdit(QString("Brackenlead for Windows\nVersion %1")
                                        .arg(QApplication::applicationVersion()));
    txtVersion->setObjectName("txtVersion");
    txtNotices = new QPlainTextEdit("This program is protected by a password. "
                                    "Enter the password set in the program's settings.");
    txtNotices->setObjectName("txtNotices");
    for (QPlainTextEdit* area : {txtVersion, txtNotices}) {
        area->setReadOnly(true);
        area->setMaximumHeight(52);
        area->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(area);
    }
    password_ = new Password_Entry("Enter Password to Enter Brackenlead Automotive:");
    txtPassword = password_->Box();
    OK = password_->OK_Button();
    Cancel = password_->Cancel_Button();
    layout->addWidget(password_);
    connect(password_, &Password_Entry::OK_Clicked, this, &frmPassword::OK_Click);
    connect(password_, &Password_Entry::Cancel_Clicked, this, &frmPassword::Cancel_Click);
    resize(380, sizeHint().height());
}

void frmPassword::OK_Click()
{
    const QString stored = Current_Settings().Furrowline_Password;
    if (!password_->Check(stored)) {
        GlobalVariables::Password_Dialog_Answered = false;
        return;
    }
    GlobalVariables::Password_Dialog_Answered = true;
    // A password an older database kept in clear is stored as a hash from now on.
    if (!Password_Is_Hashed(stored)) {
        try {
            Save_Log_In_Password(txtPassword->text());
            Load_Settings();
        } catch (const Program_Error&) {
            // The log-in stands; the password is hashed at the next one.
        }
    }
    accept();
}

void frmPassword::Cancel_Click()
{
    reject();
}

bool Ask_Log_In_Password(QWidget* parent)
{
    GlobalVariables::Password_Dialog_Answered = false;
    // Modal: nothing else of the program is usable until it is answered, and
    // every way of ending it other than the right password, its destruction
    // too, ends the program.
    Wait_For_Dialog(new frmPassword(parent));
    return GlobalVariables::Password_Dialog_Answered;
}
