/*
 * Helpers each pane uses to build its controls under object names and to size them from fonts and
 * the style. Named sets the name from a Latin-1 string and returns the same pointer, so a control
 * can be built and named in one expression. Set_Up_Choice_Box is the shared setup for Choice_Box
 * and any other combo box. Refill_Choices replaces a box's entries without emitting signals. The
 * sizing helpers turn text or line counts into pixel sizes.
 */
#include "widgets/Named_Controls.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QLineEdit>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>
#include <limits>

QLineEdit* Text_Box(const char* name)
{
    return Named(new QLineEdit, name);
}

QLineEdit* Hidden_Box(const char* name, QWidget* parent)
{
    // The parent owns the box and deletes it with itself, although the box is never laid out.
    QLineEdit* box = Named(new QLineEdit(parent), name);
    box->hide();
    return box;
}

QComboBox* Choice_Box(const char* name, bool editable)
{
    auto* box = Named(new QComboBox, name);
    Set_Up_Choice_Box(box, editable);
    return box;
}

void Set_Up_Choice_Box(QComboBox* box, bool editable)
{
    box->setEditable(editable);
    // Enter on typed text adds no entry; the list changes only through the code.
    box->setInsertPolicy(QComboBox::NoInsert);
    // The box is sized for six characters and an icon, not for its longest entry, so long values
    // do not widen the pane.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(6);
}

void Refill_Choices(QComboBox* box, const QStringList& values)
{
    const QString shown = box->currentText();
    // Signals stay blocked until the end of the function, covering the clear, the adds and the
    // restored text.
    const QSignalBlocker quiet(box);
    box->clear();
    for (const QString& value : values)
        if (!value.isEmpty())
            box->addItem(value);
    // clear() empties the edit text. This puts back the text captured before it, even if that text
    // is not among the new values.
    box->setEditText(shown);
}

QLabel* Caption(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QLabel* Caption_Of(const QWidget* area, const QWidget* control)
{
    // findChildren searches all descendants. The first label whose buddy is the control wins.
    for (QLabel* label : area->findChildren<QLabel*>())
        if (label->buddy() == control)
            return label;
    return nullptr;
}

int Text_Box_Width(const QLineEdit* box, const QString& text)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    // A frameless box adds no frame width.
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    // The box keeps 2 pixels each side of its text, and one for the cursor.
    const QMargins margins = box->textMargins() + box->contentsMargins();
    // For example, a text 100 pixels wide with no margins asks for 105 pixels, and
    // sizeFromContents then adds the style's frame and padding.
    const QSize text_size(box->fontMetrics().horizontalAdvance(text) + 2 * 2 + 1 + margins.left() + margins.right(),
                          box->fontMetrics().height());
    return box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text_size, box).width();
}

void Set_Tab_Order(std::initializer_list<QWidget*> controls)
{
    QWidget* before = nullptr;
    for (QWidget* control : controls) {
        // Each pair is chained in turn, so a list of fewer than two controls changes nothing.
        if (before)
            QWidget::setTabOrder(before, control);
        before = control;
    }
}

void Take_Any_Length(std::initializer_list<QLineEdit*> boxes)
{
    for (QLineEdit* box : boxes)
        box->setMaxLength(std::numeric_limits<int>::max());
}

void Set_Least_Lines(QAbstractScrollArea* area, int lines)
{
    // For example, a line spacing of 16, 3 lines and a frame of 1 give 48 + 2 + 8 = 58 pixels.
    area->setMinimumHeight(area->fontMetrics().lineSpacing() * lines + 2 * area->frameWidth() + 8);
}

QWidget* Scrolling_Page(QWidget* frame)
{
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroller = new QScrollArea;
    scroller->setFrameShape(QFrame::NoFrame);
    // The page stretches to the viewport and scrolls only when its minimum size is larger.
    scroller->setWidgetResizable(true);
    // Tab goes to the boxes inside, not to the scroller round them.
    scroller->setFocusPolicy(Qt::NoFocus);
    auto* page = new QWidget;
    scroller->setWidget(page);
    layout->addWidget(scroller);
    return page;
}

QList<QLabel*> Add_Status_Panels(QStatusBar* bar, std::initializer_list<int> least_widths, int Stretching)
{
    QList<QLabel*> panels;
    for (const int width : least_widths) {
        auto* panel = new QLabel;
        // The number counts from 1, so the second panel of "StatusBar1" becomes
        // "StatusBar1_Panel2".
        panel->setObjectName(QString("%1_Panel%2").arg(bar->objectName()).arg(panels.size() + 1));
        panel->setMinimumWidth(width);
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        // Stretch 1 for the first Stretching panels and 0 for the rest. With Stretching 0, no
        // panel takes the spare room.
        bar->addWidget(panel, panels.size() < Stretching ? 1 : 0);
        panels << panel;
    }
    return panels;
}
