// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class frmDocument;
class QHttpServerRequest;
namespace pages
{
class PageModel;
}
class QHttpServerResponder;

namespace frame
{
class MainFrame;
}

// Live preview: each document the user asks for is served to the desktop's browser from a
// server on 127.0.0.1 that only this program knows the addresses of. The browser gets the
// bytes Save would write at the moment it asks, with a small script that reloads the page
// (keeping its scroll position) once the document's text has changed and stayed unchanged
// for one poll. An edit costs one counter increment; nothing is encoded until asked for.
class LivePreview : public QObject
{
    Q_OBJECT
public:
    explicit LivePreview(frame::MainFrame& frame, QObject* parent = nullptr);
    ~LivePreview() override;

    // The address of the document's page; the server starts with the first preview. Empty when
    // it cannot start. Asking again for the same document gives the same address.
    QUrl open(pages::PageModel* document);
    // ... of the page the document window shows.
    QUrl open(frmDocument* document);
    // While a preview is open, the server's port; else 0.
    quint16 port() const;

    // The query that asks for a served page's version instead of the page.
    static inline const QString VersionQuery = QStringLiteral("quillmere-version");

private:
    struct Preview {
        QPointer<pages::PageModel> document; // null once the document is closed
        const QObject* key = nullptr;        // the document, never read through
        QString name;                        // the page's name in its address
    };
    struct Watch {
        quint64 serial = 0;
        quint64 edits = 0;
    };
    struct Reply;
    class Server;

    void answer(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    Reply decide(const QHttpServerRequest& request);
    // previewed: the document the preview was opened for, a page whatever its name.
    Reply documentReply(pages::PageModel* document, const QString& name, bool versionOnly,
                        bool previewed);
    QByteArray versionOf(pages::PageModel* document);
    pages::PageModel* openDocumentAt(const QString& canonicalPath) const;
    void documentGone(QObject* document);
    void stop();

    frame::MainFrame& m_frame;
    std::unique_ptr<Server> m_server;
    quint16 m_port = 0;
    QString m_token;
    QHash<int, Preview> m_previews;
    int m_nextId = 1;
    QHash<const QObject*, Watch> m_watches;
    quint64 m_nextSerial = 1;
};

// The command: a live preview of the active document in the desktop's browser. Nothing
// happens when the active child is not a document.
void ShowLivePreview(frame::MainFrame& frame, LivePreview& preview);
