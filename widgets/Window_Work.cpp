#include "widgets/Window_Work.h"

#include <QApplication>
#include <QCloseEvent>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/Clock.h"

const char* const Closing_After_Work_Text = " - closes when the work under way has ended";

namespace {

// One event being handled on the window's thread: the widget it went to
// (none for objects outside every window). Its window, and the window a menu
// of it was opened from, are among its parents.
struct Work_Frame {
    QPointer<QWidget> widget;
};

// A close the user asked for while its window's work waited, with the title
// the window had before.
struct Held_Close {
    QPointer<QWidget> window;
    QString title;
};

std::vector<Work_Frame> frames;   // the innermost last
// For each wait under way (the innermost last), the frames it holds up.
std::vector<size_t> waits;
QList<Held_Close> held_closes;
QList<QPointer<QObject>> held_deletes;
int closes_allowed = 0;

QWidget* Widget_Of(QObject* receiver)
{
    // A window of the window system passes its events on to its widget.
    if (receiver->isWindowType()) {
        auto* window = static_cast<QWindow*>(receiver);
        return window->handle() ? QWidget::find(window->winId()) : nullptr;
    }
    for (QObject* object = receiver; object; object = object->parent())
        if (object->isWidgetType())
            return static_cast<QWidget*>(object);
    return nullptr;
}

bool Holds(const QObject* outer, const QObject* inner)
{
    for (const QObject* object = inner; object; object = object->parent())
        if (object == outer)
            return true;
    return false;
}

// The frames from the outermost up to (not with) end hold work of object.
bool Work_Of(const QObject* object, size_t end)
{
    for (size_t i = 0; i < end && i < frames.size(); ++i)
        if (Holds(object, frames[i].widget))
            return true;
    return false;
}

// Takes out of held the first one whose work has ended, or whose object is
// gone. What is done with it may come back here (a title's change is an
// event, whose end releases what waits): the list is looked at afresh for
// each, and each is out of it before anything is done with it.
template <typename Held, typename Object_Of>
std::optional<Held> Take_Released(QList<Held>& held, Object_Of object_of)
{
    const auto ended = std::find_if(held.begin(), held.end(), [&object_of](const Held& one) {
        const QObject* object = object_of(one);
        return !object || !Work_Of(object, frames.size());
    });
    if (ended == held.end())
        return std::nullopt;
    Held released = *ended;
    held.erase(ended);
    return released;
}

// Carries out what waited for work that has ended.
void Release_Held()
{
    while (const std::optional<Held_Close> held =
               Take_Released(held_closes, [](const Held_Close& one) { return one.window.data(); })) {
        if (!held->window)
            continue;
        held->window->setWindowTitle(held->title);
        // From the event loop: the handler whose end this is has not returned yet.
        QTimer::singleShot(0, held->window, [window = held->window] {
            if (window)
                window->close();
        });
    }
    while (const std::optional<QPointer<QObject>> held =
               Take_Released(held_deletes, [](const QPointer<QObject>& one) { return one.data(); }))
        if (*held)
            (*held)->deleteLater();
}

// A close of a window that goes when it closes, while its work waits: held
// until the work has ended. Work that closes its own window, not waiting,
// means to.
bool Close_Held(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::Close || closes_allowed > 0 || !receiver->isWidgetType() || waits.empty())
        return false;
    auto* window = static_cast<QWidget*>(receiver);
    if (!window->isWindow() || !window->testAttribute(Qt::WA_DeleteOnClose))
        return false;
    if (!Work_Of(window, *std::max_element(waits.begin(), waits.end())))
        return false;
    event->ignore();
    for (const Held_Close& held : std::as_const(held_closes))
        if (held.window == window)
            return true;
    held_closes << Held_Close{window, window->windowTitle()};
    window->setWindowTitle(window->windowTitle() + Closing_After_Work_Text);
    return true;
}

bool Delete_Held(QObject* receiver, QEvent* event)
{
    if (event->type() != QEvent::DeferredDelete || !Work_Of(receiver, frames.size()))
        return false;
    if (!held_deletes.contains(QPointer<QObject>(receiver)))
        held_deletes << QPointer<QObject>(receiver);
    return true;
}

void Wait_Hook(bool begins)
{
    if (QThread::currentThread() != qApp->thread())
        return;
    if (begins)
        waits.push_back(frames.size());
    else if (!waits.empty())
        waits.pop_back();
}

} // namespace

void Follow_Window_Work()
{
    Set_Wait_Hook(&Wait_Hook);
}

bool Deliver_As_Window_Work(QObject* receiver, QEvent* event, const std::function<bool()>& deliver)
{
    if (!receiver || QThread::currentThread() != qApp->thread())
        return deliver();
    if (Close_Held(receiver, event) || Delete_Held(receiver, event))
        return true;
    frames.push_back(Work_Frame{Widget_Of(receiver)});
    struct Pop {
        ~Pop()
        {
            frames.pop_back();
            if (!held_closes.isEmpty() || !held_deletes.isEmpty())
                Release_Held();
        }
    } pop;
    return deliver();
}

Busy_Windows_May_Close::Busy_Windows_May_Close()
{
    ++closes_allowed;
}

Busy_Windows_May_Close::~Busy_Windows_May_Close()
{
    --closes_allowed;
}
