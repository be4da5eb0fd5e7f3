#include "widgets/Dialog_Wait.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <xcb/xcb.h>

#include "platform/Clock.h"

namespace {

// Qt does not notice when another client destroys one of its X windows: the
// dialog would stay "shown" and its modal wait would never end. The
// destruction of the dialog's window is taken as the dialog's own.
class Window_Destroyed_Watch : public QAbstractNativeEventFilter {
public:
    explicit Window_Destroyed_Watch(QDialog* dialog)
        : dialog_(dialog)
        , window_(dialog->winId())
    {
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !dialog_)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY)
            return false;
        const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
        if (destroyed->window == window_)
            dialog_->deleteLater();
        return false;
    }

private:
    QPointer<QDialog> dialog_;
    WId window_;
};

} // namespace

int Wait_For_Dialog(QDialog* dialog)
{
    QPointer<QDialog> guard = dialog;
    dialog->setModal(true);
    Window_Destroyed_Watch watch(dialog);
    QCoreApplication::instance()->installNativeEventFilter(&watch);
    // exec() hands back Rejected when the dialog is destroyed during it.
    const int result = [dialog] {
        const Known_Wait wait("A dialog");
        return dialog->exec();
    }();
    QCoreApplication::instance()->removeNativeEventFilter(&watch);
    delete guard.data();
    return result;
}
