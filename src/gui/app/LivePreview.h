// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class frmDocument;
class PreviewServer;

namespace pages
{
class PageModel;
}

namespace frame
{
class MainFrame;
}

// Live preview: each document the user asks for is served to the desktop's browser by a
// PreviewServer, under a host name of its own (its own origin). The desktop's opener gets a
// page that only this user can read, which leads the browser to the preview and trades a
// one-time key for a cookie: no secret reaches a command line or an address bar. The server
// is handed the text of the open pages it may need (the previewed one, and those in its
// folder) each time it changes, as Save would write it, and tells the browser.
class LivePreview : public QObject
{
    Q_OBJECT
public:
    explicit LivePreview(frame::MainFrame& frame, QObject* parent = nullptr);
    ~LivePreview() override;

    // The file:// address of the page that leads the browser to the document's preview; the
    // server starts with the first preview. Empty when it cannot start. Asking again for the
    // same document gives the same origin and a new page.
    QUrl open(pages::PageModel* page);
    // ... of the page the document window shows.
    QUrl open(frmDocument* document);
    // While a preview is open, the server's port; else 0.
    quint16 port() const;
    // The host name (with the port) of the page's preview; empty when it has none.
    QByteArray hostOf(const pages::PageModel* page) const;

private:
    struct Watched {
        QStringList keys; // under which its text was handed over
        bool pending = false;
    };
    struct Preview {
        QPointer<pages::PageModel> page;
        const QObject* key = nullptr; // the page, never read through
        QByteArray host;
        QString textKey;
        QString folder;
        QString loginPage; // the last page written for the opener
    };

    void watchPages();
    void watch(pages::PageModel* page);
    void snapshot(pages::PageModel* page);
    QStringList keysOf(const pages::PageModel* page) const;
    void pageGone(QObject* page);
    QString writeLoginPage(const Preview& preview, const QByteArray& key);
    void stop();

    frame::MainFrame& m_frame;
    std::unique_ptr<PreviewServer> m_server;
    QHash<int, Preview> m_previews;
    QHash<const QObject*, Watched> m_watched;
    int m_nextId = 1;
    QString m_folder; // of the pages for the opener
};

// The command: a live preview of the active document in the desktop's browser. Nothing
// happens when the active child is not a document.
void ShowLivePreview(frame::MainFrame& frame, LivePreview& preview);
