#pragma once
// A command of a frame's toolbar, run the one way every frame runs them.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class Key_Toolbar;
class QAction;
class QWidget;
class Pending_Edits;

// Runs the command once the shown contact's edits are stored, with the
// toolbar off meanwhile: a posting's pause handles clicks, and a second click
// must not post again. A database failure is shown as "Error on " +
// Operation + ": " + its description.
void Run_Frame_Command(Key_Toolbar& Toolbar, Pending_Edits& Edits, const QString& Operation,
                       const std::function<void()>& Command);

// The texts of a frame's boxes as it was opened, so that leaving it can tell
// whether the user has typed anything since. It gives the frame its Escape
// key: Escape runs the frame's Cancel, after asking when text was typed.
class Typed_Texts : public QObject {
    Q_OBJECT
public:
    Typed_Texts(QWidget* Frame, QAction* Cancel);

    // The frame has just been opened with these texts.
    void Remember();
    // A box holds other text than when the frame was opened.
    bool Typed() const;
    // True when nothing typed is lost by leaving, or the user agrees to lose it.
    bool May_Discard() const;

private:
    QStringList Current() const;
    QWidget* frame_;
    QStringList remembered_;
};
