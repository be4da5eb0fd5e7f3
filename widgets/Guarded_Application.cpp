#include "widgets/Guarded_Application.h"

#include <QPointer>
#include <QThread>
#include <exception>

#include "platform/Dialogs.h"
#include "platform/Program_Error.h"
#include "widgets/Window_Work.h"

namespace {

// The control the user acted on: the nearest object with a name of the
// program's own (a list's viewport is Qt's, its list is ours), else its class.
QString Acting_Control(QObject* receiver)
{
    for (QObject* object = receiver; object; object = object->parent()) {
        const QString name = object->objectName();
        if (!name.isEmpty() && !name.startsWith("qt_"))
            return name;
    }
    return receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString("the program");
}

void Say_Failure(const QString& text)
{
    // Boxes belong to the window thread; work on another thread says it there.
    if (QThread::currentThread() == qApp->thread())
        Message_Box(text);
    else
        QMetaObject::invokeMethod(qApp, [text] { Message_Box(text); }, Qt::QueuedConnection);
}

} // namespace

Guarded_Application::Guarded_Application(int& argc, char** argv)
    : QApplication(argc, argv)
{
    Follow_Window_Work();
}

bool Guarded_Application::notify(QObject* receiver, QEvent* event)
{
    // The handler may have deleted the receiver before it threw.
    const QPointer<QObject> guarded(receiver);
    try {
        return Deliver_As_Window_Work(receiver, event, [&] { return QApplication::notify(receiver, event); });
    } catch (const std::exception& e) {
        Say_Failure("Error on " + Acting_Control(guarded) + ": " + Error_Description(e));
    } catch (...) {
        Say_Failure("Error on " + Acting_Control(guarded) + ": an unknown failure.");
    }
    return false;
}
