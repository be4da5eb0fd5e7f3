/*
 * The part every password dialog shares: a caption over a masked box, and OK and Cancel in a
 * button box. The button box's accepted and rejected signals are passed on as OK_Clicked and
 * Cancel_Clicked. Check tests the typed text with Password_Matches and, on a mismatch, keeps the
 * focus in the box.
 */
#include "widgets/Password_Entry.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Password.h"
#include "platform/Dialogs.h"

QLineEdit* Password_Box(const QString& name, QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    // The style sheet fixes the mask character, so it does not depend on the style.
    box->setStyleSheet("lineedit-password-character: 42;");
    return box;
}

Password_Entry::Password_Entry(const QString& caption, QWidget* parent)
    : QWidget(parent)
{
    // Created without a parent; adding it to the layout below makes this widget its parent.
    box_ = Password_Box("txtPassword");
    caption_ = new QLabel(caption);
    caption_->setBuddy(box_);
    auto* buttons = new QDialogButtonBox;
    ok_ = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok_->setObjectName("OK");
    // Inside a dialog, Enter then presses OK.
    ok_->setDefault(true);
    cancel_ = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    cancel_->setObjectName("Cancel");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption_);
    layout->addWidget(box_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &Password_Entry::OK_Clicked);
    connect(buttons, &QDialogButtonBox::rejected, this, &Password_Entry::Cancel_Clicked);
}

bool Password_Entry::Check(const QString& stored)
{
    if (Password_Matches(box_->text(), stored))
        return true;
    Message_Box("The entered password is invalid.");
    box_->setFocus();
    // Selected text is replaced by the next keystroke.
    box_->selectAll();
    return false;
}
