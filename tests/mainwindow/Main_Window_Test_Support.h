#pragma once
// Helpers of the main-window tests: a started window, answering a modal dialog from inside its
// own event loop, and clicks on list rows and headers.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

#include "mainwindow/frmContactSystem.h"
#include "mainwindow/Shown_Contact.h"
#include "tests/support/Find_Control.h"
#include "tests/support/Test_Maildir.h"
#include "tests/support/Test_Support.h"
#include "widgets/Form_Conventions.h"
#include "widgets/Key_Toolbar.h"
#include "widgets/List_View.h"

// A started main window over a fresh database in its own working folder.
// Started with no contact, it has said so: "There are no contacts for this
// selection" is the first of dialogs.messages.
struct Started_Window {
    Test_Program_Folder folder;
    Scripted_Dialogs dialogs;
    Test_Clock clock;
    QString old_folder = QDir::currentPath();
    std::unique_ptr<frmContactSystem> window;

    Started_Window()
    {
        QDir::setCurrent(folder.Folder());
        // As the program runs.
        Install_Form_Conventions();
    }
    ~Started_Window()
    {
        window.reset();
        QDir::setCurrent(old_folder);
    }
    frmContactSystem& Start()
    {
        window = std::make_unique<frmContactSystem>();
        if (!window->Start_Up())
            qFatal("start-up failed");
        return *window;
    }
    Database Db() const { return folder.Db(); }
};

// A started window with a mail store of its own (the tab strip looks for new
// mail: there is none), the start-up messages forgotten.
struct Window_With_Mail_Store {
    Test_Maildir maildir;
    Started_Window s;
    frmContactSystem* w = nullptr;

    frmContactSystem& Start()
    {
        w = &s.Start();
        s.dialogs.messages.clear();
        return *w;
    }
    template <class T>
    T* C(const char* name)
    {
        return Control<T>(w, name);
    }
};

// Runs answer on the next modal dialog as soon as it is shown (from inside its
// exec()). The answer must close it, or arrange for it to be closed. A test
// that may end before any dialog shows passes a context that it outlives, so
// that the watch ends with it and never answers a later test's dialog.
inline void When_Modal_Shown(std::function<void(QWidget*)> answer, int tries = 200, QObject* context = qApp)
{
    QTimer::singleShot(10, context, [answer, tries, context] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            answer(modal);
            return;
        }
        if (tries > 0)
            When_Modal_Shown(answer, tries - 1, context);
    });
}

inline void Click_Row(List_View* list, List_Item* item)
{
    list->scrollToItem(item);
    const QRect rect = list->visualItemRect(item);
    const QPoint at(qMin(rect.center().x(), list->viewport()->width() / 2), rect.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
}

inline void Click_Header(QTreeView* list, int column)
{
    QHeaderView* header = list->header();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

inline QStringList Column_Texts(const List_View* list, int column)
{
    QStringList texts;
    for (int i = 1; i <= list->Row_Count(); ++i)
        texts << list->Row_At(i)->text(column);
    return texts;
}

// A click on a toolbar button, or on an entry of a button's drop-down menu,
// by the keys the handlers compare.
inline void Click_Tool(const QObject* root, const char* toolbar, const QString& key)
{
    QAction* button = Control<Key_Toolbar>(root, toolbar)->Button(key);
    if (!button)
        qFatal("no button %s on %s", qPrintable(key), toolbar);
    button->trigger();
}

// A mouse click on the toolbar button of that key, where it stands on screen.
inline void Click_Button_On_Screen(const QObject* root, const char* toolbar, const QString& key)
{
    auto* bar = Control<Key_Toolbar>(root, toolbar);
    QWidget* button = bar->widgetForAction(bar->Button(key));
    QVERIFY(button && button->isVisible() && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// A mouse click on the tab strip's tab (1-based).
inline void Click_Tab_On_Screen(const QObject* root, int number)
{
    auto* strip = Control<QTabBar>(root, "TabStrip1");
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->tabRect(number - 1).center());
}

inline void Click_Tool_Menu(const QObject* root, const char* toolbar, const QString& button, const QString& entry)
{
    auto* bar = Control<Key_Toolbar>(root, toolbar);
    QAction* item = bar->Menu_Entry(bar->Button(button), entry);
    if (!item)
        qFatal("no entry %s under %s of %s", qPrintable(entry), qPrintable(button), toolbar);
    item->trigger();
}

// Chooses the entry of a drop-down list as the user does.
inline void Choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    if (index < 0)
        qFatal("no entry %s in %s", qPrintable(text), qPrintable(box->objectName()));
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

inline QWidget* Frame(const QObject* root, const char* name)
{
    return Control<QWidget>(root, name);
}
