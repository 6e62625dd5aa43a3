// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/frmHelp.h"

#include "core/app/WindowSettings.h"
#include "core/platform/AppTitle.h"
#include "core/platform/ProgramFolder.h"
#include "gui/frame/MainFrame.h"
#include "gui/platform/Fonts.h"
#include "gui/platform/Pictures.h"
#include "gui/platform/Twips.h"
#include "gui/platform/WindowFrame.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

QToolButton* makeButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

const QString Prefix = QStringLiteral("Help");
const QSize DefaultSize(760, 740);

// What the window manager's frame adds around a window: its own once it has been framed,
// else the main window's, which the same window manager frames alike.
QMargins frameMarginsOf(const QWidget* window)
{
    if (const std::optional<QMargins> extents = platform::frameExtents(window))
        return *extents;
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

QString missingPage(const QStringList& folders)
{
    QString list;
    for (const QString& folder : folders)
        list += QStringLiteral("<li>") + QDir::toNativeSeparators(folder).toHtmlEscaped() +
                QStringLiteral("</li>");
    return QStringLiteral(
               "<h2>ヘルプファイルが見つかりません</h2>"
               "<p>ヘルプファイル「%1」が次のどのフォルダーにもありません。</p><ul>%2</ul>"
               "<p>%3 はこのまま使えます。ヘルプを表示するには、"
               "%3 を再インストールしてください。</p>")
        .arg(HelpFileName, list, platform::AppTitle.toHtmlEscaped());
}

} // namespace

frmHelp::frmHelp(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(platform::AppTitle + QStringLiteral(" ヘルプ"));
    setWindowIcon(platform::AppIcon());

    auto* contents = makeButton(this, "cmdContents", QStringLiteral("目次"));
    m_back = makeButton(this, "cmdBack", QStringLiteral("← 戻る"));
    m_forward = makeButton(this, "cmdForward", QStringLiteral("進む →"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtHelp"));
    m_browser->setOpenExternalLinks(false);
    m_browser->setFont(platform::PGothicFont(10.5));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(m_back);
    buttons->addWidget(m_forward);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);

    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(contents, &QToolButton::clicked, this, qOverload<>(&frmHelp::ShowContents));
    connect(m_back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QToolButton::setEnabled);

    resize(DefaultSize);
}

frmHelp::~frmHelp()
{
    // Open when the program ends.
    if (isVisible())
        keepPlace();
}

void frmHelp::closeEvent(QCloseEvent* event)
{
    keepPlace();
    QWidget::closeEvent(event);
}

void frmHelp::keepPlace()
{
    if (isMinimized())
        return;
    const QRect r = frameGeometry();
    SaveWindowGeometry(platform::AppTitle, Prefix,
                       {platform::pixelsToTwipsX(r.x()), platform::pixelsToTwipsY(r.y()),
                        platform::pixelsToTwipsX(r.width()), platform::pixelsToTwipsY(r.height())});
}

void frmHelp::placeOnScreen()
{
    m_placed = true;
    const QWidget* owner = parentWidget();
    const QMargins margins = frameMarginsOf(isVisible() || !owner ? this : owner);
    const std::optional<MainGeometry> kept = LoadWindowGeometry(platform::AppTitle, Prefix);
    QRect outer =
        kept ? platform::twipsToPixelsRect(kept->left, kept->top, kept->width, kept->height)
             : QRect(QPoint(), DefaultSize.grownBy(margins));
    // The screen it stood on, else the main window's.
    const QScreen* screen = kept ? QGuiApplication::screenAt(outer.center()) : nullptr;
    if (!screen)
        screen = owner ? owner->screen() : this->screen();
    const QRect area = screen->availableGeometry();
    if (!kept) // the window manager places it, at a size that fits
        outer.moveTopLeft(area.topLeft());
    outer = platform::fittedInto(outer, area);
    if (kept)
        move(outer.topLeft());
    resize(outer.size().shrunkBy(margins));
}

void frmHelp::ShowContents()
{
    ShowContents(platform::ProgramDataFolders());
}

void frmHelp::ShowContents(const QStringList& folders)
{
    const QString file = platform::FindFileIn(folders, HelpFileName);
    if (file.isEmpty()) {
        m_browser->clearHistory();
        m_browser->setHtml(missingPage(folders));
    } else {
        // The suffix is not .htm, so the type is given: the pages are HTML.
        m_browser->setSource(QUrl::fromLocalFile(file), QTextDocument::HtmlResource);
    }
    if (!m_placed)
        placeOnScreen();
    else if (!isVisible())
        move(pos()); // where it was closed: else the window manager places it anew
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void ShowHelpContents(frame::MainFrame& frame)
{
    QWidget* owner = frame.dialogOwner();
    auto* viewer = owner->findChild<frmHelp*>(QString(), Qt::FindDirectChildrenOnly);
    if (!viewer)
        viewer = new frmHelp(owner);
    viewer->ShowContents();
}
