/*
 * Runs a frame toolbar's commands one way and tracks what was typed in a frame. Run_Frame_Command
 * first stores the contact's pending edits, then runs the command with the toolbar disabled and
 * reports a Program_Error afterwards. Typed_Texts snapshots the visible, editable boxes with
 * Remember and compares them later. It also gives the frame an Escape key that triggers Cancel
 * after May_Discard agrees.
 */
#include "mainwindow/frames/Frame_Command.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "mainwindow/Pending_Edits.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "widgets/Key_Toolbar.h"

void Run_Frame_Command(Key_Toolbar& Toolbar, Pending_Edits& Edits, const QString& Operation,
                       const std::function<void()>& Command)
{
    // Off: the first click's command is still under way.
    if (!Toolbar.isEnabled())
        return;
    // If the edits cannot be stored, the command does not run.
    if (!Edits.Save_Contact_Edits())
        return;
    Toolbar.setEnabled(false);
    QString failure;
    try {
        Command();
    } catch (const Program_Error& e) {
        failure = e.Description();
    }
    // The toolbar is enabled again before the message box opens, so it is usable once the box
    // closes.
    Toolbar.setEnabled(true);
    if (!failure.isEmpty())
        Message_Box("Error on " + Operation + ": " + failure);
}

Typed_Texts::Typed_Texts(QWidget* Frame, QAction* Cancel)
    : QObject(Frame)
    , frame_(Frame)
{
    auto* escape = new QAction(Frame);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    // The shortcut fires only while the keyboard focus is in the frame or one of its children.
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Frame->addAction(escape);
    connect(escape, &QAction::triggered, this, [this, Cancel] {
        if (May_Discard())
            Cancel->trigger();
    });
    Cancel->setToolTip(Cancel->toolTip() + " (Esc)");
}

// The list holds line edits, then text edits, then plain text edits. Hidden and read-only boxes
// are skipped, so a box shown or hidden between Remember and Typed changes the list and counts as
// typed.
QStringList Typed_Texts::Current() const
{
    QStringList texts;
    for (const QLineEdit* box : frame_->findChildren<QLineEdit*>())
        if (!box->isHidden() && !box->isReadOnly())
            texts << box->text();
    for (const QTextEdit* box : frame_->findChildren<QTextEdit*>())
        if (!box->isHidden() && !box->isReadOnly())
            texts << box->toPlainText();
    for (const QPlainTextEdit* box : frame_->findChildren<QPlainTextEdit*>())
        if (!box->isHidden() && !box->isReadOnly())
            texts << box->toPlainText();
    return texts;
}

void Typed_Texts::Remember()
{
    remembered_ = Current();
}

bool Typed_Texts::Typed() const
{
    return Current() != remembered_;
}

bool Typed_Texts::May_Discard() const
{
    // A group box's title becomes the dialog caption; any other widget gives an empty one.
    const auto* box = qobject_cast<const QGroupBox*>(frame_);
    return !Typed()
           || Message_Box("Do you want to discard what you have typed?", vbYesNo | vbQuestion | vbDefaultButton2,
                          box ? box->title() : QString())
                  == vbYes;
}
