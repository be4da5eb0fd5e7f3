/*
 * A help window that shows HTML pages compiled into the program's resources. It uses a
 * QTextBrowser with Back, Index and Close buttons. Back is enabled only while the browser has
 * history to go back to. Index always returns to index.htm. Show_Instance keeps at most one window
 * alive through a static guarded pointer, moves it to the requested page and brings it to the
 * front.
 */
#include "mainwindow/dialogs/frmHelpBrowser.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

// Maps a page name to its resource address, for example "index.htm" to "qrc:/help/index.htm"; the
// page name is appended as given.
QUrl Help_Page_Url(const QString& page)
{
    return QUrl("qrc:/help/" + page);
}

frmHelpBrowser::frmHelpBrowser(QWidget* parent)
    : QDialog(parent)
{
    // The pages live in the program itself, so help works offline.
    Q_INIT_RESOURCE(help);
    setObjectName("frmHelpBrowser");
    setWindowTitle("Brackenlead Help");
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    WebBrowser1 = new QTextBrowser;
    WebBrowser1->setObjectName("WebBrowser1");
    // Links to outside sites open in the desktop's web browser, while links between help pages
    // stay in this browser and add to its Back history.
    WebBrowser1->setOpenExternalLinks(true);
    layout->addWidget(WebBrowser1);
    HelpBack = new QPushButton("&Back");
    HelpBack->setObjectName("HelpBack");
    HelpBack->setEnabled(false);
    HelpIndex = new QPushButton("&Index");
    HelpIndex->setObjectName("HelpIndex");
    CloseHelp = new QPushButton("Close");
    CloseHelp->setObjectName("CloseHelp");
    CloseHelp->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HelpBack);
    buttons->addWidget(HelpIndex);
    buttons->addStretch();
    buttons->addWidget(CloseHelp);
    layout->addLayout(buttons);
    // Back follows the browser's own history, so the button is enabled exactly when the browser
    // reports a page to return to.
    connect(WebBrowser1, &QTextBrowser::backwardAvailable, HelpBack, &QPushButton::setEnabled);
    connect(HelpBack, &QPushButton::clicked, WebBrowser1, &QTextBrowser::backward);
    connect(HelpIndex, &QPushButton::clicked, this, [this] { Navigate(Help_Page_Url("index.htm")); });
    connect(CloseHelp, &QPushButton::clicked, this, &QDialog::accept);
}

void frmHelpBrowser::Navigate(const QUrl& url)
{
    WebBrowser1->setSource(url);
}

frmHelpBrowser* frmHelpBrowser::Show_Instance(QWidget* parent, const QUrl& url)
{
    // QPointer becomes null once the window deletes itself on close, so the next call builds a
    // fresh window; while the window is alive, a later call's parent is ignored.
    static QPointer<frmHelpBrowser> instance;
    if (!instance) {
        instance = new frmHelpBrowser(parent);
        instance->setAttribute(Qt::WA_DeleteOnClose);
    }
    instance->Navigate(url);
    instance->show();
    instance->raise();
    instance->activateWindow();
    return instance;
}
