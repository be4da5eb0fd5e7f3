#include "widgets/Dialog_Windows.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpacerItem>
#include <QPointer>

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "widgets/Dialog_Wait.h"

namespace {

QPointer<QWidget> dialog_parent;
// The window the last dialog was shown over: a message that follows an input
// box or another message comes while no window is active yet (the closed
// dialog gave the activation back to the window manager), and belongs over
// the same window.
QPointer<QWidget> last_asker;

QWidget* Parent_Window()
{
    // Over the window the user works in (the planning or quote window beside
    // the main window too), so that the message does not bring another
    // window up over it; the main window when none is active.
    QWidget* parent = QApplication::activeWindow();
    if (!parent || !parent->isVisible())
        parent = last_asker && last_asker->isVisible() ? last_asker.data() : dialog_parent.data();
    last_asker = parent;
    return parent;
}

QString Title_Or_Default(const QString& title)
{
    return title.isEmpty() ? QString(Program_Title) : title;
}

// A box narrower than its title has the title cut short by the frame (whose
// title font is bolder) beside the frame's buttons.
int Title_Width(const QWidget& box)
{
    return box.fontMetrics().horizontalAdvance(box.windowTitle()) * 5 / 4 + 120;
}

int Show_Message_Box(const QString& text, int style, const QString& title)
{
    // Made with new: the box may be destroyed from outside while it waits.
    QWidget* const parent = Parent_Window();
    auto* box = new QMessageBox(parent);
    box->setWindowTitle(Title_Or_Default(title));
    box->setText(text);
    box->setWindowModality(Qt::ApplicationModal);
    // With no window of the program shown (a start refused or ended before
    // its window), the box is all the user sees of it: the window manager
    // must not leave it under another program's windows, where it would
    // hold the program up unseen.
    if (!parent || !parent->isVisible())
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (style & 0x70) {
    case vbCritical: box->setIcon(QMessageBox::Critical); break;
    case vbQuestion: box->setIcon(QMessageBox::Question); break;
    case vbExclamation: box->setIcon(QMessageBox::Warning); break;
    case vbInformation: box->setIcon(QMessageBox::Information); break;
    default: break;
    }
    const auto button_of = [](int answer) {
        switch (answer) {
        case vbCancel: return QMessageBox::Cancel;
        case vbAbort: return QMessageBox::Abort;
        case vbRetry: return QMessageBox::Retry;
        case vbIgnore: return QMessageBox::Ignore;
        case vbYes: return QMessageBox::Yes;
        case vbNo: return QMessageBox::No;
        default: return QMessageBox::Ok;
        }
    };
    const QList<int> answers = Message_Box_Answers(style);
    QMessageBox::StandardButtons buttons;
    for (int answer : answers)
        buttons |= button_of(answer);
    box->setStandardButtons(buttons);
    box->setDefaultButton(button_of(Default_Answer(style)));
    // The frame's close box takes the last way out: Cancel, No or OK.
    box->setEscapeButton(button_of(answers.last()));
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        grid->addItem(new QSpacerItem(Title_Width(*box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // A box destroyed from outside answers as its close box does.
    const int pressed = Wait_For_Dialog(box);
    for (int answer : answers)
        if (button_of(answer) == pressed)
            return answer;
    return answers.last();
}

QString Show_Input_Box(const QString& prompt, const QString& title, const QString& default_text,
                       bool* ok)
{
    auto* box = new QInputDialog(Parent_Window());
    box->setWindowTitle(Title_Or_Default(title));
    box->setLabelText(prompt);
    box->setTextValue(default_text);
    if (auto* edit = box->findChild<QLineEdit*>())
        edit->setMinimumWidth(Title_Width(*box));
    // The box is gone when the wait ends: its text is taken as it is accepted.
    QString typed;
    QObject::connect(box, &QInputDialog::textValueSelected, box, [&typed](const QString& text) { typed = text; });
    const bool accepted = Wait_For_Dialog(box) == QDialog::Accepted;
    if (ok)
        *ok = accepted;
    return accepted ? typed : QString();
}

QString Show_File_Dialog(File_Dialog_Kind kind, const QString& title, const QString& filter,
                         const QString& start)
{
    QWidget* parent = Parent_Window();
    const Known_Wait wait("A file dialog");
    if (kind == File_Dialog_Kind::Open)
        return QFileDialog::getOpenFileName(parent, title, start, filter);
    if (kind == File_Dialog_Kind::Save)
        return QFileDialog::getSaveFileName(parent, title, start, filter);
    // Qt's own dialog: the desktop's open dialogs take existing files only.
    QFileDialog dialog(parent, title, start, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setDefaultSuffix("mdb");
    dialog.setLabelText(QFileDialog::FileName, "File name (a new name makes an empty database):");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

} // namespace

void Register_Widget_Dialogs()
{
    Register_Dialog_Windows({Show_Message_Box, Show_Input_Box, Show_File_Dialog});
}

void Set_Dialog_Parent(QWidget* parent)
{
    dialog_parent = parent;
}
