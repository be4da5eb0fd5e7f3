/*
 * A fixed tool bar whose buttons and drop-down entries are known by string keys. Each action
 * carries its key in data() and objectName(), and a trigger emits Button_Click or
 * Button_Menu_Click with that key, never the action itself. Add_Menu_Entry takes a button that
 * Add_Button returned, and Give_Shortcut adds key text to an action's tooltip. Buttons and entries
 * are found again by key and are enabled or disabled together. On each resize the bar switches
 * between captions beside images and images alone, depending on whether the captions fit.
 */
#include "widgets/Key_Toolbar.h"

#include <QLayout>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>

#include "widgets/Image_List.h"

Key_Toolbar::Key_Toolbar(const QString& name, QWidget* parent)
    : QToolBar(parent)
{
    setObjectName(name);
    // This is only the starting style. resizeEvent switches to images alone when the bar is too
    // narrow for the captions.
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(16, 16));
    setMovable(false);
    setFloatable(false);
}

QAction* Key_Toolbar::Add_Button(const QString& key, const QString& caption, const QString& tip,
                                 const QString& image)
{
    QAction* action = addAction(Image_List_Icon(image), caption);
    action->setData(key);
    action->setObjectName(key);
    if (!tip.isEmpty())
        action->setToolTip(tip);
    // The key is read back from data() at click time, not captured. A key set on the action later
    // is therefore the one that gets emitted.
    connect(action, &QAction::triggered, this, [this, action] {
        const QString clicked_key = action->data().toString();
        if (clicked_key.isEmpty()) {
            // A button without a key of its own only opens its menu.
            if (QToolButton* button = qobject_cast<QToolButton*>(widgetForAction(action)))
                button->showMenu();
            return;
        }
        Q_EMIT Button_Click(clicked_key);
    });
    return action;
}

QAction* Key_Toolbar::Add_Menu_Entry(QAction* button, const QString& key, const QString& text)
{
    QMenu* menu = button->menu();
    // The first entry creates the menu, owned by the bar. A button with a key becomes a split
    // button: a click emits its key and the arrow opens the menu. A button without a key opens its
    // menu on any click.
    if (!menu) {
        menu = new QMenu(this);
        button->setMenu(menu);
        if (QToolButton* tool = qobject_cast<QToolButton*>(widgetForAction(button)))
            tool->setPopupMode(button->data().toString().isEmpty() ? QToolButton::InstantPopup
                                                                   : QToolButton::MenuButtonPopup);
    }
    QAction* entry = menu->addAction(text);
    entry->setData(key);
    entry->setObjectName(key);
    connect(entry, &QAction::triggered, this, [this, entry] {
        Q_EMIT Button_Menu_Click(entry->data().toString());
    });
    return entry;
}

void Key_Toolbar::Give_Shortcut(QAction* action, const QKeySequence& keys, QWidget* scope,
                                Qt::ShortcutContext context)
{
    // Calling this twice appends the keys to the tooltip twice, since the old tooltip is kept.
    // Example: tooltip "Print" with Ctrl+P becomes "Print (Ctrl+P)" in the platform's notation.
    action->setShortcut(keys);
    action->setShortcutContext(context);
    // A hidden menu's entry, or a button, takes its keys from the widget it works for.
    scope->addAction(action);
    const QString tip = action->toolTip().isEmpty() ? action->text() : action->toolTip();
    action->setToolTip(tip.trimmed() + " (" + keys.toString(QKeySequence::NativeText) + ")");
}

QAction* Key_Toolbar::Button(const QString& key) const
{
    // Only the bar's own buttons are searched; menu entries are found with Menu_Entry. Separators
    // are skipped because their data is empty, so an empty key would otherwise match them.
    for (QAction* action : actions())
        if (!action->isSeparator() && action->data().toString() == key)
            return action;
    return nullptr;
}

QAction* Key_Toolbar::Menu_Entry(QAction* button, const QString& key) const
{
    if (!button || !button->menu())
        return nullptr;
    for (QAction* entry : button->menu()->actions())
        if (entry->data().toString() == key)
            return entry;
    return nullptr;
}

void Key_Toolbar::Set_Buttons_Enabled(bool enabled)
{
    // Entries in a button's menu are separate actions, so each is set along with its button.
    for (QAction* action : actions()) {
        action->setEnabled(enabled);
        if (QMenu* menu = action->menu())
            for (QAction* entry : menu->actions())
                entry->setEnabled(enabled);
    }
}

// Sums the width hints of the visible items, measuring each tool button as if its caption were
// shown, plus layout spacing per item, the margins and 16 more pixels. Each button's style is
// restored after it is measured.
int Key_Toolbar::Width_With_Captions()
{
    int width = 0;
    for (QAction* action : actions()) {
        QWidget* widget = widgetForAction(action);
        if (!widget || !action->isVisible())
            continue;
        if (auto* button = qobject_cast<QToolButton*>(widget)) {
            // The width the button would take with its caption beside the image.
            const Qt::ToolButtonStyle style = button->toolButtonStyle();
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            width += button->sizeHint().width();
            button->setToolButtonStyle(style);
        } else {
            width += widget->sizeHint().width();
        }
        width += layout() ? layout()->spacing() : 0;
    }
    const QMargins margins = contentsMargins() + (layout() ? layout()->contentsMargins() : QMargins());
    return width + margins.left() + margins.right() + 16;
}

void Key_Toolbar::resizeEvent(QResizeEvent* event)
{
    QToolBar::resizeEvent(event);
    // The measure is always taken with captions shown, so the choice does not depend on the
    // current style. Switching to images alone therefore cannot make the captions seem to fit and
    // flip the style back on the next resize.
    const Qt::ToolButtonStyle wanted =
        Width_With_Captions() <= event->size().width() ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    if (toolButtonStyle() != wanted)
        setToolButtonStyle(wanted);
}
