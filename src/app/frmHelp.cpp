// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frmHelp.h"

#include "frame/MainFrame.h"
#include "platform/AppTitle.h"
#include "platform/Fonts.h"
#include "platform/Pictures.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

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

QString missingPage(const QStringList& folders)
{
    QString list;
    for (const QString& folder : folders)
        list += QStringLiteral("<li>") + QDir::toNativeSeparators(folder).toHtmlEscaped() +
                QStringLiteral("</li>");
    return QStringLiteral(
               "<h2>ヘルプファイルが見つかりません</h2>"
               "<p>ヘルプファイル「%1」が次のどのフォルダーにもありません。</p><ul>%2</ul>"
               "<p>%3 はこのまま使えます。ヘルプを読むには、"
               "%3 を入れ直してください。</p>")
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

    resize(760, 740);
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
