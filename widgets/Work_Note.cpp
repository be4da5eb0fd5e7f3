/*
 * A small titled note that shows a line of text while work runs: Say sets the text, sizes the note
 * to it and draws it at once, and an empty text hides it.
 */
#include "widgets/Work_Note.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "widgets/Window_Activation.h"

Work_Note::Work_Note()
{
    setObjectName("Work_Note");
    setWindowTitle(QApplication::applicationName());
    // Nothing to close or answer: the note goes when the work is done.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 18, 24, 18);
    text_ = new QLabel;
    text_->setObjectName("lblWorkNote");
    layout->addWidget(text_);
}

void Work_Note::Say(const QString& text)
{
    if (text.isEmpty()) {
        hide();
        return;
    }
    text_->setText(text);
    // Sized to each new text before showing, so a longer line is not cut off.
    adjustSize();
    show();
    // Painted now, since the work that comes after may hold up the event loop.
    Draw_Window_Now(this);
}
