/*
 * Holds small helpers shared by the planning pages: an error message box, a bounded whole-number
 * reader, focus on a refused box, and the tree-and-editor splitter layout. It also has factories
 * for headings, captions and line edits, placement of a new window over the active one, and
 * closing a window with Escape. Escape handling is an event filter object parented to the window,
 * so it lives as long as the window does. The functions keep no state between calls.
 */
#include "planning/Planning_Common.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Mail_Parse.h"

void Show_Planning_Error(const QString& Operation, const std::exception& Error)
{
    const auto* database = dynamic_cast<const Database_Error*>(&Error);
    // A database error supplies its own description; any other exception's what() text is decoded
    // as local 8-bit.
    const QString description = database ? database->Description() : QString::fromLocal8Bit(Error.what());
    Message_Box("Error on " + Operation + ": " + description);
}

QString Stored_Lines(const QString& Box_Text)
{
    // An empty box stays empty without a pass through Crlf_Lines.
    return Box_Text.isEmpty() ? Box_Text : Crlf_Lines(Box_Text);
}

bool Read_Whole_Number(const QString& Text, int Lowest, int Highest, int* Value)
{
    // At most nine digits keeps toInt within int's range, since 999,999,999 is below
    // 2,147,483,647. Signs, decimals and exponents fail the match.
    static const QRegularExpression digits("^[0-9]{1,9}$");
    const QString text = Text.trimmed();
    if (!digits.match(text).hasMatch())
        return false;
    const int value = text.toInt();
    // For example, " 42 " with bounds 1 to 100 gives 42 and true. "0" with the same bounds gives
    // false, and *Value is left untouched.
    if (value < Lowest || value > Highest)
        return false;
    *Value = value;
    return true;
}

void Focus_Refused_Box(QWidget* Box)
{
    if (!Box)
        return;
    Box->setFocus(Qt::OtherFocusReason);
    // Only a QLineEdit has its text selected; other boxes just take the focus.
    if (auto* line = qobject_cast<QLineEdit*>(Box))
        line->selectAll();
}

void Lay_Out_Tree_And_Editor(QWidget* Page, QWidget* Tree_Side, QWidget* Editor)
{
    auto* editor_area = new QWidget;
    auto* editor_layout = new QVBoxLayout(editor_area);
    editor_layout->setContentsMargins(0, 0, 0, 0);
    editor_layout->addWidget(Editor);
    // On a small screen the editor scrolls rather than losing its lower boxes.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(editor_area);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(Tree_Side);
    splitter->addWidget(scroll);
    // Extra width goes one part to the tree and three to the editor.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    // Wide enough for a step node "Event#: 10 Type: Email Out Days: 30 Hours: 12".
    splitter->setSizes({360, 620});
    auto* layout = new QHBoxLayout(Page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

QLabel* New_Heading(const QString& Name)
{
    auto* label = new QLabel;
    label->setObjectName(Name);
    QFont heading = label->font();
    heading.setBold(true);
    label->setFont(heading);
    return label;
}

QLabel* New_Caption(const QString& Text, QWidget* Buddy)
{
    auto* label = new QLabel(Text);
    label->setBuddy(Buddy);
    return label;
}

QLineEdit* New_Line(const QString& Name)
{
    auto* box = new QLineEdit;
    box->setObjectName(Name);
    return box;
}

void Place_Over_Active_Window(QWidget* Window)
{
    QWidget* over = QApplication::activeWindow();
    // Falls back to the primary screen when no window is active. With no screen at all the window
    // is left where it is.
    QScreen* screen = over && over->screen() ? over->screen() : QApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Room for the title bar and borders, unknown before the first show.
    const QSize decoration(16, 40);
    // A window its layout sizes has that size only once shown.
    if (!Window->testAttribute(Qt::WA_Resized))
        Window->resize(Window->sizeHint());
    // The window is shrunk to leave room for the frame. For example, in a 1920x1040 area a
    // 2000x1200 window becomes 1904x1000.
    Window->resize(Window->size().boundedTo(area.size() - decoration));
    QRect frame(QPoint(), Window->size() + decoration);
    frame.moveCenter(over ? over->geometry().center() : area.center());
    // qMax keeps the upper bound from dropping below area.left() when the frame is as wide as the
    // area, so the left edge then wins.
    frame.moveLeft(qBound(area.left(), frame.left(), qMax(area.left(), area.right() - frame.width())));
    frame.moveTop(qBound(area.top(), frame.top(), qMax(area.top(), area.bottom() - frame.height())));
    Window->move(frame.topLeft());
}

namespace {

// Sees the key presses the window's boxes leave to the window.
class Escape_Closes : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses sent to the window itself are handled, that is, those its focused box
        // passed on.
        if (event->type() == QEvent::KeyPress && watched == parent()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Shift+Escape or any other modified Escape passes through.
            if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
                static_cast<QWidget*>(watched)->close();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void Close_On_Escape(QWidget* Window)
{
    // The filter is parented to the window, so it is deleted with it.
    Window->installEventFilter(new Escape_Closes(Window));
}
